// Account sets in single-user mode: name rules, preparing a home, the new-set dialog, the account-set
// dialog's enter / delete / password change, and opening a set file.
#include "GuiSupport.h"
#include "TestSupport.h"
#include "app/AccountSets.h"
#include "app/AppPaths.h"
#include "app/Connections.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "app/ui/TfrmAddDB.h"
#include "app/ui/TfrmSelectDB.h"
#include "printing/ShippedTemplates.h"
#include "schema/Schema.h"
#include "services/PasswordHash.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zv;

class TestAccountSets : public QObject {
    Q_OBJECT

    QTemporaryDir pristine;
    // Recreated by init for every case and data row; replacing it destroys the previous
    // QTemporaryDir, which removes that case's files.
    std::unique_ptr<QTemporaryDir> tmp;
    // Points at the home inside tmp and is rebuilt with it, so every helper below reads the
    // current case's copy.
    std::unique_ptr<AppPaths> paths;
    // Settings of the copied home; init builds it after the copy, so it reads the pristine
    // settings file.
    std::unique_ptr<zv::settings::Settings> ini;
    // Records each prompt shown; a case scripts answers through its yesNo and inputs queues.
    // Cleared in init, so sp.messages holds only the current case's prompts.
    ScriptedPrompter sp;
    // Built around &sp in init and reset in cleanup, so each case runs between the two.
    std::unique_ptr<PrompterGuard> guard;

    // Reads DBPwd for the named set straight from the list database, past the dialogs. Each call
    // opens its own list handle, so it sees rows written through any other handle.
    QString dbPwd(const QString& name) {
        auto list = openLocalList(*paths);
        return list->db()
            .scalar(QStringLiteral("SELECT DBPwd FROM MultiDBTable WHERE DBName = ?"), {name})
            .toString();
    }
    // fromUcs4 would drop a leading U+FEFF as a byte order mark.
    static QString oneChar(char32_t c) {
        // Code points above 0xFFFF go through fromUcs4, which makes a surrogate pair; the rest
        // become one QChar. Example: 0xF0000 gives two UTF-16 units, 0x200B and 0xFEFF one each,
        // and the mark is kept.
        return c > 0xFFFF ? QString::fromUcs4(&c, 1) : QString(QChar(char16_t(c)));
    }
    // An unreadable or missing file yields an empty array, which compares unequal to any non-empty
    // expected content.
    static QByteArray readFile(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts rows through a fresh list handle, after whatever the case wrote.
    int listRows() {
        auto list = openLocalList(*paths);
        return list->rows().size();
    }
    // Makes the row whose first column equals name the grid's current index. If no row matches,
    // the current index stays as it was. The model is dereferenced unchecked, so the grid must
    // hold a QStandardItemModel.
    void selectRow(TfrmSelectDB& dlg, const QString& name) {
        auto* model = qobject_cast<QStandardItemModel*>(dlg.DBGrid1->model());
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->item(r, 0)->text() == name) dlg.DBGrid1->setCurrentIndex(model->index(r, 0));
    }

private slots:
    // One home is prepared (template, list, default set); every case starts from a copy of it.
    void initTestCase() {
        // Built once inside pristine for the whole run; init copies it, so the preparation runs
        // only once.
        AppPaths home(pristine.path() + QStringLiteral("/home"));
        QVERIFY(QDir().mkpath(home.home()));
        zv::settings::Settings settings(home.settingsFile(), home.home());
        // Fills the empty home with the template, the list and the default set, which later cases
        // rely on.
        prepareHome(home, settings);
    }
    // Runs before every case and every data row: a new temporary directory, a copy of the pristine
    // home, fresh settings, an empty prompter and a new guard, in that order.
    void init() {
        tmp = std::make_unique<QTemporaryDir>();
        paths = std::make_unique<AppPaths>(tmp->path() + QStringLiteral("/home"));
        // If the copy fails, QVERIFY ends init and the case fails before its body runs.
        QVERIFY(zvtest::copyTree(pristine.path() + QStringLiteral("/home"), paths->home()));
        ini = std::make_unique<zv::settings::Settings>(paths->settingsFile(), paths->home());
        // Clearing sp before the guard is built means no prompt from an earlier case can satisfy
        // this case's checks.
        sp.clear();
        guard = std::make_unique<PrompterGuard>(&sp);
    }
    void cleanup() { guard.reset(); }

