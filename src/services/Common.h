#pragma once

#include "services/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace zv {

// Process-wide formats: dates, times, the currency symbol and the thousands separator. They are the
// program's own and do not follow the desktop's regional settings.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimeFormat = QStringLiteral("HH:mm:ss");
inline const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString kCurrencySymbol = QStringLiteral("￥");
inline const QChar kThousandsSeparator = u',';
inline const QString kAppTitle = QStringLiteral("Zorvan管家创业版");
// The maker's web address (messages, the export dialog's title).
inline const QString kMakerWebAddress = QStringLiteral("www.zorvan.cn");

// A date as shown ("2015-03-12"), a time ("08:05:09"), a date-time ("2015-03-12 08:05:09"); a
// date-time at midnight is a date (bill dates carry no time of day) and shows as one. Empty when
// invalid.
QString DateText(const QDate& date);
QString TimeText(const QTime& time);
QString DateTimeText(const QDateTime& dateTime);

// An amount with the currency symbol and thousands separators, in the display pattern (see
// Money::format): "￥1,234,567.50", "-￥12.00".
QString CurrencyText(Money amount, const QString& pattern = QStringLiteral("0.00"));

// Chinese capital numerals for printed bills, e.g. 123.45 -> 壹佰贰拾叁元肆角伍分. The amount is rounded
// to two decimals (half away from zero) and every digit is written with its unit, zeros included.
// Throws MoneyError when the whole part needs more than twelve digits.
QString MoneyToCapital(Money amount);

// Last day of the date's month.
QDate EndOfMonthDate(const QDate& date);

// True when the trimmed text is a valid date written as yyyy-MM-dd (one-digit month and day accepted).
bool IsDateText(const QString& text);

// Helpers for list texts such as "K00003)某某商贸" or "7)工商银行)001".
// Part before the first occurrence of sep; empty when sep does not occur.
QString TextBefore(const QString& text, const QString& sep);
// Everything after the first character of sep's first occurrence; empty when sep does not occur.
QString TextAfter(const QString& text, const QString& sep);
// The integer before the first ")"; -1 when there is no ")". Throws std::invalid_argument when that
// part is not an integer.
int IdBeforeParen(const QString& text);
// Text between the first and the second ")"; empty when either is missing.
QString MiddlePart(const QString& text);
// Text after the second ")"; empty when either ")" is missing.
QString LastPart(const QString& text);

// The number in the text written back in its shortest form ("1.50" -> "1.5", "1e3" -> "1000");
// "0" for empty text or text that is not a number.
QString NumText(const QString& text);

// This program's version: "major.minor.release.build" and "major.minor".
QString GetVersionText();
QString GetShortVersionText();

// Base64 of the text's GBK bytes, a line break ("\r\n") after every 76 output characters.
QString EncodeBase64Text(const QString& text);
// Reverse of EncodeBase64Text. Whitespace is ignored and invalid input decodes as far as it can;
// never throws.
QString DecodeBase64Text(const QString& text);

// True for a dotted IPv4 address "a.b.c.d" with parts 0..255 written in digits, a not 0.
bool IsIPAddress(const QString& text);

// True for a character that is not seen as itself or that changes the direction of the text around
// it: format characters (bidirectional controls, zero-width characters, the byte order mark), line and
// paragraph separators, private-use characters, unpaired surrogate halves, unassigned code points and
// non-characters. Control characters are the caller's to judge.
bool IsHiddenCharacter(char32_t c);

// Gives a file written under a private temporary name (mode 0600) the mode a new file gets under the
// user's umask, before it takes its final name, so that colleagues can read what was exported to a
// shared folder as they read any other file there. False when the mode cannot be set.
bool SetUsualFileMode(const QString& file);

}  // namespace zv
