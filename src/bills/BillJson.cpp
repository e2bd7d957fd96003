#include "bills/BillJson.h"

#include "schema/Schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace zv::bills {

using schema::Type;

namespace {

const schema::Table& tableOf(const QString& name) {
    const schema::Table* t = schema::findTable(name);
    if (!t) throw BillJsonError(QStringLiteral("账套中没有表 %1。").arg(name));
    return *t;
}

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
            o.insert(name, dt->isValid() ? dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
        } else if (const auto* i = std::get_if<qint64>(&v)) {
            o.insert(name, QJsonValue(static_cast<double>(*i)));
        } else if (const auto* b = std::get_if<bool>(&v)) {
            o.insert(name, *b);
        }
    }
    return o;
}

[[noreturn]] void fault(const QString& where, const QString& what) {
    throw BillJsonError(where + QStringLiteral("：") + what);
}

// The decimal text of a JSON number as it was written, for numbers a double holds exactly enough: at
// most 15 significant digits survive the round trip through the parser's double.
QString numberText(const QString& where, double d) {
    if (!std::isfinite(d)) fault(where, QStringLiteral("不是有效的数字。"));
    const QString text = QLocale::c().toString(d, 'g', QLocale::FloatingPointShortest);
    int digits = 0;
    for (const QChar ch : text) {
        if (ch == u'e' || ch == u'E') break;
        if (ch.isDigit()) ++digits;
    }
    if (digits > 15)
        fault(where, QStringLiteral("数字的有效位数超过 15 位，请写成带引号的文本（如 \"12.3456\"）。"));
    return text;
}

void setValue(Row& row, const schema::Column& c, const QJsonValue& v, const QString& where) {
    switch (c.type) {
        case Type::Text:
        case Type::Code20:
            if (v.isString()) {
                row.setText(c.name, v.toString());
            } else if (v.isDouble()) {
                row.setText(c.name, numberText(where, v.toDouble()));
            } else {
                fault(where, QStringLiteral("应为文本。"));
            }
            return;
        case Type::Money: {
            QString text;
            if (v.isString()) {
                text = v.toString();
            } else if (v.isDouble()) {
                text = numberText(where, v.toDouble());
            } else {
                fault(where, QStringLiteral("应为数字。"));
            }
            Money::ParseError error;
            const std::optional<Money> m = Money::parse(text, &error);
            if (!m) fault(where, QStringLiteral("“%1”不是有效的数字。").arg(text));
            row.setMoney(c.name, *m);
            return;
        }
        case Type::Double:
            fault(where, QStringLiteral("单据中没有这样的列。"));
        case Type::Integer:
        case Type::AutoNumber: {
            bool ok = false;
            qint64 n = 0;
            if (v.isDouble()) {
                const double d = v.toDouble();
                ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
                n = static_cast<qint64>(d);
            } else if (v.isString()) {
                n = v.toString().trimmed().toLongLong(&ok);
            }
            if (!ok) fault(where, QStringLiteral("应为整数。"));
            row.setInteger(c.name, n);
            return;
        }
        case Type::Boolean:
            if (!v.isBool()) fault(where, QStringLiteral("应为 true 或 false。"));
            row.setFlag(c.name, v.toBool());
            return;
        case Type::DateTime: {
            if (!v.isString()) fault(where, QStringLiteral("应为日期文本（yyyy-MM-dd）。"));
            const QString text = v.toString().trimmed();
            const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) {
                row.setDate(c.name, d);
                return;
            }
            QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
            if (!dt.isValid()) fault(where, QStringLiteral("“%1”不是有效的日期（yyyy-MM-dd）。").arg(text));
            row.setDateTime(c.name, dt);
            return;
        }
    }
}

Row rowFromJson(const schema::Table& table, const QJsonObject& o, const QString& where, int* sh = nullptr) {
    Row row;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QString place = where + u'.' + it.key();
        if (sh && it.key().compare(QLatin1String("SH"), Qt::CaseInsensitive) == 0) {
            const QJsonValue v = it.value();
            const double d = v.toDouble(-1);
            if (!v.isDouble() || d != std::floor(d) || d < 1 || d > 1000000)
                fault(place, QStringLiteral("行号应为正整数。"));
            *sh = static_cast<int>(d);
            continue;
        }
        const schema::Column* c = table.column(it.key());
        if (!c) fault(place, QStringLiteral("表 %1 中没有这一列。").arg(table.name));
        if (it.value().isNull()) continue;
        setValue(row, *c, it.value(), place);
    }
    return row;
}

}  // namespace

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

BillDraft draftFromJson(const schema::BillKind& kind, const QJsonObject& json) {
    BillDraft draft;
    const QJsonValue header = json.value(QStringLiteral("header"));
    if (!header.isObject()) fault(QStringLiteral("header"), QStringLiteral("缺少表头（应为对象）。"));
    draft.header = rowFromJson(tableOf(kind.headerTable), header.toObject(), QStringLiteral("header"));
    const QJsonValue lines = json.value(QStringLiteral("lines"));
    if (lines.isUndefined() || lines.isNull()) return draft;
    if (!lines.isArray()) fault(QStringLiteral("lines"), QStringLiteral("应为数组。"));
    if (!kind.hasLines() && !lines.toArray().isEmpty())
        fault(QStringLiteral("lines"), QStringLiteral("这类单据没有明细行。"));
    const QJsonArray array = lines.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("lines[%1]").arg(i);
        if (!array.at(i).isObject()) fault(where, QStringLiteral("应为对象。"));
        BillLine line;
        line.values = rowFromJson(tableOf(kind.lineTable), array.at(i).toObject(), where, &line.sh);
        draft.lines << line;
    }
    return draft;
}

BillDraft draftFromJson(const schema::BillKind& kind, const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw BillJsonError(QStringLiteral("单据文件不是有效的 JSON（第 %1 个字节处）：%2")
                                .arg(error.offset)
                                .arg(error.errorString()));
    if (!doc.isObject()) throw BillJsonError(QStringLiteral("单据文件的最外层应为对象。"));
    return draftFromJson(kind, doc.object());
}

}  // namespace zv::bills