    // Each row pairs a candidate name with the start of the expected refusal; only that opening is
    // fixed, the rest of the message may vary.
    void nameRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problemStart");  // empty: accepted
        QTest::newRow("plain") << QStringLiteral("公司账套2026") << QString();
        QTest::newRow("inner blank and dot") << QStringLiteral("A 公司.总部") << QString();
        // The demo-set rows differ in case and extension (.MDB, .db); all must get
        // kDemoSetRefusal, so the match ignores case and that suffix.
        QTest::newRow("template") << QStringLiteral("zvSale") << kDemoSetRefusal;
        QTest::newRow("template any case with ext") << QStringLiteral("ZVSALE.MDB") << kDemoSetRefusal;
        QTest::newRow("template db") << QStringLiteral("zvsale.db") << kDemoSetRefusal;
        // A slash, a backslash and a tab each expect the forbidden-character message.
        QTest::newRow("parent path") << QStringLiteral("../x") << QStringLiteral("账套名称不能包含");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("账套名称不能包含");
        QTest::newRow("control char") << QStringLiteral("a\tb") << QStringLiteral("账套名称不能包含");
        // '..' alone, '.hidden' and a trailing blank expect the dot-or-blank message, while '../x'
        // above expects the forbidden-character one.
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("账套名称不能以点");
        QTest::newRow("leading dot") << QStringLiteral(".hidden") << QStringLiteral("账套名称不能以点");
        QTest::newRow("trailing blank") << QStringLiteral("x ") << QStringLiteral("账套名称不能以点");
        // The row label ties this name to the list file; it expects the reserved-name message.
        QTest::newRow("list file") << QStringLiteral("multidb") << QStringLiteral("该名称为系统保留名称");
        // The limit counts characters: 51 copies of one ideograph are refused and the next row's
        // 50 are accepted.
        QTest::newRow("51 chars") << QString(51, u'甲') << QStringLiteral("账套名称不能超过50个字符");
        QTest::newRow("50 chars") << QString(50, u'甲') << QString();
        // Characters that cannot be seen or that turn the text around: two names that look alike.
        const struct {
            const char* row;
            char32_t c;
        } invisible[] = {
            {"right-to-left override", 0x202E},
            {"first strong isolate", 0x2068},
            {"left-to-right mark", 0x200E},
            {"zero-width space", 0x200B},
            {"zero-width joiner", 0x200D},
            {"byte order mark", 0xFEFF},
            {"line separator", 0x2028},
            {"paragraph separator", 0x2029},
            {"private use", 0xE000},
            {"plane 15 private use", 0xF0000},
            {"unassigned", 0x0378},
            {"non-character", 0xFDD0},
            {"non-character FFFE", 0xFFFE},
        };
        // The character sits between two ideograph words, so a check that only trims the ends
        // cannot pass it.
        for (const auto& r : invisible)
            QTest::newRow(r.row) << QStringLiteral("公司") + oneChar(r.c) + QStringLiteral("账套")
                                 << kInvisibleNameRefusal;
        // A lone high surrogate 0xD800 with no low surrogate after it; QChar is used directly so
        // the unit stays unpaired.
        QTest::newRow("unpaired surrogate")
            << QStringLiteral("公司") + QChar(0xD800) + QStringLiteral("账套") << kInvisibleNameRefusal;
        // U+3000 is a visible wide blank and must be accepted inside a name.
        QTest::newRow("ideographic space inside") << QStringLiteral("甲\u3000乙") << QString();
        // The emoji lies above the BMP and must be accepted, so the refusal is not simply any
        // character outside the BMP.
        QTest::newRow("emoji") << QStringLiteral("账套😀") << QString();
    }
    // Checks accountSetNameProblem directly, without a dialog.
    void nameRules() {
        QFETCH(QString, name);
        QFETCH(QString, problemStart);
        const QString problem = accountSetNameProblem(name);
        // An empty expected start means the name must pass; QVERIFY2 prints the problem text when
        // it does not.
        if (problemStart.isEmpty())
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        else
            QVERIFY2(problem.startsWith(problemStart), qPrintable(problem));
    }

    // DBNote is VARCHAR(255) on PostgreSQL, counted in characters; the same limit holds on SQLite.
    void noteLength() {
        // Adding one '.' below makes 256 characters, the first refused count; a limit on
        // QString::size would already refuse fits at 257 units.
        const QString fits = QString(253, u'说') + QStringLiteral("😀😀");  // 255 characters, 257 UTF-16 units
        QVERIFY(accountSetNoteProblem(fits).isEmpty());
        QVERIFY(accountSetNoteProblem(fits + u'.').startsWith(QStringLiteral("账套说明不能超过255个字符")));

        // The dialog and the row check further down share this one list handle.
        auto list = openLocalList(*paths);
        TfrmAddDB dlg(*paths, *ini, *list);
        dlg.show();
        dlg.edtName->setText(QStringLiteral("长说明"));
        // The note is one character too long; the name itself is valid.
        dlg.mmNote->setPlainText(fits + u'.');
        QTest::mouseClick(dlg.btnYes, Qt::LeftButton);
        // Exactly one prompt, and its text equals accountSetNoteProblem, so the dialog uses the
        // same check as the function.
        QCOMPARE(sp.texts(), QStringList{accountSetNoteProblem(fits + u'.')});
        QCOMPARE(sp.last()->kind, ScriptedPrompter::Kind::Warning);
        // A refusal keeps the dialog open and creates no set file.
        QVERIFY(dlg.isVisible());
        QVERIFY(!QFile::exists(paths->accountSetFile(QStringLiteral("长说明"))));

        // The second try in the same dialog uses a note of exactly 255 characters, which must
        // succeed with only the success message.
        sp.clear();
        dlg.mmNote->setPlainText(fits);
        QTest::mouseClick(dlg.btnYes, Qt::LeftButton);
        QCOMPARE(sp.texts(), QStringList{QStringLiteral("建立账套成功。")});
        // The stored note must equal fits in full, with no shortening to 255 UTF-16 units.
        bool stored = false;
        for (const AccountSetRow& r : list->rows())
            stored |= r.name == QStringLiteral("长说明") && r.note == fits;
        QVERIFY(stored);
    }

    // Checks the copied home as prepared by initTestCase.
    void freshHomeGetsTemplateListAndDefaultSet() {
        QVERIFY(QFile::exists(paths->templateFile()));
        QVERIFY(QFile::exists(paths->listDatabaseFile()));
        QVERIFY(QFile::exists(paths->accountSetFile(kDefaultAccountSetName)));
        // The stored value is a hash; verifyPassword matches it against the default password.
        QVERIFY(verifyPassword(dbPwd(kDefaultAccountSetName), QStringLiteral("zt-q.mvx")));
        auto db = ConnToAccess(*paths, kDefaultAccountSetName);
        // A fresh set carries the current schema version.
        QCOMPARE(schema::storedVersion(*db), schema::kSchemaVersion);
        // Preparing again changes nothing; a missing set file in an existing home is not recreated.
        QFile::remove(paths->accountSetFile(kDefaultAccountSetName));
        // The home already holds a template and a list, so this run must not restore the removed
        // set file.
        prepareHome(*paths, *ini);
        QVERIFY(!QFile::exists(paths->accountSetFile(kDefaultAccountSetName)));
        // The default set's row remains even though its file is gone.
        QCOMPARE(listRows(), 1);
    }

    // A first start or "zorvanctl init" killed at any point, or a home left so by an older build: the
    // next preparation finishes the job. What it must not do is re-create a set whose data is gone.
    void preparationCompletesTheHome_data() {
        // The name of the damage applied to the home before preparing it again.
        QTest::addColumn<QString>("state");
        // The default set afterwards: "ok", "missing" (no file, no row) or the start of the problem
        // reported.
        QTest::addColumn<QString>("defaultSet");
        // Declared for every row, but this case never fetches it.
        QTest::addColumn<QString>("done");  // the start of a line of what was done; empty: nothing done
        const QString ok = QStringLiteral("ok");
        const struct {
            const char* row;
            const char* state;
            QString defaultSet;
            QString done;
        } rows[] = {
            {"only the data folder", "bare data", ok, QStringLiteral("已建立默认账套")},
            {"killed building the template", "building", ok, QStringLiteral("已建立账套模板")},
            {"template is text", "template text", ok, QStringLiteral("已重建账套模板")},
            {"template of a newer version", "template newer", ok, QStringLiteral("已重建账套模板")},
            {"template damaged", "template damaged", ok, QStringLiteral("已重建账套模板")},
            {"no list", "no list", ok, QStringLiteral("已建立账套列表")},
            {"list without table", "empty list", ok, QStringLiteral("已将账套文件")},
            {"killed copying the default set", "copying", ok, QStringLiteral("已建立默认账套")},
            {"killed between row and rename", "row stored", ok,
             QStringLiteral("已完成上次中断的建立账套：默认账套")},
            {"set file without row", "unlisted", ok, QStringLiteral("已将账套文件")},
            {"foreign file without row", "foreign", QStringLiteral("账套文件"), QString()},
            {"row without file", "file lost", QStringLiteral("账套列表中有账套“默认账套”，但账套文件"),
             QString()},
            {"deleted on purpose", "deleted", QStringLiteral("missing"), QString()},
        };
        // Row names and states are plain ASCII, so fromLatin1 is enough.
        for (const auto& r : rows)
            QTest::newRow(r.row) << QString::fromLatin1(r.state) << r.defaultSet << r.done;
    }
    // Applies one kind of damage, runs prepareHome, then checks the template, the leftovers, the
    // default set and a second run.
    void preparationCompletesTheHome() {
        QFETCH(QString, state);
        QFETCH(QString, defaultSet);
        const QString data = paths->dataDir();
        const QString setFile = paths->accountSetFile(kDefaultAccountSetName);
        // Overwrites file with text, truncating what was there.
        auto writeText = [](const QString& file, const QByteArray& text) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        // The list handle lives only for this statement, so the row is gone before prepareHome
        // opens the list.
        auto removeRow = [&] { openLocalList(*paths)->removeRow(kDefaultAccountSetName); };
        // A list of an unfinished preparation carries no completion stamp.
        auto unstamp = [&] { openLocalList(*paths)->db().exec(QStringLiteral("PRAGMA application_id = 0")); };

        // Removes every regular file in the data folder: template, list and default set. File
        // names are appended directly to dataDir.
        if (state == QLatin1String("bare data")) {
            for (const QString& f : QDir(data).entryList(QDir::Files)) QVERIFY(QFile::remove(data + f));
        } else if (state == QLatin1String("building")) {
            QVERIFY(QFile::remove(paths->templateFile()));
            writeText(data + QStringLiteral(".building-a1b2c3"), "half");
            writeText(data + QStringLiteral(".building-a1b2c3-journal"), "half");
        } else if (state == QLatin1String("template text")) {
            writeText(paths->templateFile(), "not a database");
        } else if (state == QLatin1String("template newer")) {
            Db::openSqlite(paths->templateFile())
                ->exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::kSchemaVersion + 1));
        } else if (state == QLatin1String("template damaged")) {
            QFile f(paths->templateFile());
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray garbage(4096, '\xA5');
            f.seek(f.size() / 2);
            f.write(garbage);
        } else if (state == QLatin1String("no list")) {
            QVERIFY(QFile::remove(paths->listDatabaseFile()));
        } else if (state == QLatin1String("empty list")) {
            writeText(paths->listDatabaseFile(), QByteArray());
        } else if (state == QLatin1String("copying")) {
            QVERIFY(QFile::remove(setFile));
            removeRow();
            unstamp();
            writeText(data + QStringLiteral(".creating-x1y2z3-默认账套"), "half a copy");
        } else if (state == QLatin1String("row stored")) {
            QVERIFY(QFile::rename(setFile, data + QStringLiteral(".creating-x1y2z3-默认账套")));
            unstamp();
        } else if (state == QLatin1String("unlisted")) {
            removeRow();
        } else if (state == QLatin1String("foreign")) {
            removeRow();
            writeText(setFile, "my notes");
        } else if (state == QLatin1String("file lost")) {
            QVERIFY(QFile::remove(setFile));
        } else if (state == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(setFile));
            removeRow();
        }

        // Every state must leave a valid template, whatever happened to the default set.
        const HomeReport report = prepareHome(*paths, *ini);
        QCOMPARE(accountSetFileProblem(paths->templateFile()), QString());
        auto list = openLocalList(*paths);
        // Nothing temporary is left behind.
        QCOMPARE(QDir(data).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
        // ok: no problems, a listed set that opens, and the default password still valid.
        if (defaultSet == QLatin1String("ok")) {
            QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
            QVERIFY(list->contains(kDefaultAccountSetName));
            QVERIFY(ConnToAccess(*paths, kDefaultAccountSetName));
            QVERIFY(verifyPassword(dbPwd(kDefaultAccountSetName), QStringLiteral("zt-q.mvx")));
        } else if (defaultSet == QLatin1String("missing")) {
            QVERIFY(report.problems.isEmpty());
            QVERIFY(!list->contains(kDefaultAccountSetName));
            QVERIFY(!QFile::exists(setFile));
        } else {
            QCOMPARE(report.problems.size(), 1);
            QVERIFY2(report.problems.first().startsWith(defaultSet), qPrintable(report.problems.first()));
            QVERIFY(report.problems.first().contains(setFile));
        }
        // The file that does not belong to the program keeps its bytes.
        if (state == QLatin1String("foreign")) QCOMPARE(readFile(setFile), QByteArray("my notes"));

        // Preparing again changes nothing.
        const HomeReport again = prepareHome(*paths, *ini);
        // A second run does nothing and reports the same problems, since their causes are still in
        // place.
        QCOMPARE(again.done, QStringList());
        QCOMPARE(again.problems, report.problems);
    }

    // The home's Reports folder gets the shipped templates it lacks; a template the user changed stays.
    void preparationAddsMissingReportTemplates() {
        // The home starts with exactly the shipped template names.
        const QString reports = paths->reportsDir();
        QCOMPARE(QDir(reports).entryList({QStringLiteral("*.fr3")}, QDir::Files),
                 print::shippedTemplateNames());
        const QByteArray mine = "<report version=\"1\"/>";
        {
            QFile f(reports + QStringLiteral("销售出货.fr3"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(mine);
        }
        // One shipped template is removed and one is changed; only the removed one may come back.
        QVERIFY(QFile::remove(reports + QStringLiteral("条码.fr3")));

        // One done line, counting one template, so the changed file is not rewritten or counted.
        const HomeReport report = prepareHome(*paths, *ini);
        QCOMPARE(report.done.size(), 1);
        QVERIFY2(report.done.first().contains(QStringLiteral("报表模板 1 个")),
                 qPrintable(report.done.first()));
        // The changed template keeps its bytes, and the removed one returns with the shipped
        // content.
        QCOMPARE(readFile(reports + QStringLiteral("销售出货.fr3")), mine);
        QCOMPARE(readFile(reports + QStringLiteral("条码.fr3")),
                 print::shippedTemplate(QStringLiteral("条码.fr3")));
    }

    // Creation stores the row and copies to a hidden name before renaming into place; a failure at
    // the rename must undo both.
    void creationRenamesIntoPlaceLast() {
        auto list = openLocalList(*paths);
        const QString data = paths->dataDir();
        // A dangling link where the new file must go: only the final rename, which never replaces,
        // notices it. The row stored before is removed again and no copy stays behind.
        const QString target = data + QStringLiteral("乙.db");
        // QFile::link makes a symbolic link whose target does not exist.
        QVERIFY(QFile::link(data + QStringLiteral("nowhere"), target));
        // The call must throw AccountSetError, with the rename-failure message naming the target
        // path.
        try {
            createLocalAccountSet(*paths, *list, QStringLiteral("乙"), QString(), QStringLiteral("pw"));
            QFAIL("created over an existing name");
        } catch (const AccountSetError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("建立账套失败。无法将账套文件改名为 ") + target),
                     qPrintable(e.message()));
        }
        // The row is removed again, the link stays as it was, and no hidden copy is left.
        QVERIFY(!list->contains(QStringLiteral("乙")));
        QVERIFY(QFileInfo(target).isSymLink());
        QCOMPARE(QDir(data).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());

        // A temporary of a killed creation does not block the name; one that another process is
        // still writing (it holds the lock) is left alone.
        const QString stale = data + QStringLiteral(".creating-abcdef-丙");
        // Both files carry the hidden creation prefix; only the lock separates the stale one from
        // the live one.
        const QString live = data + QStringLiteral(".creating-ghijkl-丁");
        // Each QFile closes at the end of its iteration, leaving an empty file.
        for (const QString& f : {stale, live}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // An exclusive flock on a separate descriptor of live, held until the close below, as a
        // creation still writing would hold it.
        const int fd = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX) == 0);
        // Creating 丙 must succeed and remove the stale file named for it, while the locked file
        // stays.
        createLocalAccountSet(*paths, *list, QStringLiteral("丙"), QString(), QStringLiteral("pw"));
        QVERIFY(ConnToAccess(*paths, QStringLiteral("丙")));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(live));
        ::close(fd);
        // With the lock released, the next preparation treats live as stale and removes it.
        prepareHome(*paths, *ini);
        QVERIFY(!QFile::exists(live));
    }

    // A name with no file must be refused with the exact missing-file message.
    void openingRefusesMissingFile() {
        try {
            ConnToAccess(*paths, QStringLiteral("没有这个账套"));
            QFAIL("a missing file opened");
        } catch (const AccountSetError& e) {
            QCOMPARE(
                e.message(),
                QStringLiteral("账套文件不存在，不能启动应用程序！请您与软件开发商联系 www.zorvan.cn。"));
        }
    }

    // The window's fixed text, then the cause, the file and the database's message.
    void openingFailureNamesCauseAndFile_data() {
        // The kind of damage and the part of the error details expected for it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");  // a part of the details
        QTest::newRow("other program's database")
            << "foreign" << QStringLiteral("原因：该文件不是本软件的账套数据库");
        QTest::newRow("text file") << "text" << QStringLiteral("原因：该文件不是数据库文件");
        QTest::newRow("newer version") << "newer" << QStringLiteral("原因：该账套由更新版本的软件建立");
        // Another program holds the write lock past the busy time-out (five seconds).
        QTest::newRow("locked") << "locked" << QStringLiteral("数据库信息：database is locked");
    }
    // Builds a bad file named 坏.db in the data folder, opens it by name and checks the message's
    // parts.
    void openingFailureNamesCauseAndFile() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString file = paths->dataDir() + QStringLiteral("坏.db");
        std::unique_ptr<Db> holder;
        // A SQLite database that holds only an unrelated table.
        if (kind == QLatin1String("foreign")) {
            Db::openSqlite(file, true)->exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        } else if (kind == QLatin1String("text")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is not a database, just text\n");
        } else {
            QVERIFY(QFile::copy(paths->templateFile(), file));
            holder = Db::openSqlite(file);
            // newer raises the version by one; locked opens an exclusive transaction that stays
            // open while ConnToAccess tries.
            if (kind == QLatin1String("newer"))
                holder->exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::kSchemaVersion + 1));
            else
                holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        }
        try {
            ConnToAccess(*paths, QStringLiteral("坏"));
            QFAIL("opened");
        } catch (const AccountSetError& e) {
            // The details are lines joined by CRLF: the fixed first line, a line of the file label
            // and path, and the cause somewhere.
            const QStringList lines = e.message().split(QStringLiteral("\r\n"));
            QCOMPARE(lines.first(),
                     QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！"));
            QVERIFY2(lines.contains(QStringLiteral("账套文件：") + file), qPrintable(e.message()));
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        // Ends the held transaction before holder is destroyed.
        if (holder && kind == QLatin1String("locked")) holder->exec(QStringLiteral("ROLLBACK"));
    }

    // A set the program may only read is named at start, whoever runs the program: as root (who may
    // write any file) the test reads it as another user.
    void readOnlySetIsNamed() {
        // The default set's file, opened once as writable and once through the read-only path.
        const QString file = paths->accountSetFile(kDefaultAccountSetName);
        // Writable by the current user, the set has no read-only reason.
        QVERIFY(readOnlyReason(*ConnToAccess(*paths, kDefaultAccountSetName)).isEmpty());

        // Root can write any file, so only root switches to another user below.
        const bool root = ::geteuid() == 0;
        const auto everyoneMayRead = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // The three folders become readable and enterable by all and writable by the owner only;
        // the set file becomes read-only for everyone, its owner included.
        for (const QString& f : {tmp->path(), paths->home(), paths->dataDir()})
            QVERIFY(QFile::setPermissions(f, everyoneMayRead | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                 QFileDevice::ExeOther | QFileDevice::WriteOwner));
        QVERIFY(QFile::setPermissions(file, everyoneMayRead));
        // With the settings file in place the data module writes nothing as the other user.
        if (!QFile::exists(paths->settingsFile())) ini->writeFirstRun();
        QString reason;
        {
            // Root reads as nobody; back to root however the block is left.
            struct AsNobody {
                bool active;
                // active is true only when running as root and the switch succeeds; others stay as
                // themselves and rely on the file's mode.
                explicit AsNobody(bool on) : active(on && ::seteuid(65534) == 0) {}
                ~AsNobody() {
                    // (void)! discards the result of seteuid.
                    if (active) (void)!::seteuid(0);
                }
            } asNobody(root);
            // Confirms the switch happened exactly when running as root.
            QCOMPARE(asNobody.active, root);
            // Session globals tell Tdm to open the default set as SQLite.
            session().dbType = DbType::SQLite;
            session().AccountSetName = kDefaultAccountSetName;
            Tdm dm(*paths, *ini);
            dm.DataModuleCreate();
            // The reason is read while still switched; leaving the block restores root before the
            // checks.
            reason = readOnlyReason(dm.ADOCon());
        }
        // Exactly one warning, whose text starts with the fixed read-only line followed by the
        // file's path.
        QVERIFY(!reason.isEmpty());
        QCOMPARE(sp.messages.size(), 1);
        QCOMPARE(sp.last()->kind, ScriptedPrompter::Kind::Warning);
        QVERIFY2(sp.last()->text.startsWith(
                     QStringLiteral("账套文件为只读，只能查看数据，不能保存任何修改。\r\n账套文件：") + file),
                 qPrintable(sp.last()->text));
    }

    // A newer stored version must be refused on open; an older one is upgraded to the current
    // version.
    void olderSetIsUpgradedNewerRefused() {
        const QString file = paths->accountSetFile(kDefaultAccountSetName);
        {
            // The block closes the handle before ConnToAccess opens the file.
            auto db = Db::openSqlite(file);
            db->exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::kSchemaVersion + 1));
        }
        QVERIFY_THROWS_EXCEPTION(AccountSetError, ConnToAccess(*paths, kDefaultAccountSetName));
        // Only when a lower version exists; opening the older set must leave it at kSchemaVersion.
        if (schema::kSchemaVersion > 1) {
            {
                auto db = Db::openSqlite(file);
                db->exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::kSchemaVersion - 1));
            }
            auto db = ConnToAccess(*paths, kDefaultAccountSetName);
            QCOMPARE(schema::storedVersion(*db), schema::kSchemaVersion);
        }
    }

    // Names the new-set dialog must refuse, each with its exact warning text.
    void newSetDialogRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        // Only blanks: the name is trimmed and treated as empty.
        QTest::newRow("empty") << QStringLiteral("   ") << QStringLiteral("请输入账套名称！");
        // The demo name in another case and with .mdb.
        QTest::newRow("demo") << QStringLiteral("ZvSale.mdb") << kDemoSetRefusal;
        QTest::newRow("existing") << kDefaultAccountSetName
                                  << QStringLiteral("该账套文件已存在，请重新输入。");
        // The expected text is whatever accountSetNameProblem returns for the same name.
        QTest::newRow("path") << QStringLiteral("../x") << accountSetNameProblem(QStringLiteral("../x"));
    }
    // Each refusal shows exactly one warning with its caption, keeps the dialog open and writes
    // nothing.
    void newSetDialogRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, warning);
        auto list = openLocalList(*paths);
        TfrmAddDB dlg(*paths, *ini, *list);
        dlg.show();
        dlg.edtName->setText(name);
        QTest::mouseClick(dlg.btnYes, Qt::LeftButton);
        QCOMPARE(sp.messages.size(), 1);
        QCOMPARE(sp.last()->kind, ScriptedPrompter::Kind::Warning);
        QCOMPARE(sp.last()->text, warning);
        QCOMPARE(sp.last()->caption, QStringLiteral("系统警告"));
        QVERIFY(dlg.isVisible());  // the dialog stays open
        QCOMPARE(list->rows().size(), 1);
        // '../x' could land in the home or one level above it; neither file may exist.
        QVERIFY(!QFile::exists(tmp->path() + QStringLiteral("/home/x.db")));
        QVERIFY(!QFile::exists(tmp->path() + QStringLiteral("/x.db")));
    }

    // Name and password are given with blanks around them; both must be stored trimmed.
    void newSetDialogCreates() {
        auto list = openLocalList(*paths);
        TfrmAddDB dlg(*paths, *ini, *list);
        dlg.show();
        dlg.edtName->setText(QStringLiteral("  分公司 "));
        dlg.mmNote->setPlainText(QStringLiteral("上海分公司"));
        dlg.edtPWD->setText(QStringLiteral(" s3cret "));
        QTest::mouseClick(dlg.btnYes, Qt::LeftButton);
        QCOMPARE(sp.texts(), QStringList{QStringLiteral("建立账套成功。")});
        // Success closes the dialog as accepted.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(paths->accountSetFile(QStringLiteral("分公司"))));
        const QString stored = dbPwd(QStringLiteral("分公司"));
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));  // never the password itself
        // The stored hash matches the password without its blanks.
        QVERIFY(verifyPassword(stored, QStringLiteral("s3cret")));
        auto db = ConnToAccess(*paths, QStringLiteral("分公司"));
        // The query on ZlSpInfo matches no row through WHERE 1=0, so exists must be false.
        QVERIFY(db->exists(QStringLiteral("SELECT 1 FROM ZlSpInfo WHERE 1=0")) == false);
    }

    // btnYesClick is called without showing the dialog; an empty password field stores the default
    // password.
    void newSetWithoutPasswordGetsDefault() {
        auto list = openLocalList(*paths);
        TfrmAddDB dlg(*paths, *ini, *list);
        dlg.edtName->setText(QStringLiteral("甲"));
        dlg.btnYesClick();
        QVERIFY(verifyPassword(dbPwd(QStringLiteral("甲")), QStringLiteral("zt-q.mvx")));
    }

    // The list in the order the sets were added (not by name or creation text), at the fixed
    // widths; a name too long for its column is elided and shown whole in its tool tip.
    void listShowsSetsInTheirOrder() {
        // 48 ideographs plus one emoji: 49 characters, within the 50 limit.
        auto list = openLocalList(*paths);
        const QString longName = QString(48, u'长') + QStringLiteral("😀");
        // Deliberately not sorted: 乙 before 甲, and the full-width Ａ last.
        const QStringList added{QStringLiteral("乙"), longName, QStringLiteral("甲"), QStringLiteral("Ａ")};
        for (const QString& name : added)
            createLocalAccountSet(*paths, *list, name, QString(), QStringLiteral("pw"));
        // Changing a password rewrites the row; it keeps its place.
        list->setPassword(kDefaultAccountSetName, QStringLiteral("新"));

        TfrmSelectDB dlg(*paths, *ini, DbType::SQLite);
        QVERIFY(dlg.openList());
        dlg.show();
        auto* model = qobject_cast<QStandardItemModel*>(dlg.DBGrid1->model());
        QStringList shown;
        for (int r = 0; r < model->rowCount(); ++r) shown << model->item(r, 0)->text();
        // Rows follow the order of adding: the default set, then the added sets.
        QCOMPARE(shown, QStringList{kDefaultAccountSetName} + added);
        // Fixed widths for the three columns: 80, 110 and 235.
        QCOMPARE(QList<int>(
                     {dlg.DBGrid1->columnWidth(0), dlg.DBGrid1->columnWidth(1), dlg.DBGrid1->columnWidth(2)}),
                 QList<int>({80, 110, 235}));
        QCOMPARE(dlg.DBGrid1->textElideMode(), Qt::ElideRight);
        // Row 2 holds longName: the default is row 0 and 乙 row 1.
        QCOMPARE(model->item(2, 0)->toolTip(), longName);
        // With sorting off, a header click cannot reorder the rows.
        QVERIFY(!dlg.DBGrid1->isSortingEnabled());
    }

    // Return in the grid enters the selected set; with an empty list, entering fails with an
    // error.
    void enterNeedsASet() {
        TfrmSelectDB dlg(*paths, *ini, DbType::SQLite);
        QVERIFY(dlg.openList());
        selectRow(dlg, kDefaultAccountSetName);
        // Enter in the list enters the selected set, as 进入系统 does.
        dlg.show();
        dlg.DBGrid1->setFocus();
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
        QVERIFY(dlg.CanLogin);
        QCOMPARE(dlg.accountSetName(), kDefaultAccountSetName);

        // Removes the only row, so the next dialog opens an empty list.
        auto list = openLocalList(*paths);
        list->removeRow(kDefaultAccountSetName);
        TfrmSelectDB empty(*paths, *ini, DbType::SQLite);
        QVERIFY(empty.openList());
        // btnInClick with no rows leaves CanLogin false and shows an error prompt.
        empty.btnInClick();
        QVERIFY(!empty.CanLogin);
        QCOMPARE(sp.last()->text, QStringLiteral("当前没有账套信息，不能进入系统。"));
        QCOMPARE(sp.last()->kind, ScriptedPrompter::Kind::Error);
    }

    // The list opens with the set entered last selected, so that Enter opens it (without one, the first
    // set); after creating a set the new one is selected.
    void selectsTheSetInUse() {
        auto list = openLocalList(*paths);
        for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙")})
            createLocalAccountSet(*paths, *list, name, QString(), QStringLiteral("pw"));
        // Returns the name of the row that is current and selected, or an empty string if none is.
        const auto current = [](TfrmSelectDB& dlg) {
            auto* model = qobject_cast<QStandardItemModel*>(dlg.DBGrid1->model());
            const QModelIndex at = dlg.DBGrid1->currentIndex();
            return at.isValid() && dlg.DBGrid1->selectionModel()->isRowSelected(at.row())
                       ? model->item(at.row(), 0)->text()
                       : QString();
        };
        {
            // The block destroys the first dialog before the settings are read.
            TfrmSelectDB first(*paths, *ini, DbType::SQLite);
            QVERIFY(first.openList());
            // The default set is selected, and it is also the first row.
            QCOMPARE(current(first), kDefaultAccountSetName);
            selectRow(first, QStringLiteral("乙"));
            // Entering records 乙 as the last set in the settings.
            first.btnInClick();
        }
        QCOMPARE(ini->LastAccountSet(), QStringLiteral("乙"));

        TfrmSelectDB dlg(*paths, *ini, DbType::SQLite);
        QVERIFY(dlg.openList());
        dlg.show();
        // A new dialog selects the recorded set and gives the grid focus, so Return alone enters
        // it.
        QCOMPARE(current(dlg), QStringLiteral("乙"));
        QCOMPARE(dlg.focusWidget(), dlg.DBGrid1);
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
        QVERIFY(dlg.CanLogin);
        QCOMPARE(dlg.accountSetName(), QStringLiteral("乙"));

        TfrmSelectDB again(*paths, *ini, DbType::SQLite);
        QVERIFY(again.openList());
        again.show();
        bool ran = false;
        // Fills the new-set dialog when it opens as a modal and presses its confirm button; ran
        // records that it happened.
        zvtest::whenModal<TfrmAddDB>(
            [](TfrmAddDB& add) {
                add.edtName->setText(QStringLiteral("丙"));
                QTest::mouseClick(add.btnYes, Qt::LeftButton);
            },
            &ran);
        // After the new-set dialog closes, the set just created, 丙, is the current row.
        again.btnNewClick();
        QVERIFY(ran);
        QCOMPARE(current(again), QStringLiteral("丙"));
    }

    // The new-set dialog shows every field and its hint inside the window, in tab order top to bottom.
    void newSetDialogShowsEveryField() {
        // Every input, both buttons and every label must be visible and inside the dialog.
        auto list = openLocalList(*paths);
        TfrmAddDB dlg(*paths, *ini, *list);
        dlg.show();
        QList<QWidget*> shown{dlg.edtName, dlg.mmNote, dlg.edtPWD, dlg.btnYes, dlg.btnClose};
        for (QLabel* label : dlg.findChildren<QLabel*>()) shown << label;
        for (QWidget* w : shown) {
            QVERIFY2(dlg.rect().contains(w->geometry()), qPrintable(w->objectName()));
            QVERIFY(w->isVisible());
        }
        // The password field sits below the note, and the buttons below the password.
        QVERIFY(dlg.edtPWD->geometry().top() > dlg.mmNote->geometry().bottom());
        QVERIFY(dlg.btnYes->geometry().top() > dlg.edtPWD->geometry().bottom());
    }

    // Without a list file, openList returns false after a warning with the fixed caption.
    void missingListEndsWithWarning() {
        QFile::remove(paths->listDatabaseFile());
        TfrmSelectDB dlg(*paths, *ini, DbType::SQLite);
        QVERIFY(!dlg.openList());
        QCOMPARE(sp.last()->text, QStringLiteral("账套管理文件不存在，不能启动应用程序！"));
        QCOMPARE(sp.last()->caption, QStringLiteral("系统警告"));
    }

    // Deleting asks for confirmation, then for the set's password; only the right password removes
    // the file and the row.
    void deleteAsksAndChecksPassword() {
        auto list = openLocalList(*paths);
        createLocalAccountSet(*paths, *list, QStringLiteral("旧账"), QString(), QStringLiteral("pw"));
        TfrmSelectDB dlg(*paths, *ini, DbType::SQLite);
        QVERIFY(dlg.openList());
        selectRow(dlg, QStringLiteral("旧账"));
        const QString file = paths->accountSetFile(QStringLiteral("旧账"));

        // Answering No removes nothing and shows only the confirmation question.
        sp.yesNo = {false};
        dlg.btnDelClick();  // No: nothing happens
        QVERIFY(QFile::exists(file));
        QCOMPARE(sp.last()->text, QStringLiteral("是否真的要删除当前选中的账套文件：[ 旧账 ]"));

        sp.clear();
        // Yes with a wrong password keeps the file and shows the wrong-password message.
        sp.yesNo = {true};
        sp.inputs = {QStringLiteral("wrong")};
        dlg.btnDelClick();
        QCOMPARE(sp.last()->text, QStringLiteral("您提供的账套密码不正确，不能删除。"));
        QVERIFY(QFile::exists(file));

        sp.clear();
        sp.yesNo = {true};
        // nullopt scripts a Cancel, compared as an empty password, which is wrong for this set.
        sp.inputs = {std::nullopt};  // Cancel is the empty password, which is not this set's
        dlg.btnDelClick();
        QCOMPARE(sp.last()->text, QStringLiteral("您提供的账套密码不正确，不能删除。"));

        sp.clear();
        sp.yesNo = {true};
        // The password with blanks around it is accepted, so the input is trimmed before
        // comparing.
        sp.inputs = {QStringLiteral(" pw ")};
        // Selects the row again before the last attempt.
        selectRow(dlg, QStringLiteral("旧账"));
        dlg.btnDelClick();
        // The last attempt removes both the file and the row.
        QCOMPARE(sp.last()->text, QStringLiteral("该账套已删除。"));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!openLocalList(*paths)->contains(QStringLiteral("旧账")));
    }

    // When the selected set's file is gone, the only prompt is the delete-failed message, with no
    // confirmation.
    void deleteOfMissingFile() {
        QFile::remove(paths->accountSetFile(kDefaultAccountSetName));
        TfrmSelectDB dlg(*paths, *ini, DbType::SQLite);
        QVERIFY(dlg.openList());
        selectRow(dlg, kDefaultAccountSetName);
        dlg.btnDelClick();
        QCOMPARE(sp.texts(), QStringList{QStringLiteral("当前选中的账套文件不存在，删除失败。")});
    }

    // The change asks for the old password, the new one and the new one again, then shows one
    // result.
    void passwordChangeAsksThreeTimes() {
        TfrmSelectDB dlg(*paths, *ini, DbType::SQLite);
        QVERIFY(dlg.openList());
        selectRow(dlg, kDefaultAccountSetName);

        // Cancelling all three compares an empty old password, which is wrong here.
        dlg.btnModClick();
        // No inputs are scripted, so all three prompts are cancelled: three questions plus one
        // error make four messages.
        QCOMPARE(sp.messages.size(), 4);
        QCOMPARE(sp.messages.at(0).text, QStringLiteral("请输入旧密码：(默认为 zt-q.mvx)"));
        QCOMPARE(sp.messages.at(1).text, QStringLiteral("请输入新密码："));
        QCOMPARE(sp.messages.at(2).text, QStringLiteral("请再次输入新密码："));
        QCOMPARE(sp.last()->text, QStringLiteral("输入的账套旧密码不正确，请重试。"));

        sp.clear();
        // Right old password but two different new ones: the change is refused.
        sp.inputs = {QStringLiteral("zt-q.mvx"), QStringLiteral("a"), QStringLiteral("b")};
        dlg.btnModClick();
        QCOMPARE(sp.last()->text, QStringLiteral("两次输入的新密码不一致，请重新输入。"));

        sp.clear();
        // The two new entries differ only in blanks, so both are trimmed before comparing; the
        // stored hash then matches the new password and not the old.
        sp.inputs = {QStringLiteral("zt-q.mvx"), QStringLiteral(" 新密码 "), QStringLiteral("新密码")};
        dlg.btnModClick();
        QCOMPARE(sp.last()->text, QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
        QVERIFY(verifyPassword(dbPwd(kDefaultAccountSetName), QStringLiteral("新密码")));
        QVERIFY(!verifyPassword(dbPwd(kDefaultAccountSetName), QStringLiteral("zt-q.mvx")));
    }

    // With PostgreSQL, only the enter button is shown; new, delete, change and close are hidden,
    // even before the dialog is shown.
    void networkModeOffersOnlyEnter() {
        TfrmSelectDB dlg(*paths, *ini, DbType::PostgreSQL);
        QVERIFY(!dlg.btnIn->isHidden());
        for (QPushButton* b : {dlg.btnNew, dlg.btnDel, dlg.btnMod, dlg.btnClose}) QVERIFY(b->isHidden());
    }
};

// QTEST_MAIN builds a main that runs the private slots in order; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestAccountSets)
#include "tst_accountsets.moc"
