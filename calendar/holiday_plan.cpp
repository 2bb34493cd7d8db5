/*
 * Turns one year of the production calendar into rows of the yearless holidays directory and
 * compares them with the rows already there. wantedRows walks every date of the year, drafts a
 * holiday row for each Labour Code holiday and each weekday off and a working row for each worked
 * weekend day, then names each draft. plan matches current rows to wanted rows by day, month and
 * kind, keeps the matched rows, removes the rest, and adds the unmatched wanted rows under names
 * made unique against the rows that stay. Every name passes through fitted, which keeps it within
 * kNameLength.
 */
#include "calendar/holiday_plan.h"

#include "core/win1251.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace holiday_plan {
namespace {

using production_calendar::DayMark;
using store::holidays::Record;

// Values of a row's kind column: 0 for a holiday, 1 for a worked weekend day.
constexpr int kHoliday = 0;
constexpr int kWorkingWeekend = 1;

// The public holidays of the Labour Code by name, also for files that name no holiday (the CSV
// format); empty for any other day.
QString labourCodeHoliday(int day, int month) {
    // 7 January is tested before the 1 to 8 range so that it gets its own name rather than the
    // range's name.
    if (month == 1 && day == 7)
        return QStringLiteral("Рождество Христово");
    if (month == 1 && day >= 1 && day <= 8)
        return QStringLiteral("Новогодние каникулы");
    if (month == 2 && day == 23)
        return QStringLiteral("День защитника Отечества");
    if (month == 3 && day == 8)
        return QStringLiteral("Международный женский день");
    if (month == 5 && day == 1)
        return QStringLiteral("Праздник Весны и Труда");
    if (month == 5 && day == 9)
        return QStringLiteral("День Победы");
    if (month == 6 && day == 12)
        return QStringLiteral("День России");
    if (month == 11 && day == 4)
        return QStringLiteral("День народного единства");
    return QString();
}

// A day's row before its final name. base is the name without a date; generic marks a name that
// always gets the date suffix.
struct Draft {
    QDate date;
    int kind = kHoliday;
    QString base;
    bool generic = false;  // a made-up name that says nothing without its date
    QString fileTitle;     // the holiday's title in the file, when it gives one
    bool replaced = false; // the file's title could not be stored; base is ours
};

// A worked weekend day always gets a generic weekday name; in Qt's numbering 6 is Saturday. A
// holiday uses the file's title if it fits Windows-1251, otherwise the Labour Code name, otherwise
// a generic name that tells a moved day off from a plain one.
Draft draftOf(const QDate& date, int kind, const DayMark* mark) {
    Draft draft{date, kind, QString(), false, QString(), false};
    if (kind == kWorkingWeekend) {
        draft.base = date.dayOfWeek() == 6 ? QStringLiteral("Рабочая суббота")
                                           : QStringLiteral("Рабочее воскресенье");
        draft.generic = true;
        return draft;
    }
    if (mark)
        draft.fileTitle = mark->title;
    // A title the database cannot hold is left for a name of our own.
    if (!draft.fileTitle.isEmpty()) {
        if (win1251::fits(draft.fileTitle))
            draft.base = draft.fileTitle;
        else
            draft.replaced = true;
    }
    if (draft.base.isEmpty())
        draft.base = labourCodeHoliday(date.day(), date.month());
    if (draft.base.isEmpty()) {
        draft.base = mark && mark->moved ? QStringLiteral("Перенесённый выходной день")
                                         : QStringLiteral("Нерабочий день");
        draft.generic = true;
    }
    return draft;
}

// A row the calendar wants, with where its name came from.
struct Wanted {
    Record row;
    QString fileTitle;
    bool replaced = false;
};

// Builds ", " followed by the day number and production_calendar's genitive month name. It is
// appended to names that need their date.
QString dateSuffix(const QDate& date) {
    return QStringLiteral(", %1 %2")
        .arg(date.day())
        .arg(production_calendar::monthGenitive(date.month()));
}

// base + suffix within the column: the base gives way, marked with an ellipsis.
QString fitted(const QString& base, const QString& suffix) {
    // Example with kNameLength 64: a 70-character base and a 10-character suffix leave room = 64 -
    // 10 - 1 = 53. The result is the first 53 characters of the base, trimmed, then an ellipsis
    // and the suffix, at most 64 characters.
    if (base.size() + suffix.size() <= kNameLength)
        return base + suffix;
    const int room = kNameLength - static_cast<int>(suffix.size()) - 1;
    return base.left(room).trimmed() + QChar(0x2026) + suffix;
}

// A row whose kind is null or not a number never matches. The other row's kind is read without
// that check, so the other row must be a wanted row.
bool sameDay(const Record& row, const Record& other) {
    bool ok = false;
    const int kind = row.kind.isNull() ? -1 : row.kind.toInt(&ok);
    return ok && row.day == other.day && row.month == other.month && kind == other.kind.toInt();
}

QList<Wanted> wantedRows(const production_calendar::Year& year) {
    QList<Draft> drafts;
    // A day gets a row when it is a Labour Code holiday, whatever its weekday, or a weekday off; a
    // worked Saturday or Sunday gets a working row. Plain weekends and working weekdays get none.
    for (QDate date(year.year(), 1, 1); date.year() == year.year(); date = date.addDays(1)) {
        const bool weekend = date.dayOfWeek() >= 6;
        const bool dayOff = year.isDayOff(date);
        if (isFixedHoliday(date.day(), date.month()) || (!weekend && dayOff))
            drafts.append(draftOf(date, kHoliday, year.mark(date)));
        else if (weekend && !dayOff)
            drafts.append(draftOf(date, kWorkingWeekend, year.mark(date)));
    }
    // Bases are counted regardless of case. Example: when the file gives no titles, 1 to 6 and 8
    // January share the Labour Code base, so each gets its date suffix, while 7 January has a
    // unique base and stays bare.
    QHash<QString, int> uses;
    for (const Draft& d : drafts)
        ++uses[d.base.toUpper()];
    QList<Wanted> rows;
    for (const Draft& d : drafts) {
        Wanted wanted;
        wanted.row.day = d.date.day();
        wanted.row.month = d.date.month();
        wanted.row.kind = d.kind;
        wanted.row.name = d.generic || uses.value(d.base.toUpper()) > 1
                              ? fitted(d.base, dateSuffix(d.date))
                              : fitted(d.base, QString());
        wanted.fileTitle = d.fileTitle;
        wanted.replaced = d.replaced;
        rows.append(wanted);
    }
    return rows;
}

// Why the final name of the row is not the file's title, if it is not.
std::optional<TitleNote> titleNoteOf(const Wanted& wanted) {
    if (wanted.fileTitle.isEmpty())
        return std::nullopt;
    TitleNote note{wanted.row.day, wanted.row.month, TitleChange::Replaced, wanted.fileTitle};
    if (wanted.replaced)
        return note;
    // A date or a number after the title is no change of it; a cut title ends in an ellipsis.
    if (wanted.row.name.startsWith(wanted.fileTitle))
        return std::nullopt;
    note.change = TitleChange::Cut;
    return note;
}

} // namespace

