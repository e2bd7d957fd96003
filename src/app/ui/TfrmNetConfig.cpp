/*
 * A fixed-size modal dialog that edits the server connection settings. It offers either a
 * local-network server address or an internet service account and password, plus a lower part with
 * port, database user and password that the "More" button shows or hides. Widgets are placed by
 * absolute geometry instead of layouts. updateMode swaps which mode's fields are visible, and
 * setExpanded swaps the lower part, whose widgets are collected in lower_. loadSettings fills the
 * fields from the settings, and save checks the fields the chosen mode needs before writing
 * everything in one settings::Changes.
 */
#include "app/ui/TfrmNetConfig.h"

#include "services/Common.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <iterator>

namespace zv {

namespace {

constexpr int kWidth = 420;
constexpr int kLeft = 30;
// 420 - 2*30 = 360 pixels of usable row width.
constexpr int kInner = kWidth - 2 * kLeft;  // width of a full-width row
constexpr int kRowHeight = 26;

QLineEdit* makeEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The buddy ties the label to its field, so a label shortcut moves focus there.
QLabel* makeLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TfrmNetConfig::TfrmNetConfig(settings::Settings& ini, QWidget* parent) : TfrmBase(parent), ini_(ini) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmNetConfig"));
    setWindowTitle(QStringLiteral("服务器配置程序"));
    setModal(true);

    // Both radio buttons share this parent, so they are mutually exclusive. Local network is the
    // default until loadSettings says otherwise.
    btnLan_ = new QRadioButton(QStringLiteral("连接到局域网服务器"), this);
    btnLan_->setObjectName(QStringLiteral("btnLan"));
    btnLan_->setGeometry(kLeft, 14, kInner, 24);
    btnLan_->setChecked(true);
    btnWan_ = new QRadioButton(QStringLiteral("连接到互联网服务器(ZorvanTavrel)"), this);
    btnWan_->setObjectName(QStringLiteral("btnWan"));
    btnWan_->setGeometry(kLeft, 44, kInner, 24);

    // Local network: the server's address. Internet: the service account, in the same place.
    edtIP_ = makeEdit("edtIP", this);
    lblIP_ = makeLabel(QStringLiteral("请输入服务器端电脑的IP地址"), edtIP_, this);
    lblIP_->setGeometry(kLeft, 84, kInner, 22);
    edtIP_->setGeometry(kLeft, 108, kInner, kRowHeight);

    // The internet rows at y 90 and 130 overlap the address rows; updateMode keeps only one set
    // visible.
    constexpr int wanLabelWidth = 90;
    edtWanUser_ = makeEdit("edtWanUser", this);
    lblWanUser_ = makeLabel(QStringLiteral("用户名"), edtWanUser_, this);
    lblWanUser_->setGeometry(kLeft, 90, wanLabelWidth, kRowHeight);
    edtWanUser_->setGeometry(kLeft + wanLabelWidth, 90, kInner - wanLabelWidth, kRowHeight);
    edtWanPSW_ = makeEdit("edtWanPSW", this);
    edtWanPSW_->setEchoMode(QLineEdit::Password);
    lblWanPSW_ = makeLabel(QStringLiteral("验证密码"), edtWanPSW_, this);
    lblWanPSW_->setGeometry(kLeft, 130, wanLabelWidth, kRowHeight);
    edtWanPSW_->setGeometry(kLeft + wanLabelWidth, 130, kInner - wanLabelWidth, kRowHeight);

    auto* upperLine = new QFrame(this);
    upperLine->setFrameShape(QFrame::HLine);
    upperLine->setFrameShadow(QFrame::Sunken);
    upperLine->setGeometry(15, 190, kWidth - 30, 2);

