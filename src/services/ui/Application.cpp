#include "services/ui/Application.h"

#include "services/Error.h"
#include "services/Prompter.h"

#include <cstdio>
#include <exception>

namespace zv {

namespace {

// Shows an error that no handler caught. While the box of one such error is open, its event loop may
// raise the next one (a timer, a repaint); that one goes to stderr instead of opening box after box.
void reportUncaught(const QString& text) {
    static int showing = 0;
    if (showing > 0) {
        std::fprintf(stderr, "%s: %s\n", kCaptionError.toUtf8().constData(), text.toUtf8().constData());
        return;
    }
    ++showing;
    try {
        prompter().ShowError(text, kCaptionError);
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", kCaptionError.toUtf8().constData(), text.toUtf8().constData());
    }
    --showing;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportUncaught(errorText(e));
    } catch (...) {
        reportUncaught(QStringLiteral("程序发生了未知的错误，当前操作已取消。"));
    }
    return false;
}

}  // namespace zv
