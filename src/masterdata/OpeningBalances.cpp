/*
 * Keeps the opening receivable and payable amounts of partners in one table, ZlInitMoney, with
 * BillType telling the two kinds apart. makePage builds each kind's list page, which reads only
 * that kind's rows, and openingListPage hands out one static page per kind. OpeningBalanceService
 * checks input, draws bill numbers, and inserts, updates, deletes and loads rows. Each write first
 * checks the operator's right under the kind's module, then works inside a savepoint and announces
 * the changed row before committing. Edits and deletes are refused once a settling line in SXSK_2
 * or JHFK_2 names the bill, and a partner may hold only one opening row, of either kind.
 */
#include "masterdata/OpeningBalances.h"

#include "masterdata/FundAccounts.h"
#include "schema/Numbering.h"
#include "services/ControlNames.h"

#include <QSqlQuery>

namespace zv::masterdata {

namespace {

using Status = OpeningResult::Status;

// How often a save draws a number again when other workstations keep taking the one it drew.
constexpr int kNumberAttempts = 20;

bool receivable(OpeningKind kind) {
    return kind == OpeningKind::Receivable;
}

// BillType stores the enum's numeric value. Renumbering OpeningKind would change which stored rows
// each page and service reads.
int billType(OpeningKind kind) {
    return static_cast<int>(kind);
}

// Receivables are governed by mmYsInit and payables by mmYfInit. Both the page and the service's
// rights checks use this.
QString moduleOf(OpeningKind kind) {
    return receivable(kind) ? QStringLiteral("mmYsInit") : QStringLiteral("mmYfInit");
}

// Same helper as the list pages use: hidden comes last here and moves before format in the braces.
ListColumn col(const char* field, const QString& title, FieldKind kind = FieldKind::Text,
               NumberFormat format = NumberFormat::None, bool hidden = false) {
    return ListColumn{QString::fromLatin1(field), title, kind, hidden, format};
}

ListPageDef makePage(OpeningKind kind) {
    using K = FieldKind;
    using F = NumberFormat;
    const bool in = receivable(kind);
    ListPageDef d;
    // Each kind gets its own form name, so the two pages keep separate grid layouts.
    d.formName = in ? QStringLiteral("frmYsMoney") : QStringLiteral("frmYfMoney");
    d.caption = in ? openingText::kCaptionReceivable : openingText::kCaptionPayable;
    d.module = moduleOf(kind);
    // table stays the plain table, so deletes and announcements name ZlInitMoney, while from
    // narrows every read to the one kind.
    d.table = QStringLiteral("ZlInitMoney");
    // The page lists one kind only: every statement of the page (refresh, search, sums) reads this.
    d.from = QStringLiteral("(SELECT * FROM ZlInitMoney WHERE BillType = %1) m").arg(billType(kind));
    d.key = QStringLiteral("BillCode");
    // The review columns SHMan and IsSH are hidden on both kinds, and they get a title only on the
    // receivable page.
    d.columns = {
        col("BillCode", QStringLiteral("单据编号")),
        col("BillType", QString(), K::Integer, F::None, true),
        col("dDate", QStringLiteral("业务日期"), K::DateTime),
        col("InMan", QStringLiteral("经办人")),
        col("UnitCode", QStringLiteral("往来单位编码")),
        col("TheUnit", QStringLiteral("往来单位名称")),
        col("InputDate", QStringLiteral("录入时间"), K::DateTime),
        col("LastDate", QStringLiteral("最后修改时间"), K::DateTime),
        col("SHMan", in ? QStringLiteral("审核人") : QString(), K::Text, F::None, true),
        col("InNote", QStringLiteral("备注")),
        col("BillMoney", in ? QStringLiteral("期初应收金额") : QStringLiteral("期初应付金额"), K::Money,
            F::Money),
        col("GetedMoney", in ? QStringLiteral("已收金额") : QStringLiteral("已付金额"), K::Money, F::Money),
        col("IsSH", in ? QStringLiteral("审核状态") : QString(), K::Boolean, F::None, true),
        col("OperMan", QStringLiteral("操作员")),
    };
    d.orderBy = QStringLiteral("BillCode");
    d.footerSums = {QStringLiteral("BillMoney"), QStringLiteral("GetedMoney")};
    // The generic delete refuses a bill that a settling line of its kind names through
    // BusBillCode. This is the same test referenced() makes.
    d.inUse << InUseCheck{in ? QStringLiteral("SXSK_2") : QStringLiteral("JHFK_2"),
                          QStringLiteral("BusBillCode")};
    d.dialogForm = QStringLiteral("frmEditInitMoney");
    d.noRecordText = openingText::kNoRecord;
    // The in-use text depends on the kind, so the message speaks of money received or money paid.
    d.inUseText = in ? openingText::kDeleteReceived : openingText::kDeletePaid;
    d.deleteQuestion = openingText::kDeleteQuestion;
    return d;
}

// Every refusal comes back as a warning, carrying the code known so far and the input the dialog
// should focus.
OpeningResult refuse(Status status, const QString& code, const QString& text,
                     OpeningInput focus = OpeningInput::None) {
    return {status, code, Notice::warning(text), focus};
}

// Appends the error's own message to the save-failed text. The code is passed through so the
// caller knows which bill failed.
OpeningResult failed(const QString& code, const Error& e) {
    return {Status::Failed, code, Notice::warning(recordText::kSaveFailed + e.message()), OpeningInput::None};
}

// The values an insert and an update both write, in the order of kWritten.
const QString kWritten = QStringLiteral(
    "dDate, InMan, UnitCode, TheUnit, BillMoney, InNote, IsSH, SHMan, "
    "OperMan, LastDate");

// Returns exactly ten values in kWritten's order. An invalid date becomes today, a missing amount
// becomes zero, and names are trimmed. IsSH is always written true, and both SHMan and OperMan get
// the operator's trimmed name.
QVariantList writtenValues(const OpeningBalance& r, const Operator& op, const QVariant& now) {
    const QString oper = op.name.trimmed();
    return {sqlv::date(r.dDate.isValid() ? r.dDate : QDate::currentDate()),
            sqlv::text(r.InMan.trimmed()),
            sqlv::text(r.UnitCode.trimmed()),
            sqlv::text(r.TheUnit.trimmed()),
            sqlv::money(r.BillMoney.value_or(Money())),
            sqlv::text(r.InNote),
            sqlv::boolean(true),
            sqlv::text(oper),
            sqlv::text(oper),
            now};
}

}  // namespace

QString OpeningBalanceService::module() const {
    return moduleOf(kind_);
}

QString OpeningBalanceService::prefix() const {
    return receivable(kind_) ? QStringLiteral("YS.") : QStringLiteral("YF.");
}

QString OpeningBalanceService::settlingLines() const {
    return receivable(kind_) ? QStringLiteral("SXSK_2") : QStringLiteral("JHFK_2");
}

QString OpeningBalanceService::editRefusedText() const {
    return receivable(kind_) ? openingText::kEditReceived : openingText::kEditPaid;
}

QString OpeningBalanceService::deleteRefusedText() const {
    return receivable(kind_) ? openingText::kDeleteReceived : openingText::kDeletePaid;
}

// Draws the next BillCode of the kind's series, YS. or YF., for today's date.
QString OpeningBalanceService::proposeCode() {
    return nextBillCode(db_, QStringLiteral("ZlInitMoney"), QStringLiteral("BillCode"), prefix(),
                        QDate::currentDate());
}

// Used by update, where the code must already exist. insert skips this and calls checkValues,
// because it draws a number itself when none is given.
OpeningResult OpeningBalanceService::checkInput(const OpeningBalance& r) const {
    if (r.BillCode.trimmed().isEmpty())
        return refuse(Status::Invalid, {}, openingText::kCodeBlank, OpeningInput::Code);
    return checkValues(r);
}

// Checks run in this order and the first failure answers: partner, handler, then the amount. The
// amount is checked for missing, then zero, then negative, and the dialog focus follows the
// failing input.
OpeningResult OpeningBalanceService::checkValues(const OpeningBalance& r) const {
    const QString code = r.BillCode.trimmed();
    if (r.UnitCode.trimmed().isEmpty())
        return refuse(Status::Invalid, code, openingText::kPartnerBlank, OpeningInput::Partner);
    if (r.InMan.trimmed().isEmpty())
        return refuse(Status::Invalid, code, openingText::kHandlerBlank, OpeningInput::Handler);
    if (!r.BillMoney) return refuse(Status::Invalid, code, openingText::kAmountBlank, OpeningInput::Amount);
    if (r.BillMoney->isZero())
        return refuse(Status::Invalid, code, openingText::kAmountZero, OpeningInput::Amount);
    if (r.BillMoney->isNegative())
        return refuse(Status::Invalid, code, openingText::kAmountNegative, OpeningInput::Amount);
    // On success the notice is empty and the trimmed code is echoed back.
    return {Status::Done, code, {}, OpeningInput::None};
}

OpeningResult OpeningBalanceService::insert(const Operator& op, const OpeningBalance& r) {
    if (!op.may(module(), controls::btnAdd))
        return refuse(Status::RightWithheld, {}, recordText::kRightWithheld);
    // The number is drawn here when none was proposed.
    OpeningResult check = checkValues(r);
    // Validation comes after the rights check but before any database work.
    if (!check.ok()) return check;

    // One timestamp serves as both LastDate and InputDate, so a new row's two times are equal.
    const QVariant now = sqlv::dateTime(QDateTime::currentDateTime());
    // Fourteen values in all: BillCode, BillType, GetedMoney at zero, the ten written values, then
    // InputDate, matching the fourteen placeholders. Only slot 0 changes between attempts.
    QVariantList binds{QVariant(), billType(kind_), sqlv::money(Money())};  // the number, filled per attempt
    binds << writtenValues(r, op, now) << now;
    // Without a conflict target both keys make the insert change nothing instead of failing: the
    // number (BillCode) and the partner (UnitCode), so that the transaction goes on and can tell which.
    const QString sql = QStringLiteral(
                            "INSERT INTO ZlInitMoney (BillCode, BillType, GetedMoney, %1, InputDate) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING")
                            .arg(kWritten);
    const QString unit = r.UnitCode.trimmed();
    // A proposal of the other kind, or of no series, is not kept: the next number is drawn.
    QString code = r.BillCode.trimmed();
    // A code beginning YF. on the receivable service is dropped, and a YS. number is drawn
    // instead.
    if (!code.startsWith(prefix())) code.clear();
    try {
        // A savepoint lets this write nest inside a transaction the caller may already have open.
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        // The partner is checked before any number is drawn, so an existing opening refuses at
        // once without spending attempts.
        if (partnerHasOpening(unit))
            return refuse(Status::PartnerHasOne, {}, openingText::kPartnerHasOne, OpeningInput::Partner);
        // Each pass tries one number. A row count of 1 means it was stored; 0 means a conflict.
        // The partner check tells the two conflicts apart: if the partner has no opening, the
        // number was taken, so a new one is drawn. After 20 lost numbers the save fails.
        for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
            if (code.isEmpty()) code = proposeCode();
            // An empty proposal would loop on an empty code, so it is turned into a DbError, which
            // failed() reports.
            if (code.isEmpty()) throw DbError(QStringLiteral("不能生成单据编号。"));
            binds[0] = code;
            if (db_.execAffected(sql, binds) == 1) {
                db_.announce(QStringLiteral("ZlInitMoney"), code);
                t.commit();
                return {Status::Done, code, {}, OpeningInput::None};
            }
            // Another workstation stored an opening amount for the partner meanwhile, or took the number.
            if (partnerHasOpening(unit))
                return refuse(Status::PartnerHasOne, {}, openingText::kPartnerHasOne, OpeningInput::Partner);
            code.clear();
        }
        // Thrown inside the try so that the catch below turns it into a Failed result, like any
        // other error.
        throw DbError(QStringLiteral("单据编号已被其它单据占用，保存失败，请重试。"));
    } catch (const Error& e) {
        return failed({}, e);
    }
}

