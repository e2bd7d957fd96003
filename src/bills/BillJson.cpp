/*
 * Turns stored bills into Qt JSON objects and reads bill files back into drafts. Reading goes
 * through BillFileReader, which keeps each number's written text, member order and every value's
 * place (such as "lines[2].SpPrice"), and refuses duplicate keys, control characters and invalid
 * UTF-8. rowFromJson then matches each member to a schema column and setValue converts it by the
 * column's type, so every refusal is a BillJsonError whose message starts with that place.
 * draftFromJson drives this for the header and then each line; billToJson is the reverse path,
 * through rowToJson.
 */
#include "bills/BillJson.h"

#include "schema/Schema.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>
#include <utility>
#include <vector>

namespace zv::bills {

using schema::Type;

namespace {

// Every table a bill kind names must exist in the schema; otherwise the caller gets a
// BillJsonError rather than a null table.
const schema::Table& tableOf(const QString& name) {
    const schema::Table* t = schema::findTable(name);
    if (!t) throw BillJsonError(QStringLiteral("账套中没有表 %1。").arg(name));
    return *t;
}

// Keys take the schema's spelling of the column when the table knows it, else the stored key.
// Money goes out as text so no decimal is rounded through a double, and an invalid date-time
// becomes an empty string. Values of any other variant type are left out.
QJsonObject rowToJson(const schema::Table& table, const Row& row) {
    QJsonObject o;
    for (auto it = row.values().constBegin(); it != row.values().constEnd(); ++it) {
        const schema::Column* c = table.column(it.key());
        const QString name = c ? c->name : it.key();
        const Row::Value& v = it.value();
        if (const auto* s = std::get_if<QString>(&v)) {
            o.insert(name, *s);
        } else if (const auto* m = std::get_if<Money>(&v)) {
            o.insert(name, m->toString());
        } else if (const auto* d = std::get_if<QDate>(&v)) {
            o.insert(name, d->toString(QStringLiteral("yyyy-MM-dd")));
        } else if (const auto* dt = std::get_if<QDateTime>(&v)) {
            // An invalid date-time is written as an empty text rather than as a date.
            o.insert(name, dt->isValid() ? dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
        } else if (const auto* i = std::get_if<qint64>(&v)) {
            // JSON numbers are doubles, so the integer goes out as one.
            o.insert(name, QJsonValue(static_cast<double>(*i)));
        } else if (const auto* b = std::get_if<bool>(&v)) {
            o.insert(name, *b);
        }
    }
    return o;
}

// Every message built here reads "place：fault", with a full-width colon.
[[noreturn]] void fault(const QString& where, const QString& what) {
    throw BillJsonError(where + QStringLiteral("：") + what);
}

// ---- Reading a bill file --------------------------------------------------------------------------
// The file is read by a small reader of its own rather than QJsonDocument: numbers keep the text the
// file wrote (a double would turn 1000000 into "1e+06" and 0.1 into 0.1000000000000000055), a key given
// twice is seen (QJsonDocument keeps one silently), and every text is checked while its place is known.

// A JSON value as written: a number keeps its text; an object keeps its members in file order.
struct JsonValue {
    // Null is the default kind, so "null" needs no field set.
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    // Used only when kind is Bool.
    bool flag = false;
    QString text;  // a string's value, or a number's text as written
    // Array elements in file order; members of an object are kept in the next field.
    std::vector<JsonValue> items;
    std::vector<std::pair<QString, JsonValue>> members;
};

class BillFileReader {
public:
    explicit BillFileReader(const QByteArray& bytes) : b_(bytes) {}

    // A file made only of blanks reaches value() at the end; peek() gives '\0' there, which falls
    // to number() and is refused as an unrecognised value. Anything after the top-level value,
    // even a second object, is refused.
    JsonValue document() {
        if (b_.startsWith("\xEF\xBB\xBF")) pos_ = 3;  // the byte-order mark some editors write
        skipBlanks();
        JsonValue v = value(QString(), 0);
        skipBlanks();
        if (pos_ < b_.size()) syntax(QStringLiteral("JSON 值之后还有内容"));
        return v;
    }

private:
    // Bill files are two levels deep; the limit keeps a hostile file from exhausting the stack.
    static constexpr int kMaxDepth = 32;

    const QByteArray& b_;
    qsizetype pos_ = 0;

    // Reports the place as a line and column: lines are counted by '\n' before pos_, and the
    // column is the count of UTF-16 units in the decoded bytes since that line's start, plus one.
    [[noreturn]] void syntax(const QString& what) const {
        int line = 1;
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i < pos_ && i < b_.size(); ++i)
            if (b_.at(i) == '\n') {
                ++line;
                lineStart = i + 1;
            }
        const int column =
            QString::fromUtf8(b_.constData() + lineStart, std::min(pos_, b_.size()) - lineStart).size() + 1;
        throw BillJsonError(QStringLiteral("单据文件不是有效的 JSON（第 %1 行第 %2 列）：%3。")
                                .arg(line)
                                .arg(column)
                                .arg(what));
    }

    bool atEnd() const { return pos_ >= b_.size(); }
    char peek() const { return atEnd() ? '\0' : b_.at(pos_); }

    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
    }

