/*
 * Drives the database service window (TBaseServicesForm) against a real database with demo data,
 * laid out as run.sh leaves it. The fixture creates the folder, fixes the clock, scripts every
 * dialog and connects the data module. It then hands the form a ProgramConnection over that
 * module, which counts closes, rolls back and detaches, and reconnects unless told to fail. Each
 * test calls the form's click handlers directly and checks the questions asked, the log panes, the
 * files on disk and the connection state. Because the clock is fixed, the backup name is
 * predictable: 15.03.2024 14:05:09 gives Base/2024_03_15-14_05_09_m.FBK.
 */
#include "core/clock.h"
#include "data/tdm.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "service/ui/base_services_form.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"
#include "widgets/balloon_hint.h"
#include "widgets/button_edit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Splitting on newlines lets the tests check whole log lines, including the last one.
QStringList lines(const QPlainTextEdit* log) {
    return log->toPlainText().split(QLatin1Char('\n'));
}

// A program folder as ./run.sh makes it (the database, no [DB] section naming it), the data
// module connected to it, and the window over them.
class ServiceWindowInARunShFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The database goes into the Base subfolder of the temporary program folder.
        QDir(m_folder.path()).mkpath(QStringLiteral("Base"));
        m_db = m_folder.filePath(QStringLiteral("Base/Sroko.fdb"));
        // As ./run.sh makes it: the database with its demo data, no settings file yet.
        TestDatabase::createAt(m_db, true);
        // The backup file name that backupNow returns is built from this moment.
        m_clock.set(QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
        m_context.programFolder = m_folder.path();
        m_context.dialogs = &m_dialogs;
        m_context.clock = &m_clock;
        // Ending the program only bumps a counter, so a test can check that it would have happened
        // without the test process stopping.
        m_context.endProgramNow = [this] { ++m_ended; };
        m_dm = std::make_unique<TDM>(DataModuleContext{m_context.programFolder, &m_clock});
        // In gtest a fatal failure here stops SetUp, and the test body does not run.
        ASSERT_NO_THROW(m_dm->ConnectDatabase());
        ProgramConnection connection;
        // While the data module is attached, this reports the path of its database; otherwise it
        // reports an empty string.
        connection.openFile = [this] {
            return m_dm->SHCDataBase.isConnected() ? m_dm->SHCDataBase.path() : QString();
        };
        // The data module's open transaction is rolled back before the detach, so no active work
        // is left on the attachment when it goes.
        connection.close = [this] {
            ++m_closed;
            m_dm->IBTransaction.rollback();
            m_dm->SHCDataBase.detach();
        };
        connection.reopen = [this] {
            // m_failReconnect simulates an engine that refuses the reconnect, without any engine
            // error being raised.
            if (m_failReconnect)
                return false;
            try {
                // Reconnecting goes through the data module's own connect routine, and any engine
                // error it throws becomes false.
                m_dm->ConnectDatabase();
                return true;
            } catch (const fb::Error&) {
                return false;
            }
        };
        m_form = std::make_unique<TBaseServicesForm>(*m_dm, m_context, connection);
        m_form->show();
    }
    void TearDown() override {
        // The form is destroyed before the data module because it was built over that module.
        m_form.reset();
        m_dm.reset();
    }
    // This registers a handler for the named dialog that selects the file and accepts, so the form
    // reads that file as if the user had picked it.
    void chooseIn(const char* dialog, const QString& file) {
        m_dialogs.onExec(QLatin1String(dialog), [file](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(file);
            return int(QDialog::Accepted);
        });
    }
    // Yes answers the "back up now?" question. The returned path is only the name expected from
    // the fixed clock; whether the file exists is left to the caller to check.
    QString backupNow() {
        m_dialogs.answer(MsgResult::Yes);
        m_form->btBackupNowClick();
        return m_folder.filePath(QStringLiteral("Base/2024_03_15-14_05_09_m.FBK"));
    }

    // The temporary folder and everything in it are removed when the fixture goes.
    QTemporaryDir m_folder;
    QString m_db;
    FixedClock m_clock;
    ScriptedDialogs m_dialogs;
    AppContext m_context;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TBaseServicesForm> m_form;
    int m_closed = 0;
    int m_ended = 0;
    bool m_failReconnect = false;
};

} // namespace

