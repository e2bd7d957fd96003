/*
 * Builds the grid widget: a table view over either a sorting proxy or, for a SqlListModel, the
 * model itself, plus a footer strip that paints per-column totals under the matching columns. The
 * proxy formats cells through the grid's pattern map and compares Money values by amount, while
 * the delegate formats the cells it paints. Model signals only mark the footer's text cache dirty.
 * The texts are rebuilt by recompute the next time footerText is read, usually from the footer's
 * paintEvent. Header, scroll-bar and viewport changes only repaint the footer, which reads column
 * positions from the view's horizontal header on every paint.
 */
#include "services/ui/DataGrid.h"

#include "services/SqlListModel.h"
#include "services/ui/GridDelegate.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace zv {

namespace {

// Pattern for totals of columns that were given no pattern through setColumnPattern.
const QString kDefaultPattern = QStringLiteral("0.00");

// The value of a cell as a fixed-point number; nullopt for empty cells and anything that is not a
// number.
std::optional<Money> cellMoney(const QVariant& v) {
    // Invalid and null variants are empty cells, which totals skip and sorting places first.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            // Every signed integer type is read as a 64-bit count for Money::fromUnits.
            return Money::fromUnits(v.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar: {
            const qulonglong u = v.toULongLong();
            // An unsigned value above INT64_MAX cannot become a signed count; the MoneyError
            // thrown here is caught by lessThan, which falls back to Qt's order, and by recompute,
            // which blanks that column's total.
            if (u > static_cast<qulonglong>(INT64_MAX)) throw MoneyError(QStringLiteral("金额超出范围"));
            return Money::fromUnits(static_cast<int64_t>(u));
        }
        // For example the double 0.1 is passed on as the text "0.10000000".
        case QMetaType::Double:
        case QMetaType::Float:
            // Enough digits for Money::parse to round the binary value half to even to four decimals.
            return Money::parse(QString::number(v.toDouble(), 'f', 8));
        // Yes/no values are not amounts, so they count as empty rather than as 0 or 1.
        case QMetaType::Bool:
            return std::nullopt;
        default:
            // Strings and every other type are parsed from their text form, for example "12.50".
            return Money::parse(v.toString());
    }
}

// Sorts cells holding zv::Money by value (Qt would compare their texts); everything else as Qt does.
// Gives the text shown for each cell (formatCell with the column's pattern) as display and accessible
// text, as a SqlListModel does; the edit role keeps the value.
class GridSortProxy : public QSortFilterProxyModel {
public:
    // Keeps a reference to the grid's pattern map rather than a copy, so patterns set later with
    // setColumnPattern show in the proxy's text at once.
    GridSortProxy(const QHash<int, QString>& patterns, QObject* parent)
        : QSortFilterProxyModel(parent), patterns_(patterns) {}

    // Only the four roles below are rewritten; all others pass through unchanged. The edit role
    // gives the raw value that sorting and totals read, while display and accessible text are the
    // formatted strings the delegate would paint.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::EditRole &&
            role != Qt::TextAlignmentRole)
            return QSortFilterProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QVariant shown = source.data(Qt::DisplayRole);
        QVariant value = source.data(Qt::EditRole);
        // A source that supplies no edit role still yields a value: its display value.
        if (!value.isValid()) value = shown;
        switch (role) {
            case Qt::EditRole:
                return value;
            case Qt::TextAlignmentRole: {
                const QVariant own = source.data(Qt::TextAlignmentRole);
                // A source alignment always wins; without one, number cells go right and every
                // other cell gets no alignment.
                if (own.isValid() || !isNumberCell(shown)) return own;
                return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
            }
            default:
                // Columns with no pattern pass an empty pattern to formatCell; a cell with no
                // display value stays invalid instead of becoming an empty string.
                return shown.isValid() ? QVariant(formatCell(shown, patterns_.value(index.column())))
                                       : QVariant();
        }
    }

protected:
    // Receives source indices, so sortRole (EditRole, set by DataGrid) reads the unformatted
    // values. Money comparison is used as soon as one side holds Money; for example Money 10.5
    // against the text "9" compares 10.5 with 9 rather than the two texts.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const QVariant l = left.data(sortRole());
        const QVariant r = right.data(sortRole());
        const QMetaType money = QMetaType::fromType<Money>();
        if (l.metaType() == money || r.metaType() == money) {
            try {
                const std::optional<Money> a = cellMoney(l);
                const std::optional<Money> b = cellMoney(r);
                if (!a || !b) return !a && b;  // empty cells first
                return *a < *b;
            } catch (const MoneyError&) {
            }
        }
        // Neither side is Money, or one side could not be read as an amount: Qt's own comparison
        // of the variants applies.
        return QSortFilterProxyModel::lessThan(left, right);
    }

