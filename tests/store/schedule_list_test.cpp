/*
 * Tests the schedule list statement that buildScheduleStatement makes from a ScheduleFilter: its
 * SQL layout, the seeded rows each filter selects, refused filters, sorting, status statistics,
 * key runs and deletion. A build always uses kScheduleToday and returns an error with a statement.
 * The statement then feeds listIds, readListKeys, the statistics counters and deleteKeyedRows. The
 * fixture seeds one database per suite, which its tests only read, and opens a new attachment for
 * each test. Deletion changes data, so its test seeds a database of its own.
 */
#include "support/schedule_fixture.h"

#include "status/schedule_filter.h"
#include "status/schedule_statistics.h"
#include "store/history.h"

#include <QStringList>

#include <optional>

namespace {

class ScheduleListTest : public ::testing::Test {
protected:
    // The database is created and seeded once for the whole suite, and deleted in
    // TearDownTestSuite.
    static void SetUpTestSuite() {
        s_db = new TestDatabase;
        seedSchedule(*s_db);
    }
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    void SetUp() override { m_att = s_db->connect(); }

    // Fixes today to kScheduleToday so that status filters give the same rows on every run.
    store::ScheduleBuild build(const store::ScheduleFilter& filter,
                               const std::optional<store::ScheduleSort>& sort = std::nullopt) {
        return store::buildScheduleStatement(filter, kScheduleToday(), sort);
    }
    // Expects the filter to be accepted and returns the IDs of the listed rows.
    QSet<int> ids(const store::ScheduleFilter& filter) {
        const store::ScheduleBuild b = build(filter);
        EXPECT_EQ(b.error, store::ScheduleFilterError::None);
        return listIds(*m_att, b.statement);
    }

