/*
 * Backs the entry of receipts and payments, the kinds that settle other bills. openBillsSelect and
 * openBills read a partner's audited open bills through the side's union SQL, and openBillOf turns
 * each row into an OpenBill. fillFromBills copies the chosen bills into grid lines, and
 * checkSettlement and settlementDraft then validate those lines and turn them into a draft.
 * loadSettlement does the reverse for a stored bill. Every step that needs the side goes through
 * sideOf, and FigureColumns maps the five figure fields to grid columns by field name.
 */
#include "bills/EntrySettlement.h"

#include "bills/BillListQuery.h"
#include "schema/BillKinds.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace zv::bills {

namespace {

// Whitespace-only text counts as blank, so a cell of spaces fails the checks as if it were empty.
bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

// A kind with no settlement side throws invalid_argument instead of yielding a null side, and
// fillFromBills, checkSettlement, settlementDraft and loadSettlement pass that exception on to
// their callers.
const schema::SettlementSide& sideOf(const EntryKind& kind) {
    const schema::SettlementSide* side = schema::settlementSide(kind.code);
    if (!side) throw std::invalid_argument("not a receipt or payment kind: " + kind.code.toStdString());
    return *side;
}

// The grid columns of the settled bill's figures, by their fields.
struct FigureColumns {
    // Each field holds the grid column index that columnOfField returns for its field; the lookups
    // run again each time a FigureColumns is built.
    int type, amount, discount, due, settled, open;
    explicit FigureColumns(const EntryKind& k)
        : type(k.columnOfField(QStringLiteral("BillType"))),
          amount(k.columnOfField(QStringLiteral("BillMoney"))),
          discount(k.columnOfField(QStringLiteral("NotGetMoney"))),
          due(k.columnOfField(QStringLiteral("GetPay"))),
          settled(k.columnOfField(QStringLiteral("GetedMoney"))),
          open(k.columnOfField(QStringLiteral("NoPay"))) {}
    // These are the five figures without the type column; checkSettlement treats a row whose five
    // are all blank as a bill that no longer exists.
    QList<int> figures() const { return {amount, discount, due, settled, open}; }
};

}  // namespace

QList<ListColumn> openBillColumns() {
    // Only Money columns get the money number format; every other kind gets none, and each column
    // gets the same false flag.
    const auto c = [](const char* field, const char* title, FieldKind kind = FieldKind::Text) {
        return ListColumn{QString::fromLatin1(field), QString::fromUtf8(title), kind, false,
                          kind == FieldKind::Money ? NumberFormat::Money : NumberFormat::None};
    };
    using F = FieldKind;
    return {c("BillCode", "单据编号"),
            c("dDate", "业务日期", F::DateTime),
            c("UnitCode", "往来单位简码"),
            c("TheUnit", "往来单位"),
            c("Handler", "经手人"),
            c("BillMoney", "单据金额", F::Money),
            c("NotGetMoney", "优惠金额", F::Money),
            c("GetPay", "应收应付", F::Money),
            c("GetedMoney", "已结金额", F::Money),
            c("NoPay", "未结金额", F::Money),
            c("Note", "备注")};
}

Select openBillsSelect(const Dialect& dialect, const schema::SettlementSide& side, const QString& partner,
                       const std::optional<DateRange>& dates) {
    QList<Field> fields;
    for (const ListColumn& c : openBillColumns()) fields << Field{c.field, c.title, c.kind};
    // IsSH is added only as the audit filter, with no title, so it is never shown as a list
    // column.
    fields << Field{QStringLiteral("IsSH"), QString(), FieldKind::Boolean};
    // The partner, the audit state and the dates reach each branch of the union: both engines push
    // these conditions down, so each branch reads the partner's bills by its index.
    Select s(dialect, QStringLiteral("SELECT * FROM ") + schema::openBillsSql(side), fields);
    // The partner is trimmed before the comparison, matching openBillOf, which trims UnitCode when
    // it reads it.
    s.equals(QStringLiteral("UnitCode"), partner.trimmed());
    s.flag(QStringLiteral("IsSH"), true);
    // Without a range, bills of every date are kept.
    if (dates) s.period(QStringLiteral("dDate"), dates->from, dates->to);
    // BillCode breaks ties between bills of the same date, so the order stays stable.
    s.orderBy(QStringLiteral("dDate"), Qt::AscendingOrder, QStringLiteral("BillCode"));
    return s;
}

