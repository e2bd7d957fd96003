/*
 * Turns dataset rows into per-category sums and paints them as bars with an optional line on one
 * value axis. chartSeries checks the columns and sums the rows by category. paintChart clips to
 * the area and hands the series to ChartPainter, which lays out title, legend, tick labels, plot
 * and category labels from top to bottom, measuring everything in the font's line height.
 * chartAxis, chartTickText and chartLabelStep are pure helpers for that layout. A data error
 * becomes a red notice in place of the chart.
 */
#include "printing/Chart.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace zv::print {

namespace {

const QString kNoData = QStringLiteral("无数据");
const QString kNullCategory = QStringLiteral("（空）");

const QColor kTextColor(0x33, 0x33, 0x33);
const QColor kGridColor(0xDD, 0xDD, 0xDD);
const QColor kAxisColor(0x55, 0x55, 0x55);
const QColor kNoticeColor(0x80, 0x80, 0x80);

// Fractions of the font's line height, so that a chart keeps its proportions from a small widget to
// a page printed at 300 dots per inch.
constexpr double kGridWidth = 0.04;
constexpr double kAxisWidth = 0.07;
constexpr double kLineWidth = 0.12;
constexpr double kPointRadius = 0.2;
constexpr double kBarShare = 0.6;     // of a category's slot
constexpr double kMaxLabelWidth = 7;  // longer category labels are cut with "…"
constexpr double kTickSpacing = 1.8;  // at least this far apart
constexpr double kSmallestWidth = 8;  // an area smaller than this shows "无数据"
constexpr double kSmallestHeight = 5.5;

// A column typed Null, or one past the end of types, passes here; addValue still rejects any
// non-numeric value it meets in the rows.
qsizetype numericColumn(const ChartDef& def, const Dataset& data, const QString& name) {
    const qsizetype index = data.columnIndex(name);
    if (index < 0)
        throw ChartError(
            QStringLiteral("数据集“%1”中没有列“%2”").arg(datasetName(def.dataset), shownText(name)));
    const Value::Type type = index < data.types.size() ? data.types[index] : Value::Type::Null;
    if (type != Value::Type::Number && type != Value::Type::Integer && type != Value::Type::Null)
        throw ChartError(QStringLiteral("列“%1”不是数字列，不能画成图表").arg(shownText(name)));
    return index;
}

// Adds the value in row at column to sum; null adds nothing.
void addValue(Money& sum, const QList<Value>& row, qsizetype column, const QString& name) {
    // A row shorter than the column counts as null and adds nothing.
    if (column >= row.size() || row[column].isNull()) return;
    const Value& v = row[column];
    if (!v.isNumeric())
        throw ChartError(QStringLiteral("列“%1”不是数字列，不能画成图表").arg(shownText(name)));
    // toMoney or the addition may throw MoneyError; it is rethrown as ChartError so the Dataset
    // overload of paintChart can show it as a notice.
    try {
        sum += v.toMoney();
    } catch (const MoneyError&) {
        throw ChartError(QStringLiteral("列“%1”的合计超出数值范围").arg(shownText(name)));
    }
}

// At least one device unit wide so that thin lines stay visible on coarse devices; flat caps keep
// lines from running past their end points.
QPen pen(const QColor& color, double width) {
    QPen p(color);
    p.setWidthF(std::max(width, 1.0));
    p.setCapStyle(Qt::FlatCap);
    return p;
}

// Scales whichever size the font has set; pixel sizes are rounded and kept at least 1, and a font
// with neither size is returned unchanged.
QFont scaledFont(const QFont& font, double factor) {
    QFont f = font;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * factor);
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * factor))));
    return f;
}

// One painter per paint call, holding references to painter, definition and series. paint sets
// axis_, plot_ and slot_ before calling the helpers that read them.
class ChartPainter {
public:
    ChartPainter(QPainter& p, const ChartDef& def, const ChartSeries& s)
        : p_(p), def_(def), s_(s), fm_(p.font(), p.device()), u_(fm_.height()) {}

