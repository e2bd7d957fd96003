#pragma once

#include "services/Db.h"
#include "services/Money.h"
#include "services/Select.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// Which setting's display pattern shows a number column: PriceSet, CountSet, MoneySet, or none (the
// exact value).
enum class NumberFormat { None, Price, Count, Money };

// One column of a list: the SQL column as the statement's select list names it, the title shown over it
// (may be empty), how its values are read, compared and sorted, whether the grid hides it at first, and
// the pattern its numbers show in.
struct ListColumn {
    QString field;
    QString title;
    FieldKind kind = FieldKind::Text;
    bool hidden = false;
    NumberFormat format = NumberFormat::None;
};

// Conditions added to a copy of the list's statement (a search, a class of the tree); empty for all rows.
using Conditions = std::function<void(Select&)>;

// A read-only table over one SELECT that never loads more rows than it shows: rows come in chunks
// as the view scrolls (canFetchMore / fetchMore), so that a list of 100 000 records shows its first
// screen after reading one chunk. Each chunk is read after the last row of the one before it
// (WHERE (sort value, key) > (that row's), see Select::after), so reading a chunk costs the same at the
// end of a long list as at its start; OFFSET is used only where no such cursor exists (a grouped
// statement, a list without a key). The key must name one row of the list.
//
// Memory stays bounded: at most maxResidentRows() rows keep their cells (the chunks used last); the
// cells of older chunks are dropped and read again, by the same cursor, when the view or a caller asks
// for them. The keys of every loaded row stay, so that finding a row by its key reads nothing.
//
// Cells hold typed values (the edit role): Money columns zv::Money, date-time columns QDateTime (invalid
// for NULL), whole numbers qlonglong, flags bool, texts QString. The display role and the
// accessible-text role give the text shown for it (formatCell with the column's pattern: "是", "24.00",
// "2026-12-14"); numbers are right-aligned. Sorting runs the statement again ordered by the
// column in SQL (so numbers and dates sort by value), with the key as tie-breaker. Footer sums and the
// row count are asked of the database over the same conditions, not added up from the loaded rows,
// unless every row is loaded already.
//
// A row limit (a page that shows "the first 50 in code order") is a LIMIT on every statement: a title
// click shows the first rows of the new order. The footer of such a list sums the rows it shows.
//
// Database errors while the view fetches or sorts cannot be thrown through the view: the model stops,
// keeps the message (lastError) and emits failed(); a chunk read again for the view reports its error
// after the view's call has returned (queued). reload() throws them to its caller.
class SqlListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kDefaultChunkSize = 400;
    static constexpr int kDefaultMaxResidentRows = 20000;

    // select: the list's statement with no order and no limit; every column that is sorted on, summed
    // or used as the key must be one of its fields. keyField: the column that names a record (the
    // tie-breaker of every order). The model reads nothing until reload().
    SqlListModel(Db& db, Select select, QList<ListColumn> columns, QString keyField,
                 QObject* parent = nullptr);

    void setChunkSize(int rows);
    int chunkSize() const { return chunk_; }
    // How many rows keep their cells at most (at least one chunk's worth always does).
    void setMaxResidentRows(int rows);
    int maxResidentRows() const { return maxResident_; }
    // The rows whose cells are held now.
    int residentRows() const { return resident_; }
    // At most this many rows (0: no limit), the first ones of the default order.
    void setRowLimit(int rows);
    int rowLimit() const { return rowLimit_; }
    // The order used until a title is clicked (and after sort(-1)); the key when none is set.
    void setDefaultOrder(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);
    // For a list without a key (the rows of a report): the fields that follow the sorted one in every
    // order, so that rows tied on it keep one order from chunk to chunk. Each must be a field.
    void setTieBreakers(const QStringList& fields);
    // The display pattern of a column's numbers (see formatCell); empty removes it.
    void setColumnPattern(int column, const QString& pattern);
    // The Money fields whose sums one query computes together (others are asked one by one).
    void setSumFields(const QStringList& fields);

    // Replaces the conditions and runs the statement again from its first row; keeps the order.
    // Throws DbError (the model is then empty).
    void setConditions(Conditions where);
    // The same, except that the first rows under the new conditions are read before anything is
    // replaced: on a database error it throws and the model keeps its rows, conditions and order.
    void setConditionsKeeping(Conditions where);
    // Runs the statement again with the current conditions and order. Throws DbError.
    void reload();
    // What reload() reads before the view shows anything (the first chunk, and for a list longer than
    // that the row count and the sums of the sum fields), read through another connection so that a
    // slow statement can run on another thread: read() may be called there while nothing else uses the
    // model; adopt() then shows the result on the model's own thread, as reload() would have.
    // Without totals it reads the first chunk alone: the caller reads the count and the sums with other
    // work of its own and gives them with setTotals().
    struct FirstRead;
    std::shared_ptr<FirstRead> readFirst(Db& other, bool withTotals = true) const;
    void adopt(const FirstRead& first);
    // The number of rows and the sums of sum fields (by field) of the statement as it runs now, read by
    // the caller; they stand until the statement runs again.
    void setTotals(qint64 rows, const QHash<QString, Money>& sums);
    // Columns a sort request leaves alone (computed columns a list never orders by): sort() on them keeps
    // the current order.
    void setUnsortedFields(const QStringList& fields) { unsorted_ = fields; }
    bool isUnsorted(int column) const;
    // True once reload() has run.
    bool isActive() const { return active_; }
    // Empties the model and forgets the statement's result until the next reload().
    void close();

    // The statement as the list runs it now: conditions and order, without limit and offset.
    Select statement() const;
    const QList<ListColumn>& columns() const { return columns_; }
    const QString& keyField() const { return key_; }
    // The column showing that field (compared without regard to case), or -1.
    int columnOf(const QString& field) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Orders by the column in SQL (see the class comment); a column without a sortable field, or -1,
    // goes back to the default order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The column sorted on and its direction; -1 while the default order applies.
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // Reads every remaining row (an export, the last row). Stops at the first error.
    void fetchAll();
    // The loaded value of a field in a row; invalid when either does not exist.
    QVariant value(int row, const QString& field) const;
    // The key of a loaded row, blanks around it removed.
    QString keyAt(int row) const;
    // The loaded row whose key (blanks around it removed) is exactly key, or -1.
    int rowOfKey(const QString& key) const;
    // Drops a loaded row whose record is gone from the database (deleted by the page).
    void removeLoadedRow(int row);

    // The number of rows of the list (the limit applied); nullopt on a database error.
    std::optional<qint64> totalRows();
    // The number of rows the conditions select, the row limit not applied (a limited list shows fewer);
    // nullopt on a database error.
    std::optional<qint64> matchingRows();
    // The sum of a Money column over every row of the list; nullopt for other columns and on a database
    // error. Cached until the statement runs again.
    std::optional<Money> columnSum(int column);

    QString lastError() const { return lastError_; }

