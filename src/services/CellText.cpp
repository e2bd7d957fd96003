/*
 * Turns a cell value into list text by its meta type, testing Money before anything else. Bool,
 * date and time values go through the shared date and time helpers. Floating and whole numbers
 * pass through Money::parse whenever a column pattern is given, so that Money::format can lay them
 * out. Any other type falls back to QVariant::toString. isNumberCell and formatCell share one
 * whole-number type test.
 */
#include "services/CellText.h"

#include "services/Common.h"
#include "services/Money.h"

#include <QDateTime>

#include <cmath>

namespace zv {

namespace {

// The integer meta types; character types such as QMetaType::Char are not among them, so they
// count as no number.
bool isWholeNumber(int typeId) {
    switch (typeId) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool isNumberCell(const QVariant& v) {
    const int id = v.typeId();
    return isWholeNumber(id) || id == QMetaType::Double || id == QMetaType::Float ||
           v.metaType() == QMetaType::fromType<Money>();
}

QString formatCell(const QVariant& value, const QString& pattern) {
    // An invalid or null value gives empty text before its type is looked at.
    if (!value.isValid() || value.isNull()) return {};
    if (value.metaType() == QMetaType::fromType<Money>()) {
        const Money m = value.value<Money>();
        return pattern.isEmpty() ? m.toString() : m.format(pattern);
    }
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        case QMetaType::QDate:
            return DateText(value.toDate());
        case QMetaType::QTime:
            return TimeText(value.toTime());
        case QMetaType::QDateTime:
            return DateTimeText(value.toDateTime());
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            // 1.5 becomes "1.50000000", which "0.00" formats as "1.50"; NaN, infinities and texts
            // parse rejects fall back to 15 significant digits.
            if (!pattern.isEmpty() && std::isfinite(d)) {
                if (const auto m = Money::parse(QString::number(d, 'f', 8))) return m->format(pattern);
            }
            return QString::number(d, 'g', 15);
        }
        default:
            break;
    }
    if (isWholeNumber(value.typeId())) {
        if (!pattern.isEmpty()) {
            // Whole numbers take the pattern the same way: 12 becomes Money 12, then "0.00"
            // formats it.
            if (const auto m = Money::parse(value.toString())) return m->format(pattern);
        }
        return value.toString();
    }
    return value.toString();
}

}  // namespace zv
