/*
 * Exercises TfrmNetConfig by building it over a settings::Settings bound to an INI path in a fresh
 * temporary folder, locating its widgets by object name through Form, and then driving them with
 * clicks and text. Each dialog prompt is expected to land in the shared ScriptedPrompter while the
 * PrompterGuard built in init() lives, so a test checks the message kind, caption and text after a
 * click. Persistence is checked by reading the file back through the same IniFile, or by opening a
 * second dialog on the same settings.
 */
#include "app/ui/TfrmNetConfig.h"
#include "services/Common.h"
#include "services/IniFile.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;

namespace {

// Section name the saving tests read back from; the files the tests write use this spelling,
// except one load row written in lower case.
const QString kSection = QStringLiteral("Servercfg");

// The dialog's named children.
struct Form {
    // Resolves each widget once at construction, so a renamed child stops the run here rather than
    // in the middle of a later check.
    explicit Form(TfrmNetConfig& d)
        : dlg(d),
          btnLan(find<QRadioButton>("btnLan")),
          btnWan(find<QRadioButton>("btnWan")),
          edtIP(find<QLineEdit>("edtIP")),
          edtWanUser(find<QLineEdit>("edtWanUser")),
          edtWanPSW(find<QLineEdit>("edtWanPSW")),
          edtPort(find<QLineEdit>("edtPort")),
          edtName(find<QLineEdit>("edtName")),
          edtPwd(find<QLineEdit>("edtPwd")),
          btnYes(find<QPushButton>("btnYes")),
          btnNo(find<QPushButton>("btnNo")),
          more(find<QPushButton>("BitBtn1")) {}

    // qFatal ends the whole test process rather than failing one test, so a missing widget is
    // never silently skipped.
    template <class T>
    T* find(const char* name) {
        T* w = dlg.findChild<T*>(QLatin1String(name));
        if (!w) qFatal("no child %s", name);
        return w;
    }

    // A reference, so a Form must not outlive the dialog it was built from; every test keeps both
    // in the same scope.
    TfrmNetConfig& dlg;
    QRadioButton *btnLan, *btnWan;
    QLineEdit *edtIP, *edtWanUser, *edtWanPSW, *edtPort, *edtName, *edtPwd;
    QPushButton *btnYes, *btnNo, *more;
};

// Truncates any existing file. A failed open makes QVERIFY record a failure and return from this
// helper only.
void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

}  // namespace

// init() and cleanup() run around every test function, so each test starts with an empty folder
// and an empty prompter.
class TestNetConfig : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void load_data();
    void load();
    void modeButtonsSwitchFields();
    void moreTogglesHeight();
    void lanRefusals_data();
    void lanRefusals();
    void wanRefusals_data();
    void wanRefusals();
    void saveLan();
    void saveWan_data();
    void saveWan();
    void writeErrorKeepsDialogOpen();
    void cancelWritesNothing();

private:
    // Recreated per test, so iniPath_ never exists at the start of a test.
    std::unique_ptr<QTemporaryDir> dir_;
    QString iniPath_;
    ScriptedPrompter prompter_;
    // Destroyed in cleanup() before the folder is removed.
    std::unique_ptr<PrompterGuard> guard_;
};

void TestNetConfig::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    iniPath_ = dir_->filePath(QStringLiteral("SysSet.ini"));
    prompter_.clear();
    guard_ = std::make_unique<PrompterGuard>(&prompter_);
}

void TestNetConfig::cleanup() {
    guard_.reset();
    dir_.reset();
}

void TestNetConfig::load_data() {
    // An empty content leaves no file at all, which is the "no file" row.
    QTest::addColumn<QString>("content");  // empty: no file
    QTest::addColumn<bool>("lan");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("wanUser");
    QTest::addColumn<QString>("wanPassword");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");

    // The stored WAN password is the base64 text, which load is expected to show decoded.
    const QString others = QStringLiteral("ServerIP=192.168.1.5\nWanUser=张三\nWanPsw=%1\n")
                               .arg(EncodeBase64Text(QStringLiteral("密码1")));
    // In local mode only the LAN keys are shown; WanUser and WanPsw are present in the file but
    // the WAN fields stay empty.
    QTest::newRow("local network")
        << "[Servercfg]\nLinkFlag=1\nServerPort=6000\nLoginNetName=admin\nPWD=secret\n" + others << true
        << "192.168.1.5"
        << ""
        << ""
        << "6000"
        << "admin"
        << "secret";
    // Lower-case section and key still select internet mode. ServerIP is ignored, and absent port
    // and name fall back to 5432 and sa.
    QTest::newRow("internet") << "[servercfg]\nlinkflag=2\n" + others << false << ""
                              << "张三"
                              << "密码1"
                              << "5432"
                              << "sa"
                              << "";
    // A LinkFlag that is neither 1 nor 2 checks the LAN button, yet the IP stays empty rather than
    // taking ServerIP.
    QTest::newRow("unknown mode") << "[Servercfg]\nLinkFlag=7\n" + others << true << ""
                                  << ""
                                  << ""
                                  << "5432"
                                  << "sa"
                                  << "";
    QTest::newRow("no file") << "" << true << "127.0.0.1"
                             << ""
                             << ""
                             << "5432"
                             << "sa"
                             << "";
}

