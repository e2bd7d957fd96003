#pragma once

#include "services/CellText.h"

#include <QHash>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace zv {

// Shows grid cells in the program's formats, whatever the desktop's regional settings say: dates as
// yyyy-MM-dd, times as HH:mm:ss, date-times as both (a date-time at midnight, such as a bill date, as
// its date), whole numbers without separators, and zv::Money and other numbers in the column's display
// pattern ("0.00"; Money without a pattern exactly, floating-point numbers with up to 15 digits), and
// yes/no values as "是" / "否". Numbers are right-aligned unless the model says otherwise.
class GridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridItemDelegate(QObject* parent = nullptr);

    // The display pattern of a column's numbers (see Money::format); empty removes it.
    void setColumnPattern(int column, const QString& pattern);
    QString columnPattern(int column) const { return patterns_.value(column); }

    // The text the cell shows.
    QString displayTextAt(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QHash<int, QString> patterns_;
};

// The text a view shows in the cell: its GridItemDelegate's text, else what a styled delegate or the
// model's display text gives.
QString shownText(const QAbstractItemView* view, const QModelIndex& index);

}  // namespace zv
