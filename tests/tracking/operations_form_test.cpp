/*
 * Drives the operations window for one organisation's reports. The tests cover which entries it
 * lists for a period, a report and an event type, its three counters, marking and unmarking, the
 * report picker, calendar export and where it stores its size. SetUp adds assignments and entries
 * 21 to 25 and sets the clock to 10 April 2025, 09:00. open() builds the window the way the
 * assignments menu does. ids() fetches every row of the window's dataset before collecting ids, so
 * rows the grid has not yet read are included.
 */
#include "schedule_tab_fixture.h"

#include "books/buh_account_form.h"
#include "support/ical_reader.h"
#include "tracking/buh_account_check_form.h"
#include "tracking/buh_org_operations_form.h"
#include "widgets/button_edit.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Around 10 April 2025: Ромашка (10) has НДС, РСВ and the archived report assigned, Лютик (20)
// НДС only, so Лютик's РСВ entries stay on the schedule tab but not here.
constexpr char kOperationsSeed[] =
    "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) VALUES (1, "
    "10, 1);"
    "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) VALUES (2, "
    "10, 0);"
    "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) VALUES (3, "
    "10, 1);"
    "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) VALUES (1, "
    "20, 1);"
    // due today, overdue, the last day of the quarter, the day after it
    "INSERT INTO BUH_HISTORY (ID, ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
    "DT_ACTION) VALUES (21, 10, 2, 0, '2025-03-31', '2025-04-10');"
    "INSERT INTO BUH_HISTORY (ID, ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
    "DT_ACTION) VALUES (22, 10, 2, 0, '2025-03-15', '2025-04-05');"
    "INSERT INTO BUH_HISTORY (ID, ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
    "DT_ACTION) VALUES (23, 10, 1, 1, '2025-06-30', '2025-06-30');"
    "INSERT INTO BUH_HISTORY (ID, ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
    "DT_ACTION) VALUES (24, 10, 2, 0, '2025-05-31', '2025-07-01');"
    "INSERT INTO BUH_HISTORY (ID, ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
    "DT_ACTION) VALUES (25, 20, 2, 0, '2025-04-30', '2025-05-20');";

class OperationsFormTest : public ScheduleTabFixture {
protected:
    void SetUp() override {
        ScheduleTabFixture::SetUp();
        m_db->exec(QString::fromUtf8(kOperationsSeed));
        // At this time entry 21 is due today and entry 22 was due five days earlier, which gives
        // the counters checked in the first test.
        m_clock.set(QDateTime(QDate(2025, 4, 10), QTime(9, 0)));
    }
    void TearDown() override {
        m_form.reset();
        ScheduleTabFixture::TearDown();
    }
    // Opened as the assignments menu opens it.
    TBuhOrgOperationsForm& open(int organisationId, const QString& name) {
        // Replacing m_form destroys any window left from an earlier open() first.
        m_form =
            std::make_unique<TBuhOrgOperationsForm>(*m_env, organisationId, name, m_window.get());
        m_form->LoadOrgAccountIds();
        m_form->SBtn_FilterClick();
        return *m_form;
    }
    QSet<int> ids() {
        fb::Dataset& d = *m_form->qBuhHistory;
        // The dataset may hold only its first fetch, so every row is read before counting.
        d.fetchAll();
        QSet<int> set;
        for (int row = 0; row < d.rowCount(); ++row)
            set.insert(d.value(row, QStringLiteral("ID")).toInt());
        return set;
    }
    // The order is the warning count, the overdue count and the total, matching the 1, 1, 4
    // expected when the window opens.
    QStringList counters() const {
        return {m_form->Label_Warning_MinDays->text(), m_form->Label_Warning_Alarm->text(),
                m_form->Label_BuhCount->text()};
    }

    std::unique_ptr<TBuhOrgOperationsForm> m_form;
};

