/*
 * Checks, converts and reloads the entry form of goods bills, which is a header plus an EntryGrid
 * of numbered rows. checkTradeBill and amountOverflow each return the first fault they find, or
 * nullopt. amountOverflow and linesTotalOverflow try the Money arithmetic of the lines and totals
 * ahead of time, so an overflow is reported against a row and field instead of being thrown later.
 * tradeDraft turns the form into a BillDraft with its line amounts computed again, and
 * loadTradeBill fills the form back from a StoredBill so that saving it unchanged stores the same
 * numbers.
 */
#include "bills/EntryBill.h"

#include "schema/BillKinds.h"

#include <QSqlQuery>

namespace zv::bills {

namespace {

bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

Money parsedOrZero(const QString& text) {
    return Money::parse(text).value_or(Money());
}

// Raw Money::Scale is one whole unit; it is the discount a partner gets when its stored CusPrice
// is not above zero.
const Money kOne = Money::fromRaw(Money::Scale);

// The value in the display pattern when that shows it exactly, else every decimal it has: a loaded
// bill saved again must store what was stored.
QString exactShown(Money m, const QString& pattern) {
    const QString s = m.format(pattern);
    return Money::parse(s) == m ? s : m.toString();
}

}  // namespace

// The code is trimmed and the name is not, so code "C01 " and name "Shop" give "C01)Shop"; an
// empty partner gives an empty text.
QString EntryPartner::display() const {
    return isEmpty() ? QString() : code.trimmed() + u')' + name;
}

QString EntryAccount::display() const {
    return isEmpty() ? QString() : QStringLiteral("%1)%2)%3").arg(id).arg(name.trimmed(), code.trimmed());
}

// Returns nullopt when ZlCustom has no row for the trimmed code.
std::optional<EntryPartner> partnerInfo(Db& db, const QString& code) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT CusCode, CusName, CusAddr, CusPrice, CusPhone, CusMan, "
                                         "YsMoney, YfMoney FROM ZlCustom WHERE CusCode = ?"),
                          {code.trimmed()});
    if (!q.next()) return std::nullopt;
    EntryPartner p;
    p.code = q.value(0).toString().trimmed();
    p.name = q.value(1).toString();
    p.addr = q.value(2).toString().trimmed();
    const Money discount = sqlv::toMoney(q.value(3));
    p.discount = discount > Money() ? discount : kOne;
    p.phone = q.value(4).toString().trimmed();
    p.man = q.value(5).toString().trimmed();
    p.ysMoney = sqlv::toMoney(q.value(6));
    p.yfMoney = sqlv::toMoney(q.value(7));
    return p;
}

// The checks run in a fixed order: number, handler, then the type and partner (only for kinds that
// set those messages), then the lines. A form without goods rows is blamed on cell (1, 1). A
// numeric cell may be blank, but if it is filled it must parse as Money. goodsExists is optional
// and is asked only after every row has passed the format checks; its fault points at column 1.
std::optional<CheckFault> checkTradeBill(const EntryKind& kind, const EntryHeader& header,
                                         const EntryGrid& grid,
                                         const std::function<bool(const QString&)>& goodsExists) {
    using F = CheckFault::Field;
    if (blank(header.billCode)) return CheckFault{F::Code, 0, 0, kind.codeMissing};
    if (blank(header.handler)) return CheckFault{F::Handler, 0, 0, kind.handlerMissing};
    if (!kind.typeMissing.isEmpty() && blank(header.inOutType))
        return CheckFault{F::Type, 0, 0, kind.typeMissing};
    if (!kind.partnerMissing.isEmpty() && header.partner.isEmpty())
        return CheckFault{F::Partner, 0, 0, kind.partnerMissing};
    const QList<int> rows = grid.goodsRows();
    if (rows.isEmpty()) return CheckFault{F::Cell, 1, 1, kind.linesIncomplete};
    for (int r : rows) {
        for (int c : kind.requiredColumns)
            if (blank(grid.text(r, c))) return CheckFault{F::Cell, r, c, kind.linesIncomplete};
        for (int c : kind.numericColumns)
            if (!blank(grid.text(r, c)) && !Money::parse(grid.text(r, c)))
                return CheckFault{F::Cell, r, c, kind.linesIncomplete};
    }
    if (goodsExists)
        for (int r : rows)
            if (!goodsExists(grid.code(r)))
                return CheckFault{F::Cell, r, 1, kind.goodsUnknown.arg(grid.code(r))};
    return std::nullopt;
}