// A day is fixed exactly when labourCodeHoliday names it, so the list of such days is kept in one
// place.
bool isFixedHoliday(int day, int month) {
    return !labourCodeHoliday(day, month).isEmpty();
}

// The kind must be the number 0. A null or non-numeric kind is never a fixed holiday.
bool isFixedHoliday(const Record& row) {
    bool ok = false;
    const int kind = row.kind.isNull() ? -1 : row.kind.toInt(&ok);
    return ok && kind == kHoliday && isFixedHoliday(row.day, row.month);
}

// Matches on day and month only. That is enough because plan adds at most one note per date.
const TitleNote* Plan::titleNoteOf(const Record& row) const {
    for (const TitleNote& note : titleNotes) {
        if (note.day == row.day && note.month == row.month)
            return &note;
    }
    return nullptr;
}

int Plan::titleCount(TitleChange change) const {
    int count = 0;
    for (const TitleNote& note : titleNotes)
        count += note.change == change ? 1 : 0;
    return count;
}

QList<Record> rowsOf(const production_calendar::Year& year) {
    QList<Record> rows;
    for (const Wanted& wanted : wantedRows(year))
        rows.append(wanted.row);
    return rows;
}

// Each current row claims the first unclaimed wanted row with the same day, month and kind. Of two
// current rows for the same day and kind, the second finds nothing left and is removed. Kept rows
// keep their stored names; only added rows are renamed.
Plan plan(const production_calendar::Year& year, const QList<Record>& current) {
    Plan result;
    result.year = year.year();
    QList<Wanted> wanted = wantedRows(year);
    QList<bool> matched(wanted.size(), false);
    for (const Record& row : current) {
        bool keep = false;
        for (int i = 0; i < wanted.size(); ++i) {
            if (!matched[i] && sameDay(row, wanted[i].row)) {
                matched[i] = true;
                keep = true;
                break;
            }
        }
        (keep ? result.kept : result.removed).append(row);
    }
    // The upper-cased names of kept rows are taken first. Each added name then joins the set, so
    // later added rows avoid it too.
    QSet<QString> taken;
    for (const Record& row : result.kept)
        taken.insert(row.name.toUpper());
    for (int i = 0; i < wanted.size(); ++i) {
        if (matched[i])
            continue;
        Record& row = wanted[i].row;
        const QDate date(year.year(), row.month, row.day);
        // A clashing name first gets its date suffix if it does not already end with it. If it
        // still clashes, " (2)", " (3)" and so on are fitted onto that name until it is free.
        if (taken.contains(row.name.toUpper()) && !row.name.endsWith(dateSuffix(date)))
            row.name = fitted(row.name, dateSuffix(date));
        const QString base = row.name;
        for (int n = 2; taken.contains(row.name.toUpper()); ++n)
            row.name = fitted(base, QStringLiteral(" (%1)").arg(n));
        taken.insert(row.name.toUpper());
        result.added.append(row);
        if (const std::optional<TitleNote> note = titleNoteOf(wanted[i]))
            result.titleNotes.append(*note);
    }
    return result;
}

