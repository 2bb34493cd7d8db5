/*
 * Drives the main window TMF end to end against the shared Firebird server of
 * SharedDatabaseFixture. SeatWindowTest writes a Sroko.ini naming the fixture's server with the
 * user ANNA. start() then registers a scripted answer for the login dialog, builds TMF with an
 * AppContext whose end callback counts into m_endedNow, and returns what FormCreate reports.
 * TearDown queues a Yes answer before closing a window that is still held. ReconnectToServerTest
 * instead opens a file database in the program folder, then reaches the server through the connect
 * dialog from MM_NewDBClick, with an injected restartProgram service that records the restart.
 */
#include "server_fixture.h"

#include "app/connect_form.h"
#include "app/login_form.h"
#include "app/tmf.h"
#include "books/organizations_panel.h"
#include "fb/dataset.h"
#include "fb/transaction.h"
#include "support/scripted_dialogs.h"
#include "support/test_database.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The program on a seat: its folder's Sroko.ini names the server, and the login is answered
// as the user would.
class SeatWindowTest : public SharedDatabaseFixture {
protected:
    // The base SetUp must run first because m_folder and serverSettings() come from it; only the
    // user is replaced, so the login dialog finds ANNA already filled in.
    void SetUp() override {
        SharedDatabaseFixture::SetUp();
        IniFile ini(m_folder.filePath(QStringLiteral("Sroko.ini")));
        ServerSettings settings = serverSettings();
        settings.user = QStringLiteral("ANNA");
        writeServerSettings(ini, settings);
    }
    void TearDown() override {
        // Tests that reset m_window themselves skip this; for a live window the queued Yes answers
        // whatever question closing may ask.
        if (m_window) {
            m_dialogs.answer(MsgResult::Yes);
            m_window->close();
        }
        m_window.reset();
    }
    // The hook runs later, inside FormCreate, so password and cancel are captured by value. It
    // records what the form displayed before typing, clicks OK or Cancel, and hands the dialog's
    // result back as the return value of exec. The result is false when the login fails or is
    // cancelled.
    bool start(const QString& password, bool cancel = false) {
        m_dialogs.onExec(QStringLiteral("TLoginForm"), [=, this](QDialog& d) {
            auto& login = static_cast<TLoginForm&>(d);
            m_loginServer = login.Label_Server->text();
            m_loginUser = login.Edit_User->text();
            login.Edit_Password->setText(password);
            (cancel ? login.Btn_Cancel : login.Btn_OK)->click();
            return login.result();
        });
        // The end callback only counts; a test can read m_endedNow to see whether the window asked
        // the program to end.
        m_window = std::make_unique<TMF>(
            AppContext{m_folder.path(), &m_dialogs, &m_clock, [this] { ++m_endedNow; }});
        return m_window->FormCreate();
    }

    ScriptedDialogs m_dialogs;
    std::unique_ptr<TMF> m_window;
    // Server label and user field as the login form showed them, kept for the assertions after
    // start().
    QString m_loginServer;
    QString m_loginUser;
    int m_endedNow = 0;
};

TEST_F(SeatWindowTest, LogsInShowsTheSeatAndHearsTheOtherSeats) {
    // On failure the texts of every dialog shown are printed, joined with '|'.
    ASSERT_TRUE(start(QStringLiteral("anna-pass"))) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(m_loginServer, QStringLiteral("127.0.0.1, порт %1").arg(s_server->port()));
    EXPECT_EQ(m_loginUser, QStringLiteral("ANNA"));
    EXPECT_EQ(m_window->SB_Main[0]->text(), QStringLiteral("Пользователь : ANNA ( ANNA )"));
    EXPECT_EQ(m_window->SB_Main[1]->text(), QStringLiteral("База данных: ") + databaseName());
    fb::Dataset* organisations = m_window->organizations->qOrgan;
    // The row count before the other seat's insert; the list must grow by exactly one.
    const int before = organisations->rowCount();

    // Another seat adds an organisation: the note appears and the list shows it.
    {
        // A second attachment as BORIS with the role plays the other seat. The block ends after
        // the commit, so the change is committed before the window is polled.
        fb::Attachment other;
        other.attach(databaseName(),
                     {QStringLiteral("user_name=BORIS"), QStringLiteral("password=boris-pass"),
                      QStringLiteral("lc_ctype=WIN1251"),
                      QStringLiteral("sql_role_name=SROKO_ACCOUNTANT")});
        fb::Transaction tr(other);
        other.executeImmediate(tr, QStringLiteral("INSERT INTO ORGANIZATION (NAME, "
                                                  "BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, "
                                                  "USERS_ID) VALUES ('ООО «Соседи»', 0, 2, 0)"));
        tr.commit();
    }
    // waitUntil polls until the window has noticed the commit of another attachment; the note is
    // awaited first, then the refreshed list.
    ASSERT_TRUE(waitUntil([&] { return !m_window->SB_Changes->text().isEmpty(); }));
    EXPECT_EQ(m_window->SB_Changes->text(),
              QStringLiteral("Данные изменены на другом рабочем месте — обновите список"));
    EXPECT_TRUE(waitUntil([&] { return organisations->rowCount() == before + 1; }));

    // The name her marks show is hers to set.
    ASSERT_TRUE(m_window->MM_UserName);
    // The name dialog is a QInputDialog registered as TUserNameForm; it opens on the current name,
    // which still equals the login.
    m_dialogs.onExec(QStringLiteral("TUserNameForm"), [](QDialog& d) {
        auto& input = static_cast<QInputDialog&>(d);
        EXPECT_EQ(input.textValue(), QStringLiteral("ANNA"));
        input.setTextValue(QStringLiteral("Смирнова Анна Петровна"));
        return int(QDialog::Accepted);
    });
    m_window->MM_UserName->trigger();
    // The status bar keeps the login and shows the new full name in the parentheses.
    EXPECT_EQ(m_window->SB_Main[0]->text(),
              QStringLiteral("Пользователь : ANNA ( Смирнова Анна Петровна )"));
}

