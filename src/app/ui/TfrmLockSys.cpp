/*
 * Builds the modal lock window and decides how it may end. The unlock button compares the typed
 * text with the session's login password. The exit button asks first, closes the database
 * connection and flags an exit. `reject` refuses every other way of closing until one of these
 * handlers has set `FIfLocal`. `Execute` runs the window on the stack and, once `exec` has
 * returned, turns the exit flag into an application exit.
 */
#include "app/ui/TfrmLockSys.h"

#include "app/Session.h"
#include "app/Tdm.h"
#include "services/Prompter.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

TfrmLockSys::TfrmLockSys(QWidget* parent) : TfrmBase(parent) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmLockSys"));
    setWindowTitle(QStringLiteral("系统锁定"));

    edtPWD = new QLineEdit(this);
    edtPWD->setObjectName(QStringLiteral("edtPWD"));
    edtPWD->setEchoMode(QLineEdit::Password);
    edtPWD->setMinimumWidth(300);

    // `setDefault` makes this the button that Enter presses anywhere in the window, including
    // while the password field has the focus.
    BitBtn1 = new QPushButton(QStringLiteral("解锁"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter in the password field unlocks.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("退出系统"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2}) b->setMinimumWidth(100);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 22, 24, 18);
    root->setSpacing(10);
    root->addWidget(tiedLabel(QStringLiteral("系统已锁定，请输入密码："), edtPWD));
    root->addWidget(edtPWD);
    root->addSpacing(8);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(edtPWD, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmLockSys::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmLockSys::BitBtn2Click);
    edtPWD->setFocus();
}

void TfrmLockSys::Execute(QWidget* parent) {
    TfrmLockSys dlg(parent);
    dlg.exec();
    // The exit is requested only after `exec` has returned, so the window has fully closed before
    // the event loop is told to stop with code 0.
    if (dlg.exitRequested()) QCoreApplication::exit(0);
}

void TfrmLockSys::BitBtn1Click() {
    // Compared with the password as typed at login, untrimmed, without regard to letter case.
    if (edtPWD->text().toLower() != session().OperPassword.toLower()) {
        prompter().ShowWarning(QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！"),
                               kCaptionWarning);
        // On a wrong password the text is selected, so the next attempt replaces it.
        edtPWD->setFocus();
        edtPWD->selectAll();
        return;
    }
    // `FIfLocal` is set so that `IfLocal` reports the window as closable. `accept` does not pass
    // through `reject`, so the refusal there is not reached on this path.
    FIfLocal = true;
    accept();
}

void TfrmLockSys::BitBtn2Click() {
    if (!prompter().AskYesNo(QStringLiteral("退出系统吗？"), QStringLiteral("系统询问"))) return;
    // The connection is closed, not dropped: whatever still runs before the program has ended gets a
    // database error instead of a missing connection.
    if (Tdm* dm = Tdm::instance(); dm && dm->connected()) dm->ADOCon().handle().close();
    // Both flags are set before `accept`, so `Execute` finds `exitRequested` true as soon as
    // `exec` returns.
    FIfLocal = true;
    exitRequested_ = true;
    accept();
}

void TfrmLockSys::reject() {
    // Escape, the close box and every other reject path end here. Until one of the two buttons has
    // set `FIfLocal`, the close is refused with a warning and the window stays up.
    if (!FIfLocal) {
        prompter().ShowWarning(QStringLiteral("请输入正确的密码解锁。"), kCaptionWarning);
        return;
    }
    TfrmBase::reject();
}

}  // namespace zv