    void paint(QRectF area) {
        // With a line height of 12 device units, an area narrower than 96 or lower than 66 shows
        // the notice instead of a chart.
        if (s_.isEmpty() || area.width() < u_ * kSmallestWidth || area.height() < u_ * kSmallestHeight) {
            paintChartNotice(p_, area, kNoData, kNoticeColor);
            return;
        }
        QRectF rest = area.adjusted(u_ * 0.3, u_ * 0.2, -u_ * 0.6, -u_ * 0.2);
        if (!def_.title.isEmpty()) {
            const QFont font = scaledFont(p_.font(), 1.2);
            const QFontMetricsF fm(font, p_.device());
            const QRectF r(rest.left(), rest.top(), rest.width(), fm.height() * 1.1);
            p_.save();
            p_.setFont(font);
            p_.setPen(kTextColor);
            p_.drawText(r, Qt::AlignCenter, fm.elidedText(def_.title, Qt::ElideRight, r.width()));
            p_.restore();
            rest.setTop(r.bottom() + u_ * 0.1);
        }
        paintLegend(QRectF(rest.left(), rest.top(), rest.width(), u_ * 1.2));
        // The legend row is 1.2 lines high; moving down 1.4 leaves a 0.2-line gap before the plot.
        rest.setTop(rest.top() + u_ * 1.4);

        // The category labels take a line at the bottom; half a line at the top leaves room for the
        // highest tick's label.
        const double plotHeight = rest.height() - u_ * 1.9;
        // Ticks stay at least 1.8 lines apart: with u_ 10 and plotHeight 100, 100 / 18 gives 5
        // intervals, clamped to 1 to 10.
        const int intervals = std::clamp(static_cast<int>(plotHeight / (u_ * kTickSpacing)), 1, 10);
        // Starting both at zero keeps zero on the axis even when every value is positive or every
        // value negative.
        double low = 0, high = 0;
        for (const QList<Money>* values : {&s_.bars, &s_.line}) {
            for (const Money& m : *values) {
                low = std::min(low, m.toDouble());
                high = std::max(high, m.toDouble());
            }
        }
        axis_ = chartAxis(low, high, intervals);

        QStringList ticks;
        double tickWidth = 0;
        // The tolerance keeps the top tick despite floating drift: low 0, high 1000, step 200
        // gives six ticks, 0 to 1,000.
        for (int i = 0; axis_.low + i * axis_.step <= axis_.high + axis_.step * 1e-6; ++i) {
            ticks << chartTickText(axis_.low + i * axis_.step, axis_.step);
            tickWidth = std::max(tickWidth, fm_.horizontalAdvance(ticks.last()));
        }
        // The plot starts after the widest tick label plus 0.4 lines.
        const double left = tickWidth + u_ * 0.4;
        plot_ = QRectF(rest.left() + left, rest.top() + u_ * 0.5, rest.width() - left, plotHeight);
        if (plot_.width() < u_ * 2 || plot_.height() < u_) {
            paintChartNotice(p_, area, kNoData, kNoticeColor);
            return;
        }
        // categories is not empty here, as the check at the start of paint shows, so the division
        // is defined.
        slot_ = plot_.width() / s_.categories.size();

        for (qsizetype i = 0; i < ticks.size(); ++i) {
            const double y = yOf(axis_.low + i * axis_.step);
            p_.setPen(pen(kGridColor, u_ * kGridWidth));
            p_.drawLine(QPointF(plot_.left(), y), QPointF(plot_.right(), y));
            p_.setPen(kTextColor);
            p_.drawText(QRectF(rest.left(), y - u_ / 2, tickWidth, u_), Qt::AlignRight | Qt::AlignVCenter,
                        ticks[i]);
        }
        // Bars first, then axes over them, then the line on top, and the category labels last.
        paintBars();
        p_.setPen(pen(kAxisColor, u_ * kAxisWidth));
        p_.drawLine(QPointF(plot_.left(), plot_.top()), QPointF(plot_.left(), plot_.bottom()));
        // The horizontal axis runs through zero, which chartAxis places within low to high.
        p_.drawLine(QPointF(plot_.left(), yOf(0)), QPointF(plot_.right(), yOf(0)));
        paintLine();
        paintLabels(QRectF(plot_.left(), plot_.bottom() + u_ * 0.2, plot_.width(), u_ * 1.2), area);
    }

private:
    double yOf(double v) const {
        // Maps axis_.low to the plot's bottom edge and axis_.high to its top edge.
        return plot_.bottom() - (v - axis_.low) / (axis_.high - axis_.low) * plot_.height();
    }
    // The centre of category i's slot.
    double xOf(qsizetype i) const { return plot_.left() + slot_ * (i + 0.5); }

