#pragma once

#include "services/ui/TfrmBase.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

// Root of the record dialogs: a fixed-size modal dialog with the labelled code input edtCode at the
// top of its field grid and the buttons btnAdd, btnSave and btnClose under it. Esc closes it; Enter
// moves to the next field. Every input is tied to its label (the label's buddy, the label's caption as
// the input's accessible name), so that mnemonics, screen readers and tests find it by its caption.
class TfrmBaseInput : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseInput(QWidget* parent = nullptr);

    QLabel* lblCode = nullptr;
    QLineEdit* edtCode = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    // The grid of labelled fields: the code takes row 0, columns 0 (label) and 1 (input).
    QGridLayout* fieldGrid() const { return fields_; }
    // Adds a labelled input at the row: label in column 2 * pair, input beside it, spanning span
    // columns of inputs. Returns the label.
    QLabel* addField(const QString& caption, QWidget* input, int row, int pair = 0, int span = 1);

private:
    QGridLayout* fields_ = nullptr;
};

}  // namespace zv
