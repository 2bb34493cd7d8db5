// The rules the database keeps on its own: the program relies on each of them.
#include "fb/attachment.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "support/test_database.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Each test gets a new TestDatabase, a connection to it and a fixed starting set: organisations 1
// and 2, reports 10 and 11, and three switched-on assignments, 100 (report 10 to organisation 1),
// 101 (report 11 to organisation 1) and 102 (report 10 to organisation 2).
class SchemaRules : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>();
        m_att = m_db->connect();
        // The generators are moved to 1000 so IDs drawn from them later, as in Rule8 and Rule9
        // where rows are inserted without an ID, stay clear of the fixed IDs written here.
        m_db->exec(QStringLiteral(
            "INSERT INTO ORGANIZATION (ID, NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, "
            "USERS_ID) VALUES (1, 'Орг 1', 0, 2, 0);"
            "INSERT INTO ORGANIZATION (ID, NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, "
            "USERS_ID) VALUES (2, 'Орг 2', 0, 2, 0);"
            "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, "
            "DEL) VALUES (10, 'НДС', 25, NULL, 1, 5, 0);"
            "INSERT INTO BUH_ACCOUNT (ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, DAY_WARNING, "
            "DEL) VALUES (11, 'Баланс', 90, NULL, 2, 10, 0);"
            "INSERT INTO BUH_ACCOUNT_ORGANIZATION (ID, BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) "
            "VALUES (100, 10, 1, 1);"
            "INSERT INTO BUH_ACCOUNT_ORGANIZATION (ID, BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) "
            "VALUES (101, 11, 1, 1);"
            "INSERT INTO BUH_ACCOUNT_ORGANIZATION (ID, BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) "
            "VALUES (102, 10, 2, 1);"
            "SET GENERATOR GEN_ORGANIZATION_ID TO 1000; SET GENERATOR GEN_BUH_ACCOUNT_ID TO 1000;"
            "SET GENERATOR GEN_BUH_ACCOUNT_ORGANIZATION_ID TO 1000;"));
    }

    // Runs sql in a transaction of its own that it never commits and returns the first column of
    // the first row. With no row it returns an invalid QVariant, which reads as 0 through toInt(),
    // an empty string through toString() and an invalid date through toDate().
    QVariant scalar(const QString& sql) {
        fb::Transaction tr(*m_att);
        fb::Statement st(tr, sql);
        st.open();
        return st.fetch() ? st.value(0) : QVariant();
    }
    // where is spliced into the SQL text as it stands, so "1 = 1" counts every BUH_HISTORY row.
    int count(const QString& where) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY WHERE ") + where).toInt();
    }
    // Goes through the database's procedure ADD_BUH_HISTORY rather than a plain INSERT, because
    // Rule1 checks how that procedure treats a period it already holds. CYCLING is always 1 here,
    // and the call is committed before returning.
    void addEntry(int report, int org, const QDate& end, const QDate& deadline) {
        fb::Transaction tr(*m_att);
        fb::Statement call(
            tr, QStringLiteral("EXECUTE PROCEDURE ADD_BUH_HISTORY (?BUH_ACCOUNT_ID, "
                               "?ORGANIZATION_ID, ?CYCLING, ?DT_END_ACCOUNT, ?DT_ACTION)"));
        call.setParam(QStringLiteral("BUH_ACCOUNT_ID"), report);
        call.setParam(QStringLiteral("ORGANIZATION_ID"), org);
        call.setParam(QStringLiteral("CYCLING"), 1);
        call.setParam(QStringLiteral("DT_END_ACCOUNT"), end);
        call.setParam(QStringLiteral("DT_ACTION"), deadline);
        call.execute();
        tr.commit();
    }
    void exec(const QString& sql) { m_db->exec(sql); }
    // Marks the entry for one report, organisation and period end as submitted: DT_ACTUAL becomes
    // the day after the period end and USERS_ID becomes 1. For end 2024-03-31 the UPDATE sets
    // DT_ACTUAL = '2024-04-01'. An end with no entry updates nothing.
    void submit(const QDate& end, int report = 10, int org = 1) {
        exec(
            QStringLiteral("UPDATE BUH_HISTORY SET DT_ACTUAL = '%1', USERS_ID = 1 WHERE "
                           "BUH_ACCOUNT_ID = %2 AND ORGANIZATION_ID = %3 AND DT_END_ACCOUNT = '%4'")
                .arg(end.addDays(1).toString(Qt::ISODate))
                .arg(report)
                .arg(org)
                .arg(end.toString(Qt::ISODate)));
    }

    // Entries around today: one past, one ahead, one ahead already submitted.
    void addPastAndFuture(int report, int org) {
        // With deadlines 30 days back and 20 and 25 days ahead, each report and organisation pair
        // ends with three rows: one past, one ahead and unsubmitted, and one ahead and submitted.
        // The counts in the tests below are built on this.
        addEntry(report, org, m_today.addDays(-60), m_today.addDays(-30));
        addEntry(report, org, m_today.addDays(-10), m_today.addDays(20));
        addEntry(report, org, m_today.addDays(-5), m_today.addDays(25));
        submit(m_today.addDays(-5), report, org);
    }

    // Taken when the fixture is built. The tests place deadlines relative to it, while the
    // database compares them with its own CURRENT_DATE.
    QDate m_today = QDate::currentDate();
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<fb::Attachment> m_att;
};

} // namespace

