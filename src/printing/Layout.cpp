/*
 * Turns a report template and its data into a Document: pages of draw items placed in millimetres.
 * An Engine walks the bands in a fixed order and keeps a vertical cursor y_ against a limit above
 * the page footer. It starts a new page whenever a band does not fit in the room left. Each band's
 * expressions are evaluated in an EvalContext copied from a shared base, with the page number and
 * detail row set per band. Texts that print the page count are filled in after the last page
 * exists, or from a first counting pass when streaming. checkFields runs before any layout.
 */
#include "printing/Layout.h"

#include <QHash>

#include <algorithm>

namespace zv::print {

namespace {

// Builds a message that locates the fault by template file, band type and, when an item is given,
// its shown name and template line, then always throws. Callers can therefore use it inside catch
// blocks and as the last statement of a path that must return a value.
[[noreturn]] void raise(const Template& t, const Band& b, const Item* it, const QString& reason) {
    QString where = QStringLiteral("报表模板“%1”，带区 %2").arg(t.fileName(), bandTypeName(b.type));
    if (it) where += QStringLiteral("，项目“%1”（第%2行）").arg(shownText(it->name)).arg(it->line);
    throw LayoutError(where + QStringLiteral("：") + reason);
}

// Rough printed width of a text in units of a Latin character: wide (CJK) characters count twice.
int textUnits(const QString& s) {
    int units = 0;
    // For example, two Latin letters followed by two CJK ideographs give 1 + 1 + 2 + 2 = 6 units.
    for (QChar c : s) units += c.unicode() >= 0x2E80 ? 2 : 1;
    return units;
}

// One dataset column as a Columns item prints it: index is its position in each detail row,
// numeric makes it right-aligned, and weight is its share of the item's width in text units.
struct AutoColumn {
    qsizetype index = 0;
    QString title;
    bool numeric = false;
    bool totalled = false;  // decimal columns get a total; integer columns (numbers, counts) do not
    int weight = 0;
};

// Used for Number cells unless a Columns item in the detail band names its own format.
const QString kDefaultNumberFormat = QStringLiteral("#,##0.00");

// Holds all mutable state of one layout. Callers construct it, optionally call stream, then call
// run once; run moves the document out.
class Engine {
public:
    Engine(const Template& t, const PrintData& d, const ReportVariables& v, const QDate& today)
        : t_(t), d_(d), page_(t.page()) {
        // Every band's context is a copy of base_. Outside the detail band, expressions read
        // detail row 0, or no row (-1) when there are none. Aggregates cover all detail rows
        // unless a context narrows the range.
        base_.main = &d.main;
        base_.mainRow = d.mainRow;
        base_.detail = &d.detail;
        base_.detailRow = d.detail.rows.isEmpty() ? -1 : 0;
        base_.variables = &v;
        // layoutReportPages passes a date it has already resolved, so its two passes evaluate DATE
        // alike.
        base_.today = today.isValid() ? today : QDate::currentDate();
        base_.aggregateBegin = 0;
        base_.aggregateEnd = d.detail.rows.size();
        base_.cache = &cache_;
        doc_.pageSize = QSizeF(page_.width, page_.height);
        const Band* footer = t.band(BandType::PageFooter);
        // The lowest y a band may reach. For example, a 297 mm page with a 10 mm bottom margin and
        // a 15 mm page footer gives 282.
        limit_ = page_.height - page_.marginBottom - (footer ? footer->height : 0);
    }

    // Lays out a page at a time: each finished page goes to sink and is dropped. With pages < 0 the pass
    // only counts the pages (no sink, page-count texts left empty); with the count known, texts that
    // print it are evaluated at once.
    void stream(const PageSink* sink, qint64 pages) {
        // With no count known, base_.pages stays unset and page-count texts are not evaluated at
        // all.
        sink_ = sink;
        counting_ = pages < 0;
        if (!counting_) base_.pages = pages;
    }