TEST_F(ServiceWindowInARunShFolder, OpensWithItsTabsPathAndVersion) {
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Сервис базы данных"));
    // The tab count is asserted fatally so the loop below never reads a tab that does not exist.
    ASSERT_EQ(m_form->PageControl->count(), 4);
    const QStringList tabs = {QStringLiteral("Архивирование"), QStringLiteral("Восстановление"),
                              QStringLiteral("Ремонт"), QStringLiteral("Выполнение скрипта")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_form->PageControl->tabText(i), tabs.at(i));
    EXPECT_EQ(m_form->Label_DBPatch->text(), m_db);
    EXPECT_TRUE(m_form->Label_DBVersion->text().startsWith(
        QStringLiteral("Текущая версия базы данных : ")));
    // The version label must not fall back to its error text on a freshly made database.
    EXPECT_FALSE(m_form->Label_DBVersion->text().endsWith(QStringLiteral("ошибка определения")));
    EXPECT_EQ(m_form->btBackupNow->toolTip(), QStringLiteral("Архивировать БД вручную"));
    EXPECT_EQ(m_form->btRestore->text(), QStringLiteral("Восстан."));
    EXPECT_EQ(m_form->mmBackupLog->palette().color(QPalette::Text), QColor(10, 57, 92));
    EXPECT_EQ(m_form->mmSqlLog->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(ServiceWindowInARunShFolder, BackupAsksThenLogsTheFileMade) {
    // Answering No must stop the backup before anything is written to the log.
    m_dialogs.answer(MsgResult::No);
    m_form->btBackupNowClick();
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Начать архивацию базы данных прямо сейчас?"));
    EXPECT_EQ(m_dialogs.lastMessage().defaultButton, MsgResult::No);
    EXPECT_TRUE(m_form->mmBackupLog->toPlainText().isEmpty());
    const QString file = backupNow();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(lines(m_form->mmBackupLog).contains(QStringLiteral("создан архив: ") + file));
    EXPECT_TRUE(m_form->PageControl->isEnabled());
}

TEST_F(ServiceWindowInARunShFolder, RestoreOverTheCurrentDatabaseReconnects) {
    const QString backup = backupNow();
    // After choosing the backup, the form proposes a target named after the backup with the
    // extension FDB instead of FBK.
    chooseIn("OpenDialogGBK", backup);
    m_form->fnGBKButtonClick();
    EXPECT_EQ(m_form->fnGBK->text(), backup);
    const QString target = m_folder.filePath(QStringLiteral("Base/2024_03_15-14_05_09_m.FDB"));
    EXPECT_EQ(m_form->fnGDB->text(), target);
    // The target is then pointed at the database the program has open, which is the case that
    // forces a disconnect and a reconnect.
    m_form->fnGDB->setText(m_db);
    // The dialog record is cleared so that texts() holds only the two restore questions, both
    // answered Yes.
    m_dialogs.clear();
    m_dialogs.answer({MsgResult::Yes, MsgResult::Yes});
    m_form->btRestoreClick();
    const QStringList texts = m_dialogs.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("ВНИМАНИЕ: при этой операции")));
    EXPECT_TRUE(texts.at(1).startsWith(QStringLiteral("Вы пытаетесь восстановить базу данных")));
    // Exactly one close is expected, and the data module must be attached again when the restore
    // ends.
    EXPECT_EQ(m_closed, 1);
    EXPECT_TRUE(m_dm->SHCDataBase.isConnected());
    const QStringList log = lines(m_form->mmRestoreLog);
    EXPECT_TRUE(log.contains(QStringLiteral("Подключение к базе данных... OK.")))
        << m_form->mmRestoreLog->toPlainText().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("создан файл базы данных: ") + m_db));
}

TEST_F(ServiceWindowInARunShFolder, RestoreWithoutABackupFileOrTargetSaysSo) {
    // A backup path in a folder that does not exist counts as no backup file at all.
    m_form->fnGBK->setText(m_folder.filePath(QStringLiteral("nowhere/x.fbk")));
    m_form->btRestoreClick();
    EXPECT_EQ(m_dialogs.lastMessage().text, QStringLiteral("Не указан файл архива базы данных."));
    const QString backup = backupNow();
    m_form->fnGBK->setText(backup);
    // With a valid backup but an empty target, the form reports the missing database file instead.
    m_form->fnGDB->clear();
    m_form->btRestoreClick();
    EXPECT_EQ(m_dialogs.lastMessage().text, QStringLiteral("Не указан файл базы данных."));
}

TEST_F(ServiceWindowInARunShFolder, AFailedReconnectEndsTheProgram) {
    const QString backup = backupNow();
    m_form->fnGBK->setText(backup);
    m_form->fnGDB->setText(m_db);
    // With the reconnect made to fail after the restore, the form must show the emergency message
    // and end the program exactly once.
    m_failReconnect = true;
    m_dialogs.answer({MsgResult::Yes, MsgResult::Yes});
    m_form->btRestoreClick();
    EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Аварийное закрытие программы"));
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Ошибка при подключении к базе данных, программа будет закрыта."));
    EXPECT_EQ(m_ended, 1);
}

TEST_F(ServiceWindowInARunShFolder, RepairEndsWithTheRestartBox) {
    // Yes answers the repair question. The last log line and the restart box mark success.
    m_dialogs.answer(MsgResult::Yes);
    m_form->btRepairClick();
    EXPECT_EQ(lines(m_form->mmRepairLog).last(),
              QStringLiteral("---- Ремонт удачно завершен ----"));
    EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Необходим перезапуск..."));
    EXPECT_TRUE(m_dm->SHCDataBase.isConnected());
    // After the repair, Base holds only the database itself, so the repair leaves no working files
    // behind.
    EXPECT_EQ(QDir(m_folder.filePath(QStringLiteral("Base"))).entryList(QDir::Files),
              QStringList({QStringLiteral("Sroko.fdb")}));
}

