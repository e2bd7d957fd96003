#pragma once

#include <QByteArray>
#include <QString>

namespace zv {

// Flags of PinyinCode, to be combined.
inline constexpr int kPinyinWholeSyllables = 1;  // whole syllables instead of initials
inline constexpr int kPinyinMarkUnknown = 2;     // "?" for a double-byte character without a reading
inline constexpr int kPinyinKeepAll = 4;         // keep every single-byte and full-width character

// The mnemonic code of a name: the text in GBK, each ideograph replaced by the initial of its Mandarin
// reading in upper case (商品资料 -> "SPZL"), ASCII letters upper-cased, digits kept, other characters
// dropped; full-width ASCII becomes its ASCII character (not upper-cased), circled and bracketed numbers
// and Roman numerals their number, Greek letters their Latin transcription in upper case. Negative flags
// give an empty text. The result is cut to maxLength characters.
QString PinyinCode(const QString& text, int flags, int maxLength);
// The same over text already in GBK. Malformed bytes are read safely: a lead byte at the end or before
// a byte below 0x40 is a single-byte character (kept only with kPinyinKeepAll, as "?"); a pair whose
// trail byte is 0x7F or 0xFF, or whose lead byte is 0xFF, is a character without a reading.
QString PinyinCodeOfGbk(const QByteArray& gbk, int flags, int maxLength);

}  // namespace zv
