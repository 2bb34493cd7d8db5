#pragma once

#include <QStringList>
#include <optional>

// The calendar commands of sroko-cli: import-calendar (the official production calendar into
// the holidays directory) and ics (the schedule as an iCalendar file). Returns the exit code,
// or nothing when args do not name one of them. Throws cli::Failure.
std::optional<int> runCalendarCommand(const QStringList& args);

// Their part of the usage text.
extern const char kCalendarUsage[];
