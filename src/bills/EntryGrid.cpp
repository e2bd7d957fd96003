/*
 * Keeps an entry form's lines as kLines rows of text cells, with the line number in column 0 and
 * the goods code in column 1. Goods come from ZlSpInfo by code or barcode and are priced by the
 * kind's price source. They enter rows through the picker, the scanner or fee names, and each
 * goods is allowed on one line only. recalculate turns quantity, price and discount into the
 * discounted price and the amount in the configured formats. totals and amountDue sum the rows
 * that are complete. enterMove maps Enter in a cell to the next cell, the picker or the save,
 * according to each kind's group of typed columns.
 */
#include "bills/EntryGrid.h"

#include "bills/BillData.h"

#include <QSqlQuery>

#include <algorithm>

namespace zv::bills {

namespace {

// Blank or unparsable text counts as zero, so half-typed cells add nothing to sums or scanned
// quantities.
Money parsedOrZero(const QString& text) {
    return Money::parse(text).value_or(Money());
}

bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

// Barcode look-ups only offer goods whose SpState has this value.
const QString kInUse = QStringLiteral("启用");

// The value indices follow the column order of the SELECT lists in goodsByBarcode and goodsByCode,
// so any change to either list must keep 0 to 11 aligned.
GoodsChoice goodsOf(const QSqlQuery& q) {
    GoodsChoice g;
    g.code = q.value(0).toString().trimmed();
    g.name = q.value(1).toString();
    g.color = q.value(2).toString();
    g.kg = q.value(3).toString();
    g.dw = q.value(4).toString();
    g.price = sqlv::toMoney(q.value(5));
    g.outPrice = sqlv::toMoney(q.value(6));
    g.count = sqlv::toMoney(q.value(7));
    g.cosPrice = sqlv::toMoney(q.value(8));
    g.note = q.value(9).toString();
    g.sn = q.value(10).toString();
    g.state = q.value(11).toString();
    return g;
}

}  // namespace

EntryFormats EntryFormats::of(const settings::Values& s) {
    EntryFormats f;
    // A blank setting keeps the default pattern, and a set one is used trimmed.
    if (!s.PriceSet.trimmed().isEmpty()) f.price = s.PriceSet.trimmed();
    if (!s.MoneySet.trimmed().isEmpty()) f.money = s.MoneySet.trimmed();
    if (!s.CountSet.trimmed().isEmpty()) f.count = s.CountSet.trimmed();
    return f;
}

GoodsPricer goodsPricer(const EntryKind& kind, bool ifCosPrice, Db* db) {
    switch (kind.priceSource) {
        case PriceSource::None:
            return [](const GoodsChoice&) { return Money(); };
        case PriceSource::Sale:
            return [](const GoodsChoice& g) { return g.outPrice; };
        case PriceSource::Stock:
            // Stock kinds propose the goods' stock count in the price column, which writeGoods
            // formats with the count pattern.
            return [](const GoodsChoice& g) { return g.count; };
        case PriceSource::Purchase:
            // The moving-average cost is used only when IfCosPrice is on and a database is given;
            // otherwise the purchase price is used.
            if (!ifCosPrice || !db) return [](const GoodsChoice& g) { return g.price; };
            return [db](const GoodsChoice& g) {
                QSqlQuery q = db->exec(
                    QStringLiteral("SELECT SpCosPrice, SpCosQty FROM ZlSpInfo WHERE SpCode = ?"), {g.code});
                // Goods missing from ZlSpInfo get a cost of zero.
                if (!q.next()) return Money();
                return movingAverageCost(sqlv::toMoney(q.value(0)), sqlv::toMoney(q.value(1)));
            };
    }
    // Reached only for a priceSource value outside the listed cases.
    return [](const GoodsChoice&) { return Money(); };
}

// A barcode can match several goods; they come back in code order.
QList<GoodsChoice> goodsByBarcode(Db& db, const QString& barcode) {
    QList<GoodsChoice> found;
    QSqlQuery q = db.exec(QStringLiteral("SELECT SpCode, SpName, SpColor, SpKg, SpDw, SpPrice, SpOutPrice, "
                                         "SpCount, SpCosPrice, SpNote, SpSn, SpState FROM ZlSpInfo "
                                         "WHERE SpSn = ? AND SpState = ? ORDER BY SpCode"),
                          {barcode.trimmed(), kInUse});
    while (q.next()) found << goodsOf(q);
    return found;
}

// Unlike the barcode look-up, the code look-up does not filter on the goods' state.
std::optional<GoodsChoice> goodsByCode(Db& db, const QString& code) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT SpCode, SpName, SpColor, SpKg, SpDw, SpPrice, SpOutPrice, "
                                         "SpCount, SpCosPrice, SpNote, SpSn, SpState FROM ZlSpInfo "
                                         "WHERE SpCode = ?"),
                          {code.trimmed()});
    if (!q.next()) return std::nullopt;
    return goodsOf(q);
}

