/*
 * Holds the program's text helpers: fixed-format date and time texts, amounts with symbol and
 * separators or in capital numerals, pieces of list texts split by ")", numbers written in short
 * form, version strings, GBK base64, and checks on addresses, characters and file modes. Both
 * amount texts start from Money::format and then rework its digit string. Both base64 functions go
 * through the Gbk conversions.
 */
#include "services/Common.h"

#include "Version.h"
#include "services/Gbk.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cmath>
#include <stdexcept>

#include <sys/stat.h>

namespace zv {

QString MoneyToCapital(Money amount) {
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // Unit of the digit at position p, stored at index p + 2. "十" after 亿 is what bills have always
    // printed there, so it stays.
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿十佰仟");

    // format() rounds half away from zero and never shows "-0.00".
    QString shown = amount.format(QStringLiteral("0.00"));
    const bool negative = shown.startsWith(u'-');
    if (negative) shown.remove(0, 1);
    // With the sign gone, the point's index is the count of whole digits: "1234.50" gives 4.
    const qsizetype wholeDigits = shown.indexOf(u'.');
    // The unit table covers twelve whole digits, i.e. up to 999999999999.99.
    if (wholeDigits > 12) throw MoneyError("金额超出大写金额的范围");

    QString out;
    int k = 0;
    // Walks from the last digit, the k-th from the right taking units[k]: in "123.45" the 5 gets
    // 分, the 4 角, the 3 元, the 2 拾 and the 1 佰. The point is skipped without using up a unit.
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        const QChar c = shown[i];
        if (c == u'.') continue;
        out.prepend(units[k]);
        out.prepend(numerals[c.unicode() - u'0']);
        ++k;
    }
    if (negative) out.prepend(u'负');
    return out;
}

QString DateText(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

QString TimeText(const QTime& time) {
    return time.isValid() ? time.toString(kTimeFormat) : QString();
}

QString DateTimeText(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return {};
    // Any date-time at exactly 00:00:00 shows as a date alone, a real midnight time as well.
    if (dateTime.time() == QTime(0, 0)) return dateTime.toString(kDateFormat);
    return dateTime.toString(kDateTimeFormat);
}

QString CurrencyText(Money amount, const QString& pattern) {
    QString digits = amount.format(pattern);
    const bool negative = digits.startsWith(u'-');
    if (negative) digits.remove(0, 1);
    qsizetype point = digits.indexOf(u'.');
    if (point < 0) point = digits.size();
    // Separators go in leftwards from the point, every three digits, and stop before index 0. For
    // "1234567.50" the point is at 7, so a comma goes in at 4 and then at 1, giving
    // "1,234,567.50". The sign was taken off first, so it never counts as a digit.
    for (qsizetype i = point - 3; i > 0; i -= 3) digits.insert(i, kThousandsSeparator);
    return (negative ? QStringLiteral("-") : QString()) + kCurrencySymbol + digits;
}

QDate EndOfMonthDate(const QDate& date) {
    if (!date.isValid()) return {};
    return QDate(date.year(), date.month(), date.daysInMonth());
}

bool IsDateText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // "M" and "d" take one or two digits, so "2015-3-12" and "2015-03-12" both pass.
    return QDate::fromString(t, QStringLiteral("yyyy-M-d")).isValid();
}

QString TextBefore(const QString& text, const QString& sep) {
    if (sep.isEmpty()) return {};
    const qsizetype at = text.indexOf(sep);
    return at < 0 ? QString() : text.left(at);
}

QString TextAfter(const QString& text, const QString& sep) {
    if (sep.isEmpty()) return {};
    const qsizetype at = text.indexOf(sep);
    // Only one character is skipped: TextAfter("a::b", "::") gives ":b".
    return at < 0 ? QString() : text.mid(at + 1);
}

int IdBeforeParen(const QString& text) {
    const qsizetype at = text.indexOf(u')');
    if (at < 0) return -1;
    bool ok = false;
    const int id = text.left(at).trimmed().toInt(&ok);
    // A text that starts with ")" leaves an empty part, which fails toInt and throws.
    if (!ok) throw std::invalid_argument(QStringLiteral("编号不是整数：%1").arg(text.left(at)).toStdString());
    return id;
}

