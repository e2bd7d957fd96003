/*
 * Runs the five bill actions (add, change, remove, audit, reverse) for an operator and answers
 * each with an ActionResult. Every action first resolves the kind by its code, trims the bill
 * number and reads the bill's type. It then checks the operator's right for that kind, type and
 * action before any work is done. Add and change go through save to the repository, audit and
 * reverse go through post to the posting service, and remove calls the repository directly. Each
 * maps the returned status to a result whose message comes from the texts of the kind and type,
 * announces the changed tables only on success, and turns a caught Error into Failed with the
 * error's message as detail.
 */
#include "bills/BillActions.h"

#include <stdexcept>

namespace zv::bills {

namespace {

using schema::BillText;
using Status = ActionResult::Status;

BillText warning(const QString& text) {
    return {BillText::Box::Warning, text, false};
}

// An unknown kind code throws std::invalid_argument instead of giving a result, so callers of the
// public actions see an exception here, not a Failed status.
const schema::BillKind& kindOf(const QString& code) {
    const schema::BillKind* k = schema::billKindByCode(code);
    if (!k) throw std::invalid_argument("unknown bill kind: " + code.toStdString());
    return *k;
}

// The parameters come in a different order from the fields of ActionResult (status, billCode,
// detail, message). The detail defaults to empty.
ActionResult result(Status status, const QString& billCode, const BillText& message,
                    const QString& detail = {}) {
    return ActionResult{status, billCode, detail, message};
}

// This is the one refusal for a missing right. It is used both by the check made before any work
// and when the repository or posting service itself reports RightWithheld.
ActionResult withheld(const QString& billCode) {
    return result(Status::RightWithheld, billCode,
                  warning(QStringLiteral("对不起，您没有执行此操作的权限，请与管理员联系。")));
}

// The refusal of a receipt or payment line that names a bill it cannot settle.
ActionResult settledRefusal(const SaveResult& r) {
    // SettledWrongKind and any status not named here fall to the default text. The named bill
    // fills %1 and is also kept as the detail, so a caller can point at it.
    QString text;
    switch (r.status) {
        case SaveStatus::SettledMissing:
            text = QStringLiteral("业务单据 %1 不存在，不能结算。");
            break;
        case SaveStatus::SettledNotAudited:
            text = QStringLiteral("业务单据 %1 尚未审核，不能结算。");
            break;
        case SaveStatus::SettledOtherPartner:
            text = QStringLiteral("业务单据 %1 不属于本单的往来单位，不能结算。");
            break;
        default:
            text = QStringLiteral("业务单据 %1 的单号与业务单据类型不符，不能结算。");
            break;
    }
    return result(Status::SettledBillRefused, r.billCode, warning(text.arg(r.settledBill)), r.settledBill);
}

}  // namespace

// The repository and the posting service work on the same connection as the announcements. Only
// the repository takes the number source.
BillActions::BillActions(Db& db, NumberSource numbers)
    : db_(db), repo_(db, std::move(numbers)), posting_(db) {}

namespace {

// What an audit or reverse audit may change besides the bill: stock and cost, the partners' balances and
// advances, the fund accounts, and the settled amounts of the bills and opening balances it settles.
void announcePosting(Db& db, const schema::BillKind& kind, const QString& code) {
    // The bill's header table is announced with its number, and the other tables are announced
    // without one, because a posting may touch any of their rows.
    db.announce(kind.headerTable, code);
    for (const char* table :
         {"ZlSpInfo", "ZlCustom", "ZlBank", "YSYFMoney", "ZlInitMoney", "SXCH", "SXTH", "CKJH", "CKTH"})
        db.announce(QString::fromLatin1(table));
}

}  // namespace

ActionResult BillActions::audit(const Operator& op, const QString& kind, const QString& billCode) {
    return post(op, kind, billCode, true);
}

ActionResult BillActions::reverse(const Operator& op, const QString& kind, const QString& billCode) {
    return post(op, kind, billCode, false);
}

ActionResult BillActions::post(const Operator& op, const QString& kindCode, const QString& billCode,
                               bool audit) {
    const schema::BillKind& kind = kindOf(kindCode);
    const QString code = billCode.trimmed();
    // The type is read before the rights check because the right, and later the texts, depend on
    // both the kind and the type.
    const int type = billTypeOf(db_, kind, code);
    if (!mayActOn(op, kind, type, audit ? BillAction::Audit : BillAction::Reverse)) return withheld(code);

    const schema::BillTexts& t = schema::textsOf(kind, type);
    PostingResult r;
    try {
        // Only Error is caught. Any other exception leaves post unhandled.
        r = audit ? posting_.audit(kind.code, code, op) : posting_.reverse(kind.code, code, op);
    } catch (const Error& e) {
        return result(Status::Failed, code, audit ? t.auditFailed : t.reverseFailed, e.message());
    }
    switch (r) {
        case PostingResult::Done:
            // Announcements go out only on Done, so a refused or failed posting notifies no one.
            announcePosting(db_, kind, code);
            return result(Status::Done, code, audit ? t.auditDone : t.reverseDone);
        case PostingResult::NotFound:
            return result(Status::NotFound, code, audit ? t.auditEmpty : t.reverseEmpty);
        case PostingResult::AlreadyAudited:
            return result(Status::AlreadyAudited, code, t.alreadyAudited);
        case PostingResult::NotAudited:
            return result(Status::NotAudited, code, t.notAudited);
        case PostingResult::Settled:
            return result(Status::Settled, code, t.settled);
        case PostingResult::AdvanceTooLow:
            return result(Status::AdvanceTooLow, code, t.advanceTooLow);
        case PostingResult::AdvanceUsed:
            return result(Status::AdvanceUsed, code, t.advanceUsed);
        case PostingResult::RightWithheld:
            return withheld(code);
        // Opening balances have no kind text for this case, so a fixed warning is used.
        case PostingResult::NotPostable:
            return result(Status::NotPostable, code,
                          warning(QStringLiteral("期初账款录入时即已审核，不能审核或去审。")));
    }
    // This is reached only when the posting service returns a value that no case above names.
    return result(Status::Failed, code, audit ? t.auditFailed : t.reverseFailed);
}

ActionResult BillActions::add(const Operator& op, const QString& kind, const BillDraft& draft) {
    return save(op, kind, nullptr, draft);
}

ActionResult BillActions::change(const Operator& op, const QString& kind, const QString& billCode,
                                 const BillDraft& draft) {
    return save(op, kind, &billCode, draft);
}

ActionResult BillActions::save(const Operator& op, const QString& kindCode, const QString* billCode,
                               const BillDraft& draft) {
    const schema::BillKind& kind = kindOf(kindCode);
    const QString code = billCode ? billCode->trimmed() : QString();
    // For a new bill the type comes from the draft's BillType header column, which is 0 when that
    // column is absent (see Row::integer). For a change the type is read from the stored bill, so
    // the draft's BillType does not affect the rights check.
    const int type = billCode ? billTypeOf(db_, kind, code)
                              : static_cast<int>(draft.header.integer(QStringLiteral("BillType")));
    // For an add the number is still empty, so a withheld result carries an empty billCode.
    if (!mayActOn(op, kind, type, billCode ? BillAction::Change : BillAction::Add)) return withheld(code);

    const schema::BillTexts& t = schema::textsOf(kind, type);
    SaveResult r;
    try {
        r = billCode ? repo_.saveEdit(kind.code, code, draft, op) : repo_.saveNew(kind.code, draft, op);
    } catch (const Error& e) {
        // The database's reason, as the entry forms show it before their own "保存失败".
        return result(Status::Failed, code, {BillText::Box::Warning, QStringLiteral("提示："), true},
                      e.message());
    }
    switch (r.status) {
        case SaveStatus::Saved:
            // For a new bill r.billCode is the number the repository drew, so that number is the
            // one announced and returned.
            db_.announce(kind.headerTable, r.billCode);
            // A successful save shows nothing, so the message stays empty.
            return result(Status::Done, r.billCode, {});
        case SaveStatus::NotFound:
            return result(Status::NotFound, r.billCode, t.editEmpty);
        case SaveStatus::Audited:
            return result(Status::Audited, r.billCode, t.editAudited);
        case SaveStatus::Referenced:
            return result(Status::Referenced, r.billCode, t.editReferenced);
        case SaveStatus::PartnerHasOpening:
            return result(Status::PartnerHasOpening, r.billCode, t.partnerHasOpening);
        case SaveStatus::RightWithheld:
            return withheld(r.billCode);
        // The four settlement refusals share one builder, which picks the text by status.
        case SaveStatus::SettledMissing:
        case SaveStatus::SettledNotAudited:
        case SaveStatus::SettledOtherPartner:
        case SaveStatus::SettledWrongKind:
            return settledRefusal(r);
    }
    // This is reached only for a status no case names. It returns Failed with no text.
    return result(Status::Failed, r.billCode, {});
}

ActionResult BillActions::remove(const Operator& op, const QString& kindCode, const QString& billCode) {
    const schema::BillKind& kind = kindOf(kindCode);
    const QString code = billCode.trimmed();
    const int type = billTypeOf(db_, kind, code);
    if (!mayActOn(op, kind, type, BillAction::Delete)) return withheld(code);

    const schema::BillTexts& t = schema::textsOf(kind, type);
    SaveResult r;
    try {
        // The repository answers a delete with a SaveResult, where Saved means the bill was
        // deleted.
        r = repo_.remove(kind.code, code, op);
    } catch (const Error& e) {
        return result(Status::Failed, code, t.deleteFailed, e.message());
    }
    switch (r.status) {
        case SaveStatus::Saved:
            db_.announce(kind.headerTable, code);
            return result(Status::Done, code, t.deleteDone);
        case SaveStatus::NotFound:
            return result(Status::NotFound, code, t.deleteEmpty);
        case SaveStatus::Audited:
            return result(Status::Audited, code, t.deleteAudited);
        case SaveStatus::Referenced:
            return result(Status::Referenced, code, t.deleteReferenced);
        case SaveStatus::RightWithheld:
            return withheld(code);
        // The settlement statuses and PartnerHasOpening do not arise from a delete here. They end
        // as Failed with the kind's delete-failed text.
        default:
            break;
    }
    return result(Status::Failed, code, t.deleteFailed);
}

}  // namespace zv::bills
