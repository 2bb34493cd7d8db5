#include "calendar/holiday_plan.h"

#include "core/win1251.h"

#include <QHash>
#include <QSet>

namespace holiday_plan {
namespace {

using production_calendar::DayMark;
using store::holidays::Record;

constexpr int kHoliday = 0;
constexpr int kWorkingWeekend = 1;

// The public holidays of the Labour Code, for files that name no holiday (the CSV format).
QString labourCodeHoliday(int day, int month) {
    if (month == 1 && day == 7)
        return QStringLiteral("Рождество Христово");
    if (month == 1 && day <= 8)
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

struct Draft {
    QDate date;
    int kind = kHoliday;
    QString base;
    bool generic = false; // a made-up name that says nothing without its date
};

Draft draftOf(const QDate& date, int kind, const DayMark* mark) {
    Draft draft{date, kind, QString(), false};
    if (kind == kWorkingWeekend) {
        draft.base = date.dayOfWeek() == 6 ? QStringLiteral("Рабочая суббота")
                                           : QStringLiteral("Рабочее воскресенье");
        draft.generic = true;
        return draft;
    }
    // A title the database cannot hold is left for a name of our own.
    if (mark && !mark->title.isEmpty() && win1251::fits(mark->title))
        draft.base = mark->title;
    if (draft.base.isEmpty())
        draft.base = labourCodeHoliday(date.day(), date.month());
    if (draft.base.isEmpty()) {
        draft.base = mark && mark->moved ? QStringLiteral("Перенесённый выходной день")
                                         : QStringLiteral("Нерабочий день");
        draft.generic = true;
    }
    return draft;
}

QString dateSuffix(const QDate& date) {
    return QStringLiteral(", %1 %2")
        .arg(date.day())
        .arg(production_calendar::monthGenitive(date.month()));
}

// base + suffix within the column: the base gives way, marked with an ellipsis.
QString fitted(const QString& base, const QString& suffix) {
    if (base.size() + suffix.size() <= kNameLength)
        return base + suffix;
    const int room = kNameLength - static_cast<int>(suffix.size()) - 1;
    return base.left(room).trimmed() + QChar(0x2026) + suffix;
}

bool sameDay(const Record& row, const Record& other) {
    bool ok = false;
    const int kind = row.kind.isNull() ? -1 : row.kind.toInt(&ok);
    return ok && row.day == other.day && row.month == other.month && kind == other.kind.toInt();
}

} // namespace

QList<Record> rowsOf(const production_calendar::Year& year) {
    QList<Draft> drafts;
    for (QDate date(year.year(), 1, 1); date.year() == year.year(); date = date.addDays(1)) {
        const bool weekend = date.dayOfWeek() >= 6;
        const bool dayOff = year.isDayOff(date);
        if (!weekend && dayOff)
            drafts.append(draftOf(date, kHoliday, year.mark(date)));
        else if (weekend && !dayOff)
            drafts.append(draftOf(date, kWorkingWeekend, year.mark(date)));
    }
    QHash<QString, int> uses;
    for (const Draft& d : drafts)
        ++uses[d.base.toUpper()];
    QList<Record> rows;
    for (const Draft& d : drafts) {
        Record row;
        row.day = d.date.day();
        row.month = d.date.month();
        row.kind = d.kind;
        row.name = d.generic || uses.value(d.base.toUpper()) > 1
                       ? fitted(d.base, dateSuffix(d.date))
                       : fitted(d.base, QString());
        rows.append(row);
    }
    return rows;
}

Plan plan(const production_calendar::Year& year, const QList<Record>& current) {
    Plan result;
    result.year = year.year();
    QList<Record> wanted = rowsOf(year);
    QList<bool> matched(wanted.size(), false);
    for (const Record& row : current) {
        bool keep = false;
        for (int i = 0; i < wanted.size(); ++i) {
            if (!matched[i] && sameDay(row, wanted[i])) {
                matched[i] = true;
                keep = true;
                break;
            }
        }
        (keep ? result.kept : result.removed).append(row);
    }
    QSet<QString> taken;
    for (const Record& row : result.kept)
        taken.insert(row.name.toUpper());
    for (int i = 0; i < wanted.size(); ++i) {
        if (matched[i])
            continue;
        Record row = wanted[i];
        const QDate date(year.year(), row.month, row.day);
        if (taken.contains(row.name.toUpper()) && !row.name.endsWith(dateSuffix(date)))
            row.name = fitted(row.name, dateSuffix(date));
        const QString base = row.name;
        for (int n = 2; taken.contains(row.name.toUpper()); ++n)
            row.name = fitted(base, QStringLiteral(" (%1)").arg(n));
        taken.insert(row.name.toUpper());
        result.added.append(row);
    }
    return result;
}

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

QString dayText(const Record& row) {
    return QStringLiteral("%1.%2")
        .arg(row.day, 2, 10, QLatin1Char('0'))
        .arg(row.month, 2, 10, QLatin1Char('0'));
}

} // namespace holiday_plan
