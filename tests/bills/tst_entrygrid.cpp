// The entry grid as data: filling lines from the picker and from scans, the line arithmetic, deleting
// rows, Enter navigation and the save's checks, without widgets or a database.
#include "bills/EntryBill.h"
#include "bills/EntryGrid.h"
#include "bills/EntryKinds.h"

#include <QTest>

#include <stdexcept>

using namespace zv;
using namespace zv::bills;

namespace {

// Every literal passed here is a well-formed amount, so the parse result is unwrapped without a
// check.
Money m(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value();
}

// The name and note both carry the code, so any column shows which goods a row holds. The defaults
// make the two prices differ (outPrice 12, price 8), which lets a test tell which one a kind put
// into column 7.
GoodsChoice goods(const QString& code, const char* outPrice = "12", const char* price = "8") {
    GoodsChoice g;
    g.code = code;
    g.name = QStringLiteral("商品") + code;
    g.color = QStringLiteral("红");
    g.kg = QStringLiteral("L");
    g.dw = QStringLiteral("件");
    g.price = m(price);
    g.outPrice = m(outPrice);
    g.note = QStringLiteral("注") + code;
    return g;
}

// The result of entryKind is dereferenced without a check, so only codes that exist may be passed.
const EntryKind& kind(const char* code) {
    return *entryKind(QString::fromLatin1(code));
}

// A priced line: code, quantity, price, discount.
void line(EntryGrid& g, int row, const QString& code, const QString& qty, const QString& price,
          const QString& discount) {
    // Only columns 1, 2, 6, 7 and 8 are written. The discounted price (9) and amount (10) stay
    // empty until recalculate fills them.
    g.setText(row, 1, code);
    g.setText(row, 2, QStringLiteral("商品") + code);
    g.setText(row, 6, qty);
    g.setText(row, 7, price);
    g.setText(row, 8, discount);
}

}  // namespace

// Each private slot is a Qt Test case. A slot ending in _data supplies the rows that the slot of
// the same name reads with QFETCH.
class TestEntryGrid : public QObject {
    Q_OBJECT

private slots:
    // All four trade kinds share the 12-column layout. The form name is built from the kind code,
    // and every kind must carry each message and caption text.
    void kindsDescribeTheirForms() {
        for (const char* code : {"CKJH", "CKTH", "SXCH", "SXTH"}) {
            const EntryKind& k = kind(code);
            QCOMPARE(k.columnCount(), 12);
            QCOMPARE(k.formName, QStringLiteral("frm%1Bill").arg(QLatin1String(code)));
            QVERIFY(!k.partnerMissing.isEmpty() && !k.linesIncomplete.isEmpty());
            QVERIFY(!k.addCaption.isEmpty() && !k.editCaption.isEmpty() && !k.viewCaption.isEmpty());
        }
        // SXTH has its own title on the price column and maps its field names to columns 6 and 11.
        // A name that matches no column's field gives -1.
        QCOMPARE(kind("SXTH").columns.at(7).title, QStringLiteral("退价"));
        QCOMPARE(kind("SXTH").columnOfField(QStringLiteral("spqty")), 6);
        QCOMPARE(kind("SXTH").columnOfField(QStringLiteral("SpNote")), 11);
        QCOMPARE(kind("SXTH").columnOfField(QStringLiteral("BillCode")), -1);
        QCOMPARE(kind("CKTH").viewCaption, QStringLiteral("浏览采购退货单"));
        QCOMPARE(kind("CKJH").viewCaption, QStringLiteral("查看采购入库单"));
        // Only CKTH and SXCH set stockQuestion. CKJH and SXTH leave it false.
        QVERIFY(kind("CKTH").stockQuestion && kind("SXCH").stockQuestion);
        QVERIFY(!kind("CKJH").stockQuestion && !kind("SXTH").stockQuestion);
    }