    // Only the exact lowercase word matches, so "True" or "nul" is refused at its first character.
    void expectWord(const char* word) {
        const qsizetype n = static_cast<qsizetype>(std::strlen(word));
        if (b_.mid(pos_, n) != QByteArray(word, n)) syntax(QStringLiteral("无法识别的值"));
        pos_ += n;
    }

    // Depth grows by one per object member or array item, so a file nested more than 32 levels is
    // refused before the recursion can go deeper. Any first character that does not start another
    // kind goes to number(), which refuses it.
    JsonValue value(const QString& where, int depth) {
        if (depth > kMaxDepth) syntax(QStringLiteral("嵌套过深"));
        JsonValue v;
        switch (peek()) {
            case '{':
                v.kind = JsonValue::Kind::Object;
                object(v, where, depth);
                return v;
            case '[':
                v.kind = JsonValue::Kind::Array;
                array(v, where, depth);
                return v;
            case '"':
                v.kind = JsonValue::Kind::String;
                v.text = string(where);
                return v;
            case 't':
                expectWord("true");
                v.kind = JsonValue::Kind::Bool;
                v.flag = true;
                return v;
            case 'f':
                expectWord("false");
                v.kind = JsonValue::Kind::Bool;
                return v;
            case 'n':
                expectWord("null");
                return v;
            default:
                v.kind = JsonValue::Kind::Number;
                v.text = number();
                return v;
        }
    }

    // Keys are compared case-folded: "Note" after "note" is refused, naming the earlier spelling,
    // while an exact repeat gets its own message. The place handed down is the key path, e.g.
    // "header.Note".
    void object(JsonValue& v, const QString& where, int depth) {
        ++pos_;
        QHash<QString, QString> seen;  // key in case-folded form -> key as first written
        skipBlanks();
        if (peek() == '}') {
            ++pos_;
            return;
        }
        for (;;) {
            skipBlanks();
            if (peek() != '"') syntax(QStringLiteral("此处应为带引号的键"));
            // A key's own text faults are reported at the parent's place with "（键）" appended,
            // since the key is not yet known.
            const QString key =
                string(where.isEmpty() ? QStringLiteral("（键）") : where + QStringLiteral(".（键）"));
            const QString place = where.isEmpty() ? key : where + u'.' + key;
            const QString folded = key.toCaseFolded();
            if (const auto it = seen.constFind(folded); it != seen.constEnd())
                fault(place, it.value() == key
                                 ? QStringLiteral("此键在文件中出现了两次。")
                                 : QStringLiteral("与前面的键“%1”重复（键不分大小写）。").arg(it.value()));
            seen.insert(folded, key);
            skipBlanks();
            if (peek() != ':') syntax(QStringLiteral("键之后应为冒号"));
            ++pos_;
            skipBlanks();
            // The member's value is read one level deeper, and its place is the key path.
            v.members.emplace_back(key, value(place, depth + 1));
            skipBlanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == '}') {
                ++pos_;
                return;
            }
            syntax(QStringLiteral("此处应为逗号或右花括号"));
        }
    }

