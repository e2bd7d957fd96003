/*
 * Implements the advance receipts and advance payments that the header declares: dialog checks,
 * drafts, loading, saving, the dialog's audit, the two list pages, and import from a bill file.
 * Each direction is looked up in the schema's YSYF bill kind, which supplies its number prefix,
 * list module and texts. Every save goes through checkAdvance and then the bill-actions service in
 * ctx. saveAdvanceFile builds an Advance from a file and reuses saveAdvance, so a file bill passes
 * the same checks as one typed in the dialog.
 */
#include "bills/Advances.h"

#include "bills/BillJson.h"
#include "bills/BillRights.h"
#include "masterdata/FundAccounts.h"
#include "schema/Numbering.h"
#include "schema/Schema.h"

#include <QSqlQuery>

namespace zv::bills {

namespace {

using schema::BillText;

const QString kKind = QStringLiteral("YSYF");

const schema::BillKind& advanceKind() {
    return *schema::billKindByCode(kKind);
}

const schema::BillDirection& directionOf(int billType) {
    const schema::BillKind& k = advanceKind();
    for (const schema::BillDirection& d : k.directions)
        if (d.billType == billType) return d;
    // A bill type that no direction of the kind carries falls back to the first direction, so
    // callers always get a prefix, module and texts.
    return k.directions.first();
}

bool receipt(int billType) {
    // Any type other than kAdvancePayment counts as a receipt, so 0 or 3 select the receipt page
    // and captions.
    return billType != kAdvancePayment;
}

// A message whose text is complete: nothing is appended to it any more.
BillText said(BillText::Box box, const QString& text) {
    return {box, text, false};
}

ListColumn col(const char* field, const QString& title, FieldKind kind = FieldKind::Text,
               bool hidden = false) {
    return {QString::fromLatin1(field), title, kind, hidden,
            kind == FieldKind::Money ? NumberFormat::Money : NumberFormat::None};
}

ListPageDef makePage(int billType) {
    using K = FieldKind;
    const bool in = receipt(billType);
    const schema::BillDirection& d = directionOf(billType);
    ListPageDef p;
    p.formName = in ? QStringLiteral("frmYsYfMoney") : QStringLiteral("frmRfMoney");
    p.caption = in ? advanceText::kReceiptCaption : advanceText::kPaymentCaption;
    p.module = d.listModule;
    p.table = QStringLiteral("YSYFMoney");
    // Every statement of the page (refresh, sums, the rows of a chunk) reads one direction only.
    p.from = QStringLiteral("(SELECT * FROM YSYFMoney WHERE BillType = %1) m").arg(d.billType);
    p.key = QStringLiteral("BillCode");
    const QString partner = in ? QStringLiteral("客户") : QStringLiteral("供应商");
    p.columns = {
        col("BillCode", QStringLiteral("单据编号")),
        col("dDate", QStringLiteral("业务日期"), K::DateTime),
        col("yyMan", QStringLiteral("经手人")),
        col("CusCode", partner + QStringLiteral("编码")),
        col("CusName", partner + QStringLiteral("名称")),
        col("BillType", in ? QStringLiteral("单据类型") : QStringLiteral("单据类型ID"), K::Integer, true),
        col("yyMoney", in ? QStringLiteral("预收款金额") : QStringLiteral("预付款金额"), K::Money),
        col("BankID", QStringLiteral("帐户ID"), K::Integer, true),
        col("BankCode", in ? QStringLiteral("银行帐户") : QStringLiteral("银行帐号")),
        col("BankName", QStringLiteral("银行名称")),
        col("yyNote", QStringLiteral("备注")),
        col("ISSH", QStringLiteral("审核状态"), K::Boolean),
    };
    // The payment page has its last two columns the other way round.
    if (in)
        p.columns << col("OperMan", QStringLiteral("操作员")) << col("SHMan", QStringLiteral("审核人"));
    else
        p.columns << col("SHMan", QStringLiteral("审核人")) << col("OperMan", QStringLiteral("操作员"));
    p.orderBy = QStringLiteral("BillCode");
    p.footerSums = {QStringLiteral("yyMoney")};
    p.dialogForm = QStringLiteral("frmYsYfMoneyBill");
    const schema::BillTexts& t = d.texts;
    p.noRecordText = t.editEmpty.text;
    p.deleteQuestion = t.deleteQuestion.text;
    return p;
}

BillFileResult fileInvalid(const QString& message) {
    return {BillFileResult::Status::Invalid, {}, message, {}};
}

}  // namespace

std::optional<Money> Advance::amount() const {
    // Whitespace-only text counts as blank, so "  " gives nullopt, while "abc" fails to parse and
    // gives Money(), which checkAdvance then refuses as zero.
    if (amountText.trimmed().isEmpty()) return std::nullopt;
    return Money::parse(amountText).value_or(Money());
}

AdvanceCheck checkAdvance(Db& db, const Advance& a, bool adding) {
    using I = AdvanceInput;
    namespace t = advanceText;
    // The local checks run before advanceStored, so the database is queried only for input that is
    // otherwise complete. The account and partner faults return focus None.
    if (a.BillCode.trimmed().isEmpty()) return {t::kCodeBlank, I::Code};
    if (a.account.isEmpty()) return {t::kAccountBlank, I::None};
    if (a.yyMan.trimmed().isEmpty()) return {t::kHandlerBlank, I::Handler};
    const std::optional<Money> amount = a.amount();
    if (!amount) return {t::kAmountBlank, I::Amount};
    if (amount->isZero()) return {t::kAmountZero, I::Amount};
    if (a.CusCode.trimmed().isEmpty()) return {t::kPartnerBlank, I::None};
    if (adding && advanceStored(db, a.BillCode)) return {t::kStoredAlready, I::None};
    return {};
}

BillDraft advanceDraft(const Advance& a) {
    BillDraft d;
    Row& h = d.header;
    h.setInteger(QStringLiteral("BillType"), a.BillType);
    // A dialog that left the date invalid stores today's date.
    h.setDate(QStringLiteral("dDate"), a.dDate.isValid() ? a.dDate : QDate::currentDate());
    h.setInteger(QStringLiteral("BankID"), a.account.isEmpty() ? -1 : a.account.id);
    h.setText(QStringLiteral("BankName"), a.account.isEmpty() ? QString() : a.account.name);
    h.setText(QStringLiteral("BankCode"), a.account.isEmpty() ? QString() : a.account.code);
    h.setText(QStringLiteral("CusCode"), a.CusCode);
    h.setText(QStringLiteral("CusName"), a.CusName);
    h.setText(QStringLiteral("yyMan"), a.yyMan);
    // A blank amount is written as Money(); checkAdvance has refused that case before any save.
    h.setMoney(QStringLiteral("yyMoney"), a.amount().value_or(Money()));
    h.setText(QStringLiteral("yyNote"), a.yyNote);
    return d;
}

QString proposeAdvanceCode(Db& db, int billType, const QDate& today) {
    return nextBillCode(db, QStringLiteral("YSYFMoney"), QStringLiteral("BillCode"),
                        directionOf(billType).prefix, today);
}

QString keepAdvanceProposal(Db& db, int billType, const QString& proposal, const QDate& today) {
    // A stored proposal is replaced by a freshly drawn number. A free one is returned trimmed, so
    // " RS.x " keeps showing as "RS.x".
    return advanceStored(db, proposal) ? proposeAdvanceCode(db, billType, today) : proposal.trimmed();
}

bool advanceStored(Db& db, const QString& billCode) {
    // The number is trimmed and compared across both directions, because both share YSYFMoney and
    // one number space.
    return db.exists(QStringLiteral("SELECT 1 FROM YSYFMoney WHERE BillCode = ?"), {billCode.trimmed()});
}

std::optional<Advance> loadAdvance(Db& db, const QString& billCode) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT BillCode, BillType, dDate, BankID, BankName, BankCode, CusCode, "
                               "CusName, yyMan, yyMoney, yyNote, ISSH, SHMan, OperMan "
                               "FROM YSYFMoney WHERE BillCode = ?"),
                {billCode.trimmed()});
    if (!q.next()) return std::nullopt;
    Advance a;
    a.BillCode = q.value(0).toString().trimmed();
    a.BillType = q.value(1).toInt();
    a.dDate = sqlv::toDate(q.value(2));
    // A null or negative BankID leaves the account empty (id -1), so the dialog shows no account.
    if (!q.value(3).isNull() && q.value(3).toLongLong() >= 0)
        a.account = EntryAccount{q.value(3).toLongLong(), q.value(4).toString(), q.value(5).toString()};
    a.CusCode = q.value(6).toString();
    a.CusName = q.value(7).toString();
    a.yyMan = q.value(8).toString();
    // The stored amount goes back to text, the form the dialog edits and that amount() parses
    // again.
    a.amountText = sqlv::toMoney(q.value(9)).toString();
    a.yyNote = q.value(10).toString();
    a.ISSH = sqlv::toBool(q.value(11));
    a.SHMan = q.value(12).toString();
    a.OperMan = q.value(13).toString();
    return a;
}

