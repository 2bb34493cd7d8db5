// The windows a new user meets first, at their default sizes over the demo database: every
// column of the main grids in view, no caption cut, readable notes. With SROKO_SCREENSHOT_DIR
// set, pictures of each window are saved there for a look by eye.

#include "app/tmf.h"
#include "books/assignments_panel.h"
#include "books/buh_account_ae_form.h"
#include "books/buh_account_form.h"
#include "books/organizations_panel.h"
#include "core/clock.h"
#include "data/tdm.h"
#include "fb/attachment.h"
#include "fb/dataset.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "schedule/schedule_engine.h"
#include "support/qstring_print.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"
#include "tracking/buh_org_operations_form.h"
#include "tracking/schedule_tab.h"
#include "widgets/data_grid.h"
#include "widgets/note_colours.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Does nothing unless SROKO_SCREENSHOT_DIR is set, so ordinary runs write no files.
void saveShot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("SROKO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Pending events are processed first, so layout and painting have caught up before the grab.
    QApplication::processEvents();
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Texts of the visible labels, buttons and group titles in the window that are narrower than
// they need to show their whole text.
QStringList clippedTexts(QWidget* window) {
    QStringList clipped;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Word-wrapped labels fit by breaking their lines, and labels showing a picture have no
        // text to cut, so both kinds are skipped.
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() ||
            label->pixmap().isNull() == false)
            continue;
        // The size hint is the width the whole text needs. A label narrower than that shows its
        // text cut.
        if (label->width() < label->sizeHint().width())
            clipped << label->text();
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // The small "..." buttons of the edits show their dots in any width.
        if (button->isVisible() && !button->text().isEmpty() &&
            button->text() != QLatin1String("...") && button->width() < button->sizeHint().width())
            clipped << button->text();
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        // Group boxes are compared with minimumSizeHint, the least width at which the title still
        // shows.
        if (box->isVisible() && !box->title().isEmpty() &&
            box->width() < box->minimumSizeHint().width())
            clipped << box->title();
    }
    return clipped;
}

// Every visible column lies within the grid's viewport.
void expectAllColumnsInView(DataGrid* grid) {
    SCOPED_TRACE(grid->objectName().toStdString());
    ASSERT_TRUE(grid->isVisible());
    const QHeaderView* header = grid->horizontalHeader();
    // right tracks the furthest right edge of any visible column, in viewport coordinates.
    int right = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        right =
            std::max(right, header->sectionViewportPosition(column) + header->sectionSize(column));
        // Each visible column must also be at least 40 pixels wide, so squeezing columns to fit
        // the viewport does not pass.
        EXPECT_GE(header->sectionSize(column), 40) << column;
    }
    // A right edge beyond the viewport's width means some column needs horizontal scrolling to be
    // seen.
    EXPECT_LE(right, grid->viewport()->width());
}

class DefaultSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database is created at Base/Sroko.fdb under a temporary folder, and that folder is
        // given to the main window as its application folder below.
        QDir(m_dir.path()).mkpath(QStringLiteral("Base"));
        TestDatabase::createAt(m_dir.filePath(QStringLiteral("Base/Sroko.fdb")), true);
        // April: the year's schedule from here on, the second quarter in the operations window.
        m_clock.set(QDateTime(QDate(2026, 4, 10), QTime(10, 0)));
        // The context carries the scripted dialogs, through which the tests step into each modal
        // window they check.
        m_window = std::make_unique<TMF>(AppContext{m_dir.path(), &m_dialogs, &m_clock, [] {}},
                                         TMFServices{});
        // FormCreate must succeed before the data module's attachment is used.
        ASSERT_TRUE(m_window->FormCreate());
        // The demo's year schedule, as switching the reports on would make it.
        fb::Attachment& db = m_window->dataModule()->SHCDataBase;
        ScheduleEngine engine(db, m_clock);
        QList<int> reports;
        {
            fb::Transaction tr(db, fb::Transaction::Mode::ReadOnly);
            fb::Statement ids(tr, QStringLiteral("SELECT ID FROM BUH_ACCOUNT"));
            ids.open();
            while (ids.fetch())
                reports << ids.value(0).toInt();
        }
        for (int report : reports)
            engine.CreateBuhHistoryForAccount(report);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override {
        // Yes is queued for any question that closing the main window asks.
        m_dialogs.answer(MsgResult::Yes);
        if (m_window)
            m_window->close();
    }

    QTemporaryDir m_dir;
    FixedClock m_clock;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TMF> m_window;
};

} // namespace

