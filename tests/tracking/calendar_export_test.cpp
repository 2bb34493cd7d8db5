/*
 * Checks the schedule tab's calendar export command. The command refuses an empty list; otherwise
 * it writes the rows, in the order the grid shows them, to a file that the test's calendar reader
 * reads back. chooseFile() answers the save dialog, found by its object name, with a chosen path.
 * m_dir gives each test its own temporary folder.
 */
#include "schedule_tab_fixture.h"

#include "support/ical_reader.h"
#include "tracking/calendar_export.h"

#include <QFileDialog>
#include <QTemporaryDir>

namespace {

class CalendarExportTest : public ScheduleTabFixture {
protected:
    void chooseFile(const QString& path) {
        // The callback selects the path in the file dialog and accepts it, standing in for the
        // user.
        m_dialogs.onExec(QStringLiteral("SaveDialogIcs"), [path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    QAction* exportCommand() {
        return m_tab->PM_BuhAccShed->findChild<QAction*>(QStringLiteral("PM_BuhAcc_ExportIcs"));
    }
    QTemporaryDir m_dir;
};

TEST_F(CalendarExportTest, TheListAsShownBecomesOneEventPerRow) {
    QAction* command = exportCommand();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("Экспорт в календарь (iCalendar) ..."));

    // Nothing listed yet: said, and no file is asked for.
    command->trigger();
    // Before show() the list holds nothing. The command therefore only shows a message, and no
    // dialog is executed.
    EXPECT_EQ(m_dialogs.lastMessage().text, "Список пуст: в календарь выгружать нечего.");
    EXPECT_TRUE(m_dialogs.execs().isEmpty());

    show();
    // The list as the grid shows it: sorted by report, the current row stays where it is.
    clickTitle(QStringLiteral("BUH_ACCOUNT_NAME"));
    // Taken after the sort, because sorting by report changes the row order that the events must
    // follow.
    const QList<int> ids = shownIds();
    ASSERT_GT(ids.size(), 3);
    goTo(ids.at(2));
    // The name is given without a suffix. Both the message and the read-back path below expect
    // .ics to be appended.
    const QString path = m_dir.filePath(QStringLiteral("сроки")); // the suffix is added
    chooseFile(path);
    m_dialogs.clear();
    command->trigger();
    // The export walks every row, yet the current row stays on the third id.
    EXPECT_EQ(list().fieldValue(QStringLiteral("ID")).toInt(), ids.at(2));
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().icon, MsgIcon::Information);
    EXPECT_TRUE(m_dialogs.lastMessage().text.startsWith(
        QStringLiteral("В файл «%1.ics» выгружено сроков сдачи: %2.").arg(path).arg(ids.size())))
        << m_dialogs.lastMessage().text.toStdString();

    const QList<ReadEvent> events = readCalendarFile(path + QStringLiteral(".ics"));
    ASSERT_EQ(events.size(), ids.size());
    // Events follow row order. The summary is the report alone, or the report, a dash and the
    // organisation when there is one. A row with an actual date gives a confirmed event.
    for (int row = 0; row < ids.size(); ++row) {
        const QString organisation =
            list().value(row, QStringLiteral("ORGANIZATION_NAME")).toString();
        const QString report = list().value(row, QStringLiteral("BUH_ACCOUNT_NAME")).toString();
        EXPECT_EQ(events[row].summary,
                  organisation.isEmpty() ? report : report + QStringLiteral(" — ") + organisation);
        EXPECT_EQ(events[row].start,
                  list().value(row, QStringLiteral("DT_ACTION")).toDateTime().date());
        EXPECT_EQ(events[row].confirmed, !list().value(row, QStringLiteral("DT_ACTUAL")).isNull());
    }
    // Entry 4 was submitted with a comment, entry 1 is open with five days of warning.
    const auto byId = [&](int id) { return events.at(ids.indexOf(id)); };
    // byId maps an id to its event through its position in ids, which holds because events follow
    // row order.
    EXPECT_TRUE(byId(4).description.contains(QStringLiteral("Статус: Сдан вовремя")));
    EXPECT_TRUE(byId(4).description.contains(QStringLiteral("Комментарий: Сдано через ЭДО")));
    EXPECT_EQ(byId(1).alarmDaysBefore, 5);
    EXPECT_EQ(byId(1).uid, QStringLiteral("sroko-r1-o10-20250331@sroko"));
}

TEST_F(CalendarExportTest, AFileThatCannotBeWrittenIsSaid) {
    show();
    // The folder does not exist, so the write fails and the failure is shown as an error message.
    chooseFile(QStringLiteral("/nonexistent/folder/deadlines.ics"));
    exportCommand()->trigger();
    EXPECT_EQ(m_dialogs.lastMessage().icon, MsgIcon::Error);
    EXPECT_TRUE(m_dialogs.lastMessage().text.startsWith(
        QStringLiteral("Не удалось записать файл календаря")))
        << m_dialogs.lastMessage().text.toStdString();
}

} // namespace