    // A single pass: finishPage closes the last page and resolvePageCount then fills deferred
    // page-count texts. Deferred texts occur only when no sink is set and no count is being taken.
    Document run() {
        startPage(true);
        if (const Band* b = t_.band(BandType::MasterData)) place(*b, context());
        if (const Band* detail = t_.band(BandType::DetailData)) layoutDetail(*detail);
        if (const Band* b = t_.band(BandType::DetailFooter)) place(*b, context());
        if (const Band* b = t_.band(BandType::Summary)) place(*b, context());
        finishPage();
        resolvePageCount();
        return std::move(doc_);
    }

private:
    EvalContext context() const {
        EvalContext c = base_;
        // Counted after startPage appends the page, so the first page is numbered 1.
        c.page = doc_.pages.size();
        return c;
    }

    double available() const { return limit_ - y_; }

    void startPage(bool first) {
        // Checked before appending, so a document never holds more than kMaxPages pages.
        if (doc_.pages.size() >= kMaxPages) {
            throw LayoutError(QStringLiteral("报表模板“%1”：报表超过 %2 页，请缩小查询范围")
                                  .arg(t_.fileName())
                                  .arg(kMaxPages));
        }
        doc_.pages.append(LaidOutPage{});
        y_ = page_.marginTop;
        // The first detail row of the new page, so the page footer's SUM and COUNT can cover just
        // this page's rows.
        pageFirstRow_ = nextRow_;
        if (first) {
            if (const Band* b = t_.band(BandType::ReportTitle)) emitBand(*b, page_.marginLeft, context());
        }
        if (const Band* b = t_.band(BandType::PageHeader)) emitBand(*b, page_.marginLeft, context());
        // This repeats the detail header on later pages. On the page where detail starts,
        // inDetail_ is still false during any break, and layoutDetail emits the header itself.
        if (inDetail_) {
            if (const Band* b = t_.band(BandType::DetailHeader)) emitBand(*b, page_.marginLeft, context());
        }
    }

    void finishPage() {
        if (const Band* footer = t_.band(BandType::PageFooter)) {
            EvalContext c = context();
            c.aggregateBegin = pageFirstRow_;
            c.aggregateEnd = nextRow_;
            // The footer goes to a fixed position at the page bottom, however far y_ got. Its
            // aggregates run from the page's first row up to one past the last row placed.
            y_ = page_.height - page_.marginBottom - footer->height;
            emitBand(*footer, page_.marginLeft, c);
        }
        // When streaming or counting, a page's items are handed over and then cleared. The empty
        // page stays in the list, so indices and the final page count stay right.
        if (counting_ || sink_) {
            LaidOutPage& page = doc_.pages.last();
            if (sink_ && !counting_) (*sink_)(page, doc_.pages.size() - 1, base_.pages, doc_.pageSize);
            page.items = {};
        }
    }

    void newPage() {
        finishPage();
        startPage(false);
    }

    // Makes room for height on the current page or a new one.
    void ensureRoom(const Band& b, double height) {
        // The tolerance lets a band that exactly fills the remaining room stay on this page
        // despite rounding.
        if (height <= available() + 1e-9) return;
        newPage();
        // A band still too tall on a fresh page would break pages forever, so layout stops here
        // with the room that a page offers.
        if (height > available() + 1e-9)
            raise(t_, b, nullptr,
                  QStringLiteral("带区放不进一页（页面在页眉页脚之外只剩 %1 毫米）").arg(available()));
    }

    void place(const Band& b, const EvalContext& c) {
        ensureRoom(b, b.height);
        emitBand(b, page_.marginLeft, c);
    }

