/*
 * Serves a table view from a Select in chunks: reload(), setConditionsKeeping() or adopt() reset
 * the model with a first chunk, and fetchMore() appends later chunks as the view scrolls. Each
 * chunk stores the order value and key of its last row, so the next read continues through
 * Select::after instead of OFFSET when the statement allows it. Once resident rows exceed
 * maxResident_, the least recently used chunks lose their cells, and rowAt() reads such a chunk
 * again on demand. Row keys, a cached total and column sums sit beside the chunks; clearRows()
 * clears them all at every reset.
 */
#include "services/SqlListModel.h"

#include "services/CellText.h"

#include <QSqlRecord>

#include <algorithm>

namespace zv {

namespace {

// Converts a raw cell into the type its column's kind promises. A NULL Integer gives an invalid
// QVariant, and a NULL Text cell gives an empty string.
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

// The name a column has in a statement's result: the part after a table qualifier.
QString resultName(const QString& column) {
    // Finds the key and order columns in a QSqlRecord, which names columns without their table
    // qualifier: "a.SpCode" is looked up as "SpCode".
    const qsizetype dot = column.lastIndexOf(u'.');
    return dot < 0 ? column : column.mid(dot + 1);
}

}  // namespace

SqlListModel::SqlListModel(Db& db, Select select, QList<ListColumn> columns, QString keyField,
                           QObject* parent)
    : QAbstractTableModel(parent),
      db_(db),
      base_(std::move(select)),
      columns_(std::move(columns)),
      key_(std::move(keyField)) {
    // This stays -1 when the key is not among the displayed columns; then no keys are collected
    // and rowOfKey always gives -1.
    keyColumn_ = columnOf(key_);
}

void SqlListModel::setChunkSize(int rows) {
    // Clamped to at least one row, so readChunk always asks for something when there is no limit
    // in the way.
    chunk_ = std::max(1, rows);
}

void SqlListModel::setMaxResidentRows(int rows) {
    // At least one row. Eviction in dropOldChunks brings resident rows down to this figure, but
    // always spares the chunk just used.
    maxResident_ = std::max(1, rows);
}

void SqlListModel::setRowLimit(int rows) {
    // Zero means no limit; readChunk, readFirst, the totals and columnSum all test rowLimit_ > 0.
    rowLimit_ = std::max(0, rows);
}

void SqlListModel::setDefaultOrder(const QString& field, Qt::SortOrder order) {
    // This applies only while no column is sorted and takes effect on the next read.
    defaultField_ = field;
    defaultOrder_ = order;
}

void SqlListModel::setSumFields(const QStringList& fields) {
    sumFields_ = fields;
    // Cached sums are dropped because they were asked for the previous set of fields.
    sums_.clear();
}

int SqlListModel::columnOf(const QString& field) const {
    if (field.isEmpty()) return -1;
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].field.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

bool SqlListModel::sortable(int column) const {
    // A column sorts only if its field is one of the Select's fields; orderBy would otherwise
    // throw FieldError.
    return column >= 0 && column < columns_.size() && !columns_[column].field.isEmpty() &&
           base_.field(columns_[column].field) != nullptr;
}

QString SqlListModel::orderField() const {
    // A sorted column wins, then the default field, then the key. The result is empty when none is
    // set, and then ordered() adds no ORDER BY.
    if (sortColumn_ >= 0) return columns_[sortColumn_].field;
    return defaultField_.isEmpty() ? key_ : defaultField_;
}

Qt::SortOrder SqlListModel::orderDirection() const {
    return sortColumn_ >= 0 ? sortOrder_ : defaultOrder_;
}

Select SqlListModel::statement() const {
    // The copy of base_ receives the current conditions, so base_ never collects them and each
    // read starts from the plain base.
    Select s = base_;
    if (where_) where_(s);
    return s;
}

Select SqlListModel::ordered() const {
    Select s = statement();
    const QString field = orderField();
    if (field.isEmpty()) return s;
    // With a key, the key breaks ties unless it is the order field itself; Select::after relies on
    // that key order to continue a chunk.
    const bool byKey = field.compare(key_, Qt::CaseInsensitive) == 0;
    if (!key_.isEmpty()) {
        s.orderBy(field, orderDirection(), byKey ? QString() : key_);
        return s;
    }
    QStringList ties;
    for (const QString& t : tieBreakers_)
        if (t.compare(field, Qt::CaseInsensitive) != 0) ties << s.field(t)->column;
    s.orderBy(field, orderDirection(), ties.join(QStringLiteral(", ")));
    return s;
}

void SqlListModel::setTieBreakers(const QStringList& fields) {
    // All names are checked before any is stored, so a bad name keeps the previous list.
    for (const QString& f : fields)
        if (!base_.field(f))
            throw FieldError(QStringLiteral("不能按字段“%1”排序：它不在本页的字段列表中。").arg(f));
    tieBreakers_ = fields;
}

void SqlListModel::setConditions(Conditions where) {
    where_ = std::move(where);
    // Any exception from the read propagates after reload has left the model empty.
    reload();
}

void SqlListModel::clearRows() {
    chunks_.clear();
    starts_.clear();
    rows_ = 0;
    keys_.clear();
    keyRows_.clear();
    resident_ = 0;
    total_.reset();
    sums_.clear();
}

// Resets the model around the first read. On failure the model is emptied, marked at end so the
// view stops fetching, and the reset is closed before the exception is rethrown, so the view is
// never left mid-reset.
void SqlListModel::reload() {
    beginResetModel();
    clearRows();
    lastError_.clear();
    active_ = true;
    atEnd_ = false;
    try {
        readChunk(false);
    } catch (...) {
        clearRows();
        atEnd_ = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void SqlListModel::close() {
    // Leaves the model empty and inactive: canFetchMore turns false, and the totals report 0 until
    // the next reload.
    beginResetModel();
    clearRows();
    active_ = false;
    atEnd_ = true;
    endResetModel();
}

void SqlListModel::readChunk(bool notify) {
    int want = chunk_;
    // With a limit of 100, 80 rows loaded and chunks of 50, want becomes 20. At 100 rows want is
    // 0, and the list is marked at end without a query.
    if (rowLimit_ > 0) want = std::min(want, rowLimit_ - rows_);
    if (want <= 0) {
        atEnd_ = true;
        return;
    }
    // Continues from the last chunk's cursor (-1 when there are no chunks yet), or from offset
    // rows_.
    Read read = readRows(static_cast<int>(chunks_.size()) - 1, rows_, want);
    atEnd_ = !read.more || (rowLimit_ > 0 && rows_ + read.rows.size() >= rowLimit_);
    if (read.rows.isEmpty()) return;
    const int first = rows_;
    // notify is false during a model reset, where insert notifications must not be sent.
    if (notify) beginInsertRows(QModelIndex(), first, first + static_cast<int>(read.rows.size()) - 1);
    appendChunk(std::move(read));
    if (notify) endInsertRows();
    // Eviction happens after the append and spares the new chunk.
    dropOldChunks(static_cast<int>(chunks_.size()) - 1);
}

void SqlListModel::appendChunk(Read&& read) {
    Chunk c;
    c.size = static_cast<int>(read.rows.size());
    c.hasCursor = read.hasCursor;
    c.lastOrder = std::move(read.lastOrder);
    c.lastKey = std::move(read.lastKey);
    c.rows = std::move(read.rows);
    c.used = ++tick_;
    // Chunks are only ever appended, so starts_ stays sorted for chunkOf. keyRows_ is cleared so
    // that rowOfKey rebuilds its index including the new keys.
    starts_ << rows_;
    rows_ += c.size;
    resident_ += c.size;
    keys_ << read.keys;
    keyRows_.clear();
    chunks_ << std::move(c);
}

SqlListModel::Read SqlListModel::readRows(int after, int offset, int want) const {
    return readRows(db_, after, offset, want);
}

// Holds the result of a first read made against a given Db without changing the model; adopt()
// installs it later.
struct SqlListModel::FirstRead {
    Read read;
    bool atEnd = true;
    std::optional<qint64> total;
    QHash<QString, Money> sums;
};

std::shared_ptr<SqlListModel::FirstRead> SqlListModel::readFirst(Db& other, bool withTotals) const {
    auto first = std::make_shared<FirstRead>();
    const int want = rowLimit_ > 0 ? std::min(chunk_, rowLimit_) : chunk_;
    first->read = readRows(other, -1, 0, want);
    first->atEnd = !first->read.more || (rowLimit_ > 0 && first->read.rows.size() >= rowLimit_);
    // Totals are asked only when rows remain beyond this chunk, no limit is set and withTotals is
    // true. A complete first chunk needs no totals, and a limited list works them out through
    // totalRows and columnSum.
    if (first->atEnd || rowLimit_ > 0 || !withTotals) return first;
    QStringList ask;
    for (const QString& f : sumFields_) {
        const int c = columnOf(f);
        if (c >= 0 && columns_[c].kind == FieldKind::Money) ask << f;
    }
    // The count and the footers in one pass: over a grouped statement each pass groups every row again.
    const auto [count, values] = statement().countAndSums(other, ask);
    first->total = count;
    // Sums are keyed by lower-cased field name, as columnSum looks them up.
    for (int i = 0; i < ask.size() && i < values.size(); ++i) first->sums.insert(ask[i].toLower(), values[i]);
    return first;
}

// Installs a FirstRead just as reload would, and takes over its total and sums as the cache. The
// read is copied because first is const.
void SqlListModel::adopt(const FirstRead& first) {
    beginResetModel();
    clearRows();
    lastError_.clear();
    active_ = true;
    atEnd_ = first.atEnd;
    if (!first.read.rows.isEmpty()) {
        Read copy = first.read;
        appendChunk(std::move(copy));
    }
    total_ = first.total;
    sums_ = first.sums;
    endResetModel();
}

void SqlListModel::setTotals(qint64 rows, const QHash<QString, Money>& sums) {
    if (atEnd_) return;  // every row is read: the rows themselves are the totals
    total_ = rows;
    // Sums merge under lower-cased names and replace any earlier value for the same field.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) sums_.insert(it.key().toLower(), it.value());
}

// after is the index of the chunk whose last row this read continues from; that chunk's cursor is
// used when it has one, and otherwise the read skips offset rows. A first read passes -1 and 0.
SqlListModel::Read SqlListModel::readRows(Db& db, int after, int offset, int want) const {
    Select s = ordered();
    const QString field = orderField();
    if (after >= 0 && chunks_[after].hasCursor)
        s.after(field, orderDirection(), chunks_[after].lastOrder, key_, chunks_[after].lastKey);
    else if (offset > 0)
        s.offset(offset);
    // One row more than wanted tells whether anything follows.
    s.limit(want + 1);
    QSqlQuery q = s.run(db);
    const QSqlRecord record = q.record();
    QVector<int> at(columns_.size(), -1);
    // Positions are looked up by name once per query. A column whose field is missing from the
    // result stays -1 and reads as an empty value.
    for (int c = 0; c < columns_.size(); ++c)
        if (!columns_[c].field.isEmpty()) at[c] = record.indexOf(columns_[c].field);
    // The cursor needs the order value and the key of the last row, in a statement that can take a
    // condition on them (not a grouped one).
    const int keyAt = key_.isEmpty() ? -1 : record.indexOf(resultName(key_));
    const int orderAt = field.isEmpty() ? -1 : record.indexOf(resultName(field));
    // Both names must also be fields of base_, because Select::after would throw FieldError for
    // any other name.
    const bool cursor = keyAt >= 0 && orderAt >= 0 && !s.isGrouped() && base_.field(key_) != nullptr &&
                        base_.field(field) != nullptr;
    Read read;
    while (q.next()) {
        // The extra row beyond want only sets more; it is not kept.
        if (read.rows.size() == want) {
            read.more = true;
            break;
        }
        Row row(columns_.size());
        for (int c = 0; c < columns_.size(); ++c)
            row[c] = at[c] >= 0 ? readValue(q.value(at[c]), columns_[c].kind) : QVariant();
        read.rows << row;
        // Keys are stored as trimmed text, which keyAt and rowOfKey compare against.
        if (keyColumn_ >= 0) read.keys << row[keyColumn_].toString().trimmed();
        // These are overwritten on each row, so after the loop they hold the last kept row's
        // values, raw as the database returned them, for Select::after.
        if (cursor) {
            read.lastOrder = q.value(orderAt);
            read.lastKey = q.value(keyAt);
        }
    }
    read.hasCursor = cursor && !read.rows.isEmpty();
    q.finish();
    return read;
}

int SqlListModel::chunkOf(int row) const {
    // The last chunk starting at or before the row (an emptied chunk shares its start with the next).
    const auto it = std::upper_bound(starts_.cbegin(), starts_.cend(), row);
    return static_cast<int>(it - starts_.cbegin()) - 1;
}

const SqlListModel::Row* SqlListModel::rowAt(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    const int c = chunkOf(row);
    if (c < 0) return nullptr;
    Chunk& chunk = chunks_[c];
    // A chunk with a size but no rows has been dropped. It is read again with its own row count,
    // from the previous chunk's cursor or from its start offset. Once lastError_ is set, no
    // further read is tried, so painting does not repeat a failing query for every cell.
    if (chunk.rows.isEmpty() && chunk.size > 0) {
        if (!lastError_.isEmpty()) return nullptr;
        try {
            Read read = readRows(c - 1, starts_[c], chunk.size);
            // Rows changed since (another program's save): the chunk keeps its size until the list
            // reads again, which the change notice asks for.
            read.rows.resize(chunk.size, Row(columns_.size()));
            chunk.rows = std::move(read.rows);
            resident_ += chunk.size;
        } catch (const DbError& e) {
            lastError_ = e.message();
            // The view asked from a paint or a scroll: reported once that has returned.
            auto* self = const_cast<SqlListModel*>(this);
            QMetaObject::invokeMethod(
                self, [self, m = e.message()] { emit self->failed(m); }, Qt::QueuedConnection);
            return nullptr;
        }
        chunk.used = ++tick_;
        dropOldChunks(c);
    } else {
        // Each access refreshes the chunk's use tick, which dropOldChunks uses to find the least
        // recently used chunk.
        chunk.used = ++tick_;
    }
    return &chunk.rows[row - starts_[c]];
}

void SqlListModel::dropOldChunks(int keep) const {
    // Only cells are cleared; sizes and starts remain, so row numbers stay valid. When keep is the
    // only resident chunk, the loop stops even above the maximum.
    while (resident_ > maxResident_) {
        int oldest = -1;
        for (int c = 0; c < chunks_.size(); ++c)
            if (c != keep && !chunks_[c].rows.isEmpty() &&
                (oldest < 0 || chunks_[c].used < chunks_[oldest].used))
                oldest = c;
        if (oldest < 0) return;
        resident_ -= static_cast<int>(chunks_[oldest].rows.size());
        chunks_[oldest].rows.clear();
        chunks_[oldest].rows.squeeze();
    }
}

bool SqlListModel::allResident() const {
    // False once any chunk's cells have been dropped. columnSum uses this to decide whether the
    // loaded rows can be summed.
    return resident_ == rows_;
}

void SqlListModel::setConditionsKeeping(Conditions where) {
    // The first chunk is read under the new conditions before the reset. If that read throws, the
    // old conditions come back and the rows on screen stay untouched.
    Conditions previous = std::move(where_);
    where_ = std::move(where);
    int want = chunk_;
    if (rowLimit_ > 0) want = std::min(want, rowLimit_);
    Read read;
    try {
        read = readRows(-1, 0, want);
    } catch (...) {
        where_ = std::move(previous);
        throw;
    }
    beginResetModel();
    clearRows();
    lastError_.clear();
    active_ = true;
    atEnd_ = !read.more || (rowLimit_ > 0 && read.rows.size() >= rowLimit_);
    if (!read.rows.isEmpty()) appendChunk(std::move(read));
    endResetModel();
}

void SqlListModel::setColumnPattern(int column, const QString& pattern) {
    if (pattern.isEmpty())
        patterns_.remove(column);
    else
        patterns_.insert(column, pattern);
    // An empty pattern removes the column's format, and the whole column is announced as changed
    // so views repaint it.
    if (rows_ > 0 && column >= 0 && column < columns_.size())
        emit dataChanged(index(0, column), index(rows_ - 1, column),
                         {Qt::DisplayRole, Qt::AccessibleTextRole});
}

bool SqlListModel::isUnsorted(int column) const {
    return column >= 0 && column < columns_.size() &&
           unsorted_.contains(columns_[column].field, Qt::CaseInsensitive);
}

void SqlListModel::fail(const QString& message) {
    // Setting lastError_ stops fetchAll and the re-reads in rowAt until the next reset clears it.
    lastError_ = message;
    emit failed(message);
}

int SqlListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int SqlListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant SqlListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columns_.size()) return {};
    // Fetching the row may read a dropped chunk again; if that fails the cell is empty. EditRole
    // gives the typed value, and the display roles give the text formatted with the column's
    // pattern.
    const Row* row = rowAt(index.row());
    if (!row) return {};
    const QVariant& value = (*row)[index.column()];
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
    // A column that cannot sort falls back to the default order (-1). Repeating the current column
    // and order, or asking for the default while it is already in force, does nothing; an inactive
    // model only remembers the choice.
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
    if (c < 0) return {};
    const Row* r = rowAt(row);
    return r ? (*r)[c] : QVariant();
}

QString SqlListModel::keyAt(int row) const {
    // keys_ holds a key for every loaded row, even where the chunk's cells were dropped.
    if (row < 0 || row >= keys_.size()) return {};
    return keys_[row];
}

int SqlListModel::rowOfKey(const QString& key) const {
    if (keyColumn_ < 0) return -1;
    // The index is built lazily from keys_; appendChunk and removeLoadedRow clear it.
    if (keyRows_.isEmpty() && !keys_.isEmpty()) {
        keyRows_.reserve(keys_.size());
        // The first row of a key wins, as a scan from the top would find it.
        for (int r = static_cast<int>(keys_.size()) - 1; r >= 0; --r) keyRows_.insert(keys_[r], r);
    }
    return keyRows_.value(key, -1);
}

void SqlListModel::removeLoadedRow(int row) {
    if (row < 0 || row >= rows_) return;
    const int c = chunkOf(row);
    // rowAt makes the row resident, reading its chunk again if needed; if that fails, nothing is
    // removed.
    if (!rowAt(row)) return;
    beginRemoveRows(QModelIndex(), row, row);
    Chunk& chunk = chunks_[c];
    // The chunk's cursor stays: it is a position in the order, valid without its row.
    chunk.rows.removeAt(row - starts_[c]);
    --chunk.size;
    --resident_;
    // Later chunks start one row earlier. The cached total and sums are dropped below because they
    // counted the removed row.
    for (int i = c + 1; i < starts_.size(); ++i) --starts_[i];
    --rows_;
    if (row < keys_.size()) keys_.removeAt(row);
    keyRows_.clear();
    total_.reset();
    sums_.clear();
    endRemoveRows();
}

std::optional<qint64> SqlListModel::totalRows() {
    if (!active_) return 0;
    if (atEnd_) return rows_;
    // The count is asked once and cached, capped by the limit: 5 000 matches with a limit of 1 000
    // gives 1 000.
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
    if (atEnd_ && (rowLimit_ <= 0 || rows_ < rowLimit_)) return rows_;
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
    // spares a second pass over the table (a narrow search ends within its first chunk); one whose
    // cells were partly dropped asks the database instead of reading them all again.
    if (rowLimit_ > 0 || (atEnd_ && allResident())) {
        fetchAll();
        if (!lastError_.isEmpty()) return std::nullopt;
        Money total;
        try {
            for (int r = 0; r < rows_; ++r) {
                const Row* row = rowAt(r);
                if (!row) return std::nullopt;
                total += (*row)[column].value<Money>();
            }
        } catch (const MoneyError&) {
            return std::nullopt;
        }
        return total;
    }
    const QString lower = field.toLower();
    if (!sums_.contains(lower)) {
        // Missing sums are asked together in one query: every money field in sumFields_ not yet
        // cached, plus this one.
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
