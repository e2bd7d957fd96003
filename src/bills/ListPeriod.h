#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace zv::bills {

// The period a bill list shows: [from, until), every bill dated on or after the first day's 00:00 and
// before the day after the last day's 00:00, so that a bill stored with a time of day late on the last
// day is still inside and one on the next period's first day is not.
struct ListPeriod {
    QDate from;
    QDate until;

    QDate lastDay() const { return until.addDays(-1); }
    bool contains(const QDate& day) const { return day >= from && day < until; }
    bool operator==(const ListPeriod&) const = default;
};

// The items of the year list, in the order shown.
enum class YearItem { Previous, Next, YearBeforeLast, LastYear, ThisYear };
// The items of the month list: the twelve months (January = 0), then the whole year and its halves.
enum class MonthItem { Whole = 12, FirstHalf = 13, SecondHalf = 14 };
constexpr int kMonthItems = 15;

// "上一年", "下一年", "前年", "去年", "今年".
QStringList yearItemTexts();
// "1月份" … "12月份", "全年", "上半年", "下半年".
QStringList monthItemTexts();

// The whole calendar month of `day`: what a list opens on and what 刷新 returns to.
ListPeriod monthOf(const QDate& day);
// The whole year of a year item. "今年", "去年" and "前年" count from today; "上一年" and "下一年" step
// from the year the shown period starts in.
ListPeriod yearItemPeriod(YearItem item, const QDate& today, const ListPeriod& shown);
// The period of a month item (0..14) in the year the shown period starts in. The second half runs from
// 1 July, so that June lies in the first half only.
ListPeriod monthItemPeriod(int item, const ListPeriod& shown);

// Which items the two lists show as selected for a period (-1: none), so that after a refresh the lists
// name the period actually shown: the year item of its year when that is this year, last year or the
// year before (others have no fixed item), and the month item when the period is exactly a month, the
// whole year or one of its halves.
struct ListSelection {
    int yearItem = -1;
    int monthItem = -1;
    bool operator==(const ListSelection&) const = default;
};
ListSelection selectionOf(const ListPeriod& shown, const QDate& today);

}  // namespace zv::bills
