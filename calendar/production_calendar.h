#pragma once

#include "core/text_error.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <stdexcept>

// The official production calendar as the government publishes it each year: which days are
// days off, which weekend days are worked, which days are shortened. Two published files are
// read, told apart by their content: the XML calendar (<calendar year="..."> with <days>) and
// the CSV of the open-data portal (a header "Год/Месяц,Январь,...", one row per year).
namespace production_calendar {

// Anything larger is not a production calendar; it is refused before it is read.
inline constexpr qint64 kMaxFileBytes = 2 * 1024 * 1024;

enum class FileFormat { Xml, Csv };

// A day whose status the file states. Days the file leaves out follow the normal week.
struct DayMark {
    bool dayOff = false;    // no work that day
    bool shortened = false; // a working day one hour shorter (before a holiday)
    bool moved = false;     // a day off moved here from a weekend, or a weekend day worked
    QString title;          // the holiday's name where the file gives one
};

// One year of the calendar: every day of the year with its status.
class Year {
public:
    explicit Year(int year = 0) : m_year(year) {}
    int year() const { return m_year; }

    // Days off from Monday to Friday and worked Saturdays and Sundays are what the file
    // changes; the rest is the normal week.
    bool isDayOff(const QDate& date) const;
    const DayMark* mark(const QDate& date) const;
    void setMark(const QDate& date, const DayMark& mark) { m_marks.insert(date, mark); }
    // In the CSV format every day off is listed, so a weekend day left out is worked.
    void setListsEveryDayOff(bool every) { m_listsEveryDayOff = every; }

private:
    int m_year;
    bool m_listsEveryDayOff = false;
    QMap<QDate, DayMark> m_marks;
};

struct Calendar {
    FileFormat format = FileFormat::Xml;
    QMap<int, Year> years;
};

// A file that is not a production calendar or is damaged; the Russian text names the line or
// element at fault.
class FileError : public TextError {
public:
    using TextError::TextError;
};

// Reads the whole file (UTF-8 with or without a byte-order mark, or Windows-1251; any line
// ends). Throws FileError.
Calendar parse(const QByteArray& bytes);
// Reads the file at path, refusing one that is empty, missing or too large. Throws FileError.
Calendar readFile(const QString& path);

// The year of the calendar, or FileError naming the years the file holds.
const Year& yearOf(const Calendar& calendar, int year);

// Russian genitive month name: "января", "февраля", ...
QString monthGenitive(int month);

} // namespace production_calendar
