#pragma once

#include "bills/BillContext.h"
#include "printing/ui/TfrmReport.h"
#include "reports/ReportEngine.h"
#include "services/ui/TfrmListPage.h"

#include <QDate>

#include <memory>

namespace zv {

class DataGrid;
class SqlListModel;
namespace print {
class ChartView;
}

// A report window: the toolbar (查看, 刷新, 导出, 打印, 退出, 设置) over the read-only grid DBGrid of one
// report declaration. Every run builds the report's statement from the state the window shows
// (filterState), reads the first rows, the row count and the footer totals on another thread behind
// the busy window "下载数据", and then shows them; further rows are read as the grid scrolls and a
// title click has the database sort again. A failed run shows the report's own text and the cause,
// and leaves the grid empty. Printing hands the rows to the print engine under the report's print
// kind; the export writes the grid.
class TfrmBaseQueryManager : public TfrmListPage {
    Q_OBJECT
public:
    TfrmBaseQueryManager(const reports::Report& report, const bills::BillContext& context,
                         const print::ReportContext& printing, QWidget* parent = nullptr);
    ~TfrmBaseQueryManager() override;

    const reports::Report& report() const { return report_; }
    // The grid's model after a run; nullptr before the first.
    SqlListModel* model() const { return model_.get(); }

    // Runs the report with the state the window shows; a failure shows its message and empties the grid.
    void RefreshRecord() override { run(false); }
    void PrintRecord() override;
    // The rows of the last run could be read (false after a failure).
    bool lastRunSucceeded() const { return succeeded_; }
    // The state a run uses: the period, the shape and the filters the window shows.
    virtual reports::FilterState filterState() const;

    // The period the report covers, as the printout names it.
    virtual QDate beginDate() const { return {}; }
    virtual QDate endDate() const { return {}; }

    DataGrid* DBGrid = nullptr;
    // Beside the grid of a report with a chart (the sales by day, month and year, the customer ranking).
    print::ChartView* chart = nullptr;

protected:
    void FormShow() override;
    // The grid, or the grid and the chart beside it: what a window lays out next to its left page.
    QWidget* resultArea() const { return resultArea_; }
    const bills::BillContext& context() const { return context_; }
    // The first run, as the window opens: a failure says "初始化失败。" with its cause.
    bool openReport() { return run(true); }
    // True when the grid shows rows; warns with the text when not.
    bool haveRows(const QString& warning) const;

private:
    bool run(bool opening);
    // rows: what the chart draws (reports::chartData); empty after a failed run.
    void showRows(std::unique_ptr<SqlListModel> model, const reports::Shape& shape,
                  const print::Dataset& chartRows);
    void showChart(const print::Dataset& rows);

    const reports::Report& report_;
    bills::BillContext context_;
    print::ReportContext printing_;
    std::unique_ptr<SqlListModel> model_;
    const reports::Shape* shape_ = nullptr;
    QWidget* resultArea_ = nullptr;
    bool succeeded_ = false;
    // Every shape has the same columns: the operator's column layout is kept between sessions.
    bool keepsLayout_ = true;
};

}  // namespace zv
