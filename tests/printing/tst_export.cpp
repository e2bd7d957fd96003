// Exports of a printout: CSV that a spreadsheet opens without running formulas, a workbook with
// numbers as numbers, PDF, one PNG per page and a web page with the pages' text.
#include "WorkbookReader.h"
#include "printing/Export.h"
#include "printing/Template.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace zv;
using namespace zv::print;

Q_DECLARE_METATYPE(zv::print::Value)

namespace {

Dataset sample() {
    using T = Value::Type;
    Dataset d;
    d.columns = {QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("金额"),
                 QStringLiteral("序号")};
    d.types = {T::Text, T::Number, T::Number, T::Integer};
    d.rows = {
        {Value::text(QStringLiteral("=HYPERLINK(\"x\")")),
         Value::number(*Money::parse(QStringLiteral("2.5"))),
         Value::number(*Money::parse(QStringLiteral("-1234.5678"))), Value::integer(1)},
        {Value::text(QStringLiteral("螺丝, \"大号\"")), Value::number(Money::fromUnits(3)), Value(),
         Value::integer(2)},
    };
    return d;
}

// A list of n rows over pages of 100 x 60 mm.
Document pages(int n) {
    const Template t = Template::fromXml(R"(<report version="1">
  <page paper="Custom" width="100" height="60" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5"/>
  <band type="detailData" height="10"><text x="0" y="0" width="90" height="10" border="all">第[LINE]行 &lt;b&gt;</text></band>
</report>)",
                                         QStringLiteral("样张.fr3"));
    PrintData data;
    data.detail.columns = {QStringLiteral("x")};
    data.detail.types = {Value::Type::Integer};
    for (int i = 0; i < n; ++i) data.detail.rows << QList<Value>{Value::integer(i)};
    return layoutReport(t, data, ReportVariables{});
}

}  // namespace

class TestExport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Every field is quoted, quotes doubled; texts a spreadsheet would run as formulas start with an
    // apostrophe, numbers (also negative ones) stay numbers.
    void csvQuotesAndNeutralises_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("formula") << Value::text("=1+2") << "\"'=1+2\"";
        QTest::newRow("plus") << Value::text("+86 10") << "\"'+86 10\"";
        QTest::newRow("minus") << Value::text("-2+3") << "\"'-2+3\"";
        QTest::newRow("at") << Value::text("@SUM(A1)") << "\"'@SUM(A1)\"";
        QTest::newRow("tab") << Value::text("\t=1") << "\"'\t=1\"";
        QTest::newRow("quote") << Value::text("a\"b") << "\"a\"\"b\"";
        QTest::newRow("plain") << Value::text("螺丝") << "\"螺丝\"";
        QTest::newRow("negative number") << Value::number(Money::fromUnits(-12)) << "\"-12\"";
        QTest::newRow("null") << Value() << "\"\"";
    }
    void csvQuotesAndNeutralises() {
        QFETCH(Value, value);
        QFETCH(QString, field);
        QCOMPARE(csvField(value), field);
    }

    void csvFileIsUtf8WithBom() {
        const QString file = dir.filePath(QStringLiteral("data.csv"));
        exportCsv(sample(), file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("\"商品名称\",\"数量\",\"金额\",\"序号\""));
        QCOMPARE(lines.value(1), QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\",\"2.5\",\"-1234.5678\",\"1\""));
        QCOMPARE(lines.value(2), QStringLiteral("\"螺丝, \"\"大号\"\"\",\"3\",\"\",\"2\""));
    }

    // Read back from the file: numbers are number cells with their exact value, texts are texts.
    void xlsxKeepsNumbersAsNumbers() {
        const QString file = dir.filePath(QStringLiteral("data.xlsx"));
        // The workbook gets the mode the umask gives (written under a private temporary name first).
        const mode_t oldMask = ::umask(027);
        exportXlsx(sample(), file, QStringLiteral("销售出货"));
        ::umask(oldMask);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
        const QMap<QString, zvtest::SheetCell> cells = zvtest::readFirstSheet(file);
        QCOMPARE(cells.value("A1").value, QStringLiteral("商品名称"));
        QVERIFY(!cells.value("A2").number);
        QCOMPARE(cells.value("A2").value, QStringLiteral("=HYPERLINK(\"x\")"));
        struct Case {
            const char* ref;
            double value;
        };
        for (const Case& c : {Case{"B2", 2.5}, Case{"C2", -1234.5678}, Case{"D2", 1}, Case{"B3", 3}}) {
            const zvtest::SheetCell cell = cells.value(QLatin1String(c.ref));
            QVERIFY2(cell.number, c.ref);
            QCOMPARE(cell.value.toDouble(), c.value);
        }
        QVERIFY(!cells.contains("C3"));  // null: no cell
    }

    // PDF and PNG carry every page; the web page every text. Both get the mode the umask gives, so
    // that colleagues can read printouts written to a shared folder.
    void pagesToPdfPngAndHtml() {
        const Document doc = pages(12);  // five rows per page
        QCOMPARE(doc.pages.size(), 3);

        const mode_t oldMask = ::umask(022);
        auto mode = [](const QString& file) {
            struct stat st {};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        exportPdf(doc, pdf, QStringLiteral("样张"));
        QCOMPARE(mode(pdf), 0644);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QCOMPARE(
            QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s])"))), 3);
        QVERIFY(bytes.contains("/FontFile"));  // fonts embedded

        const QStringList png = exportPngPages(doc, dir.filePath(QStringLiteral("page")), 96);
        QCOMPARE(png, QStringList({dir.filePath("page-1.png"), dir.filePath("page-2.png"),
                                   dir.filePath("page-3.png")}));
        QCOMPARE(QImage(png.last()).size(), QSize(qRound(100 / 25.4 * 96), qRound(60 / 25.4 * 96)));
        QCOMPARE(mode(png.first()), 0644);
        ::umask(oldMask);

        const QString html = dir.filePath(QStringLiteral("out.html"));
        exportHtml(doc, html, QStringLiteral("样张"));
        QFile h(html);
        QVERIFY(h.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(h.readAll());
        QCOMPARE(text.count(QStringLiteral("class=\"p\"")), 3);
        QVERIFY(text.contains(QStringLiteral("第12行 &lt;b&gt;")));
    }

    void unwritableTargetIsReported() {
        const QString file = dir.filePath(QStringLiteral("missing/folder/x"));
        QVERIFY_THROWS_EXCEPTION(ExportError, exportCsv(sample(), file + QStringLiteral(".csv")));
        QVERIFY_THROWS_EXCEPTION(ExportError, exportXlsx(sample(), file + QStringLiteral(".xlsx")));
        QVERIFY_THROWS_EXCEPTION(ExportError, exportPdf(pages(1), file + QStringLiteral(".pdf")));
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
