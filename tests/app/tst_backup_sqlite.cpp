// Snapshots of a single-user account set: the copy is a valid account set with the same rows, a failed
// snapshot leaves no file behind and never replaces an existing one, and the automatic backup on close
// picks its folder and name.
#include "TestSupport.h"
#include "app/AppPaths.h"
#include "app/Backup.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;

// All tests share one account set, opened once in initTestCase. The tests below rely on its three
// brand rows and never change them.
class TestBackup : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Opened inside tmp by initTestCase. cleanupTestCase resets it so that the connection is
    // closed when the test case ends.
    std::unique_ptr<Db> db;

    // Lists plain and hidden files, sorted by name, without . and .. entries. A dot-named partial
    // file left by a failed snapshot would therefore still appear when two listings are compared.
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(tmp);
        schema::createAccountSet(*db);
        for (const char* brand : {"甲牌", "乙牌", "丙牌"})
            db->exec(QStringLiteral("INSERT INTO ZlSpPinPai (SpPinPai) VALUES (?)"),
                     {QString::fromUtf8(brand)});
    }

    void snapshotIsAValidCopy() {
        QTemporaryDir out;
        // The name has a space and non-ASCII characters, so the test also checks that the name
        // reaches the disk unchanged. The return value is the full path of the copy inside the
        // folder.
        const QString file = backupAccountSet(*db, out.path(), QStringLiteral("备份 1.db"));
        QCOMPARE(file, out.filePath(QStringLiteral("备份 1.db")));
        // Exactly one entry, so the snapshot leaves no side file next to the copy.
        QCOMPARE(entries(out.path()), QStringList{QStringLiteral("备份 1.db")});

        auto copy = Db::openSqlite(file);
        // The copy carries the schema version row, so it opens as a current account set and not
        // just as a bare file of tables.
        QCOMPARE(schema::storedVersion(*copy), schema::kSchemaVersion);
        QStringList brands;
        QSqlQuery q = copy->exec(QStringLiteral("SELECT SpPinPai FROM ZlSpPinPai ORDER BY SpPinPai"));
        while (q.next()) brands << q.value(0).toString();
        // The order follows the code points of the text, not the insertion order: 丙 (U+4E19)
        // before 乙 (U+4E59) before 甲 (U+7532).
        QCOMPARE(brands,
                 (QStringList{QStringLiteral("丙牌"), QStringLiteral("乙牌"), QStringLiteral("甲牌")}));
        // The source stays usable on the same connection.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpPinPai")).toInt(), 3);
    }

    void failureLeavesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder is a file") << "file";
        QTest::newRow("folder missing") << "missing";
        QTest::newRow("target exists") << "exists";
    }
    void failureLeavesNothing() {
        QFETCH(QString, kind);
        QTemporaryDir out;
        QString folder = out.path();
        const QString name = QStringLiteral("save.db");
        if (kind == QLatin1String("file")) {
            // A regular file sits where the folder should be.
            folder = out.filePath(QStringLiteral("plain"));
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("missing")) {
            // A folder path that does not exist. The backup must fail here, not create the folder.
            folder = out.filePath(QStringLiteral("nowhere"));
        } else {
            // An existing target with known bytes, so that the test can prove it was not
            // overwritten.
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        // Lists out itself, because in every case either the target or the folder path lies
        // directly inside it.
        const QStringList before = entries(out.path());
        try {
            backupAccountSet(*db, folder, name);
            // Reaching this line means no BackupError was thrown, and QFAIL ends the test row.
            QFAIL("the backup should have failed");
        } catch (const BackupError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(entries(out.path()), before);
        if (kind == QLatin1String("exists")) {
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep me"));
        }
    }

    void autoBackup() {
        QTemporaryDir home;
        const AppPaths paths(home.path());
        ScriptedPrompter p;
        PrompterGuard guard(&p);
        const QDateTime when(QDate(2015, 3, 12), QTime(18, 5, 41));
        // The name is the date, a space, then the time with underscores in place of colons:
        // 18:05:41 becomes 18_05_41.db.
        QCOMPARE(autoBackupFileName(when), QStringLiteral("2015-03-12 18_05_41.db"));

        // Blank AutoDir: the home's Backup folder, made when missing.
        const QString first = AutoBackup(*db, paths, QStringLiteral("  "), when);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("2015-03-12 18_05_41.db"));
        // cleanPath normalises backupDir() so that it compares equal to the path QFileInfo
        // reports.
        QCOMPARE(QFileInfo(first).absolutePath(), QDir::cleanPath(paths.backupDir()));
        QVERIFY(p.messages.isEmpty());

        // A second backup in the same second does not replace the first.
        QVERIFY(AutoBackup(*db, paths, paths.backupDir(), when).isEmpty());
        QCOMPARE(p.texts(), QStringList{QStringLiteral("本次自动备份不成功，请手工备份。")});
        QCOMPARE(entries(paths.backupDir()).size(), 1);

        // A chosen folder that does not exist is reported, not created.
        p.clear();
        const QString gone = home.filePath(QStringLiteral("gone"));
        // One second later gives a different file name, so this failure can only come from the
        // missing folder.
        QVERIFY(AutoBackup(*db, paths, gone, when.addSecs(1)).isEmpty());
        QCOMPARE(
            p.texts(),
            QStringList{QStringLiteral(
                "指定的自动备份目录不存在，本次备份不成功，请在系统管理-系统全局参数设置处重新指定目录。")});
        QVERIFY(!QFileInfo::exists(gone));
    }

    void cleanupTestCase() { db.reset(); }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup_sqlite.moc"