// Each field is read once by name through value, so the same conversion serves a QSqlRecord or any
// other source of rows.
OpenBill openBillOf(const std::function<QVariant(const QString& field)>& value) {
    const auto r = [&value](const QString& field) { return value(field); };
    OpenBill b;
    // Codes are trimmed, while names, handler and note are kept exactly as read.
    b.billCode = r(QStringLiteral("BillCode")).toString().trimmed();
    // dDate is read as a date-time and cut down to its date.
    b.date = sqlv::toDateTime(r(QStringLiteral("dDate"))).date();
    b.unitCode = r(QStringLiteral("UnitCode")).toString().trimmed();
    b.unitName = r(QStringLiteral("TheUnit")).toString();
    b.handler = r(QStringLiteral("Handler")).toString();
    b.amount = sqlv::toMoney(r(QStringLiteral("BillMoney")));
    b.discount = sqlv::toMoney(r(QStringLiteral("NotGetMoney")));
    b.due = sqlv::toMoney(r(QStringLiteral("GetPay")));
    b.settled = sqlv::toMoney(r(QStringLiteral("GetedMoney")));
    b.open = sqlv::toMoney(r(QStringLiteral("NoPay")));
    b.note = r(QStringLiteral("Note")).toString();
    return b;
}

QList<OpenBill> openBills(Db& db, const schema::SettlementSide& side, const QString& partner,
                          const std::optional<DateRange>& dates) {
    const Select s = openBillsSelect(db.dialect(), side, partner, dates);
    QSqlQuery q = db.exec(s.sql(), s.binds());
    QList<OpenBill> out;
    while (q.next()) {
        const QSqlRecord record = q.record();
        // The lambda captures record by reference and is used only during this call.
        out << openBillOf([&record](const QString& field) { return record.value(field); });
    }
    return out;
}

GridFill fillFromBills(EntryGrid& grid, const QList<OpenBill>& chosen, int currentRow,
                       const EntryFormats& formats) {
    const EntryKind& kind = grid.kind();
    const schema::SettlementSide& side = sideOf(kind);
    GridFill out;
    // Pointers into chosen keep the chosen order; a bill whose number sourceOf does not recognise
    // is dropped without a warning.
    QList<const OpenBill*> bills;
    for (const OpenBill& b : chosen)
        if (side.sourceOf(b.billCode)) bills << &b;
    if (bills.isEmpty()) return out;
    const bool single = bills.size() == 1;
    // A bill may be on one line only. One chosen bill may replace the current row's; several always go
    // to empty rows, so that the current row's bill counts as taken too.
    for (const OpenBill* b : bills) {
        // A result of 0 means the number is on no line. For example, one bill already at
        // currentRow 3 may be filled again there. If two bills are chosen and one of them sits on
        // row 3, the whole choice is refused.
        const int at = grid.rowOf(b->billCode);
        if (at != 0 && !(single && at == currentRow)) {
            out.status = GridFill::Status::Duplicate;
            out.warning = kind.duplicateBill + b->billCode;
            return out;
        }
    }
    const FigureColumns f(kind);
    out.status = GridFill::Status::Filled;
    for (const OpenBill* b : bills) {
        // firstEmptyRow is asked again on each pass, so the bills fill consecutive empty rows:
        // with rows 1 and 2 in use, three bills go to rows 3, 4 and 5. When the rows run out, the
        // earlier bills stay and the status becomes Overflow.
        const int row = single ? currentRow : grid.firstEmptyRow();
        if (row < 1 || row > EntryGrid::kLines) {
            out.status = GridFill::Status::Overflow;
            out.warning = kind.selectionTooLong;
            return out;
        }
        // Every column except column 0 is cleared first, so nothing of a replaced bill remains,
        // and the row's sh number in column 0 is kept.
        for (int c = 1; c < kind.columnCount(); ++c) grid.setText(row, c, QString());
        const auto money = [&formats](Money m) { return patternText(m, formats.money); };
        grid.setText(row, 1, b->billCode);
        grid.setText(row, f.type, side.sourceOf(b->billCode)->text);
        grid.setText(row, f.amount, money(b->amount));
        grid.setText(row, f.discount, money(b->discount));
        grid.setText(row, f.due, money(b->due));
        grid.setText(row, f.settled, money(b->settled));
        grid.setText(row, f.open, money(b->open));
        // The amount settled starts as the whole open amount, so a bill is settled in full unless
        // it is edited.
        grid.setText(row, kind.amountColumn, money(b->open));
        // After the loop, row holds the last row filled.
        out.row = row;
    }
    return out;
}

