#pragma once

#include "bills/BillActions.h"
#include "bills/BillContext.h"
#include "bills/BillData.h"
#include "bills/BillFile.h"
#include "bills/EntryBill.h"
#include "masterdata/ListPage.h"
#include "schema/BillKinds.h"
#include "services/Db.h"
#include "services/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace zv::bills {

// Advance receipts (BillType 1, numbers "RS.", page module "mmRs") and advance payments (BillType 2,
// "RF.", "mmRf"): one row of YSYFMoney per bill, no lines. A bill is saved as a draft; its audit raises
// the partner's advance balance (YsMoney / YfMoney) by the amount and moves the fund account's
// BankMoney (up for a receipt, down for a payment); its reverse audit takes both back, unless
// receipts or payments have drawn the balance below what would be taken back. Every save, audit,
// reverse audit and delete goes through the bill-actions service (rights, guarded state changes, one
// transaction, the number drawn again right before the insert).

inline constexpr int kAdvanceReceipt = 1;
inline constexpr int kAdvancePayment = 2;

namespace advanceText {
inline const QString kReceiptCaption = QStringLiteral("预收款单据管理");
inline const QString kPaymentCaption = QStringLiteral("预付款单据管理");
inline const QString kCodeBlank = QStringLiteral("单据编号不能为空。");
inline const QString kAccountBlank = QStringLiteral("结算帐户不能为空。");
inline const QString kHandlerBlank = QStringLiteral("经办人不能为空。");
inline const QString kAmountBlank = QStringLiteral("本次金额不能为空。");
inline const QString kAmountZero = QStringLiteral("请输入本次金额。");
inline const QString kPartnerBlank = QStringLiteral("请选择往来单位。");
inline const QString kStoredAlready = QStringLiteral("本单据已经保存，请新增另一张单据。");
inline const QString kSaved = QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。");
inline const QString kSaveFailed = QStringLiteral("保存失败");
// The dialog's audit.
inline const QString kNotSavedHere = QStringLiteral("单据未保存，不能执行审核过程。");
inline const QString kAuditDone = QStringLiteral("单据审核成功,本单已生效！");
inline const QString kAuditFailed = QStringLiteral("单据（审核）失败！");
}  // namespace advanceText

// One advance as its dialog edits it. The amount is kept as typed: blank is missing, a text that is
// no number reads as 0. ISSH, SHMan and OperMan are only read: the services write them.
struct Advance {
    int BillType = kAdvanceReceipt;
    QString BillCode;  // for a new bill a proposal: the number is drawn again when it is stored
    QDate dDate;
    EntryAccount account;  // BankID, BankName, BankCode; id -1 while none is chosen
    QString CusCode;
    QString CusName;
    QString yyMan;  // the handler's name
    QString amountText;
    QString yyNote;

    bool ISSH = false;
    QString SHMan;
    QString OperMan;

    // nullopt while the amount is blank; 0 for a text that is no number.
    std::optional<Money> amount() const;
};

// The input a failed check wants the focus on.
enum class AdvanceInput { None, Code, Account, Handler, Amount, Partner };

struct AdvanceCheck {
    QString text;  // the warning ("系统警告"); empty when the input may be saved
    AdvanceInput focus = AdvanceInput::None;
    bool ok() const { return text.isEmpty(); }
};

// The dialog's checks, in this order: number, account and handler not blank; the amount not blank and
// not zero (negative amounts pass); the partner chosen; and when adding, no stored bill with the
// number. The first fault's warning and focus. Throws DbError.
AdvanceCheck checkAdvance(Db& db, const Advance& a, bool adding);

// The header columns the dialog writes: BillType, dDate, BankID/BankName/BankCode (BankID -1 without
// an account), CusCode, CusName, yyMan, yyMoney, yyNote. The repository adds the number, the audit
// state, SHMan and OperMan.
BillDraft advanceDraft(const Advance& a);

// The number the dialog proposes for a new bill of the direction.
QString proposeAdvanceCode(Db& db, int billType, const QDate& today);
// The proposal a new bill's dialog keeps showing: the one given while no bill is stored under it, else
// the next one (another workstation has stored a bill under it meanwhile).
QString keepAdvanceProposal(Db& db, int billType, const QString& proposal, const QDate& today);
// Whether a bill (of either direction) is stored under the number.
bool advanceStored(Db& db, const QString& billCode);

// The stored bill with that number (either direction); nullopt when there is none.
std::optional<Advance> loadAdvance(Db& db, const QString& billCode);

struct AdvanceSave {
    enum class Status {
        Saved,     // stored; billCode is the number stored (for a new bill maybe not the proposed one)
        Refused,   // a check failed (check)
        NotSaved,  // the bill-actions service refused or failed (action)
    };
    Status status = Status::Saved;
    QString billCode;
    AdvanceCheck check;
    ActionResult action;
    bool ok() const { return status == Status::Saved; }
};

// The dialog's save: the checks, then a new draft (adding) or the change of the draft a.BillCode,
// through ctx.actions with ctx.op.
AdvanceSave saveAdvance(const BillContext& ctx, const Advance& a, bool adding);

// What the dialog's audit came to: whether the bill was posted, and the messages to show in order.
struct AdvanceAudit {
    bool posted = false;
    QList<schema::BillText> messages;
};

// The dialog's audit of the bill it shows: refused until the dialog has saved it (saved), and, when
// adding, while no bill with that number is stored; otherwise the audit of the stored bill through
// ctx.actions. A refusal or failure ends with "单据（审核）失败！".
AdvanceAudit auditFromDialog(const BillContext& ctx, const QString& billCode, bool saved, bool adding);

// The list page of a direction: the bills of that BillType by number, the amount summed in the footer.
// The direction is part of the page's FROM, so no statement of the page ever sees the other one.
const ListPageDef& advanceListPage(int billType);

// Saves a draft advance from a bill file ({"header": {...}}) as the dialog would: BillType (1 or 2),
// dDate (today when left out), CusCode (the name from the partner record), BankID (the name and
// number from the account record), yyMan, yyMoney and yyNote; then the dialog's checks. Any other
// column, and any line, is refused.
BillFileResult saveAdvanceFile(const BillContext& ctx, const QByteArray& file, const QDate& today);

}  // namespace zv::bills
