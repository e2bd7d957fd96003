// The partner service: the dialog's checks in their order, insert and update with their columns, delete
// refused while a bill, an advance bill or an opening balance names the partner or its advance balances
// are not zero, and the code change that moves every reference in one transaction.
#include "TestSupport.h"
#include "masterdata/Goods.h"
#include "masterdata/Partners.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::masterdata;
using Status = PartnerResult::Status;

Q_DECLARE_METATYPE(zv::masterdata::PartnerInput)
Q_DECLARE_METATYPE(zv::masterdata::PartnerRecord)

namespace {

// The two partners that init recreates before every test. This code is the only stored code
// starting with "K", so the automatic code drawn in insertAndUpdateWriteTheirColumns comes out as
// K00002.
const QString kShop = QStringLiteral("K00001");
// A code that does not start with "K", so it plays no part in drawing the automatic code.
const QString kMill = QStringLiteral("G-01");

// The tables naming a partner and the column they name it by.
const QList<QPair<QString, QString>> kReferences = {
    {"CKJH", "UnitCode"},     {"CKTH", "UnitCode"},        {"SXCH", "UnitCode"},
    {"SXTH", "UnitCode"},     {"JHFK", "UnitCode"},        {"SXSK", "UnitCode"},
    {"YSYFMoney", "CusCode"}, {"ZlInitMoney", "UnitCode"}, {"ZlCustom", "CusCode"},
};

// Builds a record with a state, a type and a discount of "1" already filled in, so the checks that
// follow the code and name pass. Callers can leave the name empty to reach the name check.
PartnerRecord record(const QString& code, const QString& name) {
    PartnerRecord r;
    r.CusCode = code;
    r.CusName = name;
    r.CusState = QStringLiteral("启用");
    r.CusType = QStringLiteral("客户");
    r.CusPrice = QStringLiteral("1");
    return r;
}

// An operator with every right of the administrator except the listed controls of the partner module.
void addOperator(Db& db, const QString& code, const QStringList& withheld) {
    // The operator gets an empty password and UseState 1, beside the administrator loaded in
    // initTestCase.
    db.exec(QStringLiteral(
                "INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) VALUES (?, ?, '', 1)"),
            {code, code});
    // Copies each module row the administrator has, with CanPop forced to 1 whatever the
    // administrator's own value is. The new operator therefore starts with every one of those
    // rights granted.
    db.exec(QStringLiteral(
                "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, "
                "CanPop) SELECT ?, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 1 FROM ZlUserModule "
                "WHERE UserCode = 'admin'"),
            {code});
    // Only rows whose UpKey is the partner module's MainKey are withheld, so a control with the
    // same English name under another module keeps its right.
    for (const QString& control : withheld)
        db.exec(
            QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = ? AND ModuleEnName = ? AND "
                           "UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmCustom')"),
            {code, control});
}

}  // namespace

