#pragma once

#include "reports/Report.h"

#include <QDate>
#include <QStringList>

#include <optional>
#include <utility>

namespace zv::reports {

using Period = std::pair<QDate, QDate>;  // both days included

// The current month and the current year of a day.
Period monthOf(const QDate& day);
Period yearOf(const QDate& day);
// The period a report opens with: the current month, or the current year where the report says so.
Period defaultPeriod(const Report& report, const QDate& today);

// The quick choices a report offers, in their order, the first being the start value.
QStringList periodChoices(PeriodChoices kind);
// The period of a choice, counted from today; "上月" and "下月" step from the month of the period's
// current end. nullopt for a text that is no choice of that kind.
std::optional<Period> periodOf(PeriodChoices kind, const QString& choice, const QDate& today,
                               const QDate& currentEnd);

}  // namespace zv::reports
