#pragma once

#include "services/Money.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QSortFilterProxyModel;
class QTableView;

namespace zv {

class GridFooter;
class GridItemDelegate;
class SqlListModel;

// The program's data grid: a sortable table view with multi-row selection over any item model, and a
// footer strip under it that shows exact per-column totals. Cells show in the program's formats
// (GridItemDelegate: dates yyyy-MM-dd, date-times yyyy-MM-dd HH:mm:ss, numbers in their column's
// pattern). The footer scrolls horizontally with the
// grid and follows column widths, order and visibility.
//
// Cells to be summed may hold zv::Money, integers, floating-point numbers or decimal text; cells that
// hold anything else (or nothing) count as 0. The footer follows every change of the model.
//
// Over a SqlListModel the grid neither sorts nor sums itself: a title click asks the model to run its
// statement again in that order, and the footer shows the sums the model has the database compute.
//
// The look of the program's lists: read-only, rows and titles 20 pixels high, rows alternately white
// and RGB(246, 246, 246), and "暂无数据显示" over a grid without rows.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The text shown over a grid without rows.
    static QString emptyText() { return QStringLiteral("暂无数据显示"); }

    // Shows the model (not owned). The view sorts through a proxy, or, for a SqlListModel, by asking
    // the model; footer columns are the model's.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return model_; }
    QSortFilterProxyModel* proxy() const { return proxy_; }
    // The model the grid shows when it is a SqlListModel, else nullptr.
    SqlListModel* listModel() const;
    QTableView* view() const { return view_; }
    // The model row shown at the view's row, and the model rows of the selected view rows (ascending).
    int sourceRow(int viewRow) const;
    QList<int> selectedSourceRows() const;

    // Switches the footer on: the first column shows "合计", and every column whose header title (display
    // text, compared without regard to case) is one of the comma-separated titles shows the total of its
    // cells. kind is "sum" (the only kind); any other kind shows no totals. Empty items are dropped.
    void DBGridEhSum(const QString& commaSeparatedTitles, const QString& kind = QStringLiteral("sum"));
    // The display pattern of a column: its number cells and its total (the total shows "0.00" when the
    // column has none; see Money::format).
    void setColumnPattern(int column, const QString& pattern);
    GridItemDelegate* delegate() const { return delegate_; }
    // The footer text of a model column; empty when the footer is off or the column has none.
    QString footerText(int column) const;
    // The width the column needs for its footer text; 0 without one.
    int footerWidth(int column) const;
    bool footerEnabled() const { return footerOn_; }
    // The grid's font size in points (the FontSize setting).
    void setFontSize(int points);

private:
    friend class GridFooter;
    void invalidateFooter();
    void recompute() const;

    QTableView* view_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    GridFooter* footer_ = nullptr;
    GridItemDelegate* delegate_ = nullptr;
    QPointer<QAbstractItemModel> model_;
    QList<QMetaObject::Connection> modelConnections_;

    bool footerOn_ = false;
    bool sumKind_ = true;
    QStringList sumTitles_;  // upper-cased
    QHash<int, QString> patterns_;
    mutable QVector<QString> texts_;
    mutable bool dirty_ = true;
};

}  // namespace zv
