// Shared by the bill tests: an account set with a little master data, a bill-number source and the
// drafts of every kind in a compact notation.
#pragma once

#include "bills/BillRepository.h"
#include "bills/PostingRules.h"
#include "bills/PostingService.h"
#include "schema/BillKinds.h"
#include "schema/InitialRows.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"

#include <QDate>
#include <QStringList>

namespace zvbills {

// Text that does not parse gives a zero Money instead of failing, so a mistyped token becomes 0.
inline zv::Money money(const QString& text) {
    return zv::Money::parse(text).value_or(zv::Money());
}

// Goods S001..S003, customers K001 and K003, supplier K002, fund accounts 1 and 2; all balances 0.
inline void addMasterData(zv::Db& db) {
    // Each goods row is named "商品" plus its code and is marked 启用.
    for (const char* code : {"S001", "S002", "S003"})
        db.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpState) VALUES (?, ?, ?)"),
                {QString::fromLatin1(code), QStringLiteral("商品") + QString::fromLatin1(code),
                 QStringLiteral("启用")});
    const QStringList partners{QStringLiteral("K001"), QStringLiteral("K002"), QStringLiteral("K003")};
    for (const QString& code : partners)
        db.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState) VALUES (?, ?, ?)"),
                {code, QStringLiteral("单位") + code, QStringLiteral("启用")});
    // Account codes come out as 622201 and 622202, which is why the advance pages show
    // "2)帐户2)622202".
    for (int id : {1, 2})
        db.exec(QStringLiteral("INSERT INTO ZlBank (iID, BankName, BankCode) VALUES (?, ?, ?)"),
                {id, QStringLiteral("帐户%1").arg(id), QStringLiteral("62220%1").arg(id)});
}

// The built-in administrator (every right) acting under the given name, as the bill tests save and
// post; the rights are loaded from the set like any operator's.
inline zv::Operator operatorNamed(zv::Db& db, const QString& name) {
    // The operator code is always the built-in administrator's; only the name shown in saved and
    // posted bills differs.
    return zv::Operator{zv::schema::adminOperatorCode(), name,
                        zv::Permissions::load(db, zv::schema::adminOperatorCode())};
}

inline void createSet(zv::Db& db) {
    // The schema must exist before the master data rows can be inserted into its tables.
    zv::schema::createAccountSet(db);
    addMasterData(db);
}

// Numbers as the data module draws them, for a fixed day: prefix + "20240301-" + serial after the
// largest stored one.
inline zv::bills::NumberSource testNumbers(zv::Db& db) {
    // The number source keeps db by reference, so the Db must outlive every use of it.
    return [&db](const QString& table, const QString& prefix) {
        const QString head = prefix + QStringLiteral("20240301-");
        // MAX compares the codes as strings, which matches their numeric order only because every
        // serial here is padded to five digits.
        const QVariant max = db.scalar(
            QStringLiteral("SELECT MAX(BillCode) FROM %1 WHERE BillCode LIKE ?").arg(table), {head + u'%'});
        // With no row of the head, MAX is NULL and the serial starts at 1; otherwise the text
        // after the head is read as a number. For example, RS.20240301-00001 gives 1 + 1 = 2,
        // which is padded to RS.20240301-00002.
        const int next = max.isNull() ? 1 : max.toString().mid(head.size()).toInt() + 1;
        return head + QStringLiteral("%1").arg(next, 5, 10, QChar(u'0'));
    };
}