AdvanceSave saveAdvance(const BillContext& ctx, const Advance& a, bool adding) {
    AdvanceSave out;
    try {
        // An Error thrown here comes from the check's look-up, because the service calls return an
        // ActionResult instead.
        out.check = checkAdvance(*ctx.db, a, adding);
        if (!out.check.ok()) {
            out.status = AdvanceSave::Status::Refused;
            return out;
        }
        const BillDraft draft = advanceDraft(a);
        // When adding, the service may store a different number than a.BillCode, so billCode is
        // taken from the action below.
        out.action = adding ? ctx.actions->add(ctx.op, kKind, draft)
                            : ctx.actions->change(ctx.op, kKind, a.BillCode, draft);
    } catch (const Error& e) {
        // The check's look-up failed: shown as the service shows a failed save.
        out.action = {ActionResult::Status::Failed,
                      a.BillCode.trimmed(),
                      e.message(),
                      {BillText::Box::Warning, QStringLiteral("提示："), true}};
    }
    // On the refused path this step is skipped: billCode stays empty and check holds the warning.
    out.billCode = out.action.billCode;
    out.status = out.action.ok() ? AdvanceSave::Status::Saved : AdvanceSave::Status::NotSaved;
    return out;
}

AdvanceAudit auditFromDialog(const BillContext& ctx, const QString& billCode, bool saved, bool adding) {
    AdvanceAudit out;
    // An unsaved dialog gets only this warning, without the closing failure message added at the
    // end.
    if (!saved) {
        out.messages << said(BillText::Box::Warning, advanceText::kNotSavedHere);
        return out;
    }
    const BillText failed = said(BillText::Box::Error, advanceText::kAuditFailed);
    const QString code = billCode.trimmed();
    const schema::BillKind& kind = advanceKind();
    ActionResult r;
    try {
        // The texts follow the stored bill's own BillType, so a receipt and a payment under the
        // same code path get their own wording.
        const schema::BillTexts& t = schema::textsOf(kind, billTypeOf(*ctx.db, kind, code));
        // A new bill whose save did not reach the database shows the kind's notSaved text, then
        // the failure line.
        if (adding && !advanceStored(*ctx.db, code)) {
            out.messages << t.notSaved << failed;
            return out;
        }
        r = ctx.actions->audit(ctx.op, kKind, code);
        if (r.ok()) {
            out.posted = true;
            out.messages << said(BillText::Box::Info, advanceText::kAuditDone);
            return out;
        }
        // The database's own message stands alone here; a refusal shows the kind's text.
        if (r.status == ActionResult::Status::Failed)
            out.messages << said(t.entryAuditFailed.box, t.entryAuditFailed.with(r.detail));
        else if (!r.message.isEmpty())
            out.messages << said(r.message.box, r.text());
    } catch (const Error& e) {
        out.messages << said(BillText::Box::Error, e.message());
    }
    // Every path that reaches here, refusal, failure or exception, ends with the audit-failed
    // line.
    out.messages << failed;
    return out;
}

