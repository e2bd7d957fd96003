/*
 * Implements report expressions: typed values, number and date formatting, a recursive-descent
 * parser that builds a tree of Node, and an evaluator that walks that tree. Expr::parse runs a
 * Parser over the source, which reads one token ahead and enforces length, nesting and tree-depth
 * limits, function arity and literal number patterns. It also records every field referenced and
 * whether PAGES appears. Expr::evaluate hands the tree to evalNode with an EvalContext that
 * supplies the datasets, current rows, page numbers, variables and an optional aggregate cache.
 * Nulls mostly propagate, Integers stay exact until a Number or a division joins in, and
 * MoneyError surfaces as ExprError.
 */
#include "printing/Expr.h"

#include "services/Common.h"

#include <limits>
#include <vector>

namespace zv::print {

// ---------------------------------------------------------------------------------------------
// Values

Value Value::date(const QDate& v) {
    // An invalid date becomes Null rather than a Date value.
    return v.isValid() ? Value(Data(std::in_place_index<4>, v)) : Value();
}

Value Value::dateTime(const QDateTime& v) {
    return v.isValid() ? Value(Data(std::in_place_index<5>, v)) : Value();
}

// Maps a variant to the narrowest Value. Money stays a Number, and signed and small integer types
// become Integer. Anything not matched below becomes text through toString.
Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.metaType() == QMetaType::fromType<Money>()) return number(v.value<Money>());
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return integer(v.toLongLong());
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            // Unsigned values above qint64's range cannot be an Integer and are kept as their
            // decimal text.
            if (v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                return text(v.toString());
            return integer(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            // A double goes through a four-decimal string into Money, so 0.1 becomes exactly
            // 0.1000 and any further digits are rounded off by that string. When Money::parse
            // rejects the string, the double's own text is kept.
            const auto m = Money::parse(QString::number(v.toDouble(), 'f', 4));
            return m ? number(*m) : text(v.toString());
        }
        case QMetaType::QDate:
            return date(v.toDate());
        case QMetaType::QDateTime:
            return dateTime(v.toDateTime());
        case QMetaType::Bool:
            return boolean(v.toBool());
        default:
            return text(v.toString());
    }
}

Money Value::toMoney() const {
    // Precondition: the value is numeric. Integer n becomes Money::fromUnits(n), and anything else
    // is read as a Number.
    if (type() == Type::Integer) return Money::fromUnits(asInteger());
    return asNumber();
}

// This is the text used wherever a value is shown or joined. Null is empty, booleans become the
// words for yes and no, and dates go through DateText and DateTimeText.
QString Value::displayText() const {
    switch (type()) {
        case Type::Null:
            return {};
        case Type::Text:
            return asText();
        case Type::Number:
            return asNumber().toString();
        case Type::Integer:
            return QString::number(asInteger());
        case Type::Date:
            return DateText(asDate());
        case Type::DateTime:
            return DateTimeText(asDateTime());
        case Type::Bool:
            return asBool() ? QStringLiteral("是") : QStringLiteral("否");
    }
    return {};
}

QString shownText(const QString& text) {
    // Cuts long text for error messages to kShownTextLength code units plus an ellipsis.
    if (text.size() <= kShownTextLength) return text;
    qsizetype cut = kShownTextLength;
    if (text.at(cut - 1).isHighSurrogate()) --cut;  // never half a character
    return text.left(cut) + QStringLiteral("…");
}