// Adding the same report, organisation and period twice leaves one row. While that row is
// unsubmitted, a later call moves its deadline. Once it is submitted, a later call changes neither
// its deadline, its submission date nor its comment.
TEST_F(SchemaRules, Rule1_OneEntryPerPeriodAndSubmittedEntriesStayAsTheyAre) {
    const QDate end(2024, 3, 31);
    addEntry(10, 1, end, QDate(2024, 4, 25));
    addEntry(10, 1, end, QDate(2024, 4, 25));
    EXPECT_EQ(count(QStringLiteral("BUH_ACCOUNT_ID = 10 AND ORGANIZATION_ID = 1")), 1);
    addEntry(10, 1, end, QDate(2024, 4, 26));
    // The SELECT needs no WHERE because the count above shows the table holds a single row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DT_ACTION FROM BUH_HISTORY")).toDate(),
              QDate(2024, 4, 26))
        << "an unsubmitted entry takes the new deadline";
    // With one row in the table, an UPDATE without WHERE marks exactly that entry submitted.
    exec(QStringLiteral(
        "UPDATE BUH_HISTORY SET DT_ACTUAL = '2024-04-20', COMMENTS = 'сдан', USERS_ID = 1"));
    // The deadline 2024-05-05 differs from the stored 2024-04-26, so the checks below can show
    // that the submitted row ignored the call.
    addEntry(10, 1, end, QDate(2024, 5, 5));
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DT_ACTION FROM BUH_HISTORY")).toDate(),
              QDate(2024, 4, 26));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DT_ACTUAL FROM BUH_HISTORY")).toDate(),
              QDate(2024, 4, 20));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COMMENTS FROM BUH_HISTORY")).toString(),
              QStringLiteral("сдан"));
}

// Report 10 has assignments 100 and 102 and, after addPastAndFuture, three entries; deleting the
// report must take all of them.
TEST_F(SchemaRules, Rule2_DeletingAReportDeletesItsAssignmentsAndAllItsEntries) {
    addPastAndFuture(10, 1);
    exec(QStringLiteral("DELETE FROM BUH_ACCOUNT WHERE ID = 10"));
    EXPECT_EQ(count(QStringLiteral("BUH_ACCOUNT_ID = 10")), 0);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE BUH_ACCOUNT_ID = 10"))
                  .toInt(),
              0);
    // Of the three starting assignments only 101, of report 11, remains.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION")).toInt(), 1);
}

