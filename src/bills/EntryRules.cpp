/*
 * Picks, for each entry family, the rules object that checks, recalculates, turns into a draft and
 * loads an entry form's bill. entryRules maps the kind's family to one of four singletons that
 * hold no data. Trade and stock-take share the trade check, while settlement and cash test only
 * the total of their lines for overflow and leave the grid unchanged on recalculate. draft turns
 * the header and goods rows into a BillDraft keyed by the schema's column names. load does the
 * reverse: it clears the grid, writes up to 50 stored lines and numbers the remaining rows after
 * the largest stored SH.
 */
#include "bills/EntryRules.h"

#include "bills/EntrySettlement.h"
#include "schema/BillKinds.h"

namespace zv::bills {

// The base asks no stock question; of the rules here, only TradeRules overrides this.
QList<StockQuestion> EntryRules::questions(Db&, const EntryKind&, const EntryGrid&,
                                           const settings::Values&) const {
    return {};
}

namespace {

// Goods bills bought and sold: priced, discounted lines; the stock question of the kinds that ask.
class TradeRules : public EntryRules {
public:
    std::optional<AmountFault> overflow(const EntryKind& kind, const EntryGrid& grid,
                                        const EntryHeader& header,
                                        const EntryFormats& formats) const override {
        return amountOverflow(kind, grid, header, formats);
    }
    std::optional<CheckFault> check(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                                    const std::function<bool(const QString&)>& lineExists) const override {
        return checkTradeBill(kind, header, grid, lineExists);
    }
    QList<StockQuestion> questions(Db& db, const EntryKind& kind, const EntryGrid& grid,
                                   const settings::Values& settings) const override {
        // Only the NoOutStock switch of the settings is passed on.
        return stockQuestions(db, kind, grid, settings.NoOutStock);
    }
    BillDraft draft(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                    const EntryFormats& formats) const override {
        return tradeDraft(kind, header, grid, formats);
    }
    void load(Db&, const EntryKind& kind, const StoredBill& bill, const EntryFormats& formats,
              EntryHeader& header, EntryGrid& grid) const override {
        loadTradeBill(kind, bill, formats, header, grid);
    }
};

// Receipts and payments: lines that settle the partner's open bills.
class SettlementRules : public EntryRules {
public:
    std::optional<AmountFault> overflow(const EntryKind& kind, const EntryGrid& grid, const EntryHeader&,
                                        const EntryFormats&) const override {
        // Only the sum of the line amounts can overflow here; the header and formats play no part.
        return linesTotalOverflow(kind, grid);
    }
    // Settlement figures come from the bill selection or are typed, so there is nothing to derive.
    void recalculate(EntryGrid&, const EntryFormats&) const override {}
    std::optional<CheckFault> check(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                                    const std::function<bool(const QString&)>&) const override {
        return checkSettlement(kind, header, grid);
    }
    BillDraft draft(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                    const EntryFormats&) const override {
        return settlementDraft(kind, header, grid);
    }
    void load(Db& db, const EntryKind& kind, const StoredBill& bill, const EntryFormats& formats,
              EntryHeader& header, EntryGrid& grid) const override {
        loadSettlement(db, kind, bill, formats, header, grid);
    }
};

// The stock-take: the counted quantity against the system's stock; the difference is shown as the
// exact difference of the two, and the repository stores it again from them.
class StockTakeRules : public EntryRules {
public:
    std::optional<AmountFault> overflow(const EntryKind& kind, const EntryGrid& grid, const EntryHeader&,
                                        const EntryFormats&) const override {
        // The subtraction is done only to see whether it throws. Rows where either figure is not a
        // number are skipped here and left to the save check. The first overflowing row is
        // reported at the difference column.
        for (int r : grid.goodsRows()) {
            const std::optional<Money> counted = Money::parse(grid.text(r, kind.quantityColumn));
            const std::optional<Money> system = Money::parse(grid.text(r, kind.priceColumn));
            if (!counted || !system) continue;
            try {
                (void)(*counted - *system);
            } catch (const MoneyError&) {
                return AmountFault{r, kind.amountColumn, QStringLiteral("SpQty"),
                                   QStringLiteral("实际库存与系统库存之差")};
            }
        }
        return std::nullopt;
    }
    void recalculate(EntryGrid& grid, const EntryFormats& formats) const override {
        const EntryKind& kind = grid.kind();
        for (int r : grid.goodsRows()) {
            // Rows with an empty count, an empty stock or an empty name (column 2) keep their
            // difference. A code typed but not yet looked up therefore gets no difference.
            const QString counted = grid.text(r, kind.quantityColumn).trimmed();
            const QString system = grid.text(r, kind.priceColumn).trimmed();
            if (counted.isEmpty() || system.isEmpty() || grid.text(r, 2).trimmed().isEmpty()) continue;
            try {
                // Text that is not a number counts as 0: a count of "abc" against a stock of "5"
                // shows -5. A count of 10 against a stock of 7.5 shows 2.5, because patternText
                // keeps digits the count pattern would drop.
                grid.setText(r, kind.amountColumn,
                             patternText(Money::parse(counted).value_or(Money()) -
                                             Money::parse(system).value_or(Money()),
                                         formats.count));
            } catch (const MoneyError&) {
                // On overflow the cell is emptied, so no stale difference is left behind; draft
                // then skips the row.
                grid.setText(r, kind.amountColumn, QString());
            }
        }
    }
    std::optional<CheckFault> check(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                                    const std::function<bool(const QString&)>& lineExists) const override {
        // The trade check applies to the stock-take's required columns: name, count, system stock
        // and difference.
        return checkTradeBill(kind, header, grid, lineExists);
    }
    BillDraft draft(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                    const EntryFormats&) const override {
        // The schema's bill kind for this code names the handler, note, remark and line-note
        // columns.
        const schema::BillKind* bk = schema::billKindByCode(kind.code);
        BillDraft d;
        d.header.setDate(QStringLiteral("dDate"), header.date);
        d.header.setText(bk->handlerColumn, header.handler.trimmed());
        d.header.setText(bk->noteColumn, header.remark.trimmed());
        d.header.setText(bk->remarkColumn, header.summary.trimmed());
        for (int r : grid.goodsRows()) {
            // Rows without a shown difference are left out of the bill. The difference itself is
            // not written: only the two figures it comes from are.
            if (grid.text(r, kind.amountColumn).trimmed().isEmpty()) continue;
            BillLine line;
            // The line keeps the number shown in column 0; text that is not a number gives 0.
            line.sh = grid.text(r, 0).toInt();
            for (const char* field : {"SpCode", "SpName", "SpColor", "SpKg", "SpDw"})
                line.values.setText(QLatin1String(field),
                                    grid.text(r, kind.columnOfField(QLatin1String(field))).trimmed());
            // Text that is not a number is stored as 0.
            line.values.setMoney(QStringLiteral("SpPdQty"),
                                 Money::parse(grid.text(r, kind.quantityColumn)).value_or(Money()));
            line.values.setMoney(QStringLiteral("SpSysQty"),
                                 Money::parse(grid.text(r, kind.priceColumn)).value_or(Money()));
            line.values.setText(bk->lineNoteColumn, grid.text(r, kind.noteColumn).trimmed());
            d.lines << line;
        }
        return d;
    }
    void load(Db&, const EntryKind& kind, const StoredBill& bill, const EntryFormats& formats,
              EntryHeader& header, EntryGrid& grid) const override {
        const schema::BillKind* bk = schema::billKindByCode(kind.code);
        header = storedHeader(kind, bill);
        // Clearing first removes any lines and numbers from the grid's earlier bill.
        grid.clear();
        int row = 1, lastSh = 0;
        for (const BillLine& line : bill.lines) {
            // Stored lines past row 50 are not shown.
            if (row > EntryGrid::kLines) break;
            const Row& l = line.values;
            grid.setText(row, 0, QString::number(line.sh));
            for (const char* field : {"SpCode", "SpName", "SpColor", "SpKg", "SpDw"})
                grid.setText(row, kind.columnOfField(QLatin1String(field)), l.text(QLatin1String(field)));
            // The count, the system stock and the stored difference are all shown in the count
            // pattern.
            grid.setText(row, kind.quantityColumn,
                         patternText(l.money(QStringLiteral("SpPdQty")), formats.count));
            grid.setText(row, kind.priceColumn,
                         patternText(l.money(QStringLiteral("SpSysQty")), formats.count));
            grid.setText(row, kind.amountColumn,
                         patternText(l.money(QStringLiteral("SpQty")), formats.count));
            grid.setText(row, kind.noteColumn, l.text(bk->lineNoteColumn));
            lastSh = std::max(lastSh, line.sh);
            ++row;
        }
        // The empty rows are numbered on after the largest stored SH: lines numbered 1, 2 and 5
        // leave the next empty row numbered 6.
        grid.numberOnFrom(row, lastSh + 1);
    }
};

// Income and expense: fee items with amounts through one fund account; the total may not be 0, a line
// may be negative.
class CashRules : public EntryRules {
public:
    std::optional<AmountFault> overflow(const EntryKind& kind, const EntryGrid& grid, const EntryHeader&,
                                        const EntryFormats&) const override {
        return linesTotalOverflow(kind, grid);
    }
    void recalculate(EntryGrid&, const EntryFormats&) const override {}
    std::optional<CheckFault> check(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                                    const std::function<bool(const QString&)>&) const override {
        using F = CheckFault::Field;
        // The checks run in order: code, handler, account, a zero total, then the lines. Because
        // the zero total comes before the empty-grid test, an empty grid reports moneyZero. Lines
        // of 50 and -50 are refused the same way.
        if (header.billCode.trimmed().isEmpty()) return CheckFault{F::Code, 0, 0, kind.codeMissing};
        if (header.handler.trimmed().isEmpty()) return CheckFault{F::Handler, 0, 0, kind.handlerMissing};
        if (header.account.isEmpty()) return CheckFault{F::Account, 0, 0, kind.accountMissing};
        if (grid.totals().money.isZero()) return CheckFault{F::Cell, 1, kind.amountColumn, kind.moneyZero};
        const QList<int> rows = grid.goodsRows();
        if (rows.isEmpty()) return CheckFault{F::Cell, 1, 1, kind.linesIncomplete};
        // Every row with a fee item needs an amount that parses; the first row without one is
        // reported.
        for (int r : rows)
            if (!Money::parse(grid.text(r, kind.amountColumn)))
                return CheckFault{F::Cell, r, kind.amountColumn, kind.linesIncomplete};
        return std::nullopt;
    }
    BillDraft draft(const EntryKind& kind, const EntryHeader& header, const EntryGrid& grid,
                    const EntryFormats&) const override {
        const schema::BillKind* bk = schema::billKindByCode(kind.code);
        BillDraft d;
        Row& h = d.header;
        h.setDate(QStringLiteral("dDate"), header.date);
        h.setText(bk->handlerColumn, header.handler.trimmed());
        h.setText(bk->noteColumn, header.remark.trimmed());
        h.setText(bk->remarkColumn, header.summary.trimmed());
        // The fund account is stored as its id, name and code in the header.
        h.setInteger(QStringLiteral("BankID"), header.account.id);
        h.setText(QStringLiteral("BankName"), header.account.name.trimmed());
        h.setText(QStringLiteral("BankCode"), header.account.code.trimmed());
        for (int r : grid.goodsRows()) {
            const std::optional<Money> amount = Money::parse(grid.text(r, kind.amountColumn));
            // Rows without a numeric amount are skipped; the check has already refused such a
            // bill.
            if (!amount) continue;
            BillLine line;
            line.sh = grid.text(r, 0).toInt();
            line.values.setText(QStringLiteral("FeeName"), grid.code(r));
            line.values.setMoney(QStringLiteral("FeeMoney"), *amount);
            line.values.setText(bk->lineNoteColumn, grid.text(r, kind.noteColumn).trimmed());
            d.lines << line;
        }
        return d;
    }
    void load(Db&, const EntryKind& kind, const StoredBill& bill, const EntryFormats& formats,
              EntryHeader& header, EntryGrid& grid) const override {
        const schema::BillKind* bk = schema::billKindByCode(kind.code);
        const Row& h = bill.header;
        header = storedHeader(kind, bill);
        // A stored header without BankID loads with account id -1.
        header.account =
            EntryAccount{h.has(QStringLiteral("BankID")) ? h.integer(QStringLiteral("BankID")) : -1,
                         h.text(QStringLiteral("BankName")), h.text(QStringLiteral("BankCode"))};
        grid.clear();
        int row = 1, lastSh = 0;
        for (const BillLine& line : bill.lines) {
            if (row > EntryGrid::kLines) break;
            grid.setText(row, 0, QString::number(line.sh));
            grid.setText(row, 1, line.values.text(QStringLiteral("FeeName")));
            // Amounts are shown in the money pattern; the fee item goes back into column 1 as its
            // key.
            grid.setText(row, kind.amountColumn,
                         patternText(line.values.money(QStringLiteral("FeeMoney")), formats.money));
            grid.setText(row, kind.noteColumn, line.values.text(bk->lineNoteColumn));
            lastSh = std::max(lastSh, line.sh);
            ++row;
        }
        // As with the stock-take, the following empty rows are numbered after the largest stored
        // SH.
        grid.numberOnFrom(row, lastSh + 1);
    }
};

}  // namespace

// Each singleton is built on first use and lives for the whole program, so the reference returned
// never dangles.
const EntryRules& entryRules(const EntryKind& kind) {
    static const TradeRules trade;
    static const SettlementRules settlement;
    static const StockTakeRules stockTake;
    static const CashRules cash;
    switch (kind.family) {
        case EntryFamily::Cash:
            return cash;
        case EntryFamily::Settlement:
            return settlement;
        case EntryFamily::StockTake:
            return stockTake;
        // Trade breaks out of the switch to the final return, so any family not listed also gets
        // the trade rules.
        case EntryFamily::Trade:
            break;
    }
    return trade;
}

}  // namespace zv::bills