// Names match case-insensitively; the first matching column wins, and -1 means there is none.
qsizetype Dataset::columnIndex(const QString& name) const {
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Formats

namespace {

// The most placeholders allowed in a pattern's integer part.
constexpr qsizetype kMaxPatternDigits = 30;

// Parsed form of a pattern such as #,##0.00: the literal text before and after the placeholder
// run, whether the integer part is grouped, the zeros required before the point, and the required
// and allowed decimals.
struct NumberPattern {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool isPlaceholder(QChar c) {
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// The placeholder run is the first stretch of 0 # , . characters. The text around it becomes the
// literal prefix and suffix, so a later 0 in the suffix is plain text. For example, #,##0.0# gives
// grouping, minInteger 1, minDecimals 1 and maxDecimals 2. A run with no 0 or # is refused, so No.
// 0 fails because its run is just the dot.
std::optional<NumberPattern> parseNumberPattern(const QString& pattern) {
    qsizetype start = 0;
    while (start < pattern.size() && !isPlaceholder(pattern[start])) ++start;
    qsizetype end = start;
    while (end < pattern.size() && isPlaceholder(pattern[end])) ++end;
    const QString digits = pattern.mid(start, end - start);
    if (!digits.contains(u'0') && !digits.contains(u'#')) return std::nullopt;
    if (digits.count(u'.') > 1) return std::nullopt;

    NumberPattern p;
    p.prefix = pattern.left(start);
    p.suffix = pattern.mid(end);
    const qsizetype point = digits.indexOf(u'.');
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    if (fraction.contains(u',')) return std::nullopt;
    p.grouping = whole.contains(u',');
    p.minInteger = static_cast<int>(whole.count(u'0'));
    p.minDecimals = static_cast<int>(fraction.count(u'0'));
    p.maxDecimals = static_cast<int>(fraction.size());
    // "0.#0" would ask for an optional digit before a required one.
    if (fraction.indexOf(u'#') >= 0 && fraction.lastIndexOf(u'0') > fraction.indexOf(u'#'))
        return std::nullopt;
    // This also keeps formatNumber's power-table index, Money::Decimals - maxDecimals, from going
    // negative.
    if (p.maxDecimals > Money::Decimals) return std::nullopt;
    // Padding with zeros beyond what any amount has would only make every value longer.
    if (whole.size() > kMaxPatternDigits) return std::nullopt;
    return p;
}

}  // namespace

// Rounds the magnitude to the pattern's maxDecimals, half away from zero. It then builds the
// integer part with optional grouping and the trimmed fraction, and writes the sign before the
// prefix. An invalid pattern throws ExprError.
QString formatNumber(Money value, const QString& pattern) {
    const auto p = parseNumberPattern(pattern);
    if (!p) throw ExprError(QStringLiteral("数字格式“%1”无效").arg(shownText(pattern)));

    static constexpr uint64_t powers[] = {1, 10, 100, 1000, 10000};
    // With the pattern 0.00, div is 100. The value 1.235 is raw 12350, so q is 123 with remainder
    // 50; doubled, that is 100, which is at least 100, so q becomes 124 and the text is 1.24.
    const uint64_t div = powers[Money::Decimals - p->maxDecimals];
    const int64_t raw = value.raw();
    // The magnitude is taken in unsigned arithmetic, so even the most negative raw value negates
    // without overflow.
    const uint64_t mag = raw < 0 ? uint64_t(0) - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    uint64_t q = mag / div;
    if ((mag % div) * 2 >= div) ++q;  // half away from zero
    const uint64_t unit = powers[p->maxDecimals];

    QString whole = QString::number(q / unit);
    // With no required integer digit, a zero integer part is left out, so 0.5 with #.## gives .5.
    // If both parts end up empty, 0 is written instead.
    if (whole == u"0" && p->minInteger == 0) whole.clear();
    while (whole.size() < p->minInteger) whole.prepend(u'0');
    if (p->grouping) {
        // Separators go in from the right: for 1234567, one goes after 1234 and then one after 1,
        // giving three-digit groups.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, kThousandsSeparator);
    }
    QString fraction;
    if (p->maxDecimals > 0) {
        // The fraction is zero-padded to maxDecimals, then trailing zeros are dropped down to
        // minDecimals. For example, 1.5 with 0.0# gives 50, trimmed to 5.
        fraction = QStringLiteral("%1").arg(q % unit, p->maxDecimals, 10, QChar(u'0'));
        while (fraction.size() > p->minDecimals && fraction.endsWith(u'0')) fraction.chop(1);
    }
    QString out;
    // The sign follows the rounded value, so -0.001 with 0.00 shows 0.00 rather than -0.00.
    if (raw < 0 && q != 0) out += u'-';
    out += p->prefix;
    out += whole.isEmpty() && fraction.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty()) out += u'.' + fraction;
    out += p->suffix;
    return out;
}

QString formatValue(const Value& value, const QString& format) {
    // An empty format keeps the default text. Numbers go through formatNumber, with its Money
    // errors turned into ExprError. Dates and datetimes use Qt's date format strings, and all
    // other types ignore the format.
    if (format.isEmpty()) return value.displayText();
    switch (value.type()) {
        case Value::Type::Number:
        case Value::Type::Integer:
            try {
                return formatNumber(value.toMoney(), format);
            } catch (const MoneyError& e) {
                throw ExprError(e.message());
            }
        case Value::Type::Date:
            return value.asDate().toString(format);
        case Value::Type::DateTime:
            return value.asDateTime().toString(format);
        default:
            return value.displayText();
    }
}

// ---------------------------------------------------------------------------------------------
// Syntax tree

enum class ExprOp {
    Literal,
    Field,
    Variable,
    RecordCount,
    Page,
    Pages,
    Line,
    Today,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Concat,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    And,
    Or,
    SmallToBig,
    Sum,
    Count,
    FormatNumber,
    FormatDate,
    Iif,
    Round,
    Abs,
};

enum class ExprVar { SumRow, BeginDate, EndDate, Name, Phone, Fax, Man, Email, Address };

// op decides which of literal, field, var and args matter; args holds the operands in source order
// and owns them.
struct Node {
    ExprOp op = ExprOp::Literal;
    Value literal;
    FieldRef field;
    ExprVar var = ExprVar::SumRow;
    std::vector<std::unique_ptr<Node>> args;
    int depth = 1;  // levels of the tree from here down, this node included
};

namespace {

struct NamedVar {
    const char16_t* name;
    ExprVar var;
};
// Names that read a ReportVariables field. They are matched case-insensitively and before function
// names.
constexpr NamedVar kVariables[] = {
    {u"SumRow", ExprVar::SumRow},          {u"zvBeginDate", ExprVar::BeginDate},
    {u"zvEndDate", ExprVar::EndDate},      {u"CompanyName", ExprVar::Name},
    {u"CompanyPhone", ExprVar::Phone},     {u"CompanyFax", ExprVar::Fax},
    {u"CompanyMan", ExprVar::Man},         {u"CompanyEmail", ExprVar::Email},
    {u"CompanyAddress", ExprVar::Address},
};

struct NamedFunction {
    const char16_t* name;
    ExprOp op;
    // Inclusive bounds on the argument count; for example, COUNT takes either 0 or 1.
    int minArgs;
    int maxArgs;
};
// Values written with or without "()" have zero arguments.
constexpr NamedFunction kFunctions[] = {
    {u"SmallToBig", ExprOp::SmallToBig, 1, 1},
    {u"SUM", ExprOp::Sum, 1, 1},
    {u"COUNT", ExprOp::Count, 0, 1},
    {u"FormatNumber", ExprOp::FormatNumber, 2, 2},
    {u"FormatDate", ExprOp::FormatDate, 2, 2},
    {u"IIF", ExprOp::Iif, 3, 3},
    {u"ROUND", ExprOp::Round, 2, 2},
    {u"ABS", ExprOp::Abs, 1, 1},
    {u"PAGE", ExprOp::Page, 0, 0},
    {u"PAGES", ExprOp::Pages, 0, 0},
    {u"LINE", ExprOp::Line, 0, 0},
    {u"DATE", ExprOp::Today, 0, 0},
    {u"RecordCount", ExprOp::RecordCount, 0, 0},
};

bool sameName(const QString& a, const char16_t* b) {
    // Names compare case-insensitively, so sum and SUM are the same function.
    return a.compare(QStringView(b), Qt::CaseInsensitive) == 0;
}

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

enum class Tok { End, Number, String, Word, Field, Punct };

struct Token {
    Tok kind = Tok::End;
    QString text;  // word, string content, punctuation, number text
    FieldRef field;
    // Index of the token's first character; errors report it one-based.
    qsizetype pos = 0;
};

// Recursive-descent parser with one token of lookahead in tok_. Each parse function starts on its
// first token and leaves tok_ on the token after the part it consumed. Precedence, loosest first:
// or, and, not, a single comparison, &, + and -, * and /, unary signs, primaries.
class Parser {
public:
    explicit Parser(const QString& s) : s_(s) {
        // s_ refers to the caller's string, so a Parser must not outlive it. The length is checked
        // before the first token is read.
        if (s_.size() > kMaxExprLength)
            throw ExprError(
                QStringLiteral("表达式“%1”过长（最多 %2 个字符）").arg(shownText(s_)).arg(kMaxExprLength));
        next();
    }

    std::unique_ptr<Node> parseAll() {
        auto n = parseOr();
        // Text left over after a complete expression is an error, e.g. the 2 in 1 2.
        if (tok_.kind != Tok::End) fail(QStringLiteral("多余的“%1”").arg(tokenText()));
        return n;
    }

    // Set when PAGES appears anywhere, so callers can tell that the total page count is needed.
    bool usesPages = false;
    // Every field reference in source order, duplicates included.
    QList<FieldRef> fields;

private:
    [[noreturn]] void fail(const QString& what) const {
        throw ExprError(
            QStringLiteral("表达式“%1”第%2个字符处：%3").arg(shownText(s_)).arg(tok_.pos + 1).arg(what));
    }

    [[noreturn]] void tooDeep() const {
        fail(QStringLiteral("表达式嵌套过深（最多 %1 层）").arg(kMaxExprDepth));
    }

    // Counts the parser's own recursion (brackets, function arguments, chains of "not" and signs), so
    // that no input makes it recurse deeper than the limit.
    class Nesting {
    public:
        // Scoped counter: the constructor throws once nesting_ passes kMaxExprDepth, and the
        // destructor undoes the count, even while an exception unwinds.
        explicit Nesting(Parser& p) : p_(p) {
            if (++p_.nesting_ > kMaxExprDepth) p_.tooDeep();
        }
        ~Nesting() { --p_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& p_;
    };

    // The tree's depth bounds the evaluator's recursion; a long chain "1+1+…" is as deep as it is long.
    void checkDepth(Node& n) const {
        // A node's depth is one more than that of its deepest argument. Both make and parseName
        // run this on each new node, so checking the new node alone is enough. For example, 1+1+1
        // builds Add(Add(1,1),1), of depth 3.
        int deepest = 0;
        for (const auto& a : n.args) deepest = std::max(deepest, a->depth);
        n.depth = deepest + 1;
        if (n.depth > kMaxExprDepth) tooDeep();
    }

    QString tokenText() const {
        switch (tok_.kind) {
            case Tok::End:
                return QStringLiteral("结尾");
            case Tok::Field:
                return shownText(datasetName(tok_.field.dataset) + u'.' + tok_.field.column);
            default:
                return shownText(tok_.text);
        }
    }

    DatasetId datasetOf(const QString& name) {
        // Only the two fixed dataset names are accepted, compared exactly.
        if (name == u"主表") return DatasetId::Main;
        if (name == u"从表") return DatasetId::Detail;
        fail(QStringLiteral("未知的数据集“%1”（只有“主表”和“从表”）").arg(shownText(name)));
    }

    void skipBlanks() {
        while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    }

    void next() {
        skipBlanks();
        tok_ = Token{};
        tok_.pos = i_;
        if (i_ >= s_.size()) return;
        const QChar c = s_[i_];
        // A number takes any run of digits and dots, so 1.2.3 is one token that parsePrimary then
        // rejects; .5 also starts a number.
        if (c.isDigit() || (c == u'.' && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) {
            const qsizetype start = i_;
            while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == u'.')) ++i_;
            tok_.kind = Tok::Number;
            tok_.text = s_.mid(start, i_ - start);
            return;
        }
        // Either quote may open a string. The opening quote doubled inside stands for itself, so
        // 'it''s' reads as it's, and a missing closing quote is an error.
        if (c == u'\'' || c == u'"') {
            ++i_;
            QString out;
            for (;;) {
                if (i_ >= s_.size()) fail(QStringLiteral("文字没有结束的引号"));
                if (s_[i_] == c) {
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
                        out += c;
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                out += s_[i_++];
            }
            tok_.kind = Tok::String;
            tok_.text = out;
            return;
        }
        if (c == u'[') {
            const qsizetype close = s_.indexOf(u']', i_);
            if (close < 0) fail(QStringLiteral("“[”没有对应的“]”"));
            // Text between the brackets splits at the first dot and both parts are trimmed, so a
            // bracketed column name may hold spaces and further dots.
            const QString inner = s_.mid(i_ + 1, close - i_ - 1);
            const qsizetype dot = inner.indexOf(u'.');
            if (dot < 0) fail(QStringLiteral("方括号中应为“主表.列名”或“从表.列名”"));
            tok_.kind = Tok::Field;
            tok_.field.dataset = datasetOf(inner.left(dot).trimmed());
            tok_.field.column = inner.mid(dot + 1).trimmed();
            if (tok_.field.column.isEmpty()) fail(QStringLiteral("缺少列名"));
            i_ = close + 1;
            return;
        }
        if (isWordStart(c)) {
            const qsizetype start = i_;
            while (i_ < s_.size() && isWordChar(s_[i_])) ++i_;
            const QString word = s_.mid(start, i_ - start);
            // 主表.列名 without brackets; any other name before a "." is an unknown dataset.
            if (i_ < s_.size() && s_[i_] == u'.') {
                ++i_;
                const qsizetype colStart = i_;
                while (i_ < s_.size() && isWordChar(s_[i_])) ++i_;
                if (i_ == colStart) fail(QStringLiteral("缺少列名"));
                tok_.kind = Tok::Field;
                tok_.field.dataset = datasetOf(word);
                tok_.field.column = s_.mid(colStart, i_ - colStart);
                return;
            }
            tok_.kind = Tok::Word;
            tok_.text = word;
            return;
        }
        static const QString twoChar[] = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                          QStringLiteral("!=")};
        for (const QString& t : twoChar) {
            // Two-character operators are tried first so that <= is not read as < followed by =.
            // The != form is stored as <>.
            if (QStringView(s_).mid(i_, 2) == t) {
                tok_.kind = Tok::Punct;
                tok_.text = t == u"!=" ? QStringLiteral("<>") : t;
                i_ += 2;
                return;
            }
        }
        if (QStringLiteral("+-*/&=<>(),").contains(c)) {
            tok_.kind = Tok::Punct;
            tok_.text = c;
            ++i_;
            return;
        }
        fail(QStringLiteral("无法识别的字符“%1”").arg(c));
    }

    bool isPunct(const char16_t* p) const { return tok_.kind == Tok::Punct && tok_.text == QStringView(p); }
    bool isKeyword(const char16_t* k) const { return tok_.kind == Tok::Word && sameName(tok_.text, k); }

    void expect(const char16_t* p) {
        if (!isPunct(p)) fail(QStringLiteral("应为“%1”，却是“%2”").arg(QStringView(p)).arg(tokenText()));
        next();
    }

    // Unary and binary nodes are built here, so each one's depth is checked as soon as it exists.
    std::unique_ptr<Node> make(ExprOp op, std::unique_ptr<Node> a = nullptr,
                               std::unique_ptr<Node> b = nullptr) {
        auto n = std::make_unique<Node>();
        n->op = op;
        if (a) n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        checkDepth(*n);
        return n;
    }

    std::unique_ptr<Node> parseOr() {
        // parseOr is entered for the whole source, for every bracket and for every function
        // argument, and each entry counts one nesting level.
        const Nesting nesting(*this);
        auto left = parseAnd();
        while (isKeyword(u"or")) {
            next();
            left = make(ExprOp::Or, std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd() {
        auto left = parseNot();
        while (isKeyword(u"and")) {
            next();
            left = make(ExprOp::And, std::move(left), parseNot());
        }
        return left;
    }

    std::unique_ptr<Node> parseNot() {
        if (isKeyword(u"not")) {
            const Nesting nesting(*this);
            next();
            return make(ExprOp::Not, parseNot());
        }
        return parseComparison();
    }

    std::unique_ptr<Node> parseComparison() {
        // At most one comparison is read, so in a = b = c the second = is left over and reported
        // as surplus.
        auto left = parseConcat();
        static const std::pair<const char16_t*, ExprOp> ops[] = {{u"=", ExprOp::Eq}, {u"<>", ExprOp::Ne},
                                                                 {u"<", ExprOp::Lt}, {u"<=", ExprOp::Le},
                                                                 {u">", ExprOp::Gt}, {u">=", ExprOp::Ge}};
        for (const auto& [text, op] : ops) {
            if (isPunct(text)) {
                next();
                return make(op, std::move(left), parseConcat());
            }
        }
        return left;
    }

    std::unique_ptr<Node> parseConcat() {
        auto left = parseAdditive();
        while (isPunct(u"&")) {
            next();
            left = make(ExprOp::Concat, std::move(left), parseAdditive());
        }
        return left;
    }

    std::unique_ptr<Node> parseAdditive() {
        auto left = parseTerm();
        while (isPunct(u"+") || isPunct(u"-")) {
            const ExprOp op = isPunct(u"+") ? ExprOp::Add : ExprOp::Sub;
            next();
            left = make(op, std::move(left), parseTerm());
        }
        return left;
    }

    std::unique_ptr<Node> parseTerm() {
        auto left = parseUnary();
        while (isPunct(u"*") || isPunct(u"/")) {
            const ExprOp op = isPunct(u"*") ? ExprOp::Mul : ExprOp::Div;
            next();
            left = make(op, std::move(left), parseUnary());
        }
        return left;
    }

    std::unique_ptr<Node> parseUnary() {
        // Each sign counts a nesting level, so a long run of signs cannot recurse without bound. A
        // leading + is dropped without a node.
        if (isPunct(u"-")) {
            const Nesting nesting(*this);
            next();
            return make(ExprOp::Neg, parseUnary());
        }
        if (isPunct(u"+")) {
            const Nesting nesting(*this);
            next();
            return parseUnary();
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> parsePrimary() {
        switch (tok_.kind) {
            case Tok::End:
                fail(QStringLiteral("表达式不完整"));
            case Tok::Number: {
                auto n = std::make_unique<Node>();
                // A number with a dot becomes a Money Number, and one without a dot an Integer. A
                // value that Money::parse or toLongLong rejects is a parse error.
                if (tok_.text.contains(u'.')) {
                    const auto m = Money::parse(tok_.text);
                    if (!m) fail(QStringLiteral("数字“%1”无效或超出范围").arg(shownText(tok_.text)));
                    n->literal = Value::number(*m);
                } else {
                    bool ok = false;
                    const qint64 v = tok_.text.toLongLong(&ok);
                    if (!ok) fail(QStringLiteral("数字“%1”超出范围").arg(shownText(tok_.text)));
                    n->literal = Value::integer(v);
                }
                next();
                return n;
            }
            case Tok::String: {
                auto n = std::make_unique<Node>();
                n->literal = Value::text(tok_.text);
                next();
                return n;
            }
            case Tok::Field: {
                auto n = std::make_unique<Node>();
                n->op = ExprOp::Field;
                n->field = tok_.field;
                fields.append(tok_.field);
                next();
                return n;
            }
            case Tok::Punct:
                // Brackets only group: the inner expression is returned as is, with no node of its
                // own.
                if (isPunct(u"(")) {
                    next();
                    auto n = parseOr();
                    expect(u")");
                    return n;
                }
                fail(QStringLiteral("不应出现“%1”").arg(tokenText()));
            case Tok::Word:
                return parseName();
        }
        fail(QStringLiteral("表达式无效"));
    }

    // A word is, in this order, true or false, a variable, or a function. A function written
    // without brackets has zero arguments.
    std::unique_ptr<Node> parseName() {
        const QString name = tok_.text;
        next();
        if (sameName(name, u"true") || sameName(name, u"false")) {
            auto n = std::make_unique<Node>();
            n->literal = Value::boolean(sameName(name, u"true"));
            return n;
        }
        for (const NamedVar& v : kVariables) {
            if (sameName(name, v.name)) {
                auto n = std::make_unique<Node>();
                n->op = ExprOp::Variable;
                n->var = v.var;
                return n;
            }
        }
        const NamedFunction* fn = nullptr;
        for (const NamedFunction& f : kFunctions) {
            if (sameName(name, f.name)) fn = &f;
        }
        if (!fn) fail(QStringLiteral("未知的名称“%1”").arg(shownText(name)));

        auto n = std::make_unique<Node>();
        n->op = fn->op;
        if (fn->op == ExprOp::Pages) usesPages = true;
        const bool aggregate = fn->op == ExprOp::Sum || fn->op == ExprOp::Count;
        // inAggregate_ stays set while an aggregate's arguments are parsed, so an aggregate nested
        // anywhere inside them is refused.
        if (aggregate && inAggregate_) fail(QStringLiteral("SUM 和 COUNT 不能嵌套"));
        if (isPunct(u"(")) {
            next();
            inAggregate_ = inAggregate_ || aggregate;
            if (!isPunct(u")")) {
                n->args.push_back(parseOr());
                // Reading stops after one argument more than allowed, and the closing bracket is
                // then not required. That way the count check below reports the arity rather than
                // a bracket error; for example, ABS(1,2) stops with two arguments.
                while (isPunct(u",") && static_cast<int>(n->args.size()) <= fn->maxArgs) {
                    next();
                    n->args.push_back(parseOr());
                }
            }
            if (aggregate) inAggregate_ = false;
            if (static_cast<int>(n->args.size()) <= fn->maxArgs) expect(u")");
        }
        // Function nodes are not built by make, so their depth is checked here.
        checkDepth(*n);
        const int count = static_cast<int>(n->args.size());
        if (count < fn->minArgs || count > fn->maxArgs) {
            throw ExprError(QStringLiteral("表达式“%1”中：函数 %2 需要 %3 个参数，写了 %4 个")
                                .arg(shownText(s_), QString::fromUtf16(fn->name))
                                .arg(fn->minArgs == fn->maxArgs
                                         ? QString::number(fn->minArgs)
                                         : QStringLiteral("%1 到 %2").arg(fn->minArgs).arg(fn->maxArgs))
                                .arg(count));
        }
        // A pattern written as a literal is checked now rather than at the first print.
        if (fn->op == ExprOp::FormatNumber && n->args[1]->op == ExprOp::Literal &&
            n->args[1]->literal.type() == Value::Type::Text &&
            !parseNumberPattern(n->args[1]->literal.asText())) {
            throw ExprError(QStringLiteral("表达式“%1”中：数字格式“%2”无效")
                                .arg(shownText(s_), shownText(n->args[1]->literal.asText())));
        }
        return n;
    }

    const QString& s_;
    qsizetype i_ = 0;
    Token tok_;
    // True while an aggregate's arguments are being parsed.
    bool inAggregate_ = false;
    // Current parser recursion counted by Nesting.
    int nesting_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Evaluation

QString typeName(Value::Type t) {
    switch (t) {
        case Value::Type::Null:
            return QStringLiteral("空值");
        case Value::Type::Text:
            return QStringLiteral("文字");
        case Value::Type::Number:
        case Value::Type::Integer:
            return QStringLiteral("数值");
        case Value::Type::Date:
            return QStringLiteral("日期");
        case Value::Type::DateTime:
            return QStringLiteral("日期时间");
        case Value::Type::Bool:
            return QStringLiteral("逻辑值");
    }
    return {};
}

[[noreturn]] void typeFault(const QString& what, const Value& v) {
    throw ExprError(QStringLiteral("%1不能用于%2").arg(what, typeName(v.type())));
}

Value evalNode(const Node& n, const EvalContext& c);

// Null on either side gives Null before any type check, so a Null plus text is Null rather than an
// error. Two Integers add, subtract and multiply exactly, with overflow detected. Division, and
// any Number operand, goes through Money, so 7/2 gives the Number 3.5.
Value arithmetic(ExprOp op, const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return {};
    const QString sign = op == ExprOp::Add   ? QStringLiteral("+")
                         : op == ExprOp::Sub ? QStringLiteral("-")
                         : op == ExprOp::Mul ? QStringLiteral("*")
                                             : QStringLiteral("/");
    if (!a.isNumeric()) typeFault(QStringLiteral("运算“%1”").arg(sign), a);
    if (!b.isNumeric()) typeFault(QStringLiteral("运算“%1”").arg(sign), b);
    // Division by zero is checked for both types before either path runs.
    if (op == ExprOp::Div && (b.type() == Value::Type::Integer ? b.asInteger() == 0 : b.asNumber().isZero()))
        throw ExprError(QStringLiteral("除数为零"));
    if (a.type() == Value::Type::Integer && b.type() == Value::Type::Integer && op != ExprOp::Div) {
        qint64 r = 0;
        const qint64 x = a.asInteger(), y = b.asInteger();
        const bool overflow = op == ExprOp::Add   ? __builtin_add_overflow(x, y, &r)
                              : op == ExprOp::Sub ? __builtin_sub_overflow(x, y, &r)
                                                  : __builtin_mul_overflow(x, y, &r);
        if (overflow) throw ExprError(QStringLiteral("计算结果超出范围"));
        return Value::integer(r);
    }
    const Money x = a.toMoney(), y = b.toMoney();
    switch (op) {
        case ExprOp::Add:
            return Value::number(x + y);
        case ExprOp::Sub:
            return Value::number(x - y);
        case ExprOp::Mul:
            return Value::number(x * y);
        default:
            return Value::number(x / y);
    }
}

// -1, 0, 1; nullopt when the values are of kinds that do not compare.
std::optional<int> compareValues(const Value& a, const Value& b) {
    // Mixed Integer and Number values compare as Money. Date and DateTime compare with the date
    // taken at midnight, so a date equals a datetime at 00:00 on that day. Text compares by
    // QString's ordering, which is case-sensitive.
    auto cmp = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    using T = Value::Type;
    if (a.isNumeric() && b.isNumeric()) {
        if (a.type() == T::Integer && b.type() == T::Integer) return cmp(a.asInteger(), b.asInteger());
        return cmp(a.toMoney(), b.toMoney());
    }
    auto asDateTime = [](const Value& v) {
        return v.type() == T::Date ? QDateTime(v.asDate(), QTime(0, 0)) : v.asDateTime();
    };
    const bool aDate = a.type() == T::Date || a.type() == T::DateTime;
    const bool bDate = b.type() == T::Date || b.type() == T::DateTime;
    if (aDate && bDate) return cmp(asDateTime(a), asDateTime(b));
    if (a.type() != b.type()) return std::nullopt;
    if (a.type() == T::Text) return cmp(a.asText(), b.asText());
    if (a.type() == T::Bool) return cmp(int(a.asBool()), int(b.asBool()));
    return std::nullopt;
}

Value comparison(ExprOp op, const Value& a, const Value& b) {
    // Null equals only Null, and any ordering against Null is false rather than an error.
    if (a.isNull() || b.isNull()) {
        const bool bothNull = a.isNull() && b.isNull();
        if (op == ExprOp::Eq) return Value::boolean(bothNull);
        if (op == ExprOp::Ne) return Value::boolean(!bothNull);
        return Value::boolean(false);
    }
    const auto c = compareValues(a, b);
    // Values of kinds that do not compare are unequal but cannot be ordered: 1 = 'a' is false,
    // while 1 < 'a' throws.
    if (!c) {
        if (op == ExprOp::Eq) return Value::boolean(false);
        if (op == ExprOp::Ne) return Value::boolean(true);
        throw ExprError(QStringLiteral("%1和%2不能比较大小").arg(typeName(a.type()), typeName(b.type())));
    }
    switch (op) {
        case ExprOp::Eq:
            return Value::boolean(*c == 0);
        case ExprOp::Ne:
            return Value::boolean(*c != 0);
        case ExprOp::Lt:
            return Value::boolean(*c < 0);
        case ExprOp::Le:
            return Value::boolean(*c <= 0);
        case ExprOp::Gt:
            return Value::boolean(*c > 0);
        default:
            return Value::boolean(*c >= 0);
    }
}

bool truth(const Value& v) {
    // A Null condition counts as false, and any other non-Bool value throws.
    if (v.isNull()) return false;
    if (v.type() != Value::Type::Bool) typeFault(QStringLiteral("条件"), v);
    return v.asBool();
}

Value variable(ExprVar var, const ReportVariables& v) {
    switch (var) {
        case ExprVar::SumRow:
            return Value::integer(v.sumRow);
        case ExprVar::BeginDate:
            return Value::date(v.beginDate);
        case ExprVar::EndDate:
            return Value::date(v.endDate);
        case ExprVar::Name:
            return Value::text(v.companyName);
        case ExprVar::Phone:
            return Value::text(v.companyPhone);
        case ExprVar::Fax:
            return Value::text(v.companyFax);
        case ExprVar::Man:
            return Value::text(v.companyMan);
        case ExprVar::Email:
            return Value::text(v.companyEmail);
        case ExprVar::Address:
            return Value::text(v.companyAddress);
    }
    return {};
}

Value fieldValue(const FieldRef& f, const EvalContext& c) {
    // With no dataset, or a row outside it, the result is Null, but a column name the dataset
    // lacks is an error. A row shorter than the column list reads Null for its missing cells.
    const Dataset* d = f.dataset == DatasetId::Main ? c.main : c.detail;
    const qsizetype row = f.dataset == DatasetId::Main ? c.mainRow : c.detailRow;
    if (!d) return {};
    const qsizetype col = d->columnIndex(f.column);
    if (col < 0) {
        throw ExprError(
            QStringLiteral("数据集“%1”中没有列“%2”").arg(datasetName(f.dataset), shownText(f.column)));
    }
    if (row < 0 || row >= d->rows.size()) return {};
    const QList<Value>& r = d->rows[row];
    return col < r.size() ? r[col] : Value();
}

Value aggregate(const Node& n, const EvalContext& c) {
    // Results are cached by node and row range, so the same aggregate over the same range is
    // computed once per cache.
    const auto key = std::make_tuple(&n, c.aggregateBegin, c.aggregateEnd);
    if (c.cache) {
        const auto it = c.cache->find(key);
        if (it != c.cache->end()) return it->second;
    }
    Value result;
    // Runs the argument once per detail row in [aggregateBegin, aggregateEnd), clipped to the rows
    // present. Each run uses a copy of the context with detailRow and LINE set to that row.
    const qsizetype rowCount = c.detail ? c.detail->rows.size() : 0;
    const qsizetype begin = std::max<qsizetype>(0, c.aggregateBegin);
    const qsizetype end = std::min(rowCount, c.aggregateEnd);
    // COUNT() counts the rows in range, while COUNT(x) counts the rows where x is not Null. SUM
    // skips Nulls.
    if (n.op == ExprOp::Count && n.args.empty()) {
        result = Value::integer(std::max<qsizetype>(0, end - begin));
    } else {
        EvalContext row = c;
        qint64 count = 0;
        qint64 intSum = 0;
        Money sum;
        bool decimal = false;
        for (qsizetype r = begin; r < end; ++r) {
            row.detailRow = r;
            row.line = r + 1;
            const Value v = evalNode(*n.args[0], row);
            if (v.isNull()) continue;
            ++count;
            if (n.op == ExprOp::Count) continue;
            if (!v.isNumeric()) typeFault(QStringLiteral("SUM"), v);
            // The sum stays an exact Integer until the first Number. The running total then moves
            // into Money, and every later value, Integer or not, adds there. For example, 1, 2,
            // 0.5 gives the Integer 3 and then the Number 3.5. An empty range sums to the Integer
            // 0.
            if (v.type() == Value::Type::Integer && !decimal) {
                if (__builtin_add_overflow(intSum, v.asInteger(), &intSum))
                    throw ExprError(QStringLiteral("计算结果超出范围"));
            } else {
                if (!decimal) {
                    sum = Money::fromUnits(intSum);
                    decimal = true;
                }
                sum += v.toMoney();
            }
        }
        if (n.op == ExprOp::Count)
            result = Value::integer(count);
        else
            result = decimal ? Value::number(sum) : Value::integer(intSum);
    }
    if (c.cache) c.cache->emplace(key, result);
    return result;
}

Value evalNode(const Node& n, const EvalContext& c) {
    // Recursion here is as deep as the tree, which the parser bounded.
    switch (n.op) {
        case ExprOp::Literal:
            return n.literal;
        case ExprOp::Field:
            return fieldValue(n.field, c);
        case ExprOp::Variable:
            // Without variables in the context, every variable is Null.
            return c.variables ? variable(n.var, *c.variables) : Value();
        case ExprOp::RecordCount:
            return Value::integer(c.detail ? c.detail->rows.size() : 0);
        case ExprOp::Page:
            return Value::integer(c.page);
        case ExprOp::Pages:
            return Value::integer(c.pages);
        case ExprOp::Line:
            // LINE is Null outside a row, where line is 0.
            return c.line > 0 ? Value::integer(c.line) : Value();
        case ExprOp::Today:
            // The context's date wins when it is valid; otherwise the system date is used.
            return Value::date(c.today.isValid() ? c.today : QDate::currentDate());
        case ExprOp::Neg: {
            const Value v = evalNode(*n.args[0], c);
            if (v.isNull()) return v;
            if (!v.isNumeric()) typeFault(QStringLiteral("负号"), v);
            if (v.type() == Value::Type::Integer) {
                // The most negative Integer has no positive counterpart, so negating it is an
                // error.
                if (v.asInteger() == std::numeric_limits<qint64>::min())
                    throw ExprError(QStringLiteral("计算结果超出范围"));
                return Value::integer(-v.asInteger());
            }
            return Value::number(-v.asNumber());
        }
        case ExprOp::Not:
            return Value::boolean(!truth(evalNode(*n.args[0], c)));
        case ExprOp::Add:
        case ExprOp::Sub:
        case ExprOp::Mul:
        case ExprOp::Div:
            return arithmetic(n.op, evalNode(*n.args[0], c), evalNode(*n.args[1], c));
        case ExprOp::Concat:
            // Both sides join by display text, so Null joins as empty text and numbers as their
            // default text.
            return Value::text(evalNode(*n.args[0], c).displayText() + evalNode(*n.args[1], c).displayText());
        case ExprOp::Eq:
        case ExprOp::Ne:
        case ExprOp::Lt:
        case ExprOp::Le:
        case ExprOp::Gt:
        case ExprOp::Ge:
            return comparison(n.op, evalNode(*n.args[0], c), evalNode(*n.args[1], c));
        case ExprOp::And:
            // && and || stop early, so the right side is neither evaluated nor type-checked when
            // the left side decides.
            return Value::boolean(truth(evalNode(*n.args[0], c)) && truth(evalNode(*n.args[1], c)));
        case ExprOp::Or:
            return Value::boolean(truth(evalNode(*n.args[0], c)) || truth(evalNode(*n.args[1], c)));
        case ExprOp::SmallToBig: {
            // Null passes through, and any other non-numeric value throws.
            const Value v = evalNode(*n.args[0], c);
            if (v.isNull()) return v;
            if (!v.isNumeric()) typeFault(QStringLiteral("SmallToBig"), v);
            const Money m = v.toMoney();
            try {
                return Value::text(MoneyToCapital(m));
            } catch (const MoneyError&) {
                // Beyond the capital numerals' range the plain amount is printed.
                return Value::text(m.format(QStringLiteral("0.00")));
            }
        }
        case ExprOp::Sum:
        case ExprOp::Count:
            return aggregate(n, c);
        case ExprOp::FormatNumber: {
            const Value v = evalNode(*n.args[0], c);
            // The pattern is evaluated before the Null check, so an error inside it is raised even
            // when the value is Null.
            const Value p = evalNode(*n.args[1], c);
            if (v.isNull()) return v;
            if (!v.isNumeric()) typeFault(QStringLiteral("FormatNumber"), v);
            return Value::text(formatNumber(v.toMoney(), p.displayText()));
        }
        case ExprOp::FormatDate: {
            const Value v = evalNode(*n.args[0], c);
            // An invalid Qt date pattern raises no error here; toString simply formats with what
            // it reads.
            const QString p = evalNode(*n.args[1], c).displayText();
            if (v.isNull()) return v;
            if (v.type() == Value::Type::Date) return Value::text(v.asDate().toString(p));
            if (v.type() == Value::Type::DateTime) return Value::text(v.asDateTime().toString(p));
            typeFault(QStringLiteral("FormatDate"), v);
        }
        case ExprOp::Iif:
            // Only the chosen branch is evaluated, and a Null condition picks the third argument.
            return truth(evalNode(*n.args[0], c)) ? evalNode(*n.args[1], c) : evalNode(*n.args[2], c);
        case ExprOp::Round: {
            const Value v = evalNode(*n.args[0], c);
            const Value d = evalNode(*n.args[1], c);
            if (v.isNull()) return v;
            if (!v.isNumeric()) typeFault(QStringLiteral("ROUND"), v);
            // The digit count must be an Integer from 0 to Money::Decimals, so a Number such as
            // 2.0 is refused.
            if (d.type() != Value::Type::Integer || d.asInteger() < 0 || d.asInteger() > Money::Decimals)
                throw ExprError(QStringLiteral("ROUND 的小数位数应为 0 到 4 的整数"));
            // Integers are already whole and come back unchanged.
            if (v.type() == Value::Type::Integer) return v;
            return Value::number(v.asNumber().roundedHalfEven(static_cast<int>(d.asInteger())));
        }
        case ExprOp::Abs: {
            const Value v = evalNode(*n.args[0], c);
            if (v.isNull()) return v;
            if (!v.isNumeric()) typeFault(QStringLiteral("ABS"), v);
            if (v.type() == Value::Type::Integer) {
                // ABS of the most negative Integer would not fit, so it is refused like negation.
                if (v.asInteger() == std::numeric_limits<qint64>::min())
                    throw ExprError(QStringLiteral("计算结果超出范围"));
                return Value::integer(std::abs(v.asInteger()));
            }
            return Value::number(v.asNumber().abs());
        }
    }
    return {};
}

}  // namespace

Expr Expr::parse(const QString& source) {
    Parser parser(source);
    auto root = parser.parseAll();
    Expr e;
    e.source_ = source;
    // The tree moves into a shared_ptr to const, so copying the pointer shares one immutable tree
    // instead of duplicating it.
    e.root_ = std::shared_ptr<const Node>(std::move(root));
    e.usesPages_ = parser.usesPages;
    e.fields_ = parser.fields;
    return e;
}

Value Expr::evaluate(const EvalContext& context) const {
    // An Expr with no tree evaluates to Null. ExprError passes through unchanged, and a MoneyError
    // from anywhere in the tree is rethrown as ExprError with the same message.
    if (!root_) return {};
    try {
        return evalNode(*root_, context);
    } catch (const ExprError&) {
        throw;
    } catch (const MoneyError& e) {
        throw ExprError(e.message());
    }
}

}  // namespace zv::print