TEST_F(ServiceWindowInARunShFolder, ScriptShowsItsTextThenStopsAtTheFailingStatement) {
    const QString script = m_folder.filePath(QStringLiteral("update.sql"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    // The script has three statements, and the second one inserts into a table that does not
    // exist.
    file.write("CREATE TABLE T_ONE (ID INTEGER);\nINSERT INTO T_MISSING VALUES (1);\n"
               "CREATE TABLE T_TWO (ID INTEGER);\n");
    file.close();
    chooseIn("OpenDialogSQL", script);
    m_form->fnSQLButtonClick();
    // Choosing the script shows its text in the log pane before anything runs.
    EXPECT_TRUE(m_form->mmSqlLog->toPlainText().startsWith(QStringLiteral("CREATE TABLE T_ONE")));
    m_dialogs.answer({MsgResult::Yes, MsgResult::Yes});
    m_form->btRunSQLClick();
    const QStringList log = lines(m_form->mmSqlLog);
    EXPECT_EQ(log.first(), QStringLiteral("Выполнение скрипта..."));
    EXPECT_EQ(log.last(), QStringLiteral("Скрипт выполнен некорректно."));
    EXPECT_TRUE(m_form->mmSqlLog->toPlainText().contains(QStringLiteral("T_MISSING")));
    // Each count runs in a fresh transaction on the data module's attachment, so it sees what the
    // script committed.
    auto relations = [this](const char* name) {
        fb::Transaction t(m_dm->SHCDataBase);
        fb::Statement s(t, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                          "RDB$RELATION_NAME = '%1'")
                               .arg(QLatin1String(name)));
        s.open();
        s.fetch();
        return s.value(0).toInt();
    };
    // T_ONE exists and T_TWO does not, so the run stops at the failing statement while keeping the
    // work done before it.
    EXPECT_EQ(relations("T_ONE"), 1);
    EXPECT_EQ(relations("T_TWO"), 0);
}

TEST_F(ServiceWindowInARunShFolder, ScriptFilesThatCannotRunAndTheMissingVersionRow) {
    // For a script file that does not exist, the form reports that it cannot open it.
    m_form->fnSQL->setText(m_folder.filePath(QStringLiteral("none.sql")));
    m_form->btRunSQLClick();
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Не могу открыть файл скрипта для базы данных (*.sql)."));
    const QString empty = m_folder.filePath(QStringLiteral("empty.sql"));
    // The temporary QFile creates a file of zero length and closes it at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    m_form->fnSQL->setText(empty);
    {
        fb::Transaction t(m_dm->SHCDataBase);
        // The test takes row 2 of USERS_SETTINGS to be where the version comes from. Once the row
        // is deleted, the label shows its error text after the run.
        m_dm->SHCDataBase.executeImmediate(
            t, QStringLiteral("DELETE FROM USERS_SETTINGS WHERE USERS_ID = 2"));
        t.commit();
    }
    m_dialogs.answer(MsgResult::Yes);
    m_form->btRunSQLClick();
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Скрипт действий для базы данных пустой."));
    EXPECT_EQ(m_form->Label_DBVersion->text(),
              QStringLiteral("Текущая версия базы данных : ошибка определения"));
}

TEST_F(ServiceWindowInARunShFolder, ClosingAsksOnce) {
    // Answering No to the close question keeps the window open, and No is the default button.
    m_dialogs.answer(MsgResult::No);
    m_form->close();
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(m_dialogs.lastMessage().caption, QStringLiteral("Сервис базы"));
    EXPECT_EQ(m_dialogs.lastMessage().defaultButton, MsgResult::No);
    m_dialogs.answer(MsgResult::Yes);
    m_form->close();
    EXPECT_FALSE(m_form->isVisible());
    // After one confirmed close, showing the window and closing it again asks nothing, so the
    // question is asked only once per form.
    m_dialogs.clear();
    m_form->show();
    m_form->close();
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

TEST_F(ServiceWindowInARunShFolder, HelpAndTheScriptHint) {
    // The help page is looked for under Help in the program folder, and the test writes one there.
    QDir(m_folder.path()).mkpath(QStringLiteral("Help"));
    QFile page(m_folder.filePath(QStringLiteral("Help/BaseService.htm")));
    page.open(QIODevice::WriteOnly);
    page.write("<html><body>Сервис</body></html>");
    page.close();
    m_form->Btn_HelpClick();
    // Help opens as a single modeless viewer rather than as a modal dialog.
    EXPECT_EQ(m_dialogs.modeless(), QStringList({QStringLiteral("HelpViewer")}));
    m_form->Label_ScriptHelpClick();
    BalloonHint* balloon = BalloonHint::forWindow(m_form.get());
    EXPECT_EQ(balloon->header(), QStringLiteral("После обновления \"Сроковеда\""));
    EXPECT_TRUE(balloon->text().startsWith(QStringLiteral(
        "После обновления базы данных скриптами - обязательно выполните ее ремонт.")));
    // The hint balloon stays up for 28000 ms and points at the label that was clicked.
    EXPECT_EQ(balloon->timeout(), 28000);
    EXPECT_EQ(balloon->anchor(), m_form->Label_ScriptHelp);
}
