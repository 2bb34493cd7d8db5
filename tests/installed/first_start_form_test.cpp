/*
 * Drives the installed program's start-up preparation with scripted dialogs in place of real
 * windows. The fixture puts all installed-mode paths inside a temporary folder and fixes the date;
 * prepare registers a handler that answers the first-start window and then runs
 * prepareInstalledProgram, whose result tells whether the program goes on. The tests cover an
 * empty or demo database, a copied file, a server, a file that is not a database, leaving, a
 * database already present, a file that appeared while the window was open, and a portable
 * program. count opens the resulting database file directly to check what was written.
 */
#include "app/existing_database_form.h"
#include "app/first_start_form.h"
#include "core/clock.h"
#include "core/ini_file.h"
#include "core/server_settings.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The installed program's paths inside a temporary folder.
class FirstStartTest : public ::testing::Test {
protected:
    // Starts from portable paths and then switches to installed mode, sending the settings,
    // database, templates, shipped templates and lock folder into the temporary folder as well.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_paths = ProgramPaths::portable(m_dir.filePath("usr/bin"));
        m_paths.mode = ProgramMode::Installed;
        m_paths.settingsFile = m_dir.filePath("config/sroko/Sroko.ini");
        m_paths.databaseFile = m_dir.filePath("data/sroko/Base/Sroko.fdb");
        m_paths.templatesFolder = m_dir.filePath("data/sroko/Makets");
        m_paths.shippedTemplatesFolder = m_dir.filePath("usr/share/sroko/Makets");
        m_paths.lockFolder = m_dir.filePath("run/sroko");
        // A fixed day, so that the demo schedule is built for a known year.
        m_clock.setToday(QDate(2026, 1, 12));
    }

    // Runs the start-up's preparation; the first-start window is answered by the handler.
    bool prepare(std::function<void(TFirstStartForm&)> answer) {
        // The handler's return value stands for what exec would return; a button that closes the
        // form sets its result, and one that keeps it open leaves the result Rejected.
        m_dialogs.onExec("TFirstStartForm", [answer](QDialog& d) {
            auto& form = static_cast<TFirstStartForm&>(d);
            answer(form);
            return form.result();
        });
        // True when the program may go on: the tests expect false after Exit or a refused file,
        // and true after a database or server was chosen.
        return prepareInstalledProgram(m_paths, m_dialogs, m_clock);
    }

    // Opens its own attachment and read-only transaction on each call, so the count sees what the
    // preparation committed to the file.
    int count(const QString& table) const {
        fb::Attachment attachment;
        attachment.attach(m_paths.databaseFile,
                          {"user_name=sysdba", "password=quillbent", "lc_ctype=WIN1251"});
        fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
        fb::Statement query(transaction, "SELECT COUNT(*) FROM " + table);
        query.open();
        query.fetch();
        // The value is read before the statement is closed and the transaction committed.
        const int n = query.value(0).toInt();
        query.close();
        transaction.commit();
        return n;
    }

    QTemporaryDir m_dir;
    ProgramPaths m_paths;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock;
};

TEST_F(FirstStartTest, CreatesAnEmptyDatabase) {
    // The empty database has its tables but no rows, and no message is shown on the way.
    EXPECT_TRUE(prepare([](TFirstStartForm& f) { f.Btn_CreateEmpty->click(); }));
    EXPECT_EQ(m_dialogs.execs(), QStringList{"TFirstStartForm"});
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(m_paths.databaseFile));
    EXPECT_EQ(count("ORGANIZATION"), 0);
    EXPECT_EQ(count("BUH_HISTORY"), 0);
}

TEST_F(FirstStartTest, CreatesADemoDatabaseWithThisYearsSchedule) {
    EXPECT_TRUE(prepare([](TFirstStartForm& f) { f.Btn_CreateDemo->click(); }));
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(m_paths.databaseFile));
    EXPECT_GT(count("ORGANIZATION"), 0);
    EXPECT_GT(count("BUH_HISTORY"), 0);
}

// The source file is a test database whose schedule was emptied; its modification time is taken
// before, so it can be compared after the copy.
TEST_F(FirstStartTest, CopiesAnExistingFileAndLeavesTheOriginalAlone) {
    TestDatabase existing(true);
    existing.exec("DELETE FROM BUH_HISTORY;");
    const QDateTime modified = QFileInfo(existing.path()).lastModified();
    m_dialogs.onExec("TExistingDatabaseForm", [&](QDialog& d) {
        auto& form = static_cast<TExistingDatabaseForm&>(d);
        // OK stays disabled until a file has been named.
        EXPECT_FALSE(form.Btn_OK->isEnabled());
        form.E_File->setText(existing.path());
        form.Btn_OK->click();
        return form.result();
    });
    EXPECT_TRUE(prepare([](TFirstStartForm& f) { f.Btn_ChooseExisting->click(); }));
    EXPECT_EQ(m_dialogs.execs(), (QStringList{"TFirstStartForm", "TExistingDatabaseForm"}));
    ASSERT_TRUE(QFileInfo::exists(m_paths.databaseFile));
    EXPECT_GT(count("ORGANIZATION"), 0);
    // The copy is made under a .part name and renamed; nothing of that name may be left.
    EXPECT_FALSE(QFileInfo::exists(m_paths.databaseFile + ".part"));
    EXPECT_EQ(QFileInfo(existing.path()).lastModified(), modified);
}

