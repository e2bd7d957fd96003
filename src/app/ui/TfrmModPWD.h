#pragma once

#include "services/ui/TfrmBase.h"

class QLineEdit;
class QPushButton;

namespace zv {

class Tdm;

// The logged-in operator changes his own password: the old one is checked against the stored hash,
// the new one is typed twice. The session keeps the password typed at login.
class TfrmModPWD : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmModPWD(Tdm& dm, QWidget* parent = nullptr);
    static void Execute(Tdm& dm, QWidget* parent);

    QLineEdit* edtCurUser = nullptr;   // read-only: the operator code
    QLineEdit* edtUserName = nullptr;  // read-only: the operator name
    QLineEdit* edtOldPWD = nullptr;
    QLineEdit* edtNewPWD = nullptr;
    QLineEdit* edtNewPWD2 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void btnSaveClick();

private:
    Tdm& dm_;
};

}  // namespace zv
