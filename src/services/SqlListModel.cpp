#include "services/SqlListModel.h"

#include "services/CellText.h"

#include <QSqlRecord>

#include <algorithm>

namespace zv {

namespace {

QVariant readValue(const QVariant& raw, FieldKind kind) {
    switch (kind) {
        case FieldKind::Money:
            return QVariant::fromValue(sqlv::toMoney(raw));
        case FieldKind::DateTime:
            return sqlv::toDateTime(raw);
        case FieldKind::Integer:
            return raw.isNull() ? QVariant() : QVariant(raw.toLongLong());
        case FieldKind::Boolean:
            return sqlv::toBool(raw);
        case FieldKind::Text:
            break;
    }
    return raw.isNull() ? QString() : raw.toString();
}

}  // namespace

SqlListModel::SqlListModel(Db& db, Select select, QList<ListColumn> columns, QString keyField,
                           QObject* parent)
    : QAbstractTableModel(parent),
      db_(db),
      base_(std::move(select)),
      columns_(std::move(columns)),
      key_(std::move(keyField)) {
    keyColumn_ = columnOf(key_);
}

void SqlListModel::setChunkSize(int rows) {
    chunk_ = std::max(1, rows);
}

void SqlListModel::setRowLimit(int rows) {
    rowLimit_ = std::max(0, rows);
}

void SqlListModel::setDefaultOrder(const QString& field, Qt::SortOrder order) {
    defaultField_ = field;
    defaultOrder_ = order;
}

void SqlListModel::setSumFields(const QStringList& fields) {
    sumFields_ = fields;
    sums_.clear();
}

int SqlListModel::columnOf(const QString& field) const {
    if (field.isEmpty()) return -1;
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].field.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

bool SqlListModel::sortable(int column) const {
    return column >= 0 && column < columns_.size() && !columns_[column].field.isEmpty() &&
           base_.field(columns_[column].field) != nullptr;
}

QString SqlListModel::orderField() const {
    if (sortColumn_ >= 0) return columns_[sortColumn_].field;
    return defaultField_.isEmpty() ? key_ : defaultField_;
}

Qt::SortOrder SqlListModel::orderDirection() const {
    return sortColumn_ >= 0 ? sortOrder_ : defaultOrder_;
}

Select SqlListModel::statement() const {
    Select s = base_;
    if (where_) where_(s);
    return s;
}

Select SqlListModel::ordered() const {
    Select s = statement();
    const QString field = orderField();
    if (field.isEmpty()) return s;
    const bool byKey = field.compare(key_, Qt::CaseInsensitive) == 0;
    s.orderBy(field, orderDirection(), byKey || key_.isEmpty() ? QString() : key_);
    return s;
}

void SqlListModel::setConditions(Conditions where) {
    where_ = std::move(where);
    reload();
}

void SqlListModel::reload() {
    beginResetModel();
    rows_.clear();
    total_.reset();
    sums_.clear();
    lastError_.clear();
    active_ = true;
    atEnd_ = false;
    try {
        readChunk(false);
    } catch (...) {
        rows_.clear();
        atEnd_ = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void SqlListModel::close() {
    beginResetModel();
    rows_.clear();
    total_.reset();
    sums_.clear();
    active_ = false;
    atEnd_ = true;
    endResetModel();
}

void SqlListModel::readChunk(bool notify) {
    int want = chunk_;
    if (rowLimit_ > 0) want = std::min(want, rowLimit_ - static_cast<int>(rows_.size()));
    if (want <= 0) {
        atEnd_ = true;
        return;
    }
    bool more = false;
    const QList<Row> chunk = readRows(static_cast<int>(rows_.size()), want, &more);
    atEnd_ = !more || (rowLimit_ > 0 && rows_.size() + chunk.size() >= rowLimit_);
    if (chunk.isEmpty()) return;
    const int first = static_cast<int>(rows_.size());
    if (notify) beginInsertRows(QModelIndex(), first, first + static_cast<int>(chunk.size()) - 1);
    rows_ << chunk;
    if (notify) endInsertRows();
}

QList<SqlListModel::Row> SqlListModel::readRows(int offset, int want, bool* more) const {
    Select s = ordered();
    // One row more than wanted tells whether anything follows.
    s.limit(want + 1).offset(offset);
    QSqlQuery q = s.run(db_);
    const QSqlRecord record = q.record();
    QVector<int> at(columns_.size(), -1);
    for (int c = 0; c < columns_.size(); ++c)
        if (!columns_[c].field.isEmpty()) at[c] = record.indexOf(columns_[c].field);
    QList<Row> chunk;
    *more = false;
    while (q.next()) {
        if (chunk.size() == want) {
            *more = true;
            break;
        }
        Row row(columns_.size());
        for (int c = 0; c < columns_.size(); ++c)
            row[c] = at[c] >= 0 ? readValue(q.value(at[c]), columns_[c].kind) : QVariant();
        chunk << row;
    }
    q.finish();
    return chunk;
}

void SqlListModel::setConditionsKeeping(Conditions where) {
    Conditions previous = std::move(where_);
    where_ = std::move(where);
    int want = chunk_;
    if (rowLimit_ > 0) want = std::min(want, rowLimit_);
    bool more = false;
    QList<Row> first;
    try {
        first = readRows(0, want, &more);
    } catch (...) {
        where_ = std::move(previous);
        throw;
    }
    beginResetModel();
    rows_ = std::move(first);
    total_.reset();
    sums_.clear();
    lastError_.clear();
    active_ = true;
    atEnd_ = !more || (rowLimit_ > 0 && rows_.size() >= rowLimit_);
    endResetModel();
}

void SqlListModel::setColumnPattern(int column, const QString& pattern) {
    if (pattern.isEmpty())
        patterns_.remove(column);
    else
        patterns_.insert(column, pattern);
    if (!rows_.isEmpty() && column >= 0 && column < columns_.size())
        emit dataChanged(index(0, column), index(static_cast<int>(rows_.size()) - 1, column),
                         {Qt::DisplayRole, Qt::AccessibleTextRole});
}

bool SqlListModel::isUnsorted(int column) const {
    return column >= 0 && column < columns_.size() &&
           unsorted_.contains(columns_[column].field, Qt::CaseInsensitive);
}

void SqlListModel::fail(const QString& message) {
    lastError_ = message;
    emit failed(message);
}

int SqlListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SqlListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant SqlListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size()) return {};
    const QVariant& value = rows_[index.row()][index.column()];
    switch (role) {
        case Qt::EditRole:
            return value;
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return formatCell(value, patterns_.value(index.column()));
        case Qt::TextAlignmentRole:
            if (isNumberCell(value)) return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
            return {};
        default:
            return {};
    }
}

QVariant SqlListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns_.size()) return {};
        if (role == Qt::DisplayRole) return columns_[section].title;
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags SqlListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool SqlListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && active_ && !atEnd_;
}

void SqlListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    try {
        readChunk(true);
    } catch (const DbError& e) {
        atEnd_ = true;
        fail(e.message());
    }
}

void SqlListModel::fetchAll() {
    while (canFetchMore(QModelIndex()) && lastError_.isEmpty()) fetchMore(QModelIndex());
}

void SqlListModel::sort(int column, Qt::SortOrder order) {
    if (isUnsorted(column)) return;
    const int wanted = sortable(column) ? column : -1;
    if (wanted == sortColumn_ && (wanted < 0 || order == sortOrder_)) return;
    sortColumn_ = wanted;
    sortOrder_ = order;
    if (!active_) return;
    try {
        reload();
    } catch (const DbError& e) {
        fail(e.message());
    }
}

QVariant SqlListModel::value(int row, const QString& field) const {
    const int c = columnOf(field);
    if (row < 0 || row >= rows_.size() || c < 0) return {};
    return rows_[row][c];
}

QString SqlListModel::keyAt(int row) const {
    if (row < 0 || row >= rows_.size() || keyColumn_ < 0) return {};
    return rows_[row][keyColumn_].toString().trimmed();
}

int SqlListModel::rowOfKey(const QString& key) const {
    if (keyColumn_ < 0) return -1;
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_[r][keyColumn_].toString().trimmed() == key) return r;
    return -1;
}

void SqlListModel::removeLoadedRow(int row) {
    if (row < 0 || row >= rows_.size()) return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.removeAt(row);
    total_.reset();
    sums_.clear();
    endRemoveRows();
}

std::optional<qint64> SqlListModel::totalRows() {
    if (!active_) return 0;
    if (atEnd_) return rows_.size();
    if (!total_) {
        try {
            qint64 n = statement().count(db_);
            if (rowLimit_ > 0) n = std::min<qint64>(n, rowLimit_);
            total_ = n;
        } catch (const DbError& e) {
            fail(e.message());
            return std::nullopt;
        }
    }
    return total_;
}

std::optional<qint64> SqlListModel::matchingRows() {
    if (!active_) return 0;
    // Fewer rows than the limit, all loaded: they are all there are.
    if (atEnd_ && (rowLimit_ <= 0 || rows_.size() < rowLimit_)) return rows_.size();
    if (rowLimit_ <= 0) return totalRows();
    try {
        return statement().count(db_);
    } catch (const DbError& e) {
        fail(e.message());
        return std::nullopt;
    }
}

std::optional<Money> SqlListModel::columnSum(int column) {
    if (column < 0 || column >= columns_.size() || columns_[column].kind != FieldKind::Money)
        return std::nullopt;
    if (!active_) return Money();
    const QString field = columns_[column].field;
    // A limited list sums the rows it shows (at most the limit), not every row the conditions select:
    // the footer adds up what the grid lists. A list whose rows are all loaded adds them up too, which
    // spares a second pass over the table (a narrow search ends within its first chunk).
    if (rowLimit_ > 0 || atEnd_) {
        fetchAll();
        if (!lastError_.isEmpty()) return std::nullopt;
        Money total;
        try {
            for (const Row& r : std::as_const(rows_)) total += r[column].value<Money>();
        } catch (const MoneyError&) {
            return std::nullopt;
        }
        return total;
    }
    const QString lower = field.toLower();
    if (!sums_.contains(lower)) {
        QStringList ask;
        for (const QString& f : std::as_const(sumFields_)) {
            const int c = columnOf(f);
            if (c >= 0 && columns_[c].kind == FieldKind::Money && !sums_.contains(f.toLower())) ask << f;
        }
        if (!ask.contains(field, Qt::CaseInsensitive)) ask << field;
        try {
            const QList<Money> values = statement().sums(db_, ask);
            for (int i = 0; i < ask.size() && i < values.size(); ++i)
                sums_.insert(ask[i].toLower(), values[i]);
        } catch (const Error& e) {
            fail(e.message());
            return std::nullopt;
        }
    }
    const auto it = sums_.constFind(lower);
    if (it == sums_.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace zv
