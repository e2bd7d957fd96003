/*
 * Lets an operator reset a forgotten password. Leaving the user-code field fills in the stored
 * hint question, and 提交 checks code, question and answer with checkRecovery, asks twice for the
 * new password and stores it with changePassword. Enter in the code field jumps straight to the
 * answer because the question fills itself in, and Enter in the answer submits.
 */
#include "app/ui/TfrmGetPassWord.h"

#include "app/Operators.h"
#include "app/Tdm.h"
#include "services/Prompter.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// Used as the window title and as the title of both new-password input boxes.
const QString kTitle = QStringLiteral("找回密码");

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int k = static_cast<const QKeyEvent*>(event)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

TfrmGetPassWord::TfrmGetPassWord(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmGetPassWord"));
    setWindowTitle(kTitle);

    edtUserCode = new QLineEdit(this);
    edtUserCode->setObjectName(QStringLiteral("edtUserCode"));
    edtUserCode->setMaxLength(20);
    edtWen = new QLineEdit(this);
    edtWen->setObjectName(QStringLiteral("edtWen"));
    edtWen->setMaxLength(50);
    edtTi = new QLineEdit(this);
    edtTi->setObjectName(QStringLiteral("edtTi"));
    edtTi->setMaxLength(50);
    for (QLineEdit* e : {edtUserCode, edtWen, edtTi}) e->setMinimumWidth(260);

    btnYes = new QPushButton(QStringLiteral("提交(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnYes, btnClose}) b->setMinimumWidth(100);

    auto* grid = newFieldGrid();
    grid->addWidget(new QLabel(QStringLiteral("用户编码"), this), 0, 0);
    grid->addWidget(edtUserCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码提示问题"), this), 1, 0);
    grid->addWidget(edtWen, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码提示答案"), this), 2, 0);
    grid->addWidget(edtTi, 2, 1);

    layOutFieldsAndButtons(grid, {btnYes, btnClose});

    setTabOrder(edtUserCode, edtWen);
    setTabOrder(edtWen, edtTi);
    setTabOrder(edtTi, btnYes);
    setTabOrder(btnYes, btnClose);

    connect(btnYes, &QPushButton::clicked, this, &TfrmGetPassWord::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmGetPassWord::eventFilter(QObject* watched, QEvent* event) {
    // Handled before TfrmBase's rule so that these two fields do not just move to the next field;
    // moving the focus away from edtUserCode also raises its FocusOut, which runs showQuestion.
    if (watched == edtUserCode && isEnter(event)) {
        edtTi->setFocus();
        return true;
    }
    if (watched == edtTi && isEnter(event)) {
        btnYes->click();
        return true;
    }
    // Not consumed: the event still goes on to TfrmBase and to the field.
    if (watched == edtUserCode && event->type() == QEvent::FocusOut) showQuestion();
    return TfrmBase::eventFilter(watched, event);
}

void TfrmGetPassWord::showQuestion() {
    const QString code = edtUserCode->text().trimmed();
    // Nothing is looked up for an empty code, and an unknown code leaves whatever question is
    // already in the box.
    if (code.isEmpty()) return;
    try {
        if (const std::optional<OperatorRow> op = findOperator(dm_.ADOCon(), code))
            edtWen->setText(op->hintQuestion);
    } catch (const DbError& e) {
        // A database error is only shown; the dialog stays usable.
        prompter().ShowError(e.message(), kCaptionError);
    }
}

void TfrmGetPassWord::btnYesClick() {
    const QString code = edtUserCode->text().trimmed();
    const QString question = edtWen->text().trimmed();
    const QString answer = edtTi->text().trimmed();
    if (code.isEmpty()) {
        prompter().ShowWarning(QStringLiteral("请输入用户编码。"), kCaptionWarning);
        edtUserCode->setFocus();
        return;
    }
    // Unlike an empty code, these two warnings leave the focus where it is.
    if (question.isEmpty())
        return prompter().ShowWarning(QStringLiteral("请输入密码提示问题。"), kCaptionWarning);
    if (answer.isEmpty())
        return prompter().ShowWarning(QStringLiteral("请输入密码提示答案。"), kCaptionWarning);

    const QString failed = QStringLiteral("密码找回失败，请正确填入您的信息。");
    try {
        const std::optional<OperatorRow> op = findOperator(dm_.ADOCon(), code);
        // Unknown code, operator not in use, no answer set, wrong question or answer: one message for
        // all, so that the dialog does not tell which part was wrong.
        if (!op || !checkRecovery(*op, question, answer))
            return prompter().ShowWarning(failed, kCaptionWarning);

        const std::optional<QString> first =
            prompter().InputBox(kTitle, QStringLiteral("请输入新密码："), QString(), true);
        // Cancelling either input box ends the attempt silently and leaves the dialog open.
        if (!first) return;
        const std::optional<QString> second =
            prompter().InputBox(kTitle, QStringLiteral("请再次输入新密码："), QString(), true);
        if (!second) return;
        // Both entries are compared and stored trimmed, so " abc" and "abc " match and "abc" is
        // saved.
        if (first->trimmed() != second->trimmed())
            return prompter().ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"),
                                          kCaptionWarning);
        // A false result gets the same vague failure message as a failed check.
        if (!changePassword(dm_.ADOCon(), op->code, first->trimmed()))
            return prompter().ShowWarning(failed, kCaptionWarning);
    } catch (const std::exception& e) {
        // Any std::exception ends the attempt with an error message and leaves the dialog open.
        return prompter().ShowError(QStringLiteral("找回失败：") + errorText(e), kCaptionError);
    }
    prompter().ShowInfo(QStringLiteral("恭喜您！密码已重新设置成功，请记住新密码。"),
                        QStringLiteral("友情提示"));
    // Only a stored new password closes the dialog as accepted.
    accept();
}

}  // namespace zv