QList<EntryAccount> fundAccounts(Db& db) {
    QList<EntryAccount> out;
    // The columns are read by position: id, name, code; name and code are trimmed.
    QSqlQuery q = db.exec(QStringLiteral("SELECT iID, BankName, BankCode FROM ZlBank ORDER BY iID"));
    while (q.next())
        out << EntryAccount{q.value(0).toLongLong(), q.value(1).toString().trimmed(),
                            q.value(2).toString().trimmed()};
    return out;
}

std::optional<CheckFault> checkSettlement(const EntryKind& kind, const EntryHeader& header,
                                          const EntryGrid& grid) {
    using F = CheckFault::Field;
    // Header faults come first and carry row and column 0; each uses the kind's own message text.
    if (blank(header.billCode)) return CheckFault{F::Code, 0, 0, kind.codeMissing};
    if (blank(header.handler)) return CheckFault{F::Handler, 0, 0, kind.handlerMissing};
    // The account and the partner count as missing by their own isEmpty, not by blank text.
    if (header.account.isEmpty()) return CheckFault{F::Account, 0, 0, kind.accountMissing};
    if (header.partner.isEmpty()) return CheckFault{F::Partner, 0, 0, kind.partnerMissing};
    if (header.fromAdvance) {
        const schema::SettlementSide& side = sideOf(kind);
        // An advanceColumn of YsMoney picks ysMoney; any other value picks yfMoney.
        const Money balance =
            side.advanceColumn == QLatin1String("YsMoney") ? header.partner.ysMoney : header.partner.yfMoney;
        Money total;
        // When totals throws MoneyError, total keeps its default value and the comparison below
        // still runs with it.
        try {
            total = grid.totals().money;
        } catch (const MoneyError&) {
            // Beyond the range of amounts: linesTotalOverflow names the line.
        }
        // Equal to the balance passes and only a greater total refuses: with a balance of 500.00,
        // lines of 500.00 pass and 500.01 refuses.
        if (total > balance) return CheckFault{F::Advance, 0, 0, kind.advanceTooLow};
    }
    const QList<int> rows = grid.goodsRows();
    // A grid with no numbered row points the fault at row 1, column 1.
    if (rows.isEmpty()) return CheckFault{F::Cell, 1, 1, kind.linesIncomplete};
    const FigureColumns f(kind);
    for (int r : rows) {
        bool gone = true;
        // A row counts as gone only when all five figures are blank, which is how loadSettlement
        // leaves a bill whose figures read as NULL.
        for (int c : f.figures()) gone = gone && blank(grid.text(r, c));
        if (gone)
            return CheckFault{F::Cell, r, 1,
                              QStringLiteral("业务单据【%1】已不存在（已被删除或去审），请删除该行后再保存。")
                                  .arg(grid.code(r))};
        for (int c : kind.requiredColumns)
            if (blank(grid.text(r, c))) return CheckFault{F::Cell, r, c, kind.linesIncomplete};
        for (int c : kind.numericColumns)
            if (!Money::parse(grid.text(r, c))) return CheckFault{F::Cell, r, c, kind.linesIncomplete};
    }
    return std::nullopt;
}