    void paintLegend(const QRectF& r) {
        const double swatch = u_ * 0.7;
        const double sample = u_ * 1.4;
        const double gap = u_ * 0.3;
        const double space = u_ * 1.2;
        double width = swatch + gap + fm_.horizontalAdvance(def_.bars);
        if (!s_.line.isEmpty()) width += space + sample + gap + fm_.horizontalAdvance(def_.line);
        // The legend is right-aligned and starts at the left edge when it is wider than the row.
        double x = std::max(r.left(), r.right() - width);
        const double cy = r.center().y();
        p_.fillRect(QRectF(x, cy - swatch / 2, swatch, swatch), chartBarColor());
        x += swatch + gap;
        p_.setPen(kTextColor);
        const double barsWidth = fm_.horizontalAdvance(def_.bars);
        p_.drawText(QRectF(x, r.top(), barsWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    def_.bars);
        if (s_.line.isEmpty()) return;
        x += barsWidth + space;
        p_.setPen(pen(chartLineColor(), u_ * kLineWidth));
        p_.drawLine(QPointF(x, cy), QPointF(x + sample, cy));
        paintPoint(QPointF(x + sample / 2, cy), u_ * kPointRadius);
        x += sample + gap;
        p_.setPen(kTextColor);
        p_.drawText(QRectF(x, r.top(), fm_.horizontalAdvance(def_.line) + 1, r.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, def_.line);
    }

    void paintPoint(const QPointF& at, double radius) {
        p_.save();
        p_.setPen(Qt::NoPen);
        p_.setBrush(chartLineColor());
        p_.drawEllipse(at, radius, radius);
        p_.restore();
    }

    void paintBars() {
        // A bar takes 60% of its slot but never less than one device unit.
        const double width = std::max(slot_ * kBarShare, 1.0);
        const double zero = yOf(0);
        for (qsizetype i = 0; i < s_.bars.size(); ++i) {
            const double y = yOf(s_.bars[i].toDouble());
            // Each bar spans from the zero line to its value, so negative bars grow downward.
            p_.fillRect(QRectF(QPointF(xOf(i) - width / 2, std::min(y, zero)),
                               QPointF(xOf(i) + width / 2, std::max(y, zero))),
                        chartBarColor());
        }
    }

    void paintLine() {
        if (s_.line.isEmpty()) return;
        QPainterPath path;
        for (qsizetype i = 0; i < s_.line.size(); ++i) {
            const QPointF at(xOf(i), yOf(s_.line[i].toDouble()));
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        p_.setPen(pen(chartLineColor(), u_ * kLineWidth));
        p_.setBrush(Qt::NoBrush);
        p_.drawPath(path);
        // Points are capped at 30% of a slot so that neighbours do not merge.
        const double radius = std::min(u_ * kPointRadius, slot_ * 0.3);
        if (radius < 1) return;  // points closer than a dot would only blot the line
        for (qsizetype i = 0; i < s_.line.size(); ++i)
            paintPoint(QPointF(xOf(i), yOf(s_.line[i].toDouble())), radius);
    }

    // Labels centred under their bars; with little room per category only every step-th is printed,
    // each cut to the room it has, so that none overlaps its neighbour.
    void paintLabels(const QRectF& r, const QRectF& area) {
        double widest = 0;
        for (const QString& c : s_.categories) widest = std::max(widest, fm_.horizontalAdvance(c));
        const double gap = u_ * 0.6;
        // Label width is capped at 7 lines plus a gap. With a slot of 20, a widest label of 50 and
        // a gap of 6, 56 / 20 gives step 3 and room 54.
        const int step = chartLabelStep(slot_, std::min(widest, u_ * kMaxLabelWidth) + gap);
        const double room = slot_ * step - gap;
        p_.setPen(kTextColor);
        for (qsizetype i = 0; i < s_.categories.size(); i += step) {
            const QString text = fm_.elidedText(s_.categories[i], Qt::ElideRight, room);
            const double w = fm_.horizontalAdvance(text);
            // Shifts a label that would stick out so it stays inside the whole chart area, left
            // edge first.
            const double x = std::clamp(xOf(i) - w / 2, area.left(), std::max(area.left(), area.right() - w));
            p_.drawText(QRectF(x, r.top(), w + 1, r.height()), Qt::AlignLeft | Qt::AlignTop, text);
        }
    }

    QPainter& p_;
    const ChartDef& def_;
    const ChartSeries& s_;
    QFontMetricsF fm_;
    double u_;  // the font's line height in device units
    ChartAxis axis_;
    QRectF plot_;
    double slot_ = 1;  // width of one category
};

}  // namespace

QColor chartBarColor() {
    return QColor(0x3A, 0x6E, 0xA5);
}

QColor chartLineColor() {
    return QColor(0xE0, 0x7B, 0x24);
}

ChartSeries chartSeries(const ChartDef& def, const Dataset& data) {
    // Columns are checked before any row is read, so a missing or non-numeric column throws even
    // when the dataset has no rows.
    const qsizetype category = data.columnIndex(def.category);
    if (category < 0)
        throw ChartError(
            QStringLiteral("数据集“%1”中没有列“%2”").arg(datasetName(def.dataset), shownText(def.category)));
    const qsizetype bars = numericColumn(def, data, def.bars);
    const bool hasLine = !def.line.isEmpty();
    const qsizetype line = hasLine ? numericColumn(def, data, def.line) : -1;

    ChartSeries s;
    // Keyed by display text, so categories that print alike merge, and a category whose text is
    // "（空）" merges with the null category.
    QHash<QString, qsizetype> seen;
    for (const QList<Value>& row : data.rows) {
        const bool null = category >= row.size() || row[category].isNull();
        const QString key = null ? kNullCategory : row[category].displayText();
        auto found = seen.constFind(key);
        if (found == seen.cend()) {
            // A new category gets a zero entry in bars and, if present, line, so that all three
            // lists share its index.
            found = seen.insert(key, s.categories.size());
            s.categories << key;
            s.bars << Money();
            if (hasLine) s.line << Money();
        }
        addValue(s.bars[*found], row, bars, def.bars);
        if (hasLine) addValue(s.line[*found], row, line, def.line);
    }
    return s;
}

// Example: min 0, max 950, maxIntervals 5. raw is 190 and magnitude 100; step 100 needs 10
// intervals, too many; step 200 spans 0 to 5 steps, so the axis is 0 to 1000 by 200.
ChartAxis chartAxis(double min, double max, int maxIntervals) {
    const double low = std::min(min, 0.0);
    const double high = std::max(max, 0.0);
    // Catches an all-zero range and NaN; the nested call gives the step of a 0 to 1 axis for the
    // same interval count.
    if (!(high > low)) return {0, 1, chartAxis(0, 1, maxIntervals).step};
    maxIntervals = std::max(maxIntervals, 1);
    const double raw = (high - low) / maxIntervals;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // A tiny margin keeps a value that is a tick (1000 with a step of 200) from rounding past it.
    constexpr double eps = 1e-9;
    // Tries 1, 2 and 5 times the magnitude, then the same at the next power of ten, until the span
    // fits.
    for (;; magnitude *= 10) {
        for (const double m : {1.0, 2.0, 5.0}) {
            const double step = m * magnitude;
            const double first = std::floor(low / step + eps);
            const double last = std::ceil(high / step - eps);
            if (last - first <= maxIntervals + eps) return {first * step, last * step, step};
        }
    }
}

// Example: slot 20 and label 56 give ceil(2.8) = 3. Ratios of a million or more return a fixed
// value so the cast to int stays in range.
int chartLabelStep(double slotWidth, double labelWidth) {
    if (slotWidth <= 0) return 1;
    const double ratio = labelWidth / slotWidth;
    if (ratio >= 1e6) return 1000000;
    // The tolerance keeps an exact ratio such as 2.0 at 2 instead of rounding up.
    return std::max(1, static_cast<int>(std::ceil(ratio - 1e-9)));
}

QString chartTickText(double value, double step) {
    // Decimals follow the step's magnitude: step 0.5 gives one decimal, steps 1 and 200 give none.
    const int decimals = step > 0 ? std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9))) : 0;
    QString digits = QString::number(std::abs(value), 'f', decimals);
    qsizetype point = digits.indexOf(u'.');
    if (point < 0) point = digits.size();
    // Commas go in from the decimal point leftward: "1234567.5" becomes "1,234,567.5".
    for (qsizetype at = point - 3; at > 0; at -= 3) digits.insert(at, u',');
    // A negative value that prints as all zeros, such as -0.0001 with step 1, loses its minus
    // sign.
    const bool zero = std::all_of(digits.cbegin(), digits.cend(),
                                  [](QChar c) { return c == u'0' || c == u'.' || c == u','; });
    return value < 0 && !zero ? u'-' + digits : digits;
}

