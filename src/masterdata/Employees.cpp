/*
 * Implements the employee reads and writes. Each write first checks the operator's right on
 * kModule, then reports through an EmployeeResult with a Notice instead of throwing. load,
 * codeExists and inUse let database errors escape. insert and update go through the shared
 * insertRecord and updateRecord helpers with kTable and writtenValues, so that column list and
 * that value list must stay in the same order. A delete is guarded by the employee's name rather
 * than the code, since bills name their handler by name. checkInput serves the dialog and warns
 * through the Prompter; insert repeats only the code checks.
 */
#include "masterdata/Employees.h"

#include "masterdata/ListPage.h"
#include "masterdata/RecordStore.h"
#include "schema/Numbering.h"
#include "services/ControlNames.h"

#include <QDateTime>
#include <QSqlQuery>

namespace zv::masterdata {

const QString EmployeeService::kModule = QStringLiteral("mmEmp");
const QString EmployeeService::kCodePrefix = QStringLiteral("E");
// Each pair is a bill header table and its handler-name column; SXCH and SXTH both use SXMan.
const QList<QPair<QString, QString>> EmployeeService::kHandlerColumns = {
    {QStringLiteral("CKJH"), QStringLiteral("JHMan")}, {QStringLiteral("CKTH"), QStringLiteral("THMan")},
    {QStringLiteral("SXCH"), QStringLiteral("SXMan")}, {QStringLiteral("SXTH"), QStringLiteral("SXMan")},
    {QStringLiteral("JHFK"), QStringLiteral("FKMan")}, {QStringLiteral("SXSK"), QStringLiteral("SKMan")},
};

namespace {

using Status = EmployeeResult::Status;

EmployeeResult withheld(const QString& code) {
    return {Status::RightWithheld, code, Notice::warning(employeeText::kRightWithheld)};
}

EmployeeResult gone(const QString& code) {
    return {Status::NotFound, code, Notice::warning(employeeText::kGone)};
}

EmployeeResult saveFailed(const QString& code, const Error& e) {
    return {Status::Failed, code, Notice::warning(employeeText::kSaveFailed + e.message())};
}

// The written-column list has ten names, matching the ten values of writtenValues one for one. The
// key column EmpCode and the "E" prefix are used for auto codes.
const RecordTable kTable{
    QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"),
    QStringLiteral(
        "EmpName, EmpSex, EmpPhone, EmpAddr, EmpInDate, EmpState, EmpNote, OperMan, IMCode, LastModDate"),
    EmployeeService::kCodePrefix};

// Name, phone, address and operator are trimmed; sex, state and note are stored as given. now
// fills LastModDate.
QVariantList writtenValues(const EmployeeRecord& r, const Operator& op, const QVariant& now) {
    return {sqlv::text(r.EmpName.trimmed()),
            sqlv::text(r.EmpSex),
            sqlv::text(r.EmpPhone.trimmed()),
            sqlv::text(r.EmpAddr.trimmed()),
            sqlv::date(r.EmpInDate),
            sqlv::text(r.EmpState),
            sqlv::text(r.EmpNote),
            sqlv::text(op.name.trimmed()),
            sqlv::code20(r.IMCode),
            now};
}

}  // namespace

EmployeeCheck EmployeeService::checkInput(const EmployeeRecord& r, EmployeeMode mode, bool autoCode,
                                          Prompter& p) {
    // The refusal shows the warning itself. select asks the dialog to select the field's text so
    // it can be retyped.
    const auto refuse = [&p](const QString& text, EmployeeInput focus, bool select = false) {
        p.ShowWarning(text, kCaptionWarning);
        return EmployeeCheck{false, focus, select};
    };
    // The order of checks decides the focus. With both code and name blank, only the code warning
    // appears.
    if (r.EmpCode.trimmed().isEmpty()) return refuse(QStringLiteral("工号不能为空。"), EmployeeInput::Code);
    if (codeHasParen(r.EmpCode)) return refuse(kCodeWithParen, EmployeeInput::Code, true);
    if (r.EmpName.trimmed().isEmpty()) return refuse(QStringLiteral("姓名不能为空。"), EmployeeInput::Name);
    if (r.EmpSex.trimmed().isEmpty()) return refuse(QStringLiteral("请选择性别。"), EmployeeInput::Sex);
    if (r.EmpState.trimmed().isEmpty())
        return refuse(QStringLiteral("请选择职员状态。"), EmployeeInput::State);
    // Only a typed code in add mode is looked up. An auto code is drawn at saving, and modify mode
    // keeps the existing code.
    if (mode == EmployeeMode::Add && !autoCode && codeExists(r.EmpCode))
        return refuse(employeeText::kCodeExists, EmployeeInput::Code, true);
    return {};
}

EmployeeResult EmployeeService::insert(const Operator& op, const EmployeeRecord& r, bool autoCode) {
    const QString typed = r.EmpCode.trimmed();
    if (!op.may(kModule, controls::btnAdd)) return withheld(typed);
    // With autoCode the typed code is ignored, so a blank one is allowed here.
    if (!autoCode && (typed.isEmpty() || codeHasParen(typed)))
        return {Status::BadInput, typed,
                Notice::warning(typed.isEmpty() ? QStringLiteral("工号不能为空。") : kCodeWithParen)};
    // One timestamp fills both LastModDate and InputDate, so a new row's two times are equal.
    const QVariant now = sqlv::dateTime(QDateTime::currentDateTime());
    try {
        // InputDate and IfDefault (false) are written only on insert. An empty optional means the
        // code was taken. With autoCode the stored code can differ from the typed one, which is
        // why the result carries *stored.
        const std::optional<QString> stored = insertRecord(
            db_, kTable, typed, autoCode, writtenValues(r, op, now),
            {QStringLiteral("InputDate"), QStringLiteral("IfDefault")}, {now, sqlv::boolean(false)},
            QStringLiteral("工号已被其它职员占用，保存失败，请重试。"));
        if (!stored)
            return EmployeeResult{Status::CodeTaken, typed, Notice::warning(employeeText::kCodeExists)};
        return EmployeeResult{Status::Done, *stored, {}};
    } catch (const Error& e) {
        return saveFailed(typed, e);
    }
}

EmployeeResult EmployeeService::update(const Operator& op, const EmployeeRecord& r) {
    const QString code = r.EmpCode.trimmed();
    if (!op.may(kModule, controls::btnMod)) return withheld(code);
    try {
        // false means no row has this trimmed code, for instance after another user changed it.
        // InputDate is left as it was.
        if (!updateRecord(db_, kTable, code,
                          writtenValues(r, op, sqlv::dateTime(QDateTime::currentDateTime()))))
            return gone(code);
    } catch (const Error& e) {
        return saveFailed(code, e);
    }
    return {Status::Done, code, {}};
}

QVariant EmployeeService::nameOf(const QString& code) {
    return db_.scalar(QStringLiteral("SELECT EmpName FROM ZlEmployee WHERE EmpCode = ?"), {code.trimmed()});
}

// Bills name their handler by name: any employee of that name keeps it in use.
bool EmployeeService::handlerInUse(const QVariant& name) {
    // An invalid name, meaning no such employee, returns false without querying the bills.
    return name.isValid() && recordInUse(db_, employeeListPage(), name.toString());
}

bool EmployeeService::inUse(const QString& employeeCode) {
    return handlerInUse(nameOf(employeeCode));
}

EmployeeResult EmployeeService::remove(const Operator& op, const QString& employeeCode) {
    const QString code = employeeCode.trimmed();
    if (!op.may(kModule, controls::btnDel)) return withheld(code);
    try {
        // The name lookup, the in-use check and the delete run in one savepoint, and only the last
        // step commits.
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        const QVariant name = nameOf(code);
        if (!name.isValid()) return gone(code);
        // An employee named on any bill is refused; the message suggests setting the state to left
        // instead.
        if (handlerInUse(name)) return {Status::InUse, code, Notice::warning(employeeText::kInUse)};
        // The affected count is checked again in case the row vanished between the lookup and the
        // delete.
        if (db_.execAffected(QStringLiteral("DELETE FROM ZlEmployee WHERE EmpCode = ?"), {code}) != 1)
            return gone(code);
        db_.announce(QStringLiteral("ZlEmployee"), code);
        t.commit();
    } catch (const Error& e) {
        return {Status::Failed, code, Notice::error(employeeText::kDeleteFailed + e.message())};
    }
    return {Status::Done, code, {}};
}

EmployeeResult EmployeeService::changeCode(const Operator& op, const QString& oldCode,
                                           const QString& newCode) {
    const QString from = oldCode.trimmed();
    const QString to = newCode.trimmed();
    if (!op.may(kModule, controls::btnMod)) return withheld(from);
    // The rights check comes first, so a blank code from an operator without the right still
    // reports RightWithheld.
    if (to.isEmpty()) return {Status::Nothing, from, {}};
    if (codeHasParen(to)) return {Status::BadInput, from, Notice::warning(kCodeWithParen)};
    try {
        // The target code is checked before the update; a taken code reports against the old code.
        if (codeExists(to)) return {Status::CodeTaken, from, Notice::warning(employeeText::kCodeTaken)};
        if (db_.execAffected(QStringLiteral("UPDATE ZlEmployee SET EmpCode = ? WHERE EmpCode = ?"),
                             {to, from}) != 1)
            return gone(from);
        db_.announce(QStringLiteral("ZlEmployee"), to);
    } catch (const Error& e) {
        // Unlike other failures, this one is shown in an Info box under the Info caption.
        return {Status::Failed, from,
                Notice{Notice::Box::Info, employeeText::kCodeChangeFailed + e.message(), kCaptionInfo}};
    }
    // Success carries an info notice, and its code is the new one.
    return {Status::Done, to, Notice::info(employeeText::kCodeChangeDone)};
}

EmployeeResult EmployeeService::askAndChangeCode(const Operator& op, const QString& oldCode, Prompter& p) {
    const QString from = oldCode.trimmed();
    // Cancelling gives an empty optional, which ends as Nothing without calling changeCode and
    // without a message.
    const std::optional<QString> answer =
        p.InputBox(QStringLiteral("编码修改"), QStringLiteral("请输入一个新的编码"), {});
    const QString to = answer.value_or(QString()).trimmed();
    if (to.isEmpty()) return {Status::Nothing, from, {}};
    EmployeeResult r = changeCode(op, from, to);
    // The notice is shown whatever the outcome, success included.
    r.notice.show(p);
    return r;
}

std::optional<EmployeeRecord> EmployeeService::load(const QString& code) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT EmpCode, EmpName, EmpSex, EmpPhone, EmpAddr, EmpInDate, EmpState, "
                                "EmpNote, IMCode FROM ZlEmployee WHERE EmpCode = ?"),
                 {code.trimmed()});
    // An empty optional means no employee has this trimmed code.
    if (!q.next()) return std::nullopt;
    EmployeeRecord r;
    r.EmpCode = q.value(0).toString();
    r.EmpName = q.value(1).toString();
    r.EmpSex = q.value(2).toString();
    r.EmpPhone = q.value(3).toString();
    r.EmpAddr = q.value(4).toString();
    // The stored value is read as a date-time and only its date is kept.
    r.EmpInDate = sqlv::toDateTime(q.value(5)).date();
    r.EmpState = q.value(6).toString();
    r.EmpNote = q.value(7).toString();
    r.IMCode = q.value(8).toString();
    return r;
}

bool EmployeeService::codeExists(const QString& code) {
    return db_.exists(QStringLiteral("SELECT 1 FROM ZlEmployee WHERE EmpCode = ?"), {code.trimmed()});
}

// Draws the next free code with the "E" prefix; insert draws again at saving time when autoCode is
// set.
QString EmployeeService::nextCode() {
    return nextAutoCode(db_, QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), kCodePrefix);
}

}  // namespace zv::masterdata