void TestNetConfig::load() {
    QFETCH(QString, content);
    QFETCH(bool, lan);
    QFETCH(QString, ip);
    QFETCH(QString, wanUser);
    QFETCH(QString, wanPassword);
    QFETCH(QString, port);
    QFETCH(QString, name);
    QFETCH(QString, password);

    if (!content.isEmpty()) writeFile(iniPath_, content);
    settings::Settings iniSettings(iniPath_, QString());
    TfrmNetConfig dlg(iniSettings);
    Form f(dlg);

    QCOMPARE(f.btnLan->isChecked(), lan);
    QCOMPARE(f.btnWan->isChecked(), !lan);
    // Fields of the unselected mode are hidden, whatever the mode.
    QCOMPARE(f.edtIP->isHidden(), !lan);
    QCOMPARE(f.edtWanUser->isHidden(), lan);
    QCOMPARE(f.edtWanPSW->isHidden(), lan);
    QCOMPARE(f.edtIP->text(), ip);
    QCOMPARE(f.edtWanUser->text(), wanUser);
    QCOMPARE(f.edtWanPSW->text(), wanPassword);
    QCOMPARE(f.edtPort->text(), port);
    QCOMPARE(f.edtName->text(), name);
    QCOMPARE(f.edtPwd->text(), password);
    QCOMPARE(f.edtWanPSW->echoMode(), QLineEdit::Password);
    QCOMPARE(f.edtPwd->echoMode(), QLineEdit::Password);
}

void TestNetConfig::modeButtonsSwitchFields() {
    settings::Settings iniSettings(iniPath_, QString());
    TfrmNetConfig dlg(iniSettings);
    Form f(dlg);
    // isVisible() below needs a shown dialog; isHidden() in load does not.
    dlg.show();

    f.btnWan->click();
    QVERIFY(!f.edtIP->isVisible());
    QVERIFY(f.edtWanUser->isVisible());
    QVERIFY(f.edtWanPSW->isVisible());
    f.btnLan->click();
    QVERIFY(f.edtIP->isVisible());
    QVERIFY(!f.edtWanUser->isVisible());
    QVERIFY(!f.edtWanPSW->isVisible());
}

void TestNetConfig::moreTogglesHeight() {
    settings::Settings iniSettings(iniPath_, QString());
    TfrmNetConfig dlg(iniSettings);
    Form f(dlg);
    dlg.show();

    // 285 is the collapsed height with the lower part (port, name, password) hidden; 446 is
    // expanded.
    QCOMPARE(dlg.height(), 285);
    QVERIFY(!f.edtPort->isVisible());
    f.more->click();
    QCOMPARE(dlg.height(), 446);
    for (QLineEdit* e : {f.edtPort, f.edtName, f.edtPwd}) {
        QVERIFY(e->isVisible());
        // Each revealed field must lie inside the expanded height, so none is clipped.
        QVERIFY(e->geometry().bottom() < dlg.height());
    }
    f.more->click();
    QCOMPARE(dlg.height(), 285);
    QVERIFY(!f.edtPort->isVisible());
}

void TestNetConfig::lanRefusals_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");

    // Validation runs in order address, port, user name, and stops at the first refusal; a lone
    // space counts as empty.
    QTest::newRow("address first") << " "
                                   << ""
                                   << ""
                                   << "服务器名或IP地址不能为空。"
                                   << "edtIP";
    // The name is also blank here, but only the port message is expected, since checking stops at
    // the first empty field.
    QTest::newRow("then port") << "10.0.0.1"
                               << ""
                               << " "
                               << "请输入服务器端口号。"
                               << "edtPort";
    QTest::newRow("then user") << "10.0.0.1"
                               << "5432"
                               << "  "
                               << "数据库用户名不能为空。默认为：sa"
                               << "edtName";
}

