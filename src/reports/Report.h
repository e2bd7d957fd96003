#pragma once

// A report is a declaration: its statement in parts, its typed columns, its filters, its texts and
// what it prints. One engine (ReportEngine.h) runs any declaration for the window, for zorvanctl and
// for the tests; the windows lay a declaration out, they hold no SQL of their own.

#include "services/AuditState.h"
#include "services/Select.h"
#include "services/SqlListModel.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zv::reports {

// How a column's values are read, shown and totalled.
enum class ColumnType {
    Text,
    Date,        // a day, shown yyyy-MM-dd
    Quantity,    // fixed-point, the CountSet pattern
    Price,       // fixed-point, the PriceSet pattern
    Money,       // fixed-point, the MoneySet pattern
    Percentage,  // fixed-point, shown with two decimals and "%"
};

struct Column {
    QString field;  // the column's name in the statement (an ASCII alias)
    QString title;  // shown over it, in exports and in the CSV header
    ColumnType type = ColumnType::Text;
    bool sum = false;  // a footer total, computed by the database over the same conditions
};

// The filters a report window offers. Each names, in every branch of the statement, the column it
// compares (Branch::filters); its value is what the user picks or types.
enum class FilterKind {
    Partner,    // "K00001)某某公司" or a typed text: the code before the first ")"
    Handler,    // an employee's name
    GoodsCode,  // from the goods picker
    GoodsName,  // a goods field, picked through the goods picker
    GoodsModel,
    GoodsColor,
    GoodsClass,  // "12)饮料": the class number before ")"
    AuditState,  // "未审核" / "已审核" in a combo
};

struct Filter {
    QString label;  // the check box's caption, also the filter's name on the command line
    FilterKind kind = FilterKind::Partner;
    QString name;  // the suffix of its controls' object names: btn<name> / cbb<name>
};

// One SELECT of the statement; several are joined by UNION ALL. Filters go into every branch, as
// bound conditions on the columns the branch names for them.
struct Branch {
    QString select;                      // the select list, with the report's aliases
    QString from;                        // tables and joins
    QString where;                       // a fixed condition (joins written as conditions), or empty
    QString dateColumn;                  // the period's column
    QString auditColumn;                 // the header's audit flag; empty when the branch counts every bill
    bool auditedOnly = false;            // counts audited bills whatever the filters say
    QHash<FilterKind, QString> filters;  // the column each filter compares in this branch
    QString groupBy;
};

// One shape of a report: a report window may offer several (by partner, by handler, by goods; sales
// or returns), chosen in a combo or by radio buttons.
struct Shape {
    QString name;  // as the combo or radio button shows it
    QList<Column> columns;
    QList<Branch> branches;
    // Around the branches (%1 stands for them, joined by UNION ALL): a statement that groups or
    // joins their rows; empty for the branches as they are.
    QString outer;
    QString defaultOrder;  // a column's field; empty for the first column
    Qt::SortOrder order = Qt::AscendingOrder;
    // The radio button's object name when the shapes are chosen by radio buttons.
    QString radioName;
};

// Where a report's quick period choices come from.
enum class PeriodChoices {
    None,
    Months,  // cbbMonth: 本月, 上月, ...
    Years,   // cbbYear: 今年, 去年, 近2年, ...
    Quick,   // radio buttons 统计今日利润, 统计本月利润, 统计今年利润
};

// How a report chooses audited and draft bills.
enum class AuditChoice {
    None,    // every bill, or what the branches fix
    Radios,  // 状态选项: 统计已审核单据 (at start), 统计未审核单据, 统计全部单据
};

// How a report offers its shapes.
enum class ShapeChoice {
    Combo,   // 报表类型 cbbType
    Radios,  // a group of radio buttons titled shapeTitle
};

struct Report {
    QString name;          // the window's class name ("TfrmMonthSale"), the report's name on the command line
    QString caption;       // the window's caption
    QString module;        // the main-menu item that opens it (its rights module)
    QString printKind;     // the print kind ("btMonthReport"); empty when it prints nothing
    QString errorText;     // shown before the database's message when a run fails
    QString errorCaption;  // "系统警告" or "错误提示"
    bool errorIsWarning = true;
    QList<Shape> shapes;
    ShapeChoice shapeChoice = ShapeChoice::Combo;
    QString shapeTitle;  // the combo's label or the radio group's title
    QList<Filter> filters;
    AuditChoice audit = AuditChoice::None;
    PeriodChoices periods = PeriodChoices::None;
    bool yearByDefault = false;  // the default period is the current year (else the current month)
    bool viewButton = false;     // 查看 shows (a row is a bill)
    bool printButton = true;
    // Beside the grid: a chart of the rows (the category column, the bars, an optional line).
    QString chartCategory;
    QString chartBars;
    QString chartLine;

    // The shape of that name (the first for an empty name); nullptr for a name the report lacks.
    const Shape* shape(const QString& name) const;
    const Filter* filter(const QString& label) const;
};

// What a run asks: the period (both days included), the shape, the audit choice and the filters with
// their values as the user gave them. A filter not in `values`, or with a blank value, adds nothing.
struct FilterState {
    QDate from;
    QDate to;
    QString shape;  // empty: the first
    AuditState audit = AuditState::Audited;
    QHash<QString, QString> values;  // filter label -> value
};

}  // namespace zv::reports
