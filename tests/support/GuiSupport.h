// Shared by the widget tests: driving the modal dialogs a command opens, and typing into whatever has
// the focus.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zvtest {

// Drives the next modal dialog of type T once the event loop runs (the command that opens it is called
// after this); *ran tells whether it came. The dialog is closed if the drive left it open (without the
// question a record dialog asks before dropping typed input).
template <class T>
void whenModal(const std::function<void(T&)>& drive, bool* ran) {
    *ran = false;
    QTimer::singleShot(0, qApp, [drive, ran] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        *ran = true;
        drive(*dialog);
        if (dialog->isVisible()) dialog->reject();
        if (dialog->isVisible()) static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
    });
}

// Types over whatever has the form's focus (an open cell editor, say) and presses Enter.
inline void typeAndEnter(QWidget& form, const QString& text) {
    QWidget* w = form.focusWidget();
    QVERIFY(w);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    QTest::keyClicks(w, text);
    QTest::keyClick(form.focusWidget(), Qt::Key_Return);
}

// Presses a key where the keyboard is: on the widget with the form's focus.
inline void press(QWidget& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Alt with a letter is a shortcut of the active window. When a picker closes, the window manager makes
    // the form active again; offscreen there is none.
    if ((modifiers & Qt::AltModifier) && !form.isActiveWindow()) {
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    QWidget* w = form.focusWidget();
    QVERIFY2(w, "nothing in the form has the focus");
    QTest::keyClick(w, key, modifiers);
    // A button pressed by its access key clicks once its press has been shown.
    if (modifiers & Qt::AltModifier) QTest::qWait(200);
}

}  // namespace zvtest