std::optional<AmountFault> amountOverflow(const EntryKind& kind, const EntryGrid& grid,
                                          const EntryHeader& header, const EntryFormats& formats) {
    const int qc = kind.quantityColumn, pc = kind.priceColumn, kc = kind.discountColumn;
    // Kinds without a quantity or price column have no amounts to overflow.
    if (qc < 0 || pc < 0) return std::nullopt;
    const auto cell = [&](int row, int column) { return Money::parse(grid.text(row, column)); };
    Money quantity, money;
    for (int row = 1; row <= EntryGrid::kLines; ++row) {
        if (grid.isEmptyRow(row)) continue;
        // A kind without a discount column passes a zero Money, so k stays set and the row is
        // still checked; rows with an unparsable cell are left to checkTradeBill.
        const std::optional<Money> q = cell(row, qc), p = cell(row, pc), k = kc < 0 ? Money() : cell(row, kc);
        if (!q || !p || !k) continue;
        const auto fault = [&](int column, const char* field, const QString& what) {
            return AmountFault{row, column, QString::fromLatin1(field), what};
        };
        TradeLineAmounts a;
        try {
            // With zero quantity, an overflow here can only come from multiplying price by
            // discount, so it is blamed on the discounted-price column.
            a = lineAmounts(kind, Money(), *p, *k, formats);
        } catch (const MoneyError&) {
            return fault(kind.discountedColumn, "JKPrice", QStringLiteral("单价与折扣之积"));
        }
        try {
            a = lineAmounts(kind, *q, *p, *k, formats);
        } catch (const MoneyError&) {
            return fault(kind.amountColumn, "SpMoney", QStringLiteral("数量与折后单价之积"));
        }
        try {
            // The running totals are summed in grid order, so the fault names the first row that
            // pushes a total over the limit.
            quantity += *q;
        } catch (const MoneyError&) {
            return fault(qc, "SpQty", QStringLiteral("加上这一行，单据的数量合计"));
        }
        try {
            money += a.amount;
        } catch (const MoneyError&) {
            return fault(kind.amountColumn, "SpMoney", QStringLiteral("加上这一行，单据的金额合计"));
        }
    }
    // Discount text that does not parse is skipped; only whether subtracting it from the total
    // overflows matters, and the difference itself is thrown away.
    if (const std::optional<Money> discount = Money::parse(header.discountText)) {
        try {
            (void)(money - *discount);
        } catch (const MoneyError&) {
            // Row 0 and column -1 point at the header's discount field rather than at a grid cell.
            return AmountFault{0, -1, QStringLiteral("NotGetMoney"),
                               QStringLiteral("与单据金额 %1 之差").arg(money.toString())};
        }
    }
    return std::nullopt;
}

// Adds up the amount cells exactly as they are shown; cells that do not parse are skipped, and the
// fault names the amount column's field.
std::optional<AmountFault> linesTotalOverflow(const EntryKind& kind, const EntryGrid& grid) {
    Money total;
    for (int r : grid.goodsRows()) {
        const std::optional<Money> amount = Money::parse(grid.text(r, kind.amountColumn));
        if (!amount) continue;
        try {
            total += *amount;
        } catch (const MoneyError&) {
            return AmountFault{r, kind.amountColumn, kind.columns.at(kind.amountColumn).field,
                               QStringLiteral("加上这一行，单据的金额合计")};
        }
    }
    return std::nullopt;
}

