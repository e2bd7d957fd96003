#pragma once

#include "services/ui/TfrmBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zv {

class Tdm;

// The logged-in operator changes his password hint question and answer, after confirming his password
// and the current question and answer.
class TfrmModWenTi : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmModWenTi(Tdm& dm, QWidget* parent = nullptr);
    static void Execute(Tdm& dm, QWidget* parent);

    QLineEdit* edtCode = nullptr;  // read-only: "code)name"
    QLineEdit* edtPassword = nullptr;
    QComboBox* cbbOldWenTi = nullptr;
    QLineEdit* edtOldDaan = nullptr;
    QComboBox* cbbNewWenTi = nullptr;
    QLineEdit* edtNewDaan = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnYesClick();

private:
    Tdm& dm_;
};

}  // namespace zv
