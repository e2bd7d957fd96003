/*
 * Turns a day into the month or year around it, and turns each quick-choice text of a report
 * window into a date period. periodChoices gives the texts for each kind. periodOf first checks a
 * text against that same list, then works out its period from today. 上月 and 下月 are the exception:
 * they step from the month of the current end.
 */
#include "reports/Periods.h"

namespace zv::reports {

Period monthOf(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    // The last day is the day before the next month's first, so 2024-02-10 gives 2024-02-01 to
    // 2024-02-29 with no table of month lengths.
    return {first, first.addMonths(1).addDays(-1)};
}

Period yearOf(const QDate& day) {
    return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

Period defaultPeriod(const Report& report, const QDate& today) {
    return report.yearByDefault ? yearOf(today) : monthOf(today);
}

QStringList periodChoices(PeriodChoices kind) {
    switch (kind) {
        case PeriodChoices::Months:
            return {QStringLiteral("本月"),   QStringLiteral("上月"),  QStringLiteral("下月"),
                    QStringLiteral("近2月"),  QStringLiteral("近6月"), QStringLiteral("今年"),
                    QStringLiteral("上半年"), QStringLiteral("下半年")};
        case PeriodChoices::Years: {
            QStringList out{QStringLiteral("今年"), QStringLiteral("去年")};
            // Adds 近2年 up to 近10年: nine entries after the two fixed ones, eleven in all.
            for (int n = 2; n <= 10; ++n) out << QStringLiteral("近%1年").arg(n);
            return out;
        }
        case PeriodChoices::Quick:
            return {QStringLiteral("统计今日利润"), QStringLiteral("统计本月利润"),
                    QStringLiteral("统计今年利润")};
        case PeriodChoices::None:
            break;
    }
    return {};
}

std::optional<Period> periodOf(PeriodChoices kind, const QString& choice, const QDate& today,
                               const QDate& currentEnd) {
    // After this check every text below is one of the listed choices, so each kind's last return
    // stands for the one choice left (统计今年利润 here, 下半年 at the end).
    if (!periodChoices(kind).contains(choice)) return std::nullopt;
    const int year = today.year();
    if (kind == PeriodChoices::Quick) {
        if (choice == QStringLiteral("统计今日利润")) return Period{today, today};
        if (choice == QStringLiteral("统计本月利润")) return monthOf(today);
        return yearOf(today);
    }
    if (kind == PeriodChoices::Years) {
        if (choice == QStringLiteral("今年")) return yearOf(today);
        if (choice == QStringLiteral("去年")) return yearOf(today.addYears(-1));
        // Strips both characters to leave the count: 近3年 in 2024 gives n = 3, so the period runs
        // from 2022-01-01 to 2024-12-31.
        const int n = QString(choice).remove(QStringLiteral("近")).remove(QStringLiteral("年")).toInt();
        return Period{QDate(year - (n - 1), 1, 1), QDate(year, 12, 31)};
    }
    // An invalid current end falls back to today, so the first step works before any period is
    // set.
    const QDate end = currentEnd.isValid() ? currentEnd : today;
    if (choice == QStringLiteral("本月")) return monthOf(today);
    // Stepping from the first of the month means addMonths never has to clamp a day: an end of
    // 2024-03-31 goes to 2024-03-01, then 2024-02-01, giving all of February.
    if (choice == QStringLiteral("上月")) return monthOf(QDate(end.year(), end.month(), 1).addMonths(-1));
    if (choice == QStringLiteral("下月")) return monthOf(QDate(end.year(), end.month(), 1).addMonths(1));
    if (choice == QStringLiteral("近2月"))
        return Period{QDate(year, today.month(), 1).addMonths(-1), monthOf(today).second};
    if (choice == QStringLiteral("近6月"))
        return Period{QDate(year, today.month(), 1).addMonths(-5), monthOf(today).second};
    if (choice == QStringLiteral("今年")) return yearOf(today);
    if (choice == QStringLiteral("上半年")) return Period{QDate(year, 1, 1), QDate(year, 6, 30)};
    // The second half of the year begins on 1 July, as the bill lists count it.
    return Period{QDate(year, 7, 1), QDate(year, 12, 31)};
}

}  // namespace zv::reports