    void layoutDetail(const Band& detail) {
        const Band* header = t_.band(BandType::DetailHeader);
        // The header stays with the first row.
        ensureRoom(header ? *header : detail, (header ? header->height : 0) + detail.height);
        inDetail_ = true;
        if (header) emitBand(*header, page_.marginLeft, context());

        const qsizetype rows = d_.detail.rows.size();
        // Label mode applies when bands go side by side or a page holds a fixed number of grid
        // rows; fill-to is not applied there.
        if (detail.across > 1 || detail.down > 0) {
            layoutLabels(detail, rows);
        } else {
            for (qsizetype r = 0; r < rows; ++r) {
                ensureRoom(detail, detail.height);
                EvalContext c = context();
                c.detailRow = r;
                c.line = r + 1;
                emitBand(detail, page_.marginLeft, c);
                // Updated after each row, so a break before row r makes r the first row of the
                // next page.
                nextRow_ = r + 1;
            }
            const qint64 fill = fillCount(detail) - qint64(rows);
            for (qint64 k = 0; k < fill; ++k) {
                ensureRoom(detail, detail.height);
                EvalContext c = context();
                c.detailRow = -1;
                c.line = 0;
                emitBand(detail, page_.marginLeft, c);
            }
        }
        inDetail_ = false;
    }

    // Each loop step prints one grid row of up to `across` labels, each at x offset k ×
    // (columnWidth + columnGap). y_ advances once per grid row by height plus rowGap. For example,
    // across 3 with 7 rows gives grid rows of 3, 3 and 1 labels. down, when positive, caps the
    // grid rows on a page.
    void layoutLabels(const Band& detail, qsizetype rows) {
        int rowsOnPage = 0;
        for (qsizetype r = 0; r < rows; r += detail.across) {
            const bool full = detail.down > 0 && rowsOnPage >= detail.down;
            // Only the label height must fit; the gap below the last grid row may run into the
            // footer area.
            if (full || detail.height > available() + 1e-9) {
                newPage();
                rowsOnPage = 0;
                if (detail.height > available() + 1e-9)
                    raise(t_, detail, nullptr, QStringLiteral("标签放不进一页"));
            }
            for (int k = 0; k < detail.across && r + k < rows; ++k) {
                EvalContext c = context();
                c.detailRow = r + k;
                c.line = r + k + 1;
                emitBand(detail, page_.marginLeft + k * (detail.columnWidth + detail.columnGap), c, false);
                nextRow_ = r + k + 1;
            }
            y_ += detail.height + detail.rowGap;
            ++rowsOnPage;
        }
    }

    // Evaluates fill-to in the current context. A null value means no filling, a non-numeric value
    // is an error, and a decimal loses its fraction by integer division of its scaled raw value.
    qint64 fillCount(const Band& detail) {
        if (!detail.fillTo.isValid()) return 0;
        Value v;
        try {
            v = detail.fillTo.evaluate(context());
        } catch (const ExprError& e) {
            // Expression errors become LayoutErrors naming the template and band.
            raise(t_, detail, nullptr, e.message());
        }
        if (v.isNull()) return 0;
        if (!v.isNumeric()) raise(t_, detail, nullptr, QStringLiteral("fill-to 应为行数"));
        const qint64 n = v.type() == Value::Type::Integer ? v.asInteger() : v.asNumber().raw() / Money::Scale;
        if (n <= 0) return 0;  // nothing to fill
        if (n > kMaxFillRows)
            raise(t_, detail, nullptr,
                  QStringLiteral("fill-to 的行数 %1 过大（至多 %2 行）").arg(n).arg(kMaxFillRows));
        return n;
    }

    // Puts the band's items at (x, y_) and moves y_ below it (labels move y_ per grid row instead).
    void emitBand(const Band& b, double x, const EvalContext& c, bool advance = true) {
        // Items are positioned relative to the band's top-left corner at the current cursor.
        const QPointF origin(x, y_);
        for (const Item& it : b.items) emitItem(b, it, origin, c);
        if (advance) y_ += b.height;
    }

