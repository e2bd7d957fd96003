/*
 * Carries out the audit or reverse audit of one bill inside one savepoint transaction. post
 * resolves the kind, checks the operator's right, and flips the audit flag with an update that
 * must hit exactly one row. Only then does a Poster read the stored bill and move balances.
 * Poster::run takes one path by kind (goods, cash, settlement, or advance for everything else),
 * and every balance moves through relative updates that must change one row. Any result other than
 * Done returns before commit, and a PostingError leaves the same way. Lines are gathered into
 * ordered maps first, so rows change in key order.
 */
#include "bills/PostingService.h"

#include "bills/BillRights.h"
#include "bills/PostingRules.h"

#include <map>
#include <stdexcept>

namespace zv::bills {

namespace {

// With sign 0 the result is zero; otherwise the sign is applied, so times(-1, 5) is -5.
Money times(int sign, Money m) {
    return sign < 0 ? -m : (sign > 0 ? m : Money());
}

// Called after a settle update changed no row, to say why. Ok does not explain a failure, so it
// gets the generic text.
QString settledFailure(SettledState s, const QString& busBillCode) {
    switch (s) {
        case SettledState::Missing:
            return QStringLiteral("被结算的业务单据不存在：") + busBillCode;
        case SettledState::NotAudited:
            return QStringLiteral("被结算的业务单据尚未审核：") + busBillCode;
        case SettledState::OtherPartner:
            return QStringLiteral("被结算的业务单据不属于本单的往来单位：") + busBillCode;
        case SettledState::Ok:
            break;
    }
    return QStringLiteral("被结算的业务单据不能结算：") + busBillCode;
}

// The posting of one bill inside the open transaction, after its audit state has changed.
class Poster {
public:
    Poster(Db& db, const schema::BillKind& kind, const QString& billCode, int sign)
        : db_(db), kind_(kind), code_(billCode), sign_(sign) {}

    // Kinds are tried in order: stock, cash, settlement. Any other kind goes to advance, which
    // throws when the bill's type has no advance rule.
    PostingResult run() {
        if (const StockRule* r = stockRule(kind_.code)) return goods(*r);
        if (const CashRule* r = cashRule(kind_.code)) return cash(*r);
        if (const SettlementRule* r = settlementRule(kind_.code)) return settlement(*r);
        return advance();
    }

private:
    PostingResult goods(const StockRule& rule) {
        // Only a reverse audit can be refused here; an audit of a goods bill always goes on to the
        // stock updates.
        if (sign_ < 0) {
            // A trade bill that any receipt or payment line names, draft or audited, keeps its audit.
            // Read after the guarded update, so a receipt saved meanwhile is seen here.
            if (const SettlementRule* settling = settlingRuleOf(kind_.code))
                if (db_.exists(QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode = ?%2")
                                   .arg(settling->kind->lineTable, Dialect::limit(1)),
                               {code_}))
                    return PostingResult::Settled;
        }
        struct Delta {
            Money qty, amount;
        };
        std::map<QString, Delta> byGoods;  // ordered by code: the fixed order of row changes
        const bool cost = rule.costSign != 0;
        QSqlQuery q = db_.exec(QStringLiteral("SELECT SpCode, SpQty%1 FROM %2 WHERE BillCode = ?")
                                   .arg(cost ? QStringLiteral(", SpMoney") : QString(), kind_.lineTable),
                               {code_});
        // Lines of the same goods add up, so each ZlSpInfo row is updated once: lines of 3 and 2
        // of one code give a single +5.
        while (q.next()) {
            Delta& delta = byGoods[q.value(0).toString()];
            delta.qty += sqlv::toMoney(q.value(1));
            if (cost) delta.amount += sqlv::toMoney(q.value(2));
        }
        // The read is finished before the updates run on the same connection.
        q.finish();
        const QString countSql = QStringLiteral("UPDATE ZlSpInfo SET SpCount = SpCount + ? WHERE SpCode = ?");
        const QString costSql = QStringLiteral(
            "UPDATE ZlSpInfo SET SpCount = SpCount + ?, SpCosPrice = SpCosPrice + ?, SpCosQty = SpCosQty + ? "
            "WHERE SpCode = ?");
        for (const auto& [spCode, delta] : byGoods) {
            // sign_ is +1 for audit and -1 for reverse, times the rule's sign. Reversing a CKJH
            // line of 10 gives -10.
            const Money count = times(sign_ * rule.countSign, delta.qty);
            int n = 0;
            if (cost)
                n = db_.execAffected(
                    costSql, {sqlv::money(count), sqlv::money(times(sign_ * rule.costSign, delta.amount)),
                              sqlv::money(times(sign_ * rule.costSign, delta.qty)), spCode});
            else
                n = db_.execAffected(countSql, {sqlv::money(count), spCode});
            // No updated row means ZlSpInfo has no such code. Throwing abandons the whole posting,
            // including updates already made to other goods.
            if (n != 1) throw PostingError(QStringLiteral("商品资料中没有该商品：") + spCode);
        }
        return PostingResult::Done;
    }