BillDraft settlementDraft(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid) {
    // bk supplies the kind's own column names for the handler, the header note and the line note.
    const schema::BillKind* bk = schema::billKindByCode(kind.code);
    const schema::SettlementSide& side = sideOf(kind);
    BillDraft d;
    Row& h = d.header;
    h.setDate(QStringLiteral("dDate"), header.date);
    h.setText(bk->handlerColumn, header.handler.trimmed());
    h.setText(QStringLiteral("UnitCode"), header.partner.code.trimmed());
    h.setText(QStringLiteral("TheUnit"), header.partner.name.trimmed());
    h.setInteger(QStringLiteral("BankID"), header.account.id);
    h.setText(QStringLiteral("BankName"), header.account.name.trimmed());
    h.setText(QStringLiteral("BankCode"), header.account.code.trimmed());
    h.setText(bk->noteColumn, header.remark.trimmed());
    h.setFlag(side.advanceFlag, header.fromAdvance);
    const int type = kind.columnOfField(QStringLiteral("BillType"));
    // A row whose amount does not parse is skipped, not refused.
    for (int r : grid.goodsRows()) {
        const std::optional<Money> amount = Money::parse(grid.text(r, kind.amountColumn));
        if (!amount) continue;
        BillLine line;
        // Column 0 holds the line's sh number; text that is not a number becomes 0.
        line.sh = grid.text(r, 0).toInt();
        line.values.setText(QStringLiteral("BusBillCode"), grid.code(r));
        line.values.setText(QStringLiteral("BillType"), grid.text(r, type).trimmed());
        // ThisGet is the amount as parsed from the cell text, not recomputed from the figures.
        line.values.setMoney(QStringLiteral("ThisGet"), *amount);
        line.values.setText(bk->lineNoteColumn, grid.text(r, kind.noteColumn).trimmed());
        d.lines << line;
    }
    return d;
}

void loadSettlement(Db& db, const EntryKind& kind, const StoredBill& bill, const EntryFormats& formats,
                    EntryHeader& header, EntryGrid& grid) {
    const schema::BillKind* bk = schema::billKindByCode(kind.code);
    const schema::SettlementSide& side = sideOf(kind);
    const Row& h = bill.header;
    // storedHeader fills the common fields first; the partner, the account and the advance flag
    // are then overwritten from the stored header row.
    header = storedHeader(kind, bill);
    header.partner.code = h.text(QStringLiteral("UnitCode"));
    header.partner.name = h.text(QStringLiteral("TheUnit"));
    // The balances are read from the partner as it stands now; when partnerInfo finds nothing,
    // they keep what storedHeader set.
    if (const std::optional<EntryPartner> p = partnerInfo(db, header.partner.code)) {
        header.partner.ysMoney = p->ysMoney;
        header.partner.yfMoney = p->yfMoney;
    }
    // A header without BankID gives the account id -1.
    header.account.id = h.has(QStringLiteral("BankID")) ? h.integer(QStringLiteral("BankID")) : -1;
    header.account.name = h.text(QStringLiteral("BankName"));
    header.account.code = h.text(QStringLiteral("BankCode"));
    header.fromAdvance = h.flag(side.advanceFlag);

    // The lines as the list shows them: with the figures of the bills they settle, read now.
    grid.clear();
    const Select lines = lineSelect(db.dialect(), *bk, bill.billCode);
    QSqlQuery q = db.exec(lines.sql(), lines.binds());
    int row = 1;
    int lastSh = 0;
    // At most kLines lines are loaded; any further stored lines are not read.
    while (q.next() && row <= EntryGrid::kLines) {
        const QSqlRecord rec = q.record();
        for (int c = 0; c < kind.columnCount(); ++c) {
            const QString field = kind.columns.at(c).field;
            const QVariant v = rec.value(field);
            QString text;
            // Column 0 is shown as an integer and the amount column in the money pattern. Other
            // columns without keys, except the number and BillType, are figures in the money
            // pattern, or empty when NULL. Everything else is shown as plain text.
            if (c == 0)
                text = QString::number(v.toInt());
            else if (c == kind.amountColumn)
                text = patternText(sqlv::toMoney(v), formats.money);
            else if (kind.columns.at(c).keys == CellKeys::None && c != 1 &&
                     c != kind.columnOfField(QStringLiteral("BillType")))
                text = v.isNull() ? QString() : patternText(sqlv::toMoney(v), formats.money);
            else
                text = v.toString();
            grid.setText(row, c, text);
        }
        // lastSh keeps the highest sh loaded, whatever order the rows come in.
        lastSh = std::max(lastSh, grid.text(row, 0).toInt());
        ++row;
    }
    // After lines with sh 1, 2 and 5, row is 4 and numbering is handed on from 6.
    grid.numberOnFrom(row, lastSh + 1);
}

}  // namespace zv::bills
