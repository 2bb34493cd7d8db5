/*
 * Writes report deadlines as an iCalendar file through libical. entryFrom turns one schedule row
 * into an Entry. calendarText puts each entry into an all-day VEVENT under one VCALENDAR, with a
 * DTSTAMP and SEQUENCE shared by all events. writeFile saves the text through QSaveFile, so a
 * failed write leaves the previous file in place. Events of entries not yet submitted carry a
 * display alarm; submitted ones are marked CONFIRMED instead.
 */
#include "calendar/ical_export.h"

#include "status/entry_status.h"

#include <QSaveFile>

#include <libical/ical.h>

#include <memory>

namespace ical_export {
namespace {

// When the Component goes out of scope this frees the calendar, together with the events and
// alarms added under it.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Builds a date-only value, so DTSTART and DTEND carry no time of day and the event is all-day.
icaltimetype dayOf(const QDate& date) {
    icaltimetype day = icaltime_null_date();
    day.year = date.year();
    day.month = date.month();
    day.day = date.day();
    return day;
}

// Converts through seconds since the epoch into a time value in the UTC zone, which is what
// DTSTAMP holds.
icaltimetype utcOf(const QDateTime& stamp) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(stamp.toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

// Text values carry line breaks as LF only (written as \n); a CR of a comment typed on
// Windows would otherwise end the line of the file in its middle.
QByteArray utf8(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return plain.toUtf8();
}

QString descriptionOf(const Entry& entry) {
    QStringList lines;
    if (!entry.periodText.isEmpty())
        lines.append(QStringLiteral("Отчётный период: ") + entry.periodText);
    if (!entry.statusText.isEmpty())
        lines.append(QStringLiteral("Статус: ") + entry.statusText);
    if (!entry.comment.trimmed().isEmpty())
        lines.append(QStringLiteral("Комментарий: ") + entry.comment.trimmed());
    return lines.join(QLatin1Char('\n'));
}

// With a positive dayWarning, the trigger is that many days before the event's start. With zero or
// a negative value the duration stays zero, and the alarm fires at the start of the deadline day.
icalcomponent* alarmOf(const Entry& entry) {
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    if (entry.dayWarning > 0) {
        trigger.duration.is_neg = 1;
        trigger.duration.days = static_cast<unsigned int>(entry.dayWarning);
    }
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_property(alarm,
                               icalproperty_new_description(utf8(summaryOf(entry)).constData()));
    return alarm;
}

// DTEND is the day after the deadline because an all-day end date is exclusive. The UID from uidOf
// depends only on report, organisation and period, so repeated exports describe the same event.
icalcomponent* eventOf(const Entry& entry, const icaltimetype& stamp, int sequence) {
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(utf8(uidOf(entry)).constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    // Each export is a newer revision, so that a calendar that imports the file again takes
    // the changed deadline or status instead of keeping its own copy.
    icalcomponent_add_property(event, icalproperty_new_sequence(sequence));
    icalcomponent_add_property(event, icalproperty_new_dtstart(dayOf(entry.deadline)));
    icalcomponent_add_property(event, icalproperty_new_dtend(dayOf(entry.deadline.addDays(1))));
    icalcomponent_add_property(event, icalproperty_new_summary(utf8(summaryOf(entry)).constData()));
    const QString description = descriptionOf(entry);
    if (!description.isEmpty())
        icalcomponent_add_property(event,
                                   icalproperty_new_description(utf8(description).constData()));
    // A deadline does not take the day's time away from other appointments.
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    if (entry.submitted)
        icalcomponent_add_property(event, icalproperty_new_status(ICAL_STATUS_CONFIRMED));
    else
        icalcomponent_add_component(event, alarmOf(entry));
    return event;
}

} // namespace

// organisationName replaces the ORGANIZATION_NAME field unless it is empty. A null ORGANIZATION_ID
// becomes -1, which uidOf then writes as "o-1".
Entry entryFrom(const std::function<QVariant(const QString& field)>& field,
                const QString& reportNameField, const QString& organisationName,
                const QDateTime& now, const QDate& today) {
    const BuhEntry row = buhEntryFrom(field);
    Entry entry;
    entry.reportId = field(QStringLiteral("BUH_ACCOUNT_ID")).toInt();
    const QVariant organisation = field(QStringLiteral("ORGANIZATION_ID"));
    entry.organisationId = organisation.isNull() ? -1 : organisation.toInt();
    entry.reportName = field(reportNameField).toString();
    entry.organisationName = organisationName.isEmpty()
                                 ? field(QStringLiteral("ORGANIZATION_NAME")).toString()
                                 : organisationName;
    entry.periodEnd = row.dtEndAccount;
    entry.deadline = row.dtAction.date();
    entry.periodText = periodText(row.cycling, row.dtEndAccount);
    entry.statusText = statusText(entryStatus(row, now, today));
    entry.comment = field(QStringLiteral("COMMENTS")).toString();
    // An entry counts as submitted when its actual date is valid; that decides between the
    // CONFIRMED status and the alarm.
    entry.submitted = row.dtActual.isValid();
    entry.dayWarning = row.dayWarning.isNull() ? 0 : row.dayWarning.toInt();
    return entry;
}

// Example: report 12 and organisation 3 give "sroko-r12-o3-", then the period end as yyyyMMdd,
// then "@sroko".
QString uidOf(const Entry& entry) {
    return QStringLiteral("sroko-r%1-o%2-%3@sroko")
        .arg(entry.reportId)
        .arg(entry.organisationId)
        .arg(entry.periodEnd.toString(QStringLiteral("yyyyMMdd")));
}

QString summaryOf(const Entry& entry) {
    if (entry.organisationName.isEmpty())
        return entry.reportName;
    return entry.reportName + QStringLiteral(" — ") + entry.organisationName;
}

QByteArray calendarText(const QList<Entry>& entries, const QDateTime& stamp) {
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Sroko//Сроковед//RU"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
    icalproperty* name =
        icalproperty_new_x(utf8(QStringLiteral("Сроки сдачи отчётности")).constData());
    icalproperty_set_x_name(name, "X-WR-CALNAME");
    icalcomponent_add_property(calendar.get(), name);

    const icaltimetype dtstamp = utcOf(stamp);
    // Minutes since 2020 grow with every export and fit the property's 32 bits for centuries.
    const QDateTime base(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    // Example: a stamp one day after the base gives 1440. qMax turns stamps before the base into
    // 0.
    const int sequence = static_cast<int>(qMax<qint64>(0, base.secsTo(stamp) / 60));
    for (const Entry& entry : entries)
        icalcomponent_add_component(calendar.get(), eventOf(entry, dtstamp, sequence));

    // libical returns a buffer the caller owns. It is copied into the QByteArray before it is
    // freed.
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

void writeFile(const QList<Entry>& entries, const QString& path, const QDateTime& stamp) {
    const QByteArray text = calendarText(entries, stamp);
    QSaveFile file(path);
    // Throws WriteError with the path and the file's error text if open fails, the write is short,
    // or commit fails. Without a successful commit the previous file is not replaced.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw WriteError(QStringLiteral("Не удалось записать файл календаря «%1»: %2")
                             .arg(path, file.errorString()));
}

} // namespace ical_export
