#pragma once

#include <QString>

class Dialogs;
class QAction;
class QMenu;
class QWidget;

// "Напоминать о сроках при входе в систему": a checked command of the main menu that writes or
// removes the autostart entry running cliPath's reminder at login. Its check mark shows whether
// the entry is there each time the menu opens (the user may remove the file meanwhile).
QAction* addLoginReminderAction(QMenu* menu, Dialogs& dialogs, QWidget* owner,
                                const QString& cliPath);
