// The opening receivables and payables: the input checks in their order, one opening amount per
// partner of either kind, rows that a receipt or payment line names kept as they are, numbers drawn
// again when taken, nothing posted to partners or fund accounts, and the rights of both modules.
#include "TestSupport.h"
#include "masterdata/FundAccounts.h"
#include "masterdata/OpeningBalances.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::masterdata;
using Status = OpeningResult::Status;

// Runs OpeningBalanceService against a fresh account set to check opening receivables and
// payables. initTestCase builds the schema, loads the admin operator, and seeds three partners and
// one fund account; balances() snapshots their amounts so each test can show they never move. init
// empties the opening table and both settling headers, so every test and data row starts without
// opening rows. Each test builds rows with opening() and passes them through one kind's
// checkInput, insert, update, remove and load. It reads the stored columns back with row() or
// scalar. Amounts read back at ten thousand units per one, so 1234.5 is stored as 12345000.
Q_DECLARE_METATYPE(zv::masterdata::OpeningKind)
Q_DECLARE_METATYPE(zv::masterdata::OpeningInput)

namespace {

// Builds a row of the given kind for partner unit that passes every input check. BillCode stays
// empty, and insert then draws a number itself, as onePerPartner relies on. value() assumes the
// amount text parses. The default 100 is the amount rightsWithheld expects to find unchanged.
OpeningBalance opening(OpeningKind kind, const QString& unit, const QString& amount = QStringLiteral("100")) {
    OpeningBalance r;
    r.kind = kind;
    r.dDate = QDate(2026, 1, 1);
    r.InMan = QStringLiteral("王五");
    r.UnitCode = unit;
    // The name is built from the untrimmed code. For " K1 ", addChangeDelete expects UnitCode K1
    // and the name with only its trailing blank gone.
    r.TheUnit = QStringLiteral("单位") + unit;
    r.BillMoney = Money::parse(amount).value();
    r.InNote = QStringLiteral("上年结转");
    return r;
}

// Gives the opposite kind, so a test can show that one kind's service neither loads nor removes
// the other kind's rows.
OpeningKind other(OpeningKind kind) {
    return kind == OpeningKind::Receivable ? OpeningKind::Payable : OpeningKind::Receivable;
}

}  // namespace

class TestOpeningBalances : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Opened in initTestCase and shared by every slot. It is declared after dir, so it is
    // destroyed before the temporary directory that holds its file.
    std::unique_ptr<Db> db;
    // Loaded once. Its name is overwritten so that the stored SHMan and OperMan columns can be
    // compared with a known value.
    std::optional<Operator> admin;

    // Returns the first `columns` values of the first result row as strings. When no row matches
    // it returns an empty list, so a comparison against an expected list fails visibly instead of
    // reading an invalid record.
    QStringList row(const QString& sql, const QVariantList& binds, int columns) {
        QSqlQuery q = db->exec(sql, binds);
        QStringList out;
        if (!q.next()) return out;
        for (int i = 0; i < columns; ++i) out << q.value(i).toString();
        return out;
    }

    // Everything this service must never move: the partners' advance balances and the fund accounts.
    QStringList balances() {
        QStringList out;
        QSqlQuery q =
            db->exec(QStringLiteral("SELECT CusCode, YsMoney, YfMoney FROM ZlCustom ORDER BY CusCode"));
        // One line per partner as code/receivable advance/payable advance, ordered by code so two
        // snapshots compare line by line. Seeded as 150000/20000.
        while (q.next())
            out << q.value(0).toString() + u'/' + q.value(1).toString() + u'/' + q.value(2).toString();
        // The fund account as current balance/initial balance, seeded as 70000/10000. Any posting
        // by the service would change one of these strings.
        q = db->exec(QStringLiteral("SELECT BankMoney, BankInitMoney FROM ZlBank"));
        while (q.next()) out << q.value(0).toString() + u'/' + q.value(1).toString();
        return out;
    }

    // An operator with the administrator's modules and one control of the module withheld.
    Operator operatorWithout(const QString& code, const QString& module, const QString& control) {
        // The user row comes first, with an empty password and UseState 1.
        db->exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) "
                                "VALUES (?, ?, '', 1)"),
                 {code, QStringLiteral("操作员") + code});
        // Copies every admin module row to the new user with CanPop forced to 1, so every right is
        // granted.
        db->exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, "
                                "ModuleChName, IfForm, CanPop) SELECT ?, MainKey, UpKey, ModuleEnName, "
                                "ModuleChName, IfForm, 1 FROM ZlUserModule WHERE UserCode = 'admin'"),
                 {code});
        // Adds one more row whose UpKey is the module's MainKey from ZlFunModule, named after the
        // control and with CanPop 0. This withholds only that control of that module.
        db->exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, "
                                "ModuleChName, IfForm, CanPop) SELECT ?, 990001, MainKey, ?, ?, 0, 0 "
                                "FROM ZlFunModule WHERE ModuleEnName = ?"),
                 {code, control, control, module});
        // Reads the rights just written back through Operator::load. The dereference assumes the
        // user row was found.
        return *Operator::load(*db, code);
    }