void TestNetConfig::lanRefusals() {
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, field);

    settings::Settings iniSettings(iniPath_, QString());

    TfrmNetConfig dlg(iniSettings);
    Form f(dlg);
    dlg.show();
    f.edtIP->setText(ip);
    f.edtPort->setText(port);
    f.edtName->setText(name);
    f.btnYes->click();

    QCOMPARE(prompter_.texts(), QStringList{message});
    QCOMPARE(prompter_.last()->kind, ScriptedPrompter::Kind::Warning);
    QCOMPARE(prompter_.last()->caption, QStringLiteral("系统警告"));
    // Form::find is reused to turn the row's object name into the widget that should hold focus.
    QWidget* target = f.find<QLineEdit>(field.toLatin1().constData());
    QCOMPARE(dlg.focusWidget(), target);
    QVERIFY(target->isVisible());  // a field of the lower part is revealed
    QVERIFY(dlg.isVisible());
    // A refusal writes nothing, so the file still does not exist.
    QVERIFY(!QFile::exists(iniPath_));
}

void TestNetConfig::wanRefusals_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");

    // Internet mode checks the WAN user before the WAN password.
    QTest::newRow("user first") << " "
                                << ""
                                << "请输入ZorvanTavrel的用户名。"
                                << "edtWanUser";
    QTest::newRow("then password") << "张三"
                                   << "  "
                                   << "请输入ZorvanTavrel的验证密码。"
                                   << "edtWanPSW";
}

void TestNetConfig::wanRefusals() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, field);

    settings::Settings iniSettings(iniPath_, QString());

    TfrmNetConfig dlg(iniSettings);
    Form f(dlg);
    dlg.show();
    f.btnWan->click();
    // The name field is cleared as well, and only the WAN message is expected.
    f.edtIP->clear();  // the address is not needed for the internet
    f.edtName->clear();
    f.edtWanUser->setText(user);
    f.edtWanPSW->setText(password);
    f.btnYes->click();

    QCOMPARE(prompter_.texts(), QStringList{message});
    QCOMPARE(prompter_.last()->caption, QStringLiteral("系统警告"));
    QCOMPARE(dlg.focusWidget(), f.find<QLineEdit>(field.toLatin1().constData()));
    QVERIFY(dlg.isVisible());
    QVERIFY(!QFile::exists(iniPath_));
}

void TestNetConfig::saveLan() {
    // Starts from an internet-mode file to show that saving in LAN mode flips LinkFlag to 1.
    writeFile(iniPath_, QStringLiteral("[Servercfg]\nLinkFlag=2\nWanUser=u\nWanPsw=abc\n"));
    settings::Settings iniSettings(iniPath_, QString());
    IniFile& ini = iniSettings.file();
    TfrmNetConfig dlg(iniSettings);
    Form f(dlg);
    dlg.show();
    f.btnLan->click();
    f.edtIP->setText(QStringLiteral(" 10.1.1.1 "));
    f.edtPort->setText(QStringLiteral("5433 "));
    f.edtName->setText(QStringLiteral(" pg"));
    // Values are trimmed only at the ends: " p w " is stored as "p w".
    f.edtPwd->setText(QStringLiteral(" p w "));
    f.btnYes->click();

    QCOMPARE(prompter_.texts(), QStringList{QStringLiteral("服务器配置信息保存成功，请重新启动本软件。")});
    QCOMPARE(prompter_.last()->kind, ScriptedPrompter::Kind::Info);
    QCOMPARE(prompter_.last()->caption, QStringLiteral("友情提示"));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("LinkFlag"), 0), 1);
    QCOMPARE(ini.readString(kSection, QStringLiteral("ServerIP"), {}), QStringLiteral("10.1.1.1"));
    QCOMPARE(ini.readString(kSection, QStringLiteral("ServerPort"), {}), QStringLiteral("5433"));
    QCOMPARE(ini.readString(kSection, QStringLiteral("LoginNetName"), {}), QStringLiteral("pg"));
    QCOMPARE(ini.readString(kSection, QStringLiteral("PWD"), {}), QStringLiteral("p w"));
    // The WAN password already in the file is left as it was by a LAN save.
    QCOMPARE(ini.readString(kSection, QStringLiteral("WanPsw"), {}), QStringLiteral("abc"));
}