private:
    // Borrowed from DataGrid, which owns the map.
    const QHash<int, QString>& patterns_;
};

// The table of the grid: paints the empty text over a grid without rows.
class GridTableView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent* event) override {
        QTableView::paintEvent(event);
        const QAbstractItemModel* m = model();
        // Only a model with columns but no rows gets the text, so a grid without a model, or with
        // a model without columns, stays blank.
        if (!m || m->rowCount() > 0 || m->columnCount() == 0) return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        // Drawn after the table so it lies on top: centred, 8 pixels below the viewport's top, in
        // the disabled text colour.
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   DataGrid::emptyText());
    }
};

// Row and title height in pixels; setFontSize may raise it but never sets rows below it.
constexpr int kRowHeight = 20;
const QColor kAlternateRow(246, 246, 246);

}  // namespace

// The strip under the grid: one cell per visible column, placed where the column sits in the view.
class GridFooter : public QWidget {
public:
    // The fixed vertical policy keeps the footer at its size hint while the view takes the
    // remaining height.
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // One text line plus 8 pixels, computed from the current font, so setFontSize only needs
    // updateGeometry.
    QSize sizeHint() const override { return {100, fontMetrics().height() + 8}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Walks the model's columns by logical index and places each cell at the header's viewport
    // position, so moved, resized, hidden and horizontally scrolled columns all line up with the
    // grid above.
    void paintEvent(QPaintEvent*) override {
        QTableView* view = grid_->view();
        QHeaderView* header = view->horizontalHeader();
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(rect().topLeft(), rect().topRight());

        // The viewport's left edge and width in the footer's coordinates.
        const QWidget* viewport = view->viewport();
        // The footer is a child of the grid, so the viewport's origin mapped into grid
        // coordinates, minus the footer's own x, gives the offset; the vertical header's width
        // pushes it right. Example: viewport at grid x 40 and footer at x 0 give left 40.
        const int left = viewport->mapTo(grid_, QPoint(0, 0)).x() - x();
        // Clipping to the viewport keeps cells that are partly scrolled out of view from painting
        // under the vertical header or the scroll bar.
        const QRect clip(left, 0, viewport->width(), height());
        p.setClipRect(clip);
        const int columns = grid_->model() ? grid_->model()->columnCount() : 0;
        // Bounded by both the model's and the header's column count, so a mismatch between them
        // never reads a missing section.
        for (int c = 0; c < columns && c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            const QRect cell(left + header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
            if (!cell.intersects(clip)) continue;
            p.setPen(palette().mid().color());
            p.drawLine(cell.topRight(), cell.bottomRight());
            // Reads the cached text; the first read after a change rebuilds all totals.
            const QString text = grid_->footerText(c);
            if (text.isEmpty()) continue;
            p.setPen(palette().buttonText().color());
            // Only the label in column 0 is left-aligned. Numbers go right, including a total that
            // replaced the label because column 0 is itself summed.
            const bool isTotal = c != 0 || text != QStringLiteral("合计");
            p.drawText(cell.adjusted(4, 0, -4, 0),
                       Qt::AlignVCenter | (isTotal ? Qt::AlignRight : Qt::AlignLeft), text);
        }
    }

private:
    DataGrid* grid_;
};

namespace {

// Repaints the footer whenever the viewport moves or changes size (vertical header width, scroll bars).
class ViewportWatcher : public QObject {
public:
    ViewportWatcher(QWidget* footer, QObject* parent) : QObject(parent), footer_(footer) {}
    // Passes every event on, so the viewport still handles the resize or move itself.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Move) footer_->update();
        return QObject::eventFilter(o, e);
    }

private:
    QWidget* footer_;
};

}  // namespace

// The footer must exist before the lambdas and the watcher that repaint it are connected at the
// end.
DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    view_ = new GridTableView(this);
    view_->setObjectName(QStringLiteral("view"));
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);
    // Tab and Shift+Tab leave the grid for the next and previous control; the arrows move in it.
    view_->setTabKeyNavigation(false);
    // Fixed row colours, independent of the desktop palette.
    QPalette colours = view_->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::AlternateBase, kAlternateRow);
    view_->setPalette(colours);
    view_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    view_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Fixed mode keeps operators from dragging rows to other heights.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->horizontalHeader()->setFixedHeight(kRowHeight);
    view_->horizontalHeader()->setSectionsMovable(true);
    // The delegate is parented to the view and formats painted cells; setColumnPattern keeps its
    // patterns in step with the grid's.
    delegate_ = new GridItemDelegate(view_);
    view_->setItemDelegate(delegate_);
    proxy_ = new GridSortProxy(patterns_, this);
    // Sorting reads the edit role, the raw value, so numbers and Money do not sort as text.
    proxy_->setSortRole(Qt::EditRole);
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No column is sorted until the operator clicks a header: the model's order is shown first.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorting is enabled only after the indicator is cleared, so the first sort happens on a
    // header click.
    view_->setSortingEnabled(true);

    footer_ = new GridFooter(this);
    footer_->setObjectName(QStringLiteral("footer"));
    // Hidden until DBGridEhSum switches totals on.
    footer_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);

    QHeaderView* header = view_->horizontalHeader();
    // These connections only repaint; the cached totals stay valid, since column geometry does not
    // change them.
    auto repaint = [this] { footer_->update(); };
    connect(header, &QHeaderView::sectionResized, footer_, repaint);
    connect(header, &QHeaderView::sectionMoved, footer_, repaint);
    connect(header, &QHeaderView::geometriesChanged, footer_, repaint);
    connect(header, &QHeaderView::sectionCountChanged, footer_, repaint);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaint);
    // The watcher is owned by the grid; it catches the viewport shifting when the vertical header
    // widens or scroll bars appear.
    view_->viewport()->installEventFilter(new ViewportWatcher(footer_, this));
}

