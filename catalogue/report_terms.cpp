/*
 * Converts a catalogue entry's deadlines into the two day counts the directory stores. The
 * year-end term is counted from 31 December of the reporting year and capped at kMaxDays.
 */
#include "catalogue/report_terms.h"

#include <algorithm>

namespace report_terms {

int yearEndDays(const report_catalogue::DayOfYear& day, int reportingYear) {
    const QDate end(reportingYear, 12, 31);
    return static_cast<int>(end.daysTo(QDate(reportingYear + 1, day.month, day.day)));
}

Terms termsFor(const report_catalogue::Entry& entry, int reportingYear) {
    Terms terms;
    int yearEnd = kNotSet;
    if (entry.yearEnd) {
        yearEnd = yearEndDays(*entry.yearEnd, reportingYear);
        if (yearEnd > report_catalogue::kMaxDays) {
            yearEnd = report_catalogue::kMaxDays;
            terms.shortened = true;
        }
        // Example: 25.03 after 2023 gives 85 days, because 2024 is a leap year, and the date
        // 25.03.2024.
        terms.yearEndDate = QDate(reportingYear, 12, 31).addDays(yearEnd);
    }
    // A yearly report's only term is the year-end one. Monthly and quarterly reports keep their
    // own days and carry the year-end term as the special term.
    if (entry.cycling == 2) {
        terms.dayAction = yearEnd;
    } else {
        terms.dayAction = entry.days.value_or(0);
        terms.dayAction12 = yearEnd;
    }
    return terms;
}

int defaultReportingYear(const QDate& today) {
    return today.month() <= 4 ? today.year() - 1 : today.year();
}

QString storedTermsText(int cycling, int dayAction, int dayAction12) {
    if (cycling == 2 || dayAction12 == kNotSet)
        return QStringLiteral("%1 дн.").arg(dayAction);
    return QStringLiteral("%1 дн.; за год %2 дн.").arg(dayAction).arg(dayAction12);
}

} // namespace report_terms
