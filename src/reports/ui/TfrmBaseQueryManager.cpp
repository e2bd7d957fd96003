/*
 * Hosts a report run in a list page: a permission check per control, the standard commands and
 * menu, a grid, and a chart beside it when the report names a chart category. run() builds the
 * statement from filterState(), reads the first rows and the chart on a second connection under a
 * busy window, then hands the new model to showRows(). showRows() also records the shape for the
 * view and print commands. keepsLayout_, set once in the constructor, decides whether saved column
 * layouts apply or columns are fitted after each run. Subclasses supply the period and extend
 * filterState().
 */
#include "reports/ui/TfrmBaseQueryManager.h"

#include "printing/Chart.h"
#include "printing/ReportKinds.h"
#include "printing/ui/ChartView.h"
#include "services/ControlNames.h"
#include "services/Error.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/ListPageCommands.h"
#include "services/ui/TfrmProcess.h"

#include <QAction>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace zv {

TfrmBaseQueryManager::TfrmBaseQueryManager(const reports::Report& report, const bills::BillContext& context,
                                           const print::ReportContext& printing, QWidget* parent)
    : TfrmListPage(
          [this](const QString& control) {
              // A report without a module allows every control; otherwise the operator's rights
              // for that module decide.
              return report_.module.isEmpty() || context_.op.may(report_.module, control);
          },
          parent),
      report_(report),
      context_(context),
      printing_(printing) {
    // The window class "TfrmMonthSale" is the form "frmMonthSale".
    setObjectName(report_.name.mid(1));
    setWindowTitle(report_.caption);
    // keepsLayout_ is only ever lowered. Any shape whose fields differ from the first shape's, in
    // content or order, turns it off. For example, fields [a, b] against [a, c] clear it.
    for (const reports::Shape& shape : report_.shapes) {
        QStringList a, b;
        for (const reports::Column& c : shape.columns) a << c.field;
        for (const reports::Column& c : report_.shapes.first().columns) b << c.field;
        keepsLayout_ = keepsLayout_ && a == b;
    }
    // A report whose columns change with its shape fits them after every run instead.
    if (keepsLayout_) setGridDbDir(context_.gridDbDir);

    using C = ListPageCommands::Standard;
    ListPageCommands* c = commands();
    btnView = c->standard(C::View, QStringLiteral("      查看      "));
    btnRefresh = c->standard(C::Refresh, QStringLiteral("      刷新      "));
    btnExcel = c->standard(C::Excel, QStringLiteral("导出"));
    btnPrint = c->standard(C::Print, QStringLiteral("打印"));
    btnClose = c->standard(C::Close, QStringLiteral("退出"));
    btnSet = c->standard(C::Set, QStringLiteral("设置"));
    btnView->setVisible(report_.viewButton);
    // Printing needs both the flag and a print kind. The N4 menu item below reads this visibility,
    // so it must be set first.
    btnPrint->setVisible(report_.printButton && !report_.printKind.isEmpty());
    c->onTriggered(btnView, [this] {
        if (haveRows(QStringLiteral("没有数据可查看。"))) ViewRecord();
    });
    c->onTriggered(btnRefresh, [this] { RefreshRecord(); });
    c->onTriggered(btnPrint, [this] {
        if (haveRows(QStringLiteral("没有数据可打印。"))) PrintRecord();
    });
    c->menuItem("N1", QStringLiteral("查看记录"), btnView, report_.viewButton);
    c->menuItem("N2", QStringLiteral("刷新报表"), btnRefresh, true);
    c->menuItem("N3", QStringLiteral("导出EXCEL文件"), btnExcel, true);
    c->menuItem("N4", QStringLiteral("打印报表"), btnPrint, btnPrint->isVisible());
    c->menuItem("N5", QStringLiteral("关闭当前窗口"), btnClose, true);

    DBGrid = makeGrid("DBGrid", nullptr, {}, {}, context_.settings);
    DBGrid->view()->setAccessibleName(report_.caption);
    DBGrid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    c->setList(DBGrid);
    body()->addWidget(DBGrid, 1);
    // A double-click takes the same way as the view button: it must be visible, permitted and have
    // rows.
    connect(DBGrid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (btnView->isVisible() && mayRun(btnView) && haveRows(QStringLiteral("没有数据可查看。")))
            ViewRecord();
    });
    // Subclasses move resultArea_ as one widget, so with a chart the grid and chart stay together
    // in their splitter.
    resultArea_ = DBGrid;
    if (!report_.chartCategory.isEmpty()) {
        auto* split = new QSplitter(Qt::Horizontal, this);
        split->setObjectName(QStringLiteral("splChart"));
        body()->removeWidget(DBGrid);
        split->addWidget(DBGrid);
        chart = new print::ChartView(split);
        chart->setObjectName(QStringLiteral("chart"));
        chart->setMinimumWidth(240);
        split->addWidget(chart);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        split->setSizes({600, 360});
        body()->addWidget(split, 1);
        resultArea_ = split;
    }
}

TfrmBaseQueryManager::~TfrmBaseQueryManager() {
    // The grid lets go of the model before it is freed.
    if (DBGrid) DBGrid->setModel(nullptr);
}

void TfrmBaseQueryManager::FormShow() {
    // Only with a fixed column set does the base show run; otherwise the list just takes focus.
    if (keepsLayout_)
        TfrmListPage::FormShow();
    else
        commands()->focusList();
}

