#pragma once

#include <QString>

#include <functional>

class Clock;
class Dialogs;
class QWidget;
class QMenu;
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

// Adds the command, named as the window names it, to the menu; describe gives the list as it is
// when the command is chosen.
void addExportCommand(QMenu* menu, const char* name, QWidget* context,
                      std::function<ExportSource()> describe);

} // namespace calendar_export