    void array(JsonValue& v, const QString& where, int depth) {
        ++pos_;
        skipBlanks();
        if (peek() == ']') {
            ++pos_;
            return;
        }
        for (;;) {
            skipBlanks();
            // Each element's place is the parent's place with its index appended, e.g. "lines[0]".
            v.items.push_back(value(QStringLiteral("%1[%2]").arg(where).arg(v.items.size()), depth + 1));
            skipBlanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                ++pos_;
                return;
            }
            syntax(QStringLiteral("此处应为逗号或右方括号"));
        }
    }

    // The number's text as written: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    QString number() {
        // A leading zero takes no further digits, so "012" yields "0" here, and the caller then
        // finds '1' where a comma belongs and reports a syntax error.
        const qsizetype start = pos_;
        const auto digits = [&] {
            const qsizetype from = pos_;
            while (!atEnd() && peek() >= '0' && peek() <= '9') ++pos_;
            return pos_ - from;
        };
        if (peek() == '-') ++pos_;
        if (peek() == '0') {
            ++pos_;
        } else if (digits() == 0) {
            syntax(QStringLiteral("无法识别的值"));
        }
        if (peek() == '.') {
            ++pos_;
            if (digits() == 0) syntax(QStringLiteral("小数点后应有数字"));
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (digits() == 0) syntax(QStringLiteral("指数应有数字"));
        }
        // Only ASCII can have been consumed, so reading the bytes as Latin-1 gives the same text.
        return QString::fromLatin1(b_.constData() + start, pos_ - start);
    }

    // Covers C0 controls, DEL and the C1 range, as code points.
    static bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

    [[noreturn]] static void controlFault(const QString& where, char32_t c) {
        fault(where, QStringLiteral("文本中含有控制字符 U+%1，不能保存。")
                         .arg(QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0')));
    }

    // The sign check is needed because toInt would take a leading '+' or '-' as part of the
    // number. For example "00e9" gives 0xE9.
    int hex4() {
        if (pos_ + 4 > b_.size()) syntax(QStringLiteral("\\u 之后应有四位十六进制数"));
        bool ok = false;
        const int n = QByteArray(b_.constData() + pos_, 4).toInt(&ok, 16);
        if (!ok || b_.at(pos_) == '+' || b_.at(pos_) == '-')
            syntax(QStringLiteral("\\u 之后应有四位十六进制数"));
        pos_ += 4;
        return n;
    }

    // A quoted text: its raw part must be UTF-8; no control character and no lone surrogate, written
    // raw or as an escape.
    QString string(const QString& where) {
        // Raw bytes collect in run and are decoded at each escape and at the closing quote. An
        // invalid UTF-8 sequence is therefore found while this string's place is still known.
        ++pos_;
        QString out;
        QByteArray run;  // raw bytes since the last escape
        const auto flush = [&] {
            if (run.isEmpty()) return;
            // ConvertInitialBom keeps a byte-order mark at the start of a piece as a character
            // instead of dropping it.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            const QString piece = decoder(run);
            if (decoder.hasError()) fault(where, QStringLiteral("文本不是有效的 UTF-8。"));
            for (const char32_t c : piece.toUcs4())
                if (control(c)) controlFault(where, c);
            out += piece;
            run.clear();
        };
        for (;;) {
            if (atEnd()) syntax(QStringLiteral("文本缺少结尾的引号"));
            const char ch = b_.at(pos_);
            if (ch == '"') {
                ++pos_;
                flush();
                return out;
            }
            // A raw byte below 0x20 is refused at once, before decoding; higher control characters
            // are caught when the run is flushed.
            if (static_cast<unsigned char>(ch) < 0x20) controlFault(where, static_cast<unsigned char>(ch));
            if (ch != '\\') {
                run += ch;
                ++pos_;
                continue;
            }
            flush();
            ++pos_;
            // A backslash at the very end of the file gives peek() '\0', which falls to the
            // default case and is reported as an invalid escape.
            const char e = peek();
            ++pos_;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += QChar::fromLatin1(e);
                    break;
                // These escapes all stand for control characters, so they are refused like raw
                // ones; controlFault does not return, so no case falls into the next.
                case 'b':
                    controlFault(where, 0x08);
                case 'f':
                    controlFault(where, 0x0C);
                case 'n':
                    controlFault(where, 0x0A);
                case 'r':
                    controlFault(where, 0x0D);
                case 't':
                    controlFault(where, 0x09);
                case 'u': {
                    const int u = hex4();
                    // A low surrogate may appear only right after a high one, so on its own it is
                    // refused.
                    if (QChar::isLowSurrogate(static_cast<char32_t>(u)))
                        fault(where, QStringLiteral("文本中有单独的代理码 \\u%1，不是有效的字符。")
                                         .arg(u, 4, 16, QLatin1Char('0')));
                    if (QChar::isHighSurrogate(static_cast<char32_t>(u))) {
                        int low = -1;
                        if (b_.mid(pos_, 2) == "\\u") {
                            pos_ += 2;
                            low = hex4();
                        }
                        if (low < 0 || !QChar::isLowSurrogate(static_cast<char32_t>(low)))
                            fault(where, QStringLiteral("文本中有单独的代理码 \\u%1，不是有效的字符。")
                                             .arg(u, 4, 16, QLatin1Char('0')));
                        out += QChar(static_cast<char16_t>(u));
                        out += QChar(static_cast<char16_t>(low));
                        break;
                    }
                    if (control(static_cast<char32_t>(u))) controlFault(where, static_cast<char32_t>(u));
                    out += QChar(static_cast<char16_t>(u));
                    break;
                }
                default:
                    syntax(QStringLiteral("无效的转义序列"));
            }
        }
    }
};

