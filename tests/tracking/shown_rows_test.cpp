// What the user sees on the schedule tab is what is counted and deleted: the rows of the list as
// it was shown, whatever other seats or windows change meanwhile.
#include "schedule_tab_fixture.h"

#include "store/submission_marks.h"
#include "tracking/buh_account_check_form.h"
#include "tracking/statistics_panel.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

class ShownRowsTest : public ScheduleTabFixture {
protected:
    // Only the statuses given stay ticked.
    void onlyStatuses(std::initializer_list<QCheckBox*> keep) {
        for (QCheckBox* box :
             {m_tab->CB_Buh_NeSdan, m_tab->CB_Buh_Warning, m_tab->CB_Buh_Alarm_NeSdan,
              m_tab->CB_Buh_Sdan, m_tab->CB_Buh_Alarm_Sdan, m_tab->CB_Buh_Alarm_Podozrenue})
            box->setChecked(std::find(keep.begin(), keep.end(), box) != keep.end());
    }
    int rowsInDb(const QString& where = QString()) const {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY") +
                      (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }
    void deleteAll() {
        m_dialogs.answer(MsgResult::Yes);
        m_tab->PM_BuhAcc_DelAll->trigger();
    }
    QStringList counters() const {
        const StatisticsPanel* s = m_tab->Panel_Statistc;
        return {s->Label_Warning_MinDays->text(), s->Label_AlarmNeSdan->text(),
                s->Label_AlarmSdan->text(), s->Label_AlarmSdanPodozrit->text(),
                s->Label_BuhCount->text()};
    }
    void count() { QTest::mouseClick(m_tab->Panel_Statistc->Btn_GetStatisic, Qt::LeftButton); }
};

TEST_F(ShownRowsTest, DeleteAllLeavesARowThatCameToMatchAfterTheShow) {
    // Submitted but recorded after the deadline: entry 6 only.
    onlyStatuses({m_tab->CB_Buh_Alarm_Podozrenue});
    show();
    ASSERT_EQ(shownIdSet(), QSet<int>({6}));
    // Another seat marks entry 1 in time; the database records it today, long after its
    // deadline, so it now matches the list's conditions too.
    {
        auto seat = m_db->connect();
        ASSERT_EQ(store::marks::mark(*seat, 1, QDate(2025, 4, 1), QStringLiteral("ЭДО"), 1),
                  store::RowWrite::Stored);
    }
    EXPECT_EQ(shownIdSet(), QSet<int>({6})) << "the grid keeps the rows of the show";
    deleteAll();
    EXPECT_EQ(rowsInDb(QStringLiteral("ID = 6")), 0);
    EXPECT_EQ(rowsInDb(QStringLiteral("ID = 1 AND DT_ACTUAL IS NOT NULL")), 1)
        << "a row the user never saw lost its mark";
    EXPECT_EQ(rowsInDb(), 11);
    EXPECT_EQ(m_dialogs.shown().size(), 1) << "only the question";
}

TEST_F(ShownRowsTest, AMarkedRowIsCountedAsShownAndDeletedWithTheList) {
    onlyStatuses({m_tab->CB_Buh_Alarm_NeSdan});
    show();
    ASSERT_EQ(shownIdSet(), QSet<int>({3, 10, 11}));
    // Marked through the tab's own dialog: it stays in the grid as submitted late.
    ASSERT_TRUE(goTo(3));
    onExec<QDialog>(QStringLiteral("TBuhAccountCheckForm"),
                    [](QDialog&) { return QDialog::Accepted; });
    m_tab->PM_BuhAcc_Set->trigger();
    ASSERT_TRUE(entryValue(3, "DT_ACTUAL").isValid());
    EXPECT_EQ(detail("Label_Status"), QStringLiteral("Сдан, но просрочен"));
    EXPECT_EQ(shownIdSet(), QSet<int>({3, 10, 11}));

    count();
    // warning, overdue open, late, suspicious, total: the total is the grid's row count.
    EXPECT_EQ(counters(), QStringList({"0", "2", "1", "0", "3"}));

    deleteAll();
    EXPECT_EQ(rowsInDb(QStringLiteral("ID IN (3, 10, 11)")), 0) << "the marked row was left";
    EXPECT_EQ(rowsInDb(), 9);
    EXPECT_EQ(shownIds().size(), 0);
}

TEST_F(ShownRowsTest, DeleteAllSkipsRowsAnotherSeatDeletedAndSaysHowManyWent) {
    onlyStatuses({m_tab->CB_Buh_Alarm_NeSdan});
    show();
    ASSERT_EQ(shownIdSet(), QSet<int>({3, 10, 11}));
    // One row removed here, one by another seat.
    ASSERT_TRUE(goTo(11));
    m_dialogs.answer(MsgResult::Yes);
    m_tab->MenuItem1->trigger();
    ASSERT_EQ(rowsInDb(QStringLiteral("ID = 11")), 0);
    m_db->exec(QStringLiteral("DELETE FROM BUH_HISTORY WHERE ID = 10;"));
    m_dialogs.clear();

    count();
    EXPECT_EQ(counters().last(), QStringLiteral("1")) << "rows gone count nowhere";

    deleteAll();
    ASSERT_EQ(m_dialogs.shown().size(), 2);
    EXPECT_EQ(m_dialogs.lastMessage().icon, MsgIcon::Information);
    EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Безвозвратное удаление отчётов"));
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Удалено отчётов из истории: 1.\nЕщё 1 из показанных отчётов уже "
                             "были удалены на другом рабочем месте или в другой программе."));
    EXPECT_EQ(rowsInDb(), 9);
}

