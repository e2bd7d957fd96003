// Network mode against the PostgreSQL cluster of scripts/test: creating a set on the server, the
// server's account-set list, opening a set, and the messages for a wrong password and a closed port.
#include "TestSupport.h"
#include "app/AccountSets.h"
#include "app/Connections.h"
#include "app/Session.h"
#include "app/SetAdmin.h"
#include "app/Tdm.h"
#include "schema/Schema.h"
#include "services/IniFile.h"
#include "services/PasswordHash.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;

// The test functions share one temporary folder, the admin parameters and a set name chosen once
// in initTestCase; createListAndOpen creates two sets on the live server, and cleanupTestCase
// removes both of them.
class TestNetwork : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Connection parameters for the cluster's administrative login, from zvtest::pgAdminParams;
    // initTestCase copies the host, port and user into server.
    PgParams admin;
    ServerTarget server;
    QString setName;

    // Fills the Servercfg section that openServerList and ConnToMSSQL2000 read. Host and user
    // always come from admin, while the password and port come from the caller so that the failure
    // cases can pass wrong ones.
    void writeServercfg(IniFile& ini, const QString& password, int port) {
        ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("ServerIP"), admin.host);
        ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("ServerPort"), QString::number(port));
        ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("LoginNetName"), admin.user);
        ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("PWD"), password);
    }

    // Listening on port 0 lets the system pick a free local port. The listener closes when the
    // function returns, so the number it gives back has nobody listening on it and a connection to
    // it is refused.
    static int closedPort() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();  // closed again when s goes out of scope
    }

