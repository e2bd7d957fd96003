#pragma once

#include "masterdata/ListPage.h"
#include "masterdata/Notice.h"
#include "services/Db.h"
#include "services/Money.h"
#include "services/Permissions.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zv::masterdata {

// The two kinds of opening amount, by the value stored in ZlInitMoney.BillType.
enum class OpeningKind { Receivable = 1, Payable = 2 };

// One opening receivable or payable (ZlInitMoney) as the dialog edits it. The amount is nullopt while
// its input is blank; a text that is no number reads as 0. GetedMoney and the stamps are only read:
// receipts and payments settle the row, the service stamps it.
struct OpeningBalance {
    QString BillCode;  // at add a proposal: the service draws another one when it is taken
    OpeningKind kind = OpeningKind::Receivable;
    QDate dDate;
    QString InMan;     // the handler's name
    QString UnitCode;  // the partner's code and name, as the partner picker hands them over
    QString TheUnit;
    std::optional<Money> BillMoney;
    QString InNote;

    Money GetedMoney;  // read only
    bool IsSH = true;  // read only
    QString SHMan;     // read only
    QString OperMan;   // read only
    QDateTime InputDate;
    QDateTime LastDate;
};

// The input a failed check wants the focus on.
enum class OpeningInput { None, Code, Partner, Handler, Amount };

// What a check or a write of the opening-balance service came to. Refusals and failures leave the
// table unchanged.
struct OpeningResult {
    enum class Status {
        Done,
        RightWithheld,  // the operator may not do this
        Invalid,        // an input is blank, zero or negative
        PartnerHasOne,  // the partner has an opening amount already (of either kind)
        Referenced,     // change or delete: a receipt or payment line names the row
        NotFound,       // the row is gone, or is of the other kind
        Failed,         // the database refused; the notice carries its message
    };
    Status status = Status::Done;
    QString billCode;  // the row's number; for an insert the number it was stored under
    Notice notice;     // what to show; empty when nothing is to be shown
    OpeningInput focus = OpeningInput::None;

    bool ok() const { return status == Status::Done; }
};

namespace openingText {
inline const QString kCaptionReceivable = QStringLiteral("应收账款期初管理");
inline const QString kCaptionPayable = QStringLiteral("应付账款期初管理");
inline const QString kCodeBlank = QStringLiteral("单据编号不能为空。");
inline const QString kPartnerBlank = QStringLiteral("往来单位名称不能为空。");
inline const QString kHandlerBlank = QStringLiteral("经办人不能为空。");
inline const QString kAmountBlank = QStringLiteral("期初金额不能为空。");
inline const QString kAmountZero = QStringLiteral("请输入期初金额。");
inline const QString kAmountNegative = QStringLiteral("期初金额不能小于零。");
inline const QString kPartnerHasOne =
    QStringLiteral("提示：此往来单位的期初金额已经录入，请选择其它的往来单位。");
inline const QString kNoRecord = QStringLiteral("当前没有期初账款管理记录。");
inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除当前选中的期初账款信息。");
inline const QString kGone = QStringLiteral("该期初账款已被其他用户删除，请刷新后重试。");
inline const QString kEditReceived = QStringLiteral("不能修改，原因：在销售收款单管理中已有本单据的收款记录");
inline const QString kDeleteReceived =
    QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录");
inline const QString kEditPaid = QStringLiteral("不能修改，原因：在采购付款单管理中已有本单据的付款记录");
inline const QString kDeletePaid = QStringLiteral("不能删除，原因：在采购付款单管理中已有本单据的付款记录");
}  // namespace openingText

// The opening receivables (BillType 1, numbers "YS.", rights module "mmYsInit") or payables (2, "YF.",
// "mmYfInit") of an account set. A row is stored already audited (IsSH, SHMan the operator) and is
// posted nowhere: no partner balance and no fund account moves when it is added, changed or deleted.
// Receipts (receivables) and payments (payables) settle it later by raising GetedMoney.
//
// A partner has at most one opening amount, receivable or payable. A row that a receipt or payment
// line names (audited or not) is neither changed nor deleted. Every write checks the operator's right
// (btnAdd, btnMod, btnDel under the kind's module) and runs its checks inside its own transaction.
// Works on the connection it is given and must not outlive it.
class OpeningBalanceService {
public:
    OpeningBalanceService(Db& db, OpeningKind kind) : db_(db), kind_(kind) {}

    OpeningKind kind() const { return kind_; }
    QString module() const;  // "mmYsInit" / "mmYfInit"
    QString prefix() const;  // "YS." / "YF."
    // The table whose lines settle this kind's rows: SXSK_2 (receipts) or JHFK_2 (payments).
    QString settlingLines() const;
    QString editRefusedText() const;
    QString deleteRefusedText() const;

    // The next free number of the kind for today.
    QString proposeCode();

    // The dialog's checks, in this order: number, partner and handler not blank; the amount not blank,
    // not zero, not negative. The first fault's notice and focus; Done when the input may be saved.
    OpeningResult checkInput(const OpeningBalance& r) const;

    // Stores a new row with GetedMoney 0, IsSH true, SHMan and OperMan the operator, InputDate and
    // LastDate now. The inputs are checked as checkInput does, except the number: the proposed one is
    // kept when it is free; when another workstation stored it meanwhile (or it is blank or of the
    // other kind), the next number is drawn. The result carries
    // the number stored.
    OpeningResult insert(const Operator& op, const OpeningBalance& r);
    // Rewrites the row r.BillCode of this kind: date, handler, partner, amount, note, IsSH, SHMan,
    // OperMan and LastDate (never InputDate or GetedMoney). Refused while a receipt or payment line
    // names the row, and when the partner has another opening amount.
    OpeningResult update(const Operator& op, const OpeningBalance& r);
    // Deletes the row of this kind unless a receipt or payment line names it.
    OpeningResult remove(const Operator& op, const QString& billCode);

    // The row of this kind with that number.
    std::optional<OpeningBalance> load(const QString& billCode);
    // Whether a receipt or payment line of this kind names the row.
    bool referenced(const QString& billCode);
    // Whether another row than exceptBillCode has an opening amount for the partner.
    bool partnerHasOpening(const QString& unitCode, const QString& exceptBillCode = {});

private:
    // The checks after the number's.
    OpeningResult checkValues(const OpeningBalance& r) const;

    Db& db_;
    OpeningKind kind_;
};

// The list pages: the rows of one kind, by number, with sums of the amount and of what was settled
// in the footer. The kind is part of the page's FROM, so searches, sums and refreshes never see the
// other kind's rows.
const ListPageDef& openingListPage(OpeningKind kind);

}  // namespace zv::masterdata
