#pragma once

#include "catalogue/report_catalogue.h"

#include <QDate>

// A catalogue entry's terms as the reports directory holds them: days after the period's end,
// with the year-end term ("25.03") counted in days from 31 December of the reporting year.
namespace report_terms {

// The directory's "no special term" (NULL in the database).
inline constexpr int kNotSet = -1000;

struct Terms {
    int dayAction = 0;
    int dayAction12 = kNotSet;
    QDate yearEndDate;      // the year-end deadline the days give for the reporting year
    bool shortened = false; // the day count did not fit the directory and was cut to its limit

    bool operator==(const Terms& other) const {
        return dayAction == other.dayAction && dayAction12 == other.dayAction12;
    }
};

// Days from 31 December of reportingYear to the day in the next year: 25.03 gives 84 when the
// next year is a common year and 85 when it is a leap year (its February has 29 days).
int yearEndDays(const report_catalogue::DayOfYear& day, int reportingYear);

// The entry's terms for the reports of reportingYear. A count above the directory's limit
// (30 April in a leap year is 121 days) is cut to the limit: a day early, never late.
Terms termsFor(const report_catalogue::Entry& entry, int reportingYear);

// The reporting year whose year-end reports are filed next: the previous year until the end of
// April (the latest year-end term), the current year after that.
int defaultReportingYear(const QDate& today);

// "25 дн.; за год 84 дн." style texts of terms as stored.
QString storedTermsText(int cycling, int dayAction, int dayAction12);

} // namespace report_terms