bool goodsExists(Db& db, const QString& code) {
    return db.exists(QStringLiteral("SELECT 1 FROM ZlSpInfo WHERE SpCode = ?"), {code.trimmed()});
}

// ---- the grid -------------------------------------------------------------------------------------

QString patternText(Money value, const QString& pattern) {
    // The pattern is used only when rounding to its decimals loses nothing. For example, with a
    // 2-decimal pattern, 12.5 is shown by the pattern, while 12.345 is shown with all its digits.
    const int decimals = Money::decimalsOf(pattern);
    return value.roundedHalfEven(decimals) == value ? value.format(pattern) : value.toString();
}

EntryGrid::EntryGrid(const EntryKind& kind, const EntryFormats& formats) : kind_(&kind), formats_(formats) {
    // Builds the kLines numbered, otherwise empty rows that every accessor indexes.
    clear();
}

QString EntryGrid::text(int row, int column) const {
    if (column < 0 || column >= columnCount()) return {};
    // Row 0 is the title row and reads the kind's column titles. Rows outside 1 to kLines read as
    // empty.
    if (row == 0) return kind_->columns.at(column).title;
    if (row < 1 || row > kLines) return {};
    return rows_.at(row - 1).at(column);
}

void EntryGrid::setText(int row, int column, const QString& text) {
    // Writes outside the lines or columns are ignored without notice.
    if (row < 1 || row > kLines || column < 0 || column >= columnCount()) return;
    rows_[row - 1][column] = text;
}

bool EntryGrid::isEmptyRow(int row) const {
    // A row counts as empty whenever its goods code is blank, whatever else it holds.
    return blank(text(row, 1));
}

int EntryGrid::firstEmptyRow() const {
    for (int r = 1; r <= kLines; ++r)
        if (isEmptyRow(r)) return r;
    // 0 means the grid is full.
    return 0;
}

int EntryGrid::rowOf(const QString& code) const {
    const QString c = code.trimmed();
    // A blank code never matches, so empty rows are not reported as duplicates.
    if (c.isEmpty()) return 0;
    for (int r = 1; r <= kLines; ++r)
        if (this->code(r) == c) return r;
    return 0;
}

QList<int> EntryGrid::goodsRows() const {
    QList<int> rows;
    for (int r = 1; r <= kLines; ++r)
        if (!isEmptyRow(r)) rows << r;
    return rows;
}

void EntryGrid::clear() {
    rows_.clear();
    for (int r = 1; r <= kLines; ++r) {
        QStringList row(columnCount());
        // Lines start numbered 1 to kLines in row order.
        row[0] = QString::number(r);
        rows_ << row;
    }
}

void EntryGrid::numberOnFrom(int row, int number) {
    // Renumbers from row (at least 1) to the last row, counting up: numberOnFrom(4, 9) gives rows
    // 4, 5, 6 the numbers 9, 10, 11.
    for (int r = std::max(row, 1); r <= kLines; ++r) setText(r, 0, QString::number(number++));
}

std::optional<Money> EntryGrid::priceFor(const GoodsChoice& g, const GoodsPricer& price) const {
    // Column 0 holds the line number, so a price column of 0 or less means the kind has no price
    // cell. nullopt leaves the price cell blank.
    if (kind_->priceSource == PriceSource::None || kind_->priceColumn <= 0 || !price) return std::nullopt;
    return price(g);
}

void EntryGrid::writeGoods(int row, const GoodsChoice& g, const QString& quantity, std::optional<Money> price,
                           Money discount, bool withNote) {
    QStringList& cells = rows_[row - 1];
    const QString number = cells.at(0);
    // Every cell except the line number is cleared, so nothing from a replaced goods is left
    // behind.
    cells = QStringList(columnCount());
    cells[0] = number;
    const auto put = [this, &cells](const char* field, const QString& value) {
        // The descriptive fields are written only where the kind has a column for them.
        if (const int c = kind_->columnOfField(QString::fromLatin1(field)); c > 0) cells[c] = value;
    };
    cells[1] = g.code.trimmed();
    put("SpName", g.name);
    put("SpColor", g.color);
    put("SpKg", g.kg);
    put("SpDw", g.dw);
    if (kind_->quantityColumn > 0) cells[kind_->quantityColumn] = quantity;
    if (price) {
        const QString& pattern = kind_->priceSource == PriceSource::Stock ? formats_.count : formats_.price;
        cells[kind_->priceColumn] = patternText(*price, pattern);
    }
    if (kind_->fillsDiscount && kind_->discountColumn > 0) cells[kind_->discountColumn] = discount.toString();
    // The note is copied only from the picker and only into a column that exists.
    if (withNote && kind_->noteColumn > 0 && kind_->noteColumn < columnCount())
        cells[kind_->noteColumn] = g.note;
}

