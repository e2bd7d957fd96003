// Bills as JSON: a stored bill written out reads back as the same draft, and a file that cannot become
// a draft is refused with the place and the fault.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/BillFile.h"
#include "bills/BillJson.h"
#include "bills/Recount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::bills;

// All slots share one database. Bills saved by one slot stay for the next, so hostileFiles counts
// rows before and after a save rather than expecting empty tables.
class TestBillJson : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    // Declared after db, so it is destroyed before db (members go in reverse order of
    // declaration).
    std::unique_ptr<BillActions> actions;
    std::optional<Operator> admin;

private slots:
    // Runs once before the slots. The set must exist before BillActions is built over it, and
    // QVERIFY stops the whole case if there is no admin operator.
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        actions = std::make_unique<BillActions>(*db, zvbills::testNumbers(*db));
        admin = Operator::load(*db, QStringLiteral("admin"));
        QVERIFY(admin);
    }

    // Written out and read back, a bill saves as a bill with the same values: exact amounts (more
    // decimals than a double keeps at that size), texts, dates, flags and line numbers.
    void roundTrip() {
        BillDraft d = zvbills::draftOf(QStringLiteral("CKJH"),
                                       {QStringLiteral("unit=K002"), QStringLiteral("discount=0.0001")});
        // The line numbers 3 and 7 are not consecutive, so the check at the end shows that the
        // stored SH is kept as given, not renumbered.
        for (int i = 0; i < 2; ++i) {
            BillLine l;
            l.sh = i == 0 ? 3 : 7;
            l.values.setText(QStringLiteral("SpCode"), QStringLiteral("S00%1").arg(i + 1));
            // A name with a quote, a backslash and a slash, the characters a JSON writer must
            // escape, alongside non-ASCII text.
            l.values.setText(QStringLiteral("SpName"), QStringLiteral("商品\"引号\"\\斜杠/"));
            // 123456789012.3456 has 16 significant digits, one more than a double holds exactly.
            l.values.setMoney(QStringLiteral("SpQty"), zvbills::money(QStringLiteral("123456789012.3456")));
            l.values.setMoney(QStringLiteral("SpPrice"), zvbills::money(QStringLiteral("0.0001")));
            l.values.setMoney(QStringLiteral("JK"), zvbills::money(QStringLiteral("1")));
            l.values.setMoney(QStringLiteral("JKPrice"), zvbills::money(QStringLiteral("0.0001")));
            // 123456789012.3456 x 0.0001 = 12345678.90123456, which is 12345678.9012 at four
            // decimals. Two such lines give the BillMoney 24691357.8024 checked below.
            l.values.setMoney(QStringLiteral("SpMoney"), zvbills::money(QStringLiteral("12345678.9012")));
            d.lines << l;
        }
        // Setting an invoice number is what makes IsFp come out true in the JSON.
        d.header.setText(QStringLiteral("FpCode"), QStringLiteral("FP-1"));
        const ActionResult first = actions->add(*admin, QStringLiteral("CKJH"), d);
        QVERIFY2(first.ok(), qPrintable(first.text()));
        const auto stored = actions->repository().load(QStringLiteral("CKJH"), first.billCode);
        QVERIFY(stored);

        // Money columns come out as JSON strings, which is why the checks read them with toString.
        const QJsonObject json = billToJson(*stored);
        QCOMPARE(json.value(QStringLiteral("kind")).toString(), QStringLiteral("CKJH"));
        QCOMPARE(
            json.value(QStringLiteral("header")).toObject().value(QStringLiteral("BillMoney")).toString(),
            QStringLiteral("24691357.8024"));
        QCOMPARE(json.value(QStringLiteral("header")).toObject().value(QStringLiteral("IsFp")).toBool(),
                 true);
        const QJsonArray lines = json.value(QStringLiteral("lines")).toArray();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).toObject().value(QStringLiteral("SH")).toInt(), 7);
        QCOMPARE(lines.at(0).toObject().value(QStringLiteral("SpQty")).toString(),
                 QStringLiteral("123456789012.3456"));

        // The draft part of the stored bill (the columns the repository owns left out) saves again.
        QJsonObject header;
        // Only draft columns go back. BillMoney and IsFp are dropped and come back from the save,
        // which is why the copy's BillMoney is compared with the stored one.
        for (const char* c : {"dDate", "JhMan", "JhNote", "UnitCode", "TheUnit", "NotGetMoney", "FpCode"})
            header.insert(QString::fromLatin1(c),
                          json.value(QStringLiteral("header")).toObject().value(QString::fromLatin1(c)));
        QJsonArray back;
        for (const QJsonValue& v : lines) {
            QJsonObject l = v.toObject();
            l.remove(QStringLiteral("BillCode"));
            l.remove(QStringLiteral("IsSH"));
            l.remove(QStringLiteral("SHMan"));
            back.append(l);
        }
        const QByteArray file =
            QJsonDocument(QJsonObject{{QStringLiteral("header"), header}, {QStringLiteral("lines"), back}})
                .toJson();
        // draftFromJson takes the raw bytes and the kind, and throws BillJsonError when it refuses
        // a file.
        const BillDraft again = draftFromJson(*schema::billKindByCode(QStringLiteral("CKJH")), file);
        QCOMPARE(again.lines.size(), 2);
        QCOMPARE(again.lines.at(1).sh, 7);
        QCOMPARE(again.lines.at(0).values.text(QStringLiteral("SpName")),
                 QStringLiteral("商品\"引号\"\\斜杠/"));
        // The stored date survives the write and the read back unchanged.
        QCOMPARE(again.header.date(QStringLiteral("dDate")), QDate(2024, 3, 1));
        const ActionResult second = actions->add(*admin, QStringLiteral("CKJH"), again);
        QVERIFY2(second.ok(), qPrintable(second.text()));
        const auto copy = actions->repository().load(QStringLiteral("CKJH"), second.billCode);
        QCOMPARE(copy->header.money(QStringLiteral("BillMoney")),
                 stored->header.money(QStringLiteral("BillMoney")));
        QCOMPARE(copy->header.money(QStringLiteral("NotGetMoney")), zvbills::money(QStringLiteral("0.0001")));
        QCOMPARE(copy->lines.at(0).values.money(QStringLiteral("SpQty")),
                 zvbills::money(QStringLiteral("123456789012.3456")));
    }

    // A file that cannot become a draft names the place and the fault; nothing is guessed.
    void refusals_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        // Cut off after the first key, so the parser fails.
        QTest::newRow("not json") << QByteArray("{\"header\": ") << QStringLiteral("不是有效的 JSON");
        QTest::newRow("array") << QByteArray("[]") << QStringLiteral("最外层应为对象");
        // Without a header object there is nothing to read, even when lines are present.
        QTest::newRow("no header") << QByteArray("{\"lines\": []}") << QStringLiteral("header：缺少表头");
        QTest::newRow("unknown column") << QByteArray("{\"header\": {\"Bogus\": 1}}")
                                        << QStringLiteral("header.Bogus：表 CKJH 中没有这一列");
        QTest::newRow("bad amount") << QByteArray("{\"header\": {}, \"lines\": [{\"SpQty\": \"1.2.3\"}]}")
                                    << QStringLiteral("lines[0].SpQty：“1.2.3”不是有效的数字");
        // 1234567890.1234567 has 17 significant digits, two over the limit.
        QTest::newRow("too many digits")
            << QByteArray("{\"header\": {}, \"lines\": [{\"SpQty\": 1234567890.1234567}]}")
            << QStringLiteral("lines[0].SpQty：数字的有效位数超过 15 位");
        // February has no 30th, so the date is refused.
        QTest::newRow("bad date") << QByteArray("{\"header\": {\"dDate\": \"2024-02-30\"}}")
                                  << QStringLiteral("header.dDate：“2024-02-30”不是有效的日期");
        QTest::newRow("flag as text") << QByteArray("{\"header\": {\"IsFp\": \"yes\"}}")
                                      << QStringLiteral("header.IsFp：应为 true 或 false");
        // SH must be a positive whole number, so 1.5 is refused.
        QTest::newRow("line number") << QByteArray("{\"header\": {}, \"lines\": [{\"SH\": 1.5}]}")
                                     << QStringLiteral("lines[0].SH：行号应为正整数");
        QTest::newRow("lines not array")
            << QByteArray("{\"header\": {}, \"lines\": {}}") << QStringLiteral("lines：应为数组");
    }
    void refusals() {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        // Only BillJsonError is caught: any other exception escapes and fails the row. The message
        // only has to contain the expected text.
        try {
            draftFromJson(*schema::billKindByCode(QStringLiteral("CKJH")), file);
            QFAIL("accepted");
        } catch (const BillJsonError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    // A JSON number is taken as the file wrote it, never through a double: 0.1 is 0.1, 1000000 stays
    // 1000000 (not "1e+06"), and a number in a text column keeps its spelling.
    void numbersAsWritten() {
        // The numbers are written in the file as bare JSON numbers, not strings.
        const BillDraft d = draftFromJson(*schema::billKindByCode(QStringLiteral("CKJH")),
                                          QByteArray(R"({"header": {"NotGetMoney": 0.1}, "lines": [
                {"SpQty": 3, "SpPrice": 19.99, "SpCode": 1001},
                {"SpQty": 100000, "SpPrice": 1000000, "JK": 0.0001, "SpCode": 1.50},
                {"SpQty": 25000000, "SpPrice": -0.0001, "SpMoney": 922337203685477, "SH": 4}]})"));
        QCOMPARE(d.header.money(QStringLiteral("NotGetMoney")), zvbills::money(QStringLiteral("0.1")));
        const auto line = [&](int i, const char* column) {
            return d.lines.at(i).values.money(QString::fromLatin1(column)).toString();
        };
        QCOMPARE(line(0, "SpPrice"), QStringLiteral("19.99"));
        QCOMPARE(line(1, "SpQty"), QStringLiteral("100000"));
        QCOMPARE(line(1, "SpPrice"), QStringLiteral("1000000"));
        QCOMPARE(line(1, "JK"), QStringLiteral("0.0001"));
        QCOMPARE(line(2, "SpQty"), QStringLiteral("25000000"));
        QCOMPARE(line(2, "SpPrice"), QStringLiteral("-0.0001"));
        // A 15-digit whole number, the most significant digits the refusal test allows, read
        // without loss.
        QCOMPARE(line(2, "SpMoney"), QStringLiteral("922337203685477"));
        QCOMPARE(d.lines.at(0).values.text(QStringLiteral("SpCode")), QStringLiteral("1001"));
        // In a text column the trailing zero of 1.50 is kept as the file spelled it.
        QCOMPARE(d.lines.at(1).values.text(QStringLiteral("SpCode")), QStringLiteral("1.50"));
        QCOMPARE(d.lines.at(0).sh, 0);
        QCOMPARE(d.lines.at(2).sh, 4);
    }

    // Bill files as a web shop or a hostile sender might hand them in: each refused with the place
    // named, and nothing stored; the set stays consistent. The texts count in characters, as both
    // engines do: a note of exactly 255 characters, one of them outside the BMP, is stored whole.
    void hostileFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        // Builds a bill whose header always has JhMan and UnitCode. The header argument is spliced
        // in after them, so it starts with a comma. An empty lines argument gets one plain line.
        const auto bill = [](const QByteArray& header, const QByteArray& lines) {
            return R"({"header": {"JhMan": "张三", "UnitCode": "K002")" + header + R"(}, "lines": [)" +
                   (lines.isEmpty() ? QByteArray(R"({"SpCode": "S001", "SpQty": 1, "SpPrice": 2})") : lines) +
                   "]}";
        };
        // 256 characters, one over the 255 limit. In UTF-8 that is 768 bytes, so the refusal text
        // shows that the limit is counted in characters.
        const QByteArray longName = QString(256, u'张').toUtf8();
        const QByteArray longCode = QByteArray(256, 'S');
        // 254 BMP characters plus one outside the BMP make 255 characters. That is 256 UTF-16
        // units and 766 bytes, so only a count in code points lets it fit.
        const QByteArray fits = QString(254, u'注').toUtf8() + "\xF0\xA0\x80\x80";  // U+20000
        // The same value written as 1000000 is accepted in numbersAsWritten; only the exponent
        // form is refused.
        QTest::newRow("exponent") << bill("", R"({"SpCode": "S001", "SpQty": 1e+06, "SpPrice": 2})")
                                  << QStringLiteral("lines[0].SpQty：“1e+06”是指数形式的数字");
        QTest::newRow("escaped NUL") << bill(R"(, "JhNote": "a\u0000b")", "")
                                     << QStringLiteral("header.JhNote：文本中含有控制字符 U+0000");
        QTest::newRow("escaped ESC") << bill(", \"JhNote\": \"张\\u001b[31m三\"", "")
                                     << QStringLiteral("header.JhNote：文本中含有控制字符 U+001B");
        // The ESC byte sits raw in the JSON string here, not escaped, and is refused the same way.
        QTest::newRow("raw ESC") << bill("",
                                         "{\"SpCode\": \"S001\", \"SpName\": \"a\x1b[2Jb\", \"SpQty\": 1}")
                                 << QStringLiteral("lines[0].SpName：文本中含有控制字符 U+001B");
        QTest::newRow("newline escape") << bill(R"(, "FpCode": "a\nb")", "")
                                        << QStringLiteral("header.FpCode：文本中含有控制字符 U+000A");
        // C1 controls such as U+009B are refused as well as C0 ones.
        QTest::newRow("C1 CSI") << bill(R"(, "JhNote": "a\u009b2J")", "")
                                << QStringLiteral("header.JhNote：文本中含有控制字符 U+009B");
        // A bad key cannot be named by itself, so the place reads （键） instead.
        QTest::newRow("control in key") << bill(R"(, "Jh\u0007Note": "x")", "")
                                        << QStringLiteral("header.（键）：文本中含有控制字符 U+0007");
        QTest::newRow("lone high surrogate") << bill(R"(, "JhNote": "a\ud800b")", "")
                                             << QStringLiteral("header.JhNote：文本中有单独的代理码 \\ud800");
        QTest::newRow("lone low surrogate") << bill(R"(, "UnitMan": "\udc00")", "")
                                            << QStringLiteral("header.UnitMan：文本中有单独的代理码 \\udc00");
        // These bytes encode a surrogate code point directly, which UTF-8 does not allow, so the
        // text is refused as invalid UTF-8.
        QTest::newRow("encoded surrogate") << bill(", \"JhNote\": \"a\xED\xA0\x80\"", "")
                                           << QStringLiteral("header.JhNote：文本不是有效的 UTF-8");
        // Written out in full rather than through bill(), whose header already has JhMan and would
        // trip the duplicate-key refusal first.
        QTest::newRow("long handler")
            << QByteArray(R"({"header": {"UnitCode": "K002", "JhMan": ")" + longName + R"("}})")
            << QStringLiteral("header.JhMan：至多 255 个字符，文件中为 256 个");
        QTest::newRow("long code") << bill("", R"({"SpCode": ")" + longCode + R"(", "SpQty": 1})")
                                   << QStringLiteral("lines[0].SpCode：至多 255 个字符");
        QTest::newRow("long note in characters")
            << bill(", \"JhNote\": \"" + fits + "注\"", "")
            << QStringLiteral("header.JhNote：至多 255 个字符，文件中为 256 个");
        // Hour 24 is refused in both the space-separated and the T-separated forms.
        QTest::newRow("24:00") << bill(R"(, "dDate": "2024-12-31 24:00")", "")
                               << QStringLiteral("header.dDate：“2024-12-31 24:00”不是有效的日期");
        QTest::newRow("T24:00:00") << bill(R"(, "dDate": "2024-12-31T24:00:00")", "")
                                   << QStringLiteral("header.dDate：“2024-12-31T24:00:00”不是有效的日期");
        QTest::newRow("key twice") << bill(R"(, "JhMan": "李四")", "")
                                   << QStringLiteral("header.JhMan：此键在文件中出现了两次");
        // Keys are matched regardless of case, so jhman repeats JhMan. The same rule holds inside
        // lines and for the top-level keys.
        QTest::newRow("key twice, other case")
            << bill(R"(, "jhman": "李四")", "") << QStringLiteral("header.jhman：与前面的键“JhMan”重复");
        QTest::newRow("line key twice") << bill("", R"({"SpCode": "S001", "SpQty": 1, "spqty": 9})")
                                        << QStringLiteral("lines[0].spqty：与前面的键“SpQty”重复");
        QTest::newRow("header twice") << QByteArray(R"({"header": {}, "Header": {"JhMan": "x"}})")
                                      << QStringLiteral("Header：与前面的键“header”重复");
        // Fifteen digits pass the digit count (numbersAsWritten stores a 15-digit value), so this
        // one is refused by range, not by length.
        QTest::newRow("number too large")
            << bill("", R"({"SpCode": "S001", "SpQty": "999999999999999"})")
            << QStringLiteral("lines[0].SpQty：“999999999999999”超出数值的范围");
        // The price fits, but 900000000000000 x 2 for the discounted price does not, and the place
        // named is JKPrice.
        QTest::newRow("discounted price overflows")
            << bill("", R"({"SpCode": "S001", "SpQty": 1, "SpPrice": 900000000000000, "JK": 2})")
            << QStringLiteral("lines[0].JKPrice：单价与折扣之积超出金额的范围");
        QTest::newRow("amount overflows")
            << bill("", R"({"SpCode": "S001", "SpQty": 900000000000000, "SpPrice": 2, "JK": 1})")
            << QStringLiteral("lines[0].SpMoney：数量与折后单价之积超出金额的范围");
        // Each line's 500000000000000 fits. Their sum, 1000000000000000, does not, so the refusal
        // names the second line, where the total first overflows.
        QTest::newRow("total overflows")
            << bill("", R"({"SpCode": "S001", "SpQty": 1, "SpPrice": 500000000000000, "JK": 1},
                          {"SpCode": "S002", "SpQty": 1, "SpPrice": 500000000000000, "JK": 1})")
            << QStringLiteral("lines[1].SpMoney：加上这一行，单据的金额合计超出金额的范围");
        // The amount due is 100000000000000 - (-900000000000000) = 1000000000000000, out of range.
        QTest::newRow("amount due overflows")
            << bill(R"(, "NotGetMoney": "-900000000000000")",
                    R"({"SpCode": "S001", "SpQty": 1, "SpPrice": 100000000000000, "JK": 1})")
            << QStringLiteral("header.NotGetMoney：与单据金额 100000000000000 之差超出金额的范围");
        // 100000 opening brackets, with nothing to close them.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') << QStringLiteral("嵌套过深");
        // A valid object followed by a stray brace; the message gives the line and column where
        // the extra text starts.
        QTest::newRow("trailing text")
            << QByteArray("{\"header\": {}}\n}") << QStringLiteral("不是有效的 JSON（第 2 行第 1 列）");
        // An empty expectation marks the one row that must be stored.
        QTest::newRow("accepted: 255 characters") << bill(", \"JhNote\": \"" + fits + "\"", "") << QString();
    }
    void hostileFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        const schema::BillKind& kind = *schema::billKindByCode(QStringLiteral("CKJH"));
        const auto count = [&](const QString& table) {
            return db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
        };
        // Row counts taken before the save, so a refusal can be checked to have stored nothing.
        const qint64 bills = count(kind.headerTable), lines = count(kind.lineTable);
        BillContext ctx;
        ctx.db = db.get();
        ctx.actions = actions.get();
        ctx.op = *admin;
        const BillFileResult r = saveBillFile(ctx, kind.code, file, QDate(2024, 3, 1));
        if (expected.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.message));
            const auto stored = actions->repository().load(kind.code, r.billCode);
            QVERIFY(stored);
            const QString note = stored->header.text(QStringLiteral("JhNote"));
            // toUcs4 counts code points, so the character outside the BMP counts as one, giving
            // 255.
            QCOMPARE(note.toUcs4().size(), 255);
            QVERIFY(note.endsWith(QString::fromUcs4(U"\U00020000")));
        } else {
            QCOMPARE(r.status, BillFileResult::Status::Invalid);
            QVERIFY2(r.message.contains(expected), qPrintable(r.message));
            // Neither the header table nor the line table gained a row.
            QCOMPARE(count(kind.headerTable), bills);
            QCOMPARE(count(kind.lineTable), lines);
        }
        // Run after every row, whether it was stored or refused.
        QVERIFY(recount::checkInvariants(*db).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBillJson)
#include "tst_billjson_db.moc"
