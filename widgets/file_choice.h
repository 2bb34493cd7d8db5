#pragma once

#include <QString>

class Dialogs;
class QWidget;

// The program's own file dialog (not the desktop's), shown through the dialogs service so that
// tests can choose the file: objectName tells one dialog from another.
namespace file_choice {

enum class Mode { Open, Save };

// The chosen file, or an empty text when the user cancelled.
QString choose(Dialogs& dialogs, QWidget* owner, const char* objectName, Mode mode,
               const QString& title, const QString& filter, const QString& startPath,
               const QString& defaultSuffix = QString());

} // namespace file_choice