signals:
    // A fetch, sort or sum failed; the message is the database's.
    void failed(const QString& message);

private:
    using Row = QVector<QVariant>;
    // A run of rows read by one statement. Its size and the cursor after its last row stay when its
    // cells are dropped; the cells are read again from the cursor of the chunk before it.
    struct Chunk {
        int size = 0;
        bool hasCursor = false;  // lastOrder/lastKey were read (the statement names both columns)
        QVariant lastOrder;
        QVariant lastKey;
        QList<Row> rows;  // empty while dropped
        quint64 used = 0;
    };
    struct Read {
        QList<Row> rows;
        QStringList keys;
        bool more = false;
        bool hasCursor = false;
        QVariant lastOrder;
        QVariant lastKey;
    };
    Select ordered() const;
    // Reads the next chunk and appends it; throws DbError.
    void readChunk(bool notify);
    // Adds the rows read as the last chunk (no model signals).
    void appendChunk(Read&& read);
    // Reads want rows in the current order after the cursor of chunk `after` (-1: from the first row;
    // offset when that chunk has no cursor). Throws DbError.
    Read readRows(int after, int offset, int want) const;
    Read readRows(Db& db, int after, int offset, int want) const;
    // The cells of a loaded row, reading its chunk again when they were dropped; nullptr when that
    // read fails (reported queued).
    const Row* rowAt(int row) const;
    int chunkOf(int row) const;
    void dropOldChunks(int keep) const;
    void clearRows();
    void fail(const QString& message);
    bool sortable(int column) const;
    QString orderField() const;
    Qt::SortOrder orderDirection() const;
    bool allResident() const;

    Db& db_;
    Select base_;
    QList<ListColumn> columns_;
    QString key_;
    int keyColumn_ = -1;
    Conditions where_;
    QString defaultField_;
    Qt::SortOrder defaultOrder_ = Qt::AscendingOrder;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    int rowLimit_ = 0;
    int chunk_ = kDefaultChunkSize;
    int maxResident_ = kDefaultMaxResidentRows;
    QStringList sumFields_;
    QStringList unsorted_;
    QStringList tieBreakers_;
    QHash<int, QString> patterns_;

    mutable QList<Chunk> chunks_;
    QList<int> starts_;  // the first row of each chunk
    int rows_ = 0;
    QStringList keys_;                     // the key of every loaded row, blanks around it removed
    mutable QHash<QString, int> keyRows_;  // built when first asked
    mutable int resident_ = 0;
    mutable quint64 tick_ = 0;
    bool active_ = false;
    bool atEnd_ = true;
    std::optional<qint64> total_;
    QHash<QString, Money> sums_;  // lower-cased field -> sum
    mutable QString lastError_;
};

}  // namespace zv