OpeningResult OpeningBalanceService::update(const Operator& op, const OpeningBalance& r) {
    const QString code = r.BillCode.trimmed();
    if (!op.may(module(), controls::btnMod))
        return refuse(Status::RightWithheld, code, recordText::kRightWithheld);
    // Uses checkInput, so a blank code is refused before any lookup.
    OpeningResult check = checkInput(r);
    if (!check.ok()) return check;

    // Turns kWritten into "dDate = ?, InMan = ?, …". writtenValues supplies the ten values in the
    // same order, and the two WHERE values follow them.
    QStringList sets = kWritten.split(QStringLiteral(", "));
    for (QString& s : sets) s += QStringLiteral(" = ?");
    // GetedMoney and InputDate are not among the written columns, so an update keeps the amount
    // already settled and the original entry time.
    QVariantList binds = writtenValues(r, op, sqlv::dateTime(QDateTime::currentDateTime()));
    binds << code << billType(kind_);
    const QString unit = r.UnitCode.trimmed();
    try {
        // Each refusal below returns before commit, so nothing of this savepoint is kept.
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        // Hold the row first, so that a receipt or payment saved meanwhile is seen by the look-up.
        if (db_.execAffected(QStringLiteral("UPDATE ZlInitMoney SET GetedMoney = GetedMoney "
                                            "WHERE BillCode = ? AND BillType = ?"),
                             {code, billType(kind_)}) != 1)
            return refuse(Status::NotFound, code, openingText::kGone);
        // The lock taken just above comes first, so this lookup of SXSK_2 or JHFK_2 sees the
        // settlement state as it stands once the row is held.
        if (referenced(code)) return refuse(Status::Referenced, code, editRefusedText());
        // Passing the bill's own code excludes this row, so keeping the same partner is not a
        // conflict.
        if (partnerHasOpening(unit, code))
            return refuse(Status::PartnerHasOne, code, openingText::kPartnerHasOne, OpeningInput::Partner);
        try {
            // The inner savepoint lets a failed UPDATE be undone alone, so the outer transaction
            // is still usable for the partner lookup in the handler.
            WriteTransaction write(db_, WriteTransaction::Savepoint);
            db_.exec(QStringLiteral("UPDATE ZlInitMoney SET %1 WHERE BillCode = ? AND BillType = ?")
                         .arg(sets.join(QStringLiteral(", "))),
                     binds);
            write.commit();
        } catch (const DbError& e) {
            // The partner's key: another workstation entered an opening amount for him meanwhile.
            if (e.kind() == DbError::Kind::Constraint && partnerHasOpening(unit, code))
                return refuse(Status::PartnerHasOne, code, openingText::kPartnerHasOne,
                              OpeningInput::Partner);
            // Any other database error, or a constraint failure with no competing opening, goes on
            // to the outer catch and becomes a Failed result.
            throw;
        }
        db_.announce(QStringLiteral("ZlInitMoney"), code);
        t.commit();
    } catch (const Error& e) {
        return failed(code, e);
    }
    return {Status::Done, code, {}, OpeningInput::None};
}