    PostingResult cash(const CashRule& rule) {
        QSqlQuery q = db_.exec(
            QStringLiteral("SELECT BankID, BillMoney FROM %1 WHERE BillCode = ?").arg(kind_.headerTable),
            {code_});
        q.next();
        const QVariant bankId = q.value(0);
        const Money amount = sqlv::toMoney(q.value(1));
        q.finish();
        // Reversing an SRDJ of 100 gives -1 × +1 × 100, so the account drops by 100.
        moveBank(bankId, times(sign_ * rule.bankSign, amount));
        return PostingResult::Done;
    }

    PostingResult settlement(const SettlementRule& rule) {
        // The advance flag's column comes from the rule and is read as value(3).
        QSqlQuery h =
            db_.exec(QStringLiteral("SELECT UnitCode, BankID, GetedMoney, %1 FROM %2 WHERE BillCode = ?")
                         .arg(rule.advanceFlag, kind_.headerTable),
                     {code_});
        h.next();
        const QString unitCode = h.value(0).toString();
        const QVariant bankId = h.value(1);
        // The header's GetedMoney is the bill total, which later moves either the account or the
        // advance balance.
        const Money total = sqlv::toMoney(h.value(2));
        const bool fromAdvance = sqlv::toBool(h.value(3));
        h.finish();

        struct Settle {
            const SettlementTarget* target = nullptr;
            Money amount;
        };
        std::map<QString, Settle> byBill;  // ordered by number: the fixed order of row changes
        QSqlQuery q =
            db_.exec(QStringLiteral("SELECT BusBillCode, BillType, ThisGet FROM %1 WHERE BillCode = ?")
                         .arg(kind_.lineTable),
                     {code_});
        while (q.next()) {
            // Numbers and type texts are trimmed before matching, so trailing blanks in stored
            // lines do not matter.
            const QString bus = q.value(0).toString().trimmed();
            const QString text = q.value(1).toString().trimmed();
            // A line whose number no target of this rule accepts stops the posting.
            const SettlementTarget* target = rule.sourceOf(bus);
            if (!target) {
                q.finish();
                throw PostingError(QStringLiteral("业务单号无法识别，不能结算：") + bus);
            }
            // The line's stored type text must equal the target's text for the number.
            if (text != target->text) {
                q.finish();
                throw PostingError(QStringLiteral("业务单据类型“%1”与单号 %2 不符。").arg(text, bus));
            }
            // Lines naming the same bill are summed, so each settled bill gets one update. The
            // target depends only on the number, so every line of one bill sets the same target.
            Settle& s = byBill[bus];
            s.target = target;
            s.amount += sqlv::toMoney(q.value(2));
        }
        q.finish();
        for (const auto& [bus, s] : byBill) {
            // Auditing a receipt that settles an SXTH (sign -1) with lines totalling 50 gives a
            // delta of -50.
            const Money delta = times(sign_ * s.target->sign, s.amount);
            // The update requires the named bill to be audited and to belong to this partner. When
            // no row changes, settledState reads the row again to report which condition failed.
            if (db_.execAffected(settleSql(*s.target),
                                 settleBinds(*s.target, sqlv::money(delta), bus, unitCode)) != 1)
                throw PostingError(settledFailure(settledState(db_, *s.target, bus, unitCode), bus));
        }

        // When not settled from the advance, the account moves by the total in the rule's
        // direction.
        if (!fromAdvance) {
            moveBank(bankId, times(sign_ * rule.bankSign, total));
            return PostingResult::Done;
        }
        const QString col = rule.advanceColumn;
        // For an audit, the condition col >= total makes the update miss when the balance is too
        // low. A balance of 80 against a total of 100 changes no row.
        if (sign_ > 0) {
            // The balance may not go below zero: checked in the same statement that lowers it.
            const int n = db_.execAffected(
                QStringLiteral("UPDATE ZlCustom SET %1 = %1 - ? WHERE CusCode = ? AND %1 >= ?").arg(col),
                {sqlv::money(total), unitCode, sqlv::money(total)});
            if (n == 1) return PostingResult::Done;
            // Zero rows has two causes: an existing partner means the balance is too low, which is
            // a refusal that rolls back; a missing partner is an error.
            if (db_.exists(QStringLiteral("SELECT 1 FROM ZlCustom WHERE CusCode = ?"), {unitCode}))
                return PostingResult::AdvanceTooLow;
            throw PostingError(QStringLiteral("往来单位资料中没有该单位：") + unitCode);
        }
        // On reverse audit, the total drawn is added back to the balance.
        movePartner(col, unitCode, total);
        return PostingResult::Done;
    }

