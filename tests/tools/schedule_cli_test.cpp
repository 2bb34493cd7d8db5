/*
 * Runs the command-line tool against one database seeded once for the whole suite, and checks what
 * its list and stats commands print and how they exit. The suite setup creates the database before
 * the first test and deletes it after the last, so every test shares it and none may change it.
 * run() puts the database path and a fixed today of 10 March 2025 ahead of each command's own
 * options. ids() reduces list output to the set of entry ids in its first column.
 */
#include "support/schedule_fixture.h"

#include "support/cli_runner.h"

#include <QFile>

namespace {

class ScheduleCliTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Seeding here rather than per test keeps the
    // expected ids and counters below the same for every test.
    static void SetUpTestSuite() {
        s_db = new TestDatabase;
        seedSchedule(*s_db);
    }
    // Runs after the last test. The pointer is reset so the static never keeps the address of a
    // deleted object.
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    // The run on the fixture's database and day, with more options.
    CliRun run(const char* command, const QStringList& options) {
        // The command comes first, then the fixed options, then the caller's. Pinning today keeps
        // every status that depends on the current day the same whenever the test runs.
        return runCli(QStringList{QString::fromLatin1(command), QStringLiteral("--db"),
                                  s_db->path(), QStringLiteral("--today"),
                                  QStringLiteral("2025-03-10")} +
                      options);
    }
    // Keeps only the text before the first tab on each non-empty line. A line with no tab is taken
    // whole, and text that is not a number becomes 0. Being a set, the result ignores line order
    // and duplicates.
    static QSet<int> ids(const QString& out) {
        QSet<int> set;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            set.insert(line.section(QLatin1Char('\t'), 0, 0).toInt());
        return set;
    }
    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static TestDatabase* s_db;
};

TestDatabase* ScheduleCliTest::s_db = nullptr;

TEST_F(ScheduleCliTest, ListPrintsTheTabsListOneLinePerEntry) {
    const CliRun year = run("list", {});
    ASSERT_EQ(year.exitCode, 0) << year.err.toStdString();
    const QStringList lines = year.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The default range gives ten lines, one fewer than the eleven ids that --all-dates gives
    // below. Id 8 is in neither set.
    ASSERT_EQ(lines.size(), 10);
    // In deadline order; the first two share their deadline.
    EXPECT_TRUE(lines.contains(
        QStringLiteral("4\t2024-12-31\t2025-01-27\t2025-01-20\tquarter\tНДС\tИП Лютик\tSdan")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("7\t2025-02-28\t2025-03-31\t\tmonth\tРСВ\t\tNeSdan")));
    EXPECT_EQ(lines.last(), QStringLiteral("1\t2025-03-31\t2025-04-25\t\tquarter\tНДС\tООО "
                                           "Ромашка\tNeSdan"));
    // Entry 9 has 2025-03-10 in its third field, the same day as the pinned today, and is expected
    // with the status Warning.
    EXPECT_EQ(lines.at(6), QStringLiteral("9\t2024-09-30\t2025-03-10\t\tquarter\tНДС\tООО "
                                          "Ромашка\tWarning"));

    // Each case pairs extra options with the exact set of ids the list must print. The last case
    // shows that a status filter combines with --all-dates.
    struct Case {
        QStringList options;
        QSet<int> ids;
    } cases[] = {
        {{QStringLiteral("--all-dates")}, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}},
        {{QStringLiteral("--from"), QStringLiteral("2025-01"), QStringLiteral("--to"),
          QStringLiteral("2025-01")},
         {4, 6, 10}},
        {{QStringLiteral("--report"), QStringLiteral("1")}, {1, 4, 6, 9}},
        {{QStringLiteral("--org"), QStringLiteral("20")}, {3, 4, 10, 11}},
        {{QStringLiteral("--status"), QStringLiteral("AlarmNeSdan,Warning")}, {2, 3, 9, 10, 11}},
        {{QStringLiteral("--status"), QStringLiteral("AlarmPodozrenue"),
          QStringLiteral("--all-dates")},
         {6}},
    };
    // SCOPED_TRACE labels any failure with the options joined by spaces, so a failing case can be
    // told apart from the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const CliRun r = run("list", c.options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(ids(r.out), c.ids);
    }
}

TEST_F(ScheduleCliTest, StatsPrintsTheFiveCounters) {
    const CliRun r = run("stats", {});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The output is one key=value line per counter in a fixed order, with total last. total=10
    // matches the ten lines of the default list.
    EXPECT_EQ(r.out, QStringLiteral("Warning=2\nAlarmNeSdan=3\nAlarmSdan=1\nAlarmPodozrenue=1\n"
                                    "total=10\n"));
    // Built without run() because today is one day later here and --org narrows the count to
    // organisation 10. Both changes alter every counter compared with the first call.
    const CliRun later = runCli({QStringLiteral("stats"), QStringLiteral("--db"), s_db->path(),
                                 QStringLiteral("--today"), QStringLiteral("2025-03-11"),
                                 QStringLiteral("--org"), QStringLiteral("10")});
    EXPECT_EQ(later.out, QStringLiteral("Warning=1\nAlarmNeSdan=1\nAlarmSdan=1\n"
                                        "AlarmPodozrenue=1\ntotal=5\n"));
}

// Every bad option set must fail the same way for both commands: exit code 2, nothing on standard
// output, and an error starting with the tool's name.
TEST_F(ScheduleCliTest, BadArgumentsAndAnUnusableDatabaseExitWithTwo) {
    const QStringList bad[] = {
        {QStringLiteral("--status"), QStringLiteral("Overdue")},
        {QStringLiteral("--status"), QStringLiteral(",")},
        {QStringLiteral("--from"), QStringLiteral("2025-03"), QStringLiteral("--to"),
         QStringLiteral("2025-01")},
        {QStringLiteral("--from"), QStringLiteral("March")},
        {QStringLiteral("--all-dates"), QStringLiteral("--from"), QStringLiteral("2025-01")},
        {QStringLiteral("--org"), QStringLiteral("ten")},
        {QStringLiteral("--color"), QStringLiteral("red")},
    };
    for (const QStringList& options : bad) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        for (const char* command : {"list", "stats"}) {
            const CliRun r = run(command, options);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_TRUE(r.out.isEmpty());
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("sroko-cli: "))) << r.err.toStdString();
        }
    }
    // A path that does not exist gets its own message, again with exit code 2.
    const CliRun missing = runCli({QStringLiteral("list"), QStringLiteral("--db"),
                                   s_db->folder() + QStringLiteral("/none.fdb")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("database not found")));
    QFile junk(s_db->folder() + QStringLiteral("/junk.fdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file of 20000 'x' bytes exists but is no database. It therefore passes the existence
    // check and fails when opened, which gives the second message.
    junk.write(QByteArray(20000, 'x'));
    junk.close();
    const CliRun unusable =
        runCli({QStringLiteral("stats"), QStringLiteral("--db"), junk.fileName()});
    EXPECT_EQ(unusable.exitCode, 2);
    EXPECT_TRUE(unusable.err.contains(QStringLiteral("cannot open the database")));
}

} // namespace