// Deleting organisation 1 must remove its three entries and its assignments 100 and 101, while
// organisation 2's three entries and both reports stay.
TEST_F(SchemaRules, Rule3_DeletingAnOrganisationLeavesNoRowOfIt) {
    addPastAndFuture(10, 1);
    addPastAndFuture(10, 2);
    exec(QStringLiteral("DELETE FROM ORGANIZATION WHERE ID = 1"));
    EXPECT_EQ(count(QStringLiteral("ORGANIZATION_ID = 1")), 0);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE ORGANIZATION_ID = 1"))
                  .toInt(),
              0);
    EXPECT_EQ(count(QStringLiteral("ORGANIZATION_ID = 2")), 3) << "other organisations keep theirs";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BUH_ACCOUNT")).toInt(), 2);
}

// Setting DEL = 1 archives report 10. Its assignments go, and of its entries only those with a
// past deadline or a submission stay.
TEST_F(SchemaRules, Rule4_ArchivingKeepsPastAndSubmittedEntriesOnly) {
    addPastAndFuture(10, 1);
    addPastAndFuture(10, 2);
    // Its deadline equals today, so it counts as ahead and must be removed with the other
    // unsubmitted ones.
    addEntry(10, 1, m_today.addDays(-25), m_today); // due today: still ahead
    exec(QStringLiteral("UPDATE BUH_ACCOUNT SET DEL = 1 WHERE ID = 10"));
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE BUH_ACCOUNT_ID = 10"))
                  .toInt(),
              0);
    // Before archiving there are four entries for organisation 1 and three for organisation 2. Per
    // organisation the past entry and the submitted one remain: 2 + 2 = 4.
    EXPECT_EQ(count(QStringLiteral("BUH_ACCOUNT_ID = 10")), 4)
        << "per organisation: the past one and the one submitted ahead";
    // DT_ACTION >= CURRENT_DATE includes today, so this also covers the entry due today.
    EXPECT_EQ(count(QStringLiteral(
                  "BUH_ACCOUNT_ID = 10 AND DT_ACTUAL IS NULL AND DT_ACTION >= CURRENT_DATE")),
              0);
    // Assignment 101 belongs to report 11 and must be untouched by archiving report 10.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE BUH_ACCOUNT_ID = 11"))
                  .toInt(),
              1);
}