GridFill EntryGrid::fillFromPicker(const QList<GoodsChoice>& chosen, int currentRow, const GoodsPricer& price,
                                   Money discount) {
    GridFill out;
    if (chosen.isEmpty()) return out;
    const bool single = chosen.size() == 1;
    // A goods may be on one line only. One chosen goods may replace the current row's; several always go
    // to empty rows, so that the current row's goods counts as taken too.
    for (const GoodsChoice& g : chosen) {
        const int at = rowOf(g.code);
        if (at != 0 && !(single && at == currentRow)) {
            out.status = GridFill::Status::Duplicate;
            out.warning = entryText::kDuplicateGoods + g.code.trimmed();
            return out;
        }
    }
    // Every price is read before the grid changes: a look-up that fails leaves the grid as it was.
    QList<std::optional<Money>> prices;
    for (const GoodsChoice& g : chosen) prices << priceFor(g, price);
    out.status = GridFill::Status::Filled;
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        // A single choice lands on the current row. Each of several choices takes the first empty
        // row at that moment, so they fill the free rows in order.
        const int row = single ? currentRow : firstEmptyRow();
        if (row < 1 || row > kLines) {
            // Rows already written stay filled; out.row holds the last row that was written.
            out.status = GridFill::Status::Overflow;
            out.warning = entryText::kGridFull;
            return out;
        }
        writeGoods(row, chosen.at(i), kind_->pickedQuantity, prices.at(i), discount, true);
        out.row = row;
    }
    return out;
}

GridFill EntryGrid::addScanned(const GoodsChoice& goods, const GoodsPricer& price, Money discount) {
    GridFill out;
    if (const int at = rowOf(goods.code); at != 0) {
        const int qc = kind_->quantityColumn;
        // Scanning goods already on a line adds one to its quantity: 2 becomes 3, and a blank
        // quantity becomes 1.
        if (qc > 0) setText(at, qc, (parsedOrZero(text(at, qc)) + Money::fromUnits(1)).toString());
        out.status = GridFill::Status::Increased;
        out.row = at;
        return out;
    }
    const int row = firstEmptyRow();
    if (row == 0) {
        out.status = GridFill::Status::Overflow;
        out.warning = entryText::kGridFull;
        return out;
    }
    // A new scanned line starts with quantity 1 and takes no note.
    writeGoods(row, goods, QStringLiteral("1"), priceFor(goods, price), discount, false);
    out.status = GridFill::Status::Filled;
    out.row = row;
    return out;
}

GridFill fillFeeLine(EntryGrid& grid, const QString& feeName, int currentRow) {
    GridFill out;
    const QString name = feeName.trimmed();
    // A blank name or an out-of-range row returns the default result without changing the grid.
    if (name.isEmpty() || currentRow < 1 || currentRow > EntryGrid::kLines) return out;
    // The same name on the current row is allowed, so retyping a line's fee keeps it.
    for (int r = 1; r <= EntryGrid::kLines; ++r)
        if (r != currentRow && grid.code(r) == name) {
            out.status = GridFill::Status::Duplicate;
            out.warning = grid.kind().duplicateLine;
            return out;
        }
    grid.setText(currentRow, 1, name);
    out.status = GridFill::Status::Filled;
    out.row = currentRow;
    return out;
}

void EntryGrid::codeEdited(int row) {
    // Clears columns 2 to 5 of the row, so descriptive cells from earlier goods do not stay beside
    // a new code.
    for (int c = 2; c <= 5 && c < columnCount(); ++c) setText(row, c, QString());
}

void EntryGrid::removeRow(int row) {
    if (row < 1 || row > kLines) return;
    int largest = 0;
    for (const QStringList& r : rows_) largest = std::max(largest, r.at(0).toInt());
    rows_.removeAt(row - 1);
    QStringList last(columnCount());
    last[0] = QString::number(largest + 1);
    rows_ << last;
}

QString EntryGrid::copyText() const {
    QString out;
    // Row 0 is included, so the column titles come first whenever column 1 has a title.
    for (int r = 0; r <= kLines; ++r) {
        if (blank(text(r, 1))) continue;
        // The line number is left out. Every cell, the last one too, ends with a tab, and every
        // row ends with a newline.
        for (int c = 1; c < columnCount(); ++c) out += text(r, c).trimmed() + u'\t';
        out += u'\n';
    }
    return out;
}

