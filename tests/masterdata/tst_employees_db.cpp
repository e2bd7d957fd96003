// The employee service: the dialog's checks in their order, insert and update, delete refused while a
// bill names a handler of the employee's name, and the code change that leaves bills alone.
#include "TestSupport.h"
#include "masterdata/Employees.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::masterdata;
using Status = EmployeeResult::Status;

// Registers both types so that data rows can carry them through addColumn and QFETCH.
Q_DECLARE_METATYPE(zv::masterdata::EmployeeInput)
Q_DECLARE_METATYPE(zv::masterdata::EmployeeRecord)

namespace {

// A record whose code, name, sex, state and entry date are all filled. It passes the field checks
// and can be stored, unless its code is taken.
EmployeeRecord record(const QString& code, const QString& name) {
    EmployeeRecord r;
    r.EmpCode = code;
    r.EmpName = name;
    r.EmpSex = QStringLiteral("男性");
    r.EmpState = QStringLiteral("在职");
    r.EmpInDate = QDate(2011, 1, 1);
    return r;
}

}  // namespace

// The service is built once over the shared database. init resets the handler tables and employees
// before each slot, so every slot starts with E00001 and E00002 named 张三 and E00003 named 李四.
class TestEmployees : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<EmployeeService> employees;
    // Loaded in initTestCase. The QVERIFY there stops the run when no admin operator exists.
    std::optional<Operator> admin;
    // Passed explicitly to the calls that ask or tell. It records their messages and hands out
    // queued inputs.
    ScriptedPrompter prompter;

    // Writes directly with SQL, bypassing the service's checks, so two employees can share a name.
    void addEmployee(const QString& code, const QString& name) {
        db->exec(
            QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpSex, EmpState) VALUES (?, ?, ?, ?)"),
            {code, name, QStringLiteral("男性"), QStringLiteral("在职")});
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
        employees = std::make_unique<EmployeeService>(*db);
        admin = Operator::load(*db, QStringLiteral("admin"));
        QVERIFY(admin);
    }

    void init() {
        // Clears every bill table that names handlers, so a bill left by the previous slot cannot
        // keep an employee in use.
        for (const auto& [table, column] : EmployeeService::kHandlerColumns)
            db->exec(QStringLiteral("DELETE FROM %1").arg(table));
        db->exec(QStringLiteral("DELETE FROM ZlEmployee"));
        addEmployee(QStringLiteral("E00001"), QStringLiteral("张三"));
        addEmployee(QStringLiteral("E00002"), QStringLiteral("张三"));
        addEmployee(QStringLiteral("E00003"), QStringLiteral("李四"));
        prompter.clear();
    }

    void checkInputOrderAndFocus_data() {
        QTest::addColumn<EmployeeRecord>("r");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<EmployeeInput>("focus");
        QTest::addColumn<QString>("message");
        // One record grows row by row. Each row fills in the field the previous row stopped on, so
        // the rows walk the checks in their order: code, ')' in the code, name, sex, state, then
        // the taken code last.
        EmployeeRecord r;
        QTest::newRow("all blank: code first") << r << false << EmployeeInput::Code << "工号不能为空。";
        r.EmpCode = QStringLiteral("E)9");
        QTest::newRow("code with )") << r << false << EmployeeInput::Code << "编码中不能含有“)”。";
        r.EmpCode = QStringLiteral("N1");
        QTest::newRow("name") << r << false << EmployeeInput::Name << "姓名不能为空。";
        r.EmpName = QStringLiteral("王五");
        QTest::newRow("sex") << r << false << EmployeeInput::Sex << "请选择性别。";
        r.EmpSex = QStringLiteral("女性");
        QTest::newRow("state") << r << false << EmployeeInput::State << "请选择职员状态。";
        r.EmpState = QStringLiteral("离职");
        QTest::newRow("leaving is not questioned") << r << true << EmployeeInput::None << "";
        // With every field valid, reusing E00001 shows that the taken-code check comes after the
        // field checks.
        r.EmpCode = QStringLiteral("E00001");
        QTest::newRow("code taken") << r << false << EmployeeInput::Code << "系统已存在相同的工号。";
    }

    void checkInputOrderAndFocus() {
        QFETCH(EmployeeRecord, r);
        QFETCH(bool, ok);
        QFETCH(EmployeeInput, focus);
        QFETCH(QString, message);
        // Each row expects at most one message, because checkInput stops at the first fault and
        // sets focus to its field.
        const EmployeeCheck c = employees->checkInput(r, EmployeeMode::Add, false, prompter);
        QCOMPARE(c.ok, ok);
        QCOMPARE(c.focus, focus);
        QCOMPARE(prompter.messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QCOMPARE(prompter.messages.first().text, message);
    }

    void insertAndUpdate() {
        const EmployeeResult in =
            employees->insert(*admin, record(QStringLiteral("shown"), QStringLiteral(" 王五 ")), true);
        QVERIFY2(in.ok(), qPrintable(in.notice.text));
        QCOMPARE(in.code, QStringLiteral("E00004"));
        std::optional<EmployeeRecord> e = employees->load(in.code);
        QVERIFY(e);
        QCOMPARE(e->EmpName, QStringLiteral("王五"));
        QCOMPARE(e->EmpInDate, QDate(2011, 1, 1));
        e->EmpState = QStringLiteral("离职");
        QVERIFY(employees->update(*admin, *e).ok());
        QCOMPARE(employees->load(in.code)->EmpState, QStringLiteral("离职"));
        // With false, the given code is used, so E00001 is refused as taken.
        QCOMPARE(
            employees->insert(*admin, record(QStringLiteral("E00001"), QStringLiteral("x")), false).status,
            Status::CodeTaken);
    }

    // Bills name handlers by name: a bill of any kind naming the name keeps every employee of that name.
    void deleteRefusedWhileABillNamesTheName_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const auto& [table, column] : EmployeeService::kHandlerColumns)
            QTest::newRow(qPrintable(table)) << table << column;
    }

    void deleteRefusedWhileABillNamesTheName() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        // The same bill name 张三 matches both E00001 and E00002, so both deletes are refused.
        // E00003, named 李四, goes, and a second delete finds nothing.
        db->exec(QStringLiteral("INSERT INTO %1 (BillCode, %2) VALUES ('B-1', ?)").arg(table, column),
                 {QStringLiteral("张三")});
        for (const QString& code : {QStringLiteral("E00001"), QStringLiteral("E00002")}) {
            const EmployeeResult r = employees->remove(*admin, code);
            QCOMPARE(r.status, Status::InUse);
            QCOMPARE(r.notice.text,
                     QStringLiteral("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。"));
        }
        QVERIFY(employees->remove(*admin, QStringLiteral("E00003")).ok());
        QCOMPARE(employees->remove(*admin, QStringLiteral("E00003")).status, Status::NotFound);
    }

    // Renaming an employee named on bills leaves the bills; then the employee can go.
    void renamedEmployeeCanBeDeleted() {
        // Bills keep the name as written. After the rename no employee is called 李四 any more, so
        // the bill no longer holds E00003.
        db->exec(QStringLiteral("INSERT INTO SXCH (BillCode, SXMan) VALUES ('B-1', ?)"),
                 {QStringLiteral("李四")});
        EmployeeRecord r = *employees->load(QStringLiteral("E00003"));
        r.EmpName = QStringLiteral("李四四");
        QVERIFY(employees->update(*admin, r).ok());
        QCOMPARE(db->scalar(QStringLiteral("SELECT SXMan FROM SXCH")).toString(), QStringLiteral("李四"));
        QVERIFY(employees->remove(*admin, QStringLiteral("E00003")).ok());
    }

    void codeChange() {
        db->exec(QStringLiteral("INSERT INTO CKJH (BillCode, JHMan) VALUES ('B-1', ?)"),
                 {QStringLiteral("李四")});
        // The queued input answers the code question. E00001 is taken, so the change is refused,
        // with the notice shown last.
        prompter.inputs = {QStringLiteral("E00001")};
        QCOMPARE(employees->askAndChangeCode(*admin, QStringLiteral("E00003"), prompter).status,
                 Status::CodeTaken);
        QCOMPARE(prompter.messages.last().text, QStringLiteral("系统已存在该编码，请输入另一个。"));
        prompter.clear();
        // The answer is trimmed to X-1; the load below finds the employee under that code.
        prompter.inputs = {QStringLiteral(" X-1 ")};
        const EmployeeResult r = employees->askAndChangeCode(*admin, QStringLiteral("E00003"), prompter);
        QVERIFY(r.ok());
        QCOMPARE(prompter.messages.size(), 2);  // no question before the change
        QCOMPARE(prompter.messages.last().text, QStringLiteral("更新成功。将关闭该窗口。"));
        QCOMPARE(employees->load(QStringLiteral("X-1"))->EmpName, QStringLiteral("李四"));
        // Bills name handlers by name, so the code change leaves the bill's JHMan as it was.
        QCOMPARE(db->scalar(QStringLiteral("SELECT JHMan FROM CKJH")).toString(), QStringLiteral("李四"));
    }

    // The first name is trimmed before comparing. A blank name does not match an empty default.
    void defaultHandlerMatchesByTrimmedName() {
        QVERIFY(isDefaultHandler(QStringLiteral(" 张三 "), QStringLiteral("张三")));
        QVERIFY(!isDefaultHandler(QStringLiteral("张三"), QStringLiteral("李四")));
        QVERIFY(!isDefaultHandler(QStringLiteral(" "), QString()));
    }
};

// The service tests need no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestEmployees)
#include "tst_employees_db.moc"
