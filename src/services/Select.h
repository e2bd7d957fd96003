#pragma once

#include "services/Db.h"
#include "services/Error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace zv {

// How a column's values compare, search and sort.
enum class FieldKind {
    Text,      // equality is exact; contains-search ignores case
    Integer,   // whole numbers (class numbers, ids)
    Money,     // fixed-point BIGINT (value x 10 000)
    DateTime,  // a date-time column: a searched day is the whole day
    Boolean,   // 0 / 1
};

// A column a page lets the user search or sort on: its SQL name (as the statement's select list
// names it), the caption shown for it, and how its values compare.
struct Field {
    QString column;
    QString caption;
    FieldKind kind = FieldKind::Text;
};

// A column that is not in the page's own list of fields: refused before any SQL is built.
class FieldError : public Error {
public:
    using Error::Error;
};

// One SELECT: a base (select list and FROM, written by the program, never from input), a list of
// conditions with bound values, and a tail (GROUP BY, ORDER BY, LIMIT/OFFSET). Every column that a
// condition or an ORDER BY names must be one of the fields given at construction; any other name
// throws FieldError. Values only ever reach the database as bound parameters.
//
//   Select s(db.dialect(), QStringLiteral("SELECT * FROM ZlSpInfo"), goodsFields);
//   s.contains(QStringLiteral("SpName"), typed).orderBy(QStringLiteral("SpCode")).limit(50);
//   QSqlQuery q = s.run(db);
class Select {
public:
    Select(const Dialect& dialect, QString base, QList<Field> fields);
    // The same over a base that holds '?' parameters of its own (a derived table whose conditions
    // were bound inside it): their values come first, before those of the conditions added here.
    Select(const Dialect& dialect, QString base, QList<Field> fields, QVariantList baseBinds);
    // The same with the base in its parts, "SELECT selectList FROM from", and the column that tells
    // the rows of `from` apart. A limited statement then sorts and cuts the keys alone and looks the
    // chosen rows up by key afterwards, so that sorting a wide table by a column without an index
    // carries only that column and the key through the sort:
    //   SELECT list FROM from WHERE key IN (SELECT key FROM from WHERE … ORDER BY … LIMIT …) ORDER BY …
    Select(const Dialect& dialect, const QString& selectList, QString from, QList<Field> fields, QString key);

    const QList<Field>& fields() const { return fields_; }
    // The field of that column (compared without regard to case), or nullptr.
    const Field* field(const QString& column) const;

    // column = value.
    Select& equals(const QString& column, const QVariant& value);
    // The column contains the text anywhere, ignoring case on both engines; '%', '_' and '\' in the
    // text match themselves.
    Select& contains(const QString& column, const QString& text);
    // One condition: any of the columns contains the text, as contains() compares.
    Select& containsAny(const QStringList& columns, const QString& text);
    // The same rows as containsAny(columns, text), found through keyColumn: a stored search key that
    // holds lower(coalesce(column, '')) of those columns joined by Dialect::kKeySeparator. One plain
    // LIKE over one column per row instead of one case-insensitive LIKE per column; the text is
    // lower-cased by the database (lower(?)) with the same function that built the key. An empty text,
    // or one holding the separator, which the key cannot tell apart from a column boundary, falls back
    // to containsAny.
    Select& containsKey(const QString& keyColumn, const QStringList& columns, const QString& text);
    // The whole day: column >= day 00:00:00 AND column < the next day 00:00:00, so that rows stored
    // with a time of day are found.
    Select& onDay(const QString& column, const QDate& day);
    // The period [from 00:00:00, the day after to 00:00:00); an invalid end leaves that side open.
    Select& period(const QString& column, const QDate& from, const QDate& to);
    // column = 1 or 0, bound as a value.
    Select& flag(const QString& column, bool value);
    // column IN (…) over whole numbers (a class and its descendants). An empty list matches nothing.
    Select& in(const QString& column, const QList<int>& values);
    // A condition the program writes itself (never from input), with its bound values; for joins and
    // expressions the helpers above do not cover.
    Select& where(const QString& condition, const QVariantList& binds = {});

    // GROUP BY text written by the program.
    Select& groupBy(const QString& text);
    // Replaces the order: one column of the fields, then optional fixed tie-breakers written by the
    // program (for a stable order, such as the key).
    Select& orderBy(const QString& column, Qt::SortOrder order = Qt::AscendingOrder,
                    const QString& tieBreakers = QString());
    Select& limit(int rows);
    Select& offset(int rows);
    // Only the rows that come after one row of the statement ordered by orderBy(column, order,
    // keyColumn): value and key are that row's values of the two columns as the database returned them
    // (the key names one row and is never NULL). NULLs of the order column sort where the engine puts
    // them (SQLite first in ascending order, PostgreSQL last), so that the engine's own order, and an
    // index over the column, serve the read. Reads the next chunk of a list without OFFSET.
    Select& after(const QString& column, Qt::SortOrder order, const QVariant& value, const QString& keyColumn,
                  const QVariant& key);
    bool isGrouped() const { return !groupBy_.isEmpty(); }

    bool hasConditions() const { return !conditions_.isEmpty(); }

    // The statement as one engine reads it, and its values in order.
    QString sql() const;
    QVariantList binds() const { return binds_; }
    QSqlQuery run(Db& db) const;

    // Over the same base and conditions, without order and limit: the number of rows, and the exact
    // sums of Money columns (each a field of kind Money), in the order asked.
    qint64 count(Db& db) const;
    QList<zv::Money> sums(Db& db, const QStringList& moneyColumns) const;
    // Both in one pass over the rows: the count, then the sums in the order asked.
    std::pair<qint64, QList<zv::Money>> countAndSums(Db& db, const QStringList& moneyColumns) const;

private:
    const Field& require(const QString& column) const;
    // The base, FROM clause and conditions, without the tail.
    QString core() const;
    QString conditionsAndGroup() const;

    Dialect dialect_;
    QString base_;
    QString from_;  // with key_: the FROM part of the base
    QString key_;
    QString selectList_;
    QList<Field> fields_;
    QStringList conditions_;
    QVariantList binds_;
    QString groupBy_;
    QString orderBy_;
    std::optional<int> limit_;
    std::optional<int> offset_;
};

// What a list page's search bar asks: the field (one of the page's fields), the typed value (blanks
// around it are dropped) and whether the match is exact. An empty value adds no condition (all rows).
// A date field needs a date (yyyy-MM-dd and the forms IsDateText accepts); otherwise the result is the
// warning to show ("日期非法，请重新输入。格式如：2011-01-01") and the select is unchanged.
// Exact: equality (a date: that whole day); not exact: contains-search (a date: that whole day).
std::optional<QString> applySearch(Select& select, const QString& column, const QString& value, bool exact);

}  // namespace zv
