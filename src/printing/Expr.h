#pragma once

// Values, datasets and the expression language of report templates.
//
// The language is closed: every name is resolved when the expression is parsed, and a name outside
// the fixed set below fails there. Nothing in a template is ever run as code.
//
//   literals     12  12.50  'text'  "text"  (a quote inside is doubled: 'it''s')  true  false
//   fields       [主表.列名]  [从表.列名]  or without brackets 主表.列名 when the column name is a
//                plain word; inside brackets the column name runs up to the closing ']'
//   variables    SumRow RecordCount zvBeginDate zvEndDate CompanyName CompanyPhone CompanyFax
//                CompanyMan CompanyEmail CompanyAddress
//   values       PAGE (page number) PAGES (page count) LINE (row number of the detail row) DATE
//                (today); each may be written with or without "()"
//   operators    by falling precedence: unary - and +; * /; + -; & (text concatenation);
//                = <> < <= > >=; not; and; or.  Parentheses group.
//   functions    SmallToBig(n)  SUM(expr)  COUNT() / COUNT(expr)  FormatNumber(n, '#,##0.00')
//                FormatDate(d, 'yyyy-MM-dd')  IIF(cond, a, b)  ROUND(n, decimals)  ABS(n)
//
// Names of variables, values, functions and keywords ignore case; dataset names are exactly 主表 and
// 从表; column names ignore case. Numbers are exact decimals (zv::Money, four places) or integers;
// "+" only adds numbers, "&" joins the texts of any two values. Null (an empty field, a filler row)
// makes arithmetic null and prints as nothing.
//
// Limits: an expression has at most kMaxExprLength characters and kMaxExprDepth levels (brackets,
// function calls, "not" and signs, and each operator of a chain such as 1+1+1 counts one level);
// parsing refuses anything beyond, so neither the parser nor the evaluator recurses deeper.

#include "services/Error.h"
#include "services/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <tuple>
#include <variant>

namespace zv::print {

inline constexpr int kMaxExprDepth = 100;
inline constexpr qsizetype kMaxExprLength = 4000;
inline constexpr qsizetype kShownTextLength = 40;

// A value echoed in a message: at most kShownTextLength characters, a longer one cut with "…".
QString shownText(const QString& text);

// A typed value of a field, a variable or an expression.
class Value {
public:
    // The order matches the alternatives of the stored variant.
    enum class Type { Null, Text, Number, Integer, Date, DateTime, Bool };

    Value() = default;
    static Value text(QString v) { return Value(Data(std::in_place_index<1>, std::move(v))); }
    static Value number(Money v) { return Value(Data(std::in_place_index<2>, v)); }
    static Value integer(qint64 v) { return Value(Data(std::in_place_index<3>, v)); }
    // An invalid date or date-time is null.
    static Value date(const QDate& v);
    static Value dateTime(const QDateTime& v);
    static Value boolean(bool v) { return Value(Data(std::in_place_index<6>, v)); }
    // From a query result: Money, integers, texts, dates, date-times, booleans; a double is rounded to
    // four decimals. Null and invalid variants are null.
    static Value fromVariant(const QVariant& v);

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumeric() const { return type() == Type::Number || type() == Type::Integer; }

    const QString& asText() const { return std::get<1>(data_); }
    Money asNumber() const { return std::get<2>(data_); }
    qint64 asInteger() const { return std::get<3>(data_); }
    QDate asDate() const { return std::get<4>(data_); }
    QDateTime asDateTime() const { return std::get<5>(data_); }
    bool asBool() const { return std::get<6>(data_); }
    // A number or integer as an exact decimal; throws MoneyError when an integer does not fit.
    Money toMoney() const;

    // The text printed when no format is given: numbers exactly without trailing zeros, dates as
    // yyyy-MM-dd, date-times with the time unless it is midnight, booleans as 是/否, null as nothing.
    QString displayText() const;

    bool operator==(const Value& o) const { return data_ == o.data_; }

private:
    using Data = std::variant<std::monostate, QString, Money, qint64, QDate, QDateTime, bool>;
    explicit Value(Data d) : data_(std::move(d)) {}
    Data data_;
};

// Rows handed to a template: column names, their types and the rows' values.
struct Dataset {
    QStringList columns;
    QList<Value::Type> types;  // one per column
    QList<QList<Value>> rows;

    // Column position, names compared without regard to case (a PostgreSQL result folds unquoted
    // aliases to lower case); -1 when there is none.
    qsizetype columnIndex(const QString& name) const;
};

// The variables every template sees. RecordCount is not here: it is always the number of rows of
// 从表. Invalid dates (bills have no period) are null.
struct ReportVariables {
    qint64 sumRow = 10;
    QDate beginDate;
    QDate endDate;
    QString companyName;
    QString companyPhone;
    QString companyFax;
    QString companyMan;
    QString companyEmail;
    QString companyAddress;
};

// Raised by parsing (unknown name, syntax) and by evaluation (division by zero, overflow, a value of
// the wrong type). The message is for the user; callers add where the expression sits.
class ExprError : public Error {
public:
    using Error::Error;
};

enum class DatasetId { Main, Detail };

inline QString datasetName(DatasetId id) {
    return id == DatasetId::Main ? QStringLiteral("主表") : QStringLiteral("从表");
}

struct FieldRef {
    DatasetId dataset = DatasetId::Main;
    QString column;
};

struct Node;
using AggregateCache = std::map<std::tuple<const Node*, qsizetype, qsizetype>, Value>;

// Everything an expression can read. Field references read row mainRow of main and row detailRow of
// detail; a detailRow of -1 (a filler row) reads null. SUM and COUNT run over the detail rows
// [aggregateBegin, aggregateEnd) and remember their result per range in cache when one is given.
struct EvalContext {
    const Dataset* main = nullptr;
    qsizetype mainRow = 0;
    const Dataset* detail = nullptr;
    qsizetype detailRow = -1;
    const ReportVariables* variables = nullptr;
    qint64 page = 0;
    qint64 pages = 0;
    qint64 line = 0;  // 0: not in a detail row, LINE is null
    QDate today;
    qsizetype aggregateBegin = 0;
    qsizetype aggregateEnd = 0;
    AggregateCache* cache = nullptr;
};

// A parsed expression. Copies share the immutable tree.
class Expr {
public:
    Expr() = default;
    // Throws ExprError naming the unknown name or the syntax fault and its position.
    static Expr parse(const QString& source);

    // Throws ExprError (division by zero, overflow, wrong types).
    Value evaluate(const EvalContext& context) const;

    bool isValid() const { return root_ != nullptr; }
    const QString& source() const { return source_; }
    // True when the value depends on the page count, which is known only after the whole layout.
    bool usesPageCount() const { return usesPages_; }
    const QList<FieldRef>& fields() const { return fields_; }

private:
    QString source_;
    std::shared_ptr<const Node> root_;
    bool usesPages_ = false;
    QList<FieldRef> fields_;
};

// Formats a number with a pattern such as "#,##0.00", "0.##", "￥#,##0.00" or "0.0000元": text
// before and after the digits is kept, "," in the integer part groups thousands, each "0" after the
// point is a decimal always shown and each "#" one shown only when not zero (at most four). Rounds
// half away from zero. Throws ExprError when the pattern has no digit placeholder.
QString formatNumber(Money value, const QString& pattern);
// A value in a format: numbers with formatNumber, dates and date-times with a Qt date pattern
// ("yyyy-MM-dd"); other values and an empty format give displayText().
QString formatValue(const Value& value, const QString& format);

}  // namespace zv::print