// Names a JSON kind in Chinese for messages such as "应为对象，文件中为数组".
QString ofKind(JsonValue::Kind k) {
    switch (k) {
        case JsonValue::Kind::Null:
            return QStringLiteral("null");
        case JsonValue::Kind::Bool:
            return QStringLiteral("true/false");
        case JsonValue::Kind::Number:
            return QStringLiteral("数字");
        case JsonValue::Kind::String:
            return QStringLiteral("文本");
        case JsonValue::Kind::Array:
            return QStringLiteral("数组");
        case JsonValue::Kind::Object:
            return QStringLiteral("对象");
    }
    return {};
}

// A JSON number's text as a plain decimal: exponent forms are refused (the amount would have to be
// guessed from a form no bookkeeping program writes), and at most 15 significant digits are taken, so
// that a number a sending program printed from a double ("0.30000000000000004") is not stored as noise.
QString plainNumber(const QString& where, const QString& text) {
    // Any 'e' can only be an exponent here, since number() admits no other letter.
    if (text.contains(u'e', Qt::CaseInsensitive))
        fault(where,
              QStringLiteral("“%1”是指数形式的数字，请写成普通的小数（如 1000000、0.0001）。").arg(text));
    int digits = 0;
    bool leading = true;
    // Zeros before the first non-zero digit are not counted, even after the point, while later
    // zeros are. So "0.0001" counts 1 digit and "1000000" counts 7. "0.30000000000000004" counts
    // 17 and is refused.
    for (const QChar ch : text) {
        if (!ch.isDigit()) continue;
        if (leading && ch == u'0') continue;
        leading = false;
        ++digits;
    }
    if (digits > 15)
        fault(where, QStringLiteral("数字的有效位数超过 15 位，请写成带引号的文本（如 \"12.3456\"）。"));
    return text;
}