TEST_F(ShownRowsTest, ARowAnotherSeatDeletedCannotBeMarkedAndLeavesTheGridWhenDeleted) {
    onlyStatuses({m_tab->CB_Buh_Alarm_NeSdan});
    show();
    ASSERT_EQ(shownIdSet(), QSet<int>({3, 10, 11}));
    m_db->exec(QStringLiteral("DELETE FROM BUH_HISTORY WHERE ID IN (3, 10)"));

    // A mark finds no row: nothing is written, the user hears why and the list is read anew.
    ASSERT_TRUE(goTo(10));
    onExec<QDialog>(QStringLiteral("TBuhAccountCheckForm"),
                    [](QDialog&) { return QDialog::Accepted; });
    m_tab->PM_BuhAcc_Set->trigger();
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().icon, MsgIcon::Error);
    EXPECT_TRUE(m_dialogs.lastMessage().text.startsWith(
        QStringLiteral("Этого отчёта уже нет в расписании")));
    EXPECT_EQ(rowsInDb(QStringLiteral("ID IN (3, 10)")), 0) << "a deleted entry came back";
    EXPECT_EQ(shownIdSet(), QSet<int>({11}));

    // Shown again, then deleted elsewhere once more: the tab's delete takes it out of the grid
    // and out of the kept keys, without an error.
    m_db->exec(QStringLiteral("INSERT INTO BUH_HISTORY (ID, ORGANIZATION_ID, BUH_ACCOUNT_ID, "
                              "CYCLING, DT_END_ACCOUNT, DT_ACTION) SELECT 30, ORGANIZATION_ID, "
                              "BUH_ACCOUNT_ID, CYCLING, '2001-01-01', DT_ACTION FROM "
                              "BUH_HISTORY WHERE ID = 11"));
    show();
    ASSERT_EQ(shownIdSet(), QSet<int>({11, 30}));
    m_db->exec(QStringLiteral("DELETE FROM BUH_HISTORY WHERE ID = 30"));
    ASSERT_TRUE(goTo(30));
    m_dialogs.clear();
    m_dialogs.answer(MsgResult::Yes);
    m_tab->MenuItem1->trigger();
    EXPECT_EQ(m_dialogs.shown().size(), 1) << "only the question";
    EXPECT_EQ(shownIdSet(), QSet<int>({11}));
    count();
    EXPECT_EQ(counters().last(), QStringLiteral("1"));
}

TEST_F(ShownRowsTest, RowsFetchedLaterAreThoseOfTheShowAndTheTotalIsTheirCount) {
    // More rows than the first fetch reads, in deadline order through the index, so that the
    // grid reads the rest only as the user scrolls.
    m_db->exec(QStringLiteral(
        "SET TERM ^ ;"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 450) DO BEGIN "
        "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
        "DT_ACTION) VALUES (20, 1, 1, DATEADD(:I DAY TO DATE '2001-01-01'), "
        "DATEADD(MOD(:I, 300) DAY TO DATE '2025-01-01')); I = I + 1; END END^"
        "SET TERM ; ^"));
    show();
    ASSERT_LT(list().rowCount(), 460);
    ASSERT_TRUE(list().canFetchMore());
    // Another seat adds an entry late in the year, where the grid has not read yet.
    m_db->exec(QStringLiteral(
        "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
        "DT_ACTION) VALUES (10, 1, 1, '2001-01-01', '2025-12-30');"));
    const QList<int> ids = shownIds();
    EXPECT_EQ(ids.size(), 460);
    count();
    EXPECT_EQ(counters().last(), QString::number(ids.size()));
    deleteAll();
    EXPECT_EQ(rowsInDb(), 12 + 450 + 1 - 460) << "the entry added after the show stays";
    EXPECT_EQ(rowsInDb(QStringLiteral("DT_END_ACCOUNT = '2001-01-01' AND ORGANIZATION_ID = 10")),
              1);
}

