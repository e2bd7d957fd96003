/*
 * Makes Enter act as Tab in every form. The dialog installs itself as event filter on each widget
 * child as it is added and, when shown, on every descendant; eventFilter then turns a plain Enter
 * into a move to the next field.
 */
#include "app/ui/TfrmBase.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zv {

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TfrmBase::childEvent(QChildEvent* event) {
    QDialog::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
}

void TfrmBase::showEvent(QShowEvent* event) {
    watchChildren();
    QDialog::showEvent(event);
}

void TfrmBase::watchChildren() {
    for (QWidget* w : findChildren<QWidget*>()) {
        // Removing before installing leaves each widget with a single registration, including
        // widgets already caught by childEvent.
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
        // Enter with Ctrl, Alt or Shift held, on a button, or in a multi-line editor (unless
        // enterLeavesMemos_ is set) passes on unchanged; any other Enter is consumed, so the field
        // never sees it.
        if (enter && plain && !qobject_cast<QAbstractButton*>(watched) && (!memo || enterLeavesMemos_)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zv
