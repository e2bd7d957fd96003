#pragma once

#include "services/ui/TfrmBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

class Tdm;

// The login dialog: the operator is chosen by name from the operators in use and confirmed with the
// password. A successful login sets the session's operator values and rights and remembers the code
// as the last login.
class TfrmLogin : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLogin(Tdm& dm, QWidget* parent = nullptr);

    // Shows the dialog modally; true when an operator has logged in.
    static bool Execute(Tdm& dm);
    bool CanLogin() const { return FCanLogin; }

    QComboBox* cbbName = nullptr;  // typing is blocked; any key opens the list
    QLineEdit* edtPassWord = nullptr;
    QLineEdit* edtCode = nullptr;  // hidden: the code of the chosen name
    QPushButton* btnLogin = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* lblGetPassWord = nullptr;

public slots:
    void btnLoginClick();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillNames();
    void lookupCode();
    void nameChosen();
    void openGetPassWord();
    void refuse(const QString& text);

    Tdm& dm_;
    bool FCanLogin = false;
    bool prepared_ = false;
};

}  // namespace zv
