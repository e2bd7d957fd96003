/*
 * Routes user messages and questions through one replaceable Prompter: prompter() returns the
 * current one, setPrompter swaps it, and PrompterGuard restores the previous one when it leaves
 * scope. Without a replacement, a console fallback prints to stderr and declines everything.
 * ScriptedPrompter records each call with its kind, caption and text, and answers from queues
 * consumed front first; an empty queue counts the call as unanswered and gives the console's
 * refusal.
 */
#include "services/Prompter.h"

#include <cstdio>

namespace zv {

namespace {

// Used where no window exists (zorvanctl, early start-up): messages go to stderr, questions are
// answered No / cancel so that nothing destructive happens unasked.
class ConsolePrompter : public Prompter {
public:
    void ShowInfo(const QString& text, const QString& caption) override { print(caption, text); }
    void ShowWarning(const QString& text, const QString& caption) override { print(caption, text); }
    void ShowNotice(const QString& text, const QString& caption) override { print(caption, text); }
    void ShowError(const QString& text, const QString& caption) override { print(caption, text); }
    bool AskYesNo(const QString& text, const QString& caption) override {
        print(caption, text);
        return false;
    }
    std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString&,
                                    bool) override {
        // Shows the prompt only; returning nullopt acts as a cancelled input.
        print(caption, prompt);
        return std::nullopt;
    }
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString ExistingDirectory(const QString&, const QString&) override { return {}; }

private:
    static void print(const QString& caption, const QString& text) {
        // Caption and text are written to stderr as UTF-8 bytes.
        std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    }
};

ConsolePrompter g_console;
Prompter* g_current = &g_console;

}  // namespace

Prompter& prompter() {
    return *g_current;
}

void setPrompter(Prompter* p) {
    // A null pointer falls back to the console, so prompter() always has an object to return.
    g_current = p ? p : &g_console;
}

// Saves the active prompter before installing the new one; nested guards must be destroyed in
// reverse order of creation for each to restore the right predecessor.
PrompterGuard::PrompterGuard(Prompter* p) : previous_(&prompter()) {
    setPrompter(p);
}
PrompterGuard::~PrompterGuard() {
    setPrompter(previous_);
}

QStringList ScriptedPrompter::transcript() const {
    // Indexed by the numeric value of each message's kind, so this list has to follow the
    // declaration order of Kind.
    static const char* const names[] = {"info",  "warning", "notice", "error",    "question",
                                        "input", "open",    "save",   "directory"};
    QStringList out;
    for (const Message& m : messages)
        out << QString::fromLatin1(names[static_cast<int>(m.kind)]) + u'|' + m.caption + u'|' + m.text;
    return out;
}

void ScriptedPrompter::ShowInfo(const QString& text, const QString& caption) {
    messages.append({Kind::Info, text, caption});
}
void ScriptedPrompter::ShowWarning(const QString& text, const QString& caption) {
    messages.append({Kind::Warning, text, caption});
}
void ScriptedPrompter::ShowNotice(const QString& text, const QString& caption) {
    messages.append({Kind::Notice, text, caption});
}
void ScriptedPrompter::ShowError(const QString& text, const QString& caption) {
    messages.append({Kind::Error, text, caption});
}

bool ScriptedPrompter::AskYesNo(const QString& text, const QString& caption) {
    messages.append({Kind::Question, text, caption});
    // Running out of scripted answers is counted rather than raised, and the answer is No.
    if (yesNo.empty()) {
        ++unanswered;
        return false;
    }
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompter::InputBox(const QString& caption, const QString& prompt,
                                                  const QString&, bool) {
    messages.append({Kind::Input, prompt, caption});
    if (inputs.empty()) {
        ++unanswered;
        return std::nullopt;
    }
    // A queued nullopt stands for a cancelled dialog and is consumed like a real answer.
    const bool given = inputs.front().has_value();
    const QString answer = given ? *inputs.front() : QString();
    inputs.pop_front();
    if (!given) return std::nullopt;
    return answer;
}

// Open, save and folder dialogs all draw from this one queue, in call order.
static QString takeFile(ScriptedPrompter& p, std::deque<QString>& files) {
    if (files.empty()) {
        ++p.unanswered;
        return {};
    }
    QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedPrompter::OpenFileName(const QString& caption, const QString& dir, const QString&) {
    // File dialogs record no text, only the caption and, separately, the starting folder.
    messages.append({Kind::OpenFile, QString(), caption});
    fileDialogStarts << dir;
    return takeFile(*this, files);
}
QString ScriptedPrompter::SaveFileName(const QString& caption, const QString& dir, const QString&) {
    messages.append({Kind::SaveFile, QString(), caption});
    fileDialogStarts << dir;
    return takeFile(*this, files);
}
QString ScriptedPrompter::ExistingDirectory(const QString& caption, const QString& dir) {
    messages.append({Kind::Directory, QString(), caption});
    fileDialogStarts << dir;
    return takeFile(*this, files);
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const auto& m : messages) out << m.text;
    return out;
}

// Resets the scripted answers as well as the record, so a test must queue answers again after
// clearing.
void ScriptedPrompter::clear() {
    messages.clear();
    fileDialogStarts.clear();
    unanswered = 0;
    yesNo.clear();
    inputs.clear();
    files.clear();
}

}  // namespace zv