// A text may hold at most as many characters as its column (counted as both engines count them: in
// characters, not in UTF-16 units or bytes), so that the database never has to refuse it.
void checkLength(const schema::Column& c, const QString& where, const QString& text) {
    // Code20 columns are always capped at 20; any other column with a length of zero or less is
    // not checked.
    const int limit = c.type == Type::Code20 ? 20 : c.length;
    if (limit <= 0) return;
    // Counting UCS-4 code points makes a character outside the BMP count once, though it takes two
    // UTF-16 units.
    const qsizetype n = text.toUcs4().size();
    if (n > limit) fault(where, QStringLiteral("至多 %1 个字符，文件中为 %2 个。").arg(limit).arg(n));
}

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or an ISO date-time. Hour 24 is refused: "24:00" of 31 December
// would otherwise move the bill into the next year.
void setDate(Row& row, const schema::Column& c, const QString& text, const QString& where) {
    // A plain date is tried first and stored as a date; only other texts become a date-time.
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) {
        row.setDate(c.name, d);
        return;
    }
    static const QRegularExpression hour(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ](\\d{2})"));
    const QRegularExpressionMatch m = hour.match(text);
    QDateTime dt;
    // When the hour is above 23, dt stays invalid and the text is refused below. A text the
    // pattern does not match still gets both parses.
    if (!m.hasMatch() || m.captured(1).toInt() <= 23) {
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!dt.isValid()) fault(where, QStringLiteral("“%1”不是有效的日期（yyyy-MM-dd）。").arg(text));
    row.setDateTime(c.name, dt);
}

void setValue(Row& row, const schema::Column& c, const JsonValue& v, const QString& where) {
    using K = JsonValue::Kind;
    switch (c.type) {
        case Type::Text:
        case Type::Code20: {
            // A JSON number is accepted for a text column, but only as plainNumber allows, so
            // "001" is stored as written.
            if (v.kind != K::String && v.kind != K::Number) fault(where, QStringLiteral("应为文本。"));
            const QString text = v.kind == K::String ? v.text : plainNumber(where, v.text);
            checkLength(c, where, text);
            row.setText(c.name, text);
            return;
        }
        case Type::Money: {
            if (v.kind != K::String && v.kind != K::Number) fault(where, QStringLiteral("应为数字。"));
            const QString text = v.kind == K::String ? v.text : plainNumber(where, v.text);
            Money::ParseError error = Money::ParseError::None;
            // An overflow gets its own message quoting the largest magnitude; any other parse
            // failure is reported as not a number.
            const std::optional<Money> m = Money::parse(text, &error);
            if (!m && error == Money::ParseError::Overflow)
                fault(where, QStringLiteral("“%1”超出数值的范围（绝对值至多 %2）。")
                                 .arg(text, Money::max().toString()));
            if (!m) fault(where, QStringLiteral("“%1”不是有效的数字。").arg(text));
            row.setMoney(c.name, *m);
            return;
        }
        // No column of this type is accepted from a file, so the file is told the column does not
        // exist.
        case Type::Double:
            fault(where, QStringLiteral("单据中没有这样的列。"));
        case Type::Integer:
        case Type::AutoNumber: {
            bool ok = false;
            qint64 n = 0;
            // Quoted and unquoted integers are both accepted after trimming; "1.5" or "1e3" fails
            // toLongLong and is refused.
            if (v.kind == K::Number || v.kind == K::String) n = v.text.trimmed().toLongLong(&ok);
            if (!ok) fault(where, QStringLiteral("应为整数。"));
            row.setInteger(c.name, n);
            return;
        }
        case Type::Boolean:
            if (v.kind != K::Bool) fault(where, QStringLiteral("应为 true 或 false。"));
            row.setFlag(c.name, v.flag);
            return;
        case Type::DateTime:
            if (v.kind != K::String) fault(where, QStringLiteral("应为日期文本（yyyy-MM-dd）。"));
            setDate(row, c, v.text.trimmed(), where);
            return;
    }
}