// Switching off assignment 100 must take away only the unsubmitted entry ahead for report 10 at
// organisation 1, so its three rows become two. Report 10 at organisation 2 and report 11 at
// organisation 1 keep three each.
TEST_F(SchemaRules, Rule5_SwitchingOffClearsOnlyThatAssignmentsFutureUnsubmittedEntries) {
    addPastAndFuture(10, 1);
    addPastAndFuture(11, 1);
    addPastAndFuture(10, 2);
    exec(QStringLiteral("UPDATE BUH_ACCOUNT_ORGANIZATION SET ON_OFF = 0 WHERE ID = 100"));
    EXPECT_EQ(count(QStringLiteral("BUH_ACCOUNT_ID = 10 AND ORGANIZATION_ID = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("BUH_ACCOUNT_ID = 11 AND ORGANIZATION_ID = 1")), 3);
    EXPECT_EQ(count(QStringLiteral("BUH_ACCOUNT_ID = 10 AND ORGANIZATION_ID = 2")), 3);
    // Writing 0 again over an assignment that is off removes nothing more.
    addEntry(10, 1, m_today.addDays(-3), m_today.addDays(30));
    // The new unsubmitted entry 30 days ahead brings the count to 3. It surviving this second
    // write of 0 shows that writing 0 over 0 does not repeat the removal.
    exec(QStringLiteral("UPDATE BUH_ACCOUNT_ORGANIZATION SET ON_OFF = 0 WHERE ID = 100"));
    EXPECT_EQ(count(QStringLiteral("BUH_ACCOUNT_ID = 10 AND ORGANIZATION_ID = 1")), 3);
}

// Deleting assignment 100 must leave the past entry and the submitted one, 2 rows, with the
// submission date still on the latter. The unsubmitted entry ahead is gone.
TEST_F(SchemaRules, Rule6_DeletingAnAssignmentKeepsTheSubmissionHistory) {
    addPastAndFuture(10, 1);
    exec(QStringLiteral("DELETE FROM BUH_ACCOUNT_ORGANIZATION WHERE ID = 100"));
    EXPECT_EQ(count(QStringLiteral("BUH_ACCOUNT_ID = 10 AND ORGANIZATION_ID = 1")), 2);
    EXPECT_EQ(count(QStringLiteral(
                  "BUH_ACCOUNT_ID = 10 AND ORGANIZATION_ID = 1 AND DT_ACTUAL IS NOT NULL")),
              1);
}

// The database keeps DT_ADD_RECORD itself. A value written to it is not kept. It is set afresh
// when DT_ACTUAL, COMMENTS or USERS_ID change, but not when only DT_ACTION changes or a column is
// rewritten with the value it already has.
TEST_F(SchemaRules, Rule7_RecordDateIsStampedByTheDatabaseWhenTheMarkChanges) {
    addEntry(10, 1, QDate(2024, 3, 31), QDate(2024, 4, 25));
    exec(QStringLiteral("UPDATE BUH_HISTORY SET DT_ADD_RECORD = '2000-01-01'"));
    EXPECT_NE(scalar(QStringLiteral("SELECT DT_ADD_RECORD FROM BUH_HISTORY")).toDate(),
              QDate(2000, 1, 1))
        << "a supplied record date is ignored";
    const QDateTime before =
        scalar(QStringLiteral("SELECT DT_ADD_RECORD FROM BUH_HISTORY")).toDateTime();
    // The cases run in order on the same row, so each depends on the one before. The fifth writes
    // the DT_ACTUAL the first already set, which is no change. The last clears what the first and
    // third set.
    struct Case {
        const char* set;
        bool stamps;
    } cases[] = {
        {"DT_ACTUAL = '2024-04-20'", true},
        {"COMMENTS = 'комментарий'", true},
        {"USERS_ID = 1", true},
        {"DT_ACTION = '2024-04-26'", false},
        {"DT_ACTUAL = '2024-04-20'", false},
        {"DT_ACTUAL = NULL, USERS_ID = NULL", true},
    };
    QDateTime last = before;
    for (const Case& c : cases) {
        // Each update also tries to write an old date into DT_ADD_RECORD, which the next check
        // shows is not kept.
        exec(QStringLiteral("UPDATE BUH_HISTORY SET %1, DT_ADD_RECORD = '2001-01-01'")
                 .arg(QString::fromUtf8(c.set)));
        const QDateTime now =
            scalar(QStringLiteral("SELECT DT_ADD_RECORD FROM BUH_HISTORY")).toDateTime();
        // One day's slack allows for a stamp taken before midnight and read after it.
        EXPECT_GE(now.date(), QDate::currentDate().addDays(-1)) << c.set;
        // A case that does not stamp must leave the value exactly as it was, while one that stamps
        // is only required not to go back.
        if (!c.stamps)
            EXPECT_EQ(now, last) << c.set;
        else
            EXPECT_GE(now, last) << c.set;
        last = now;
    }
}

// Each pair differs only in letter case, with ё and Ё among them, so the second insert of a pair
// must fail as a unique violation. The first rows stay, and the names kept in one table all differ
// from each other.
TEST_F(SchemaRules, Rule8_NamesAreUniqueWhateverTheLetterCaseCyrillicIncluded) {
    struct Case {
        const char* table;
        const char* first;
        const char* second;
    } cases[] = {
        {"BUH_ACCOUNT", "Отчёт", "ОТЧЁТ"},
        {"BUH_ACCOUNT", "ёлка", "Ёлка"},
        {"ORGANIZATION", "ООО «Альфа»", "ооо «альфа»"},
        {"BUH_HOLIDAY", "День труда", "ДЕНЬ ТРУДА"},
    };
    for (const Case& c : cases) {
        const QString insert =
            QStringLiteral("INSERT INTO %1 (NAME) VALUES ('%2')").arg(QLatin1String(c.table));
        exec(insert.arg(QString::fromUtf8(c.first)));
        try {
            exec(insert.arg(QString::fromUtf8(c.second)));
            // Reached only when the second insert did not throw. ADD_FAILURE, not FAIL, lets the
            // remaining cases still run.
            ADD_FAILURE() << c.second << " was accepted beside " << c.first;
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.isUniqueViolation()) << e.displayText().toStdString();
        }
    }
    // Empty names are NULL and may repeat.
    exec(QStringLiteral("INSERT INTO BUH_HOLIDAY (NAME) VALUES (NULL); INSERT INTO BUH_HOLIDAY "
                        "(NAME) VALUES (NULL)"));
}

// Assignment 100 already links report 10 to organisation 1, so inserting the same pair must fail
// as a unique violation.
TEST_F(SchemaRules, Rule9_AReportIsAssignedToAnOrganisationOnce) {
    try {
        exec(QStringLiteral("INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, "
                            "ORGANIZATION_ID) VALUES (10, 1)"));
        // FAIL ends the test here, skipping the checks below.
        FAIL() << "second assignment accepted";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.displayText().toStdString();
    }
    // Report 11 has no assignment to organisation 2 yet, so this insert is accepted. ON_OFF is not
    // given, and the check below expects it to start at 0.
    exec(QStringLiteral(
        "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID) VALUES (11, 2)"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ON_OFF FROM BUH_ACCOUNT_ORGANIZATION WHERE "
                                    "BUH_ACCOUNT_ID = 11 AND ORGANIZATION_ID = 2"))
                  .toInt(),
              0)
        << "a new assignment starts switched off";
}

// Rows a new database must already hold: user 1 with that login and display name, settings for
// user 2, and report 10 of the fixture not archived.
TEST_F(SchemaRules, InitialRowsAndVersion) {
    EXPECT_EQ(scalar(QStringLiteral("SELECT LOGIN || ' ( ' || FIO || ' )' FROM USERS WHERE ID = 1"))
                  .toString(),
              QStringLiteral("admin ( Администратор )"));
    // A missing row gives an invalid QVariant that also reads as an empty string, so this fails
    // both when the row is missing and when its SETTINGS is empty.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT SETTINGS FROM USERS_SETTINGS WHERE USERS_ID = 2"))
                     .toString()
                     .isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT DEL FROM BUH_ACCOUNT WHERE ID = 10")).toInt(), 0);
}

// Builds the database with the true argument and checks its rows: at least three organisations,
// exactly 14 holidays with HOLIDAY_WORK = 0, deadline day 25 for the report named 'Декларация по
// НДС', and at least five switched-on and one switched-off assignment.
TEST(DemoData, LoadsRealReportsHolidaysAndSwitchedOnAssignments) {
    TestDatabase db(true);
    auto att = db.connect();
    fb::Transaction tr(*att);
    // All queries share the one transaction tr, which is never committed. Each query is read as
    // the int in the first column of its first row.
    auto scalar = [&](const char* sql) {
        fb::Statement st(tr, QString::fromUtf8(sql));
        st.open();
        st.fetch();
        return st.value(0).toInt();
    };
    EXPECT_GE(scalar("SELECT COUNT(*) FROM ORGANIZATION"), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BUH_HOLIDAY WHERE HOLIDAY_WORK = 0"), 14);
    EXPECT_EQ(scalar("SELECT DAY_ACTION FROM BUH_ACCOUNT WHERE NAME = 'Декларация по НДС'"), 25);
    EXPECT_GE(scalar("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE ON_OFF = 1"), 5);
    EXPECT_GE(scalar("SELECT COUNT(*) FROM BUH_ACCOUNT_ORGANIZATION WHERE ON_OFF = 0"), 1);
}
