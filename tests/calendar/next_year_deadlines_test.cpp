#include "support/calendar_data.h"

#include "fb/statement.h"
#include "fb/transaction.h"
#include "support/cli_runner.h"
#include "support/qstring_print.h"
#include "support/test_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The year-end deadlines of the 2026 schedule fall into 2027: a yearly report due 67 days after
// 31 December lands on Monday 8 March 2027, a monthly one due 4 days after the month on Monday
// 4 January 2027. The import of the 2026 calendar, where both days are a Sunday, must keep them
// holidays. Everything runs through sroko-cli, as an administrator would.
class NextYearDeadlinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>(true); // the Labour Code's holidays
        m_db->exec(QStringLiteral(
            "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, CYCLING, DAY_WARNING, DEL) VALUES "
            "(900, 'Годовая проверка', 67, 2, 3, 0);"
            "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, CYCLING, DAY_WARNING, DEL) VALUES "
            "(901, 'Месячная проверка', 4, 0, 3, 0);"
            "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) SELECT "
            "900, MIN(ID), 1 FROM ORGANIZATION;"
            "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) SELECT "
            "901, MIN(ID), 1 FROM ORGANIZATION"));
        for (const char* report : {"900", "901"}) {
            const CliRun run = cli({"generate", "--report", report});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        }
    }

    CliRun cli(QStringList args) const {
        args << "--db" << m_db->path() << "--today"
             << "2026-02-01";
        return runCli(args);
    }

    // The deadline of the report's period that ends on 31 December 2026.
    QDate yearEndDeadline(int report) const {
        auto attachment = m_db->connect();
        fb::Transaction tr(*attachment, fb::Transaction::Mode::ReadOnly);
        fb::Statement q(tr,
                        QStringLiteral("SELECT DT_ACTION FROM BUH_HISTORY WHERE "
                                       "BUH_ACCOUNT_ID = :R AND DT_END_ACCOUNT = '2026-12-31'"));
        q.setParam(QStringLiteral("R"), report);
        q.open();
        return q.fetch() ? q.value(0).toDateTime().date() : QDate();
    }

    std::unique_ptr<TestDatabase> m_db;
};

TEST_F(NextYearDeadlinesTest, TheHolidaysOfTheNextYearStayAfterTheImport) {
    ASSERT_EQ(yearEndDeadline(900), QDate(2027, 3, 9));
    ASSERT_EQ(yearEndDeadline(901), QDate(2027, 1, 11)); // 1-8 January, then a weekend

    const CliRun import =
        cli({"import-calendar", "--year", "2026", calendarData("calendar_2026.xml")});
    ASSERT_EQ(import.exitCode, 0) << import.err.toStdString();
    for (const char* line : {"keep\t03.01\t0\tНовогодние каникулы, 3 января\tevery-year\n",
                             "keep\t04.01\t0\tНовогодние каникулы, 4 января\tevery-year\n",
                             "keep\t08.03\t0\tМеждународный женский день\tevery-year\n",
                             "keep\t09.05\t0\tДень Победы\tevery-year\n"})
        EXPECT_TRUE(import.out.contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(import.out.endsWith("added 4 removed 0 kept 14 titles-cut 0 titles-replaced 0\n"))
        << import.out.toStdString();
    // The file holds 2026 only; the schedule's year-end deadlines are in 2027.
    EXPECT_TRUE(import.err.contains("note: the schedule reaches into 2027, which the file does "
                                    "not hold"))
        << import.err.toStdString();

    const CliRun correct = cli({"correct"});
    ASSERT_EQ(correct.exitCode, 0) << correct.err.toStdString();
    // 8 March 2027 stays a holiday. The directory holds no year, so 2026's moved day off on
    // 9 March stands for 2027 too until the 2027 calendar is imported: that is the note.
    EXPECT_EQ(yearEndDeadline(900), QDate(2027, 3, 10));
    EXPECT_EQ(yearEndDeadline(901), QDate(2027, 1, 11));

    // The import repeated with the next year's calendar (a hand-made one that moves no day):
    // the moves of 2026 go, the holidays stay, 8 March 2027 moves to the 9th.
    QTemporaryDir dir;
    const QString next = dir.filePath(QStringLiteral("calendar_2027.xml"));
    {
        QFile file(next);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<calendar year=\"2027\">\n"
                   "<holidays/>\n<days/>\n</calendar>\n");
    }
    const CliRun again = cli({"import-calendar", "--year", "2027", next});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.endsWith("added 0 removed 4 kept 14 titles-cut 0 titles-replaced 0\n"))
        << again.out.toStdString();
    EXPECT_FALSE(again.err.contains("note:")) << again.err.toStdString();
    ASSERT_EQ(cli({"correct"}).exitCode, 0);
    EXPECT_EQ(yearEndDeadline(900), QDate(2027, 3, 9));
    EXPECT_EQ(yearEndDeadline(901), QDate(2027, 1, 11));
}

} // namespace
