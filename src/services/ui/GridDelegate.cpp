/*
 * Formats grid cells for painting and for text lookups. initStyleOption puts formatCell's text and
 * the number alignment into the paint options, and shownText gives other code the same string a
 * view would show.
 */
#include "services/ui/GridDelegate.h"

#include "services/Money.h"

#include <QAbstractItemView>

namespace zv {

GridItemDelegate::GridItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // Anything that reads a Money cell as text gets its exact value.
    static const bool moneyAsText = QMetaType::registerConverter<Money, QString>(&Money::toString);
    Q_UNUSED(moneyAsText);
}

void GridItemDelegate::setColumnPattern(int column, const QString& pattern) {
    if (pattern.isEmpty())
        patterns_.remove(column);
    else
        patterns_.insert(column, pattern);
}

QString GridItemDelegate::displayTextAt(const QModelIndex& index) const {
    return formatCell(index.data(Qt::DisplayRole), patterns_.value(index.column()));
}

void GridItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant value = index.data(Qt::DisplayRole);
    if (!value.isValid()) return;
    option->text = displayTextAt(index);
    // When the model gives its own alignment, the alignment set by the base class is kept.
    if (isNumberCell(value) && !index.data(Qt::TextAlignmentRole).isValid())
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

QString shownText(const QAbstractItemView* view, const QModelIndex& index) {
    QAbstractItemDelegate* delegate = view ? view->itemDelegateForIndex(index) : nullptr;
    if (const auto* ours = qobject_cast<const GridItemDelegate*>(delegate)) return ours->displayTextAt(index);
    const QVariant value = index.data(Qt::DisplayRole);
    if (const auto* styled = qobject_cast<const QStyledItemDelegate*>(delegate))
        return value.isValid() ? styled->displayText(value, view->locale()) : QString();
    return value.toString();
}

}  // namespace zv