QString MiddlePart(const QString& text) {
    const qsizetype first = text.indexOf(u')');
    if (first < 0) return {};
    const qsizetype second = text.indexOf(u')', first + 1);
    if (second < 0) return {};
    // For "7)工商银行)001" the first ")" is at 1 and the second at 6, giving mid(2, 4) = "工商银行".
    return text.mid(first + 1, second - first - 1);
}

QString LastPart(const QString& text) {
    const qsizetype first = text.indexOf(u')');
    if (first < 0) return {};
    const qsizetype second = text.indexOf(u')', first + 1);
    if (second < 0) return {};
    // Everything after the second ")" is kept, including any further ")".
    return text.mid(second + 1);
}

QString NumText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("0");
    // Money parsing is exact but rounds past four decimals; only use it when nothing is lost.
    const qsizetype point = t.indexOf(u'.');
    // "1.5000" has four decimals and goes through Money::parse; "1.23456" has five and takes the
    // double path.
    const bool fitsFourDecimals = point < 0 || t.size() - point - 1 <= Money::Decimals;
    if (fitsFourDecimals) {
        if (const auto m = Money::parse(t)) return m->toString();
    }
    bool ok = false;
    // The double path also covers exponents; non-numbers, NaN and infinities give "0".
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return QStringLiteral("0");
    if (v == 0) return QStringLiteral("0");  // also for "-0.0e0"
    return QString::number(v, 'g', 15);
}

// "+ 0" keeps these compiling should a version part ever be left empty.
QString GetVersionText() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ZV_VERSION_MAJOR + 0)
        .arg(ZV_VERSION_MINOR + 0)
        .arg(ZV_VERSION_PATCH + 0)
        .arg(ZV_VERSION_TWEAK + 0);
}

QString GetShortVersionText() {
    return QStringLiteral("%1.%2").arg(ZV_VERSION_MAJOR + 0).arg(ZV_VERSION_MINOR + 0);
}

QString EncodeBase64Text(const QString& text) {
    constexpr qsizetype lineLength = 76;
    const QByteArray encoded = toGbk(text).toBase64();
    QString out;
    out.reserve(encoded.size() + encoded.size() / lineLength * 2);
    for (qsizetype i = 0; i < encoded.size(); i += lineLength) {
        // A break goes before each line but the first, so the text never ends with one: 100
        // characters give 76, "\r\n", 24.
        if (i > 0) out += QStringLiteral("\r\n");
        out += QLatin1StringView(encoded.mid(i, lineLength));
    }
    return out;
}

QString DecodeBase64Text(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        // Whitespace, including the "\r\n" that EncodeBase64Text puts in, is dropped before
        // decoding.
        if (c.isSpace()) continue;
        // Anything outside Latin-1 is not base64; '?' is skipped by the decoder just the same.
        bytes.append(c.unicode() < 0x100 ? static_cast<char>(c.unicode()) : '?');
    }
    return fromGbk(QByteArray::fromBase64(bytes));
}

bool IsIPAddress(const QString& text) {
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty()) return false;
        int value = 0;
        for (QChar c : part) {
            if (c < u'0' || c > u'9') return false;
            value = qMin(value * 10 + (c.unicode() - u'0'), 256);  // capped: only "> 255" matters
        }
        if (value > 255 || (i == 0 && value == 0)) return false;
    }
    return true;
}

bool IsHiddenCharacter(char32_t c) {
    if (QChar::isNonCharacter(c)) return true;
    switch (QChar::category(c)) {
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_PrivateUse:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
            return true;
        default:
            return false;
    }
}

bool SetUsualFileMode(const QString& file) {
    // umask can only be read by setting it; set back at once.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    // 0666 without the umask bits: a umask of 022 gives 0644, read and write for the owner and
    // read for group and others.
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return QFile::setPermissions(file, p);
}

}  // namespace zv