// Clipped to the area and word-wrapped so a long error message stays within the chart's rectangle.
void paintChartNotice(QPainter& painter, const QRectF& area, const QString& text, const QColor& color) {
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

void paintChart(QPainter& painter, const QRectF& area, const ChartDef& def, const ChartSeries& series) {
    if (area.isEmpty()) return;
    // Save and restore keep the clip and render hints from leaking into the caller's painter.
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    ChartPainter(painter, def, series).paint(area);
    painter.restore();
}

void paintChart(QPainter& painter, const QRectF& area, const ChartDef& def, const Dataset& data) {
    ChartSeries series;
    try {
        series = chartSeries(def, data);
    } catch (const ChartError& e) {
        // A data error is drawn in red in place of the chart.
        paintChartNotice(painter, area, e.message(), QColor(200, 0, 0));
        return;
    }
    paintChart(painter, area, def, series);
}

QString chartCharacters(const ChartDef& def, const ChartSeries& series) {
    // Covers every string the painter draws for this series: title, legend names, the notice, tick
    // digits and punctuation, the elision mark and each category label.
    QString text = def.title + def.bars + def.line + kNoData + QStringLiteral("0123456789,.-…");
    for (const QString& c : series.categories) text += c;
    return text;
}

}  // namespace zv::print
