#include "services/ui/TfrmBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// The program's main window: the visible top-level QMainWindow, if any.
QWidget* mainWindow(const QWidget* except) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

}  // namespace

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, formColor());
    setPalette(p);
    setAutoFillBackground(true);
}

void TfrmBase::childEvent(QChildEvent* event) {
    QDialog::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
}

void TfrmBase::showEvent(QShowEvent* event) {
    watchChildren();
    // Runs before the window reaches the screen, so the window appears in its final place.
    if (isWindow() && !event->spontaneous()) centreOnMainWindow();
    QDialog::showEvent(event);
}

void TfrmBase::centreOnMainWindow() {
    const QWidget* host = mainWindow(this);
    if (!host) return;
    QRect frame = frameGeometry();
    frame.moveCenter(host->frameGeometry().center());
    // Keep the title bar reachable on the host's screen.
    if (const QScreen* screen = host->screen()) {
        const QRect avail = screen->availableGeometry();
        frame.moveLeft(
            std::clamp(frame.left(), avail.left(), std::max(avail.left(), avail.right() - frame.width())));
        frame.moveTop(
            std::clamp(frame.top(), avail.top(), std::max(avail.top(), avail.bottom() - frame.height())));
    }
    move(frame.topLeft());
}

void TfrmBase::watchChildren() {
    for (QWidget* w : findChildren<QWidget*>()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

bool TfrmBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
        // Buttons act on Enter; multi-line editors take Enter as a new line.
        const bool memo = qobject_cast<QTextEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched);
        if (enter && plain && !qobject_cast<QAbstractButton*>(watched) && (!memo || enterLeavesMemos_)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QGridLayout* TfrmBase::newFieldGrid() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    return grid;
}

void TfrmBase::layOutFieldsAndButtons(QGridLayout* grid, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 22, 24, 18);
    root->setSpacing(18);
    root->addLayout(grid);
    root->addLayout(row);
    root->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace zv
