// Every place that saves settings, when SysSet.ini cannot be written: the user is told which file and
// why, and whatever else the action did still happens.
#include "app/AppPaths.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "app/ui/ReminderPanel.h"
#include "app/ui/TfrmLogin.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmNetConfig.h"
#include "app/ui/TfrmStartTip.h"
#include "schema/Schema.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;

class TestSettingsFaults : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<AppPaths> paths;
    std::unique_ptr<settings::Settings> ini;
    std::unique_ptr<Tdm> dm;
    ScriptedPrompter p;
    std::unique_ptr<PrompterGuard> guard;

    // The one message a failed save gives: the file, then the reason.
    void verifyToldOnce(ScriptedPrompter::Kind kind, const QString& caption) {
        const QString start = QStringLiteral("无法写入配置文件 ") + ini->path() + QStringLiteral("：");
        QStringList told;
        for (const auto& m : p.messages)
            if (m.text.startsWith(start)) told << m.text;
        QVERIFY2(told.size() == 1, qPrintable(p.texts().join(u'|')));
        const auto it = std::find_if(p.messages.cbegin(), p.messages.cend(),
                                     [&](const auto& m) { return m.text.startsWith(start); });
        QCOMPARE(it->kind, kind);
        QCOMPARE(it->caption, caption);
        QVERIFY2(it->text.contains(QStringLiteral("无法创建文件夹")), qPrintable(it->text));
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        guard = std::make_unique<PrompterGuard>(&p);
        // The settings file would have to go into a folder where a regular file is: no write can
        // succeed, whoever runs the test (root included), and every read gives the defaults.
        QFile blocker(dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        paths = std::make_unique<AppPaths>(dir.filePath(QStringLiteral("home")));
        ini = std::make_unique<settings::Settings>(dir.filePath(QStringLiteral("blocked/SysSet.ini")),
                                                   paths->home());
        dm = std::make_unique<Tdm>(*paths, *ini);
        auto db = Db::openSqlite(dir.filePath(QStringLiteral("set.db")), true);
        schema::createAccountSet(*db);
        dm->setConnection(std::move(db));
    }
    void init() { p.clear(); }
    void cleanupTestCase() { dm.reset(); }

    void firstRunGoesOnWithDefaults() {
        session().settings = {};
        dm->InitVar();  // the first-run write fails and does not throw
        verifyToldOnce(ScriptedPrompter::Kind::Warning, kCaptionWarning);
        QVERIFY(p.last()->text.endsWith(QStringLiteral("本次运行使用默认设置，修改的设置可能无法保存。")));
        QCOMPARE(session().settings.FontSize, 8);
        QCOMPARE(session().settings.DBType, 326);
        QCOMPARE(session().settings.LastLoginUser, QStringLiteral("admin"));
    }

    void loginStillLogsIn() {
        TfrmLogin dlg(*dm);
        dlg.show();
        QTest::keyClick(dlg.edtPassWord, Qt::Key_Return);  // admin with the empty password
        verifyToldOnce(ScriptedPrompter::Kind::Error, kCaptionError);
        QVERIFY(dlg.CanLogin());
        QCOMPARE(session().OperCode, QStringLiteral("admin"));
    }

    void startTipStillCloses() {
        TfrmStartTip tip(*ini);
        tip.show();
        tip.chkNoTip->setChecked(true);
        QTest::mouseClick(tip.btnClose, Qt::LeftButton);
        verifyToldOnce(ScriptedPrompter::Kind::Error, kCaptionError);
        QCOMPARE(tip.result(), int(QDialog::Accepted));
    }

    void serverDialogKeepsWhatWasTyped() {
        TfrmNetConfig dlg(*ini);
        dlg.show();
        auto* ip = dlg.findChild<QLineEdit*>(QStringLiteral("edtIP"));
        auto* pwd = dlg.findChild<QLineEdit*>(QStringLiteral("edtPwd"));
        QVERIFY(ip && pwd);
        ip->setText(QStringLiteral("10.0.0.8"));
        pwd->setText(QStringLiteral("秘密"));
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnYes")), Qt::LeftButton);
        verifyToldOnce(ScriptedPrompter::Kind::Error, kCaptionError);
        QVERIFY(dlg.isVisible());  // open, so that the user can try again
        QCOMPARE(ip->text(), QStringLiteral("10.0.0.8"));
        QCOMPARE(pwd->text(), QStringLiteral("秘密"));
    }

    void mainWindowSettingsActions() {
        Session& s = session();
        s.AccountSetName = QStringLiteral("测试账套");
        s.dbType = DbType::SQLite;
        s.OperCode = QStringLiteral("admin");
        s.OperName = QStringLiteral("超级管理员");
        s.settings.FirstRun = true;
        s.settings.SysTip = true;
        s.startWarningPending = false;
        permissions() = Permissions::load(dm->ADOCon(), QStringLiteral("admin"));
        TfrmMain w;

        // The edition switch: no claim of success when the setting was not saved.
        p.yesNo = {true};
        w.menuAction(QStringLiteral("N3"))->trigger();
        verifyToldOnce(ScriptedPrompter::Kind::Error, kCaptionError);
        QVERIFY(!p.texts().contains(QStringLiteral("已成功升级到网络版，请重新启动软件。")));
        QCOMPARE(ini->DBType(), 326);

        // "Never remind" on the reminder panel: told, and the window goes on.
        p.clear();
        s.settings.SysTip = false;
        emit w.reminderPanel()->neverRemindRequested();
        verifyToldOnce(ScriptedPrompter::Kind::Error, kCaptionError);
    }
};

QTEST_MAIN(TestSettingsFaults)
#include "tst_settingsfaults.moc"