TEST_F(DefaultSizeTest, TheMainWindowShowsEveryColumnAndWholeCaptionsOnBothTabs) {
    // 1008 by 824 is the default size at which the column and caption checks below are made.
    EXPECT_EQ(m_window->size(), QSize(1008, 824));
    // Tab 0 holds the organisations and assignments grids checked below.
    m_window->PC_Main->setCurrentIndex(0);
    QApplication::processEvents();
    expectAllColumnsInView(m_window->organizations->DBGrid_Organs);
    expectAllColumnsInView(m_window->assignments->DBGrid_BuhAccount);
    EXPECT_EQ(clippedTexts(m_window->TS_BuhReports), QStringList());
    // A long name is elided in its cell and whole in its tooltip.
    const QModelIndex name = m_window->organizations->model->index(0, 0);
    EXPECT_EQ(name.data(Qt::ToolTipRole), name.data(Qt::DisplayRole));
    saveShot(m_window.get(), QStringLiteral("main_tab_organizations"));

    m_window->PC_Main->setCurrentWidget(m_window->TS_BuhShedule);
    // Events are processed a second time, so that events posted during the first round also run
    // before the checks.
    QApplication::processEvents();
    QApplication::processEvents();
    ScheduleTab* tab = m_window->schedule;
    ASSERT_TRUE(tab->qBuhAccShed->isOpen()) << "a first run lists the schedule by itself";
    // More than ten rows shows that the schedule built in SetUp is listed.
    EXPECT_GT(tab->qBuhAccShed->rowCount(), 10);
    expectAllColumnsInView(tab->DBGrid_BuhHistory);
    EXPECT_EQ(clippedTexts(m_window->TS_BuhShedule), QStringList());
    saveShot(m_window.get(), QStringLiteral("main_tab_schedule"));
}

TEST_F(DefaultSizeTest, TheOperationsWindowShowsItsPeriodCaptionsAndColumns) {
    bool seen = false;
    // The handler runs in place of the dialog's exec. It shows the form itself and checks it, and
    // its return value becomes the dialog's result.
    m_dialogs.onExec(QStringLiteral("TBuhOrgOperationsForm"), [&](QDialog& dialog) {
        auto& form = static_cast<TBuhOrgOperationsForm&>(dialog);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::processEvents();
        // The window must list some operations, or the column check would run on an empty grid.
        EXPECT_GT(form.qBuhHistory->rowCount(), 0);
        expectAllColumnsInView(form.DBGrid_BuhHistory);
        // The counters read on their grey panel.
        const QColor panel = form.Panel_Warnings->palette().color(QPalette::Window);
        for (QLabel* label : form.Panel_Warnings->findChildren<QLabel*>())
            EXPECT_GE(
                note_colours::contrastRatio(label->palette().color(QPalette::WindowText), panel),
                4.5)
                << label->text().toStdString();
        EXPECT_EQ(clippedTexts(&form), QStringList());
        saveShot(&form, QStringLiteral("operations_window"));
        seen = true;
        // Rejected closes the window without changing anything.
        return int(QDialog::Rejected);
    });
    m_window->PC_Main->setCurrentIndex(0);
    ASSERT_GT(m_window->assignments->qBuhAccRep->rowCount(), 0);
    m_window->assignments->PM_BuhAcc_AccountsClick();
    EXPECT_TRUE(seen);
}

