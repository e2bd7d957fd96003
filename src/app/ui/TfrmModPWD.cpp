/*
 * A dialog in which the logged-in operator changes their own password. The constructor builds two
 * read-only fields holding the session's operator code and name and three masked password fields,
 * and arranges them with the TfrmBase grid helpers. Execute runs the dialog modally. btnSaveClick
 * looks the operator up by the code shown and checks the old password. It then compares the two
 * new entries and stores the new password with changePassword. Only a full success closes the
 * dialog.
 */
#include "app/ui/TfrmModPWD.h"

#include "app/Operators.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "services/Prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {}

TfrmModPWD::TfrmModPWD(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmModPWD"));
    setWindowTitle(QStringLiteral("修改当前用户密码"));

    // Builds one of two kinds of field: a masked input of at most 20 characters, or a display-only
    // field that has no focus, so Tab skips it.
    auto edit = [this](const char* name, bool masked) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (masked) {
            e->setEchoMode(QLineEdit::Password);
            e->setMaxLength(20);
        } else {
            // Read-only fields look like the form, not like something to type into.
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            QPalette p = e->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            e->setPalette(p);
        }
        return e;
    };
    edtCurUser = edit("edtCurUser", false);
    edtUserName = edit("edtUserName", false);
    edtOldPWD = edit("edtOldPWD", true);
    edtNewPWD = edit("edtNewPWD", true);
    edtNewPWD2 = edit("edtNewPWD2", true);
    edtCurUser->setMinimumWidth(110);
    edtUserName->setMinimumWidth(140);

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnSave, btnClose}) b->setMinimumWidth(100);

    auto* grid = newFieldGrid();
    auto* lblUser = new QLabel(QStringLiteral("当前用户"), this);
    tieLabel(lblUser, edtCurUser);
    // The code and the name of the one user the label names.
    edtCurUser->setAccessibleName(QStringLiteral("当前用户编码"));
    edtUserName->setAccessibleName(QStringLiteral("当前用户名称"));
    grid->addWidget(lblUser, 0, 0);
    auto* who = new QHBoxLayout;
    who->setSpacing(8);
    // The stretch factors 2 and 3 split the row's spare width 2:3 between the code and the name.
    who->addWidget(edtCurUser, 2);
    who->addWidget(edtUserName, 3);
    grid->addLayout(who, 0, 1);
    grid->addWidget(tiedLabel(QStringLiteral("旧密码"), edtOldPWD), 1, 0);
    grid->addWidget(edtOldPWD, 1, 1);
    grid->addWidget(tiedLabel(QStringLiteral("新密码"), edtNewPWD), 2, 0);
    grid->addWidget(edtNewPWD, 2, 1);
    grid->addWidget(tiedLabel(QStringLiteral("确认新密码"), edtNewPWD2), 3, 0);
    grid->addWidget(edtNewPWD2, 3, 1);

    layOutFieldsAndButtons(grid, {btnSave, btnClose});

    // The Tab chain starts at the old password, since the two read-only fields take no focus.
    setTabOrder(edtOldPWD, edtNewPWD);
    setTabOrder(edtNewPWD, edtNewPWD2);
    setTabOrder(edtNewPWD2, btnSave);
    setTabOrder(btnSave, btnClose);

    connect(btnSave, &QPushButton::clicked, this, &TfrmModPWD::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // btnSaveClick reads the code back from this field, so the account it checks and changes is
    // the one displayed.
    edtCurUser->setText(session().OperCode.trimmed());
    edtUserName->setText(session().OperName.trimmed());
    edtOldPWD->setFocus();
}

// The dialog lives on the stack; exec() blocks until accept or reject, and the result is not used.
void TfrmModPWD::Execute(Tdm& dm, QWidget* parent) {
    TfrmModPWD dlg(dm, parent);
    dlg.exec();
}

void TfrmModPWD::btnSaveClick() {
    const QString code = edtCurUser->text().trimmed();
    // Stops before any database access when there is no operator code.
    if (code.isEmpty()) return prompter().ShowWarning(QStringLiteral("当前用户不能为空。"), kCaptionWarning);

    const QString failed = QStringLiteral("修改失败，错误信息：");
    try {
        const std::optional<OperatorRow> op = findOperator(dm_.ADOCon(), code);
        // An unknown operator and a wrong old password get the same warning. The old password is
        // trimmed before it is checked.
        if (!op || !checkPassword(*op, edtOldPWD->text().trimmed())) {
            prompter().ShowWarning(QStringLiteral("旧密码不正确。"), kCaptionWarning);
            edtOldPWD->setFocus();
            return;
        }
        const QString newPassword = edtNewPWD->text().trimmed();
        // Both entries are compared after trimming, so "abc " and "abc" count as equal.
        if (newPassword != edtNewPWD2->text().trimmed()) {
            prompter().ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"), kCaptionWarning);
            edtNewPWD2->setFocus();
            edtNewPWD2->selectAll();
            return;
        }
        // A false result from changePassword is reported as the current user not existing.
        if (!changePassword(dm_.ADOCon(), code, newPassword))
            return prompter().ShowError(failed + QStringLiteral("当前用户不存在。"),
                                        QStringLiteral("错误提示"));
    } catch (const std::exception& e) {
        // Exceptions from the lookup, the check or the update all end here, with errorText(e)
        // after the shared failure prefix.
        return prompter().ShowError(failed + errorText(e), QStringLiteral("错误提示"));
    }
    prompter().ShowInfo(QStringLiteral("已成功修改当前用户密码，请您记住新密码。"),
                        QStringLiteral("友情提示"));
    // Reached only after a successful change; every failure path returns and leaves the dialog
    // open for another try.
    accept();
}

}  // namespace zv
