/*
 * Runs the whole main window (TMF) with the real opener for the service window and a folder laid
 * out as run.sh leaves it. A backup is taken directly through DatabaseService, and then every
 * organisation is deleted through the main window's own connection. Triggering the menu item runs
 * a scripted handler inside the modal service window, which restores that backup over the open
 * database. The test then checks the restore log, that the program did not end, that the
 * connection is back, and that the organisations list shows its old row count again.
 */
#include "app/tmf.h"
#include "books/organizations_panel.h"
#include "core/clock.h"
#include "data/tdm.h"
#include "fb/dataset.h"
#include "service/database_service.h"
#include "service/ui/base_services_form.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"
#include "widgets/button_edit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The main menu's item opens the service window; a restore over the database the program uses
// closes the main window's connection and lists for the swap and opens them again.
TEST(MainMenuService, InARunShFolderRestoreOverTheProgramsDatabaseReopensTheMainWindowsLists) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Base"));
    const QString db = dir.filePath(QStringLiteral("Base/Sroko.fdb"));
    // As ./run.sh makes it: no settings name the database.
    TestDatabase::createAt(db, true);
    FixedClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    ScriptedDialogs dialogs;
    int ended = 0;
    TMFServices services;
    // Opening links and starting programs are stubbed out so that nothing outside the test runs.
    // Only the database service opener is the real one.
    services.openUrl = [](const QUrl&) {};
    services.startProgram = [](const QString&, const QString&) { return true; };
    services.openDatabaseService = openBaseServicesForm;
    TMF window(AppContext{dir.path(), &dialogs, &clock, [&ended] { ++ended; }}, services);
    ASSERT_TRUE(window.FormCreate());
    ASSERT_TRUE(window.MM_DBService->isEnabled());
    // This row count is what the list must show again after the restore.
    const int organisations = window.organizations->qOrgan->rowCount();
    ASSERT_GT(organisations, 0);

    // A backup made while the program runs, then the organisations changed after it.
    LineLog backupLog;
    DatabaseService::Settings settings;
    // The backup is made by the service directly, with only the database path set. An empty file
    // name means failure, and the log is printed to explain it.
    settings.connectString = db;
    const QString backup = DatabaseService(settings).backup(backupLog).file;
    ASSERT_FALSE(backup.isEmpty()) << backupLog.text().toStdString();
    {
        fb::Transaction t(window.dataModule()->SHCDataBase);
        // The deletion goes through the main window's attachment, so the restore has to replace
        // data that the running program itself changed.
        window.dataModule()->SHCDataBase.executeImmediate(
            t, QStringLiteral("DELETE FROM ORGANIZATION"));
        t.commit();
    }
    window.organizations->qOrgan->refresh();
    ASSERT_EQ(window.organizations->qOrgan->rowCount(), 0);

    QStringList restoreLog;
    // This handler runs while the menu item has the service window open. It performs the restore
    // and keeps the log, then returns Rejected to close the window.
    dialogs.onExec(QStringLiteral("TBaseServicesForm"), [&](QDialog& d) {
        auto& form = static_cast<TBaseServicesForm&>(d);
        form.fnGBK->setText(backup);
        form.fnGDB->setText(db);
        dialogs.answer({MsgResult::Yes, MsgResult::Yes});
        form.btRestoreClick();
        restoreLog = form.mmRestoreLog->toPlainText().split(QLatin1Char('\n'));
        return int(QDialog::Rejected);
    });
    window.MM_DBService->trigger();
    EXPECT_TRUE(restoreLog.contains(QStringLiteral("Отключение от базы данных... OK.")))
        << restoreLog.join('\n').toStdString();
    EXPECT_TRUE(restoreLog.contains(QStringLiteral("Подключение к базе данных... OK.")));
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(window.dataModule()->SHCDataBase.isConnected());
    EXPECT_EQ(window.organizations->qOrgan->rowCount(), organisations);
    // Yes answers the question asked on closing the main window.
    dialogs.answer(MsgResult::Yes);
    window.close();
}