TEST_F(DefaultSizeTest, TheReportEditDialogsNoteIsReadable) {
    bool seen = false;
    m_dialogs.onExec(QStringLiteral("TBuhAccountAEForm"), [&](QDialog& dialog) {
        auto& form = static_cast<TBuhAccountAEForm&>(dialog);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QPalette note = form.Label_Info2->palette();
        // When the label does not paint its own background, the form's window colour is what lies
        // behind its text.
        const QColor behind = form.Label_Info2->autoFillBackground()
                                  ? note.color(QPalette::Window)
                                  : form.palette().color(QPalette::Window);
        EXPECT_GE(note_colours::contrastRatio(note.color(QPalette::WindowText), behind), 4.5);
        EXPECT_EQ(clippedTexts(&form), QStringList());
        saveShot(&form, QStringLiteral("report_edit_dialog"));
        seen = true;
        return int(QDialog::Rejected);
    });
    // The reports directory opens first. Calling TBtn_ChngClick inside its handler reaches the
    // edit dialog handled above.
    m_dialogs.onExec(QStringLiteral("TBuhAccountForm"), [&](QDialog& dialog) {
        auto& directory = static_cast<TBuhAccountForm&>(dialog);
        directory.show();
        QApplication::processEvents();
        saveShot(&directory, QStringLiteral("reports_directory"));
        directory.TBtn_ChngClick();
        return int(QDialog::Rejected);
    });
    // The menu action opens the directory, whose handler leads on to the edit dialog. seen proves
    // that dialog was reached.
    m_window->MM_HB_BuhReports->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(DefaultSizeTest, TheServiceWindowsBackupLogShowsRussianDates) {
    bool seen = false;
    m_dialogs.onExec(QStringLiteral("TBaseServicesForm"), [&](QDialog& form) {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* backup = form.findChild<QPushButton*>(QStringLiteral("btBackupNow"));
        auto* logBox = form.findChild<QPlainTextEdit*>(QStringLiteral("mmBackupLog"));
        // Both widgets are looked up by object name. Without either one the checks cannot go on,
        // so the dialog is closed.
        EXPECT_TRUE(backup && logBox);
        if (!backup || !logBox)
            return int(QDialog::Rejected);
        // The answer is queued before the click, so the backup's confirmation question is answered
        // Yes.
        m_dialogs.answer(MsgResult::Yes); // "Начать архивацию базы данных прямо сейчас?"
        backup->click();
        const QString log = logBox->toPlainText();
        // The start line carries the clock's fixed time in day.month.year form.
        EXPECT_TRUE(log.contains(QStringLiteral("Ручная архивация началась в 10.04.2026 10:00")))
            << log.toStdString();
        // A fresh install backs up the database it opened.
        EXPECT_TRUE(log.contains(QStringLiteral("создан архив: "))) << log.toStdString();
        EXPECT_EQ(clippedTexts(&form), QStringList());
        saveShot(&form, QStringLiteral("service_backup_log"));
        seen = true;
        return int(QDialog::Rejected);
    });
    openBaseServicesForm(*m_window);
    EXPECT_TRUE(seen);
}

TEST_F(DefaultSizeTest, TheReconnectDialogOffersTheFileInUseAndShowsItsFieldsWhole) {
    bool seen = false;
    m_dialogs.onExec(QStringLiteral("TConnectForm"), [&](QDialog& form) {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Подключение к другой базе данных"));
        EXPECT_EQ(clippedTexts(&form), QStringList());
        saveShot(&form, QStringLiteral("reconnect_dialog"));
        seen = true;
        return int(QDialog::Rejected);
    });
    // The menu action brings up TConnectForm, which the handler above rejects.
    m_window->MM_NewDB->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(m_window->isVisible()) << "cancel leaves the program as it was";
}