    constexpr int buttonWidth = 110;
    // (360 - 3*110) / 2 = 15, which puts the three buttons at x 30, 155 and 280.
    constexpr int buttonGap = (kInner - 3 * buttonWidth) / 2;
    btnYes_ = new QPushButton(QStringLiteral("保存(&Y)"), this);
    btnYes_->setObjectName(QStringLiteral("btnYes"));
    btnYes_->setGeometry(kLeft, 220, buttonWidth, 32);
    btnNo_ = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnNo_->setObjectName(QStringLiteral("btnNo"));
    btnNo_->setGeometry(kLeft + buttonWidth + buttonGap, 220, buttonWidth, 32);
    btnMore_ = new QPushButton(QStringLiteral("更多(&M)..."), this);
    btnMore_->setObjectName(QStringLiteral("BitBtn1"));
    btnMore_->setGeometry(kLeft + 2 * (buttonWidth + buttonGap), 220, buttonWidth, 32);

    // Lower part, below the collapsed height: port and database login.
    auto* lowerLine = new QFrame(this);
    lowerLine->setFrameShape(QFrame::HLine);
    lowerLine->setFrameShadow(QFrame::Sunken);
    // Everything in lower_ sits below kCollapsedHeight, so the collapsed height cuts it off.
    lowerLine->setGeometry(15, kCollapsedHeight + 6, kWidth - 30, 2);
    lower_ << lowerLine;

    constexpr int lowerLabelWidth = 130;
    // The lambda captures y by reference and adds 40 per row, so rows sit at kCollapsedHeight +
    // 24, + 64 and + 104.
    int y = kCollapsedHeight + 24;
    auto addLowerRow = [&](const QString& caption, QLineEdit* edit) {
        QLabel* label = makeLabel(caption, edit, this);
        label->setGeometry(kLeft, y, lowerLabelWidth, kRowHeight);
        edit->setGeometry(kLeft + lowerLabelWidth, y, kInner - lowerLabelWidth, kRowHeight);
        lower_ << label << edit;
        y += 40;
    };
    edtPort_ = makeEdit("edtPort", this);
    // Accepts zero to five digits only. The value itself is not range-checked, so 99999 passes.
    edtPort_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtPort_));
    edtPort_->setMaxLength(5);
    addLowerRow(QStringLiteral("服务器端口号："), edtPort_);
    edtName_ = makeEdit("edtName", this);
    addLowerRow(QStringLiteral("数据库用户名："), edtName_);
    edtPwd_ = makeEdit("edtPwd", this);
    edtPwd_->setEchoMode(QLineEdit::Password);
    addLowerRow(QStringLiteral("SA用户密码："), edtPwd_);

    QWidget* const tabOrder[] = {btnLan_,  btnWan_, edtIP_,  edtWanUser_, edtWanPSW_, edtPort_,
                                 edtName_, edtPwd_, btnYes_, btnNo_,      btnMore_};
    // Chains each of the 11 widgets to the next one, with 10 setTabOrder calls.
    for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    setFixedWidth(kWidth);
    // The dialog starts collapsed, and updateMode sets the visibility for the default
    // local-network choice before any signal is connected.
    setExpanded(false);
    updateMode();

    // Checking either radio button toggles btnLan_, so this one connection covers both.
    connect(btnLan_, &QRadioButton::toggled, this, &TfrmNetConfig::updateMode);
    connect(btnYes_, &QPushButton::clicked, this, &TfrmNetConfig::save);
    connect(btnNo_, &QPushButton::clicked, this, &TfrmNetConfig::reject);
    connect(btnMore_, &QPushButton::clicked, this, &TfrmNetConfig::toggleMore);

    // Runs after the connections, so setChecked in loadSettings also triggers updateMode.
    loadSettings();
}

void TfrmNetConfig::loadSettings() {
    edtPort_->setText(ini_.ServerPort());
    edtName_->setText(ini_.LoginNetName());
    edtPwd_->setText(ini_.PWD());

    // LinkFlag 1 means local network and 2 means internet. Any other value keeps the local-network
    // default and leaves the address and account fields empty. Port, user and password are loaded
    // in every case.
    switch (ini_.LinkFlag()) {
        case 1:
            btnLan_->setChecked(true);
            // The dialog proposes the local machine where no server has been set.
            edtIP_->setText(ini_.stored(settings::Key::ServerIP) ? ini_.ServerIP()
                                                                 : QStringLiteral("127.0.0.1"));
            break;
        case 2:
            btnWan_->setChecked(true);
            edtWanUser_->setText(ini_.WanUser());
            // The stored internet password is Base64 text; it is trimmed, then decoded for
            // display.
            edtWanPSW_->setText(DecodeBase64Text(ini_.WanPsw().trimmed()));
            break;
        default:
            break;
    }
    updateMode();
}