    PostingResult advance() {
        QSqlQuery q =
            db_.exec(QStringLiteral("SELECT BillType, CusCode, BankID, yyMoney FROM %1 WHERE BillCode = ?")
                         .arg(kind_.headerTable),
                     {code_});
        q.next();
        const int type = q.value(0).toInt();
        const QString cusCode = q.value(1).toString();
        const QVariant bankId = q.value(2);
        const Money amount = sqlv::toMoney(q.value(3));
        q.finish();
        // Only BillType 1 and 2 have rules; any other type throws.
        const AdvanceRule* rule = advanceRule(type);
        if (!rule) throw PostingError(QStringLiteral("预收预付款单据的类型不正确：%1").arg(type));
        const Money delta = times(sign_, amount);
        // delta is negative only when reversing a positive amount. Reversing an advance of 200
        // needs the balance to be at least 200.
        if (sign_ < 0 && delta.isNegative()) {
            // Taking back a positive advance: what receipts or payments have drawn from the balance
            // since must stay covered, so the balance may not go below zero. Checked in the statement
            // that lowers it. Taking back a negative advance raises the balance and needs no check.
            const QString col = rule->partnerColumn;
            const int n = db_.execAffected(
                QStringLiteral("UPDATE ZlCustom SET %1 = %1 - ? WHERE CusCode = ? AND %1 >= ?").arg(col),
                {sqlv::money(amount), cusCode, sqlv::money(amount)});
            if (n != 1) {
                if (db_.exists(QStringLiteral("SELECT 1 FROM ZlCustom WHERE CusCode = ?"), {cusCode}))
                    return PostingResult::AdvanceUsed;
                throw PostingError(QStringLiteral("往来单位资料中没有该单位：") + cusCode);
            }
        } else {
            // An audit adds the amount. Reversing a negative amount -30 adds +30.
            movePartner(rule->partnerColumn, cusCode, delta);
        }
        // The account moves on every path that reaches here: auditing a type 2 advance of 300
        // gives -1 × 300, so the account drops by 300.
        moveBank(bankId, times(sign_ * rule->bankSign, amount));
        return PostingResult::Done;
    }

    void movePartner(const QString& column, const QString& cusCode, Money delta) {
        if (db_.execAffected(QStringLiteral("UPDATE ZlCustom SET %1 = %1 + ? WHERE CusCode = ?").arg(column),
                             {sqlv::money(delta), cusCode}) != 1)
            throw PostingError(QStringLiteral("往来单位资料中没有该单位：") + cusCode);
    }

    void moveBank(const QVariant& bankId, Money delta) {
        // A null account is bound as -1, so a bill without an account fails the one-row check
        // unless an account with iID -1 exists.
        if (db_.execAffected(QStringLiteral("UPDATE ZlBank SET BankMoney = BankMoney + ? WHERE iID = ?"),
                             {sqlv::money(delta), bankId.isNull() ? QVariant(-1) : bankId}) != 1)
            throw PostingError(QStringLiteral("没有该结算帐户：") + bankId.toString());
    }

    Db& db_;
    const schema::BillKind& kind_;
    // A reference to post's trimmed number, so a Poster must not outlive that string.
    const QString& code_;
    int sign_;
};

}  // namespace

PostingResult PostingService::audit(const QString& kindCode, const QString& billCode, const Operator& op) {
    return post(kindCode, billCode, op, true);
}

PostingResult PostingService::reverse(const QString& kindCode, const QString& billCode, const Operator& op) {
    return post(kindCode, billCode, op, false);
}

PostingResult PostingService::post(const QString& kindCode, const QString& billCode, const Operator& op,
                                   bool audit) {
    const schema::BillKind* kind = schema::billKindByCode(kindCode);
    // An unknown kind throws before any database access.
    if (!kind) throw std::invalid_argument("unknown bill kind: " + kindCode.toStdString());
    // The number is trimmed once and used in every statement and rule that follows.
    const QString code = billCode.trimmed();
    // Checked here as well as by the caller: no path posts for an operator who may not.
    if (!mayActOn(op, *kind, billTypeOf(db_, *kind, code), audit ? BillAction::Audit : BillAction::Reverse))
        return PostingResult::RightWithheld;
    const QString stateSql =
        QStringLiteral("SELECT %1 FROM %2 WHERE BillCode = ?").arg(kind->auditColumn, kind->headerTable);
    // INIT bills never post. The state query only tells an existing bill from a missing one, and
    // no transaction is opened.
    if (kind->code == QLatin1String("INIT"))
        return db_.scalar(stateSql, {code}).isValid() ? PostingResult::NotPostable : PostingResult::NotFound;

    WriteTransaction t(db_, WriteTransaction::Savepoint);
    // The guarded change of state: exactly one row, or the bill is not in the state this needs.
    const int n =
        db_.execAffected(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE BillCode = ? AND %2 = ?")
                             .arg(kind->headerTable, kind->auditColumn, kind->auditorColumn),
                         {sqlv::boolean(audit), sqlv::text(op.name.trimmed()), code, sqlv::boolean(!audit)});
    if (n != 1) {
        // When no row changed, reading the flag again tells a missing bill from one already in the
        // target state.
        if (!db_.scalar(stateSql, {code}).isValid()) return PostingResult::NotFound;
        return audit ? PostingResult::AlreadyAudited : PostingResult::NotAudited;
    }
    // The Poster runs after the flag change, in the same transaction.
    const PostingResult r = Poster(db_, *kind, code, audit ? +1 : -1).run();
    if (r != PostingResult::Done) return r;  // the transaction rolls back
    // Only a Done posting commits.
    t.commit();
    return r;
}

}  // namespace zv::bills