// Drops the connections to the model, which the grid does not own.
DataGrid::~DataGrid() {
    for (const auto& c : std::as_const(modelConnections_)) disconnect(c);
}

void DataGrid::setModel(QAbstractItemModel* model) {
    // The old model's connections are dropped first, so a replaced model no longer marks the
    // footer dirty.
    for (const auto& c : std::as_const(modelConnections_)) disconnect(c);
    modelConnections_.clear();
    model_ = model;
    // A list over the database sorts by running its statement again; anything else sorts in memory.
    if (auto* list = qobject_cast<SqlListModel*>(model)) {
        // The proxy lets go of its previous source while it is not shown.
        proxy_->setSourceModel(nullptr);
        view_->setModel(model);
        // Patterns set before the model arrived are handed to the list, which formats its own
        // cells.
        for (auto it = patterns_.cbegin(); it != patterns_.cend(); ++it)
            list->setColumnPattern(it.key(), it.value());
    } else {
        proxy_->setSourceModel(model);
        // Switches the view back to the proxy only if a list had replaced it.
        if (view_->model() != proxy_) view_->setModel(proxy_);
    }
    if (model) {
        // Every structural or data change marks the totals dirty; the next paint recomputes them
        // once.
        auto changed = [this] { invalidateFooter(); };
        modelConnections_ << connect(model, &QAbstractItemModel::rowsInserted, this, changed)
                          << connect(model, &QAbstractItemModel::rowsRemoved, this, changed)
                          << connect(model, &QAbstractItemModel::rowsMoved, this, changed)
                          << connect(model, &QAbstractItemModel::columnsInserted, this, changed)
                          << connect(model, &QAbstractItemModel::columnsRemoved, this, changed)
                          << connect(model, &QAbstractItemModel::columnsMoved, this, changed)
                          << connect(model, &QAbstractItemModel::dataChanged, this, changed)
                          << connect(model, &QAbstractItemModel::headerDataChanged, this, changed)
                          << connect(model, &QAbstractItemModel::modelReset, this, changed)
                          << connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    }
    // Also covers a null model: the footer then shows nothing.
    invalidateFooter();
}

SqlListModel* DataGrid::listModel() const {
    return qobject_cast<SqlListModel*>(model_.data());
}

// When the model is shown directly, view and model rows coincide, so only the range is checked.
// Through the proxy, an out-of-range row maps from an invalid index and yields -1.
int DataGrid::sourceRow(int viewRow) const {
    if (view_->model() != proxy_)
        return model_ && viewRow >= 0 && viewRow < model_->rowCount() ? viewRow : -1;
    return proxy_->mapToSource(proxy_->index(viewRow, 0)).row();
}

QList<int> DataGrid::selectedSourceRows() const {
    QList<int> rows;
    if (!view_->selectionModel()) return rows;
    // selectedRows gives one column-0 index per fully selected row.
    const QModelIndexList selected = view_->selectionModel()->selectedRows();
    const bool direct = view_->model() != proxy_;
    for (const QModelIndex& i : selected) rows << (direct ? i.row() : proxy_->mapToSource(i).row());
    // Mapping through a sorted proxy scrambles the order; for example view rows 1 and 3 that map
    // to model rows 7 and 2 come back as 2, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::DBGridEhSum(const QString& commaSeparatedTitles, const QString& kind) {
    sumTitles_.clear();
    // Example: " qty, Amount ,," keeps QTY and AMOUNT. Blank items are dropped, and the rest are
    // matched upper-cased against upper-cased titles in recompute.
    const QStringList items = commaSeparatedTitles.split(u',', Qt::SkipEmptyParts);
    for (const QString& item : items)
        if (!item.trimmed().isEmpty()) sumTitles_ << item.trimmed().toUpper();
    // Only "sum" (any case, surrounding blanks ignored) switches totals on; any other kind leaves
    // just the label in column 0.
    sumKind_ = kind.trimmed().compare(QLatin1String("sum"), Qt::CaseInsensitive) == 0;
    footerOn_ = true;
    footer_->show();
    invalidateFooter();
}

