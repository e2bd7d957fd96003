/*
 * Shows the new-account-set dialog. On 确定 it checks the entries in turn (name given, name
 * acceptable, note acceptable, no file of that name yet), falls back to the settings' default
 * password when none is typed, and creates the set with createLocalAccountSet. A failed check
 * leaves the dialog open on the field at fault; once creation has been tried, the dialog closes
 * either way, and createdName() tells the caller whether a set was made.
 */
#include "app/ui/TfrmAddDB.h"

#include "app/AccountSets.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zv {

TfrmAddDB::TfrmAddDB(const AppPaths& paths, const settings::Settings& settings, AccountSetList& list,
                     QWidget* parent)
    : TfrmBase(parent), paths_(paths), settings_(settings), list_(list) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmAddDB"));
    setWindowTitle(QStringLiteral("新建账套"));
    // Enter in the note box moves on to the password box instead of starting a new line.
    setEnterLeavesMemos(true);
    // Name, note and password from top to bottom, the buttons under them: every field is in sight.
    setFixedSize(420, 280);

    auto* lblName = new QLabel(QStringLiteral("账套名称："), this);
    lblName->setGeometry(20, 22, 90, 24);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setGeometry(110, 20, 290, 26);
    edtName->setMaxLength(50);

    auto* lblNote = new QLabel(QStringLiteral("账套说明："), this);
    lblNote->setGeometry(20, 60, 90, 24);
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    mmNote->setGeometry(110, 58, 290, 110);

    auto* lblPwd = new QLabel(QStringLiteral("账套密码："), this);
    lblPwd->setGeometry(20, 184, 90, 24);
    edtPWD = new QLineEdit(this);
    edtPWD->setObjectName(QStringLiteral("edtPWD"));
    edtPWD->setEchoMode(QLineEdit::Password);
    edtPWD->setGeometry(110, 182, 160, 26);
    auto* lblHint = new QLabel(QStringLiteral("(默认密码：zt-q.mvx)"), this);
    lblHint->setGeometry(275, 184, 140, 24);

    btnYes = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setGeometry(200, 232, 95, 30);
    btnClose = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(305, 232, 95, 30);

    // The tab order follows the top-to-bottom layout: name, note, password, then the two buttons.
    setTabOrder(edtName, mmNote);
    setTabOrder(mmNote, edtPWD);
    setTabOrder(edtPWD, btnYes);
    setTabOrder(btnYes, btnClose);

    connect(btnYes, &QPushButton::clicked, this, &TfrmAddDB::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAddDB::refuse(const QString& text, bool selectName) {
    prompter().ShowWarning(text, QStringLiteral("系统警告"));
    edtName->setFocus();
    // Selecting the whole name lets the user type a replacement at once; an empty name has nothing
    // to select.
    if (selectName) edtName->selectAll();
}

void TfrmAddDB::btnYesClick() {
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) return refuse(QStringLiteral("请输入账套名称！"), false);
    const QString problem = accountSetNameProblem(name);
    if (!problem.isEmpty()) return refuse(problem, true);
    const QString note = mmNote->toPlainText().trimmed();
    if (const QString noteProblem = accountSetNoteProblem(note); !noteProblem.isEmpty()) {
        prompter().ShowWarning(noteProblem, QStringLiteral("系统警告"));
        mmNote->setFocus();
        return;
    }
    QString password = edtPWD->text().trimmed();
    // A password of only spaces trims to empty and is replaced by the default from the settings.
    if (password.isEmpty()) password = settings_.AccountSetDefaultPwd();
    // A name whose account-set file already exists at the path the name maps to is refused before
    // anything is written.
    if (QFileInfo::exists(paths_.accountSetFile(name)))
        return refuse(QStringLiteral("该账套文件已存在，请重新输入。"), true);

    try {
        createLocalAccountSet(paths_, list_, name, note, password);
        // Set only after creation succeeded; after either error it stays empty.
        created_ = name;
        prompter().ShowInfo(QStringLiteral("建立账套成功。"), QStringLiteral("友情提示"));
    } catch (const AccountSetError& e) {
        prompter().ShowError(e.message(), QStringLiteral("错误提示"));
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("建立账套失败。") + errorText(e), QStringLiteral("错误提示"));
    }
    // Reached after success and after both error cases, so the dialog closes either way and
    // callers rely on createdName().
    accept();
}

}  // namespace zv