    // Joins literal parts and formatted values. With hideEmpty, a blank value also drops the
    // literal text gathered since the previous value. For example, parts "Tel: ", phone, " Fax: ",
    // fax with fax blank give "Tel: " plus the phone. If no value is printed, the result is empty,
    // even when literal text remains.
    QString evalText(const Band& b, const Item& it, const EvalContext& c) {
        QString out;
        QString label;  // literal text since the previous value
        bool anyValue = false;
        for (const TextPart& p : it.parts) {
            if (!p.expr.isValid()) {
                label += p.literal;
                continue;
            }
            QString value;
            try {
                value = formatValue(p.expr.evaluate(c), it.format);
            } catch (const ExprError& e) {
                raise(t_, b, &it, e.message());
            }
            if (it.hideEmpty && isBlank(value)) {
                label.clear();  // the label goes with its empty value
                continue;
            }
            anyValue = true;
            out += label + value;
            label.clear();
        }
        out += label;
        if (it.hideEmpty) return anyValue ? trimBlanks(out) : QString();
        return out;
    }

    static bool isBlank(const QString& text) { return trimBlanks(text).isEmpty(); }

    // Without spaces at either end, ideographic ones included.
    static QString trimBlanks(const QString& text) {
        qsizetype from = 0;
        qsizetype to = text.size();
        while (from < to && text.at(from).isSpace()) ++from;
        while (to > from && text.at(to - 1).isSpace()) --to;
        return text.mid(from, to - from);
    }

    // Keeps the printed text of a report below kMaxTextChars characters in all.
    void countText(const Band& b, const Item& it, qsizetype chars) {
        // A total for the whole report. It includes texts counted late by resolvePageCount and
        // chart categories, and carries across pages that streaming has dropped.
        textChars_ += chars;
        if (textChars_ > kMaxTextChars)
            raise(t_, b, &it,
                  QStringLiteral("报表内容过多（文字超过 %1 万个字符），请缩小查询范围")
                      .arg(kMaxTextChars / 10000));
    }

    // Adds a draw item to the current page, refusing a page or report that grows past its cap.
    void push(const Band& b, const Item& it, DrawItem&& d) {
        // The counter grows before the test, so the refused item is counted too. The whole-report
        // cap holds even though streamed pages are dropped.
        if (++drawItems_ > kMaxDrawItems)
            raise(t_, b, &it,
                  QStringLiteral("报表内容过多（超过 %1 个绘制项目），请缩小查询范围或检查带区高度和 fill-to")
                      .arg(kMaxDrawItems));
        countText(b, it, d.text.size());
        QList<DrawItem>& items = doc_.pages.last().items;
        // The second cap covers only the current page's list.
        if (items.size() >= kMaxPageItems)
            raise(t_, b, &it,
                  QStringLiteral("一页的内容过多（超过 %1 个绘制项目），请检查带区高度").arg(kMaxPageItems));
        items.append(std::move(d));
    }

    void emitItem(const Band& b, const Item& it, const QPointF& origin, const EvalContext& c) {
        // Read before push, so items.size() is the index the deferred item will occupy on this
        // page.
        const QList<DrawItem>& items = doc_.pages.last().items;
        DrawItem d;
        d.rect = it.rect.translated(origin);
        d.font = it.font;
        d.color = it.color;
        d.lineWidth = it.lineWidth;
        switch (it.kind) {
            case Item::Kind::Text:
            case Item::Kind::Barcode:
                d.kind = it.kind == Item::Kind::Text ? DrawItem::Kind::Text : DrawItem::Kind::Barcode;
                d.alignment = it.alignment;
                d.wrap = it.wrap;
                d.borders = it.borders;
                d.barcodeType = it.barcodeType;
                d.showText = it.showText;
                if (it.usesPageCount() && counting_) {
                    // Counting pages: the text does not change where anything goes.
                } else if (it.usesPageCount() && !sink_) {
                    // The item is pushed with empty text. Its page, position and context are kept
                    // so resolvePageCount can fill it in once the page count is final.
                    deferred_.append(Deferred{doc_.pages.size() - 1, items.size(), &b, &it, c});
                } else {
                    d.text = evalText(b, it, c);
                    // A hidden empty text produces no draw item at all, so its borders vanish with
                    // it.
                    if (it.hideEmpty && d.text.isEmpty()) return;
                }
                push(b, it, std::move(d));
                return;
            case Item::Kind::Line:
                d.kind = DrawItem::Kind::Line;
                push(b, it, std::move(d));
                return;
            case Item::Kind::Rect:
                d.kind = DrawItem::Kind::Rect;
                d.fill = it.fill;
                push(b, it, std::move(d));
                return;
            case Item::Kind::Image:
                d.kind = DrawItem::Kind::Image;
                d.imagePath = it.imagePath;
                d.keepAspect = it.keepAspect;
                push(b, it, std::move(d));
                return;
            case Item::Kind::Columns:
                // A Columns item expands into one text draw item per column instead of one item.
                emitColumns(b, it, origin, c);
                return;
            case Item::Kind::Chart:
                d.kind = DrawItem::Kind::Chart;
                d.chart = chartOf(b, it);
                push(b, it, std::move(d));
                return;
        }
    }