    // One goods replaces the current row; several go to the first empty rows; a goods on another line
    // refuses the whole choice; a grid without room keeps what it placed and warns.
    void fillFromThePicker() {
        EntryGrid g(kind("SXCH"));
        const GoodsPricer sale = goodsPricer(kind("SXCH"), false, nullptr);
        // One chosen goods is placed on the current row, 3, and the fill reports that row back.
        GridFill f = g.fillFromPicker({goods("S1")}, 3, sale, m("0.95"));
        QCOMPARE(f.status, GridFill::Status::Filled);
        QCOMPARE(f.row, 3);
        // Columns 3 and 4 are not compared. The quantity starts at 1, the price is outPrice "12"
        // shown as "12.00", and the discount is the 0.95 passed in.
        QCOMPARE(QStringList({g.text(3, 1), g.text(3, 2), g.text(3, 5), g.text(3, 6), g.text(3, 7),
                              g.text(3, 8), g.text(3, 11)}),
                 QStringList({"S1", "商品S1", "件", "1", "12.00", "0.95", "注S1"}));

        // The same goods again on its own row replaces it; on another row it is refused.
        QCOMPARE(g.fillFromPicker({goods("S1", "13")}, 3, sale, m("1")).status, GridFill::Status::Filled);
        // Choosing S1 again from its own row overwrites that row, so the new outPrice 13 shows as
        // "13.00".
        QCOMPARE(g.text(3, 7), QStringLiteral("13.00"));
        // With row 1 current, S1 already sits on row 3. The fill is refused with a warning naming
        // the code, and row 1 stays untouched.
        f = g.fillFromPicker({goods("S1")}, 1, sale, m("1"));
        QCOMPARE(f.status, GridFill::Status::Duplicate);
        QCOMPARE(f.warning, QStringLiteral("表格中已存在相同编码的货品信息，请重新选择。编码：S1"));
        QVERIFY(g.isEmptyRow(1));
        // Several goods: rows 1 and 2 (the first empty ones), not the current row.
        f = g.fillFromPicker({goods("S2"), goods("S3")}, 3, sale, m("1"));
        // A choice of several goods ignores the current row and takes the first empty rows, which
        // here are 1 and 2.
        QCOMPARE(f.status, GridFill::Status::Filled);
        QCOMPARE(QStringList({g.code(1), g.code(2), g.code(3)}), QStringList({"S2", "S3", "S1"}));
        // Several goods including the current row's: the current row's goods would appear twice.
        QCOMPARE(g.fillFromPicker({goods("S1"), goods("S4")}, 3, sale, m("1")).status,
                 GridFill::Status::Duplicate);

        // Three goods, two empty rows left: two placed, a warning, nothing overwritten.
        for (int r = 4; r <= EntryGrid::kLines - 2; ++r) g.setText(r, 1, QStringLiteral("X%1").arg(r));
        // Rows 1–3 hold S2, S3 and S1, and rows 4–48 hold X codes, so only 49 and 50 are free. A
        // and B land there, and C is dropped (rowOf gives 0) with the grid-full warning. Row 1 is
        // not overwritten.
        f = g.fillFromPicker({goods("A"), goods("B"), goods("C")}, 1, sale, m("1"));
        QCOMPARE(f.status, GridFill::Status::Overflow);
        QCOMPARE(f.warning, entryText::kGridFull);
        QCOMPARE(g.code(49), QStringLiteral("A"));
        QCOMPARE(g.code(50), QStringLiteral("B"));
        QCOMPARE(g.rowOf(QStringLiteral("C")), 0);
        QCOMPARE(g.code(1), QStringLiteral("S2"));
    }

