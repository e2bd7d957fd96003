/*
 * Shows the first-start welcome tip with a manual button, a close button and a check box that
 * turns the tip off. Both buttons go through finish, which records whether the manual was asked
 * for and then accepts. done is reached however the tip is closed and writes the setting when the
 * box is ticked. Execute hands the recorded choice back to the caller.
 */
#include "app/ui/TfrmStartTip.h"

#include "app/Session.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

TfrmStartTip::TfrmStartTip(settings::Settings& settings, QWidget* parent)
    : TfrmBase(parent), settings_(settings) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmStartTip"));
    setWindowTitle(QStringLiteral("提示"));
    setModal(true);

    lblWelcome = new QLabel(this);
    lblWelcome->setObjectName(QStringLiteral("lblWelcome"));
    lblWelcome->setWordWrap(true);
    lblWelcome->setTextFormat(Qt::RichText);
    // %1 is replaced with kAppTitle, and the label renders the paragraphs as rich text.
    lblWelcome->setText(
        QStringLiteral(
            "<p style='font-size:12pt; color:#01429a;'><b>欢迎使用%1！</b></p>"
            "<p>本软件帮助您管理商品、客户与供应商、采购、销售、库存和往来账款。</p>"
            "<p>第一次使用时，建议您先花几分钟阅读<b>操作手册</b>：其中介绍了程序主目录、账套、登录与密码，"
            "以及主窗口的菜单、页面和系统提醒的用法。</p>"
            "<p>以后也可以随时从菜单“系统帮助 → 操作手册”打开它。</p>")
            .arg(kAppTitle));

    chkNoTip = new QCheckBox(QStringLiteral("以后不再提示这个窗口"), this);
    chkNoTip->setObjectName(QStringLiteral("chkNoTip"));
    btnHelp = new QPushButton(QStringLiteral("操作手册"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkNoTip);
    buttons->addStretch();
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addWidget(lblWelcome);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(460, 260);

    // Both buttons accept. Only the flag that finish stores tells them apart.
    connect(btnClose, &QPushButton::clicked, this, [this] { finish(false); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { finish(true); });
}

void TfrmStartTip::finish(bool manual) {
    manualRequested_ = manual;
    accept();
}

// A failed settings write is reported, but the tip still closes.
void TfrmStartTip::done(int result) {
    if (chkNoTip->isChecked()) {
        try {
            settings_.setFirstRun(true);
        } catch (const IniError& e) {
            prompter().ShowError(e.message(), QStringLiteral("错误提示"));
        }
    }
    TfrmBase::done(result);
}

bool TfrmStartTip::Execute(settings::Settings& settings, QWidget* parent) {
    TfrmStartTip tip(settings, parent);
    tip.exec();
    // Closing with the close box or Escape never calls finish, so manualRequested_ stays false.
    return tip.manualRequested();
}

}  // namespace zv
