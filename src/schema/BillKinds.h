#pragma once

#include "services/Select.h"
#include "services/SqlListModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zv::schema {

// One message a bill kind shows: the kind of box (which gives the caption) and the text. A text whose
// box is Error and that ends a sentence with "：" or "。" is usually followed by the error's own message.
struct BillText {
    enum class Box { Info, Warning, Error, Question };
    Box box = Box::Warning;
    QString text;               // empty: nothing is shown
    bool appendsError = false;  // the error's message follows the text directly

    bool isEmpty() const { return text.isEmpty() && !appendsError; }
    // "友情提示", "系统警告", "错误提示" or "系统询问".
    QString caption() const;
    // The text with the error's message appended where the text takes one.
    QString with(const QString& error) const { return appendsError ? text + error : text; }
};

// Every text a bill kind's list, entry form and services show for its bills, so that shared code never
// spells out a kind's wording. Texts the kind does not have stay empty.
struct BillTexts {
    // No current bill in the list, per action.
    BillText editEmpty, deleteEmpty, viewEmpty, auditEmpty, reverseEmpty;
    // Changing and deleting.
    BillText editAudited, deleteAudited, deleteQuestion, deleteDone, deleteFailed;
    // Opening balances that a receipt or payment names cannot change or go; a partner has one.
    BillText editReferenced, deleteReferenced, partnerHasOpening;
    // Audit and reverse audit.
    BillText alreadyAudited, auditDone, auditFailed;
    BillText notAudited, settled, reverseDone, reverseFailed;
    // A receipt or payment settled from the advance balance that the balance does not cover.
    BillText advanceTooLow;
    // The entry form's audit of a bill that is not stored yet, and its failure.
    BillText notSaved, entryAuditFailed;
    // The bill list itself: printing an empty list, a form that fails to open, a field search without a
    // field.
    BillText printEmpty, openFailed, noSearchField;
    // Changing or viewing the list's current bill when its number is blank. A kind that stops there
    // without a word sets silentBlank instead.
    BillText editBlank, viewBlank;
    bool silentBlank = false;
    // The invoice number of a list's bill (kinds with invoices): no bill, a blank number, the input box's
    // title and prompt (the prompt's %1 is the bill number), done, a number longer than its column (%1
    // is the most characters it holds) and a database failure.
    BillText invoiceEmpty, invoiceNoBill, invoiceTitle, invoicePrompt, invoiceDone, invoiceTooLong,
        invoiceFailed;
    // The reverse audit of an advance that receipts or payments have drawn on since: the partner's
    // advance balance would go below zero.
    BillText advanceUsed;
};

// One of the two directions of a table that keeps two bill kinds apart by its integer BillType
// column: advance receipts and payments (YSYFMoney), opening receivables and payables (ZlInitMoney).
struct BillDirection {
    QString prefix;          // "RS."
    int billType = 0;        // value of the table's BillType column: 1 or 2
    QString listModule;      // rights module of the direction's list page: "mmRs"
    QString listForm;        // "TfrmYsYfMoney"
    QString settlementText;  // BillType text of receipt/payment lines that settle such a row; may be empty
    BillTexts texts;         // this direction's texts
};

// The names that differ from one bill kind to another, so that shared code never spells them out.
struct BillKind {
    QString code;            // "CKJH", ..., "YSYF" (table YSYFMoney), "INIT" (table ZlInitMoney)
    QString headerTable;     // "CKJH"
    QString lineTable;       // "CKJH_2"; empty when the kind has no lines
    QStringList prefixes;    // bill number prefixes: {"JH."}; YSYF {"RS.", "RF."}; INIT {"YS.", "YF."}
    QString handlerColumn;   // the header's handler (an employee's name): "JhMan"
    QString noteColumn;      // the header's note: "JhNote"
    QString remarkColumn;    // the header's summary line where it has one besides the note: "RKRemark"
    QString lineNoteColumn;  // the lines' remark: "SpNote", "FeeNote", "GetNote"; empty without lines
    QString auditColumn;     // "IsSH" ("ISSH" in YSYFMoney)
    QString auditorColumn;   // "SHMan"
    QString listModule;      // rights module of the list page; empty for YSYF / INIT (see directions)
    QString reportKind;      // "btCKJH"; empty when the kind prints no bill
    QString listForm;        // "TfrmCKJH"; empty for YSYF / INIT (see directions)
    QString listCaption;  // the list page's title: "采购入库单管理"; empty while the kind has no page
    QString entryForm;    // "TfrmCKJHBill"
    int billCodeLength = 0;  // the width of the header's BillCode column
    // The BillType text that a receipt (SXSK_2) or payment (JHFK_2) line stores for a settled bill of
    // this kind; empty for kinds that are not settled that way or whose text depends on the direction.
    QString settlementText;
    // The reminders of the main window: the caption of the count of drafts ("待审核销售单") and of
    // audited bills not fully settled ("待结算销售单"); empty where the kind has no such reminder.
    QString awaitingAudit;
    QString awaitingSettlement;
    QList<BillDirection> directions;  // YSYF and INIT: one per BillType value; empty for the others
    BillTexts texts;                  // the kind's texts; YSYF and INIT keep theirs per direction

    // The bill list page. Columns in the order shown, with their titles; GetPay and NoPay, where a list
    // shows them, are computed for every row from the stored amounts. Empty while the kind has no list
    // page of this shape.
    QList<ListColumn> listColumns;
    QList<Field> searchFields;  // what the list's field search offers, in its order
    QStringList footerTitles;   // the footer sums the columns with these titles
    QStringList unsorted;       // columns a title click never sorts
    bool hasInvoice = false;    // the list filters by invoice state (IsFp) and updates invoice numbers
    // The line grid under the list: the line table's columns shown for the current bill, in line order.
    QList<ListColumn> lineColumns;

    bool hasLines() const { return !lineTable.isEmpty(); }
};

// Every bill kind: the eleven kinds with lines in menu order, then YSYF and INIT.
const QList<BillKind>& billKinds();
// By code ("SXCH") or header table name ("YSYFMoney"), ignoring case; nullptr when unknown.
const BillKind* billKindByCode(const QString& code);
// By a bill number's first two letters, ignoring case ("SX.20150312-00001" -> SXCH), as the
// system recognises the kind of a number everywhere; nullptr when no kind uses that prefix.
const BillKind* billKindByPrefix(const QString& billCode);
// The direction of a YSYF or INIT number ("RF.20150301-00001" -> BillType 2); nullptr otherwise.
const BillDirection* billDirectionByPrefix(const QString& billCode);
// The texts of a kind's bills; for YSYF and INIT those of the direction with that BillType (the first
// direction when billType matches none).
const BillTexts& textsOf(const BillKind& kind, int billType = 0);
// The BillType text a receipt or payment line stores for the bill with this number: "销售出货单",
// "期初应收款", ...; empty when such a bill is not settled by receipts or payments.
QString settlementTextOf(const QString& billCode);
// The kind whose settlement text this is ("期初应付款" -> INIT); nullptr when none.
const BillKind* billKindBySettlementText(const QString& text);

}  // namespace zv::schema
