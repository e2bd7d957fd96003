#pragma once

#include <QColor>
#include <QDialog>

#include <initializer_list>

class QGridLayout;
class QPushButton;

namespace zv {

// Root of every form: Enter (and the keypad's Enter) moves the focus to the next field, as Tab does;
// on the form's last field it presses the form's default button when there is one, so that a short
// form is sent with one Enter. Enter passes the button beside a chooser box (ChooserBox) by, and leaves
// an empty chooser box that opens its chooser on Enter to it. The rule covers the form's own fields only: a
// dialog opened on top of the form (an input box, a message box) keeps Enter for itself. Push buttons keep
// Enter for themselves. Date and time edits show the program's formats (yyyy-MM-dd, HH:mm:ss) unless the form
// gave them a format of its own. The background colour is the program's form colour. A form shown as a window
// of its own opens centred on the main window, or on the screen while there is no main window yet (the
// dialogs of the start); a form embedded as a page (Qt::Widget) stays where its container puts it.
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    // The form colour, RGB(231, 231, 235).
    static QColor formColor() { return QColor(231, 231, 235); }

    explicit TfrmBase(QWidget* parent = nullptr);

protected:
    // The dialogs' common look: a grid of labelled fields (from newFieldGrid) above a right-aligned row of
    // buttons, the window sized to fit its contents.
    static QGridLayout* newFieldGrid();
    void layOutFieldsAndButtons(QGridLayout* grid, std::initializer_list<QPushButton*> buttons);
    // When set, Enter also leaves multi-line editors instead of starting a new line.
    void setEnterLeavesMemos(bool on) { enterLeavesMemos_ = on; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // True when w is one of this form's own widgets: the nearest form above it, within its window, is
    // this one.
    bool ownsWidget(const QWidget* w) const;
    // True when no field of this form follows w in the tab order.
    bool isLastField(QWidget* w) const;
    // The form's default push button when it can be pressed, else nullptr.
    QPushButton* usableDefaultButton() const;
    // Moves the focus as Tab does, passing the buttons of chooser boxes by.
    void focusNextField();
    void watchChildren();
    void centreOnHost();
    bool enterLeavesMemos_ = false;
};

}  // namespace zv
