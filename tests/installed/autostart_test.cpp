/*
 * Tests the login reminder. autostart_entry finds, writes, checks and removes a desktop entry that
 * runs the program with "due --notify", and addLoginReminderAction puts a checkable menu command
 * over it. Tests that touch the real configuration folder redirect it with ConfigHome, and
 * ScriptedDialogs records shown messages instead of showing them.
 */
#include "app/login_reminder_action.h"
#include "core/autostart_entry.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns an empty string when the file cannot be opened, so a missing entry makes the contains
// checks fail instead of throwing.
QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The test's own XDG_CONFIG_HOME for as long as it runs.
class ConfigHome {
public:
    // Records both the old value and whether it was set, because an unset variable and an empty
    // one differ; the destructor restores the first case and unsets the second. m_dir is declared
    // first, so the folder exists before its path is exported.
    ConfigHome()
        : m_old(qgetenv("XDG_CONFIG_HOME")), m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    ~ConfigHome() {
        if (m_had)
            qputenv("XDG_CONFIG_HOME", m_old);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_had;
};

// Without XDG_CONFIG_HOME the entry goes under HOME's .config folder; with it, straight into that
// folder's autostart subfolder. The temporary folder has no autostart subfolder yet, so enable has
// to create it.
TEST(AutostartEntry, WrittenAndRemovedInTheUsersAutostartFolder) {
    QProcessEnvironment env;
    env.insert("HOME", "/home/anna");
    EXPECT_EQ(autostart_entry::path(env),
              "/home/anna/.config/autostart/ru.sroko.Sroko-reminder.desktop");
    env.insert("XDG_CONFIG_HOME", "/data/conf");
    EXPECT_EQ(autostart_entry::path(env), "/data/conf/autostart/ru.sroko.Sroko-reminder.desktop");

    QTemporaryDir dir;
    const QString entry = dir.filePath("autostart/ru.sroko.Sroko-reminder.desktop");
    EXPECT_FALSE(autostart_entry::isEnabled(entry));
    autostart_entry::enable(entry, "/usr/bin/sroko-cli");
    EXPECT_TRUE(autostart_entry::isEnabled(entry));
    const QString text = readFile(entry);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nExec=/usr/bin/sroko-cli due --notify\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nName=Сроковед: напоминание о сроках\n"));
    // The check runs only where desktop-file-validate is installed; exit code 0 means the entry
    // passed that tool's checks.
    if (const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        !validator.isEmpty()) {
        QProcess check;
        check.start(validator, {entry});
        ASSERT_TRUE(check.waitForFinished());
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }
    autostart_entry::disable(entry);
    EXPECT_FALSE(QFileInfo::exists(entry));
    autostart_entry::disable(entry); // nothing to remove is no error
}

// The expected quoting follows the Desktop Entry rules. A plain path stays bare, and a path with a
// space is put in double quotes. % is doubled, and $ or " inside quotes gets a backslash that the
// string-value escaping then doubles again.
TEST(AutostartEntry, AProgramPathIsOneArgumentOfTheExecLine) {
    const QList<std::pair<QString, QString>> cases{
        {"/usr/bin/sroko-cli", "/usr/bin/sroko-cli"},
        {"/home/anna/Мои программы/sroko-cli", "\"/home/anna/Мои программы/sroko-cli\""},
        {"/opt/100%/sroko-cli", "/opt/100%%/sroko-cli"},
        {"/opt/a$b\"c/sroko-cli", "\"/opt/a\\\\$b\\\\\"c/sroko-cli\""},
    };
    for (const auto& [program, expected] : cases)
        EXPECT_EQ(autostart_entry::execArgument(program), expected) << program.toStdString();
}

// Triggering the action first writes the entry with the quoted path and then removes it, and the
// check mark follows each change.
TEST(LoginReminderAction, TheMenuCommandSwitchesTheEntry) {
    ConfigHome home;
    const QString entry = home.path() + "/autostart/ru.sroko.Sroko-reminder.desktop";
    ScriptedDialogs dialogs;
    QMenu menu;
    QAction* action =
        addLoginReminderAction(&menu, dialogs, nullptr, "/opt/Сроковед сборка/sroko-cli");
    EXPECT_EQ(action->text(), "Напоминать о сроках при входе в систему");
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());

    action->trigger();
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(
        readFile(entry).contains("\nExec=\"/opt/Сроковед сборка/sroko-cli\" due --notify\n"))
        << readFile(entry).toStdString();

    action->trigger();
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(QFileInfo::exists(entry));

    // Made or removed outside the program: the mark follows when the menu opens.
    autostart_entry::enable(entry, "/usr/bin/sroko-cli");
    // Emitting aboutToShow stands in for opening the menu. The mark is expected to pick up an
    // entry made outside the program without showing any dialog.
    emit menu.aboutToShow();
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// A plain file named autostart stops the folder from being created. The action is expected to stay
// unchecked and to show exactly one message naming that folder.
TEST(LoginReminderAction, AnEntryThatCannotBeWrittenIsSaid) {
    ConfigHome home;
    // A file where the autostart folder would go.
    QFile blocker(home.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedDialogs dialogs;
    QMenu menu;
    QAction* action = addLoginReminderAction(&menu, dialogs, nullptr, "/usr/bin/sroko-cli");
    action->trigger();
    EXPECT_FALSE(action->isChecked());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.lastMessage().text,
              QStringLiteral("Не удалось создать папку \"%1\".").arg(home.path() + "/autostart"));
}

} // namespace
