#pragma once

// Charts of a report's data: bars for one numeric column per category, optionally a line with points
// for a second one, both on one value axis. The same routine draws the chart on a printed page (the
// <chart> item of a template) and in the chart widget beside a report's grid, so that screen and paper
// show the same picture.
//
// The rows are read in dataset order; rows with the same category (several bills on one day) are
// summed exactly and the categories keep the order in which they first appear. Values are exact
// decimals; they become doubles only to be drawn.

#include "printing/Expr.h"

#include "services/Error.h"
#include "services/Money.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace zv::print {

// What a chart shows.
struct ChartDef {
    DatasetId dataset = DatasetId::Detail;  // the dataset a template's chart reads
    QString category;                       // the column whose values label the x axis
    QString bars;                           // the numeric column drawn as bars
    QString line;                           // the numeric column drawn as a line; empty: none
    QString title;                          // printed above the chart; empty: none
};

// One value per category, summed over the rows of that category.
struct ChartSeries {
    QStringList categories;  // in the order they first appear
    QList<Money> bars;       // one per category
    QList<Money> line;       // one per category; empty when the chart has no line

    bool isEmpty() const { return categories.isEmpty(); }
};

// A chart whose columns the data lacks, a column that is not numeric, or sums that overflow.
class ChartError : public Error {
public:
    using Error::Error;
};

// Sums the bars (and line) column per category. A null value adds nothing; a null category is a
// category of its own, labelled "（空）". Throws ChartError.
ChartSeries chartSeries(const ChartDef& def, const Dataset& data);

// A value axis: ticks from low to high, step apart. The step is 1, 2 or 5 times a power of ten;
// low and high are multiples of it, cover [min, max] and zero, and are at most maxIntervals steps
// apart. Everything zero gives 0 to 1.
struct ChartAxis {
    double low = 0;
    double high = 1;
    double step = 1;
};
ChartAxis chartAxis(double min, double max, int maxIntervals);

// Every how many categories a label is printed so that labels labelWidth wide do not overlap when
// each category has slotWidth of the axis (1: every label).
int chartLabelStep(double slotWidth, double labelWidth);

// A tick value as printed: thousands grouped, as many decimals as the step needs.
QString chartTickText(double value, double step);

// Draws the chart into area (device coordinates of the painter) with the painter's font: its size sets
// the size of the labels and, in proportion, of lines, points and gaps. No data, or an area too small
// for an axis and a bar, draws "无数据" instead.
void paintChart(QPainter& painter, const QRectF& area, const ChartDef& def, const ChartSeries& series);
// The same straight from the rows; a chart the data does not fit draws the reason instead.
void paintChart(QPainter& painter, const QRectF& area, const ChartDef& def, const Dataset& data);

// A short notice in the middle of area in place of a chart ("无数据", or why the chart cannot be drawn).
void paintChartNotice(QPainter& painter, const QRectF& area, const QString& text, const QColor& color);

// The colours of the bars and of the line.
QColor chartBarColor();
QColor chartLineColor();

// Every character paintChart may draw for this chart, for the text layer of a PDF.
QString chartCharacters(const ChartDef& def, const ChartSeries& series);

}  // namespace zv::print
