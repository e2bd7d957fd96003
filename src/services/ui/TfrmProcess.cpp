/*
 * Implements the wait panel and the two helpers that drive it. TfrmProcess is a fixed-size
 * frameless tool window holding one centred, word-wrapped label, and setText paints it
 * synchronously. ProgressScope owns one panel: it centres the panel, shows it, then sets the first
 * text, and destroying the scope deletes the panel. runBusy adds a worker std::thread and a local
 * event loop that ends when the worker posts quit, while a one-second timer rewrites the text with
 * the number of whole seconds elapsed.
 */
#include "services/ui/TfrmProcess.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <exception>
#include <thread>

namespace zv {

namespace {
// The label is given the same geometry, so it covers the whole panel.
constexpr int kWidth = 511;
constexpr int kHeight = 63;
// How long setText() waits at most for the window system to put a newly shown panel on the screen.
constexpr int kExposeWaitMs = 1000;
// The program's light-yellow notice colour.
const QColor kBackground(255, 255, 215);
}  // namespace

TfrmProcess::TfrmProcess(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("下载数据"));
    setFixedSize(kWidth, kHeight);
    // Showing the panel does not take activation away from the window the operator is using.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);

    label_ = new QLabel(QStringLiteral("正在获取数据...请稍后！"), this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setGeometry(0, 0, kWidth, kHeight);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    QFont f = label_->font();
    // The label font is 1.2 times the default point size; a 9 pt default becomes 10.8 pt.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    label_->setFont(f);
}

QString TfrmProcess::text() const {
    return label_->text();
}

void TfrmProcess::setText(const QString& text) {
    label_->setText(text);
    // The caller blocks as soon as this returns: a panel that the window system has not mapped yet
    // would stay blank (or unseen) for the whole wait, so wait for it first.
    QElapsedTimer waited;
    waited.start();
    // The wait applies only to a visible panel that has a window handle and is not yet exposed; a
    // hidden panel returns at once. Polling every 5 ms for at most 1000 ms gives roughly 200
    // rounds at most.
    while (isVisible() && windowHandle() && !windowHandle()->isExposed() &&
           waited.elapsed() < kExposeWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    // repaint() paints now, whereas update() would only schedule the paint for an event loop the
    // caller is not returning to.
    repaint();
    // Flushes the paint to the screen; user input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmProcess::centreOnScreen() {
    QScreen* s = screen();
    // Falls back to the primary screen when the panel has none yet; with no screen at all, the
    // position is left unchanged.
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return;
    QRect r(QPoint(0, 0), size());
    // With an available area of 1920×1040 at (0,0), the centre is (959,519); the 511×63 rectangle,
    // whose centre is (255,31), then gets its top-left at (704,488).
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
}

ProgressScope::ProgressScope(const QString& text) : form_(std::make_unique<TfrmProcess>()) {
    form_->centreOnScreen();
    // The panel is shown before setText, so setText's wait for exposure applies to a panel that
    // has just been shown.
    form_->show();
    form_->setText(text);
}

ProgressScope::~ProgressScope() = default;

void ProgressScope::setText(const QString& text) {
    form_->setText(text);
}

void runBusy(const QString& text, const std::function<void()>& work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The panel lives until runBusy returns or the rethrown exception unwinds; the cursor is
    // restored before that, just after the join.
    ProgressScope panel(text);
    QEventLoop loop;
    std::exception_ptr failure;
    // The worker captures loop, failure and work by reference; all three outlive it because join
    // runs before the function leaves.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // The exception is stored instead of being allowed to leave the thread, which would
            // end the program.
            failure = std::current_exception();
        }
        // A queued call runs quit on the loop's thread. If the worker finishes before exec starts,
        // the posted call is delivered once exec runs, so the loop cannot wait forever.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QElapsedTimer waited;
    waited.start();
    QTimer tick;
    // The panel is the context object, so the connection goes away with the panel.
    QObject::connect(&tick, &QTimer::timeout, panel.form(), [&] {
        // Elapsed time is shown in whole seconds: after 2500 ms the text reads 2.
        panel.form()->setText(QStringLiteral("%1（已用 %2 秒）").arg(text).arg(waited.elapsed() / 1000));
    });
    tick.start(1000);
    // User input is held back, but the timer ticks and the posted quit are still delivered.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // By this point the worker has already posted quit, so the join waits only for the thread
    // itself to end.
    worker.join();
    QApplication::restoreOverrideCursor();
    // The exception is rethrown only after the cursor has been restored.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace zv
