#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>

class QLineEdit;
class QWidget;

namespace zv {

// A box whose value is chosen in a dialog (a picker, the class dialog, an attribute list), with the
// button that opens that dialog beside it. Installed on the box, it gives every such box one keyboard
// behaviour:
// - the box and then its button are reached with Tab; Enter in the form passes the button by, so the
//   Enter chain goes from the box to the next field;
// - F2 or Alt+Down in the box opens the chooser, also when the box holds a value already (choosing
//   again replaces it); the button opens the same chooser;
// - optionally Enter opens the chooser while the box is empty (setEnterChoosesWhenEmpty), so that a
//   required choice is made on the way through the form;
// - optionally Delete (or Backspace) empties a read-only box (setClearable) where an empty value is
//   allowed; cleared() then tells the owner, which forgets what it keeps beside the text (a code);
// - the button is named for screen readers after what it chooses ("选择" + the box's name), so that
//   two choosers in one window never share a name.
// Nothing opens while the box or the button is disabled (a form in view mode).
//
// Use:
//   edtUnit->setReadOnly(true);
//   auto* chooser = ChooserBox::install(edtUnit, btnUnit, [this] { choosePartner(); });
//   chooser->setEnterChoosesWhenEmpty(true);
//   grid->addWidget(ChooserBox::cell(edtUnit, btnUnit), row, column);
// The choose function shows the dialog and writes the choice into the box (and where it keeps more than
// the text, into its own members). Give the box its accessible name (a label's buddy) before install
// or call nameButton() afterwards.
class ChooserBox : public QObject {
    Q_OBJECT
public:
    using Choose = std::function<void()>;

    // Installs the behaviour on box, with button (may be nullptr) opening the same chooser. The object
    // is a child of the box. Returns it for the options below.
    static ChooserBox* install(QLineEdit* box, QAbstractButton* button, Choose choose);
    // The behaviour installed on w, or nullptr.
    static ChooserBox* of(const QObject* w);
    // True when w is the button of a chooser box.
    static bool isChooserButton(const QObject* w);
    // A row holding box (stretching) and button, to put into a form's layout as one cell.
    static QWidget* cell(QLineEdit* box, QAbstractButton* button);

    void setEnterChoosesWhenEmpty(bool on) { enterChoosesWhenEmpty_ = on; }
    void setClearable(bool on) { clearable_ = on; }
    // Names the button "选择" + the box's accessible name (or what, when given).
    void nameButton(const QString& what = QString());

    // True when a plain Enter in the box opens the chooser now (the box is empty and the option is set).
    bool takesEnter() const;
    // Opens the chooser unless the box or the button is disabled.
    void choose();

    QLineEdit* box() const { return box_; }
    QAbstractButton* button() const { return button_; }

signals:
    // The user emptied the box with Delete.
    void cleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChooserBox(QLineEdit* box, QAbstractButton* button, Choose choose);
    bool usable() const;

    QLineEdit* box_;
    QPointer<QAbstractButton> button_;
    Choose choose_;
    bool enterChoosesWhenEmpty_ = false;
    bool clearable_ = false;
};

}  // namespace zv
