// zorvanctl as an administrator uses it: exit codes, local and server account sets.
#include "TestSupport.h"
#include "schema/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Runs the zorvanctl binary named by the ZORVANCTL environment variable as a separate process.
// Each test uses folders inside tmp, which is removed when the object is destroyed.
class TestZorvanctl : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;

    struct Run {
        int code;
        QString out;
        QString err;
    };
    // Input is written to stdin and the channel is then closed, so a command that reads passwords
    // sees end of input instead of waiting. After 60 s the result is code -1, which matches no
    // expected code.
    Run ctl(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.start(qEnvironmentVariable("ZORVANCTL"), args);
        if (!input.isEmpty()) p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) return {-1, {}, QStringLiteral("timed out")};
        // Both output streams are decoded as UTF-8 because the expected messages are Chinese.
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // exitCodes, localSets and serverSets share this one home; the other tests each use a folder
    // of their own.
    QString home() const { return tmp.filePath(QStringLiteral("home")); }
    static QByteArray readFile(const QString& file) {
        QFile f(file);
        // A missing or unreadable file reads as an empty array, so comparing before and after
        // still works for the missing state.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& file, const QByteArray& content) {
        QFile f(file);
        // On failure QVERIFY records it and returns from this helper only; the calling test
        // continues.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    // A failing initTestCase stops every test function from running, so an unset binary fails once
    // instead of once per test.
    void initTestCase() { QVERIFY2(QFile::exists(qEnvironmentVariable("ZORVANCTL")), "ZORVANCTL not set"); }

    // Each row gives the arguments after --home, the expected exit code, and a part of stderr; an
    // empty part means stderr is not checked. Usage errors exit with 2, refused names and notes
    // with 1.
    void exitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("errPart");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QString();
        QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("缺少命令");
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")} << 2 << QStringLiteral("未知命令");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus"), QStringLiteral("init")} << 2
                                        << QStringLiteral("未知选项");
        QTest::newRow("server without user")
            << QStringList{QStringLiteral("--server"), QStringLiteral("h"), QStringLiteral("list-sets")} << 2
            << QStringLiteral("--user");
        QTest::newRow("bad name") << QStringList{QStringLiteral("create-set"), QStringLiteral("../x")} << 1
                                  << QStringLiteral("账套名称不能包含");
        QTest::newRow("template name") << QStringList{QStringLiteral("create-set"), QStringLiteral("ZVSALE")}
                                       << 1 << QStringLiteral("系统演示账套");
        // QString() passes an empty argument after --set.
        QTest::newRow("empty --set") << QStringList{QStringLiteral("--set"), QString(),
                                                    QStringLiteral("check")}
                                     << 2 << QStringLiteral("--set 的账套名称不能为空");
        // A name made only of spaces counts as empty, and that is a usage error (2).
        QTest::newRow("empty set to create")
            << QStringList{QStringLiteral("create-set"), QStringLiteral("  ")} << 2
            << QStringLiteral("create-set 的账套名称不能为空");
        // U+202E, the right-to-left override, sits inside the name.
        QTest::newRow("direction override in name")
            << QStringList{QStringLiteral("create-set"), QStringLiteral("甲\u202E乙")} << 1
            << QStringLiteral("账套名称不能包含不可见的字符或改变文字方向的字符");
        // 256 characters, one more than the limit the message names.
        QTest::newRow("note too long") << QStringList{QStringLiteral("create-set"), QStringLiteral("x"),
                                                      QStringLiteral("--note"), QString(256, u'说')}
                                       << 1 << QStringLiteral("账套说明不能超过255个字符");
    }
    void exitCodes() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, errPart);
        // Every row runs against the shared home.
        const Run r = ctl(QStringList{QStringLiteral("--home"), home()} + args);
        QCOMPARE(r.code, code);
        if (!errPart.isEmpty()) QVERIFY2(r.err.contains(errPart), qPrintable(r.err));
        // No row may leave a file named x.db in the root of the temporary folder.
        QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("x.db"))));
    }

    void settingsPathThatIsNoFile() {
        // A named pipe in place of SysSet.ini: refused at once instead of waiting for a writer.
        const QString h = tmp.filePath(QStringLiteral("fifohome"));
        QVERIFY(QDir().mkpath(h));
        // mkfifo returns 0 on success; the pipe takes the settings file's place before the first
        // init.
        QCOMPARE(::mkfifo(QFile::encodeName(h + QStringLiteral("/SysSet.ini")).constData(), 0600), 0);
        const Run r = ctl({QStringLiteral("--home"), h, QStringLiteral("init")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("配置文件 ") + h + QStringLiteral("/SysSet.ini 不是普通文件")),
                 qPrintable(r.err));
        // The refusal comes before the data folder is created.
        QVERIFY(!QFileInfo::exists(h + QStringLiteral("/data")));
    }

    void initCompletesOrReports() {
        const QString h = tmp.filePath(QStringLiteral("inithome"));
        const QStringList init{QStringLiteral("--home"), h, QStringLiteral("init")};
        // The first init creates the list MultiDB.db and the default set.
        QCOMPARE(ctl(init).code, 0);
        // A first start killed after the template: no list, no default set. init finishes it.
        QVERIFY(QFile::remove(h + QStringLiteral("/data/MultiDB.db")));
        QVERIFY(QFile::remove(h + QStringLiteral("/data/默认账套.db")));
        Run r = ctl(init);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The second init recreates the default set and says so on stdout.
        QVERIFY2(r.out.contains(QStringLiteral("已建立默认账套")), qPrintable(r.out));
        QVERIFY(QFile::exists(h + QStringLiteral("/data/默认账套.db")));
        // The default set's file lost: reported, not replaced by an empty set.
        QVERIFY(QFile::remove(h + QStringLiteral("/data/默认账套.db")));
        // The third init finds the list but not the default set's file.
        r = ctl(init);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(h + QStringLiteral("/data/默认账套.db 不存在")), qPrintable(r.err));
        QVERIFY(!QFile::exists(h + QStringLiteral("/data/默认账套.db")));
    }

    // check and upgrade name the set, the file and the cause in zorvanctl's own words, and never
    // write to a file they refuse; check writes to no file at all.
    void brokenSetsAreNamedNotWritten_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("expected");  // part of stderr; empty: the command succeeds
        // Each state is paired with the part of stderr that is expected; the sound state expects
        // success.
        const QList<std::pair<const char*, QString>> states = {
            {"damaged", QStringLiteral("：数据文件已损坏。")},
            {"text", QStringLiteral("：该文件不是数据库文件。")},
            {"foreign", QStringLiteral("：该文件不是本软件的账套数据库。")},
            {"newer", QStringLiteral("：该账套由更新版本的软件建立（数据版本 ")},
            {"missing", QStringLiteral("账套“坏”不存在（账套文件：")},
            {"sound", QString()},
        };
        // Two commands × six states gives twelve rows, named, for example, check damaged.
        for (const QString& command : {QStringLiteral("check"), QStringLiteral("upgrade")})
            for (const auto& [state, expected] : states)
                QTest::addRow("%s %s", qPrintable(command), state)
                    << command << QString::fromLatin1(state) << expected;
    }
    void brokenSetsAreNamedNotWritten() {
        QFETCH(QString, command);
        QFETCH(QString, state);
        QFETCH(QString, expected);
        const QString h = tmp.filePath(QStringLiteral("brokenhome"));
        // The first row initialises brokenhome, and later rows reuse it.
        if (!QFile::exists(h)) QCOMPARE(ctl({QStringLiteral("--home"), h, QStringLiteral("init")}).code, 0);
        const QString file = h + QStringLiteral("/data/坏.db");
        // The previous row's file is removed; the result is ignored because the file may not
        // exist.
        QFile::remove(file);
        if (state == QLatin1String("text")) {
            writeFile(file, "not a database\n");
        } else if (state == QLatin1String("foreign")) {
            // A SQLite file holding only an unrelated table.
            zv::Db::openSqlite(file, true)->exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        } else if (state != QLatin1String("missing")) {
            // The damaged and newer states start from a copy of a valid set, as does sound.
            QVERIFY(QFile::copy(h + QStringLiteral("/data/默认账套.db"), file));
            if (state == QLatin1String("newer"))
                zv::Db::openSqlite(file)->exec(QStringLiteral("PRAGMA user_version = 99"));
            if (state == QLatin1String("damaged")) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadWrite));
                // 8192 bytes of 0xA5 overwrite the file from its middle: in a 40960-byte file,
                // bytes 20480 through 28671.
                f.seek(f.size() / 2);
                f.write(QByteArray(8192, '\xA5'));
            }
        }
        // Content and modification time are taken before the run, to prove afterwards that nothing
        // was written.
        const QByteArray before = readFile(file);
        const QDateTime modified = QFileInfo(file).lastModified();
        const QStringList args{QStringLiteral("--home"), h, QStringLiteral("--set"), QStringLiteral("坏"),
                               command};
        const Run r = ctl(args);
        // Only the sound rows expect success.
        if (expected.isEmpty()) {
            QVERIFY2(r.code == 0, qPrintable(r.err));
        } else {
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(expected), qPrintable(r.err));
            // The message must name both the set and the file path.
            QVERIFY2(r.err.contains(QStringLiteral("账套“坏”")) && r.err.contains(file), qPrintable(r.err));
            QVERIFY2(!r.err.contains(QStringLiteral("请您重新启动")), qPrintable(r.err));
        }
        // Only the damaged state must say explicitly that the set was not changed.
        if (state == QLatin1String("damaged"))
            QVERIFY(r.err.contains(QStringLiteral("未对该账套做任何修改")));
        QCOMPARE(readFile(file), before);
        QCOMPARE(QFileInfo(file).lastModified(), modified);
        // No rollback journal may be left beside the file.
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    }

    // What zorvanctl echoes cannot drive the terminal: control and direction characters in a note, a
    // set name or a path come out escaped.
    void echoesAreEscaped() {
        const QString h = tmp.filePath(QStringLiteral("escapehome"));
        const QStringList home{QStringLiteral("--home"), h};
        // The note holds ESC [2J (clear screen), U+202E, a newline and a tab.
        const QString note = QStringLiteral("清屏\x1b[2J反转\u202E换行\n制表\t完");
        Run r = ctl(home + QStringList{QStringLiteral("create-set"), QStringLiteral("乙"),
                                       QStringLiteral("--note"), note});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = ctl(home + QStringList{QStringLiteral("list-sets")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QStringLiteral("\t清屏\\x1b[2J反转\\u202e换行\\n制表\\t完\n")),
                 qPrintable(r.out));
        QCOMPARE(r.out.count(u'\n'), 2);  // one line per set

        // The set name carries ESC ]0; … BEL; no such set exists, so check fails.
        r = ctl(home + QStringList{QStringLiteral("--set"), QStringLiteral("账\x1b]0;标题\x07套"),
                                   QStringLiteral("check")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("账套“账\\x1b]0;标题\\x07套”")), qPrintable(r.err));
        // This r comes from check, so in its output only a newline is allowed among control
        // characters (category Cc), which also rules out a raw tab.
        for (const QString& text : {r.out, r.err})
            for (const QChar c : text) QVERIFY(c == u'\n' || c.category() != QChar::Other_Control);
    }

    // check leaves a set of an older version alone and says to upgrade it; upgrade does.
    void olderSetIsUpgradedOnlyByUpgrade() {
        const QString h = tmp.filePath(QStringLiteral("olderhome"));
        QCOMPARE(ctl({QStringLiteral("--home"), h, QStringLiteral("init")}).code, 0);
        const QString file = h + QStringLiteral("/data/默认账套.db");
        // The default set is marked one version below the program's.
        zv::Db::openSqlite(file)->exec(
            QStringLiteral("PRAGMA user_version = %1").arg(zv::schema::kSchemaVersion - 1));
        const QByteArray before = readFile(file);

        // Without --set, check works on the default set, as the advice naming 默认账套 shows.
        Run r = ctl({QStringLiteral("--home"), h, QStringLiteral("check")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("账套的数据版本 %1 低于本软件的版本 %2")
                                    .arg(zv::schema::kSchemaVersion - 1)
                                    .arg(zv::schema::kSchemaVersion)),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("请先运行 zorvanctl upgrade 默认账套 升级该账套。")),
                 qPrintable(r.err));
        // The refused check left the file byte for byte unchanged.
        QCOMPARE(readFile(file), before);

        r = ctl({QStringLiteral("--home"), h, QStringLiteral("upgrade")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("已从数据版本 %1 升级到 %2")
                                    .arg(zv::schema::kSchemaVersion - 1)
                                    .arg(zv::schema::kSchemaVersion)),
                 qPrintable(r.out));
        // Once upgraded, the set passes check.
        QCOMPARE(ctl({QStringLiteral("--home"), h, QStringLiteral("check")}).code, 0);
    }

    // Another program holds the set's write lock past the busy time-out (five seconds): the failure names
    // the set and gives the database's message.
    void lockedSetIsNamed() {
        const QString h = tmp.filePath(QStringLiteral("lockhome"));
        QCOMPARE(ctl({QStringLiteral("--home"), h, QStringLiteral("init")}).code, 0);
        auto holder = zv::Db::openSqlite(h + QStringLiteral("/data/默认账套.db"));
        // The write lock is held in this test process for as long as zorvanctl runs, because ctl
        // waits for the process to end.
        holder->beginWrite();
        const Run r = ctl({QStringLiteral("--home"), h, QStringLiteral("audit"), QStringLiteral("SXCH"),
                           QStringLiteral("SX.20240301-00001")});
        // The rollback happens before any check, so a failing comparison does not leave the
        // transaction open.
        holder->rollback();
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("单据审核失败。")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("database is locked")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("账套：默认账套")), qPrintable(r.err));
    }

    void localSets() {
        const QStringList h{QStringLiteral("--home"), home()};
        QCOMPARE(ctl(h + QStringList{QStringLiteral("init")}).code, 0);
        QVERIFY(QFile::exists(home() + QStringLiteral("/data/默认账套.db")));
        // The password is typed twice on stdin and both entries match.
        Run r = ctl(
            h + QStringList{QStringLiteral("create-set"), QStringLiteral("测试账套"),
                            QStringLiteral("--note"), QStringLiteral("说明"), QStringLiteral("--password")},
            "pw1\npw1\n");
        QCOMPARE(r.code, 0);
        QVERIFY(QFile::exists(home() + QStringLiteral("/data/测试账套.db")));
        // Creating a set whose file already exists is refused with code 1.
        r = ctl(h + QStringList{QStringLiteral("create-set"), QStringLiteral("测试账套")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("该账套文件已存在")));
        r = ctl(h + QStringList{QStringLiteral("list-sets")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QStringLiteral("测试账套")) && r.out.contains(QStringLiteral("说明")));
        QVERIFY(r.out.contains(QStringLiteral("默认账套")));
        // Upgrading an existing current set succeeds; upgrading an unknown name exits with 1.
        QCOMPARE(ctl(h + QStringList{QStringLiteral("upgrade"), QStringLiteral("测试账套")}).code, 0);
        QCOMPARE(ctl(h + QStringList{QStringLiteral("upgrade"), QStringLiteral("无此账套")}).code, 1);
        // Mismatched passwords refuse.
        r = ctl(
            h + QStringList{QStringLiteral("create-set"), QStringLiteral("乙"), QStringLiteral("--password")},
            "a\nb\n");
        QCOMPARE(r.code, 1);
        // A refused creation leaves no file behind.
        QVERIFY(!QFile::exists(home() + QStringLiteral("/data/乙.db")));
    }

    void serverSets() {
        // Needs a PostgreSQL server with administrator rights, whose parameters come from the test
        // support.
        const zv::PgParams admin = zvtest::pgAdminParams();
        // The random suffix, from 0 to 999999, keeps the name apart from databases left by earlier
        // runs.
        const QString name = QStringLiteral("ctl账套%1").arg(QRandomGenerator::global()->bounded(1000000));
        const QStringList s{
            QStringLiteral("--home"),   home(),
            QStringLiteral("--server"), QStringLiteral("%1:%2").arg(admin.host).arg(admin.port),
            QStringLiteral("--user"),   admin.user};
        // The password reaches zorvanctl through this process's environment, which QProcess
        // children inherit by default.
        qputenv("PGPASSWORD", admin.password.toUtf8());
        Run r = ctl(s + QStringList{QStringLiteral("create-set"), name});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = ctl(s + QStringList{QStringLiteral("list-sets")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(name));
        // A second creation under the same name is refused.
        QCOMPARE(ctl(s + QStringList{QStringLiteral("create-set"), name}).code, 1);
        QCOMPARE(ctl(s + QStringList{QStringLiteral("upgrade"), name}).code, 0);
        // With the wrong password, list-sets fails with code 1 and some message on stderr.
        qputenv("PGPASSWORD", "wrong");
        r = ctl(s + QStringList{QStringLiteral("list-sets")});
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        auto db = zv::Db::openPostgres(admin);
        // The cleanup is reached only when every check above has passed; FORCE drops the database
        // even while connections remain.
        db->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    }
};

// Builds main on QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestZorvanctl)
#include "tst_zorvanctl.moc"
