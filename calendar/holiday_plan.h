#pragma once

#include "calendar/production_calendar.h"
#include "store/holidays.h"

#include <QList>

// What importing a production calendar does to the yearless holidays directory: the rows it
// adds, the rows it removes and the rows that already say what the calendar says.
namespace holiday_plan {

inline constexpr int kNameLength = 64; // BUH_HOLIDAY.NAME

// The non-working public holidays of the Labour Code (1–8 January, 23 February, 8 March,
// 1 and 9 May, 12 June, 4 November): days off in every year whatever their weekday. A
// directory without a year must keep them even when they fall on a weekend in the imported
// year, or the next year's deadlines on them would not move.
bool isFixedHoliday(int day, int month);
// A holiday row (kind 0) on one of those days.
bool isFixedHoliday(const store::holidays::Record& row);

// Why the name of an added row is not the holiday's title as the file gives it.
enum class TitleChange {
    Cut,      // longer than the column: shortened, marked with an ellipsis
    Replaced, // holds characters Windows-1251 has not: a name of our own instead
};

struct TitleNote {
    int day = 0;
    int month = 0;
    TitleChange change = TitleChange::Cut;
    QString fileTitle; // the title in the file, whole
};

struct Plan {
    int year = 0;
    QList<store::holidays::Record> added;
    QList<store::holidays::Record> removed;
    QList<store::holidays::Record> kept;
    // For the added rows whose name is not the file's title whole; at most one per day.
    QList<TitleNote> titleNotes;

    bool changesNothing() const { return added.isEmpty() && removed.isEmpty(); }
    // The note of an added row, or nullptr.
    const TitleNote* titleNoteOf(const store::holidays::Record& row) const;
    int titleCount(TitleChange change) const;
};

// The calendar of the year as directory rows: the Labour Code's holidays whatever their
// weekday and every other day off from Monday to Friday are holidays (HOLIDAY_WORK 0), a
// worked Saturday or Sunday a working day (1); other days off on weekends and shortened days
// need no row. Rows are named after the holiday where the file names it.
QList<store::holidays::Record> rowsOf(const production_calendar::Year& year);

// Compares the rows with the directory as it is. A current row is kept when a new row has its
// day, month and kind (the first such row; a second one for the same day is removed). Names of
// added rows are unique, whatever the letter case, against every row that stays, and fit the
// column.
Plan plan(const production_calendar::Year& year, const QList<store::holidays::Record>& current);

// The years the schedule of currentYear reaches (its deadlines run into the first months of
// the next year) that come after every year of the file: their moved days off are not known
// yet, and until the next import the chosen year's moves stand for them.
QList<int> unknownYears(const production_calendar::Calendar& calendar, int currentYear);
// The preview's note on those years; empty when there are none.
QString unknownYearsNote(const QList<int>& years);

// "01.05 Праздничный день" style texts for lists and the command-line tool.
QString dayText(const store::holidays::Record& row);
QString kindText(const QVariant& kind);
// The kind of a row the directory will hold after the import: the Labour Code's holidays say
// that they stay for every year.
QString keptKindText(const store::holidays::Record& row);

} // namespace holiday_plan
