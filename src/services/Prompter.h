#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace zv {

// The captions the program's message boxes carry.
inline const QString kCaptionInfo = QStringLiteral("友情提示");
inline const QString kCaptionWarning = QStringLiteral("系统警告");
inline const QString kCaptionError = QStringLiteral("错误提示");
inline const QString kCaptionQuestion = QStringLiteral("系统询问");

// Everything the program says to the user and asks of the user goes through one Prompter, so that
// tests can install a scripted one and no test ever waits on a real dialog.
class Prompter {
public:
    virtual ~Prompter() = default;

    // OK box without icon; callers pass "友情提示".
    virtual void ShowInfo(const QString& text, const QString& caption) = 0;
    // OK box without icon; callers pass "系统警告".
    virtual void ShowWarning(const QString& text, const QString& caption) = 0;
    // OK box without icon; callers pass "友情提示".
    virtual void ShowNotice(const QString& text, const QString& caption) = 0;
    // OK box with the error (stop) icon; callers pass "错误提示".
    virtual void ShowError(const QString& text, const QString& caption) = 0;
    // Yes / No, Yes is the default button; callers pass "系统询问".
    virtual bool AskYesNo(const QString& text, const QString& caption) = 0;
    // Input box; nullopt when cancelled. `masked` hides what is typed.
    virtual std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                            const QString& defaultText, bool masked = false) = 0;
    // File and folder dialogs; empty when cancelled.
    virtual QString OpenFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString ExistingDirectory(const QString& caption, const QString& dir) = 0;
};

// The process-wide prompter. The desktop program installs the widget one at start; until then (and
// in zorvanctl) a prompter that writes messages to stderr and answers No / cancel is in place.
Prompter& prompter();
// Installs p (not owned); nullptr restores the console prompter.
void setPrompter(Prompter* p);

// A prompter for tests: records every message and answers questions from queues. A question with no
// queued answer is recorded as unanswered and answered No / cancel.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Info, Warning, Notice, Error, Question, Input, OpenFile, SaveFile, Directory };
    struct Message {
        Kind kind;
        QString text;
        QString caption;
    };

    // "kind|caption|text" for each message so far (kinds: info, warning, notice, error, question,
    // input, open, save, directory), for tests to compare.
    QStringList transcript() const;

    void ShowInfo(const QString& text, const QString& caption) override;
    void ShowWarning(const QString& text, const QString& caption) override;
    void ShowNotice(const QString& text, const QString& caption) override;
    void ShowError(const QString& text, const QString& caption) override;
    bool AskYesNo(const QString& text, const QString& caption) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                                    bool masked = false) override;
    QString OpenFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString ExistingDirectory(const QString& caption, const QString& dir) override;

    // Answers, consumed in order.
    std::deque<bool> yesNo;
    std::deque<std::optional<QString>> inputs;  // nullopt = Cancel
    std::deque<QString> files;                  // for the three file and folder dialogs

    QList<Message> messages;
    // The folder or proposed file each file and folder dialog was opened with, in order.
    QStringList fileDialogStarts;
    int unanswered = 0;

    // Convenience for assertions.
    const Message* last() const { return messages.isEmpty() ? nullptr : &messages.last(); }
    QStringList texts() const;
    void clear();
};

// Installs a prompter for the lifetime of the guard and restores the previous one afterwards.
class PrompterGuard {
public:
    explicit PrompterGuard(Prompter* p);
    ~PrompterGuard();
    PrompterGuard(const PrompterGuard&) = delete;
    PrompterGuard& operator=(const PrompterGuard&) = delete;

private:
    Prompter* previous_;
};

}  // namespace zv