// Follows the same order as update: hold the row, test for settlement lines, then act. The test
// and the DELETE share one savepoint.
OpeningResult OpeningBalanceService::remove(const Operator& op, const QString& billCode) {
    const QString code = billCode.trimmed();
    if (!op.may(module(), controls::btnDel))
        return refuse(Status::RightWithheld, code, recordText::kRightWithheld);
    try {
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        // This no-op UPDATE both proves the bill exists within this kind and holds it for the rest
        // of the transaction.
        if (db_.execAffected(QStringLiteral("UPDATE ZlInitMoney SET GetedMoney = GetedMoney "
                                            "WHERE BillCode = ? AND BillType = ?"),
                             {code, billType(kind_)}) != 1)
            return refuse(Status::NotFound, code, openingText::kGone);
        if (referenced(code)) return refuse(Status::Referenced, code, deleteRefusedText());
        // BillType is matched as well, so a code of the other kind is never deleted through this
        // service.
        db_.exec(QStringLiteral("DELETE FROM ZlInitMoney WHERE BillCode = ? AND BillType = ?"),
                 {code, billType(kind_)});
        db_.announce(QStringLiteral("ZlInitMoney"), code);
        t.commit();
    } catch (const Error& e) {
        // A failed delete is reported as an error box, not a warning.
        return {Status::Failed, code, Notice::error(recordText::kDeleteFailed + e.message()),
                OpeningInput::None};
    }
    return {Status::Done, code, {}, OpeningInput::None};
}