// The pattern goes to four readers: the grid's map (proxy text and totals), the delegate (painted
// cells), a SqlListModel when one is shown, and the footer through invalidateFooter.
void DataGrid::setColumnPattern(int column, const QString& pattern) {
    patterns_.insert(column, pattern);
    delegate_->setColumnPattern(column, pattern);
    if (SqlListModel* list = listModel()) list->setColumnPattern(column, pattern);
    // Cells already painted in the old pattern are redrawn.
    view_->viewport()->update();
    invalidateFooter();
}

void DataGrid::setFontSize(int points) {
    // Non-positive sizes are ignored rather than passed to QFont.
    if (points <= 0) return;
    QFont f = view_->font();
    f.setPointSize(points);
    view_->setFont(f);
    footer_->setFont(f);
    // The rows keep their height unless the font needs more.
    const int needed = QFontMetrics(f).height() + 4;
    // Example: a font 22 pixels high needs 26, so rows and titles grow to 26; a 14-pixel font
    // needs 18, and they stay at 20.
    view_->verticalHeader()->setDefaultSectionSize(std::max(kRowHeight, needed));
    view_->horizontalHeader()->setFixedHeight(std::max(kRowHeight, needed));
    // The footer's size hint follows its font, so the layout is asked to read it again.
    footer_->updateGeometry();
}

QString DataGrid::footerText(int column) const {
    // Lazy rebuild: footerText is const, so the cache fields are mutable.
    if (dirty_) recompute();
    return column >= 0 && column < texts_.size() ? texts_.at(column) : QString();
}

int DataGrid::footerWidth(int column) const {
    const QString text = footerText(column);
    if (text.isEmpty()) return 0;
    // The 12 pixels beyond the text's advance leave room for the 4-pixel margins the footer paints
    // with on each side.
    return footer_->fontMetrics().horizontalAdvance(text) + 12;
}

void DataGrid::invalidateFooter() {
    // Only marks the cache and repaints; the work waits until footerText reads.
    dirty_ = true;
    footer_->update();
}

// Rebuilds every footer text from the shown model, not the proxy; column indexes still match
// because the proxy keeps the source's columns.
void DataGrid::recompute() const {
    texts_.clear();
    // Cleared before any early return, so a footer that is off or a missing model leaves a clean,
    // empty cache.
    dirty_ = false;
    if (!footerOn_ || !model_) return;
    QAbstractItemModel* m = model_.data();
    auto* list = qobject_cast<SqlListModel*>(m);
    // Totals cover every row, not only those a lazily fetching model has loaded so far: the database
    // sums a list's rows; any other model is read whole.
    if (!list)
        while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());

    const int columns = m->columnCount();
    const int rows = m->rowCount();
    texts_.resize(columns);
    // The label is set first; a summed column 0 overwrites it below.
    if (columns > 0) texts_[0] = QStringLiteral("合计");
    if (!sumKind_) {
        // A kind other than sum shows only the label.
        dirty_ = false;
        return;
    }
    for (int c = 0; c < columns; ++c) {
        const QString title =
            m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed().toUpper();
        // Columns with blank titles never match.
        if (title.isEmpty() || !sumTitles_.contains(title)) continue;
        if (list) {
            // The database's sum; nullopt leaves the cell blank rather than showing zero.
            const std::optional<Money> total = list->columnSum(c);
            if (total) texts_[c] = total->format(patterns_.value(c, kDefaultPattern));
            continue;
        }
        try {
            Money total;
            // Reads source rows in model order; sorting does not change the total.
            for (int r = 0; r < rows; ++r) {
                const QModelIndex i = m->index(r, c);
                QVariant v = m->data(i, Qt::EditRole);
                // Same fallback as the proxy: the display value when the model gives no edit role.
                if (!v.isValid()) v = m->data(i, Qt::DisplayRole);
                // Empty and yes/no cells add nothing. Example: 1.5 (double) and "2.25" (text) in
                // one column sum to 3.75, which is formatted with the column's pattern, or "0.00"
                // when none is set.
                if (const std::optional<Money> value = cellMoney(v)) total += *value;
            }
            texts_[c] = total.format(patterns_.value(c, kDefaultPattern));
        } catch (const MoneyError&) {
            texts_[c].clear();  // a total that does not fit is left out
        }
    }
    // Fetching above may have reported new rows; they are counted already.
    dirty_ = false;
}

}  // namespace zv
