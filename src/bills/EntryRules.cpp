#include "bills/EntryRules.h"

#include "bills/EntrySettlement.h"

namespace zv::bills {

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
        return settlementOverflow(kind, grid);
    }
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

}  // namespace

const EntryRules& entryRules(const EntryKind& kind) {
    static const TradeRules trade;
    static const SettlementRules settlement;
    switch (kind.family) {
        case EntryFamily::Settlement:
            return settlement;
        case EntryFamily::Trade:
            break;
    }
    return trade;
}

}  // namespace zv::bills
