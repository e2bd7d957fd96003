// A single-user account set survives a process killed in the middle of posting: a child process audits
// and reverse-audits a batch of bills over and over and is killed with SIGKILL at different points;
// after reopening the file every bill is either fully posted or untouched and the books agree with the
// audited bills. Crash safety of the file and its rollback journal is an SQLite matter; PostgreSQL's own
// recovery is not the program's.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/PostingService.h"
#include "bills/Recount.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

using namespace zv;
using namespace zv::bills;

namespace {

const char* const kChildMode = "--post-forever";
const QStringList kKinds{QStringLiteral("CKJH"), QStringLiteral("SXCH"), QStringLiteral("SRDJ")};

// Each goods bill moves a goods of its own (U + its index) besides goods that all bills share, so
// that its own goods shows whether the bill was posted: by the whole quantity, or not at all.
QString ownGoods(int i) {
    return QStringLiteral("U%1").arg(i, 3, 10, QLatin1Char('0'));
}

// The child: flips every bill of the batch (audits a draft, reverse-audits an audited one), in a
// fixed order, for ever, writing one line after each posting has committed.
int postForever(const QString& file) {
    try {
        auto db = Db::openSqlite(file);
        PostingService posting(*db);
        QList<QPair<QString, QString>> bills;
        for (const QString& kind : kKinds) {
            QSqlQuery q = db->exec(QStringLiteral("SELECT BillCode FROM %1 ORDER BY BillCode").arg(kind));
            while (q.next()) bills << qMakePair(kind, q.value(0).toString());
        }
        for (;;)
            for (const auto& [kind, code] : bills) {
                const bool audited =
                    db->scalar(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = ?").arg(kind), {code})
                        .toInt();
                const PostingResult r = audited ? posting.reverse(kind, code, QStringLiteral("甲"))
                                                : posting.audit(kind, code, QStringLiteral("甲"));
                if (r != PostingResult::Done) {
                    std::fprintf(stderr, "posting %s refused\n", qPrintable(code));
                    return 3;
                }
                if (::write(STDOUT_FILENO, "p\n", 2) != 2) return 4;
            }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    }
    return 2;
}

}  // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file;
    QList<QPair<QString, QString>> bills;  // kind, number; goods bills by their index
    QMap<QString, Money> ownQty;           // number -> the quantity its own goods moves when audited

private slots:
    void initTestCase() {
        auto db = zvtest::openFreshDb(dir);
        file = db->name();
        zvbills::createSet(*db);
        BillRepository repo(*db, zvbills::testNumbers(*db));
        for (int i = 0; i < 45; ++i) {
            const QString kind = kKinds.at(i % 3);
            QStringList options;
            if (kind == QLatin1String("SRDJ")) {
                options << "bank=1" << QStringLiteral("房租:%1").arg(100 + i) << "杂项:0.0001";
            } else {
                db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES (?, ?)"),
                         {ownGoods(i), ownGoods(i)});
                options << (kind == QLatin1String("CKJH") ? "unit=K002" : "unit=K001")
                        << ownGoods(i) + QStringLiteral(":2:20") << "S001:1:10"
                        << "S002:0.5:5" << ownGoods(i) + QStringLiteral(":1.0001:7") << "S003:3:3";
            }
            const SaveResult r =
                repo.saveNew(kind, zvbills::draftOf(kind, options), QStringLiteral("录入员"));
            QVERIFY(r.ok());
            bills << qMakePair(kind, r.billCode);
            const Money qty = zvbills::money(QStringLiteral("3.0001"));
            if (kind != QLatin1String("SRDJ"))
                ownQty.insert(r.billCode, kind == QLatin1String("CKJH") ? qty : -qty);
        }
    }

    void killedWhilePosting_data() {
        QTest::addColumn<int>("postings");  // committed postings seen before the kill
        QTest::addColumn<int>("delayUs");   // and how long after that the kill comes
        QTest::newRow("first") << 1 << 0;
        QTest::newRow("early") << 4 << 300;
        QTest::newRow("a few") << 11 << 900;
        QTest::newRow("mid batch") << 29 << 50;
        QTest::newRow("second pass") << 60 << 2000;
        QTest::newRow("third pass") << 100 << 4000;
    }
    void killedWhilePosting() {
        QFETCH(int, postings);
        QFETCH(int, delayUs);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildMode), file});
        QVERIFY(child.waitForStarted());
        int seen = 0;
        while (seen < postings) {
            if (!child.waitForReadyRead(30000)) break;
            seen += child.readAllStandardOutput().count('\n');
        }
        QVERIFY2(seen >= postings, child.readAllStandardError().constData());
        QThread::usleep(static_cast<unsigned long>(delayUs));
        child.kill();  // SIGKILL
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const bool hotJournal = QFile::exists(file + QStringLiteral("-journal"));

        auto db = Db::openSqlite(file);
        const QList<recount::Mismatch> found = recount::checkInvariants(*db);
        QStringList problems;
        for (const auto& m : found) problems << m.describe();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        int audited = 0;
        for (int i = 0; i < bills.size(); ++i) {
            const auto& [kind, code] = bills.at(i);
            const bool posted =
                db->scalar(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = ?").arg(kind), {code})
                    .toInt();
            audited += posted;
            if (!ownQty.contains(code)) continue;
            const Money stock = sqlv::toMoney(
                db->scalar(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = ?"), {ownGoods(i)}));
            QVERIFY2(
                stock == (posted ? ownQty.value(code) : Money()),
                qPrintable(
                    QStringLiteral("%1 %2: %3").arg(code, posted ? "audited" : "draft", stock.toString())));
        }
        qInfo() << "after" << seen << "postings:" << audited << "of" << bills.size() << "audited"
                << (hotJournal ? "(rolled back an interrupted transaction)" : "");
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kChildMode) == 0) return postForever(QString::fromLocal8Bit(argv[2]));
    TestCrashSafety test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety_sqlite.moc"
