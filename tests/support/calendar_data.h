#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The production calendars of 2025 and 2026 written for the tests from the published decrees,
// in both formats the program reads.
inline QString calendarData(const char* name) {
    return QStringLiteral(SROKO_SOURCE_DIR "/tests/calendar/data/") + QString::fromLatin1(name);
}

inline QByteArray readCalendarData(const char* name) {
    QFile file(calendarData(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
