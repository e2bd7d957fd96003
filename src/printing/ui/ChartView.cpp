/*
 * Shows one chart on screen. setData sums a dataset's rows into series once through chartSeries,
 * and on a ChartError keeps the error's message in place of the series. paintEvent draws whichever
 * of the two it holds, inset by four pixels, with the paint routines used for printed charts. Both
 * size hints scale with the font's line height.
 */
#include "printing/ui/ChartView.h"

#include <QPainter>

namespace zv::print {

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("图表"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartView::setData(const ChartDef& def, const Dataset& data) {
    def_ = def;
    fault_.clear();
    try {
        series_ = chartSeries(def, data);
    } catch (const ChartError& e) {
        series_ = {};
        fault_ = e.message();
    }
    const QString about = def.title.isEmpty() ? def.bars : def.title;
    setAccessibleName(about.isEmpty() ? QStringLiteral("图表") : QStringLiteral("图表：%1").arg(about));
    update();
}

QSize ChartView::sizeHint() const {
    // Thirty lines wide by sixteen high: with a 16-pixel line height the hint is 480 by 256
    // pixels.
    const int line = fontMetrics().height();
    return QSize(line * 30, line * 16);
}

QSize ChartView::minimumSizeHint() const {
    const int line = fontMetrics().height();
    return QSize(line * 10, line * 7);
}

// The whole widget is drawn each time: a resize changes the axis, the bar widths and which labels fit.
void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (!fault_.isEmpty())
        paintChartNotice(painter, area, fault_, QColor(200, 0, 0));
    else
        paintChart(painter, area, def_, series_);
}

}  // namespace zv::print