private slots:
    // Builds the database once for all slots. The partners get non-zero advances and the bank a
    // non-zero balance, so that a stray posting shows up in balances().
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
        admin = Operator::load(*db, QStringLiteral("admin"));
        QVERIFY(admin);
        // Set so that SHMan and OperMan written by the admin compare equal to a known name.
        admin->name = QStringLiteral("张三");
        for (const char* code : {"K1", "K2", "K3"})
            db->exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, YsMoney, YfMoney) "
                                    "VALUES (?, ?, 150000, 20000)"),
                     {QString::fromLatin1(code), QStringLiteral("客户") + QString::fromLatin1(code)});
        db->exec(
            QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMoney, BankInitMoney) "
                           "VALUES ('工行', '6222', 70000, 10000)"));
    }

    // Runs before each slot and each data row. Exact counts such as COUNT(*) = 1 in inputChecks
    // depend on the opening table being empty here.
    void init() {
        db->exec(QStringLiteral("DELETE FROM SXSK"));
        db->exec(QStringLiteral("DELETE FROM JHFK"));
        db->exec(QStringLiteral("DELETE FROM ZlInitMoney"));
    }

    // The checks stop at the first fault, in the dialog's order; an amount typed as a zero in any
    // form, or one that is not a number (read as 0), asks for the amount; a negative one is refused.
    void inputChecks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("man");
        QTest::addColumn<QString>("amount");  // "<blank>": no amount typed
        QTest::addColumn<QString>("said");
        // The input the service wants focused. None goes with an empty notice.
        QTest::addColumn<OpeningInput>("focus");
        using I = OpeningInput;
        // Each row gives the bill code, partner code, handler, amount text, the expected notice,
        // and the focus. An empty notice means the row passes every check.
        const auto row = [](const char* name, const char* code, const char* unit, const char* man,
                            const char* amount, const char* said, I focus) {
            QTest::newRow(name) << QString::fromUtf8(code) << QString::fromUtf8(unit)
                                << QString::fromUtf8(man) << QString::fromUtf8(amount)
                                << QString::fromUtf8(said) << focus;
        };
        // A blank code is reported first, although partner, handler and amount are all valid.
        row("no number", " ", "K1", "王五", "5", "单据编号不能为空。", I::Code);
        // With the partner blank, the blank handler and missing amount behind it go unreported:
        // only the first fault shows.
        row("no partner", "YS.1", " ", "", "<blank>", "往来单位名称不能为空。", I::Partner);
        row("no handler", "YS.1", "K1", " ", "<blank>", "经办人不能为空。", I::Handler);
        row("no amount", "YS.1", "K1", "王五", "<blank>", "期初金额不能为空。", I::Amount);
        row("0", "YS.1", "K1", "王五", "0", "请输入期初金额。", I::Amount);
        row("0.00", "YS.1", "K1", "王五", "0.00", "请输入期初金额。", I::Amount);
        // "1.2.3" fails to parse. inputChecks turns a failed parse into a zero Money, so the row
        // gets the zero message rather than the blank one.
        row("not a number", "YS.1", "K1", "王五", "1.2.3", "请输入期初金额。", I::Amount);
        row("negative", "YS.1", "K1", "王五", "-5", "期初金额不能小于零。", I::Amount);
        // The smallest positive amount passes.
        row("fine", "YS.1", "K1", "王五", "0.01", "", I::None);
    }
    void inputChecks() {
        QFETCH(QString, code);
        QFETCH(QString, unit);
        QFETCH(QString, man);
        QFETCH(QString, amount);
        QFETCH(QString, said);
        QFETCH(OpeningInput, focus);
        // The row starts valid, and only code, handler and amount are overwritten, so each data
        // row differs from a good row in the fields it names.
        OpeningBalance r = opening(OpeningKind::Receivable, unit);
        r.BillCode = code;
        r.InMan = man;
        // "<blank>" becomes no amount at all (nullopt). Any other text becomes its parsed Money,
        // or a zero Money when parsing fails.
        r.BillMoney = amount == QLatin1String("<blank>")
                          ? std::nullopt
                          : std::optional(Money::parse(amount).value_or(Money()));
        OpeningBalanceService service(*db, OpeningKind::Receivable);
        const OpeningResult check = service.checkInput(r);
        QCOMPARE(check.notice.text, said);
        QCOMPARE(check.focus, focus);
        // ok() must agree with the notice: true exactly when no text is given.
        QCOMPARE(check.ok(), said.isEmpty());
        // The insert repeats them, except that it draws a number when none is proposed: nothing
        // faulty is stored.
        const bool blankCode = code.trimmed().isEmpty();
        // Insert stores a row when checkInput passes, or when only the code was blank. For
        // example, "no number" has partner K1, a handler and amount 5, so insert draws a YS.
        // number and stores it.
        const bool storable = said.isEmpty() || blankCode;
        const OpeningResult stored = service.insert(*admin, r);
        QCOMPARE(stored.ok(), storable);
        if (!storable) QCOMPARE(stored.notice.text, said);
        if (blankCode) QVERIFY(stored.billCode.startsWith(QStringLiteral("YS.")));
        // init emptied the table, so the count is 1 for storable rows and 0 for all others.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlInitMoney")).toInt(), storable ? 1 : 0);
    }

    // What an add writes, a change rewrites (not InputDate or GetedMoney) and a delete removes, for
    // both kinds; no partner balance and no fund account moves.
    void addChangeDelete_data() {
        // The kind and the prefix its number series starts with.
        QTest::addColumn<OpeningKind>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("receivable") << OpeningKind::Receivable << "YS.";
        QTest::newRow("payable") << OpeningKind::Payable << "YF.";
    }
    void addChangeDelete() {
        QFETCH(OpeningKind, kind);
        QFETCH(QString, prefix);
        const QStringList before = balances();
        OpeningBalanceService service(*db, kind);
        OpeningBalance r = opening(kind, QStringLiteral(" K1 "), QStringLiteral("1234.5"));
        // On an empty table proposeCode gives the prefix, today's date as yyyyMMdd, and the
        // sequence -00001.
        r.BillCode = service.proposeCode();
        QCOMPARE(r.BillCode, prefix + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                 QStringLiteral("-00001"));
        const OpeningResult added = service.insert(*admin, r);
        QVERIFY(added.ok());
        QCOMPARE(added.billCode, r.BillCode);
        const QString columns = QStringLiteral(
            "SELECT BillType, InMan, UnitCode, TheUnit, BillMoney, GetedMoney, InNote, IsSH, SHMan, OperMan, "
            "InputDate FROM ZlInitMoney WHERE BillCode = ?");
        // takeLast removes InputDate. It must be filled but changes from run to run, so only its
        // presence is checked.
        QStringList stored = row(columns, {r.BillCode}, 11);
        QVERIFY(!stored.takeLast().isEmpty());
        // Expected: the kind's numeric value, the trimmed partner code, 1234.5 as 12345000,
        // nothing taken yet (0), IsSH 1, and the admin's name as both SHMan and OperMan.
        QCOMPARE(stored, (QStringList{QString::number(static_cast<int>(kind)), "王五", "K1", "单位 K1",
                                      "12345000", "0", "上年结转", "1", "张三", "张三"}));
        QCOMPARE(balances(), before);

        // The other kind's service does not see the row.
        OpeningBalanceService otherService(*db, other(kind));
        // The row exists, but a service of the other kind neither loads it nor finds it to remove.
        QVERIFY(!otherService.load(r.BillCode));
        QCOMPARE(otherService.remove(*admin, r.BillCode).status, Status::NotFound);

        // Writes a taken amount and a fixed input time directly so the update can be shown to keep
        // them. 50000 reads back as 5.
        db->exec(
            QStringLiteral("UPDATE ZlInitMoney SET GetedMoney = 50000, InputDate = '2020-01-01 08:00:00'"));
        // A copy of the admin under another name. After the update, SHMan and OperMan hold this
        // name, so both come from the operator passed to update.
        Operator lee = *admin;
        lee.name = QStringLiteral("李四");
        // Another partner, amount 99, an earlier date and an empty note: every column the update
        // should rewrite differs from the stored row.
        OpeningBalance changed = opening(kind, QStringLiteral("K2"), QStringLiteral("99"));
        changed.BillCode = r.BillCode;
        changed.dDate = QDate(2025, 12, 31);
        changed.InNote.clear();
        QVERIFY(service.update(lee, changed).ok());
        const std::optional<OpeningBalance> loaded = service.load(r.BillCode);
        QVERIFY(loaded);
        QCOMPARE(loaded->dDate, QDate(2025, 12, 31));
        // Partner code and name concatenated, so both are compared at once.
        QCOMPARE(loaded->UnitCode + loaded->TheUnit, QStringLiteral("K2单位K2"));
        QCOMPARE(loaded->BillMoney->toString(), QStringLiteral("99"));
        QCOMPARE(loaded->GetedMoney.toString(), QStringLiteral("5"));
        QCOMPARE(loaded->SHMan + loaded->OperMan, QStringLiteral("李四李四"));
        QVERIFY(loaded->IsSH && loaded->InNote.isEmpty());
        QCOMPARE(loaded->InputDate, QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        QCOMPARE(balances(), before);

        // Once removed, a second remove and an update of the same number report NotFound instead
        // of succeeding with no row touched.
        QVERIFY(service.remove(*admin, r.BillCode).ok());
        QVERIFY(!service.load(r.BillCode));
        QCOMPARE(service.remove(*admin, r.BillCode).status, Status::NotFound);
        QCOMPARE(service.update(*admin, changed).status, Status::NotFound);
        QCOMPARE(balances(), before);
    }

    // A partner has one opening amount, receivable or payable: a second one is refused at add, and a
    // change may not move a row onto a partner that has one; a row keeps its own partner.
    void onePerPartner_data() {
        // The kinds of the first and second opening row given to the same partner.
        QTest::addColumn<OpeningKind>("first");
        QTest::addColumn<OpeningKind>("second");
        QTest::newRow("receivable, then payable") << OpeningKind::Receivable << OpeningKind::Payable;
        QTest::newRow("payable, then receivable") << OpeningKind::Payable << OpeningKind::Receivable;
        // Two receivables are refused too: the rule is one row per partner, whatever the kind.
        QTest::newRow("two receivables") << OpeningKind::Receivable << OpeningKind::Receivable;
    }
    void onePerPartner() {
        QFETCH(OpeningKind, first);
        QFETCH(OpeningKind, second);
        // Two services, which may be of the same kind.
        OpeningBalanceService one(*db, first);
        OpeningBalanceService two(*db, second);
        QVERIFY(one.insert(*admin, opening(first, QStringLiteral("K1"))).ok());
        // The second row for K1 is refused with PartnerHasOne, its notice, and focus on the
        // partner input.
        const OpeningResult refused = two.insert(*admin, opening(second, QStringLiteral("K1")));
        QCOMPARE(refused.status, Status::PartnerHasOne);
        QCOMPARE(refused.notice.text, openingText::kPartnerHasOne);
        QCOMPARE(refused.focus, OpeningInput::Partner);

        const OpeningResult k2 = two.insert(*admin, opening(second, QStringLiteral("K2")));
        QVERIFY(k2.ok());
        OpeningBalance moved = opening(second, QStringLiteral("K1"), QStringLiteral("7"));
        moved.BillCode = k2.billCode;
        // Moving the K2 row onto K1 is refused. Keeping its own K2 passes, because the row does
        // not count against itself. Moving to the free K3 passes.
        QCOMPARE(two.update(*admin, moved).status, Status::PartnerHasOne);
        moved.UnitCode = QStringLiteral("K2");
        QVERIFY(two.update(*admin, moved).ok());
        moved.UnitCode = QStringLiteral("K3");
        QVERIFY(two.update(*admin, moved).ok());
        // Still two rows: the refused insert and the refused update stored nothing.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlInitMoney")).toInt(), 2);
        // The row kept its number, now names K3, and holds the amount 7 as 70000.
        QCOMPARE(row(QStringLiteral("SELECT UnitCode, BillMoney FROM ZlInitMoney WHERE BillCode = ?"),
                     {k2.billCode}, 2),
                 (QStringList{"K3", "70000"}));
    }

    // Once a receipt (receivable) or payment (payable) line names the row, audited or not, the row
    // is neither changed nor deleted; a line of the other table does not count.
    void keptWhileSettled_data() {
        // The kind under test, the settling bill header of that kind, and whether that bill is
        // audited.
        QTest::addColumn<OpeningKind>("kind");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("foreign");  // the other kind's settling bill
        QTest::addColumn<int>("audited");
        QTest::newRow("receipt, draft") << OpeningKind::Receivable << "SXSK"
                                        << "JHFK" << 0;
        QTest::newRow("receipt, audited") << OpeningKind::Receivable << "SXSK"
                                          << "JHFK" << 1;
        QTest::newRow("payment, draft") << OpeningKind::Payable << "JHFK"
                                        << "SXSK" << 0;
    }
    // First a line of the other kind's bill names the row, and the row can still be changed. Then
    // a line of the kind's own bill names it, and both edit and delete are refused.
    void keptWhileSettled() {
        QFETCH(OpeningKind, kind);
        QFETCH(QString, header);
        QFETCH(QString, foreign);
        QFETCH(int, audited);
        OpeningBalanceService service(*db, kind);
        const OpeningResult added = service.insert(*admin, opening(kind, QStringLiteral("K1")));
        QVERIFY(added.ok());
        const QString code = added.billCode;
        // A line of the other kind's bill naming the number changes nothing.
        db->exec(QStringLiteral("INSERT INTO %1 (BillCode, BankID, IsSH) VALUES ('X-2', 0, 0)").arg(foreign));
        db->exec(
            QStringLiteral("INSERT INTO %1_2 (BillCode, SH, BusBillCode) VALUES ('X-2', 1, ?)").arg(foreign),
            {code});
        OpeningBalance changed = opening(kind, QStringLiteral("K1"), QStringLiteral("5"));
        changed.BillCode = code;
        QVERIFY(service.update(*admin, changed).ok());

        // A header of the kind's own table, with IsSH taken from the data row, and a line naming
        // the row. The refusal must not depend on IsSH.
        db->exec(QStringLiteral("INSERT INTO %1 (BillCode, BankID, IsSH) VALUES ('X-1', 0, ?)").arg(header),
                 {audited});
        db->exec(
            QStringLiteral("INSERT INTO %1_2 (BillCode, SH, BusBillCode) VALUES ('X-1', 1, ?)").arg(header),
            {code});
        // The amount changes to 6 so that a wrongly accepted update would be visible. The load
        // after the refusal still reads 5.
        changed.BillMoney = Money::parse(QStringLiteral("6")).value();
        const OpeningResult edit = service.update(*admin, changed);
        const OpeningResult del = service.remove(*admin, code);
        QCOMPARE(edit.status, Status::Referenced);
        QCOMPARE(del.status, Status::Referenced);
        // The notice names the sales receipt module for receivables and the purchase payment
        // module for payables, with the change or delete wording in front.
        const bool in = kind == OpeningKind::Receivable;
        QCOMPARE(edit.notice.text,
                 in ? QStringLiteral("不能修改，原因：在销售收款单管理中已有本单据的收款记录")
                    : QStringLiteral("不能修改，原因：在采购付款单管理中已有本单据的付款记录"));
        QCOMPARE(del.notice.text,
                 in ? QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录")
                    : QStringLiteral("不能删除，原因：在采购付款单管理中已有本单据的付款记录"));
        QCOMPARE(service.load(code)->BillMoney->toString(), QStringLiteral("5"));
        // The page's own delete refuses the same way.
        QVERIFY(recordInUse(*db, openingListPage(kind), code));
    }

    // A proposed number that another workstation stored meanwhile is replaced by the next free one;
    // a proposal of the other kind's series is not taken over.
    void numberDrawnAgain() {
        // Services for both series, on an empty table.
        OpeningBalanceService ys(*db, OpeningKind::Receivable);
        OpeningBalanceService yf(*db, OpeningKind::Payable);
        // Taken before any insert, so the proposal ends in 00001.
        const QString proposal = ys.proposeCode();
        QVERIFY(yf.proposeCode().startsWith(QStringLiteral("YF.")));
        OpeningBalance elsewhere = opening(OpeningKind::Receivable, QStringLiteral("K1"));
        elsewhere.BillCode = proposal;
        // Stands for another workstation: the first insert keeps the proposal as given.
        QCOMPARE(ys.insert(*admin, elsewhere).billCode, proposal);

        OpeningBalance mine = opening(OpeningKind::Receivable, QStringLiteral("K2"));
        mine.BillCode = proposal;
        // The proposal is now taken, so insert draws the next free number, e.g. one ending in
        // 00001 becomes one ending in 00002. The expected value replaces the last character, which
        // holds while the sequence stays below 10.
        const OpeningResult stored = ys.insert(*admin, mine);
        QVERIFY(stored.ok());
        QCOMPARE(stored.billCode, proposal.left(proposal.size() - 1) + u'2');

        OpeningBalance crossed = opening(OpeningKind::Payable, QStringLiteral("K3"));
        // A payable row carrying a receivable proposal. The payable service replaces it with a YF.
        // number and stores BillType 2.
        crossed.BillCode = ys.proposeCode();
        const OpeningResult payable = yf.insert(*admin, crossed);
        QVERIFY(payable.ok());
        QVERIFY(payable.billCode.startsWith(QStringLiteral("YF.")));
        QCOMPARE(
            row(QStringLiteral("SELECT BillType FROM ZlInitMoney WHERE BillCode = ?"), {payable.billCode}, 1),
            QStringList{"2"});
    }

    // The list pages show one kind each, with exact sums of both amounts.
    void pagesListOneKind() {
        OpeningBalanceService ys(*db, OpeningKind::Receivable);
        OpeningBalanceService yf(*db, OpeningKind::Payable);
        // 0.1 and 0.2 must add to exactly 0.3, which Money's fixed scale gives where binary
        // floating point would not.
        QVERIFY(ys.insert(*admin, opening(OpeningKind::Receivable, QStringLiteral("K1"), "0.1")).ok());
        QVERIFY(ys.insert(*admin, opening(OpeningKind::Receivable, QStringLiteral("K2"), "0.2")).ok());
        QVERIFY(yf.insert(*admin, opening(OpeningKind::Payable, QStringLiteral("K3"), "1000")).ok());
        // The page's own query for one kind. It counts only the two receivable rows, not the
        // payable one.
        const Select receivables = openingListPage(OpeningKind::Receivable).select(db->dialect());
        QCOMPARE(receivables.count(*db), qint64(2));
        const QList<Money> sums =
            receivables.sums(*db, {QStringLiteral("BillMoney"), QStringLiteral("GetedMoney")});
        QCOMPARE(sums.value(0).toString(), QStringLiteral("0.3"));
        // GetedMoney sums to 0, because nothing has been received against these rows.
        QCOMPARE(sums.value(1).toString(), QStringLiteral("0"));
        QCOMPARE(openingListPage(OpeningKind::Payable).select(db->dialect()).count(*db), qint64(1));
    }

    // Every write asks the kind's right; a refusal changes nothing, and the other module's right does
    // not stand in for it.
    void rightsWithheld_data() {
        // The control whose right is withheld: one per write command.
        QTest::addColumn<QString>("control");
        QTest::newRow("add") << "btnAdd";
        QTest::newRow("change") << "btnMod";
        QTest::newRow("delete") << "btnDel";
    }
    void rightsWithheld() {
        QFETCH(QString, control);
        OpeningBalanceService ys(*db, OpeningKind::Receivable);
        OpeningBalanceService yf(*db, OpeningKind::Payable);
        // The operator lacks only this control of the receivable module. ys.module() supplies the
        // module name that operatorWithout looks up in ZlFunModule.
        const Operator op = operatorWithout(QStringLiteral("u") + control, ys.module(), control);
        OpeningBalance r = opening(OpeningKind::Receivable, QStringLiteral("K1"));
        // The admin stores one row of each kind first, so update and remove have something to act
        // on.
        r.BillCode = ys.insert(*admin, r).billCode;
        OpeningBalance p = opening(OpeningKind::Payable, QStringLiteral("K2"));
        p.BillCode = yf.insert(*admin, p).billCode;
        // Both rows now carry amount 3 in memory. A wrongly accepted update of r would show as 3
        // instead of the stored 100.
        r.BillMoney = p.BillMoney = Money::parse(QStringLiteral("3")).value();

        // Runs the write that matches the withheld control: add a new row for K3, update r, or
        // remove r.
        const OpeningResult result =
            control == QLatin1String("btnAdd")
                ? ys.insert(op, opening(OpeningKind::Receivable, QStringLiteral("K3")))
            : control == QLatin1String("btnMod") ? ys.update(op, r)
                                                 : ys.remove(op, r.BillCode);
        QCOMPARE(result.status, Status::RightWithheld);
        QCOMPARE(result.notice.text, recordText::kRightWithheld);
        // Still the two admin rows, with r's amount unchanged: a refused write stores nothing.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ZlInitMoney")).toInt(), 2);
        QCOMPARE(ys.load(r.BillCode)->BillMoney->toString(), QStringLiteral("100"));
        // The payables stay open to him.
        QVERIFY(yf.update(op, p).ok());
    }
};

// Builds the application object and runs the private slots in declared order. The moc include is
// needed because the QObject class is declared in this .cpp file.
QTEST_MAIN(TestOpeningBalances)
#include "tst_openingbalances_db.moc"