// Choosing a server writes host, port, path and user into the settings file and creates no local
// database.
TEST_F(FirstStartTest, PointsTheProgramAtAServer) {
    m_dialogs.onExec("TExistingDatabaseForm", [&](QDialog& d) {
        auto& form = static_cast<TExistingDatabaseForm&>(d);
        form.RB_Server->setChecked(true);
        form.E_Host->setText("buh-server");
        EXPECT_FALSE(form.Btn_OK->isEnabled()); // the path on the server is still missing
        form.SE_Port->setValue(3051);
        form.E_Database->setText("/srv/sroko/sroko.fdb");
        form.E_User->setText("ANNA");
        form.Btn_OK->click();
        return form.result();
    });
    EXPECT_TRUE(prepare([](TFirstStartForm& f) { f.Btn_ChooseExisting->click(); }));
    const ServerSettings server = readServerSettings(IniFile(m_paths.settingsFile));
    // The connect string joins host, port and path: buh-server, 3051 and /srv/sroko/sroko.fdb give
    // buh-server/3051:/srv/sroko/sroko.fdb.
    EXPECT_EQ(server.connectString(), "buh-server/3051:/srv/sroko/sroko.fdb");
    EXPECT_EQ(server.user, "ANNA");
    EXPECT_FALSE(QFileInfo::exists(m_paths.databaseFile));
    // The next start opens the server without asking again.
    m_dialogs.clear();
    // With the settings file written, a second preparation opens no window at all.
    EXPECT_TRUE(prepareInstalledProgram(m_paths, m_dialogs, m_clock));
    EXPECT_TRUE(m_dialogs.execs().isEmpty());
}

TEST_F(FirstStartTest, AFileThatIsNoDatabaseIsRefusedAndLeavesNothing) {
    const QString notADatabase = m_dir.filePath("notes.fdb");
    {
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 16 KiB of one repeated byte, a file that exists but cannot be opened as a database.
        file.write(QByteArray(16384, 'x'));
    }
    m_dialogs.onExec("TExistingDatabaseForm", [&](QDialog& d) {
        auto& form = static_cast<TExistingDatabaseForm&>(d);
        form.E_File->setText(notADatabase);
        form.Btn_OK->click();
        return form.result();
    });
    EXPECT_FALSE(prepare([](TFirstStartForm& f) {
        f.Btn_ChooseExisting->click();
        // The first-start window is still open after the refusal, so the handler can then leave
        // with Exit, and prepare gives false.
        EXPECT_EQ(f.result(), QDialog::Rejected); // still open: the user may choose again
        f.Btn_Exit->click();
    }));
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_TRUE(m_dialogs.lastMessage().text.startsWith(
        QStringLiteral("Файл \"%1\" не открывается как база данных").arg(notADatabase)))
        << m_dialogs.lastMessage().text.toStdString();
    // Neither the database nor a .part file is left after the refusal.
    EXPECT_FALSE(QFileInfo::exists(m_paths.databaseFile));
    EXPECT_FALSE(QFileInfo::exists(m_paths.databaseFile + ".part"));
}

TEST_F(FirstStartTest, LeavingCreatesNothing) {
    // Leaving gives false, creates no file and shows no message.
    EXPECT_FALSE(prepare([](TFirstStartForm& f) { f.Btn_Exit->click(); }));
    EXPECT_FALSE(QFileInfo::exists(m_paths.databaseFile));
    EXPECT_TRUE(m_dialogs.texts().isEmpty());
}

TEST_F(FirstStartTest, AnExistingDatabaseIsOpenedWithoutTheWindow) {
    QDir().mkpath(QFileInfo(m_paths.databaseFile).absolutePath());
    TestDatabase::createAt(m_paths.databaseFile);
    // No handler: the scripted dialogs fail the test if the window opens.
    EXPECT_TRUE(prepareInstalledProgram(m_paths, m_dialogs, m_clock));
    EXPECT_TRUE(m_dialogs.execs().isEmpty());
}

// The file is written inside the handler, after the window opened and before the demo is asked
// for.
TEST_F(FirstStartTest, AFileThatAppearedMeanwhileIsNeverOverwritten) {
    EXPECT_TRUE(prepare([this](TFirstStartForm& f) {
        // Another start of the program made it while this window was open.
        QDir().mkpath(QFileInfo(m_paths.databaseFile).absolutePath());
        QFile file(m_paths.databaseFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's file");
        file.close();
        f.Btn_CreateDemo->click();
    }));
    // Exactly one message, the refusal to overwrite; preparation still reports true.
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_EQ(m_dialogs.lastMessage().text,
              QStringLiteral("Файл \"%1\" уже существует; он не будет перезаписан.")
                  .arg(m_paths.databaseFile));
    QFile file(m_paths.databaseFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "someone else's file");
}

TEST_F(FirstStartTest, ThePortableProgramIsLeftAsItIs) {
    // Portable paths under "p" are passed: no window opens and the folder is not even created.
    EXPECT_TRUE(
        prepareInstalledProgram(ProgramPaths::portable(m_dir.filePath("p")), m_dialogs, m_clock));
    EXPECT_TRUE(m_dialogs.execs().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("p")));
}

} // namespace