TEST_F(SeatWindowTest, AWrongPasswordEndsTheStartWithTheConnectionMessages) {
    // The login is answered with a bad password, so FormCreate fails after showing its messages.
    EXPECT_FALSE(start(QStringLiteral("wrong")));
    const QList<MessageRequest> shown = m_dialogs.messages();
    // Exactly two messages, in this order: the server's refusal, then the message about the
    // database path.
    ASSERT_EQ(shown.size(), 2) << m_dialogs.texts().join('|').toStdString();
    EXPECT_EQ(shown[0].caption, QStringLiteral("Ошибка подключения"));
    EXPECT_TRUE(shown[0].text.startsWith(
        QStringLiteral("Сервер «127.0.0.1» не принял имя пользователя «ANNA» и пароль.")));
    EXPECT_EQ(shown[1].text, QStringLiteral("Программе не удается подключиться к базе данных по "
                                            "следующему пути - %1.")
                                 .arg(databaseName()));
    EXPECT_EQ(shown[1].caption, QStringLiteral("Подключение к серверу Firebird"));
    // Resetting here leaves TearDown nothing to close for a window that never finished starting.
    m_window.reset();
}

TEST_F(SeatWindowTest, ACancelledLoginEndsTheStartQuietly) {
    EXPECT_FALSE(start(QString(), true));
    // Cancel shows no message at all, unlike the wrong password above.
    EXPECT_TRUE(m_dialogs.messages().isEmpty());
    m_window.reset();
}

using ReconnectToServerTest = SharedDatabaseFixture;

// A program on its own file chooses the bureau's server with Ctrl+N: a wrong password writes
// nothing; the right one writes the server (never the password) and starts the program again.
TEST_F(ReconnectToServerTest, TheServerIsOpenedBeforeItIsWrittenAndThePasswordIsNeverStored) {
    // The file database sits in Base under the program folder; FormCreate is asserted without any
    // login hook being registered.
    QDir(m_folder.path()).mkpath(QStringLiteral("Base"));
    TestDatabase::createAt(m_folder.filePath(QStringLiteral("Base/Sroko.fdb")), false);
    ScriptedDialogs dialogs;
    int restarts = 0;
    TMFServices services;
    // The service counts each restart and reports success.
    services.restartProgram = [&] { return ++restarts > 0; };
    int ended = 0;
    TMF window(AppContext{m_folder.path(), &dialogs, &m_clock, [&] { ++ended; }}, services);
    ASSERT_TRUE(window.FormCreate());
    const ServerSettings server = serverSettings();
    // takeFirst hands the connect form "wrong" on the first click and "anna-pass" on the second.
    QStringList passwords{QStringLiteral("wrong"), QStringLiteral("anna-pass")};
    dialogs.onExec(QStringLiteral("TConnectForm"), [&](QDialog& d) {
        auto& form = static_cast<TConnectForm&>(d);
        form.RBtn_Server->setChecked(true);
        form.Edit_Host->setText(server.host);
        form.SE_Port->setValue(server.port);
        form.Edit_Database->setText(server.database);
        form.Edit_User->setText(QStringLiteral("ANNA"));
        form.Edit_Password->setText(passwords.takeFirst());
        form.Btn_OK->click();
        return form.result();
    });
    // First attempt: one error message, no Server section written, no restart and no end.
    window.MM_NewDBClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.lastMessage().icon, MsgIcon::Error);
    EXPECT_FALSE(IniFile(m_folder.filePath(QStringLiteral("Sroko.ini")))
                     .hasSection(QStringLiteral("Server")));
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(ended, 0);

    // Cleared so the checks after the second click see only its messages.
    dialogs.clear();
    window.MM_NewDBClick();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(restarts, 1);
    // The restart and the end each happen once, only after the server was opened.
    EXPECT_EQ(ended, 1);
    const IniFile ini(m_folder.filePath(QStringLiteral("Sroko.ini")));
    const ServerSettings written = readServerSettings(ini);
    EXPECT_EQ(written.host, server.host);
    EXPECT_EQ(written.port, server.port);
    EXPECT_EQ(written.database, server.database);
    EXPECT_EQ(written.user, QStringLiteral("ANNA"));
    // The raw bytes are searched because readServerSettings would not reveal a key it does not
    // read.
    QFile file(m_folder.filePath(QStringLiteral("Sroko.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("anna-pass"));
}

} // namespace