    // A chart's sums once per item: a band that prints once needs them once, and the counting pass
    // of a streamed layout need not sum at all.
    std::shared_ptr<const ChartPicture> chartOf(const Band& b, const Item& it) {
        // The counting pass pushes the chart item with no picture, since page positions do not
        // depend on it.
        if (counting_) return {};
        auto found = charts_.constFind(&it);
        if (found != charts_.cend()) return *found;
        const Dataset& ds = it.chart.dataset == DatasetId::Main ? d_.main : d_.detail;
        auto picture = std::make_shared<ChartPicture>();
        picture->def = it.chart;
        try {
            picture->series = chartSeries(it.chart, ds);
        } catch (const ChartError& e) {
            raise(t_, b, &it, e.message());
        }
        // Category text counts toward the text cap only once per item, because later calls return
        // the cached picture.
        countText(b, it, picture->series.categories.join(QString()).size());
        return *charts_.insert(&it, std::move(picture));
    }

    // The dataset's columns once per layout: printed width from the longest title or value.
    const QList<AutoColumn>& allColumns() {
        if (columnsReady_) return columns_;
        columnsReady_ = true;
        const Dataset& ds = d_.detail;
        // If several Columns items in the detail band give a format, the last one wins.
        // columnFormat_ must be set before any row is measured, because cellText reads it.
        QString valueFormat = kDefaultNumberFormat;
        if (const Band* detail = t_.band(BandType::DetailData)) {
            for (const Item& it : detail->items) {
                if (it.kind == Item::Kind::Columns && !it.format.isEmpty()) valueFormat = it.format;
            }
        }
        columnFormat_ = valueFormat;
        for (qsizetype i = 0; i < ds.columns.size(); ++i) {
            AutoColumn col;
            col.index = i;
            col.title = ds.columns[i];
            // Columns with no declared type count as text: left-aligned and not totalled.
            const Value::Type type = i < ds.types.size() ? ds.types[i] : Value::Type::Text;
            col.numeric = type == Value::Type::Number || type == Value::Type::Integer;
            col.totalled = type == Value::Type::Number;
            col.weight = textUnits(col.title);
            columns_.append(col);
        }
        for (const QList<Value>& row : ds.rows) {
            for (AutoColumn& col : columns_) {
                // Once a column reaches 40 units it is not measured further, which saves
                // formatting the rest of its cells.
                if (col.weight >= 40 || col.index >= row.size()) continue;  // long texts wrap, not widen
                col.weight = std::max(col.weight, textUnits(cellText(row[col.index])));
            }
        }
        // For example, a title of 3 units with values up to 2 units is clamped to 4, then 2 units
        // of padding make 6; a long text column ends at 42. Every weight is at least 6.
        for (AutoColumn& col : columns_) col.weight = std::clamp(col.weight, 4, 40) + 2;
        return columns_;
    }

    QString cellText(const Value& v) const {
        try {
            // Only decimal Number cells use the column format. If formatting fails, the plain
            // display text is printed instead of stopping the layout.
            return formatValue(v, v.type() == Value::Type::Number ? columnFormat_ : QString());
        } catch (const ExprError&) {
            return v.displayText();
        }
    }