TEST_F(OperationsFormTest, OpensOnTheCurrentQuarterWithItsCounters) {
    TBuhOrgOperationsForm& form = open(10, QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Операции над бухгалтерскими отчётами"));
    EXPECT_EQ(form.Label_Info2->text(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(form.minimumSize(), QSize(920, 630));
    // With January at index 0, indexes 3 to 5 are April to June, the quarter that holds the pinned
    // day.
    EXPECT_EQ(form.CB_BuhMonth_Begin->currentIndex(), 3);
    EXPECT_EQ(form.CB_BuhMonth_End->currentIndex(), 5);
    EXPECT_EQ(form.SE_BuhYear_End->maximum(), 2026);
    EXPECT_EQ(form.SE_BuhYear_Begin->minimum(), 2017);
    EXPECT_EQ(form.SE_BuhYear_Begin->value(), 2025);
    // 1 April to 30 June: not 1 July.
    EXPECT_EQ(ids(), QSet<int>({1, 21, 22, 23}));
    // Due today is a warning, in time; 5 April is overdue.
    EXPECT_EQ(counters(),
              QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("4")}));
    // In deadline order; dates in the Russian form; only overdue and warning rows coloured.
    fb::Dataset& d = *form.qBuhHistory;
    // Entry 22 sorts first as the earliest deadline, 5 April. It is shown in the Russian short
    // form and coloured as overdue.
    EXPECT_EQ(d.value(0, QStringLiteral("ID")).toInt(), 22);
    EXPECT_EQ(form.model->displayText(0, 1), QStringLiteral("05 апр. 2025"));
    EXPECT_EQ(form.model->displayText(0, 6), QStringLiteral("Просрочен, не сдан"));
    EXPECT_EQ(form.model->data(form.model->index(0, 0), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 200, 190));
    EXPECT_EQ(form.model->displayText(1, 6), QStringLiteral("Предупреждение о скорой сдаче"));

    // Month lists take no keys; a filter change closes the list and clears the counters.
    QTest::keyClick(form.CB_BuhMonth_End, Qt::Key_Down);
    EXPECT_EQ(form.CB_BuhMonth_End->currentIndex(), 5);
    form.RBtn_Buh_Sdan->click();
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(counters(),
              QStringList({QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---")}));
    // March to January: the date error, the list stays closed.
    form.RBtn_Buh_SdanNesdan->click();
    form.CB_BuhMonth_Begin->setCurrentIndex(2);
    form.CB_BuhMonth_End->setCurrentIndex(0);
    // The range is only checked when the filter is pressed. Its message is the only dialog shown
    // in this test.
    form.SBtn_Filter->click();
    EXPECT_FALSE(d.isOpen());
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Дата начала больше, чем дата окончания отчёта."));
    EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Неверно указаны даты отчёта"));
}

TEST_F(OperationsFormTest, TheCountersCountTheRowsOfTheListAsItWasRead) {
    // More rows than the first fetch, so the grid reads on as the user scrolls.
    m_db->exec(QStringLiteral(
        "SET TERM ^ ;"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300) DO BEGIN "
        "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
        "DT_ACTION) VALUES (10, 1, 1, DATEADD(:I DAY TO DATE '2001-01-01'), "
        "DATEADD(MOD(:I, 80) DAY TO DATE '2025-04-01')); I = I + 1; END END^"
        "SET TERM ; ^"));
    // The 300 entries inserted above have deadlines from 1 April plus 0 to 79 days, up to 19 June,
    // so all of them fall in the quarter opened here.
    open(10, QStringLiteral("ООО Ромашка"));
    // Another seat adds an entry and marks a listed one after the list was read.
    m_db->exec(QStringLiteral(
        "INSERT INTO BUH_HISTORY (ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
        "DT_ACTION) VALUES (10, 1, 1, '2000-01-01', '2025-06-29');"
        "UPDATE BUH_HISTORY SET DT_ACTUAL = '2025-04-01' WHERE ID = 22;"));
    // 304 is the 300 inserted entries plus the four listed at open (1, 21, 22, 23). The row added
    // after open() is not counted, so fetching on reads the result as it was when the list was
    // opened. The update to entry 22 does not remove it from the list.
    EXPECT_EQ(ids().size(), 304);
    // The total label agrees with the full fetch, not only with the rows read when the list
    // opened.
    EXPECT_EQ(counters().last(), QString::number(ids().size()));
}

TEST_F(OperationsFormTest, ListsOnlyAssignedReportsAndTheChosenEventType) {
    // Organisation 20 has only report 1 assigned, so in whole-database mode entry 4 is its only
    // listed row.
    open(20, QStringLiteral("ИП Лютик"));
    m_form->RBtn_BuhAllDB->click();
    m_form->SBtn_Filter->click();
    // Лютик's РСВ entries (3, 10, 11, 25) are not listed here...
    EXPECT_EQ(ids(), QSet<int>({4}));
    // ...but they are on the schedule tab.
    m_tab->RBtn_BuhAllDB->click();
    show();
    EXPECT_TRUE(shownIdSet().contains(25));

    open(10, QStringLiteral("ООО Ромашка"));
    m_form->RBtn_BuhAllDB->click();
    // Each event type is checked over the whole database. The submitted set {5, 6, 12} and the
    // open set together make up the first set. Entry 24, due on 1 July, appears because
    // whole-database mode ignores the quarter.
    struct Case {
        QRadioButton* button;
        QSet<int> ids;
    } cases[] = {
        {m_form->RBtn_Buh_SdanNesdan, {1, 2, 5, 6, 9, 12, 21, 22, 23, 24}},
        {m_form->RBtn_Buh_Sdan, {5, 6, 12}},
        {m_form->RBtn_Buh_Nesdan, {1, 2, 9, 21, 22, 23, 24}},
    };
    for (const Case& c : cases) {
        // The filter is pressed after each type change, since a change closes the list.
        c.button->click();
        m_form->SBtn_Filter->click();
        EXPECT_EQ(ids(), c.ids) << c.button->text().toStdString();
        EXPECT_EQ(m_form->Label_BuhCount->text(), QString::number(c.ids.size()));
    }
}

TEST_F(OperationsFormTest, MarkingKeepsTheUserAndTheCountersStay) {
    open(10, QStringLiteral("ООО Ромашка"));
    // The counters are taken before the mark so they can be compared with those after it.
    const QStringList before = counters();
    ASSERT_TRUE(m_form->qBuhHistory->locate(QStringLiteral("ID"), 22));
    // The callback answers the check dialog. It checks that the dialog names the report РСВ, types
    // a comment, then accepts.
    onExec<TBuhAccountCheckForm>(QStringLiteral("TBuhAccountCheckForm"),
                                 [](TBuhAccountCheckForm& form) {
                                     EXPECT_EQ(form.Label_Info2->text(), QStringLiteral("РСВ"));
                                     form.Memo_AccPayComment->setPlainText(QStringLiteral("Сдано"));
                                     return int(QDialog::Accepted);
                                 });
    m_form->SBtn_Acc_Set->click();
    // The actual date is the pinned clock's day. Nothing in the dialog sets a date.
    EXPECT_EQ(entryValue(22, "DT_ACTUAL").toDateTime().date(), QDate(2025, 4, 10));
    EXPECT_FALSE(entryValue(22, "USERS_ID").isValid()) << "this window leaves the user";
    // The comment is shown followed by a newline.
    EXPECT_EQ(m_form->Memo_BuhAccComments->toPlainText(), QStringLiteral("Сдано\n"));
    EXPECT_EQ(counters(), before) << "not recounted after a mark";
    EXPECT_EQ(m_form->model->displayText(m_form->qBuhHistory->currentRow(), 2),
              QStringLiteral("10 апр. 2025"));
    // Submitted rows keep the default colours here.
    EXPECT_FALSE(
        m_form->model
            ->data(m_form->model->index(m_form->qBuhHistory->currentRow(), 0), Qt::BackgroundRole)
            .isValid());

    // A row submitted from the main window: cancel clears the user, a new mark here leaves it
    // empty.
    m_form->RBtn_BuhAllDB->click();
    m_form->SBtn_Filter->click();
    ASSERT_TRUE(m_form->qBuhHistory->locate(QStringLiteral("ID"), 5));
    // The Yes answer is the reply to the question the cancel command asks before clearing the
    // mark.
    m_dialogs.answer(MsgResult::Yes);
    m_form->SBtn_Acc_Cancel->click();
    EXPECT_FALSE(entryValue(5, "DT_ACTUAL").isValid());
    EXPECT_FALSE(entryValue(5, "USERS_ID").isValid());
    // Marking again from this window leaves USERS_ID empty and the row's user name null.
    m_form->SBtn_Acc_Set->click();
    EXPECT_TRUE(entryValue(5, "DT_ACTUAL").isValid());
    EXPECT_FALSE(entryValue(5, "USERS_ID").isValid());
    EXPECT_EQ(m_form->qBuhHistory->fieldValue(QStringLiteral("USERS_NAME")), QVariant());
}

TEST_F(OperationsFormTest, ThePickerShowsTheAssignedReportsAndRefusesArchivedOnes) {
    open(10, QStringLiteral("ООО Ромашка"));
    // Organisation 10 has three assigned ids, including report 2, whose ON_OFF is 0.
    EXPECT_EQ(QSet<QString>(m_form->assignedReportIds().begin(), m_form->assignedReportIds().end()),
              QSet<QString>({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // The picker shows only the assigned ids, refuses archived reports and hides its toolbar.
    // Choosing report 3 brings the refusal and the picker stays open, so report 2 is chosen and
    // accepted instead.
    onExec<TBuhAccountForm>(QStringLiteral("TBuhAccountForm"), [this](TBuhAccountForm& picker) {
        EXPECT_EQ(picker.visibleReportIds(), m_form->assignedReportIds());
        EXPECT_FALSE(picker.allowArchived());
        EXPECT_TRUE(picker.ToolBar_Main->isHidden());
        picker.RBtn_Select->click();
        EXPECT_TRUE(picker.qBuhAccount->locate(QStringLiteral("ID"), 3));
        picker.Btn_OKClick();
        EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Отчётность выключена"));
        EXPECT_TRUE(picker.qBuhAccount->locate(QStringLiteral("ID"), 2));
        return int(QDialog::Accepted);
    });
    // The edit's button signal opens the picker. Accepting it sets the edit's text and the filter
    // value, and closes the list until the filter is pressed.
    emit m_form->CE_BuhAccounts->buttonClicked();
    EXPECT_EQ(m_form->CE_BuhAccounts->text(), QStringLiteral("РСВ"));
    EXPECT_EQ(m_form->reportFilterValue(), 2);
    EXPECT_FALSE(m_form->qBuhHistory->isOpen());
    m_form->SBtn_Filter->click();
    // Entries 21 and 22 are the РСВ entries due in the quarter. Entry 24 is due in July.
    EXPECT_EQ(ids(), QSet<int>({21, 22}));
}

TEST_F(OperationsFormTest, AnOrganisationDeletedMeanwhileIsSaidAndNothingBreaks) {
    open(10, QStringLiteral("ООО Ромашка"));
    ASSERT_TRUE(m_form->qBuhHistory->locate(QStringLiteral("ID"), 21));
    // The organisation is deleted while the window has entry 21 located.
    m_db->exec(QStringLiteral("DELETE FROM ORGANIZATION WHERE ID = 10"));
    onExec<TBuhAccountCheckForm>(QStringLiteral("TBuhAccountCheckForm"),
                                 [](TBuhAccountCheckForm&) { return int(QDialog::Accepted); });
    // The mark fails with a single error message and no dialog of any other kind.
    m_form->SBtn_Acc_Set->click();
    ASSERT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().icon, MsgIcon::Error);
    EXPECT_TRUE(m_dialogs.lastMessage().text.startsWith(
        QStringLiteral("Этого отчёта уже нет в расписании")));
    // After the error, ids() finds no rows, and a fresh filter counts 0.
    EXPECT_EQ(ids(), QSet<int>());
    m_form->SBtn_Filter->click();
    EXPECT_EQ(m_form->Label_BuhCount->text(), QStringLiteral("0"));
}

TEST_F(OperationsFormTest, WindowStateIsKeptUnderItsOwnSection) {
    open(10, QStringLiteral("ООО Ромашка"));
    m_form->resize(1010, 700);
    // Closing with done() stores the size in Sroko.ini in the database's folder, under the
    // window's own section name.
    m_form->done(QDialog::Rejected);
    QFile ini(m_db->folder() + QStringLiteral("/Sroko.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("BUH_ORG_OPERATIONS"));
    // Reopened with an empty name, the window still takes the stored size, so the stored state
    // does not depend on the organisation's name.
    open(10, QString());
    EXPECT_EQ(m_form->size(), QSize(1010, 700));
}

} // namespace

TEST_F(OperationsFormTest, ExportsItsListToACalendarNamedForTheOrganisation) {
    // Every event's summary ends in a dash and the name passed to open(), with one event per
    // listed row.
    TBuhOrgOperationsForm& form = open(10, QStringLiteral("ООО Ромашка"));
    const QSet<int> listed = ids();
    ASSERT_FALSE(listed.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("romashka.ics"));
    // The save dialog is answered with a path that already ends in .ics.
    m_dialogs.onExec(QStringLiteral("SaveDialogIcs"), [path](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(path);
        return int(QDialog::Accepted);
    });
    // The export command is found in the window's print menu.
    QAction* command = form.PM_Print->findChild<QAction*>(QStringLiteral("PM_Print_ExportIcs"));
    ASSERT_TRUE(command);
    command->trigger();
    const QList<ReadEvent> events = readCalendarFile(path);
    ASSERT_EQ(events.size(), listed.size());
    for (const ReadEvent& e : events)
        EXPECT_TRUE(e.summary.endsWith(QStringLiteral(" — ООО Ромашка")))
            << e.summary.toStdString();
}