// The code is trimmed and matched within the service's kind. An unknown code or a code of the
// other kind gives nullopt.
std::optional<OpeningBalance> OpeningBalanceService::load(const QString& billCode) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT BillCode, dDate, InMan, UnitCode, TheUnit, BillMoney, InNote, "
                                "GetedMoney, IsSH, SHMan, OperMan, InputDate, LastDate "
                                "FROM ZlInitMoney WHERE BillCode = ? AND BillType = ?"),
                 {billCode.trimmed(), billType(kind_)});
    // Only the first row is read, and values are taken by position in the SELECT list, BillCode at
    // 0 through LastDate at 12.
    if (!q.next()) return std::nullopt;
    OpeningBalance r;
    r.kind = kind_;
    r.BillCode = q.value(0).toString();
    r.dDate = sqlv::toDate(q.value(1));
    r.InMan = q.value(2).toString();
    r.UnitCode = q.value(3).toString();
    r.TheUnit = q.value(4).toString();
    r.BillMoney = sqlv::toMoney(q.value(5));
    r.InNote = q.value(6).toString();
    r.GetedMoney = sqlv::toMoney(q.value(7));
    r.IsSH = sqlv::toBool(q.value(8));
    r.SHMan = q.value(9).toString();
    r.OperMan = q.value(10).toString();
    r.InputDate = sqlv::toDateTime(q.value(11));
    r.LastDate = sqlv::toDateTime(q.value(12));
    return r;
}

