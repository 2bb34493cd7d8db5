/*
 * Runs the command-line tool through runCli and checks its standard output, standard error and
 * exit code. The deadlines command reads a holiday file, and the generate, correct and due
 * commands work on a test database seeded with reference books and a calendar. Exit code 2 marks
 * refused arguments, with nothing on standard output and the reason on standard error.
 */
#include "schedule_db.h"

#include "support/cli_runner.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString& path, const char* text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class CliTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

TEST_F(CliTest, DeadlinesListsEveryPeriodWithTheHolidayFile) {
    // The file mixes a comment line, a blank line and a trailing comment to show that all three
    // are ignored.
    writeFile(path("holidays.txt"), "# marks of the year\n"
                                    "01.01 0\n"
                                    "\n"
                                    "25.07 0   # a Friday off\n"
                                    "25.10 1\n");
    const CliRun run = runCli({"deadlines", "--cycling", "1", "--day-action", "25", "--today",
                               "2025-03-10", "--holidays", path("holidays.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each line gives the period end, the deadline from --day-action, the deadline after holidays
    // and weekends move it, and the status. The first period's deadline falls before --today, so
    // it is skipped.
    EXPECT_EQ(run.out, "2024-12-31 2025-01-25 2025-01-27 skipped\n"
                       "2025-03-31 2025-04-25 2025-04-25 scheduled\n"
                       "2025-06-30 2025-07-25 2025-07-28 scheduled\n"
                       "2025-09-30 2025-10-25 2025-10-25 scheduled\n"
                       "2025-12-31 2026-01-25 2026-01-26 scheduled\n");

    // A periodicity the engine does not know has no periods.
    const CliRun none = runCli({"deadlines", "--cycling=3", "--day-action=25"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.isEmpty());
}

TEST_F(CliTest, BadArgumentsAreRefusedWithExitCode2) {
    writeFile(path("bad.txt"), "# comment\n\n01.05 0\n31.04 0\n");
    writeFile(path("not-a-database.fdb"), "plain text");
    const QStringList deadlines = {"deadlines", "--cycling", "1", "--day-action", "25"};
    struct Case {
        QStringList args;
        QString message;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"deadlines", "--day-action", "5"}, "option --cycling is required"},
        {{"deadlines", "--cycling", "1", "--day-action", "x"}, "needs a whole number"},
        {{"deadlines", "--cycling", "1", "--day-action"}, "option --day-action needs a value"},
        {deadlines + QStringList{"--today", "2025-13-01"}, "--today needs a date"},
        {deadlines + QStringList{"--holidays", path("bad.txt")}, "bad.txt:4: bad holiday line"},
        {deadlines + QStringList{"--holidays", path("missing.txt")}, "cannot read holiday file"},
        {deadlines + QStringList{"--db", "x.fdb"}, "unknown option --db"},
        {{"generate"}, "option --db is required"},
        {{"generate", "--db", path("missing.fdb")}, "database not found"},
        {{"correct", "--db", path("not-a-database.fdb")}, "cannot open the database"},
        {{"due", "--db", path("missing.fdb"), "--db", path("missing.fdb")}, "given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }

    // --help is not an error: it exits with 0 and prints the command's usage to standard output.
    const CliRun help = runCli({"generate", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("sroko-cli generate --db PATH")) << help.out.toStdString();
}

TEST_F(CliTest, GenerateCorrectAndDueWorkOnTheDatabase) {
    TestDatabase db;
    // Both SQL scripts run in one exec, so the calendar rows are stored together with the books
    // they refer to.
    db.exec(QString::fromUtf8(kBooksSql) + QString::fromUtf8(kTestCalendarSql));
    const QString dbPath = db.path();

    CliRun run = runCli({"generate", "--db", dbPath, "--today", "2025-03-10"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "stored 22 failed 0\n");

    run = runCli({"generate", "--db", dbPath, "--report", "1", "--today", "2025-03-10"});
    EXPECT_EQ(run.out, "stored 8 failed 0\n");
    // An unknown report ID is treated like a bad argument and gets exit code 2.
    run = runCli({"generate", "--db", dbPath, "--report", "999"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("no report with ID 999"));

    // Friday 25 July is a working day after all: both quarterly entries move back to it.
    run = runCli({"correct", "--db", dbPath, "--today", "2025-03-10"});
    // Before the holiday row is deleted, correct finds nothing to move, which shows that it only
    // changes entries whose deadline no longer matches the calendar.
    EXPECT_EQ(run.out, "changed 0\n");
    db.exec("DELETE FROM BUH_HOLIDAY WHERE DAY_MONTH = 25 AND MONTH_YEAR = 7;");
    run = runCli({"correct", "--db", dbPath, "--today", "2025-03-10"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "changed 2\n");

    // On 20 April three entries are past their deadline, one of them submitted and so not
    // listed; three are in their warning days (5 for the quarterly report, 3 for the monthly).
    db.exec("UPDATE BUH_HISTORY SET DT_ACTUAL = '2025-03-19' WHERE BUH_ACCOUNT_ID = 3 AND "
            "DT_END_ACCOUNT = '2025-02-28';");
    run = runCli({"due", "--db", dbPath, "--today", "2025-04-20"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The lines are tab-separated as deadline, status, organisation and report, ordered by
    // deadline and then by organisation name.
    EXPECT_EQ(run.out,
              QStringLiteral("2025-03-31\tПросрочен, не сдан\tООО Ромашка\tБаланс\n"
                             "2025-03-31\tПросрочен, не сдан\tООО Ромашка\tРСВ\n"
                             "2025-04-21\tПредупреждение о скорой сдаче\tООО Ромашка\tРСВ\n"
                             "2025-04-25\tПредупреждение о скорой сдаче\tИП Лютик\tНДС\n"
                             "2025-04-25\tПредупреждение о скорой сдаче\tООО "
                             "Ромашка\tНДС\n"));
}

} // namespace
