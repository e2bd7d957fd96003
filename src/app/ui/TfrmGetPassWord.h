#pragma once

#include "services/ui/TfrmBase.h"

class QLineEdit;
class QPushButton;

namespace zv {

class Tdm;

// Password recovery through the hint question: an operator in use who answers his question correctly
// sets a new password (typed twice). The old password is never shown.
class TfrmGetPassWord : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGetPassWord(Tdm& dm, QWidget* parent = nullptr);

    QLineEdit* edtUserCode = nullptr;
    QLineEdit* edtWen = nullptr;  // the question, filled in when the code is left
    QLineEdit* edtTi = nullptr;   // the answer
    QPushButton* btnYes = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void btnYesClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showQuestion();

    Tdm& dm_;
};

}  // namespace zv