void TfrmNetConfig::updateMode() {
    const bool lan = btnLan_->isChecked();
    lblIP_->setVisible(lan);
    edtIP_->setVisible(lan);
    for (QWidget* w : {static_cast<QWidget*>(lblWanUser_), static_cast<QWidget*>(edtWanUser_),
                       static_cast<QWidget*>(lblWanPSW_), static_cast<QWidget*>(edtWanPSW_)})
        w->setVisible(!lan);
}

void TfrmNetConfig::toggleMore() {
    // Expands only when the height is exactly the collapsed height; from any other height it
    // collapses.
    setExpanded(height() == kCollapsedHeight);
}

void TfrmNetConfig::setExpanded(bool expanded) {
    // setFixedHeight pins both the minimum and maximum height, so only this method changes the
    // height.
    setFixedHeight(expanded ? kExpandedHeight : kCollapsedHeight);
    // Hidden rather than just clipped, so that Tab does not wander into fields the user cannot see.
    for (QWidget* w : lower_) w->setVisible(expanded);
}

void TfrmNetConfig::refuse(QLineEdit* field, const QString& text) {
    // A missing value in the hidden lower part first expands the dialog, so the focus lands on a
    // visible field.
    if (lower_.contains(field)) setExpanded(true);
    prompter().ShowWarning(text, kCaptionWarning);
    field->setFocus(Qt::OtherFocusReason);
}

void TfrmNetConfig::save() {
    const bool lan = btnLan_->isChecked();
    const QString ip = edtIP_->text().trimmed();
    const QString wanUser = edtWanUser_->text().trimmed();
    const QString wanPassword = edtWanPSW_->text().trimmed();
    const QString port = edtPort_->text().trimmed();
    const QString name = edtName_->text().trimmed();
    const QString password = edtPwd_->text().trimmed();

    // Local network needs an address, a port and a user. Internet needs only the account and its
    // password, although port, user and password are still written below.
    if (lan) {
        if (ip.isEmpty()) return refuse(edtIP_, QStringLiteral("服务器名或IP地址不能为空。"));
        if (port.isEmpty()) return refuse(edtPort_, QStringLiteral("请输入服务器端口号。"));
        if (name.isEmpty()) return refuse(edtName_, QStringLiteral("数据库用户名不能为空。默认为：sa"));
    } else {
        if (wanUser.isEmpty()) return refuse(edtWanUser_, QStringLiteral("请输入ZorvanTavrel的用户名。"));
        if (wanPassword.isEmpty())
            return refuse(edtWanPSW_, QStringLiteral("请输入ZorvanTavrel的验证密码。"));
    }

    // One write for all of them: a failed save leaves the old server settings whole.
    settings::Changes changes;
    if (lan) {
        // The internet account fields are not set in this branch.
        changes.setLinkFlag(1).setServerIP(ip);
    } else {
        // The encoder breaks long output into lines; an INI value is one line, and the decoder
        // ignores the breaks anyway.
        QString encoded = EncodeBase64Text(wanPassword);
        // For example, an encoded value broken as "QUJD\r\nREVG" is stored as "QUJDREVG".
        encoded.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        changes.setLinkFlag(2).setWanUser(wanUser).setWanPsw(encoded);
    }
    // Port, database user and password are set in both modes.
    changes.setServerPort(port).setLoginNetName(name).setPWD(password);
    try {
        // An IniError shows its message and keeps the dialog open; other exception types are not
        // caught here.
        ini_.write(changes);
    } catch (const IniError& e) {
        prompter().ShowError(e.message(), QStringLiteral("错误提示"));
        return;
    }
    prompter().ShowInfo(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"),
                        QStringLiteral("友情提示"));
    // Reached only after the write succeeded.
    accept();
}

}  // namespace zv
