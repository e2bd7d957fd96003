/*
 * Turns the year and month list items into half-open date periods and back. yearItemPeriod and
 * monthItemPeriod build a period from an item, today and the period already shown. selectionOf
 * works the other way: it finds which items name a shown period, so both lists can be set again
 * after a refresh.
 */
#include "bills/ListPeriod.h"

namespace zv::bills {

namespace {

ListPeriod wholeYear(int year) {
    // The end is 1 January of the next year, which makes the period half-open: wholeYear(2024) is
    // [2024-01-01, 2025-01-01).
    return {QDate(year, 1, 1), QDate(year + 1, 1, 1)};
}

// Months first..last (1-based, inclusive) of a year.
ListPeriod months(int year, int first, int last) {
    // Adding one month to the first of the last month gives the exclusive end, and
    // QDate::addMonths rolls the year: months(2024, 7, 12) is [2024-07-01, 2025-01-01).
    return {QDate(year, first, 1), QDate(year, last, 1).addMonths(1)};
}

}  // namespace

QStringList yearItemTexts() {
    return {QStringLiteral("上一年"), QStringLiteral("下一年"), QStringLiteral("前年"),
            QStringLiteral("去年"), QStringLiteral("今年")};
}

QStringList monthItemTexts() {
    QStringList out;
    // Items 0..11 are the months, in the same order monthItemPeriod indexes with item + 1.
    for (int m = 1; m <= 12; ++m) out << QString::number(m) + QStringLiteral("月份");
    out << QStringLiteral("全年") << QStringLiteral("上半年") << QStringLiteral("下半年");
    return out;
}

ListPeriod monthOf(const QDate& day) {
    return months(day.year(), day.month(), day.month());
}

ListPeriod yearItemPeriod(YearItem item, const QDate& today, const ListPeriod& shown) {
    switch (item) {
        case YearItem::Previous:
            // Previous and Next step from the shown period's start, so repeated presses keep
            // moving. If the shown period starts 2022-03-01, Previous gives all of 2021.
            return wholeYear(shown.from.year() - 1);
        case YearItem::Next:
            return wholeYear(shown.from.year() + 1);
        case YearItem::YearBeforeLast:
            return wholeYear(today.year() - 2);
        case YearItem::LastYear:
            return wholeYear(today.year() - 1);
        case YearItem::ThisYear:
            break;
    }
    // ThisYear, and any value outside the enum, fall through to today's year.
    return wholeYear(today.year());
}

ListPeriod monthItemPeriod(int item, const ListPeriod& shown) {
    const int year = shown.from.year();
    // Indices 0..11 are single months: item 4 in 2024 gives [2024-05-01, 2024-06-01).
    if (item >= 0 && item < 12) return months(year, item + 1, item + 1);
    switch (static_cast<MonthItem>(item)) {
        case MonthItem::FirstHalf:
            return months(year, 1, 6);
        case MonthItem::SecondHalf:
            return months(year, 7, 12);
        case MonthItem::Whole:
            break;
    }
    // Whole, and any index outside 0..14, gives the whole year.
    return wholeYear(year);
}

ListSelection selectionOf(const ListPeriod& shown, const QDate& today) {
    ListSelection s;
    // When either date is invalid, both items stay -1.
    if (!shown.from.isValid() || !shown.until.isValid()) return s;
    const int year = shown.from.year();
    if (year == today.year())
        s.yearItem = int(YearItem::ThisYear);
    else if (year == today.year() - 1)
        s.yearItem = int(YearItem::LastYear);
    else if (year == today.year() - 2)
        s.yearItem = int(YearItem::YearBeforeLast);
    // The probe only carries the year, because monthItemPeriod reads nothing but from.year().
    const ListPeriod probe{QDate(year, 1, 1), QDate(year, 1, 1)};
    // The 15 periods are all different, so at most one item matches. [2024-01-01, 2024-07-01)
    // matches item 13.
    for (int i = 0; i < kMonthItems; ++i)
        if (monthItemPeriod(i, probe) == shown) s.monthItem = i;
    return s;
}

}  // namespace zv::bills
