#pragma once

#include <QString>

class Clock;
class Dialogs;
class QWidget;
class ScheduleTab;
class TBuhOrgOperationsForm;
namespace fb {
class Dataset;
}

// "Экспорт в календарь (iCalendar) ...": the list a schedule window shows, written as a
// calendar file for a phone or mail calendar.
namespace calendar_export {

inline const char kCommandCaption[] = "Экспорт в календарь (iCalendar) ...";

struct ExportSource {
    QWidget* owner = nullptr;
    Dialogs* dialogs = nullptr;
    fb::Dataset* list = nullptr;
    const Clock* clock = nullptr;
    QString reportNameField;  // the report's name in the list's rows
    QString organisationName; // empty: each row's ORGANIZATION_NAME
};

// Asks for the file and writes every row of the list as it is shown; says how many entries
// went out, or why nothing was written. Returns the number of entries written.
int exportList(const ExportSource& source);

void installScheduleExport(ScheduleTab& tab);
void installOperationsExport(TBuhOrgOperationsForm& form);

} // namespace calendar_export