private slots:
    void initTestCase() {
        admin = zvtest::pgAdminParams();
        server.host = admin.host;
        server.port = admin.port;
        server.user = admin.user;
        // zorvanctl's server commands take the password from the environment, as libpq does.
        qputenv("PGPASSWORD", admin.password.toUtf8());
        // bounded(1000000) yields 0 to 999999, so runs against the same cluster at the same time
        // are unlikely to pick the same name.
        setName = QStringLiteral("网络账套%1").arg(QRandomGenerator::global()->bounded(1000000));
    }

    // Every error is caught and ignored, so cleanup cannot fail the run. FORCE lets the database
    // be dropped even while a connection to it is still open.
    void cleanupTestCase() {
        try {
            auto db = Db::openPostgres(admin);
            for (const QString& name : {setName, setName + QStringLiteral("乙")})
                db->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
            // The list database is shared with other tests running at the same time: only this test's row
            // goes.
            auto list = Db::openPostgres(
                PgParams{admin.host, admin.port, admin.user, admin.password, QStringLiteral("MutilDB"), 10});
            // The two placeholders are bound in order to the two set names.
            list->exec(QStringLiteral("DELETE FROM MultiDBTable WHERE DBName IN (?, ?)"),
                       {setName, setName + QStringLiteral("乙")});
        } catch (...) {
        }
    }

    void createListAndOpen() {
        // A copy is kept because the block further down declares a local named admin, which hides
        // the member.
        const PgParams adminParams = admin;
        // Creates the first set with the note 总部 and the set password pw, which the list checks
        // further down rely on.
        createServerAccountSet(server, setName, QStringLiteral("总部"), QStringLiteral("pw"));
        bool listed = false;
        for (const AccountSetRow& r : listServerAccountSets(server))
            listed |= r.name == setName && r.note == QStringLiteral("总部");
        QVERIFY(listed);
        // A second creation under a name that already exists must throw.
        QVERIFY_THROWS_EXCEPTION(AccountSetError,
                                 createServerAccountSet(server, setName, QString(), QString()));
        // A note PostgreSQL would cut off is refused before anything is created; one of 255 characters
        // (two of them outside the BMP) fits VARCHAR(255).
        const QString fits = QString(253, u'说') + QStringLiteral("😀😀");
        const QString other = setName + QStringLiteral("乙");
        try {
            // With the '.', the note has 256 characters. It must be refused with exactly the
            // message that accountSetNoteProblem gives for that note.
            createServerAccountSet(server, other, fits + u'.', QString());
            QFAIL("a note of 256 characters was accepted");
        } catch (const AccountSetError& e) {
            QCOMPARE(e.message(), accountSetNoteProblem(fits + u'.'));
        }
        {
            auto admin = Db::openPostgres(adminParams);
            // The pg_database lookup proves that the refused creation left no database behind.
            QVERIFY(!admin->exists(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {other}));
        }
        createServerAccountSet(server, other, fits, QString());
        bool stored = false;
        for (const AccountSetRow& r : listServerAccountSets(server))
            stored |= r.name == other && r.note == fits;
        QVERIFY(stored);

        settings::Settings iniSettings(tmp.filePath(QStringLiteral("SysSet.ini")), QString());

        IniFile& ini = iniSettings.file();
        writeServercfg(ini, admin.password, admin.port);
        // Reaches the list database only through the Servercfg values written just above.
        auto list = openServerList(iniSettings);
        QVERIFY(list->contains(setName));
        // pw is the set password given when the first set was created.
        QVERIFY(list->passwordMatches(setName, QStringLiteral("pw")));

        // Opens the set itself by name. The set must already be at the current schema version.
        auto db = ConnToMSSQL2000(iniSettings, setName);
        QCOMPARE(schema::storedVersion(*db), schema::kSchemaVersion);
        // Byte order for comparisons and sorting, the server's character classes for ILIKE.
        QCOMPARE(db->scalar(QStringLiteral(
                                "SELECT datcollate FROM pg_database WHERE datname = current_database()"))
                     .toString(),
                 QStringLiteral("C"));
        // Even under the C collation, ILIKE must still match regardless of case.
        QVERIFY(db->scalar(QStringLiteral("SELECT 'ABC' ILIKE 'abc'")).toBool());
        // Upgrading a set that is already current must report the current version.
        QCOMPARE(upgradeServerAccountSet(server, setName), schema::kSchemaVersion);

        // The data module in network mode: connects, writes the first-run settings file, loads it.
        AppPaths paths(tmp.path());
        // DataModuleCreate is expected to read the database type and the set name from session(),
        // so both are set before it runs.
        session().dbType = DbType::PostgreSQL;
        session().AccountSetName = setName;
        // Uses a separate path in a subfolder, so this settings file is not the one the earlier
        // checks used.
        settings::Settings freshSettings(tmp.filePath(QStringLiteral("other/SysSet.ini")), QString());
        IniFile& fresh = freshSettings.file();
        writeServercfg(fresh, admin.password, admin.port);
        Tdm dm(paths, freshSettings);
        dm.DataModuleCreate();
        QVERIFY(dm.connected());
    }

    void failuresGiveTheMessages_data() {
        QTest::addColumn<bool>("wrongPassword");
        QTest::newRow("wrong password") << true;
        QTest::newRow("closed port") << false;
    }
    // Each row breaks one thing. The wrong-password row keeps the right port, and the closed-port
    // row keeps the right password. Either way the list and the set must both fail, each with its
    // own message.
    void failuresGiveTheMessages() {
        QFETCH(bool, wrongPassword);
        settings::Settings iniSettings(tmp.filePath(QStringLiteral("fail/SysSet.ini")), QString());
        IniFile& ini = iniSettings.file();
        writeServercfg(ini, wrongPassword ? QStringLiteral("not-the-password") : admin.password,
                       wrongPassword ? admin.port : closedPort());
        try {
            openServerList(iniSettings);
            QFAIL("the list opened");
        } catch (const AccountSetError& e) {
            // The fixed prefix is 29 characters long. Requiring more than 40 in all means at least
            // 12 more characters must follow, where the underlying reason is expected.
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("连接到远程服务器失败，请点击【确定】按钮，配置服务器信息。")) &&
                         e.message().size() > 40,
                     qPrintable(e.message()));
        }
        try {
            ConnToMSSQL2000(iniSettings, QStringLiteral("任意"));
            QFAIL("the set opened");
        } catch (const AccountSetError& e) {
            // The set message ends its fixed part with CRLF, and the reason follows after it.
            QVERIFY2(e.message().startsWith(QStringLiteral("连接到指定账套失败，请正确配置服务器信息。\r\n")),
                     qPrintable(e.message()));
        }
    }

    void noServerAddress() {
        // LinkFlag 1 without ServerIP: the connection fails with the caller's message.
        settings::Settings iniSettings(tmp.filePath(QStringLiteral("noip/SysSet.ini")), QString());
        IniFile& ini = iniSettings.file();
        // Only ServerPort is written, and to a closed port, so no server could answer even if some
        // host were tried.
        ini.writeString(QStringLiteral("Servercfg"), QStringLiteral("ServerPort"),
                        QString::number(closedPort()));
        QVERIFY_THROWS_EXCEPTION(AccountSetError, ConnToMSSQL2000(iniSettings, QStringLiteral("任意")));
    }
};

// Runs the tests without a GUI application, because none of them opens a widget.
QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
