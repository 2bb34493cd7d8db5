/*
 * Checks the trail of submission marks for one schedule entry, as shown in three places: the
 * operations window's trail dialog, the tool's entry command, and the store's audit trail reader.
 * SetUp adds entry 21 on top of the fixture's data and sets the clock to its due day. Each test
 * opens the operations window for organisation 10, locates entry 21 and triggers the trail
 * command. A callback answers the trail dialog, reading its widgets before closing it.
 */
#include "schedule_tab_fixture.h"

#include "store/audit_trail.h"
#include "store/submission_marks.h"
#include "support/cli_runner.h"
#include "tracking/buh_org_operations_form.h"
#include "tracking/entry_trail.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

// РСВ of ООО Ромашка for March, due 10 April 2025, in the operations window's current quarter.
constexpr char kEntrySeed[] =
    "INSERT INTO BUH_ACCOUNT_ORGANIZATION (BUH_ACCOUNT_ID, ORGANIZATION_ID, ON_OFF) VALUES (2, "
    "10, 1);"
    "INSERT INTO BUH_HISTORY (ID, ORGANIZATION_ID, BUH_ACCOUNT_ID, CYCLING, DT_END_ACCOUNT, "
    "DT_ACTION) VALUES (21, 10, 2, 0, '2025-03-31', '2025-04-10');";

class EntryTrailTest : public ScheduleTabFixture {
protected:
    void SetUp() override {
        ScheduleTabFixture::SetUp();
        m_db->exec(QString::fromUtf8(kEntrySeed));
        // The clock is set after seeding, so entry 21 is due on the current day.
        m_clock.set(QDateTime(QDate(2025, 4, 10), QTime(9, 0)));
    }
    void TearDown() override {
        // The form goes first, before the fixture it was built from tears down.
        m_form.reset();
        ScheduleTabFixture::TearDown();
    }
    // Reads the text of every column. Every cell must hold an item, because item() gives null for
    // a cell without one.
    QStringList rowTexts(const QTableWidget& grid, int row) const {
        QStringList texts;
        for (int column = 0; column < grid.columnCount(); ++column)
            texts << grid.item(row, column)->text();
        return texts;
    }

    std::unique_ptr<TBuhOrgOperationsForm> m_form;
};

