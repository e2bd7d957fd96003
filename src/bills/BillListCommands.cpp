/*
 * Guards the commands of a bill list against its current bill and carries out the invoice-number
 * update. listGuard picks the kind's texts for one command and checks an empty list, a blank
 * number and the refused audit state, in that order. askInvoiceNumber runs the Invoice guard and
 * reads the stored FpCode as the input box's default. It then hands the answer to
 * setInvoiceNumber, which checks the right and the column width before a single UPDATE of FpCode
 * and IsFp. Database failures come back as an InvoiceResult, not as an exception.
 */
#include "bills/BillListCommands.h"

#include "schema/Schema.h"
#include "services/ControlNames.h"
#include "services/Error.h"

namespace zv::bills {

namespace {

// A refusal carrying one of the kind's texts; an empty text makes the list stop without a message.
ListGuard refuse(const schema::BillText& text) {
    return {false, text};
}

// The width of the kind's FpCode column; 0 when the table has none or no limit.
int invoiceLength(const schema::BillKind& kind) {
    // A missing table or column gives 0, and setInvoiceNumber then applies no width limit.
    const schema::Table* t = schema::findTable(kind.headerTable);
    const schema::Column* c = t ? t->column(QStringLiteral("FpCode")) : nullptr;
    return c ? c->length : 0;
}

// detail is joined to the message by InvoiceResult::text, for example the database's error text
// after a failed update.
InvoiceResult result(InvoiceResult::Status status, const schema::BillText& message,
                     const QString& detail = {}) {
    InvoiceResult r;
    r.status = status;
    r.message = message;
    r.detail = detail;
    return r;
}

}  // namespace

ListGuard listGuard(const schema::BillKind& kind, ListCommand command,
                    const std::optional<ListedBill>& bill) {
    const schema::BillTexts& t = kind.texts;
    // One row per command: the text for an empty list, whether a blank number stops it and with which
    // text, and the audit state it refuses.
    struct Rule {
        const schema::BillText* empty;
        const schema::BillText* blank;  // nullptr: a blank number does not stop the command here
        const schema::BillText* audited;
        const schema::BillText* draft;
    };
    // The blank text that Delete, Print, Audit and Reverse point at, so a blank number stops those
    // commands without a message.
    const schema::BillText none;
    // Value-initialised so every pointer starts null; each case below sets all four.
    Rule rule{};
    switch (command) {
        case ListCommand::Edit:
            rule = {&t.editEmpty, &t.editBlank, &t.editAudited, nullptr};
            break;
        case ListCommand::Delete:
            rule = {&t.deleteEmpty, &none, &t.deleteAudited, nullptr};
            break;
        case ListCommand::View:
            rule = {&t.viewEmpty, &t.viewBlank, nullptr, nullptr};
            break;
        case ListCommand::Print:
            rule = {&t.printEmpty, &none, nullptr, nullptr};
            break;
        case ListCommand::Audit:
            rule = {&t.auditEmpty, &none, &t.alreadyAudited, nullptr};
            break;
        case ListCommand::Reverse:
            rule = {&t.reverseEmpty, &none, nullptr, &t.notAudited};
            break;
        case ListCommand::Invoice:
            rule = {&t.invoiceEmpty, &t.invoiceNoBill, nullptr, nullptr};
            break;
    }
    // The checks run in this order, so the first failing one decides. For example, Audit on an
    // audited bill with a blank number gets the silent blank refusal, not alreadyAudited.
    if (!bill) return refuse(*rule.empty);
    if (bill->billCode.trimmed().isEmpty()) return refuse(*rule.blank);
    // Edit, Delete and Audit refuse a bill the list shows as audited; Reverse refuses one it shows
    // as not audited.
    if (rule.audited && bill->audited) return refuse(*rule.audited);
    if (rule.draft && !bill->audited) return refuse(*rule.draft);
    // The default ListGuard: allowed, with no text.
    return {};
}

bool mayUpdateInvoice(const Operator& op, const schema::BillKind& kind) {
    // A kind without invoices refuses every operator, whatever rights they hold.
    return kind.hasInvoice && op.may(kind.listModule, controls::N19);
}

InvoiceResult setInvoiceNumber(Db& db, const Operator& op, const schema::BillKind& kind,
                               const QString& billCode, const QString& number) {
    using S = InvoiceResult::Status;
    const schema::BillTexts& t = kind.texts;
    // The right is checked again here, so a caller that skipped mayUpdateInvoice still cannot
    // write; this warning is a fixed text, not one of the kind's.
    if (!mayUpdateInvoice(op, kind))
        return result(S::RightWithheld,
                      {schema::BillText::Box::Warning,
                       QStringLiteral("对不起，您没有执行此操作的权限，请与管理员联系。"), false});
    const QString fp = number.trimmed();
    const int length = invoiceLength(kind);
    // The trimmed number's length is compared with the column width. With a width of 20, a
    // 21-character number is refused and the message's %1 becomes 20.
    if (length > 0 && fp.size() > length) {
        schema::BillText m = t.invoiceTooLong;
        m.text = m.text.arg(length);
        return result(S::TooLong, m);
    }
    try {
        // The table name comes from the kind and the values are bound. IsFp becomes 0 when the
        // number is blanked, so clearing the box also clears the invoiced flag.
        const int changed = db.execAffected(
            QStringLiteral("UPDATE %1 SET FpCode = ?, IsFp = ? WHERE BillCode = ?").arg(kind.headerTable),
            {fp, fp.isEmpty() ? 0 : 1, billCode.trimmed()});
        // Any count other than exactly one changed row is reported as NotFound with a fixed
        // detail, for example when the bill was deleted after the list loaded.
        if (changed != 1) return result(S::NotFound, t.invoiceFailed, QStringLiteral("找不到该单据。"));
    } catch (const std::exception& e) {
        // The exception's text goes into detail; nothing is thrown on to the caller.
        return result(S::Failed, t.invoiceFailed, errorText(e));
    }
    return result(S::Done, t.invoiceDone);
}

InvoiceResult askInvoiceNumber(Db& db, const Operator& op, const schema::BillKind& kind,
                               const std::optional<ListedBill>& bill, Prompter& prompter) {
    using S = InvoiceResult::Status;
    const ListGuard guard = listGuard(kind, ListCommand::Invoice, bill);
    if (!guard.allowed) return result(S::Refused, guard.refusal);
    // The guard has refused an empty list and a blank number, so bill is set here and its code is
    // not blank.
    const QString code = bill->billCode.trimmed();
    QString stored;
    try {
        // A null or missing FpCode converts to an empty string, so the box then opens empty.
        stored = db.scalar(QStringLiteral("SELECT FpCode FROM %1 WHERE BillCode = ?").arg(kind.headerTable),
                           {code})
                     .toString()
                     .trimmed();
    } catch (const std::exception& e) {
        return result(S::Failed, kind.texts.invoiceFailed, errorText(e));
    }
    const std::optional<QString> answer =
        prompter.InputBox(kind.texts.invoiceTitle.text, kind.texts.invoicePrompt.text.arg(code), stored);
    // A cancelled box carries an empty message, so nothing is shown.
    if (!answer) return result(S::Cancelled, {});
    // The trimmed number is typed in before setInvoiceNumber checks the right, so an operator
    // without it is refused only after typing.
    return setInvoiceNumber(db, op, kind, code, *answer);
}

}  // namespace zv::bills