// kind.code must be a code that billKindByCode finds, because bk is used without a check; the
// summary is read only for kinds with a second remark column.
EntryHeader storedHeader(const EntryKind& kind, const StoredBill& bill) {
    const schema::BillKind* bk = schema::billKindByCode(kind.code);
    const Row& h = bill.header;
    EntryHeader header;
    header.billCode = bill.billCode;
    header.date = h.date(QStringLiteral("dDate"));
    header.handler = h.text(bk->handlerColumn);
    header.remark = h.text(bk->noteColumn);
    if (!bk->remarkColumn.isEmpty()) header.summary = h.text(bk->remarkColumn);
    return header;
}

QList<StockQuestion> stockQuestions(Db& db, const EntryKind& kind, const EntryGrid& grid, bool noOutStock) {
    QList<StockQuestion> out;
    // Empty unless the kind asks this question, noOutStock is set and the kind has a quantity
    // column.
    if (!kind.stockQuestion || !noOutStock || kind.quantityColumn < 0) return out;
    for (int r : grid.goodsRows()) {
        const QString qtyText = grid.text(r, kind.quantityColumn);
        if (blank(qtyText)) continue;
        // A quantity that does not parse counts as zero; a row is listed when ZlSpInfo's SpCount
        // for the goods is below that quantity.
        const Money qty = parsedOrZero(qtyText);
        const QVariant stock =
            db.scalar(QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = ?"), {grid.code(r)});
        if (sqlv::toMoney(stock) < qty)
            out << StockQuestion{r, grid.code(r), kind.stockQuestionText.arg(grid.code(r))};
    }
    return out;
}

// Every text is stored trimmed, and numbers that do not parse become zero. Partner, settlement,
// order, discount and invoice fields are written only for kinds with a partner label.
BillDraft tradeDraft(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                     const EntryFormats& formats) {
    const schema::BillKind* bk = schema::billKindByCode(kind.code);
    BillDraft d;
    Row& h = d.header;
    h.setDate(QStringLiteral("dDate"), header.date);
    h.setText(bk->handlerColumn, header.handler.trimmed());
    h.setText(bk->noteColumn, header.remark.trimmed());
    // The purchase and sales bills: the partner, settlement method, order, discount and invoice.
    if (!kind.partnerLabel.isEmpty()) {
        h.setText(QStringLiteral("UnitCode"), header.partner.code.trimmed());
        h.setText(QStringLiteral("TheUnit"), header.partner.name.trimmed());
        h.setText(QStringLiteral("UnitAddr"), header.partner.addr.trimmed());
        h.setText(QStringLiteral("UnitPhone"), header.partner.phone.trimmed());
        h.setText(QStringLiteral("UnitMan"), header.partner.man.trimmed());
        h.setText(QStringLiteral("MoneyType"), header.moneyType.trimmed());
        h.setText(QStringLiteral("DBillCode"), header.orderCode.trimmed());
        h.setMoney(QStringLiteral("NotGetMoney"), parsedOrZero(header.discountText));
        h.setText(QStringLiteral("FpCode"), header.fpCode.trimmed());
    }
    // Other stock-in and stock-out: the movement type and the second remark.
    if (!kind.typeLabel.isEmpty()) h.setText(QStringLiteral("InOutType"), header.inOutType.trimmed());
    if (!bk->remarkColumn.isEmpty()) h.setText(bk->remarkColumn, header.summary.trimmed());

    for (int r : grid.goodsRows()) {
        // Rows with a blank amount are left out. The amount and discounted price are computed
        // again by lineAmounts from quantity, price and discount, not taken from the shown cells.
        if (blank(grid.text(r, kind.amountColumn))) continue;
        const Money qty = parsedOrZero(grid.text(r, kind.quantityColumn));
        const Money price = parsedOrZero(grid.text(r, kind.priceColumn));
        const Money discount = parsedOrZero(grid.text(r, kind.discountColumn));
        const TradeLineAmounts a = lineAmounts(kind, qty, price, discount, formats);
        BillLine line;
        // SH comes from column 0's text; text that is not a number gives 0.
        line.sh = grid.text(r, 0).toInt();
        Row& l = line.values;
        l.setText(QStringLiteral("SpCode"), grid.code(r));
        for (const char* field : {"SpName", "SpColor", "SpKg", "SpDw"})
            l.setText(QLatin1String(field), grid.text(r, kind.columnOfField(QLatin1String(field))).trimmed());
        l.setMoney(QStringLiteral("SpQty"), qty);
        l.setMoney(QStringLiteral("SpPrice"), price);
        if (kind.discountColumn >= 0) {
            l.setMoney(QStringLiteral("JK"), discount);
            l.setMoney(QStringLiteral("JKPrice"), a.discountedPrice);
        }
        l.setMoney(QStringLiteral("SpMoney"), a.amount);
        l.setText(bk->lineNoteColumn, grid.text(r, kind.noteColumn).trimmed());
        d.lines << line;
    }
    return d;
}

void loadTradeBill(const EntryKind& kind, const StoredBill& bill, const EntryFormats& formats,
                   EntryHeader& header, EntryGrid& grid) {
    const schema::BillKind* bk = schema::billKindByCode(kind.code);
    const Row& h = bill.header;
    header = storedHeader(kind, bill);
    header.fpCode = h.text(QStringLiteral("FpCode"));
    header.partner.code = h.text(QStringLiteral("UnitCode"));
    header.partner.name = h.text(QStringLiteral("TheUnit"));
    header.partner.addr = h.text(QStringLiteral("UnitAddr"));
    header.partner.phone = h.text(QStringLiteral("UnitPhone"));
    header.partner.man = h.text(QStringLiteral("UnitMan"));
    header.moneyType = h.text(QStringLiteral("MoneyType"));
    header.orderCode = h.text(QStringLiteral("DBillCode"));
    // The header discount goes through exactShown so that an unchanged reload saves the stored
    // value again.
    header.discountText = exactShown(h.money(QStringLiteral("NotGetMoney")), formats.money);
    header.inOutType = h.text(QStringLiteral("InOutType"));

    grid.clear();
    int row = 1;
    int lastSh = 0;
    for (const BillLine& line : bill.lines) {
        // Lines beyond EntryGrid::kLines are dropped.
        if (row > EntryGrid::kLines) break;
        const Row& l = line.values;
        grid.setText(row, 0, QString::number(line.sh));
        for (const char* field : {"SpCode", "SpName", "SpColor", "SpKg", "SpDw"})
            grid.setText(row, kind.columnOfField(QLatin1String(field)), l.text(QLatin1String(field)));
        // Quantity and price keep their exact stored values, because tradeDraft computes from
        // them; the discounted price and amount are only shown formatted, since tradeDraft derives
        // both again.
        grid.setText(row, kind.quantityColumn, exactShown(l.money(QStringLiteral("SpQty")), formats.count));
        grid.setText(row, kind.priceColumn, exactShown(l.money(QStringLiteral("SpPrice")), formats.price));
        // setText leaves out the columns a kind does not have.
        grid.setText(row, kind.discountColumn, l.money(QStringLiteral("JK")).toString());
        grid.setText(row, kind.discountedColumn, l.money(QStringLiteral("JKPrice")).format(formats.price));
        grid.setText(row, kind.amountColumn, l.money(QStringLiteral("SpMoney")).format(formats.money));
        grid.setText(row, kind.noteColumn, l.text(bk->lineNoteColumn));
        lastSh = std::max(lastSh, line.sh);
        ++row;
    }
    // Hands numberOnFrom the first unused row and one more than the highest stored SH; for SH
    // values 1, 2 and 5 these are row 4 and number 6, so a new line cannot repeat a stored SH.
    grid.numberOnFrom(row, lastSh + 1);
}

}  // namespace zv::bills