    // The columns an item prints, chosen once per item rather than once per row.
    const QList<AutoColumn>& columnsOf(const Item& it) {
        auto found = itemColumns_.constFind(&it);
        if (found != itemColumns_.cend()) return *found;
        QList<AutoColumn> cols;
        for (const AutoColumn& col : allColumns()) {
            bool excluded = false;
            for (const QString& name : it.excludedColumns) {
                if (name.compare(col.title, Qt::CaseInsensitive) == 0) excluded = true;
            }
            if (!excluded) cols.append(col);
        }
        return *itemColumns_.insert(&it, cols);
    }

    // Widths are proportional to weight. For example, a 180 mm area with weights 6, 12 and 18
    // gives columns of 30, 60 and 90 mm. The band type picks the content: bold centred titles in
    // the detail header, row cells in the detail band, and in any other band totals for decimal
    // columns plus a fixed label in the first column when it has no total. Empty cells are still
    // pushed so their borders form a grid.
    void emitColumns(const Band& b, const Item& it, const QPointF& origin, const EvalContext& c) {
        const QList<AutoColumn>& cols = columnsOf(it);
        int totalWeight = 0;
        for (const AutoColumn& col : cols) totalWeight += col.weight;
        // Since every weight is at least 6, this happens only when no columns are left.
        if (totalWeight == 0) return;

        const QRectF area = it.rect.translated(origin);
        double x = area.left();
        for (const AutoColumn& col : cols) {
            // Compares addresses, so only the first element of the list counts as first.
            const bool first = &col == &cols.first();
            const double w = area.width() * col.weight / totalWeight;
            DrawItem d;
            d.kind = DrawItem::Kind::Text;
            d.rect = QRectF(x, area.top(), w, area.height());
            d.font = it.font;
            d.color = it.color;
            d.borders = it.borders;
            d.lineWidth = it.lineWidth;
            d.alignment = (col.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            x += w;
            if (b.type == BandType::DetailHeader) {
                d.text = col.title;
                d.font.bold = true;
                d.alignment = Qt::AlignCenter;
            } else if (b.type == BandType::DetailData) {
                // Fill rows have no row, so they print empty cells.
                if (c.detailRow >= 0 && c.detailRow < d_.detail.rows.size()) {
                    const QList<Value>& row = d_.detail.rows[c.detailRow];
                    if (col.index < row.size()) d.text = cellText(row[col.index]);
                }
            } else if (col.totalled) {
                d.text = cellText(Value::number(columnTotal(b, it, col.index)));
            } else if (first) {
                d.text = QStringLiteral("合计");
            }
            push(b, it, std::move(d));
        }
    }

    // Cached per column index and summed over every detail row. Unlike SUM in a page footer, a
    // total shown in any band covers the whole report. Non-numeric cells are skipped.
    Money columnTotal(const Band& b, const Item& it, qsizetype index) {
        const auto cached = totals_.constFind(index);
        if (cached != totals_.cend()) return *cached;
        Money sum;
        try {
            for (const QList<Value>& row : d_.detail.rows) {
                if (index < row.size() && row[index].isNumeric()) sum += row[index].toMoney();
            }
        } catch (const MoneyError& e) {
            // A MoneyError while adding becomes a LayoutError naming the item.
            raise(t_, b, &it, e.message());
        }
        totals_.insert(index, sum);
        return sum;
    }

    // Runs after the last page. Each deferred text is evaluated with the final count and the
    // context captured when it was placed. Page and item indices are still valid because this path
    // never clears pages. The text cap is applied now, since push saw these texts as empty.
    void resolvePageCount() {
        const qint64 pages = doc_.pages.size();
        for (Deferred& def : deferred_) {
            def.context.pages = pages;
            QString& text = doc_.pages[def.page].items[def.item].text;
            text = evalText(*def.band, *def.source, def.context);
            countText(*def.band, *def.source, text.size());
        }
    }

    // The context is stored by value, which keeps the page number, row and footer aggregate range
    // of the moment the text was placed.
    struct Deferred {
        qsizetype page;
        qsizetype item;
        const Band* band;
        const Item* source;
        EvalContext context;
    };

    const Template& t_;
    const PrintData& d_;
    const PageSetup& page_;
    Document doc_;
    AggregateCache cache_;
    EvalContext base_;
    // Vertical cursor in millimetres from the page top.
    double y_ = 0;
    double limit_ = 0;
    qsizetype pageFirstRow_ = 0;
    // One past the last detail row placed; page footers use it as the end of their aggregate
    // range.
    qsizetype nextRow_ = 0;
    qint64 drawItems_ = 0;
    qint64 textChars_ = 0;
    bool inDetail_ = false;
    QList<Deferred> deferred_;
    const PageSink* sink_ = nullptr;
    bool counting_ = false;
    bool columnsReady_ = false;
    QList<AutoColumn> columns_;
    QHash<const Item*, QList<AutoColumn>> itemColumns_;
    QString columnFormat_;
    QHash<qsizetype, Money> totals_;
    QHash<const Item*, std::shared_ptr<const ChartPicture>> charts_;
};

}  // namespace

// Walks every band's fill-to, text expressions, excluded columns and chart columns, and throws at
// the first column the data lacks. Excluded columns are looked up only in the detail dataset.
// Empty chart column names are skipped.
void checkFields(const Template& report, const PrintData& data) {
    auto check = [&](const Band& b, const Item* it, const Expr& e) {
        for (const FieldRef& f : e.fields()) {
            const Dataset& ds = f.dataset == DatasetId::Main ? data.main : data.detail;
            if (ds.columnIndex(f.column) < 0)
                raise(report, b, it,
                      QStringLiteral("数据集“%1”中没有列“%2”").arg(datasetName(f.dataset), f.column));
        }
    };
    for (const Band& b : report.bands()) {
        if (b.fillTo.isValid()) check(b, nullptr, b.fillTo);
        for (const Item& it : b.items) {
            for (const TextPart& p : it.parts) {
                if (p.expr.isValid()) check(b, &it, p.expr);
            }
            for (const QString& name : it.excludedColumns) {
                if (data.detail.columnIndex(name) < 0)
                    raise(report, b, &it, QStringLiteral("数据集“从表”中没有列“%1”").arg(name));
            }
            if (it.kind == Item::Kind::Chart) {
                const Dataset& ds = it.chart.dataset == DatasetId::Main ? data.main : data.detail;
                for (const QString& name : {it.chart.category, it.chart.bars, it.chart.line}) {
                    if (!name.isEmpty() && ds.columnIndex(name) < 0)
                        raise(report, b, &it,
                              QStringLiteral("数据集“%1”中没有列“%2”")
                                  .arg(datasetName(it.chart.dataset), name));
                }
            }
        }
    }
}

Document layoutReport(const Template& report, const PrintData& data, const ReportVariables& variables,
                      const QDate& today) {
    // Missing columns are reported before anything is laid out, so no expression fails midway for
    // that reason.
    checkFields(report, data);
    return Engine(report, data, variables, today).run();
}

qsizetype layoutReportPages(const Template& report, const PrintData& data, const ReportVariables& variables,
                            const PageSink& sink, const QDate& today) {
    checkFields(report, data);
    // The date is fixed once, so both passes see the same DATE even across midnight.
    const QDate day = today.isValid() ? today : QDate::currentDate();
    qsizetype pages = 0;
    {
        // Scoped so the counting engine and its emptied pages are freed before the second pass
        // starts.
        Engine counting(report, data, variables, day);
        counting.stream(nullptr, -1);
        pages = counting.run().pages.size();
    }
    Engine engine(report, data, variables, day);
    // The second pass receives the count, so every page-count text and the sink see the final
    // total.
    engine.stream(&sink, pages);
    engine.run();
    return pages;
}

}  // namespace zv::print
