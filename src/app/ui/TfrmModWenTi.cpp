/*
 * A dialog in which the logged-in operator replaces their password hint question and answer. The
 * constructor shows the session operator as "code)name" and tries to prefill the old question from
 * the stored operator row. btnYesClick takes the code back out of that text and confirms the
 * password and the old question and answer. It then writes the new pair with changeHint. Any
 * failed check and a failed change share one warning, so the operator is not told which part was
 * wrong.
 */
#include "app/ui/TfrmModWenTi.h"

#include "app/Operators.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "services/Common.h"
#include "services/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// Makes an editable question list filled from hintQuestions(). NoInsert keeps typed questions out
// of the list. Index -1 with empty edit text means no question starts selected. Typed text is
// limited to 50 characters.
QComboBox* questionList(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(hintQuestions());
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    c->lineEdit()->setMaxLength(50);
    return c;
}

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(50);
    return e;
}

}  // namespace

TfrmModWenTi::TfrmModWenTi(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmModWenTi"));
    setWindowTitle(QStringLiteral("修改当前操作员的密码提示问题"));

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setReadOnly(true);
    edtCode->setFocusPolicy(Qt::NoFocus);
    QPalette readOnly = edtCode->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    edtCode->setPalette(readOnly);
    edtPassword = lineEdit(this, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    // Overrides the 50-character limit set by lineEdit with 20 for the password.
    edtPassword->setMaxLength(20);
    cbbOldWenTi = questionList(this, "cbbOldWenTi");
    edtOldDaan = lineEdit(this, "edtOldDaan");
    cbbNewWenTi = questionList(this, "cbbNewWenTi");
    edtNewDaan = lineEdit(this, "edtNewDaan");
    edtCode->setMinimumWidth(280);

    btnYes = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnYes, btnCancel}) b->setMinimumWidth(100);

    auto* grid = newFieldGrid();
    // Row i puts the tied label in column 0 and its widget in column 1, so this list alone fixes
    // the order on screen.
    const QList<std::pair<QString, QWidget*>> rows{
        {QStringLiteral("当前操作员"), edtCode},        {QStringLiteral("操作员密码"), edtPassword},
        {QStringLiteral("旧的密码问题"), cbbOldWenTi},  {QStringLiteral("旧的密码答案"), edtOldDaan},
        {QStringLiteral("新的密码问题 "), cbbNewWenTi}, {QStringLiteral("新的密码答案"), edtNewDaan},
    };
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(tiedLabel(rows[i].first, rows[i].second), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }

    layOutFieldsAndButtons(grid, {btnYes, btnCancel});

    // The Tab chain starts at the password, because edtCode takes no focus.
    setTabOrder(edtPassword, cbbOldWenTi);
    setTabOrder(cbbOldWenTi, edtOldDaan);
    setTabOrder(edtOldDaan, cbbNewWenTi);
    setTabOrder(cbbNewWenTi, edtNewDaan);
    setTabOrder(edtNewDaan, btnYes);
    setTabOrder(btnYes, btnCancel);

    connect(btnYes, &QPushButton::clicked, this, &TfrmModWenTi::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const Session& s = session();
    // For example, code "001" and name "Li" show as "001)Li"; btnYesClick takes the text before
    // ")" to get "001" back.
    edtCode->setText(s.OperCode + QStringLiteral(")") + s.OperName);
    // The stored question is only a convenience: when it cannot be read the operator types it.
    try {
        // Only DbError is swallowed here, which leaves the old question empty for the operator to
        // type; other exceptions leave the constructor.
        if (const std::optional<OperatorRow> op = findOperator(dm_.ADOCon(), s.OperCode.trimmed()))
            cbbOldWenTi->setEditText(op->hintQuestion);
    } catch (const DbError&) {
    }
    edtPassword->setFocus();
}

void TfrmModWenTi::Execute(Tdm& dm, QWidget* parent) {
    TfrmModWenTi dlg(dm, parent);
    dlg.exec();
}

void TfrmModWenTi::btnYesClick() {
    // An empty field or text with nothing before ")" yields an empty code, and the check below
    // refuses it.
    const QString code = TextBefore(edtCode->text(), QStringLiteral(")")).trimmed();
    if (edtCode->text().trimmed().isEmpty() || code.isEmpty())
        return prompter().ShowWarning(
            QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。"),
            kCaptionWarning);

    try {
        const std::optional<OperatorRow> op = findOperator(dm_.ADOCon(), code);
        // Short-circuit order: checkHint runs only for a found operator with the right password.
        // Because of the || below, changeHint runs only when both checks passed.
        const bool confirmed =
            op && checkPassword(*op, edtPassword->text().trimmed()) &&
            checkHint(*op, cbbOldWenTi->currentText().trimmed(), edtOldDaan->text().trimmed());
        if (!confirmed || !changeHint(dm_.ADOCon(), code, cbbNewWenTi->currentText().trimmed(),
                                      edtNewDaan->text().trimmed()))
            return prompter().ShowWarning(QStringLiteral("密码或密码提示问题错误，请重新输入。"),
                                          kCaptionWarning);
    } catch (const std::exception& e) {
        // Any std::exception, DbError included, from the lookup, the checks or the update is shown
        // here.
        return prompter().ShowError(errorText(e), QStringLiteral("错误提示"));
    }
    prompter().ShowNotice(QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。"),
                          QStringLiteral("友情提示"));
    // Reached only when changeHint returned true.
    accept();
}

}  // namespace zv
