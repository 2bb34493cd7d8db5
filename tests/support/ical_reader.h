/*
 * Reads the VEVENT components of iCalendar text with libical into plain ReadEvent values, so a
 * test sees what a calendar program would read. readCalendarFile opens a file and hands its bytes
 * to readCalendarText. Both return an empty list when the file cannot be opened or libical cannot
 * parse the text.
 */
#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>

#include <libical/ical.h>

#include <optional>

// An event of a calendar file as a calendar program reads it, through libical.
struct ReadEvent {
    QString uid;
    QString summary;
    QString description;
    QDate start;
    QDate end;
    bool allDay = false;
    bool confirmed = false;
    std::optional<int> alarmDaysBefore; // the reminder, in whole days before the start
};

inline QList<ReadEvent> readCalendarText(const QByteArray& text) {
    QList<ReadEvent> events;
    icalcomponent* calendar = icalparser_parse_string(text.constData());
    if (!calendar)
        return events;
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        ReadEvent event;
        event.uid = QString::fromUtf8(icalcomponent_get_uid(e));
        event.summary = QString::fromUtf8(icalcomponent_get_summary(e));
        // The description is copied only when the event has one, so an event without it keeps an
        // empty string.
        if (const char* d = icalcomponent_get_description(e))
            event.description = QString::fromUtf8(d);
        const icaltimetype start = icalcomponent_get_dtstart(e);
        const icaltimetype end = icalcomponent_get_dtend(e);
        // is_date is set when DTSTART is a DATE value with no time of day, which is how an all-day
        // event is written.
        event.allDay = start.is_date == 1;
        event.start = QDate(start.year, start.month, start.day);
        // Only the calendar date is kept, so any time of day in DTSTART or DTEND is dropped.
        event.end = QDate(end.year, end.month, end.day);
        event.confirmed = icalcomponent_get_status(e) == ICAL_STATUS_CONFIRMED;
        // Only the first VALARM of an event is read; an event without one leaves alarmDaysBefore
        // empty.
        if (icalcomponent* alarm = icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT)) {
            const icaltriggertype trigger = icalproperty_get_trigger(
                icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
            const int seconds = icaldurationtype_as_int(trigger.duration);
            // A trigger before the start has a negative duration: -P3D gives -259200 seconds and
            // so 3. Integer division drops a part day, so -PT36H gives 1.
            event.alarmDaysBefore = -seconds / 86400;
        }
        events.append(event);
    }
    // The QStrings already hold copies of the text, so freeing the parsed tree here leaves the
    // returned events intact.
    icalcomponent_free(calendar);
    return events;
}

inline QList<ReadEvent> readCalendarFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readCalendarText(file.readAll());
}