    static TestDatabase* s_db;
    std::unique_ptr<fb::Attachment> m_att;
};

TestDatabase* ScheduleListTest::s_db = nullptr;

// Starts from year2025 and replaces the status choice with the given set.
store::ScheduleFilter withStatuses(QSet<BuhEntryStatus> statuses) {
    store::ScheduleFilter filter = year2025();
    setFilterStatuses(filter, statuses);
    return filter;
}

TEST_F(ScheduleListTest, StatementIsTheHeadTheFourConditionsTheOrganisationsAndTheOrder) {
    const store::ScheduleBuild b = build(year2025());
    ASSERT_EQ(b.error, store::ScheduleFilterError::None);
    const QStringList lines = b.statement.sql.split(QLatin1Char('\n'));
    // indexOf returns -1 when no line is exactly WHERE. The assertion stops the test before mid()
    // and at() use that index.
    const int where = static_cast<int>(lines.indexOf(QStringLiteral("WHERE")));
    ASSERT_GT(where, 0);
    EXPECT_EQ(lines.first(), QStringLiteral("SELECT"));
    // The four lines before WHERE are the FROM clause and its three left joins.
    EXPECT_EQ(lines.mid(where - 4, 4),
              QStringList({QStringLiteral("FROM BUH_HISTORY"),
                           QStringLiteral("LEFT JOIN USERS USERS_SDAL ON USERS_SDAL.ID = "
                                          "BUH_HISTORY.USERS_ID"),
                           QStringLiteral("LEFT JOIN BUH_ACCOUNT ON BUH_ACCOUNT.ID = "
                                          "BUH_HISTORY.BUH_ACCOUNT_ID"),
                           QStringLiteral("LEFT JOIN ORGANIZATION ON ORGANIZATION.ID = "
                                          "BUH_HISTORY.ORGANIZATION_ID")}));
    // Each of the four conditions is switched off when its parameter is -1.
    EXPECT_EQ(
        lines.mid(where + 1, 4),
        QStringList(
            {QStringLiteral("      ((:BUH_ACCOUNT_ID = -1) or (BUH_HISTORY.BUH_ACCOUNT_ID = "
                            ":BUH_ACCOUNT_ID))"),
             QStringLiteral("  AND ((:DT_ALL = -1) or ((BUH_HISTORY.DT_ACTION >= :DT_BEGIN) AND "
                            "(BUH_HISTORY.DT_ACTION <= :DT_END)))"),
             QStringLiteral("  AND ((:USER_ID = -1) or (ORGANIZATION.USERS_ID = :USER_ID))"),
             QStringLiteral("  AND ((:ORG_ID = -1) or (BUH_HISTORY.ORGANIZATION_ID = :ORG_ID))")}));
    // Every status: no status clause; all organisations: one EXISTS, whatever their number.
    EXPECT_EQ(lines.at(where + 5), QStringLiteral("AND"));
    // For all organisations, the clause keeps rows whose ORGANIZATION_ID is -1, or else needs an
    // EXISTS on ORGANIZATION.
    EXPECT_EQ(lines.at(where + 6), QStringLiteral("((BUH_HISTORY.ORGANIZATION_ID = -1)"));
    EXPECT_TRUE(lines.at(where + 7).contains(QStringLiteral("EXISTS (SELECT 1 FROM ORGANIZATION")));
    EXPECT_EQ(lines.last(), QStringLiteral("ORDER BY BUH_HISTORY.DT_ACTION"));
    // No status clause means no :TODAY parameter in the SQL.
    EXPECT_FALSE(b.statement.sql.contains(QStringLiteral(":TODAY")));
    // The two parts of the conditions hold the same lines.
    EXPECT_TRUE(b.statement.rowConditions.contains(QStringLiteral("(:ORG_ID = -1)")));
    EXPECT_FALSE(b.statement.rowConditions.contains(QStringLiteral("ORGANIZATION.")));
    EXPECT_TRUE(b.statement.userCondition.contains(QStringLiteral(":USER_ID")));
    EXPECT_TRUE(b.statement.allOrganisations);

    // One organisation: its ID as parameter, no organisation clause.
    store::ScheduleFilter one = year2025();
    one.oneOrganisation = true;
    one.organisationId = 20;
    const store::ScheduleBuild b1 = build(one);
    EXPECT_FALSE(b1.statement.sql.contains(QStringLiteral("EXISTS")));
    // The chosen organisation goes in as ORG_ID, while USER_ID stays -1 and so does not filter.
    EXPECT_EQ(b1.statement.params.value(QStringLiteral("ORG_ID")).toInt(), 20);
    EXPECT_EQ(b1.statement.params.value(QStringLiteral("USER_ID")).toInt(), -1);
}

// The statuses are passed in one order, but the clause lists NeSdan, AlarmNeSdan and
// AlarmPodozrenue in a fixed order. Each predicate is wrapped in parentheses, the OR lines are
// joined with "\r\n", and the clause opens and closes with "\n".
TEST_F(ScheduleListTest, StatusClauseListsTheChosenConditionsInTheBoxesOrder) {
    const store::ScheduleBuild b = build(withStatuses(
        {BuhEntryStatus::AlarmPodozrenue, BuhEntryStatus::NeSdan, BuhEntryStatus::AlarmNeSdan}));
    const QString today = QStringLiteral(":TODAY");
    const QString expected =
        QStringLiteral("  AND (\n  (") + statusPredicate(BuhEntryStatus::NeSdan, today) +
        QStringLiteral(")\r\n  OR (") + statusPredicate(BuhEntryStatus::AlarmNeSdan, today) +
        QStringLiteral(")\r\n  OR (") + statusPredicate(BuhEntryStatus::AlarmPodozrenue, today) +
        QStringLiteral(")\r\n  )\n");
    EXPECT_TRUE(b.statement.sql.contains(expected)) << b.statement.sql.toStdString();
    // :TODAY is bound to kScheduleToday as a date.
    EXPECT_EQ(b.statement.params.value(QStringLiteral("TODAY")).toDate(), kScheduleToday());
}

TEST_F(ScheduleListTest, FiltersSelectTheirRows) {
    struct Case {
        const char* name;
        std::function<void(store::ScheduleFilter&)> change;
        QSet<int> ids;
    };
    // Returns a change that replaces the filter's statuses with s.
    const auto statuses = [](QSet<BuhEntryStatus> s) {
        return [s](store::ScheduleFilter& f) { setFilterStatuses(f, s); };
    };
    const Case cases[] = {
        // The organisation that no longer exists (8) is not listed, the one of -1 (7) is.
        {"year", [](store::ScheduleFilter&) {}, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11}},
        {"all dates",
         [](store::ScheduleFilter& f) { f.allDates = true; },
         {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}},
        {"one report", [](store::ScheduleFilter& f) { f.reportId = 1; }, {1, 4, 6, 9}},
        {"archived report, all dates",
         [](store::ScheduleFilter& f) {
             // Report 3's row, 12, is outside 2025, so it appears only with all dates.
             f.reportId = 3;
             f.allDates = true;
         },
         {12}},
        {"one organisation",
         [](store::ScheduleFilter& f) {
             f.oneOrganisation = true;
             f.organisationId = 20;
         },
         {3, 4, 10, 11}},
        {"the gone organisation alone",
         [](store::ScheduleFilter& f) {
             // Unlike the all-organisations EXISTS, choosing one organisation lists row 8 even
             // though its organisation is gone.
             f.oneOrganisation = true;
             f.organisationId = 999;
         },
         {8}},
        // January to January is the whole of January; February to February ends on the 28th.
        {"January",
         [](store::ScheduleFilter& f) {
             f.beginMonth = 1;
             f.endMonth = 1;
         },
         {4, 6, 10}},
        {"February",
         [](store::ScheduleFilter& f) {
             f.beginMonth = 2;
             f.endMonth = 2;
         },
         {5, 11}},
        {"December to January over the year",
         [](store::ScheduleFilter& f) {
             // endYear stays at 2025 from year2025, so the period runs from December 2024 to
             // January 2025 and picks up row 12.
             f.beginYear = 2024;
             f.beginMonth = 12;
             f.endMonth = 1;
         },
         {4, 6, 10, 12}},
        {"in plan", statuses({BuhEntryStatus::NeSdan}), {1, 7}},
        // Due today is still in time: a warning, not overdue.
        {"warning", statuses({BuhEntryStatus::Warning}), {2, 9}},
        {"overdue", statuses({BuhEntryStatus::AlarmNeSdan}), {3, 10, 11}},
        {"in time", statuses({BuhEntryStatus::Sdan}), {4}},
        {"late", statuses({BuhEntryStatus::AlarmSdan}), {5}},
        {"suspicious", statuses({BuhEntryStatus::AlarmPodozrenue}), {6}},
        {"submitted",
         statuses(
             {BuhEntryStatus::Sdan, BuhEntryStatus::AlarmSdan, BuhEntryStatus::AlarmPodozrenue}),
         {4, 5, 6}},
        {"five of six",
         statuses({BuhEntryStatus::NeSdan, BuhEntryStatus::Warning, BuhEntryStatus::Sdan,
                   BuhEntryStatus::AlarmSdan, BuhEntryStatus::AlarmPodozrenue}),
         {1, 2, 4, 5, 6, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from year2025, so changes never carry over between cases.
        store::ScheduleFilter filter = year2025();
        c.change(filter);
        EXPECT_EQ(ids(filter), c.ids);
        // Counting and deleting read their rows in their own ways: the same rows.
        const store::ScheduleStatement statement = build(filter).statement;
        // The keys must hold no duplicates: their count equals the size of the expected set.
        const store::ListKeys listed = store::readListKeys(*m_att, statement);
        const QList<int> keys = listed.toList();
        EXPECT_EQ(QSet<int>(keys.begin(), keys.end()), c.ids);
        EXPECT_EQ(keys.size(), c.ids.size());
        EXPECT_EQ(listed.count(), c.ids.size());
        // Both statistics counters must total the same rows as the list: one counts from the
        // statement, the other from the read keys.
        EXPECT_EQ(countScheduleStatistics(*m_att, statement, kScheduleToday()).total, c.ids.size());
        EXPECT_EQ(countShownStatistics(*m_att, listed, kScheduleToday()).total, c.ids.size());
    }
}

// Refusal order is status first, then organisation, then period.
TEST_F(ScheduleListTest, BadFiltersAreRefusedInTheOrderTheUserIsTold) {
    store::ScheduleFilter noStatus = year2025();
    setFilterStatuses(noStatus, {});
    noStatus.oneOrganisation = true; // the status is said first
    // noStatus also sets oneOrganisation without an organisation, yet NoStatus is the error
    // reported.
    EXPECT_EQ(build(noStatus).error, store::ScheduleFilterError::NoStatus);

    store::ScheduleFilter noOrganisation = year2025();
    noOrganisation.oneOrganisation = true;
    noOrganisation.beginMonth = 3;
    noOrganisation.endMonth = 1;
    // The period here also runs backwards (March to January), but NoOrganisation is reported
    // first.
    EXPECT_EQ(build(noOrganisation).error, store::ScheduleFilterError::NoOrganisation);

    // Trace: February to January of 2025 starts after it ends, so it is refused. December 2024 to
    // January 2025 is accepted.
    struct Range {
        int beginMonth, beginYear, endMonth, endYear;
        bool error;
    } ranges[] = {{1, 2025, 1, 2025, false},
                  {3, 2025, 1, 2025, true},
                  {2, 2025, 1, 2025, true},
                  {12, 2024, 1, 2025, false},
                  {1, 2026, 12, 2025, true}};
    for (const Range& r : ranges) {
        store::ScheduleFilter f;
        f.beginMonth = r.beginMonth;
        f.beginYear = r.beginYear;
        f.endMonth = r.endMonth;
        f.endYear = r.endYear;
        EXPECT_EQ(build(f).error == store::ScheduleFilterError::BeginAfterEnd, r.error)
            << r.beginMonth << "." << r.beginYear << " - " << r.endMonth << "." << r.endYear;
        f.allDates = true; // the months do not matter then
        // With allDates set, every range here is accepted.
        EXPECT_EQ(build(f).error, store::ScheduleFilterError::None);
    }
    // periodEnd is the last day of the end month. February 2024 is a leap month, so it ends on the
    // 29th.
    EXPECT_EQ(store::periodEnd(year2025()), QDate(2025, 12, 31));
    store::ScheduleFilter feb;
    feb.endYear = 2024;
    feb.endMonth = 2;
    EXPECT_EQ(store::periodEnd(feb), QDate(2024, 2, 29));

    // The limit is inclusive: kStatementLimit characters pass, and one more exceeds it.
    EXPECT_FALSE(store::exceedsStatementLimit(QString(store::kStatementLimit, QLatin1Char('x'))));
    EXPECT_TRUE(
        store::exceedsStatementLimit(QString(store::kStatementLimit + 1, QLatin1Char('x'))));
}

TEST_F(ScheduleListTest, SortOrdersTheWholeListByOneField) {
    store::ScheduleFilter filter = year2025();
    // Binds every parameter the SQL names from the build's params, then collects IDs in fetch
    // order.
    const auto ordered = [&](const std::optional<store::ScheduleSort>& sort) {
        const store::ScheduleBuild b = build(filter, sort);
        fb::Transaction tr(*m_att, fb::Transaction::Mode::ReadOnly);
        fb::Statement query(tr, b.statement.sql);
        for (const QString& name : query.paramNames())
            query.setParam(name, b.statement.params.value(name));
        QList<int> ids;
        query.open();
        while (query.fetch())
            ids << query.value(QStringLiteral("ID")).toInt();
        return ids;
    };
    // 4 and 6 share their deadline.
    const QList<int> byDeadline = ordered(std::nullopt);
    // 4 and 6 tie, so either may come first; only the pair is checked.
    EXPECT_EQ(QSet<int>(byDeadline.begin(), byDeadline.begin() + 2), QSet<int>({4, 6}));
    EXPECT_EQ(byDeadline.mid(2), QList<int>({10, 11, 5, 3, 9, 2, 7, 1}));
    // Descending by deadline puts row 1 first.
    EXPECT_EQ(ordered(store::ScheduleSort{QStringLiteral("DT_ACTION"), false}).first(), 1);
    // Organisation names, ties by deadline; the entry without organisation first, then last.
    EXPECT_EQ(ordered(store::ScheduleSort{QStringLiteral("ORGANIZATION_NAME"), true}),
              QList<int>({7, 4, 10, 11, 3, 6, 5, 9, 2, 1}));
    // Row 7 has no organisation, so it moves from first place when ascending to last place when
    // descending.
    EXPECT_EQ(ordered(store::ScheduleSort{QStringLiteral("ORGANIZATION_NAME"), false}),
              QList<int>({6, 5, 9, 2, 1, 4, 10, 11, 3, 7}));
}

TEST_F(ScheduleListTest, StatisticsCountTheRowsOfTheListByStatus) {
    const store::ScheduleBuild b = build(year2025());
    const ScheduleStatistics s = countScheduleStatistics(*m_att, b.statement, kScheduleToday());
    EXPECT_EQ(s.total, 10);
    EXPECT_EQ(s.warning, 2);
    EXPECT_EQ(s.alarmNeSdan, 3);
    EXPECT_EQ(s.alarmSdan, 1);
    EXPECT_EQ(s.suspicious, 1);
    // The rest are in plan (1, 7) and in time (4).
    EXPECT_EQ(s.warning + s.alarmNeSdan + s.alarmSdan + s.suspicious + 3, s.total);

    // Submitted only: no open counters.
    const store::ScheduleBuild done = build(withStatuses(
        {BuhEntryStatus::Sdan, BuhEntryStatus::AlarmSdan, BuhEntryStatus::AlarmPodozrenue}));
    // The statistics count only the statement's rows, so statuses filtered out stay at zero.
    const ScheduleStatistics d = countScheduleStatistics(*m_att, done.statement, kScheduleToday());
    EXPECT_EQ(d.total, 3);
    EXPECT_EQ(d.warning, 0);
    EXPECT_EQ(d.alarmNeSdan, 0);

    // A day later the entry due today is overdue.
    const ScheduleStatistics later =
        countScheduleStatistics(*m_att, b.statement, kScheduleToday().addDays(1));
    // Moving today forward one day takes the overdue count from 3 to 4.
    EXPECT_EQ(later.alarmNeSdan, 4);
}

} // namespace

// Deleting changes the database, so it has one of its own.
TEST(ScheduleListDelete, DeletesExactlyTheRowsOfTheListInOneTransaction) {
    TestDatabase db;
    seedSchedule(db);
    auto att = db.connect();
    store::ScheduleFilter filter = year2025();
    // These two statuses select rows 3, 10 and 11 (overdue) and row 4 (in time). Deleting them
    // leaves 8 of the 12 seeded rows.
    setFilterStatuses(filter, {BuhEntryStatus::AlarmNeSdan, BuhEntryStatus::Sdan});
    const store::ScheduleBuild b = store::buildScheduleStatement(filter, kScheduleToday());
    const store::KeyedDeletion done =
        store::deleteKeyedRows(*att, store::readListKeys(*att, b.statement));
    EXPECT_EQ(done.deleted, 4);
    // alreadyGone counts listed keys that were no longer in the table when deleted.
    EXPECT_EQ(done.alreadyGone, 0);
    EXPECT_EQ(countOf(*att, QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY WHERE ID IN (3, 4, "
                                           "10, 11)")),
              0);
    EXPECT_EQ(countOf(*att, QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY")), 8);

    // A refused row undoes the whole run: a trigger refuses entry 9 only.
    db.exec(QStringLiteral("CREATE EXCEPTION E_KEEP 'Запись удалять нельзя';"));
    db.exec(QStringLiteral(
        "SET TERM ^ ;"
        "CREATE TRIGGER KEEP_9 FOR BUH_HISTORY BEFORE DELETE AS BEGIN IF (OLD.ID = 9) THEN "
        "EXCEPTION E_KEEP; END^"
        "SET TERM ; ^"));
    // A new attachment is used after the exception and trigger have been created.
    auto again = db.connect();
    const store::ScheduleBuild all = store::buildScheduleStatement(year2025(), kScheduleToday());
    try {
        // Deleting every remaining 2025 row reaches row 9, whose trigger raises E_KEEP, so the
        // call must throw.
        store::deleteKeyedRows(*again, store::readListKeys(*again, all.statement));
        FAIL() << "the delete went through";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.engineText().contains(QStringLiteral("Запись удалять нельзя")))
            << e.message().toStdString();
    }
    // All 8 rows are still there, so the rows deleted before row 9 were rolled back along with it.
    EXPECT_EQ(countOf(*again, QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY")), 8);
    // Nothing listed: nothing to delete.
    store::ScheduleFilter none = year2025();
    none.oneOrganisation = true;
    // No row has organisation 12345, so the list is empty and nothing is deleted.
    none.organisationId = 12345;
    EXPECT_EQ(
        store::deleteKeyedRows(
            *again, store::readListKeys(
                        *again, store::buildScheduleStatement(none, kScheduleToday()).statement))
            .deleted,
        0);
}

// Kept keys fold into runs; taking one out splits its run.
TEST(ListKeysTest, RunsOfKeys) {
    // Keys are given unsorted with 4 twice. The runs come out sorted and merged, and the count is
    // 7 distinct keys.
    store::ListKeys keys = store::ListKeys::fromKeys({7, 3, 4, 5, 10, 4, 11, 1});
    EXPECT_EQ(keys.runs(), (std::vector<store::ListKeys::Run>{{1, 1}, {3, 5}, {7, 7}, {10, 11}}));
    EXPECT_EQ(keys.count(), 7);
    EXPECT_TRUE(keys.contains(4));
    EXPECT_FALSE(keys.contains(6));
    EXPECT_FALSE(keys.contains(0));
    EXPECT_FALSE(keys.contains(12));
    keys.remove(4);  // the middle of a run
    keys.remove(1);  // a run of one
    keys.remove(10); // the first of a run
    keys.remove(6);  // not there
    // Removing 4 splits 3..5 into 3 and 5, 1 disappears, 10..11 shrinks to 11, and 6 changes
    // nothing.
    EXPECT_EQ(keys.runs(), (std::vector<store::ListKeys::Run>{{3, 3}, {5, 5}, {7, 7}, {11, 11}}));
    EXPECT_EQ(keys.toList(), QList<int>({3, 5, 7, 11}));
    EXPECT_EQ(keys.count(), 4);
}