// All slots share one database, which is opened once in initTestCase. The init slot resets the
// partner and reference rows before each test, so every test starts from the same two partners.
class TestPartners : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Members are destroyed in reverse declaration order. The service built on *db goes first,
    // then the database, then the temporary directory that holds it.
    std::unique_ptr<Db> db;
    std::unique_ptr<PartnerService> partners;
    std::optional<Operator> admin;
    // Queued answers (yesNo, inputs) are consumed by the service, and every message it shows is
    // recorded in messages. init clears all of these, so no answer carries over between tests.
    ScriptedPrompter prompter;

    // Writes the row directly, bypassing the service, with zero advance balances and 10000 in
    // CusPrice. This is the same stored value blankDiscountBecomesOne expects for a discount of 1.
    void addPartner(const QString& code, const QString& name) {
        db->exec(
            QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, CusType, YsMoney, YfMoney, "
                           "CusPrice) VALUES (?, ?, ?, ?, 0, 0, 10000)"),
            {code, name, QStringLiteral("启用"), QStringLiteral("客户")});
    }

    // A row of the table naming the partner.
    void addReference(const QString& table, const QString& column, const QString& billCode,
                      const QString& code) {
        // Table and column are spliced in with arg because placeholders can bind only values, not
        // identifiers. Callers pass names taken from kReferences.
        db->exec(QStringLiteral("INSERT INTO %1 (BillCode, %2) VALUES (?, ?)").arg(table, column),
                 {billCode, code});
    }

    // Every row of every table naming partners, as text.
    QStringList snapshot() {
        // Each entry reads "table|key|code". The code column is compared as plain text, so any
        // moved or lost reference shows up as a changed entry.
        QStringList out;
        for (const auto& [table, column] : kReferences) {
            // ZlCustom rows are keyed by name because their code column is the very value a code
            // change rewrites. Every other table is keyed by its BillCode.
            const QString key =
                table == QLatin1String("ZlCustom") ? QStringLiteral("CusName") : QStringLiteral("BillCode");
            QSqlQuery q = db->exec(QStringLiteral("SELECT %1, %2 FROM %3").arg(key, column, table));
            while (q.next()) out << table + u'|' + q.value(0).toString() + u'|' + q.value(1).toString();
        }
        // Sorting makes two snapshots comparable whatever order the tables or the database return
        // rows in.
        out.sort();
        return out;
    }