TEST_F(EntryTrailTest, TheOperationsWindowAndTheToolShowWhoMarkedAndTookItBack) {
    // Locally the program's own user stays on the mark, and the trail is kept all the same.
    ASSERT_EQ(store::marks::mark(*m_att, 21, QDate(2025, 4, 8), QStringLiteral("Сдано"), 1),
              store::RowWrite::Stored);
    EXPECT_EQ(store::marks::read(*m_att, 21)->submittedBy,
              QStringLiteral("admin ( Администратор )"));
    // The mark with 8 April and the comment Сдано, followed by this unmark, leaves two trail
    // records for entry 21.
    ASSERT_EQ(store::marks::unmark(*m_att, 21), store::RowWrite::Stored);

    m_form = std::make_unique<TBuhOrgOperationsForm>(*m_env, 10, QStringLiteral("ООО Ромашка"),
                                                     m_window.get());
    // These are the same two calls, in the same order, that the operations tests use to open the
    // window.
    m_form->LoadOrgAccountIds();
    m_form->SBtn_FilterClick();
    ASSERT_TRUE(m_form->qBuhHistory->locate(QStringLiteral("ID"), 21));
    auto* command = m_form->findChild<QAction*>(QStringLiteral("PM_Print_Trail"));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("История отметок о сдаче ..."));
    EXPECT_TRUE(m_form->PM_Print->actions().contains(command)) << "the list's own menu has it";

    QList<QStringList> shown;
    QString entry;
    QString caption;
    // The callback runs when the dialog is executed. It copies the caption, the entry label and
    // every row, checks that the empty label is hidden, then closes the dialog and returns its
    // result.
    m_dialogs.onExec(QStringLiteral("TEntryTrailForm"), [&](QDialog& d) {
        auto& form = static_cast<TEntryTrailForm&>(d);
        caption = form.windowTitle();
        entry = form.Label_Entry->text();
        for (int row = 0; row < form.Grid_Trail->rowCount(); ++row)
            shown << rowTexts(*form.Grid_Trail, row);
        EXPECT_TRUE(form.Label_Empty->isHidden());
        form.Btn_Close->click();
        return form.result();
    });
    command->trigger();
    EXPECT_EQ(caption, QStringLiteral("История отметок о сдаче"));
    EXPECT_EQ(entry, QStringLiteral("РСВ, ООО Ромашка; срок сдачи 10.04.2025"));
    ASSERT_EQ(shown.size(), 2);
    // The first column, a time stamp, is skipped. The rest are login, action, date before, date
    // after, comment before and comment after. For example, the mark goes from no date to
    // 08.04.2025, and the unmark goes the other way.
    EXPECT_EQ(shown[0].mid(1),
              QStringList({QStringLiteral("SYSDBA"), QStringLiteral("Сдан"), QString(),
                           QStringLiteral("08.04.2025"), QString(), QStringLiteral("Сдано")}));
    EXPECT_EQ(
        shown[1].mid(1),
        QStringList({QStringLiteral("SYSDBA"), QStringLiteral("Отметка снята"),
                     QStringLiteral("08.04.2025"), QString(), QStringLiteral("Сдано"), QString()}));
    // The database's clock, to the second.
    EXPECT_TRUE(QDateTime::fromString(shown[0][0], QStringLiteral("dd.MM.yyyy HH:mm:ss")).isValid())
        << shown[0][0].toStdString();

    // The same from sroko-cli, while the window's connection is open.
    const CliRun cli = runCli({"entry", "--db", m_db->path(), "--id", "21", "--history"});
    // Lines prefixed history= carry the trail. Keeping only what follows the first tab gives the
    // same six fields as the grid, but with the actions named mark and unmark and with ISO dates.
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    QStringList history;
    for (const QString& line : cli.out.split('\n')) {
        if (line.startsWith(QStringLiteral("history=")))
            history << line.section('\t', 1);
    }
    EXPECT_EQ(history, QStringList({QStringLiteral("SYSDBA\tmark\t\t2025-04-08\t\tСдано"),
                                    QStringLiteral("SYSDBA\tunmark\t2025-04-08\t\tСдано\t")}));
}

TEST_F(EntryTrailTest, AnEntryNeverMarkedSaysSoAndDeletingOneIsRecorded) {
    m_form = std::make_unique<TBuhOrgOperationsForm>(*m_env, 10, QStringLiteral("ООО Ромашка"),
                                                     m_window.get());
    m_form->LoadOrgAccountIds();
    m_form->SBtn_FilterClick();
    ASSERT_TRUE(m_form->qBuhHistory->locate(QStringLiteral("ID"), 21));
    bool emptyShown = false;
    m_dialogs.onExec(QStringLiteral("TEntryTrailForm"), [&](QDialog& d) {
        auto& form = static_cast<TEntryTrailForm&>(d);
        emptyShown =
            form.Grid_Trail->rowCount() == 0 && !form.Label_Empty->isHidden() &&
            form.Label_Empty->text() == QStringLiteral("Отметок о сдаче этого отчёта ещё не было.");
        return int(QDialog::Accepted);
    });
    // No marks have been made yet, so the grid has zero rows and the empty label shows its text.
    m_form->findChild<QAction*>(QStringLiteral("PM_Print_Trail"))->trigger();
    EXPECT_TRUE(emptyShown);

    // Switching the assignment off removes the open entry ahead; the trail says so.
    m_db->exec(QStringLiteral("UPDATE BUH_HISTORY SET DT_ACTION = '2099-12-31' WHERE ID = 21;"
                              "UPDATE BUH_ACCOUNT_ORGANIZATION SET ON_OFF = 0 WHERE "
                              "BUH_ACCOUNT_ID = 2 AND ORGANIZATION_ID = 10;"));
    // read() returns an optional. Here it holds one record, a Delete by the database login,
    // because no marks were made on this entry in this test.
    const auto trail = store::audit_trail::read(*m_att, 21);
    ASSERT_TRUE(trail.has_value());
    ASSERT_EQ(trail->size(), 1);
    EXPECT_EQ(trail->at(0).action, store::audit_trail::Action::Delete);
    EXPECT_EQ(trail->at(0).login, QStringLiteral("SYSDBA"));
}

} // namespace
