#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace zv {

// A small borderless "please wait" panel shown while a long piece of work runs on the GUI thread.
// It is not modal and takes no input; setText() repaints at once so that the text changes even
// though the caller does not return to the event loop.
//
// Callers create it, show it, set texts, do the work and delete it; ProgressScope does all of that.
class TfrmProcess : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProcess(QWidget* parent = nullptr);

    QString text() const;
    // Shows text and paints it immediately (user input stays queued); a panel just shown is first given
    // the moment the window system needs to put it on the screen.
    void setText(const QString& text);
    // Moves the panel to the middle of its screen's available area.
    void centreOnScreen();

private:
    QLabel* label_;
};

// Shows a centred TfrmProcess for its own lifetime.
class ProgressScope {
public:
    explicit ProgressScope(const QString& text);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void setText(const QString& text);
    TfrmProcess* form() const { return form_.get(); }

private:
    std::unique_ptr<TfrmProcess> form_;
};

// Runs work on another thread while a centred TfrmProcess shows the text and keeps painting (the
// seconds waited count up beside it), with the wait cursor; input to the program's windows is held
// back until the work ends. An exception thrown by the work is thrown again here, on the caller's
// thread. The work must not touch widgets; a database connection it uses must be its own, opened and
// closed on its thread (Db::openAnother).
void runBusy(const QString& text, const std::function<void()>& work);

}  // namespace zv
