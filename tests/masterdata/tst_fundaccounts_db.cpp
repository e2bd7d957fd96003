// The fund-account and fee-item services: the dialogs' checks in their order, inserts that return the
// number the database gave, updates that leave the bill-kept balance alone, deletes refused while a
// bill or an advance names the account, and the rights of both modules on every write.
#include "TestSupport.h"
#include "masterdata/FeeItems.h"
#include "masterdata/FundAccounts.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::masterdata;
using Status = RecordResult::Status;

// Registered so that data rows can carry the expected focus field.
Q_DECLARE_METATYPE(zv::masterdata::RecordInput)

namespace {

// A complete account for the tests. The opening balance is parsed from text, and value() assumes
// the text parses.
FundAccount account(const QString& name, const QString& code, const QString& init = QStringLiteral("0")) {
    FundAccount a;
    a.BankName = name;
    a.BankCode = code;
    a.BankMan = QStringLiteral("王五");
    a.BankAddr = QStringLiteral("中山路1号");
    a.BankInitMoney = Money::parse(init).value();
    a.BankNote = QStringLiteral("基本户");
    return a;
}

}  // namespace

// Slots share one database. init empties the account and fee tables before every slot and every
// data row, but operators added by operatorWithout stay.
class TestFundAccounts : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::optional<Operator> admin;
    ScriptedPrompter prompter;

    // Reads only the first result row and returns its first columns values as text. The list is
    // empty when no row matches.
    QStringList row(const QString& sql, const QVariantList& binds, int columns) {
        QSqlQuery q = db->exec(sql, binds);
        QStringList out;
        if (!q.next()) return out;
        for (int i = 0; i < columns; ++i) out << q.value(i).toString();
        return out;
    }

    // An operator with the administrator's modules and the listed controls of the module withheld.
    Operator operatorWithout(const QString& code, const QString& module, const QStringList& withheld) {
        db->exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) "
                                "VALUES (?, ?, '', 1)"),
                 {code, QStringLiteral("操作员") + code});
        db->exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, "
                                "ModuleChName, IfForm, CanPop) SELECT ?, MainKey, UpKey, ModuleEnName, "
                                "ModuleChName, IfForm, 1 FROM ZlUserModule WHERE UserCode = 'admin'"),
                 {code});
        int key = 990000;
        for (const QString& control : withheld)
            db->exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, "
                                    "ModuleChName, IfForm, CanPop) SELECT ?, ?, MainKey, ?, ?, 0, 0 "
                                    "FROM ZlFunModule WHERE ModuleEnName = ?"),
                     {code, ++key, control, control, module});
        // Dereferences the load result directly; the user row was inserted just above.
        return *Operator::load(*db, code);
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
        admin = Operator::load(*db, QStringLiteral("admin"));
        QVERIFY(admin);
        // Gives admin a name, so the OperMan column has a known value to compare.
        admin->name = QStringLiteral("张三");
    }

    void init() {
        prompter.clear();
        db->exec(QStringLiteral("DELETE FROM ZlBank"));
        db->exec(QStringLiteral("DELETE FROM ZlFeeClass"));
    }

    // The account dialog's checks stop at the first fault; a number another account has is refused
    // only when adding.
    void accountChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("said");
        QTest::addColumn<RecordInput>("focus");
        // Checks stop at the first fault. A number another account has is refused only when
        // adding, and every message carries the caption 系统警告.
        QTest::newRow("blank name") << " "
                                    << "" << true << "帐户名称不能为空。" << RecordInput::Name;
        QTest::newRow("blank number") << "工行"
                                      << " " << false << "银行帐号不能为空。" << RecordInput::Code;
        // The number is trimmed before lookup, so " 6222 " matches the stored 6222.
        QTest::newRow("number taken, adding")
            << "建行"
            << " 6222 " << true << "系统已存在了相同的银行帐户，请输入另外一个。" << RecordInput::Code;
        QTest::newRow("number taken, changing") << "建行"
                                                << "6222" << false << "" << RecordInput::None;
        QTest::newRow("new number") << "建行"
                                    << "6333" << true << "" << RecordInput::None;
    }
    void accountChecks() {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, adding);
        QFETCH(QString, said);
        QFETCH(RecordInput, focus);
        FundAccountService banks(*db);
        // init ran before this data row, so the table holds just this one account when the check
        // runs.
        QVERIFY(banks.insert(*admin, account(QStringLiteral("工行"), QStringLiteral("6222"))).ok());
        const RecordCheck check = banks.checkInput(account(name, code), adding, prompter);
        QCOMPARE(check.ok, said.isEmpty());
        QCOMPARE(check.focus, focus);
        QCOMPARE(prompter.texts(), said.isEmpty() ? QStringList() : QStringList{said});
        if (!said.isEmpty()) QCOMPARE(prompter.messages[0].caption, QStringLiteral("系统警告"));
    }

    // Insert gives the database's number and writes every input; the balance the bills keep starts at
    // 0 and no change of the account touches it; InputDate stays as it was added.
    void accountInsertAndUpdate() {
        FundAccountService banks(*db);
        const RecordResult first =
            banks.insert(*admin, account(QStringLiteral(" 工行 "), QStringLiteral("6222"), "12.5"));
        const RecordResult second =
            banks.insert(*admin, account(QStringLiteral("建行"), QStringLiteral("6333")));
        QVERIFY(first.ok() && second.ok());
        // Ids come from the database and rise in the order the accounts were inserted.
        QVERIFY(first.id > 0 && second.id > first.id);
        const QString columns = QStringLiteral(
            "SELECT BankName, BankCode, BankMan, BankAddr, BankInitMoney, BankNote, OperMan, BankMoney, "
            "InputDate FROM ZlBank WHERE iID = ?");
        QStringList stored = row(columns, {first.id}, 9);
        const QString added = stored.takeLast();
        QVERIFY(!added.isEmpty());
        QCOMPARE(stored, (QStringList{"工行", "6222", "王五", "中山路1号", "125000", "基本户", "张三", "0"}));

        // A number added meanwhile is refused at the insert too.
        QCOMPARE(banks.insert(*admin, account(QStringLiteral("农行"), QStringLiteral("6333"))).status,
                 Status::Taken);

        // Sets a movement balance of 100 and a fixed InputDate, so it can be seen that update
        // touches neither.
        db->exec(QStringLiteral(
                     "UPDATE ZlBank SET BankMoney = ?, InputDate = '2020-01-01 08:00:00' WHERE iID = ?"),
                 {sqlv::money(Money::parse(QStringLiteral("100")).value()), first.id});
        // Takes the second account's number 6333; a change is allowed to do that.
        FundAccount changed = account(QStringLiteral("工行二"), QStringLiteral("6333"), "20");
        changed.iID = first.id;
        changed.BankNote.clear();
        QVERIFY(banks.update(*admin, changed).ok());
        stored = row(columns, {first.id}, 9);
        QCOMPARE(sqlv::toDateTime(stored.takeLast()), QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        // 200000 is the new opening 20. 1000000 is the untouched 100, and the cleared note is
        // stored empty.
        QCOMPARE(stored,
                 (QStringList{"工行二", "6333", "王五", "中山路1号", "200000", "", "张三", "1000000"}));
        const std::optional<FundAccount> loaded = banks.load(first.id);
        QVERIFY(loaded);
        // The balance is movements plus opening: 100 + 20 = 120.
        QCOMPARE(loaded->balance().toString(), QStringLiteral("120"));

        // An id no row has, since the table holds only the two accounts inserted here.
        changed.iID = second.id + 100;
        QCOMPARE(banks.update(*admin, changed).status, Status::NotFound);
        // A blank name is refused at insert as well, not only in checkInput.
        QCOMPARE(banks.insert(*admin, account(QString(), QStringLiteral("1"))).status, Status::Blank);
    }

    // Any bill header or advance naming the account keeps it; once none does, it goes.
    void accountDeleteWhileUsed_data() {
        QTest::addColumn<QString>("table");
        for (const QString& t : FundAccountService::kUsingTables) QTest::newRow(qPrintable(t)) << t;
    }
    void accountDeleteWhileUsed() {
        QFETCH(QString, table);
        FundAccountService banks(*db);
        // Only the first account is named by the using row. The second shows that a delete of an
        // unused account still goes through meanwhile.
        const qint64 used = banks.insert(*admin, account(QStringLiteral("工行"), QStringLiteral("1"))).id;
        const qint64 other = banks.insert(*admin, account(QStringLiteral("建行"), QStringLiteral("2"))).id;
        db->exec(QStringLiteral("INSERT INTO %1 (BillCode, BankID) VALUES ('X-1', ?)").arg(table), {used});
        const RecordResult refused = banks.remove(*admin, used);
        QCOMPARE(refused.status, Status::InUse);
        QCOMPARE(refused.notice.text, bankText::kInUse);
        // The page's in-use test agrees with the service when given the id as text.
        QVERIFY(recordInUse(*db, fundAccountListPage(), QString::number(used)));
        QVERIFY(banks.remove(*admin, other).ok());
        db->exec(QStringLiteral("DELETE FROM %1").arg(table));
        QVERIFY(banks.remove(*admin, used).ok());
        QVERIFY(!banks.load(used));
        // After deletion the account neither loads nor can be deleted again.
        QCOMPARE(banks.remove(*admin, used).status, Status::NotFound);
    }

    // The page lists the balance as the bills' movements plus the opening balance.
    void accountPageShowsBalance() {
        FundAccountService banks(*db);
        const qint64 id = banks.insert(*admin, account(QStringLiteral("工行"), QStringLiteral("1"), "30")).id;
        // The opening balance is 30 and the movements are -5.5. Column 5 should read -5.5 + 30 =
        // 24.5, and column 6 the opening 30.
        db->exec(QStringLiteral("UPDATE ZlBank SET BankMoney = ? WHERE iID = ?"),
                 {sqlv::money(Money::parse(QStringLiteral("-5.5")).value()), id});
        const ListPageDef& page = fundAccountListPage();
        // The page's select is built for this database's dialect, and column 0 carries the account
        // id.
        QSqlQuery q = db->exec(page.select(db->dialect()).sql());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), id);
        QCOMPARE(sqlv::toMoney(q.value(5)).toString(), QStringLiteral("24.5"));
        QCOMPARE(sqlv::toMoney(q.value(6)).toString(), QStringLiteral("30"));
    }

    void feeItems() {
        FeeItemService fees(*db);
        // A blank name fails the check. Nothing is cleared between calls, so texts() later holds
        // both refusals in order.
        QVERIFY(!fees.checkInput({0, QStringLiteral("  ")}, true, prompter).ok);
        // " 房租 " is stored trimmed, as the row read below shows.
        const RecordResult rent = fees.insert(*admin, {0, QStringLiteral(" 房租 ")});
        const RecordResult power = fees.insert(*admin, {0, QStringLiteral("电费")});
        QVERIFY(rent.ok() && power.ok() && power.id > rent.id);
        QCOMPARE(fees.checkInput({0, QStringLiteral("房租")}, true, prompter).focus, RecordInput::Name);
        // In change mode the item may take the name another item has, so this check passes without
        // a message.
        QVERIFY(fees.checkInput({rent.id, QStringLiteral("电费")}, false, prompter).ok);
        QCOMPARE(prompter.texts(), (QStringList{"费用名称不能为空。", "系统已存在相同的费用费用名称。"}));
        QCOMPARE(fees.insert(*admin, {0, QStringLiteral("电费")}).status, Status::Taken);
        QCOMPARE(row(QStringLiteral("SELECT FeeName, OperMan FROM ZlFeeClass WHERE ID = ?"), {rent.id}, 2),
                 (QStringList{"房租", "张三"}));

        // A change may give an item a name another item has; only the name and operator change.
        const QString added =
            row(QStringLiteral("SELECT InputDate FROM ZlFeeClass WHERE ID = ?"), {rent.id}, 1).value(0);
        // A copy of admin under another name. It shows that update writes the current operator's
        // name but keeps InputDate.
        Operator other = *admin;
        other.name = QStringLiteral("李四");
        QVERIFY(fees.update(other, {rent.id, QStringLiteral("电费")}).ok());
        QCOMPARE(row(QStringLiteral("SELECT FeeName, OperMan, InputDate FROM ZlFeeClass WHERE ID = ?"),
                     {rent.id}, 3),
                 (QStringList{"电费", "李四", added}));

        // Bills keep the item's name, so a used item is deleted all the same.
        db->exec(QStringLiteral("INSERT INTO ZCDJ (BillCode, BankID) VALUES ('ZC-1', 0)"));
        db->exec(QStringLiteral("INSERT INTO ZCDJ_2 (BillCode, SH, FeeName) VALUES ('ZC-1', 1, '电费')"));
        QVERIFY(fees.remove(*admin, power.id).ok());
        QCOMPARE(fees.remove(*admin, power.id).status, Status::NotFound);
        // Lines go before their header, so no line is left without one.
        db->exec(QStringLiteral("DELETE FROM ZCDJ_2"));
        db->exec(QStringLiteral("DELETE FROM ZCDJ"));
    }

    // Every write asks the module's right, whichever front door calls; a refusal changes nothing.
    void rightsWithheld_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("add") << "btnAdd";
        QTest::newRow("change") << "btnMod";
        QTest::newRow("delete") << "btnDel";
    }
    void rightsWithheld() {
        QFETCH(QString, control);
        FundAccountService banks(*db);
        FeeItemService fees(*db);
        FundAccount a = account(QStringLiteral("工行"), QStringLiteral("1"));
        a.iID = banks.insert(*admin, a).id;
        const FeeItem f{fees.insert(*admin, {0, QStringLiteral("房租")}).id, QStringLiteral("房租")};
        // Codes are prefixed by module and control, so each data row adds distinct operators; init
        // does not remove operators.
        const QString code = QStringLiteral("b") + control;
        const Operator bankless = operatorWithout(code, FundAccountService::kModule, {control});
        const Operator feeless =
            operatorWithout(QStringLiteral("f") + control, FeeItemService::kModule, {control});

        // Returns four statuses in a fixed order: bank insert, bank update, fee insert, fee
        // update. The account gets number 2, so the insert does not meet 1 as taken.
        const auto attempt = [&](const Operator& op) {
            QList<Status> out;
            FundAccount b = a;
            b.BankCode = QStringLiteral("2");
            out << banks.insert(op, b).status << banks.update(op, b).status;
            FeeItem g = f;
            g.FeeName = QStringLiteral("水费");
            out << fees.insert(op, g).status << fees.update(op, g).status;
            return out;
        };
        // Index 0 checks insert and 1 checks update; the fee results sit 2 further on. For btnMod
        // the checked entries are 1 and 3.
        const int index = control == QLatin1String("btnAdd") ? 0 : 1;
        if (control != QLatin1String("btnDel")) {
            QCOMPARE(attempt(bankless).at(index), Status::RightWithheld);
            QCOMPARE(attempt(feeless).at(2 + index), Status::RightWithheld);
        } else {
            QCOMPARE(banks.remove(bankless, a.iID).status, Status::RightWithheld);
            QCOMPARE(fees.remove(feeless, f.ID).status, Status::RightWithheld);
            // The refused deletes left both rows in place.
            QVERIFY(banks.load(a.iID) && fees.load(f.ID));
            // The other module's operator still may.
            QVERIFY(banks.remove(feeless, a.iID).ok());
            QVERIFY(fees.remove(bankless, f.ID).ok());
        }
        // Delete of id 0 reports the withheld right only when btnDel is withheld, so the right is
        // asked before the row is looked up.
        QCOMPARE(banks.remove(bankless, 0).status == Status::RightWithheld,
                 control == QLatin1String("btnDel"));
    }
};

QTEST_MAIN(TestFundAccounts)
#include "tst_fundaccounts_db.moc"