const ListPageDef& advanceListPage(int billType) {
    // Each page is built once, on the first call, and then shared; the language makes that first
    // initialisation thread-safe.
    static const ListPageDef receipts = makePage(kAdvanceReceipt);
    static const ListPageDef payments = makePage(kAdvancePayment);
    return receipt(billType) ? receipts : payments;
}

BillFileResult saveAdvanceFile(const BillContext& ctx, const QByteArray& file, const QDate& today) {
    const schema::BillKind& kind = advanceKind();
    BillDraft d;
    try {
        // A malformed file is reported as Invalid before anything touches the database.
        d = draftFromJson(kind, file);
    } catch (const BillJsonError& e) {
        return fileInvalid(e.message());
    }
    const schema::Table* table = schema::findTable(kind.headerTable);
    static const QStringList given{QStringLiteral("BillType"), QStringLiteral("dDate"),
                                   QStringLiteral("CusCode"),  QStringLiteral("BankID"),
                                   QStringLiteral("yyMan"),    QStringLiteral("yyMoney"),
                                   QStringLiteral("yyNote")};
    for (auto it = d.header.values().constBegin(); it != d.header.values().constEnd(); ++it) {
        // Columns are matched without regard to case, so "yymoney" passes.
        if (given.contains(it.key(), Qt::CaseInsensitive)) continue;
        // The first foreign column ends the import, named in the schema's spelling when the table
        // knows it.
        const schema::Column* c = table ? table->column(it.key()) : nullptr;
        return fileInvalid(
            QStringLiteral("header.%1：此列由程序填写，不能在文件中给出。").arg(c ? c->name : it.key()));
    }
    if (!d.lines.isEmpty()) return fileInvalid(QStringLiteral("lines：预收款和预付款单据没有明细。"));

    const Row& h = d.header;
    // A missing or non-integer BillType fails this test and is reported as Invalid.
    const qint64 type = h.integer(QStringLiteral("BillType"));
    if (type != kAdvanceReceipt && type != kAdvancePayment)
        return fileInvalid(QStringLiteral("header.BillType：应为 1（预收款）或 2（预付款）。"));
    Advance a;
    a.BillType = static_cast<int>(type);
    a.dDate = h.has(QStringLiteral("dDate")) ? h.date(QStringLiteral("dDate")) : today;
    a.yyMan = h.text(QStringLiteral("yyMan"));
    a.yyNote = h.text(QStringLiteral("yyNote"));
    // Without yyMoney the amount stays blank and the check refuses it with kAmountBlank.
    if (h.has(QStringLiteral("yyMoney"))) a.amountText = h.money(QStringLiteral("yyMoney")).toString();
    Db& db = *ctx.db;
    try {
        const QString unit = h.text(QStringLiteral("CusCode")).trimmed();
        // A blank CusCode leaves the partner empty, and saveAdvance then refuses it with
        // kPartnerBlank; a missing BankID likewise ends in kAccountBlank.
        if (!unit.isEmpty()) {
            const std::optional<EntryPartner> p = partnerInfo(db, unit);
            if (!p) return fileInvalid(QStringLiteral("header.CusCode：往来单位“%1”不存在。").arg(unit));
            a.CusCode = p->code;
            a.CusName = p->name;
        }
        if (h.has(QStringLiteral("BankID"))) {
            const qint64 id = h.integer(QStringLiteral("BankID"));
            const std::optional<masterdata::FundAccount> account =
                masterdata::FundAccountService(db).load(id);
            if (!account) return fileInvalid(QStringLiteral("header.BankID：结算帐户 %1 不存在。").arg(id));
            // Name and number come from the account record, not the file, as in the dialog.
            a.account = EntryAccount{account->iID, account->BankName, account->BankCode};
        }
        // A number is drawn here because files carry none; the service may draw another before the
        // insert.
        a.BillCode = proposeAdvanceCode(db, a.BillType, today);
    } catch (const Error& e) {
        // A failed look-up means the database could not answer, so the file is reported as
        // NotSaved rather than Invalid.
        return {BillFileResult::Status::NotSaved, {}, e.message(), {}};
    }

    // adding is true, so the check also refuses a number already stored.
    const AdvanceSave s = saveAdvance(ctx, a, true);
    switch (s.status) {
        case AdvanceSave::Status::Saved:
            return {BillFileResult::Status::Saved, s.billCode, {}, {}};
        case AdvanceSave::Status::Refused:
            return {BillFileResult::Status::Refused, {}, s.check.text, {}};
        case AdvanceSave::Status::NotSaved:
            break;
    }
    const ActionResult& r = s.action;
    // A withheld right gets its own message. Otherwise the action's text is used, or kSaveFailed
    // when that text is empty.
    return {BillFileResult::Status::NotSaved,
            {},
            r.status == ActionResult::Status::RightWithheld
                ? QStringLiteral("操作员没有新增此类单据的权限。")
                : (r.text().isEmpty() ? advanceText::kSaveFailed : r.text()),
            {}};
}

}  // namespace zv::bills