// Rows are filled member by member in file order. sh is given only for line rows, where a member
// named SH in any letter case is taken as the line number instead of a column.
Row rowFromJson(const schema::Table& table, const JsonValue& o, const QString& where, int* sh = nullptr) {
    Row row;
    for (const auto& [key, value] : o.members) {
        const QString place = where + u'.' + key;
        if (sh && key.compare(QLatin1String("SH"), Qt::CaseInsensitive) == 0) {
            // The line number must be an unquoted JSON number with an integer text from 1 to
            // 1000000, so "2" in quotes or 2.0 is refused.
            bool ok = value.kind == JsonValue::Kind::Number;
            const qint64 n = ok ? value.text.toLongLong(&ok) : 0;
            if (!ok || n < 1 || n > 1000000) fault(place, QStringLiteral("行号应为正整数。"));
            *sh = static_cast<int>(n);
            continue;
        }
        const schema::Column* c = table.column(key);
        // The column must exist even when its value is null; a null then leaves the column unset
        // in the row.
        if (!c) fault(place, QStringLiteral("表 %1 中没有这一列。").arg(table.name));
        if (value.kind == JsonValue::Kind::Null) continue;
        setValue(row, *c, value, place);
    }
    return row;
}

// Matching is exact and case-sensitive, so a file key "Header" is not found and the header counts
// as missing.
const JsonValue* member(const JsonValue& o, const char* key) {
    for (const auto& [k, v] : o.members)
        if (k == QLatin1String(key)) return &v;
    return nullptr;
}

}  // namespace

// The lines array is always written, empty for kinds without line tables, so a reader always finds
// both keys.
QJsonObject billToJson(const StoredBill& bill) {
    const schema::BillKind* kind = schema::billKindByCode(bill.kind);
    if (!kind) throw BillJsonError(QStringLiteral("未知的单据类别 %1。").arg(bill.kind));
    QJsonObject o;
    o.insert(QStringLiteral("kind"), kind->code);
    o.insert(QStringLiteral("BillCode"), bill.billCode);
    o.insert(QStringLiteral("header"), rowToJson(tableOf(kind->headerTable), bill.header));
    QJsonArray lines;
    if (kind->hasLines()) {
        const schema::Table& lt = tableOf(kind->lineTable);
        for (const BillLine& line : bill.lines) lines.append(rowToJson(lt, line.values));
    }
    o.insert(QStringLiteral("lines"), lines);
    return o;
}

// The whole file is parsed before any column is looked at, so a syntax error is reported before
// any column fault.
BillDraft draftFromJson(const schema::BillKind& kind, const QByteArray& bytes) {
    const JsonValue json = BillFileReader(bytes).document();
    if (json.kind != JsonValue::Kind::Object)
        throw BillJsonError(QStringLiteral("单据文件的最外层应为对象。"));
    BillDraft draft;
    const JsonValue* header = member(json, "header");
    if (!header || header->kind != JsonValue::Kind::Object)
        fault(QStringLiteral("header"), QStringLiteral("缺少表头（应为对象）。"));
    draft.header = rowFromJson(tableOf(kind.headerTable), *header, QStringLiteral("header"));
    const JsonValue* lines = member(json, "lines");
    // A missing or null lines member gives a header-only draft, for kinds with or without line
    // tables.
    if (!lines || lines->kind == JsonValue::Kind::Null) return draft;
    if (lines->kind != JsonValue::Kind::Array) fault(QStringLiteral("lines"), QStringLiteral("应为数组。"));
    // An empty array is allowed even for kinds without lines.
    if (!kind.hasLines() && !lines->items.empty())
        fault(QStringLiteral("lines"), QStringLiteral("这类单据没有明细行。"));
    for (std::size_t i = 0; i < lines->items.size(); ++i) {
        const QString where = QStringLiteral("lines[%1]").arg(i);
        const JsonValue& item = lines->items.at(i);
        if (item.kind != JsonValue::Kind::Object)
            fault(where, QStringLiteral("应为对象，文件中为%1。").arg(ofKind(item.kind)));
        BillLine line;
        // A line without SH keeps BillLine's default sh.
        line.values = rowFromJson(tableOf(kind.lineTable), item, where, &line.sh);
        draft.lines << line;
    }
    return draft;
}

}  // namespace zv::bills