private slots:
    // Runs once before all tests. The schema must exist before the service is built, and the fresh
    // account set must already contain an admin operator, which QVERIFY checks.
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
        partners = std::make_unique<PartnerService>(*db);
        admin = Operator::load(*db, QStringLiteral("admin"));
        QVERIFY(admin);
    }

    void init() {
        // kReferences includes ZlCustom, so this also deletes every partner, including those left
        // by earlier tests. The two partners are then added back.
        for (const auto& [table, column] : kReferences) db->exec(QStringLiteral("DELETE FROM %1").arg(table));
        addPartner(kShop, QStringLiteral("小店"));
        addPartner(kMill, QStringLiteral("工厂"));
        prompter.clear();
    }

    // The checks run in a fixed order; each failure ends the check with its own input focused.
    void checkInputOrderAndFocus_data() {
        // Each row gives the record, the mode, whether codes are automatic, the yes/no answers as
        // a string of Y and N, and the expected result, focus and messages.
        QTest::addColumn<PartnerRecord>("r");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("autoCode");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<PartnerInput>("focus");
        QTest::addColumn<QStringList>("messages");

        // Only the code is set, and it is a single space. All inputs are blank, yet the code
        // message alone is shown, so a whitespace-only code counts as empty and the check stops at
        // the first failure.
        PartnerRecord blank;
        blank.CusCode = QStringLiteral(" ");
        QTest::newRow("all blank: code first") << blank << true << false << "" << false << PartnerInput::Code
                                               << QStringList{"W:往来单位编码不能为空。"};
        // A ")" in the code is refused with its own warning and the focus on Code.
        PartnerRecord r = record(QStringLiteral("K)1"), QString());
        QTest::newRow("code with )") << r << true << false << "" << false << PartnerInput::Code
                                     << QStringList{"W:编码中不能含有“)”。"};
        // Both name and state are empty and only the name is reported, which proves the name is
        // checked before the state.
        r = record(QStringLiteral("N1"), QString());
        r.CusState.clear();
        QTest::newRow("name before state") << r << true << false << "" << false << PartnerInput::Name
                                           << QStringList{"W:往来单位名称不能为空。"};
        // Filling in the name lets the same record reach the still-empty state.
        r.CusName = QStringLiteral("新");
        QTest::newRow("state") << r << true << false << "" << false << PartnerInput::State
                               << QStringList{"W:使用状态不能为空。"};
        r = record(QStringLiteral("N1"), QStringLiteral("新"));
        // A string with two dots is not a number, so the discount check refuses it.
        r.CusPrice = QStringLiteral("0.9.1");
        QTest::newRow("discount not a number") << r << true << false << "" << false << PartnerInput::Discount
                                               << QStringList{"W:商品折扣必须是一个数字。"};
        // kShop's code already exists, so an add with a typed code is refused at the code input.
        r = record(kShop, QStringLiteral("新"));
        QTest::newRow("typed code taken on add") << r << true << false << "" << false << PartnerInput::Code
                                                 << QStringList{"W:系统已存在相同的往来单位名称，重新录入。"};
        // With automatic codes the shown code is not checked on add, since insert draws a fresh
        // one when saving.
        QTest::newRow("shown code on add with automatic codes")
            << r << true << true << "" << true << PartnerInput::None << QStringList{};
        // In modify mode the record's own existing code is not a clash.
        QTest::newRow("own code on modify")
            << r << false << false << "" << true << PartnerInput::None << QStringList{};
        // Setting the state to 停用 makes the check ask a question. Answering N fails the check with
        // no input focused, and answering Y lets it pass; both rows record the same question.
        r.CusState = QStringLiteral("停用");
        const QString stop =
            QStringLiteral("Q:是否要停用该往来单位信息？停用后在业务单据中将不能使用本信息，继续吗？");
        QTest::newRow("stopping, No")
            << r << false << false << "N" << false << PartnerInput::None << QStringList{stop};
        QTest::newRow("stopping, Yes")
            << r << false << false << "Y" << true << PartnerInput::None << QStringList{stop};
    }

    void checkInputOrderAndFocus() {
        QFETCH(PartnerRecord, r);
        QFETCH(bool, add);
        QFETCH(bool, autoCode);
        QFETCH(QString, answers);
        QFETCH(bool, ok);
        QFETCH(PartnerInput, focus);
        QFETCH(QStringList, messages);
        // Each character of the answers string queues one yes/no reply in order: Y means yes,
        // anything else means no.
        for (QChar a : answers) prompter.yesNo.push_back(a == u'Y');
        const PartnerCheck c =
            partners->checkInput(r, add ? PartnerMode::Add : PartnerMode::Modify, autoCode, prompter);
        QCOMPARE(c.ok, ok);
        QCOMPARE(c.focus, focus);
        // Messages are rebuilt with a "Q:" prefix for questions and "W:" for every other kind,
        // matching the expected lists.
        QStringList said;
        for (const auto& m : prompter.messages)
            said << (m.kind == ScriptedPrompter::Kind::Question ? QStringLiteral("Q:")
                                                                : QStringLiteral("W:")) +
                        m.text;
        QCOMPARE(said, messages);
    }

    // A blank discount becomes 1 and is stored so.
    void blankDiscountBecomesOne() {
        PartnerRecord r = record(QStringLiteral("N1"), QStringLiteral("新"));
        r.CusPrice = QStringLiteral("  ");
        // checkInput writes the default back into the record it is given, which is why r.CusPrice
        // is "1" afterwards.
        QVERIFY(partners->checkInput(r, PartnerMode::Add, false, prompter).ok);
        QCOMPARE(r.CusPrice, QStringLiteral("1"));
        // Emptying the discount again shows that insert applies the same default without
        // checkInput being called first.
        r.CusPrice.clear();
        QVERIFY(partners->insert(*admin, r, false).ok());
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT CusPrice FROM ZlCustom WHERE CusCode = 'N1'")).toLongLong(),
            10000);
    }

    // The automatic code is drawn at saving time, past the largest stored "K" code; the row gets every
    // typed column, zero balances and the operator.
    void insertAndUpdateWriteTheirColumns() {
        // The name carries surrounding spaces and the code "shown", both to be discarded. The
        // stored name is trimmed, and with automatic codes the code is replaced by a drawn one.
        PartnerRecord r = record(QStringLiteral("shown"), QStringLiteral(" 供货商 "));
        r.CusType = QStringLiteral("供应商");
        r.CusPrice = QStringLiteral("0.85");
        r.CusBank = QStringLiteral("银行");
        r.IMCode = QStringLiteral("GHS");
        const PartnerResult in = partners->insert(*admin, r, true);
        QVERIFY2(in.ok(), qPrintable(in.notice.text));
        // The largest stored "K" code is K00001 (G-01 does not count), so the next drawn code is
        // K00002.
        QCOMPARE(in.code, QStringLiteral("K00002"));
        std::optional<PartnerRecord> stored = partners->load(in.code);
        QVERIFY(stored);
        QCOMPARE(stored->CusName, QStringLiteral("供货商"));
        QCOMPARE(stored->CusType, QStringLiteral("供应商"));
        QCOMPARE(stored->CusPrice, QStringLiteral("0.85"));
        QCOMPARE(stored->CusBank, QStringLiteral("银行"));
        QCOMPARE(stored->IMCode, QStringLiteral("GHS"));
        // OperMan holds the name of the operator passed to insert.
        QCOMPARE(db->scalar(QStringLiteral("SELECT OperMan FROM ZlCustom WHERE CusCode = ?"), {in.code})
                     .toString(),
                 admin->name);

        // The balances are the settlement bills' and stay through an update.
        db->exec(QStringLiteral("UPDATE ZlCustom SET YsMoney = 50000, InputDate = '2020-01-02 03:04:05' "
                                "WHERE CusCode = ?"),
                 {in.code});
        // The update is built from the loaded record, so any column update does not write keeps
        // the 50000 balance and the input date set directly above.
        stored->CusName = QStringLiteral("改名");
        stored->CusType = QStringLiteral("其它");
        QVERIFY(partners->update(*admin, *stored).ok());
        QSqlQuery q = db->exec(
            QStringLiteral("SELECT CusName, CusType, YsMoney, InputDate FROM ZlCustom WHERE CusCode = ?"),
            {in.code});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("改名"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("其它"));
        QCOMPARE(q.value(2).toLongLong(), 50000);
        // Only the date part is compared, because the database may return the stored time in a
        // different text form.
        QVERIFY(q.value(3).toString().startsWith(QStringLiteral("2020-01-02")));

        // Without automatic codes, insert refuses an existing code. update refuses a code that has
        // no row.
        QCOMPARE(partners->insert(*admin, record(kMill, QStringLiteral("x")), false).status,
                 Status::CodeTaken);
        QCOMPARE(partners->update(*admin, record(QStringLiteral("NONE"), QStringLiteral("x"))).status,
                 Status::NotFound);
    }

    // Anything naming the partner keeps it, and so do advance balances left on it.
    void deleteRefusedWhileNamed_data() {
        // One row per reference table other than ZlCustom, plus two rows for nonzero advance
        // balances on the partner's own row.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const auto& [table, column] : kReferences)
            if (table != QLatin1String("ZlCustom")) QTest::newRow(qPrintable(table)) << table << column;
        QTest::newRow("advance receipts left") << "ZlCustom"
                                               << "YsMoney";
        QTest::newRow("advance payments left") << "ZlCustom"
                                               << "YfMoney";
    }

    void deleteRefusedWhileNamed() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        // A balance of -1 is enough: any nonzero value, including a negative one, keeps the
        // partner.
        if (table == QLatin1String("ZlCustom"))
            db->exec(QStringLiteral("UPDATE ZlCustom SET %1 = -1 WHERE CusCode = ?").arg(column), {kShop});
        else
            addReference(table, column, QStringLiteral("B-1"), kShop);
        const PartnerResult r = partners->remove(*admin, kShop);
        QCOMPARE(r.status, Status::InUse);
        QCOMPARE(r.notice.text,
                 QStringLiteral("该客户,供应商已经开始使用，不能删除，如不使用请修改为停用状态。"));
        // The refused delete left the row in place.
        QVERIFY(partners->codeExists(kShop));
        // The other partner is not named and goes.
        QVERIFY(partners->remove(*admin, kMill).ok());
        QVERIFY(!partners->codeExists(kMill));
        // A second delete of the same code finds no row.
        QCOMPARE(partners->remove(*admin, kMill).status, Status::NotFound);
    }

    // The new code reaches every table naming the partner; the others stay.
    void codeChangeMovesEveryReference() {
        // Each table gets one row for each partner, with bill codes made distinct per table.
        for (const auto& [table, column] : kReferences) {
            if (table == QLatin1String("ZlCustom")) continue;
            addReference(table, column, QStringLiteral("A-") + table, kShop);
            addReference(table, column, QStringLiteral("B-") + table, kMill);
        }
        QStringList expected = snapshot();
        // Replacing "|K00001" only touches the code field, because no key in the snapshot equals
        // kShop's code. The ZlCustom row itself is expected to carry the new code too, while
        // kMill's rows stay.
        for (QString& row : expected) row.replace(u'|' + kShop, QStringLiteral("|NEW"));
        expected.sort();

        // The new code is given with spaces and comes back trimmed.
        const PartnerResult r = partners->changeCode(*admin, kShop, QStringLiteral(" NEW "));
        QVERIFY2(r.ok(), qPrintable(r.notice.text));
        QCOMPARE(r.code, QStringLiteral("NEW"));
        QCOMPARE(r.notice.text, QStringLiteral("编码更新成功，将关闭该窗口。"));
        QCOMPARE(snapshot(), expected);
    }

    // Refusals and a failure at the last statement (after every reference was moved) change nothing.
    void codeChangeRefusalsAndFailuresChangeNothing() {
        for (const auto& [table, column] : kReferences)
            if (table != QLatin1String("ZlCustom")) addReference(table, column, QStringLiteral("A-1"), kShop);
        const QStringList before = snapshot();
        // A code already held by another partner is refused, and so is the partner's current code.
        QCOMPARE(partners->changeCode(*admin, kShop, kMill).status, Status::CodeTaken);
        QCOMPARE(partners->changeCode(*admin, kShop, kShop).status, Status::CodeTaken);
        // A ")" in the new code is refused with the same text checkInput uses.
        QCOMPARE(partners->changeCode(*admin, kShop, QStringLiteral("A)1")).notice.text,
                 QStringLiteral("编码中不能含有“)”。"));
        // A blank new code ends with Nothing rather than an error.
        QCOMPARE(partners->changeCode(*admin, kShop, QStringLiteral(" ")).status, Status::Nothing);
        QCOMPARE(partners->changeCode(*admin, QStringLiteral("NONE"), QStringLiteral("N2")).status,
                 Status::NotFound);
        QCOMPARE(snapshot(), before);

        // The trigger refuses only a code change on ZlCustom, so the reference updates that run
        // before it succeed and then must be rolled back. PostgreSQL needs the trigger function
        // created first.
        if (db->type() == DbType::SQLite) {
            db->exec(
                QStringLiteral("CREATE TRIGGER zv_refuse BEFORE UPDATE ON ZlCustom WHEN NEW.CusCode <> "
                               "OLD.CusCode BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
        } else {
            db->exec(
                QStringLiteral("CREATE FUNCTION zv_refuse_cus() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION 'refused by test'; END $$"));
            db->exec(
                QStringLiteral("CREATE TRIGGER zv_refuse BEFORE UPDATE ON ZlCustom FOR EACH ROW WHEN "
                               "(NEW.CusCode <> OLD.CusCode) EXECUTE FUNCTION zv_refuse_cus()"));
        }
        const PartnerResult r = partners->changeCode(*admin, kShop, QStringLiteral("C-200"));
        // The trigger is dropped before any assertion, because a failing QCOMPARE returns from the
        // slot and would otherwise leave the trigger in place for later tests.
        db->exec(db->type() == DbType::SQLite ? QStringLiteral("DROP TRIGGER zv_refuse")
                                              : QStringLiteral("DROP TRIGGER zv_refuse ON ZlCustom"));
        // The database's error text is passed on after the 错误： prefix, and the notice carries the
        // 友情提示 caption.
        QCOMPARE(r.status, Status::Failed);
        QVERIFY2(
            r.notice.text.startsWith(QStringLiteral("错误：")) && r.notice.text.contains("refused by test"),
            qPrintable(r.notice.text));
        QCOMPARE(r.notice.caption, QStringLiteral("友情提示"));
        QCOMPARE(snapshot(), before);
        // The failed change rolled back and closed its transaction, leaving the connection free
        // for later tests.
        QVERIFY(!db->inTransaction());
    }

    // The button's exchange: ask, refuse an existing code without asking further, ask before changing.
    void codeChangeDialogue() {
        // The queued input supplies kMill's code. The exchange records two messages, the refusal
        // last, without any yes/no answer being queued.
        prompter.inputs = {kMill};
        QCOMPARE(partners->askAndChangeCode(*admin, kShop, prompter).status, Status::CodeTaken);
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(prompter.messages.last().text, QStringLiteral("系统已存在该编码，请输入另一个。"));

        prompter.clear();
        prompter.inputs = {QStringLiteral("C-1")};
        // Answering no to the confirmation leaves the old code in place.
        prompter.yesNo = {false};
        QCOMPARE(partners->askAndChangeCode(*admin, kShop, prompter).status, Status::Nothing);
        QVERIFY(partners->codeExists(kShop));

        prompter.clear();
        prompter.inputs = {QStringLiteral("C-1")};
        // Answering yes changes the code, and the success notice is the last message shown.
        prompter.yesNo = {true};
        QVERIFY(partners->askAndChangeCode(*admin, kShop, prompter).ok());
        QCOMPARE(prompter.messages.last().text, QStringLiteral("编码更新成功，将关闭该窗口。"));
        QVERIFY(partners->codeExists(QStringLiteral("C-1")));
    }

    // Each write checks the operator's right; the code change has a right of its own.
    void rightsAreCheckedByTheService() {
        // noBtn1 lacks only btn1, which the code change needs. noWrite lacks the add, modify and
        // delete controls.
        addOperator(*db, QStringLiteral("noBtn1"), {QStringLiteral("btn1")});
        addOperator(*db, QStringLiteral("noWrite"),
                    {QStringLiteral("btnAdd"), QStringLiteral("btnMod"), QStringLiteral("btnDel")});
        const std::optional<Operator> noBtn1 = Operator::load(*db, QStringLiteral("noBtn1"));
        const std::optional<Operator> noWrite = Operator::load(*db, QStringLiteral("noWrite"));
        QVERIFY(noBtn1 && noWrite);
        const QStringList before = snapshot();
        // Each refusal happens before any write, so the snapshot below is unchanged.
        QCOMPARE(partners->changeCode(*noBtn1, kShop, QStringLiteral("X")).status, Status::RightWithheld);
        QCOMPARE(partners->insert(*noWrite, record(QStringLiteral("X"), QStringLiteral("x")), false).status,
                 Status::RightWithheld);
        QCOMPARE(partners->update(*noWrite, record(kShop, QStringLiteral("x"))).status,
                 Status::RightWithheld);
        QCOMPARE(partners->remove(*noWrite, kShop).status, Status::RightWithheld);
        QCOMPARE(snapshot(), before);
        // Withholding btn1 does not block a plain update.
        QVERIFY(partners->update(*noBtn1, record(kShop, QStringLiteral("x"))).ok());
    }

    // Goods codes may not hold ")" either.
    void goodsCodeWithParenIsRefused() {
        // The goods service applies the same ")" rule at its own code input.
        GoodsService goods(*db);
        GoodsRecord g;
        g.SpCode = QStringLiteral("S)1");
        g.SpName = QStringLiteral("货");
        g.SpClass = 1;
        g.SpState = QStringLiteral("启用");
        const GoodsCheck c = goods.checkInput(g, GoodsMode::Add, false, prompter);
        QVERIFY(!c.ok);
        QCOMPARE(c.focus, GoodsInput::Code);
        QCOMPARE(prompter.messages.last().text, QStringLiteral("编码中不能含有“)”。"));
    }
};

// Runs every private slot in declaration order without a GUI application. The moc include is
// needed because Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPartners)
#include "tst_partners_db.moc"