    // A price look-up that fails (the database gone in the middle) leaves the grid as it was: no row
    // cleared for the goods, no goods placed before the failing one.
    void failedPriceLeavesTheGrid() {
        EntryGrid g(kind("CKJH"));
        // Row 2 holds S7 before the failing fills. This is the row a single-goods fill with row 2
        // current would replace.
        line(g, 2, QStringLiteral("S7"), QStringLiteral("3"), QStringLiteral("4.00"), QStringLiteral("1"));
        // Rows 1–3 are snapshotted cell by cell so that every column can be compared after the
        // three throwing calls.
        const QList<QStringList> before = [&] {
            QList<QStringList> rows;
            for (int r = 1; r <= 3; ++r) {
                QStringList cells;
                for (int c = 0; c < g.columnCount(); ++c) cells << g.text(r, c);
                rows << cells;
            }
            return rows;
        }();
        // The pricer throws only for S2. In the first call S1 is priced before S2 fails, so any
        // partial write of S1 would show on row 1.
        const GoodsPricer failsOnS2 = [](const GoodsChoice& choice) -> Money {
            if (choice.code == QLatin1String("S2")) throw std::runtime_error("connection lost");
            return choice.price;
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 g.fillFromPicker({goods("S1"), goods("S2")}, 1, failsOnS2, m("1")));
        // The current row 2 must keep S7 even though this fill would replace it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, g.fillFromPicker({goods("S2")}, 2, failsOnS2, m("1")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, g.addScanned(goods("S2"), failsOnS2, m("1")));
        // All three failures must leave every snapshotted cell as it was, including the row 2
        // line.
        for (int r = 1; r <= 3; ++r)
            for (int c = 0; c < g.columnCount(); ++c) QCOMPARE(g.text(r, c), before.at(r - 1).at(c));
    }

    // The column 7 price by kind: purchase bills the purchase price (without IfCosPrice), sales bills
    // the sale price; shown in the price pattern as 折后价 is, unless the pattern would drop digits the
    // price has.
    void pricesByKind_data() {
        // priceSet is the display pattern for prices. "0.0" turns the purchase price 8 into "8.0".
        // With "0." the sale price 12.5 stays "12.5", because the pattern would otherwise drop its
        // decimal.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("priceSet");
        QTest::addColumn<QString>("price");
        QTest::newRow("CKJH") << "CKJH"
                              << "0.00"
                              << "8.00";
        QTest::newRow("CKTH, 0.0") << "CKTH"
                                   << "0.0"
                                   << "8.0";
        QTest::newRow("SXCH") << "SXCH"
                              << "0.00"
                              << "12.50";
        QTest::newRow("SXTH, more digits than the pattern") << "SXTH"
                                                            << "0."
                                                            << "12.5";
    }
    void pricesByKind() {
        QFETCH(QString, kind);
        QFETCH(QString, priceSet);
        QFETCH(QString, price);
        const EntryKind& k = *entryKind(kind);
        EntryFormats f;
        f.price = priceSet;
        EntryGrid g(k, f);
        // The picker and the scan must both give the same column 7 text. The discount is shown as
        // passed, "0.9", not padded to the price pattern.
        g.fillFromPicker({goods("S1", "12.5")}, 1, goodsPricer(k, false, nullptr), m("0.9"));
        QCOMPARE(g.text(1, 7), price);
        QCOMPARE(g.text(1, 8), QStringLiteral("0.9"));
        // clear empties the grid so the scan lands on row 1 again.
        g.clear();
        g.addScanned(goods("S1", "12.5"), goodsPricer(k, false, nullptr), m("1"));
        QCOMPARE(g.text(1, 7), price);
    }

    // Scanning the same goods three times gives one line of 3; a full grid never loses a line.
    void scans() {
        EntryGrid g(kind("CKJH"));
        const GoodsPricer purchase = goodsPricer(kind("CKJH"), false, nullptr);
        // Each further scan of S1 adds 1 to its existing line instead of opening a new one.
        for (int i = 0; i < 3; ++i) g.addScanned(goods("S1"), purchase, m("1"));
        QCOMPARE(g.goodsRows(), QList<int>{1});
        QCOMPARE(g.text(1, 6), QStringLiteral("3"));
        QCOMPARE(g.text(1, 11), QString());  // a scan fills no note
        // A quantity that does not parse counts as 0. The next scan reports Increased and leaves
        // "1".
        g.setText(1, 6, QStringLiteral("abc"));
        QCOMPARE(g.addScanned(goods("S1"), purchase, m("1")).status, GridFill::Status::Increased);
        QCOMPARE(g.text(1, 6), QStringLiteral("1"));

        // Rows 2–50 all get codes, so no row is free for a new goods.
        for (int r = 2; r <= EntryGrid::kLines; ++r) g.setText(r, 1, QStringLiteral("X%1").arg(r));
        // S9 is not in the grid and finds no room. It is reported as Overflow and placed nowhere,
        // and row 50 keeps X50.
        const GridFill f = g.addScanned(goods("S9"), purchase, m("1"));
        QCOMPARE(f.status, GridFill::Status::Overflow);
        QCOMPARE(f.warning, entryText::kGridFull);
        QCOMPARE(g.rowOf(QStringLiteral("S9")), 0);
        QCOMPARE(g.code(50), QStringLiteral("X50"));
    }

