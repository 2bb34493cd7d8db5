/*
 * Shows Qt's own file dialog to pick an existing file or a name to save under, and returns the
 * chosen path, or an empty string when nothing was chosen.
 */
#include "widgets/file_choice.h"

#include "widgets/dialogs.h"

#include <QFileDialog>

namespace file_choice {

QString choose(Dialogs& dialogs, QWidget* owner, const char* objectName, Mode mode,
               const QString& title, const QString& filter, const QString& startPath,
               const QString& defaultSuffix) {
    QFileDialog dialog(owner, title, startPath, filter);
    dialog.setObjectName(QLatin1String(objectName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool save = mode == Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening accepts only an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    // Rejection or an empty selection gives the empty string; otherwise only the first selected
    // file is returned.
    if (dialogs.exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace file_choice
