#pragma once

#include "printing/Expr.h"
#include "reports/Report.h"

#include "services/Db.h"
#include "services/Error.h"
#include "services/Money.h"
#include "services/SqlListModel.h"
#include "services/SysSettings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

namespace zv::reports {

// A filter state the report cannot run with: an unknown filter or shape, a value that names nothing
// (an audit state other than 未审核 / 已审核, a class that is no number), a period that ends before it
// starts. The message is for the user.
class FilterError : public Error {
public:
    using Error::Error;
};

// The value a filter compares, from the text the user picked or typed (blanks around it dropped): a
// partner's code is the text before the first ")" (a typed text without one is taken whole), a
// class is the number before ")". Throws FilterError for a value that names nothing.
QVariant filterValue(FilterKind kind, const QString& text);

// The columns as a list shows them.
QList<ListColumn> listColumns(const Shape& shape);
// The display pattern of a column type under the settings; empty for texts.
QString columnPattern(ColumnType type, const settings::Values& settings);

// What a run reads: the rows of the statement as a Select whose fields are the shape's columns (so
// that only they can be sorted and summed), with every filter bound inside each branch. Throws
// FilterError.
struct Statement {
    const Shape* shape = nullptr;
    Select select;
    QList<ListColumn> columns;
    QStringList sumFields;
};
Statement statement(const Report& report, const FilterState& state, const Dialect& dialect);

// A list model over the statement as the window shows it: the shape's default order, every column a
// tie-breaker (report rows have no key), the footer sums of the shape. Reads nothing until reload()
// or adopt().
std::unique_ptr<SqlListModel> makeModel(Db& db, const Statement& statement, QObject* parent = nullptr);

// Every row and the footer totals of a run, for zorvanctl, exports and tests.
struct Result {
    QList<Column> columns;
    QList<QVector<QVariant>> rows;       // cells as the list model holds them (zv::Money, QString)
    QList<std::optional<Money>> totals;  // one per column; empty for columns without a total
};
// Runs the report in the order of the column given (-1: the shape's default order). Throws
// FilterError and DbError.
Result run(Db& db, const Report& report, const FilterState& state, int sortColumn = -1,
           Qt::SortOrder order = Qt::AscendingOrder);
// The same from a list model that read the rows (every remaining row is read).
Result resultOf(SqlListModel& model, const Shape& shape);

// The rows for the print engine and the file exports: the columns under their titles, numbers as
// exact decimals, then, when the shape has totals, nothing more (templates total their columns).
print::Dataset dataset(const Result& result);

// What the report's chart draws, summed by the database over the statement: one row per category
// with the bars (and the line) totalled, under their titles, in the order the grid lists them (the
// category's, or the bars' where the shape is ranked by them). The same pass counts the rows and
// totals the footer columns (by field), so that a window with a chart reads its rows once for both.
// Empty for a report without a chart.
struct ChartRead {
    print::Dataset rows;
    qint64 count = 0;
    QHash<QString, Money> sums;
};
ChartRead chartData(Db& db, const Report& report, const Statement& statement);
// The chart's columns without rows (what a failed run shows: no data).
print::Dataset chartFrame(const Report& report, const Shape& shape);

// The message of a failed run: the report's text followed by the cause.
QString failureText(const Report& report, const QString& cause);

}  // namespace zv::reports
