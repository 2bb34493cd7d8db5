/*
 * Adds a checkable menu command whose check mark mirrors whether the login autostart entry exists,
 * and whose toggle writes or removes that entry, showing any path error in a box.
 */
#include "app/login_reminder_action.h"

#include "core/autostart_entry.h"
#include "core/program_paths.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QMenu>

QAction* addLoginReminderAction(QMenu* menu, Dialogs& dialogs, QWidget* owner,
                                const QString& cliPath) {
    auto* action = menu->addAction(QStringLiteral("Напоминать о сроках при входе в систему"));
    action->setObjectName(QStringLiteral("MM_LoginReminder"));
    action->setCheckable(true);
    // The entry's place follows the environment of the moment.
    const auto refresh = [action] {
        action->setChecked(autostart_entry::isEnabled(autostart_entry::path()));
    };
    refresh();
    // The mark is read again each time the menu opens, so an entry added or removed outside the
    // program shows correctly.
    QObject::connect(menu, &QMenu::aboutToShow, action, refresh);
    QObject::connect(action, &QAction::triggered, action,
                     [&dialogs, owner, cliPath, refresh](bool on) {
                         const QString entry = autostart_entry::path();
                         try {
                             if (on)
                                 autostart_entry::enable(entry, cliPath);
                             else
                                 autostart_entry::disable(entry);
                         } catch (const PathsError& e) {
                             dialogs.error(owner, e.message(), QStringLiteral("Сроковед"));
                         }
                         // This runs after a failure too, so the mark returns to the entry's real
                         // state instead of the user's click.
                         refresh();
                     });
    return action;
}
