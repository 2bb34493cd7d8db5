/*
 * Runs the installed command-line tool of an InstalledCopy against the shared server, with a
 * settings file naming that server and the login passed through ISC_USER and ISC_PASSWORD. A first
 * run lists the entries due on a fixed day; a second run with --notify goes through
 * runOnPrivateBus, which records each notification call to a file. The test expects exactly one
 * notification, whose summary carries the overdue and the upcoming counts taken from the first
 * listing.
 */
#include "server_fixture.h"
#include "support/installed_copy.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

using ReminderTest = SharedDatabaseFixture;

// The installed program's reminder at login, on a seat whose settings name the bureau's server:
// it logs in with ISC_USER and ISC_PASSWORD and reads the shared schedule.
TEST_F(ReminderTest, TheInstalledReminderReadsTheServerOfTheSettings) {
    // runOnPrivateBus needs dbus-run-session, so without it the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable("dbus-run-session").isEmpty())
        GTEST_SKIP() << "dbus-run-session is not installed (package dbus)";
    InstalledCopy copy;
    ASSERT_TRUE(copy.isValid());
    // The settings file's folder is created first, since a fresh copy may not have it.
    QDir().mkpath(QFileInfo(copy.settingsFile()).absolutePath());
    {
        // The block ends the IniFile's lifetime before the tool reads the file.
        IniFile settings(copy.settingsFile());
        ServerSettings server = serverSettings();
        server.user = QStringLiteral("BORIS");
        writeServerSettings(settings, server);
    }
    QProcessEnvironment env = copy.environment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("BORIS"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("boris-pass"));

    // A fixed --today keeps the listing independent of the day the test runs.
    const CliRun listed = copy.runCli({"due", "--today", "2025-04-20"}, env);
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // Each listed line is one due entry; overdue ones carry the status between tabs. With 5 lines
    // of which 2 are overdue, the summary must read "просрочено 2, срок подходит 3".
    const int due = static_cast<int>(listed.out.count(QLatin1Char('\n')));
    const int overdue =
        static_cast<int>(listed.out.count(QStringLiteral("\tПросрочен, не сдан\t")));
    ASSERT_GT(due, 0) << "the demo schedule has nothing due on 20 April";

    QTemporaryDir record;
    // Notification calls are recorded here, one JSON object per line.
    const QString calls = record.filePath(QStringLiteral("calls.jsonl"));
    const CliRun run = runOnPrivateBus(copy.bin() + QStringLiteral("/sroko-cli"),
                                       {"due", "--notify", "--today", "2025-04-20"}, calls, env);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QJsonObject> sent = recordedNotifications(calls);
    ASSERT_EQ(sent.size(), 1) << run.err.toStdString();
    EXPECT_EQ(sent.first()[QStringLiteral("summary")].toString(),
              QStringLiteral("Сроковед: просрочено %1, срок подходит %2")
                  .arg(overdue)
                  .arg(due - overdue));
}

} // namespace