// The long row is 36 characters; if encoded as UTF-8 that is 108 bytes and 144 base64 characters,
// well past one 76-character line.
void TestNetConfig::saveWan_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("short") << QStringLiteral("密&码=1");
    // Long enough for the base64 text to need more than one 76-character line.
    QTest::newRow("long") << QStringLiteral("长密码").repeated(12);
}

void TestNetConfig::saveWan() {
    QFETCH(QString, password);

    // A LAN-mode file, so the IP loaded into the dialog is written back unchanged by the WAN save.
    writeFile(iniPath_, QStringLiteral("[Servercfg]\nLinkFlag=1\nServerIP=192.168.0.9\nPWD=old\n"));
    settings::Settings iniSettings(iniPath_, QString());
    IniFile& ini = iniSettings.file();
    TfrmNetConfig dlg(iniSettings);
    Form f(dlg);
    dlg.show();
    f.btnWan->click();
    f.edtWanUser->setText(QStringLiteral(" 李四 "));
    // The surrounding spaces must be trimmed before encoding, since the decoded value is compared
    // with the bare password.
    f.edtWanPSW->setText(QLatin1Char(' ') + password + QLatin1Char(' '));
    f.edtPwd->clear();  // may be empty
    f.btnYes->click();

    QCOMPARE(prompter_.texts(), QStringList{QStringLiteral("服务器配置信息保存成功，请重新启动本软件。")});
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(ini.readInteger(kSection, QStringLiteral("LinkFlag"), 0), 2);
    QCOMPARE(ini.readString(kSection, QStringLiteral("WanUser"), {}), QStringLiteral("李四"));
    const QString stored = ini.readString(kSection, QStringLiteral("WanPsw"), {});
    // Confirms the password is stored encoded, not as entered.
    QVERIFY(stored != password);
    QCOMPARE(DecodeBase64Text(stored), password);
    QCOMPARE(ini.readString(kSection, QStringLiteral("ServerIP"), {}), QStringLiteral("192.168.0.9"));
    // Port and name were absent from the file, so their defaults 5432 and sa are what gets
    // written.
    QCOMPARE(ini.readString(kSection, QStringLiteral("ServerPort"), {}), QStringLiteral("5432"));
    QCOMPARE(ini.readString(kSection, QStringLiteral("LoginNetName"), {}), QStringLiteral("sa"));
    // The "absent" default proves PWD is written as an empty value rather than left out.
    QCOMPARE(ini.readString(kSection, QStringLiteral("PWD"), QStringLiteral("absent")), QString());

    // And it reads back as it was entered.
    TfrmNetConfig again(iniSettings);
    // A second dialog over the same settings must reload internet mode and decode the password.
    Form g(again);
    QVERIFY(g.btnWan->isChecked());
    QCOMPARE(g.edtWanPSW->text(), password);
}

void TestNetConfig::writeErrorKeepsDialogOpen() {
    // A regular file stands where a folder is needed, so the INI path below it cannot be written.
    const QString blocker = dir_->filePath(QStringLiteral("file"));
    writeFile(blocker, QStringLiteral("not a folder"));
    settings::Settings iniSettings(blocker + QStringLiteral("/SysSet.ini"), QString());
    TfrmNetConfig dlg(iniSettings);
    Form f(dlg);
    dlg.show();
    f.btnYes->click();  // the defaults are complete

    // Exactly one message: the error, with no success prompt after it.
    QCOMPARE(prompter_.messages.size(), 1);
    QCOMPARE(prompter_.last()->kind, ScriptedPrompter::Kind::Error);
    QCOMPARE(prompter_.last()->caption, QStringLiteral("错误提示"));
    QVERIFY(!prompter_.last()->text.isEmpty());
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.result() != QDialog::Accepted);
}

void TestNetConfig::cancelWritesNothing() {
    settings::Settings iniSettings(iniPath_, QString());
    TfrmNetConfig dlg(iniSettings);
    Form f(dlg);
    dlg.show();
    // An edit followed by cancel must still leave no file behind.
    f.edtIP->setText(QStringLiteral("10.0.0.1"));
    f.btnNo->click();

    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QVERIFY(!QFile::exists(iniPath_));
    // Cancelling shows no prompt at all.
    QVERIFY(prompter_.messages.isEmpty());
}

// The dialog needs a QApplication, which QTEST_MAIN creates for widget tests.
QTEST_MAIN(TestNetConfig)
#include "tst_netconfig.moc"