    // Column 9 is price × discount rounded to the price pattern. Column 10 is quantity × that
    // shown price, always with two decimals. Example: 10 × 0.333 = 3.33, then 3 × 3.33 = 9.99.
    void lineArithmetic_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("priceSet");
        QTest::addColumn<QString>("discounted");
        QTest::addColumn<QString>("amount");
        QTest::newRow("3 x 10 x 0.9") << "3"
                                      << "10"
                                      << "0.9"
                                      << "0.00"
                                      << "9.00"
                                      << "27.00";
        QTest::newRow("1 x 10 x 0.333") << "1"
                                        << "10"
                                        << "0.333"
                                        << "0.00"
                                        << "3.33"
                                        << "3.33";
        QTest::newRow("3 x 10 x 0.333: amount of the shown price") << "3"
                                                                   << "10"
                                                                   << "0.333"
                                                                   << "0.00"
                                                                   << "3.33"
                                                                   << "9.99";
        // 0.125 rounded to two decimals goes away from zero, giving 0.13.
        QTest::newRow("half away from zero") << "1"
                                             << "0.125"
                                             << "1"
                                             << "0.00"
                                             << "0.13"
                                             << "0.13";
        // The four-decimal pattern changes only the discounted price ("3.3300"). The amount stays
        // at two decimals, 9.99.
        QTest::newRow("four price decimals") << "3"
                                             << "10"
                                             << "0.333"
                                             << "0.0000"
                                             << "3.3300"
                                             << "9.99";
        // A negative quantity is allowed: -2 × 4.50 = -9.00.
        QTest::newRow("negative quantity") << "-2"
                                           << "4.5"
                                           << "1"
                                           << "0.00"
                                           << "4.50"
                                           << "-9.00";
        // The quantity "x" counts as 0 for the amount (0.00). The discounted price still shows
        // 10.00.
        QTest::newRow("text counts as 0 on screen") << "x"
                                                    << "10"
                                                    << "1"
                                                    << "0.00"
                                                    << "10.00"
                                                    << "0.00";
        // Beyond the range of amounts: nothing shown (the save names the line), no failure while typing.
        QTest::newRow("amount out of range") << "900000000000000"
                                             << "900000000000000"
                                             << "1"
                                             << "0.00"
                                             << ""
                                             << "";
    }
    void lineArithmetic() {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, priceSet);
        QFETCH(QString, discounted);
        QFETCH(QString, amount);
        // Formats are passed to recalculate, not to the constructor. Only the price pattern varies
        // per row.
        EntryGrid g(kind("SXCH"));
        line(g, 1, QStringLiteral("S1"), qty, price, discount);
        EntryFormats f;
        f.price = priceSet;
        g.recalculate(f);
        QCOMPARE(g.text(1, 9), discounted);
        QCOMPARE(g.text(1, 10), amount);
    }

    void totalsAndDue() {
        EntryGrid g(kind("CKJH"));
        line(g, 1, QStringLiteral("S1"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("0.9"));
        line(g, 2, QStringLiteral("S2"), QStringLiteral("1.5"), QStringLiteral("2"), QStringLiteral("1"));
        // Row 4 has a quantity but no price. Its 2 is left out of the quantity total, which is 3 +
        // 1.5 = 4.5. Row 3 is empty.
        line(g, 4, QStringLiteral("S3"), QStringLiteral("2"), QString(), QStringLiteral("1"));  // no price
        g.recalculate(EntryFormats{});
        const EntryGrid::Totals t = g.totals();
        QCOMPARE(t.quantity, m("4.5"));
        // The money total is 3 × 9.00 + 1.5 × 2.00 = 27 + 3 = 30.
        QCOMPARE(t.money, m("30"));
        // amountDue subtracts the parsed discount text, 30 − 2.5 = 27.5. Text that does not parse
        // subtracts nothing.
        QCOMPARE(amountDue(t.money, QStringLiteral("2.5")), m("27.5"));
        QCOMPARE(amountDue(t.money, QStringLiteral("abc")), m("30"));
    }

    // Deleting moves the following rows up with their line numbers; nothing else changes.
    void deleteClearCopy() {
        EntryGrid g(kind("SXTH"));
        for (int r = 1; r <= 5; ++r) line(g, r, QStringLiteral("S%1").arg(r), "1", "2", "1");
        // After row 2 is removed, rows 3–5 move up keeping their line numbers. Column 0 then reads
        // 1, 3, 4, 5, 6.
        g.removeRow(2);
        QCOMPARE(QStringList({g.text(1, 0), g.text(2, 0), g.text(3, 0), g.text(4, 0), g.text(5, 0)}),
                 QStringList({"1", "3", "4", "5", "6"}));
        QCOMPARE(g.code(2), QStringLiteral("S3"));
        // A blank row is appended at the bottom. Its number follows the previous last number 50,
        // so it reads 51.
        QCOMPARE(g.text(50, 0), QStringLiteral("51"));
        QVERIFY(g.isEmptyRow(50));

        // copyText puts the column titles on the first line and one tab-separated line per goods
        // row. Four goods rows remain after the deletion.
        const QStringList copied = g.copyText().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), 5);  // titles and four lines
        QVERIFY(copied.at(0).startsWith(QStringLiteral("商品编码\t商品名称\t")));
        QVERIFY(copied.at(1).startsWith(QStringLiteral("S1\t商品S1\t")));

        // Editing row 2's code clears the goods details taken from the old code, such as the name.
        // The typed quantity 1 is kept.
        g.codeEdited(2);
        QCOMPARE(g.text(2, 2), QString());
        QCOMPARE(g.text(2, 6), QStringLiteral("1"));

        // clear removes every goods and numbers the rows from 1 again.
        g.clear();
        QVERIFY(g.goodsRows().isEmpty());
        QCOMPARE(g.text(2, 0), QStringLiteral("2"));
    }

    // Each row gives a column group, the cell where Enter is pressed and whether saving is
    // allowed. It then gives the expected move and its target cell.
    void enterNavigation_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("mayS");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        using K = EnterMove::Kind;
        const int trade = int(EnterGroup::Trade);
        // In the trade group Enter goes 6 → 7 → 8 → 11, passing over the computed columns 9 and
        // 10. From 11 it moves to column 1 of the next row.
        QTest::newRow("trade 6") << trade << 4 << 6 << true << int(K::Cell) << 4 << 7;
        QTest::newRow("trade 7") << trade << 4 << 7 << true << int(K::Cell) << 4 << 8;
        QTest::newRow("trade 8 skips to the note") << trade << 4 << 8 << true << int(K::Cell) << 4 << 11;
        QTest::newRow("trade 11 next row") << trade << 4 << 11 << true << int(K::Cell) << 5 << 1;
        // On the last row, 50, Enter in column 11 saves when saving is allowed and otherwise stays
        // put.
        QTest::newRow("trade 11 last row saves") << trade << 50 << 11 << true << int(K::Save) << 50 << 11;
        QTest::newRow("trade last row without 保存") << trade << 50 << 11 << false << int(K::Stay) << 0 << 0;
        // Enter in the code column opens the picker, with column 6 (quantity) as the target.
        QTest::newRow("trade code column picks") << trade << 4 << 1 << true << int(K::Picker) << 4 << 6;
        QTest::newRow("trade name column") << trade << 4 << 2 << true << int(K::Stay) << 0 << 0;
        // The stock groups jump straight to column 9. Stock goes from 7, stock-take from 6.
        QTest::newRow("stock 7") << int(EnterGroup::Stock) << 2 << 7 << true << int(K::Cell) << 2 << 9;
        QTest::newRow("stock-take 6")
            << int(EnterGroup::StockTake) << 2 << 6 << true << int(K::Cell) << 2 << 9;
        QTest::newRow("cash 1 picks") << int(EnterGroup::Cash) << 3 << 1 << true << int(K::Picker) << 3 << 2;
        // In the settlement group the picker targets column 8. Column 8 leads to the note, 9, and
        // the note leads to the next row. Column 7 is read-only, so Enter stays.
        QTest::newRow("settlement 1 picks")
            << int(EnterGroup::Settlement) << 3 << 1 << true << int(K::Picker) << 3 << 8;
        QTest::newRow("settlement amount to note")
            << int(EnterGroup::Settlement) << 3 << 8 << true << int(K::Cell) << 3 << 9;
        QTest::newRow("settlement note next row")
            << int(EnterGroup::Settlement) << 3 << 9 << true << int(K::Cell) << 4 << 1;
        QTest::newRow("settlement read-only figure")
            << int(EnterGroup::Settlement) << 3 << 7 << true << int(K::Stay) << 0 << 0;
    }
    void enterNavigation() {
        QFETCH(int, group);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, mayS);
        QFETCH(int, kind);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        // enterMove is a pure function of the group, cell and save flag.
        const EnterMove mv = enterMove(EnterGroup(group), row, column, mayS);
        QCOMPARE(int(mv.kind), kind);
        // A Stay move carries no defined target, so the target is compared only for the other
        // kinds.
        if (mv.kind != EnterMove::Kind::Stay) {
            QCOMPARE(mv.row, toRow);
            QCOMPARE(mv.column, toColumn);
        }
    }

    // The save's checks in order, with each kind's texts; unparsable numbers and unknown goods refused
    // with the focus on their cell.
    void checks_data() {
        // breakIt names how to spoil an otherwise valid bill. "row=text" writes text into that
        // column of row 2. Header faults expect row and column 0. The message texts differ by
        // kind, down to punctuation.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("no number") << "CKJH"
                                   << "code"
                                   << "单据编号不能为空。" << 0 << 0;
        QTest::newRow("no handler") << "CKJH"
                                    << "handler"
                                    << "请选择经手人。" << 0 << 0;
        QTest::newRow("no supplier") << "CKJH"
                                     << "partner"
                                     << "请选择供应商。" << 0 << 0;
        QTest::newRow("no customer, sales return") << "SXTH"
                                                   << "partner"
                                                   << "请选择销退的客户名称。" << 0 << 0;
        // With no lines at all, the fault points at row 1, column 1.
        QTest::newRow("no lines") << "CKTH"
                                  << "nolines"
                                  << "表格中的商品资料填写不完整。如数量、单价等商品信息" << 1 << 1;
        QTest::newRow("blank price") << "SXCH"
                                     << "7="
                                     << "表格中的商品资料填写不完整。如：数量、单价等商品信息" << 2 << 7;
        // None of "1.2.3", "-", "." or "abc" parses as a quantity. Each is refused at row 2,
        // column 6.
        for (const char* bad : {"1.2.3", "-", ".", "abc"})
            QTest::newRow(qPrintable(QStringLiteral("quantity %1").arg(QLatin1String(bad))))
                << "CKJH" << QStringLiteral("6=") + QLatin1String(bad)
                << "表格中的商品资料填写不完整 如：数量、单价等商品信息。" << 2 << 6;
        QTest::newRow("unknown goods")
            << "SXTH"
            << "unknown"
            << "商品编码【ZZ】在商品资料中不存在，请重新选择该行的商品。" << 2 << 1;
        QTest::newRow("complete") << "SXCH"
                                  << ""
                                  << "" << 0 << 0;
    }
    void checks() {
        QFETCH(QString, kind);
        QFETCH(QString, breakIt);
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, column);
        const EntryKind& k = *entryKind(kind);
        EntryHeader h;
        // The header starts complete, so each spoiled field must be the first fault the check
        // reports.
        h.billCode = QStringLiteral("JH.20240301-00001");
        h.handler = QStringLiteral("张三");
        h.partner.code = QStringLiteral("K001");
        EntryGrid g(k);
        line(g, 1, QStringLiteral("S1"), "1", "2", "1");
        line(g, 2, QStringLiteral("S2"), "3", "10", "0.9");
        g.recalculate(EntryFormats{});
        // A bill number of only spaces counts as empty.
        if (breakIt == QLatin1String("code")) h.billCode = QStringLiteral("  ");
        if (breakIt == QLatin1String("handler")) h.handler.clear();
        if (breakIt == QLatin1String("partner")) h.partner.code.clear();
        if (breakIt == QLatin1String("nolines")) g.clear();
        if (breakIt == QLatin1String("unknown")) g.setText(2, 1, QStringLiteral("ZZ"));
        // For example, "6=abc" sets row 2 column 6 to "abc", and "7=" blanks the price.
        if (breakIt.contains(u'='))
            g.setText(2, breakIt.section(u'=', 0, 0).toInt(), breakIt.section(u'=', 1));
        // A code counts as known only if it starts with S, so ZZ is reported as unknown.
        const auto known = [](const QString& c) { return c.startsWith(u'S'); };
        const std::optional<CheckFault> fault = checkTradeBill(k, h, g, known);
        if (text.isEmpty()) {
            // When no fault is expected, any fault's text becomes the failure message.
            QVERIFY2(!fault, fault ? qPrintable(fault->text) : "");
            return;
        }
        QVERIFY(fault);
        QCOMPARE(fault->text, text);
        QCOMPARE(fault->row, row);
        QCOMPARE(fault->column, column);
    }

    // The draft stores exact values and leaves totals to the repository.
    void draftFromTheForm() {
        const EntryKind& k = kind("SXCH");
        EntryHeader h;
        h.billCode = QStringLiteral("SX.20240301-00001");
        h.date = QDate(2024, 3, 1);
        // The handler's surrounding spaces are trimmed in the draft.
        h.handler = QStringLiteral(" 张三 ");
        h.partner.code = QStringLiteral("K001");
        h.partner.name = QStringLiteral("客户)甲");  // a name with ")" stays whole
        // With the discount text unparsable, NotGetMoney comes out as a default Money.
        h.discountText = QStringLiteral("abc");
        EntryGrid g(k);
        line(g, 1, QStringLiteral("S1"), "3", "10", "0.333");
        line(g, 3, QStringLiteral("S2"), "1.25", "4", "1");
        // The second line keeps 7 from column 0 as its sh. The empty row 2 produces no line.
        g.setText(3, 0, QStringLiteral("7"));  // a line number kept from a loaded bill
        g.recalculate(EntryFormats{});
        const BillDraft d = tradeDraft(k, h, g, EntryFormats{});
        QCOMPARE(d.header.text(QStringLiteral("SXMan")), QStringLiteral("张三"));
        QCOMPARE(d.header.text(QStringLiteral("UnitCode")), QStringLiteral("K001"));
        QCOMPARE(d.header.text(QStringLiteral("TheUnit")), QStringLiteral("客户)甲"));
        QCOMPARE(d.header.money(QStringLiteral("NotGetMoney")), Money());
        // The header gets no BillMoney, so the bill total comes from elsewhere.
        QVERIFY(!d.header.has(QStringLiteral("BillMoney")));
        QCOMPARE(d.lines.size(), 2);
        QCOMPARE(d.lines.at(0).sh, 1);
        // The line stores the discounted price as shown (3.33), the amount 3 × 3.33 = 9.99, and
        // the discount unrounded (0.333).
        QCOMPARE(d.lines.at(0).values.money(QStringLiteral("JKPrice")), m("3.33"));
        QCOMPARE(d.lines.at(0).values.money(QStringLiteral("SpMoney")), m("9.99"));
        QCOMPARE(d.lines.at(0).values.money(QStringLiteral("JK")), m("0.333"));
        QCOMPARE(d.lines.at(1).sh, 7);
        QCOMPARE(d.lines.at(1).values.money(QStringLiteral("SpQty")), m("1.25"));
        // SpMoney is 1.25 × 4.00 = 5.
        QCOMPARE(d.lines.at(1).values.money(QStringLiteral("SpMoney")), m("5"));
    }
};

// The tests run without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestEntryGrid)
#include "tst_entrygrid.moc"
