#pragma once

#include "status/entry_status.h"
#include "status/list_texts.h"

#include <QList>
#include <QString>

#include <functional>

class Clock;
class Dialogs;
class QMenu;
class QObject;
class QWidget;
namespace fb {
class Dataset;
}

// Printing of the two schedule windows through report templates the user can edit: the list
// the window shows goes to the preview with the texts that describe it written into the
// template's named text objects, and a second command opens the designer on the template.
namespace printing {

// What a print works on: the window's list as it is shown, the data set name its templates
// read, and the texts that describe the list (filters, counters).
struct PrintedList {
    QWidget* owner = nullptr;
    Dialogs* dialogs = nullptr;
    fb::Dataset* rows = nullptr;
    const Clock* clock = nullptr;
    ScheduleWindow which = ScheduleWindow::ScheduleTab;
    QString dataSetName;
    QList<TemplateText> texts;
};

// The template files beside the program.
inline const char kListTemplate[] = "Buh_Account_list.fr3";
inline const char kTableTemplate[] = "Buh_Account_V.fr3";
inline const char kOperationsListTemplate[] = "Buh_Account_Org.fr3";
inline const char kOperationsTableTemplate[] = "Buh_Account_V2.fr3";

// The program's Makets/ folder (the user's own in the installed program) and the file name.
QString templatePath(const QString& fileName);

// Shows the list in the preview through the template; refuses an empty list, reports a
// template that cannot be used, and leaves the list on the row it was on.
void printList(const PrintedList& list, const QString& path);
// Opens the designer modally on the template (an empty report when the file is missing).
void editTemplate(const PrintedList& list, const QString& path);

// The commands of the windows' print menus, each an action named as the windows name them;
// describe gives the list as it is when a command is chosen (table: for the table template).
void addSchedulePrintCommands(QMenu* menu, QObject* context,
                              std::function<PrintedList(bool table)> describe);
void addOperationsPrintCommands(QMenu* menu, QObject* context,
                                std::function<PrintedList()> describe);

} // namespace printing
