#include "services/Pinyin.h"

#include "services/Gbk.h"
#include "services/PinyinTable.h"

namespace zv {

namespace {

bool isAsciiAlnum(uchar c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char asciiUpper(uchar c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
}

// Row 0xA2: small Roman numerals, numbers with a full stop, in brackets and in circles, bracketed
// ideographic numbers and Roman numerals, each as its number.
QString rowA2(uchar trail) {
    struct Run {
        uchar first, last;
    };
    static constexpr Run runs[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8},
                                   {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    for (const Run& r : runs)
        if (trail >= r.first && trail <= r.last) return QString::number(trail - r.first + 1);
    return {};
}

// Row 0xA6: the Greek capitals at A1-B8 and the small letters at C1-D8, letter for letter.
const char* rowA6(uchar trail) {
    static constexpr const char* greek[] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I",  "K",  "L",  "M",
                                            "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O"};
    if (trail >= 0xA1 && trail <= 0xB8) return greek[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8) return greek[trail - 0xC1];
    return nullptr;
}

// The syllable number of a double-byte code; 0 without a reading or outside the index.
int syllableOf(uchar lead, uchar trail) {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return 0;
    return pinyin::kReadingIndex[(lead - 0x81) * pinyin::kTrailsPerLead + (trail - 0x40)];
}

}  // namespace

QString PinyinCode(const QString& text, int flags, int maxLength) {
    if (flags < 0 || maxLength <= 0) return {};
    return PinyinCodeOfGbk(toGbk(text), flags, maxLength);
}

QString PinyinCodeOfGbk(const QByteArray& gbk, int flags, int maxLength) {
    if (flags < 0 || maxLength <= 0) return {};
    const bool whole = flags & kPinyinWholeSyllables;
    const bool markUnknown = flags & kPinyinMarkUnknown;
    const bool keepAll = flags & kPinyinKeepAll;
    const QString unknown = markUnknown ? QStringLiteral("?") : QString();

    QString result;
    const qsizetype n = gbk.size();
    qsizetype i = 0;
    while (i < n && result.size() < maxLength) {
        const uchar b1 = uchar(gbk.at(i));
        const uchar b2 = i + 1 < n ? uchar(gbk.at(i + 1)) : 0;
        if (b1 < 0x81 || b2 < 0x40) {
            // A single-byte character: ASCII, 0x80 (the euro sign) or a lead byte without its trail.
            if (b1 < 0x80 && (keepAll || isAsciiAlnum(b1)))
                result += QLatin1Char(asciiUpper(b1));
            else if (b1 >= 0x80 && keepAll)
                result += fromGbk(QByteArray(1, char(b1)));
            ++i;
            continue;
        }
        if (b2 == 0xFF || b2 == 0x7F) {
            result += unknown;  // no valid trail byte in any row
        } else if (b1 == 0xA2) {
            result += b2 >= 0xA1 ? rowA2(b2) : unknown;
        } else if (b1 == 0xA3) {
            // Full-width ASCII: its ASCII character, a small letter staying small.
            if (b2 >= 0xA1) {
                const uchar c = uchar(b2 - 0x80);
                if (keepAll || isAsciiAlnum(c)) result += QLatin1Char(char(c));
            } else {
                result += unknown;
            }
        } else if (b1 == 0xA6 && rowA6(b2)) {
            result += QLatin1String(rowA6(b2));
        } else if (const int s = syllableOf(b1, b2); s > 0) {
            const QString syllable = QString::fromLatin1(pinyin::kSyllables[s]).toUpper();
            result += whole ? syllable : syllable.left(1);
        } else {
            result += unknown;
        }
        i += 2;
    }
    return result.left(maxLength);
}

}  // namespace zv
