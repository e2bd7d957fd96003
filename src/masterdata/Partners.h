#pragma once

#include "masterdata/Codes.h"
#include "masterdata/Notice.h"
#include "services/Db.h"
#include "services/Money.h"
#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zv::masterdata {

// One partner (customer, supplier or other) as the partner dialog edits it. The advance balances
// YsMoney / YfMoney are kept by the settlement bills and never written here.
struct PartnerRecord {
    QString CusCode;
    QString CusName;
    QString CusMan;
    QString CusPhone;
    QString CusAddr;
    QString CusFax;
    QString CusEmail;
    QString CusUrl;
    QString CusBank;
    QString CusAccNo;
    QString CusTaxNo;
    QString CusNote;
    QString CusState;  // "启用" or "停用"
    QString CusType;   // "客户", "供应商" or "其它"
    QString CusPrice;  // the discount factor as typed; checkInput makes a blank one "1"
    QString IMCode;
};

enum class PartnerMode { Add, Modify };

// The input a failed check wants the focus on.
enum class PartnerInput { None, Code, Name, State, Discount };

struct PartnerCheck {
    bool ok = true;
    PartnerInput focus = PartnerInput::None;  // State: drop the state list down
    bool selectAll = false;
};

namespace partnerText {
inline const QString kStateInUse = QStringLiteral("启用");
inline const QString kStateStopped = QStringLiteral("停用");
inline const QString kTypeCustomer = QStringLiteral("客户");
inline const QString kTypeSupplier = QStringLiteral("供应商");
inline const QString kTypeOther = QStringLiteral("其它");
inline const QString kNoRecordOnModify = QStringLiteral("当前没有客户,供应商资料记录。");
inline const QString kNoRecord = QStringLiteral("当前没有客户,供应商记录。");
inline const QString kNoRecordRecode = QStringLiteral("当前没有往来单位记录。");
inline const QString kInUse =
    QStringLiteral("该客户,供应商已经开始使用，不能删除，如不使用请修改为停用状态。");
inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除当前选中的客户,供应商信息。");
inline const QString kBlankCode = QStringLiteral("往来单位编码不能为空。");
inline const QString kBlankName = QStringLiteral("往来单位名称不能为空。");
inline const QString kBlankState = QStringLiteral("使用状态不能为空。");
inline const QString kBadDiscount = QStringLiteral("商品折扣必须是一个数字。");
inline const QString kCodeExists = QStringLiteral("系统已存在相同的往来单位名称，重新录入。");
inline const QString kStopQuestion =
    QStringLiteral("是否要停用该往来单位信息？停用后在业务单据中将不能使用本信息，继续吗？");
inline const QString kSaveFailed = QStringLiteral("提示：");  // followed by the error's text
inline const QString kDeleteFailed = QStringLiteral("删除失败。错误信息：");
inline const QString kCodeTaken = QStringLiteral("系统已存在该编码，请输入另一个。");
inline const QString kCodeChangeDone = QStringLiteral("编码更新成功，将关闭该窗口。");
inline const QString kCodeChangeFailed = QStringLiteral("错误：");  // followed by the error's text
inline const QString kRightWithheld = QStringLiteral("对不起，您没有执行此操作的权限，请与管理员联系。");
inline const QString kGone = QStringLiteral("该往来单位已被其他用户删除或修改了编码，请刷新后重试。");
}  // namespace partnerText

struct PartnerResult {
    enum class Status { Done, Nothing, RightWithheld, CodeTaken, BadInput, InUse, NotFound, Failed };
    Status status = Status::Done;
    QString code;   // the partner's code: for an insert the code it was stored under
    Notice notice;  // what to show; empty when nothing is to be shown
    PartnerInput focus = PartnerInput::None;

    bool ok() const { return status == Status::Done; }
};

// The partners of an account set: checks of the partner dialog, insert, update, delete and code change,
// each checking the operator's right on the partner module ("mmCustom": btnAdd, btnMod, btnDel, and btn1
// with btnMod for a code change). Every write is one transaction (a savepoint when the caller has one
// open). Works on the connection it is given and must not outlive it.
class PartnerService {
public:
    static const QString kModule;
    static const QString kCodePrefix;
    // The bill headers naming a partner by UnitCode, in the order a delete looks them up.
    static const QStringList kBillTables;

    explicit PartnerService(Db& db) : db_(db) {}

    // The dialog's checks before saving, in this order: code not blank and without ")", name and state
    // not blank; a blank discount becomes "1" (written back into r), one that is not a number is
    // refused; in add mode a typed code that exists is refused; "停用" is saved only when confirmed.
    PartnerCheck checkInput(PartnerRecord& r, PartnerMode mode, bool autoCode, Prompter& p);

    // Adds the partner; with autoCode the code ("K" and a number) is drawn inside the transaction and
    // drawn again when another workstation stored it meanwhile. YsMoney and YfMoney start at 0.
    PartnerResult insert(const Operator& op, const PartnerRecord& r, bool autoCode);
    // Rewrites the partner with code r.CusCode (all but code, InputDate and the advance balances).
    PartnerResult update(const Operator& op, const PartnerRecord& r);
    // Deletes the partner unless a bill, an advance bill or an opening balance names it or its advance
    // balances are not zero (InUse with partnerText::kInUse).
    PartnerResult remove(const Operator& op, const QString& code);
    // True when remove would refuse the partner as in use: a bill, an advance bill or an opening
    // balance names it, or its advance balances are not zero. Throws DbError.
    bool inUse(const QString& code);
    // Gives the partner a new code and moves every bill, advance bill and opening balance naming it
    // along, in one transaction that holds the partner's row first. A code that exists is refused
    // before anything is written.
    PartnerResult changeCode(const Operator& op, const QString& oldCode, const QString& newCode);
    // The code change as the dialog's button runs it: asks for the new code, refuses one that exists,
    // asks whether to go on, changes the code and shows the outcome.
    PartnerResult askAndChangeCode(const Operator& op, const QString& oldCode, Prompter& p);

    std::optional<PartnerRecord> load(const QString& code);
    bool codeExists(const QString& code);
    QString nextCode();

private:
    bool holdsAdvances(const QString& code);

    Db& db_;
};

}  // namespace zv::masterdata