// Checks the current year and the next one against the last year of the file. With an empty
// calendar lastInFile is 0, so both years are returned. A file whose last year is currentYear
// gives only currentYear + 1.
QList<int> unknownYears(const production_calendar::Calendar& calendar, int currentYear) {
    QList<int> years;
    const int lastInFile = calendar.years.isEmpty() ? 0 : calendar.years.lastKey();
    for (int year : {currentYear, currentYear + 1}) {
        if (year > lastInFile)
            years.append(year);
    }
    return years;
}

// One year uses the singular text with the year alone. Two years use the plural text, naming the
// later year and both years joined by " и ".
QString unknownYearsNote(const QList<int>& years) {
    if (years.isEmpty())
        return QString();
    QStringList texts;
    for (int year : years)
        texts.append(QString::number(year));
    const QString list = texts.join(QStringLiteral(" и "));
    if (years.size() == 1)
        return QStringLiteral("Расписание доходит до %1 года, а календаря на %1 год в файле нет: "
                              "переносы выходных дней на %1 год ещё не известны, до нового "
                              "импорта для него действуют переносы выбранного года. Повторите "
                              "импорт, когда календарь на %1 год будет опубликован.")
            .arg(list);
    return QStringLiteral("Расписание доходит до %1 года, а календарей на %2 годы в файле нет: "
                          "переносы выходных дней на эти годы ещё не известны, до нового "
                          "импорта для них действуют переносы выбранного года. Повторите импорт, "
                          "когда календари на %2 годы будут опубликованы.")
        .arg(years.last())
        .arg(list);
}

// Returns an empty string for a null or invalid value and for any kind other than 0 or 1.
QString kindText(const QVariant& kind) {
    if (kind.isNull() || !kind.isValid())
        return QString();
    bool ok = false;
    const int value = kind.toInt(&ok);
    if (ok && value == kHoliday)
        return QStringLiteral("Праздничный день");
    if (ok && value == kWorkingWeekend)
        return QStringLiteral("Работа в выходные");
    return QString();
}

QString keptKindText(const Record& row) {
    if (isFixedHoliday(row))
        return QStringLiteral("Праздничный день, сохраняется на все годы");
    return kindText(row.kind);
}

// Pads day and month to two digits: day 1, month 5 gives "01.05".
QString dayText(const Record& row) {
    return QStringLiteral("%1.%2")
        .arg(row.day, 2, 10, QLatin1Char('0'))
        .arg(row.month, 2, 10, QLatin1Char('0'));
}

} // namespace holiday_plan
