#include "support/calendar_data.h"

#include "calendar/calendar_import.h"
#include "core/clock.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "schedule/holiday_map.h"
#include "schedule/schedule_engine.h"
#include "support/cli_runner.h"
#include "support/qstring_print.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

class CalendarImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>(true); // the Labour Code's holidays
        m_att = m_db->connect();
    }

    QStringList calendarRows() const {
        QStringList rows;
        for (const auto& r : store::holidays::readAll(*m_att))
            rows << QStringLiteral("%1 %2 %3")
                        .arg(holiday_plan::dayText(r), r.kind.toString(), r.name);
        return rows;
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<fb::Attachment> m_att;
};

TEST_F(CalendarImportTest, TheImportedCalendarMovesDeadlinesAsTheDecreeSays) {
    const auto calendar = production_calendar::readFile(calendarData("calendar_2025.xml"));
    const holiday_plan::Plan plan =
        calendar_import::prepare(*m_att, production_calendar::yearOf(calendar, 2025));
    // The demo calendar has the Labour Code's days: they stay, also those on a weekend in
    // 2025; the moved ones come.
    EXPECT_EQ(plan.kept.size(), 14);
    EXPECT_EQ(plan.removed.size(), 0);
    EXPECT_EQ(plan.added.size(), 6);
    calendar_import::apply(*m_att, plan);
    EXPECT_EQ(calendarRows().size(), 20);
    EXPECT_TRUE(calendarRows().contains("01.11 1 Рабочая суббота, 1 ноября"));

    FixedClock clock;
    clock.setToday(QDate(2025, 1, 10));
    ScheduleEngine engine(*m_att, clock);
    HolidayMap map;
    engine.LoadBuhHolidays(map);
    struct Case {
        QDate deadline;
        QDate shifted;
    };
    const QList<Case> cases = {
        {QDate(2025, 5, 2), QDate(2025, 5, 5)},   // a day off moved from 4 January, weekend
        {QDate(2025, 5, 8), QDate(2025, 5, 12)},  // moved from 23 February, Victory Day, weekend
        {QDate(2025, 6, 13), QDate(2025, 6, 16)}, // moved from 8 March
        {QDate(2025, 11, 1), QDate(2025, 11, 1)}, // the worked Saturday
        {QDate(2025, 11, 3), QDate(2025, 11, 5)}, // the day off for it, then 4 November
        {QDate(2025, 3, 8), QDate(2025, 3, 10)},  // a weekend holiday is a weekend
        {QDate(2025, 4, 25), QDate(2025, 4, 25)}, // an ordinary Friday
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.ShiftToWorkDay(c.deadline), c.shifted) << c.deadline.toString().toStdString();

    // Generation over the new calendar: a quarterly report due 32 days after the quarter ends
    // falls on Friday 2 May, a moved day off.
    m_db->exec(QStringLiteral(
        "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, CYCLING, DAY_WARNING, DEL) VALUES (900, "
        "'Проверка', 32, 1, 3, 0);"
        "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) SELECT "
        "900, MIN(ID), 1 FROM ORGANIZATION"));
    ASSERT_TRUE(engine.CreateBuhHistoryForAccount(900).clean());
    fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
    fb::Statement q(tr, QStringLiteral("SELECT DT_ACTION FROM BUH_HISTORY WHERE BUH_ACCOUNT_ID = "
                                       "900 AND DT_END_ACCOUNT = '2025-03-31'"));
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.value(0).toDateTime().date(), QDate(2025, 5, 5));
}

TEST_F(CalendarImportTest, AFailedReplacementChangesNothing) {
    // A day of the user's own that the calendar does not hold, to be removed.
    m_db->exec(QStringLiteral("INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, "
                              "HOLIDAY_WORK) VALUES (900, 'Свой выходной', 3, 3, 0)"));
    const QStringList before = calendarRows();
    const auto calendar = production_calendar::readFile(calendarData("calendar_2026.xml"));
    holiday_plan::Plan plan =
        calendar_import::prepare(*m_att, production_calendar::yearOf(calendar, 2026));
    ASSERT_FALSE(plan.removed.isEmpty());
    // The last row cannot be stored: the removals and the rows before it are undone too.
    plan.added.last().name = QStringLiteral("Праздник \u263A");
    EXPECT_THROW(calendar_import::apply(*m_att, plan), fb::Error);
    EXPECT_EQ(calendarRows(), before);
}

TEST_F(CalendarImportTest, CommandLineImportDryRunAndRefusals) {
    const QStringList before = calendarRows();
    const QString csv = calendarData("calendar_2025_2026.csv");
    const CliRun dry =
        runCli({"import-calendar", "--db", m_db->path(), "--year", "2026", csv, "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("add\t09.01\t0\tПеренесённый выходной день, 9 января\n"));
    // 8 March 2026 is a Sunday: the holiday stays for the years where it is a weekday.
    EXPECT_TRUE(dry.out.contains("keep\t08.03\t0\tМеждународный женский день\tevery-year\n"));
    EXPECT_FALSE(dry.out.contains("remove\t"));
    EXPECT_TRUE(
        dry.out.endsWith("dry run: would add 4 remove 0 keep 14 titles-cut 0 titles-replaced 0\n"))
        << dry.out.toStdString();
    EXPECT_EQ(calendarRows(), before);

    for (const QStringList& bad :
         {QStringList{"import-calendar", "--db", m_db->path(), "--year", "2027", csv},
          QStringList{"import-calendar", "--db", m_db->path(), "--year", "2026"},
          QStringList{"import-calendar", "--db", m_db->path(), "--year", "2026", m_db->path()}}) {
        const CliRun run = runCli(bad);
        EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    }
    EXPECT_TRUE(runCli({"import-calendar", "--db", m_db->path(), "--year", "2027", csv})
                    .err.contains("В файле нет календаря на 2027 год (в файле: 2025, 2026)."));
    EXPECT_EQ(calendarRows(), before);

    const CliRun real = runCli({"import-calendar", "--db", m_db->path(), "--year", "2026", csv});
    ASSERT_EQ(real.exitCode, 0) << real.err.toStdString();
    EXPECT_TRUE(real.out.endsWith("added 4 removed 0 kept 14 titles-cut 0 titles-replaced 0\n"));
    EXPECT_EQ(calendarRows().size(), 18);
}

} // namespace