// Any line of the kind's settling table whose BusBillCode matches counts, whatever its amount.
bool OpeningBalanceService::referenced(const QString& billCode) {
    // The line table is one of two fixed names.
    return db_.exists(
        QStringLiteral("SELECT 1 FROM %1 WHERE BusBillCode = ?").arg(settlingLines()) + Dialect::limit(1),
        {billCode.trimmed()});
}

// No BillType filter is applied, so an opening of either kind held by the partner counts.
// exceptBillCode leaves out the row being edited.
bool OpeningBalanceService::partnerHasOpening(const QString& unitCode, const QString& exceptBillCode) {
    return db_.exists(
        QStringLiteral("SELECT 1 FROM ZlInitMoney WHERE UnitCode = ? AND BillCode <> ?") + Dialect::limit(1),
        {sqlv::text(unitCode.trimmed()), sqlv::text(exceptBillCode.trimmed())});
}

// Both pages are built on the first call, whichever kind is asked for, and are then shared for the
// life of the program.
const ListPageDef& openingListPage(OpeningKind kind) {
    static const ListPageDef receivables = makePage(OpeningKind::Receivable);
    static const ListPageDef payables = makePage(OpeningKind::Payable);
    return receivable(kind) ? receivables : payables;
}

}  // namespace zv::masterdata
