#pragma once

#include "calendar/production_calendar.h"
#include "store/holidays.h"

#include <QList>

// What importing a production calendar does to the yearless holidays directory: the rows it
// adds, the rows it removes and the rows that already say what the calendar says.
namespace holiday_plan {

inline constexpr int kNameLength = 64; // BUH_HOLIDAY.NAME

struct Plan {
    int year = 0;
    QList<store::holidays::Record> added;
    QList<store::holidays::Record> removed;
    QList<store::holidays::Record> kept;

    bool changesNothing() const { return added.isEmpty() && removed.isEmpty(); }
};

// The calendar of the year as directory rows: a day off from Monday to Friday is a holiday
// (HOLIDAY_WORK 0), a worked Saturday or Sunday a working day (1); days off on weekends and
// shortened days need no row. Rows are named after the holiday where the file names it.
QList<store::holidays::Record> rowsOf(const production_calendar::Year& year);

// Compares the rows with the directory as it is. A current row is kept when a new row has its
// day, month and kind (the first such row; a second one for the same day is removed). Names of
// added rows are unique, whatever the letter case, against every row that stays, and fit the
// column.
Plan plan(const production_calendar::Year& year, const QList<store::holidays::Record>& current);

// "01.05 Праздничный день" style texts for lists and the command-line tool.
QString dayText(const store::holidays::Record& row);
QString kindText(const QVariant& kind);

} // namespace holiday_plan