reports::FilterState TfrmBaseQueryManager::filterState() const {
    reports::FilterState s;
    s.from = beginDate();
    s.to = endDate();
    return s;
}

bool TfrmBaseQueryManager::haveRows(const QString& warning) const {
    const SqlListModel* m = model_.get();
    // False both before the first run has installed a model and after a run with no rows.
    if (m && m->rowCount() > 0) return true;
    prompter().ShowWarning(warning, kCaptionWarning);
    return false;
}

bool TfrmBaseQueryManager::run(bool opening) {
    const auto fail = [this, opening](const QString& cause) {
        if (opening) {
            prompter().ShowError(QStringLiteral("初始化失败。") + cause, kCaptionError);
            return;
        }
        const QString text = reports::failureText(report_, cause);
        const QString caption = report_.errorCaption.isEmpty() ? kCaptionWarning : report_.errorCaption;
        if (report_.errorIsWarning)
            prompter().ShowWarning(text, caption);
        else
            prompter().ShowError(text, caption);
    };
    std::optional<reports::Statement> statement;
    try {
        statement = reports::statement(report_, filterState(), context_.db->dialect());
    } catch (const reports::FilterError& e) {
        prompter().ShowWarning(e.message(), kCaptionWarning);
        return false;
    }
    // The model is built here, before any read, so a failed read can still show its empty columns.
    std::unique_ptr<SqlListModel> next = reports::makeModel(*context_.db, *statement);
    std::shared_ptr<SqlListModel::FirstRead> first;
    reports::ChartRead chartRead;
    try {
        // The statement runs on a connection of its own, on another thread, so that the window keeps
        // painting while the database works.
        Db& db = *context_.db;
        const SqlListModel* reader = next.get();
        // Captures by reference so first and chartRead are filled inside. The extra connection
        // closes when the lambda ends.
        runBusy(QStringLiteral("正在获取数据...请稍后！"), [&] {
            std::unique_ptr<Db> own = db.openAnother();
            // A chart's pass over the rows also counts them and totals the footers.
            first = reader->readFirst(*own, !chart);
            if (chart) chartRead = reports::chartData(*own, report_, *statement);
        });
    } catch (const Error& e) {
        // No rows: the grid shows the report's columns empty.
        showRows(std::move(next), *statement->shape, reports::chartFrame(report_, *statement->shape));
        succeeded_ = false;
        fail(e.message());
        return false;
    }
    // The model takes the rows read on the other thread. With a chart, its count and sums then set
    // the footer.
    next->adopt(*first);
    if (chart) next->setTotals(chartRead.count, chartRead.sums);
    showRows(std::move(next), *statement->shape, chartRead.rows);
    succeeded_ = true;
    return true;
}

void TfrmBaseQueryManager::showRows(std::unique_ptr<SqlListModel> model, const reports::Shape& shape,
                                    const print::Dataset& chartRows) {
    // The connection is queued, so a later read failure is shown from the event loop, not from
    // inside the model's call.
    connect(
        model.get(), &SqlListModel::failed, this,
        [](const QString& message) { prompter().ShowError(message, kCaptionError); }, Qt::QueuedConnection);
    // The grid switches to the new model before model_ is replaced below, so the old model is
    // freed only after the grid stops using it.
    DBGrid->setModel(model.get());
    QStringList sums;
    for (int c = 0; c < shape.columns.size(); ++c) {
        const reports::Column& column = shape.columns[c];
        // Patterns go by column index, while footer sums are named by column title, joined with
        // commas.
        DBGrid->setColumnPattern(c, reports::columnPattern(column.type, context_.settings));
        if (column.sum) sums << column.title;
    }
    DBGrid->DBGridEhSum(sums.join(u','));
    QHeaderView* header = DBGrid->view()->horizontalHeader();
    header->setSortIndicatorShown(true);
    // Columns that change with the shape are fitted to their content after every run.
    if (!keepsLayout_) DBGrid->view()->resizeColumnsToContents();
    model_ = std::move(model);
    shape_ = &shape;
    showChart(chartRows);
}

void TfrmBaseQueryManager::showChart(const print::Dataset& rows) {
    if (!chart || !shape_) return;
    // The chart names its columns by their titles, as the printout does.
    print::ChartDef def;
    // value() yields an empty name for a missing column, so a two-column dataset gives a chart
    // with no line.
    def.category = rows.columns.value(0);
    def.bars = rows.columns.value(1);
    def.line = rows.columns.value(2);
    def.title = report_.caption;
    chart->setData(def, rows);
}

void TfrmBaseQueryManager::PrintRecord() {
    const std::optional<print::TBillType> kind = print::billTypeByName(report_.printKind);
    // With no print kind, or no run yet, printing silently does nothing.
    if (!kind || !model_ || !shape_) return;
    print::Dataset data;
    print::ReportVariables vars;
    try {
        // resultOf() reads every remaining row first; a read or company lookup error shows and
        // stops the print.
        data = reports::dataset(reports::resultOf(*model_, *shape_));
        vars = print::companyVariables(*context_.db);
    } catch (const Error& e) {
        prompter().ShowError(e.message(), kCaptionError);
        return;
    }
    vars.beginDate = beginDate();
    vars.endDate = endDate();
    print::ReportContext printing = printing_;
    // A context without a parent window prints over this window.
    if (!printing.parent) printing.parent = this;
    print::TfrmReport::ShowReport_2(*kind, data, data, printing, vars);
}

}  // namespace zv
