// zorvanctl print: a bill of the set through a template of the home's Reports folder into PDF or PNG
// pages, and the refusals with their exit codes.
#include "services/Db.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;

// Runs the zorvanctl executable named by the ZORVANCTL environment variable against a fresh home
// inside a temporary directory, and checks what its print command writes and what it refuses.
// initTestCase must run first. It creates the home with init, adds one sales-out bill with three
// lines and writes two small templates into Reports, and every later slot prints from that state.
// ctl is the single way in: it always prefixes --home and hands back the exit code and both output
// streams. The slots share the home and run in declaration order, so a change one slot makes stays
// in place for the slots after it.
class TestZorvanctlPrint : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Path of the zorvanctl home inside tmp. It is set once in initTestCase and passed by ctl on
    // every call.
    QString home;

    // Outcome of one zorvanctl call: the exit code, plus standard output and standard error
    // decoded as UTF-8.
    struct Run {
        int code;
        QString out;
        QString err;
    };
    Run ctl(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // print must work without being told
        p.setProcessEnvironment(env);
        // The executable path comes from ZORVANCTL, which initTestCase checks. --home goes before
        // the caller's arguments so every command acts on the test home.
        p.start(qEnvironmentVariable("ZORVANCTL"), QStringList{QStringLiteral("--home"), home} + args);
        // A child still running after 60 seconds yields code -1 and err "timed out". No test
        // expects -1, and the QVERIFY2 messages print err.
        if (!p.waitForFinished(60000)) return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Page height is 10 units of margin, plus 8 for the master band, plus 8 per detail row, so
    // exactly rowsPerPage rows fit under the header. For 3 the height is 42, leaving 32: the
    // header and all three lines of the test bill on one page. For 1 it is 26, leaving 16: the
    // header and one line.
    void writeTemplate(const QString& name, const QString& title, int rowsPerPage) {
        // Truncate below replaces any existing file of the same name in Reports.
        QFile f(home + QStringLiteral("/Reports/") + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // %1 takes the page height and %2 the title. The master band prints the title, the bill
        // code and CompanyName; the detail band prints each line's goods name and amount.
        f.write(QStringLiteral(R"(<report version="1">
  <page paper="Custom" width="100" height="%1" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5"/>
  <band type="masterData" height="8"><text x="0" y="0" width="90" height="8">%2 [主表.单据编号] [CompanyName]</text></band>
  <band type="detailData" height="8"><text x="0" y="0" width="90" height="8">[从表.商品名称] [从表.金额]</text></band>
</report>)")
                    .arg(10 + 8 + 8 * rowsPerPage)
                    .arg(title)
                    .toUtf8());
    }

private slots:
    void initTestCase() {
        // Every slot runs the executable, so a missing path stops the whole test case here.
        QVERIFY2(QFile::exists(qEnvironmentVariable("ZORVANCTL")), "ZORVANCTL not set");
        home = tmp.filePath(QStringLiteral("home"));
        // init runs before the database is opened and the templates are written, so both land in
        // the home it sets up.
        QCOMPARE(ctl({QStringLiteral("init")}).code, 0);
        // mkpath succeeds whether or not Reports already exists.
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Reports")));
        auto db = Db::openSqlite(home + QStringLiteral("/data/默认账套.db"));
        // One sales-out bill of 30, whose lines are the rows the templates print.
        db->exec(
            QStringLiteral(
                "INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, BillMoney) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("SX.20260312-0001"), sqlv::date(QDate(2026, 3, 12)), QStringLiteral("K001"),
             QStringLiteral("某客户"), sqlv::money(Money::fromUnits(30))});
        for (int sh = 1; sh <= 3; ++sh)
            db->exec(QStringLiteral(
                         "INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpMoney) VALUES (?, ?, ?, ?, ?)"),
                     {QStringLiteral("SX.20260312-0001"), sh, QStringLiteral("SP%1").arg(sh),
                      QStringLiteral("商品%1").arg(sh), sqlv::money(Money::fromUnits(10))});
        // Three rows per page, so the whole bill fits one page.
        writeTemplate(QStringLiteral("销售出货.fr3"), QStringLiteral("一"), 3);
        // One row per page; writesPdfAndPages uses this layout for the paging case.
        writeTemplate(QStringLiteral("销售出货单二.fr3"), QStringLiteral("二"), 1);
    }

    // Prints the bill once to PDF with no --template, then to PNG pages through the one-row
    // layout. It checks the exit code, an empty stderr, the PDF signature and which page files
    // exist.
    void writesPdfAndPages() {
        const QString pdf = tmp.filePath(QStringLiteral("出货单.pdf"));
        Run r = ctl({QStringLiteral("print"), QStringLiteral("SXCH"), QStringLiteral("SX.20260312-0001"),
                     QStringLiteral("--pdf"), pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());  // no run-time warnings on the terminal
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file begins with the bytes %PDF.
        QVERIFY(f.read(4) == "%PDF");

        // The second layout has room for the header and one line on the first page, two lines on the
        // next: two pages.
        const QString prefix = tmp.filePath(QStringLiteral("页"));
        // The kind in lower case and the bill code padded with spaces must still succeed, since
        // exit code 0 is required.
        r = ctl({QStringLiteral("print"), QStringLiteral("sxch"), QStringLiteral(" SX.20260312-0001 "),
                 QStringLiteral("--template"), QStringLiteral("销售出货单二"), QStringLiteral("--png"),
                 prefix});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Pages are written as prefix-N.png counted from 1. A -2 file must exist and a -3 file
        // must not, which is exactly the two-page split.
        QVERIFY(QFile::exists(prefix + QStringLiteral("-2.png")));
        QVERIFY(!QFile::exists(prefix + QStringLiteral("-3.png")));
        // The first page must load as an image, not merely exist as a file.
        QVERIFY(!QImage(prefix + QStringLiteral("-1.png")).isNull());
    }

    // Bills printed through the shipped templates read back from the PDF's text layer as drawn: the
    // bill number and goods code with their digits, the ideographs (not the Kangxi radicals that share
    // their glyphs), what the partner owes after the discount and its capitals. A company value that
    // is empty takes its label with it.
    void shippedBillsReadBackAsPrinted_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("purchase-in") << "CKJH"
                                     << "JH.20261214-00001"
                                     << QStringList{
                                            "大角日升商贸有限公司",
                                            "电话：021-66668888",
                                            "采购进货单",
                                            "供货单位：金角大户商贸有限公司",
                                            "单据编号：JH.20261214-00001",
                                            "经手人：张日金",
                                            "S00017",
                                            "金属文件柜",
                                            "A4-3层",
                                            "6901234567892",
                                            "合计金额：￥230.40　　优惠金额：￥0.40　　本单应付：￥230.00",
                                            "本单应付（大写）：贰佰叁拾零元零角零分"};
        QTest::newRow("sales return")
            << "SXTH"
            << "ST.20261214-00002"
            << QStringList{"销售退货单", "单据编号：ST.20261214-00002", "S00017",
                           "合计金额：￥230.40　　优惠金额：￥0.40　　本单应退：￥230.00",
                           "本单应退（大写）：贰佰叁拾零元零角零分"};
    }
    // Writes the company row and one bill of the row's kind straight into the data set, then
    // prints it with no --template. The PDF's text, extracted with pdftotext, must hold every
    // expected string and nothing from the radical blocks.
    void shippedBillsReadBackAsPrinted() {
        QFETCH(QString, kind);
        QFETCH(QString, bill);
        QFETCH(QStringList, expected);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The check needs pdftotext on PATH. Without it the row fails rather than being skipped.
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is missing");
        {
            auto db = Db::openSqlite(home + QStringLiteral("/data/默认账套.db"));
            // A single company row is left, with an empty address, so the missing address label
            // can be checked at the end.
            db->exec(QStringLiteral("DELETE FROM ZlCompany"));
            db->exec(QStringLiteral(
                         "INSERT INTO ZlCompany (CompanyName, CompanyPhone, CompanyAddr) VALUES (?, ?, ?)"),
                     {QStringLiteral("大角日升商贸有限公司"), QStringLiteral("021-66668888"), QString()});
            // The header table is the one kind names; its detail table is the same name followed
            // by _2.
            const QString header =
                kind == QLatin1String("CKJH") ? QStringLiteral("CKJH") : QStringLiteral("SXTH");
            // Purchase bills keep the handler in JhMan, sales returns in SXMan.
            const QString handler =
                kind == QLatin1String("CKJH") ? QStringLiteral("JhMan") : QStringLiteral("SXMan");
            // Removes an earlier copy of this bill's header so the insert below does not meet it.
            db->exec(QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(header), {bill});
            // Raw money has four decimals. 2304000 is the 230.40 total and 4000 is the 0.40
            // discount in NotGetMoney, which gives the 230.00 due and the capitals in the expected
            // strings.
            db->exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, %2, BillMoney, "
                                    "NotGetMoney, BillQty) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(header, handler),
                     {bill, sqlv::date(QDate(2026, 12, 14)), QStringLiteral("K00003"),
                      QStringLiteral("金角大户商贸有限公司"), QStringLiteral("张日金"),
                      sqlv::money(Money::fromRaw(2304000)), sqlv::money(Money::fromRaw(4000)),
                      sqlv::money(Money::fromUnits(2))});
            // One line: two pieces at 115.20 (1152000 raw), making 230.40. JKPrice takes the same
            // 115.20 with JK at 1.
            db->exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpKg, SpDw, SpQty, "
                                    "SpPrice, JK, JKPrice, SpMoney) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(header),
                     {bill, QStringLiteral("S00017"), QStringLiteral("金属文件柜"), QStringLiteral("A4-3层"),
                      QStringLiteral("个"), sqlv::money(Money::fromUnits(2)),
                      sqlv::money(Money::fromRaw(1152000)), sqlv::money(Money::fromUnits(1)),
                      sqlv::money(Money::fromRaw(1152000)), sqlv::money(Money::fromRaw(2304000))});
            // Gives goods S00017 the SpSn 6901234567892 that the expected strings look for. OR
            // IGNORE turns a conflicting insert into a no-op instead of an error, which matters
            // because both data rows insert the same goods.
            db->exec(
                QStringLiteral("INSERT OR IGNORE INTO ZlSpInfo (SpCode, SpName, SpSn) VALUES (?, ?, ?)"),
                {QStringLiteral("S00017"), QStringLiteral("金属文件柜"), QStringLiteral("6901234567892")});
        }
        const QString pdf = tmp.filePath(bill + QStringLiteral(".pdf"));
        const Run r = ctl({QStringLiteral("print"), kind, bill, QStringLiteral("--pdf"), pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));

        QProcess extract;
        // -layout keeps the printed arrangement, -enc UTF-8 fixes the output encoding, and - sends
        // the text to standard output.
        extract.start(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                  pdf, QStringLiteral("-")});
        QVERIFY(extract.waitForFinished(60000));
        QCOMPARE(extract.exitCode(), 0);
        // poppler says so on stderr when the cross-reference table does not match the file
        QCOMPARE(QString::fromUtf8(extract.readAllStandardError()), QString());
        // Layout output pads text with spaces, so both sides are compared with all whitespace
        // removed. QChar::isSpace also drops the ideographic spaces inside the expected totals
        // line.
        auto squeezed = [](QString text) {
            text.removeIf([](QChar c) { return c.isSpace(); });
            return text;
        };
        const QString text = squeezed(QString::fromUtf8(extract.readAllStandardOutput()));
        // On failure the message shows the missing string followed by the whole extracted text.
        for (const QString& e : expected) QVERIFY2(text.contains(squeezed(e)), qPrintable(e + u'\n' + text));
        QVERIFY2(!text.contains(QStringLiteral("地址：")), qPrintable(text));
        // U+2E80 to U+2FDF spans the CJK Radicals Supplement and Kangxi Radicals blocks. Any
        // character in that range means a radical stands in the text layer where an ideograph was
        // printed.
        for (QChar c : text) QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(text));
    }

    // Exit code 1 covers requests that fail on the data or the templates; code 2 covers an unknown
    // kind or a wrong choice of output. message only has to appear somewhere in stderr.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString bill = QStringLiteral("SX.20260312-0001");
        QTest::newRow("unknown bill") << QStringList{"print", "SXCH", "SX.19990101-0001", "--pdf", "x.pdf"}
                                      << 1 << "单据不存在：SX.19990101-0001";
        // The home holds every shipped template; this row removes the sales-return one first.
        QTest::newRow("no template") << QStringList{"print", "SXTH", bill, "--pdf", "x.pdf"} << 1
                                     << "报表文件不存在";
        QTest::newRow("no such layout")
            << QStringList{"print", "SXCH", bill, "--template", "单三", "--pdf", "x.pdf"} << 1
            << "报表文件不存在";
        QTest::newRow("unknown kind")
            << QStringList{"print", "YSYF", bill, "--pdf", "x.pdf"} << 2 << "未知的单据类别";
        // With no output, or with both --pdf and --png, the message names --pdf.
        QTest::newRow("no output") << QStringList{"print", "SXCH", bill} << 2 << "--pdf";
        QTest::newRow("two outputs") << QStringList{"print", "SXCH", bill, "--pdf", "x.pdf", "--png", "x"}
                                     << 2 << "--pdf";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // The removal lasts for the rest of the run. The sales-return print in
        // shippedBillsReadBackAsPrinted still finds the template only because that slot is
        // declared, and so runs, earlier.
        if (QByteArray(QTest::currentDataTag()) == "no template")
            QFile::remove(home + QStringLiteral("/Reports/销售退货.fr3"));
        const Run r = ctl(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // A template that cannot be used is refused with its file and reason.
    void brokenTemplate() {
        // The layout's only band reads [从表.不存在]. The refusal must name the file and contain 不存在.
        QFile f(home + QStringLiteral("/Reports/销售出货单三.fr3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "<report version=\"1\"><band type=\"detailData\" height=\"5\"><text x=\"0\" y=\"0\" width=\"5\" "
            "height=\"5\">[从表.不存在]</text></band></report>");
        f.close();
        const Run r =
            ctl({QStringLiteral("print"), QStringLiteral("SXCH"), QStringLiteral("SX.20260312-0001"),
                 QStringLiteral("--template"), QStringLiteral("销售出货单三"), QStringLiteral("--pdf"),
                 tmp.filePath(QStringLiteral("x.pdf"))});
        // A template that cannot be used exits with 1, like the other data-level refusals.
        QCOMPARE(r.code, 1);
        QVERIFY2(
            r.err.contains(QStringLiteral("销售出货单三.fr3")) && r.err.contains(QStringLiteral("不存在")),
            qPrintable(r.err));
        // No PDF may be left behind when the template is refused.
        QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("x.pdf"))));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; all printing happens in the
// zorvanctl child.
QTEST_GUILESS_MAIN(TestZorvanctlPrint)
#include "tst_zorvanctl_print_sqlite.moc"
