// Replays the template fuzzer's kept inputs (fuzz/corpus/template: findings and hostile seeds) and
// the shipped templates through the same round the fuzzer runs, without the fuzzer: each ends in a
// printout or a refusal, quickly.

#include "TemplateFuzz.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace zv::print;

class TestFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpusEndsInPrintoutOrRefusal() {
        const QString root = qEnvironmentVariable("ZORVAN_TEST_SOURCE") + QStringLiteral("/..");
        auto replay = [](const QString& folder) {
            const QDir dir(folder);
            int printed = 0;
            for (const QString& name : dir.entryList(QDir::Files)) {
                QFile f(dir.filePath(name));
                if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(f.fileName()));
                QElapsedTimer timer;
                timer.start();
                if (fuzz::runTemplateOnce(f.readAll())) ++printed;
                if (timer.elapsed() > 2000) qFatal("%s took %lld ms", qPrintable(name), timer.elapsed());
            }
            return std::pair(printed, int(dir.entryList(QDir::Files).size()));
        };
        const auto [keptPrinted, kept] = replay(root + QStringLiteral("/fuzz/corpus/template"));
        QVERIFY2(kept > 0, qPrintable(root));
        QVERIFY(keptPrinted > 0);  // the seeds print
        const auto [shippedPrinted, shipped] = replay(root + QStringLiteral("/src/printing/templates"));
        QVERIFY(shipped > 10);
        // Most get through their layout (columns are typed by name, so a sum may meet a text).
        QVERIFY2(shippedPrinted * 2 > shipped,
                 qPrintable(QStringLiteral("%1 of %2").arg(shippedPrinted).arg(shipped)));
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