TradeLineAmounts lineAmounts(const EntryKind& kind, Money quantity, Money price, Money discount,
                             const EntryFormats& formats) {
    // Kinds without a discount column use a discount of 1 and pass Money::Decimals where the other
    // kinds pass the price format's decimals.
    if (kind.discountColumn < 0)
        return tradeLineAmounts(quantity, price, Money::fromRaw(Money::Scale), Money::Decimals,
                                formats.moneyDecimals());
    return tradeLineAmounts(quantity, price, discount, formats.priceDecimals(), formats.moneyDecimals());
}

void EntryGrid::recalculate(const EntryFormats& formats) {
    const int q = kind_->quantityColumn, p = kind_->priceColumn, d = kind_->discountColumn;
    const int dp = kind_->discountedColumn, a = kind_->amountColumn;
    // Kinds missing a quantity, price or amount column have nothing to compute.
    if (q < 0 || p < 0 || a < 0) return;
    for (int r = 1; r <= kLines; ++r) {
        // Rows lacking a value are skipped and keep the discounted price and amount they already
        // show.
        if (isEmptyRow(r) || blank(text(r, q)) || blank(text(r, p)) || (d >= 0 && blank(text(r, d))))
            continue;
        TradeLineAmounts x;
        try {
            x = lineAmounts(*kind_, parsedOrZero(text(r, q)), parsedOrZero(text(r, p)),
                            d >= 0 ? parsedOrZero(text(r, d)) : Money(), formats);
        } catch (const MoneyError&) {
            // Beyond the range of amounts: nothing to show; the save names the line (amountOverflow).
            if (dp >= 0) setText(r, dp, QString());
            setText(r, a, QString());
            continue;
        }
        if (dp >= 0) setText(r, dp, x.discountedPrice.format(formats.price));
        setText(r, a, x.amount.format(formats.money));
    }
}

EntryGrid::Totals EntryGrid::totals() const {
    Totals t;
    const int q = kind_->quantityColumn, a = kind_->amountColumn;
    for (int r = 1; r <= kLines; ++r) {
        if (isEmptyRow(r)) continue;
        bool filled = true;
        // A row counts toward the totals only when every column in the kind's totalColumns is
        // filled.
        for (int c : kind_->totalColumns) filled = filled && !blank(text(r, c));
        if (!filled) continue;
        if (q >= 0) t.quantity += parsedOrZero(text(r, q));
        if (a >= 0) t.money += parsedOrZero(text(r, a));
    }
    return t;
}

Money amountDue(Money money, const QString& discountText) {
    // A bill discount that is not a number subtracts nothing.
    return money - parsedOrZero(discountText);
}

// ---- Enter ----------------------------------------------------------------------------------------

EnterMove enterMove(EnterGroup group, int row, int column, bool saveAllowed) {
    // Column -> next column in the row; 0 ends the row.
    struct Step {
        int from;
        int to;
    };
    QList<Step> steps;
    // For Trade, Enter moves 6 to 7 to 8 to 11, and Enter in column 11 goes to column 1 of the
    // next row.
    int pickerThen = 6;  // Enter in column 1 opens the picker, then goes to this column
    switch (group) {
        case EnterGroup::Trade:
            steps = {{6, 7}, {7, 8}, {8, 11}, {11, 0}};
            break;
        case EnterGroup::Stock:
            steps = {{6, 7}, {7, 9}, {9, 0}};
            break;
        case EnterGroup::StockTake:
            steps = {{6, 9}, {9, 0}};
            break;
        case EnterGroup::Cash:
            pickerThen = 2;
            steps = {{2, 3}, {3, 0}};
            break;
        case EnterGroup::Settlement:
            // The amount settled and the note are the cells typed into.
            pickerThen = 8;
            steps = {{8, 9}, {9, 0}};
            break;
    }
    // Column 1 always opens the picker, whatever the row.
    if (column == 1) return {EnterMove::Kind::Picker, row, pickerThen};
    for (const Step& s : steps) {
        if (s.from != column) continue;
        if (s.to != 0) return {EnterMove::Kind::Cell, row, s.to};
        if (row < EntryGrid::kLines) return {EnterMove::Kind::Cell, row + 1, 1};
        // Enter at the end of the last line saves only when saving is allowed; otherwise it
        // returns the default move. Columns outside the table also get the default move.
        return saveAllowed ? EnterMove{EnterMove::Kind::Save, row, column} : EnterMove{};
    }
    return {};
}

}  // namespace zv::bills
