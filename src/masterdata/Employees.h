#pragma once

#include "masterdata/Codes.h"
#include "masterdata/Notice.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace zv::masterdata {

// One employee as the employee dialog edits it. Bills name their handler by EmpName.
struct EmployeeRecord {
    QString EmpCode;
    QString EmpName;
    QString EmpSex;  // "男性", "女性" or "未知"
    QString EmpPhone;
    QString EmpAddr;
    QDate EmpInDate;
    QString EmpState;  // "在职" or "离职"
    QString EmpNote;
    QString IMCode;
};

enum class EmployeeMode { Add, Modify };
enum class EmployeeInput { None, Code, Name, Sex, State };

struct EmployeeCheck {
    bool ok = true;
    EmployeeInput focus = EmployeeInput::None;  // Sex, State: drop the list down
    bool selectAll = false;
};

namespace employeeText {
inline const QString kNoRecord = QStringLiteral("当前没有职员记录。");
inline const QString kInUse = QStringLiteral("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。");
inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除该人事资料。");
inline const QString kCodeExists = QStringLiteral("系统已存在相同的工号。");
inline const QString kCodeTaken = QStringLiteral("系统已存在该编码，请输入另一个。");
inline const QString kCodeChangeDone = QStringLiteral("更新成功。将关闭该窗口。");
inline const QString kCodeChangeFailed = QStringLiteral("错误：");
inline const QString kSaveFailed = QStringLiteral("提示：");
inline const QString kDeleteFailed = QStringLiteral("删除失败。错误信息：");
inline const QString kRightWithheld = QStringLiteral("对不起，您没有执行此操作的权限，请与管理员联系。");
inline const QString kGone = QStringLiteral("该职员资料已被其他用户删除或修改了工号，请刷新后重试。");
}  // namespace employeeText

struct EmployeeResult {
    enum class Status { Done, Nothing, RightWithheld, CodeTaken, BadInput, InUse, NotFound, Failed };
    Status status = Status::Done;
    QString code;
    Notice notice;

    bool ok() const { return status == Status::Done; }
};

// The employees of an account set, each write checking the operator's right on the employee module
// ("mmEmp": btnAdd, btnMod, btnDel).
class EmployeeService {
public:
    static const QString kModule;
    static const QString kCodePrefix;
    // The bill headers naming their handler, with the column naming it, in the order a delete checks.
    static const QList<QPair<QString, QString>> kHandlerColumns;

    explicit EmployeeService(Db& db) : db_(db) {}

    // In this order: code not blank and without ")", name, sex and state not blank; in add mode a typed
    // code that exists is refused.
    EmployeeCheck checkInput(const EmployeeRecord& r, EmployeeMode mode, bool autoCode, Prompter& p);
    // Adds the employee ("E" codes drawn at saving time with autoCode).
    EmployeeResult insert(const Operator& op, const EmployeeRecord& r, bool autoCode);
    EmployeeResult update(const Operator& op, const EmployeeRecord& r);
    // Deletes the employee unless a bill names a handler of the employee's name.
    EmployeeResult remove(const Operator& op, const QString& code);
    // True when remove would refuse the employee as in use: a bill names a handler of the employee's
    // name. False for an employee that does not exist. Throws DbError.
    bool inUse(const QString& code);
    // Gives the employee a new code in one statement; bills name handlers by name and stay.
    EmployeeResult changeCode(const Operator& op, const QString& oldCode, const QString& newCode);
    EmployeeResult askAndChangeCode(const Operator& op, const QString& oldCode, Prompter& p);

    std::optional<EmployeeRecord> load(const QString& code);
    bool codeExists(const QString& code);
    QString nextCode();

private:
    // The employee's name; invalid when there is no such employee.
    QVariant nameOf(const QString& code);
    bool handlerInUse(const QVariant& name);

    Db& db_;
};

// Whether the employee of that name is the default handler (both without surrounding blanks).
inline bool isDefaultHandler(const QString& name, const QString& defaultEmp) {
    return !name.trimmed().isEmpty() && name.trimmed() == defaultEmp.trimmed();
}

}  // namespace zv::masterdata