TEST_F(ShownRowsTest, SavingTheSameMarkAgainRenewsTheRecordDate) {
    show();
    ASSERT_TRUE(goTo(4));
    onExec<QDialog>(QStringLiteral("TBuhAccountCheckForm"),
                    [](QDialog&) { return QDialog::Accepted; });
    m_tab->PM_BuhAcc_Set->trigger(); // the dialog writes the comment as its memo holds it
    const QVariant comment = entryValue(4, "COMMENTS");
    // An old record date under the very values the dialog will save again.
    m_db->exec(QStringLiteral("ALTER TRIGGER BUH_HISTORY_BU INACTIVE;"
                              "UPDATE BUH_HISTORY SET DT_ADD_RECORD = '2025-01-21' WHERE ID = 4;"
                              "ALTER TRIGGER BUH_HISTORY_BU ACTIVE;"));
    list().refreshCurrent();
    ASSERT_EQ(list().fieldValue(QStringLiteral("DT_ADD_RECORD")).toDate(), QDate(2025, 1, 21));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    m_tab->PM_BuhAcc_Set->trigger(); // saved as it is: same date, same comment
    EXPECT_EQ(entryValue(4, "DT_ACTUAL").toDate(), QDate(2025, 1, 20));
    EXPECT_EQ(entryValue(4, "COMMENTS"), comment);
    const QDateTime renewed = entryValue(4, "DT_ADD_RECORD").toDateTime();
    EXPECT_GE(renewed, before);
    EXPECT_EQ(list().fieldValue(QStringLiteral("DT_ADD_RECORD")).toDateTime(), renewed);

    // The command line's mark, with the values the entry already holds.
    m_db->exec(QStringLiteral("ALTER TRIGGER BUH_HISTORY_BU INACTIVE;"
                              "UPDATE BUH_HISTORY SET DT_ADD_RECORD = '2025-01-21' WHERE ID = 4;"
                              "ALTER TRIGGER BUH_HISTORY_BU ACTIVE;"));
    {
        auto seat = m_db->connect();
        ASSERT_EQ(
            store::marks::mark(*seat, 4, QDate(2025, 1, 20), QStringLiteral("Сдано через ЭДО"), 1),
            store::RowWrite::Stored);
    }
    EXPECT_GE(entryValue(4, "DT_ADD_RECORD").toDateTime(), before);

    // A moved deadline is no mark: the record date stays.
    m_db->exec(QStringLiteral("ALTER TRIGGER BUH_HISTORY_BU INACTIVE;"
                              "UPDATE BUH_HISTORY SET DT_ADD_RECORD = '2025-01-21' WHERE ID = 4;"
                              "ALTER TRIGGER BUH_HISTORY_BU ACTIVE;"
                              "UPDATE BUH_HISTORY SET DT_ACTION = '2025-01-28' WHERE ID = 4;"));
    EXPECT_EQ(entryValue(4, "DT_ADD_RECORD").toDateTime(),
              QDateTime(QDate(2025, 1, 21), QTime(0, 0)));
}

TEST_F(ShownRowsTest, AMarkStoredButNotReadBackIsReportedAsStored) {
    show();
    ASSERT_TRUE(goTo(2));
    list().setRefreshSql(store::listRowSql(store::ListNames::Schedule) +
                         QStringLiteral(" AND 1 / 0 = 1"));
    onExec<QDialog>(QStringLiteral("TBuhAccountCheckForm"),
                    [](QDialog&) { return QDialog::Accepted; });
    m_tab->PM_BuhAcc_Set->trigger();
    EXPECT_EQ(entryValue(2, "DT_ACTUAL").toDate(), QDate(2025, 3, 10));
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Сдача отчёта"));
    EXPECT_EQ(m_dialogs.lastMessage().icon, MsgIcon::Warning);
    EXPECT_TRUE(
        m_dialogs.lastMessage().text.startsWith(QStringLiteral("Запись сохранена в базе данных")))
        << m_dialogs.lastMessage().text.toStdString();
    EXPECT_FALSE(m_dialogs.lastMessage().text.contains(QStringLiteral("не сохранена")));
    EXPECT_EQ(list().state(), fb::Dataset::State::Browse);
}

} // namespace
