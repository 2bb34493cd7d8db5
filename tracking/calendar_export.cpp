/*
 * Writes the rows of a schedule list to an iCalendar file. addExportCommand appends a separator
 * and a save-icon command to a menu; when the command is chosen, it calls describe at that moment
 * and passes the result to exportList. exportList refuses a closed or empty list, asks for a path,
 * converts every row with ical_export::entryFrom, writes the file and reports the count.
 */
#include "tracking/calendar_export.h"

#include "calendar/ical_export.h"
#include "core/clock.h"
#include "fb/dataset.h"
#include "widgets/dialogs.h"
#include "widgets/file_choice.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStyle>

namespace calendar_export {
namespace {

const QString kCaption = QStringLiteral("Экспорт в календарь");

QAction* addCommand(QMenu* menu, const char* name, QWidget* styleSource) {
    QAction* action =
        menu->addAction(styleSource->style()->standardIcon(QStyle::SP_DialogSaveButton),
                        QString::fromUtf8(kCommandCaption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

int exportList(const ExportSource& source) {
    fb::Dataset& list = *source.list;
    // Nothing to export: a warning and 0, and no file dialog.
    if (!list.isOpen() || list.isEmpty()) {
        source.dialogs->warning(
            source.owner, QStringLiteral("Список пуст: в календарь выгружать нечего."), kCaption);
        return 0;
    }
    const QString path = file_choice::choose(
        *source.dialogs, source.owner, "SaveDialogIcs", file_choice::Mode::Save,
        QStringLiteral("Экспорт в календарь (iCalendar)"),
        QStringLiteral("Календарь iCalendar (*.ics)"),
        QDir::home().filePath(QStringLiteral("Сроки сдачи отчётности.ics")), QStringLiteral("ics"));
    // An empty path means the save dialog was cancelled, so the result is 0 with no message.
    if (path.isEmpty())
        return 0;

    // Rows are read by index, so the list stays on its current row.
    list.fetchAll();
    // Taken once, so all entries are judged against the same instant and day.
    const QDateTime now = source.clock->now();
    const QDate today = source.clock->today();
    QList<ical_export::Entry> entries;
    entries.reserve(list.rowCount());
    for (int row = 0; row < list.rowCount(); ++row) {
        const auto field = [&list, row](const QString& name) { return list.value(row, name); };
        entries.append(ical_export::entryFrom(field, source.reportNameField,
                                              source.organisationName, now, today));
    }
    try {
        ical_export::writeFile(entries, path, now.toUTC());
    } catch (const ical_export::WriteError& e) {
        source.dialogs->error(source.owner, e.message(), kCaption);
        return 0;
    }
    source.dialogs->information(
        source.owner,
        QStringLiteral("В файл «%1» выгружено сроков сдачи: %2.\nОткройте его в календаре "
                       "телефона или почты; при повторном импорте события обновятся.")
            .arg(QDir::toNativeSeparators(path))
            .arg(entries.size()),
        kCaption);
    return static_cast<int>(entries.size());
}

void addExportCommand(QMenu* menu, const char* name, QWidget* context,
                      std::function<ExportSource()> describe) {
    menu->addSeparator();
    // The window is the receiver, so the connection goes with it; describe is copied into the
    // lambda.
    QObject::connect(addCommand(menu, name, context), &QAction::triggered, context,
                     [describe] { exportList(describe()); });
}

} // namespace calendar_export