// A draft in a compact notation: header options "unit=K001", "bank=1", "discount=50", "advance",
// "type=1", "money=500", and lines by kind: goods "S001:qty:amount", stock-take
// "S001:counted:system", income and expense "fee:amount", receipts and payments
// "BILLCODE:amount[:BillType text]". resolve() turns a line's bill reference into a number.
inline zv::bills::BillDraft draftOf(const QString& kindCode, const QStringList& tokens,
                                    const std::function<QString(const QString&)>& resolve = {}) {
    using namespace zv::bills;
    // The kind is dereferenced without a check, so kindCode must name a known bill kind.
    const zv::schema::BillKind* kind = zv::schema::billKindByCode(kindCode);
    BillDraft d;
    Row& h = d.header;
    // Advance bills keep their partner in CusCode and CusName, while every other kind uses
    // UnitCode and TheUnit.
    const bool advance = kind->code == QLatin1String("YSYF");
    // The opening-balance kind keeps its amount in BillMoney and every other kind in yyMoney.
    const bool opening = kind->code == QLatin1String("INIT");
    h.setDate(QStringLiteral("dDate"), QDate(2024, 3, 1));
    h.setText(kind->handlerColumn, QStringLiteral("张三"));
    h.setText(kind->noteColumn, QStringLiteral("备注"));
    for (const QString& t : tokens) {
        // A token without "=" makes its whole text the key, so "advance" matches the advance
        // option, and a line such as "S001:2:30" matches no key and falls through to the line
        // branch.
        const QString key = t.section(u'=', 0, 0);
        const QString value = t.section(u'=', 1);
        if (key == QLatin1String("unit")) {
            h.setText(advance ? QStringLiteral("CusCode") : QStringLiteral("UnitCode"), value);
            h.setText(advance ? QStringLiteral("CusName") : QStringLiteral("TheUnit"),
                      QStringLiteral("单位") + value);
        } else if (key == QLatin1String("bank")) {
            h.setInteger(QStringLiteral("BankID"), value.toInt());
            h.setText(QStringLiteral("BankName"), QStringLiteral("帐户") + value);
        } else if (key == QLatin1String("discount")) {
            h.setMoney(QStringLiteral("NotGetMoney"), money(value));
        } else if (key == QLatin1String("advance")) {
            h.setFlag(settlementRule(kind->code)->advanceFlag, true);
        } else if (key == QLatin1String("type")) {
            h.setInteger(QStringLiteral("BillType"), value.toInt());
        } else if (key == QLatin1String("money")) {
            h.setMoney(opening ? QStringLiteral("BillMoney") : QStringLiteral("yyMoney"), money(value));
        } else if (t.contains(u':')) {
            const QStringList f = t.split(u':');
            BillLine line;
            Row& l = line.values;
            // Which rule a kind has decides how the fields are read: stock kinds read goods, cash
            // kinds read fees, and the rest read references to bills.
            if (stockRule(kind->code)) {
                l.setText(QStringLiteral("SpCode"), f.at(0));
                l.setText(QStringLiteral("SpName"), QStringLiteral("商品") + f.at(0));
                if (kind->code == QLatin1String("KCPD")) {
                    l.setMoney(QStringLiteral("SpPdQty"), money(f.at(1)));
                    l.setMoney(QStringLiteral("SpSysQty"), money(f.at(2)));
                } else {
                    l.setMoney(QStringLiteral("SpQty"), money(f.at(1)));
                    l.setMoney(QStringLiteral("SpMoney"), money(f.at(2)));
                    // The price is derived only when the quantity is not zero: "S001:2:30" gives
                    // SpPrice 30 / 2 = 15.
                    if (!money(f.at(1)).isZero())
                        l.setMoney(QStringLiteral("SpPrice"), money(f.at(2)) / money(f.at(1)));
                }
            } else if (cashRule(kind->code)) {
                l.setText(QStringLiteral("FeeName"), f.at(0));
                l.setMoney(QStringLiteral("FeeMoney"), money(f.at(1)));
            } else {
                // Without resolve, the reference text is stored as the bill code unchanged.
                l.setText(QStringLiteral("BusBillCode"), resolve ? resolve(f.at(0)) : f.at(0));
                l.setMoney(QStringLiteral("ThisGet"), money(f.at(1)));
                if (f.size() > 2) l.setText(QStringLiteral("BillType"), f.at(2));
            }
            // Every line gets the same note, whatever its kind.
            l.setText(kind->lineNoteColumn, QStringLiteral("行备注"));
            d.lines << line;
        }
    }
    return d;
}

// Readable names of the results, for comparisons whose failure message should say what happened.
inline QString resultName(zv::bills::PostingResult r) {
    switch (r) {
        case zv::bills::PostingResult::Done:
            return QStringLiteral("Done");
        case zv::bills::PostingResult::NotFound:
            return QStringLiteral("NotFound");
        case zv::bills::PostingResult::AlreadyAudited:
            return QStringLiteral("AlreadyAudited");
        case zv::bills::PostingResult::NotAudited:
            return QStringLiteral("NotAudited");
        case zv::bills::PostingResult::Settled:
            return QStringLiteral("Settled");
        case zv::bills::PostingResult::AdvanceTooLow:
            return QStringLiteral("AdvanceTooLow");
        case zv::bills::PostingResult::AdvanceUsed:
            return QStringLiteral("AdvanceUsed");
        case zv::bills::PostingResult::NotPostable:
            return QStringLiteral("NotPostable");
        case zv::bills::PostingResult::RightWithheld:
            return QStringLiteral("RightWithheld");
    }
    // Reached only for a value that none of the cases names; it gives an empty string.
    return {};
}

inline QString saveStatusName(zv::bills::SaveStatus s) {
    switch (s) {
        case zv::bills::SaveStatus::Saved:
            return QStringLiteral("Saved");
        case zv::bills::SaveStatus::NotFound:
            return QStringLiteral("NotFound");
        case zv::bills::SaveStatus::Audited:
            return QStringLiteral("Audited");
        case zv::bills::SaveStatus::Referenced:
            return QStringLiteral("Referenced");
        case zv::bills::SaveStatus::PartnerHasOpening:
            return QStringLiteral("PartnerHasOpening");
        case zv::bills::SaveStatus::SettledMissing:
            return QStringLiteral("SettledMissing");
        case zv::bills::SaveStatus::SettledNotAudited:
            return QStringLiteral("SettledNotAudited");
        case zv::bills::SaveStatus::SettledOtherPartner:
            return QStringLiteral("SettledOtherPartner");
        case zv::bills::SaveStatus::SettledWrongKind:
            return QStringLiteral("SettledWrongKind");
        case zv::bills::SaveStatus::RightWithheld:
            return QStringLiteral("RightWithheld");
    }
    // As in resultName, a value outside the cases gives an empty string.
    return {};
}

}  // namespace zvbills
