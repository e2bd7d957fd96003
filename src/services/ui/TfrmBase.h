#pragma once

#include <QColor>
#include <QDialog>

#include <QHash>

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QGridLayout;
class QLabel;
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
    ~TfrmBase() override;

    // Ties an input to its label: the label's buddy, and the label's caption (without "&", a closing
    // colon and the blanks that pad it) as the input's accessible name.
    static void tieLabel(QLabel* label, QWidget* input);
    // A new label of this form with the caption, tied to the input.
    QLabel* tiedLabel(const QString& caption, QWidget* input);
    // The accessible name a label's caption gives: without "&", a closing colon, and the blanks that
    // only space out its characters ("经  手  人：" → "经手人").
    static QString nameOfCaption(const QString& caption);

protected:
    // The dialogs' common look: a grid of labelled fields (from newFieldGrid) above a right-aligned row of
    // buttons, the window sized to fit its contents.
    static QGridLayout* newFieldGrid();
    void layOutFieldsAndButtons(QGridLayout* grid, std::initializer_list<QPushButton*> buttons);
    // When set, Enter also leaves multi-line editors instead of starting a new line.
    void setEnterLeavesMemos(bool on) { enterLeavesMemos_ = on; }
    // When set, each time the form is shown its tab order (and so the Enter chain) follows what the
    // user sees: row by row from the top, left to right within a row. Widgets side by side are in one
    // row when their heights overlap by half the lower one.
    void setTabOrderByLayout(bool on) { tabOrderByLayout_ = on; }
    void orderTabsByLayout();
    // Enter in this list calls choose (takes its current row, as a double click does) instead of moving
    // on to the next field: the lists a dialog exists to choose from.
    void setEnterChooses(QAbstractItemView* list, std::function<void()> choose);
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
    // Names each input a label has as buddy after the label, where nobody named it otherwise (a
    // screen reader finds a buddy's name only when the two share a parent).
    void nameInputsByLabels();
    void centreOnHost();
    bool enterLeavesMemos_ = false;
    bool tabOrderByLayout_ = false;
    struct EnterChoice {
        std::function<void()> choose;
        QMetaObject::Connection gone;  // drops the entry when the list goes first
    };
    QHash<const QObject*, EnterChoice> enterChooses_;
};

}  // namespace zv
