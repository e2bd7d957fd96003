#pragma once

#include "printing/Chart.h"
#include "printing/Expr.h"

#include <QWidget>

namespace zv::print {

// A chart of a report's rows for the screen, beside the report's grid: drawn by paintChart, the routine
// that prints a template's <chart>, in the widget's font, filling the widget and redrawn at every size.
// Data the chart does not fit (a missing or non-numeric column) shows the reason in its place.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);

    // Sums the rows at once (the widget keeps the sums, not the rows) and repaints.
    void setData(const ChartDef& def, const Dataset& data);

    const ChartDef& def() const { return def_; }
    const ChartSeries& series() const { return series_; }
    // Why the data cannot be drawn; empty when it can.
    const QString& fault() const { return fault_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartDef def_;
    ChartSeries series_;
    QString fault_;
};

}  // namespace zv::print
