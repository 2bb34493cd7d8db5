/*
 * Runs two accountants against one shared server database: ANNA as a program seat built by seat(),
 * and BORIS as the sroko-cli process started through boris(). The first test checks that a mark
 * made on either side is read back with its maker's name. It also checks that changedElsewhere
 * fires only for the other seat's changes, using a QSignalSpy and waitUntil so the event loop can
 * deliver the notes. The other tests check the wording of connect errors for a wrong password or a
 * stopped server, and that losing the server mid-transaction leaves nothing committed.
 */
#include "server_fixture.h"

#include "books/books_environment.h"
#include "fb/dataset.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "schedule/schedule_engine.h"
#include "store/submission_marks.h"
#include "support/scripted_dialogs.h"
#include "tracking/buh_account_check_form.h"
#include "tracking/schedule_tab.h"
#include "widgets/busy_indicator.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Adds helpers that ask the CLI, logged in as BORIS, about the shared database, so a test can
// compare what the program seat sees with what another process reads.
class SeatsTest : public SharedDatabaseFixture {
protected:
    // The ID of an entry not yet submitted, from the second seat's list.
    static QList<int> openEntries() {
        // The status list and kToday choose which entries are listed; each output line starts with
        // the entry ID followed by a tab.
        const CliRun list = boris({"list", "--db", databaseName(), "--status",
                                   "NeSdan,Warning,AlarmNeSdan", "--today", kToday});
        QList<int> ids;
        // SkipEmptyParts drops the empty piece after the final newline, so no extra 0 ID is added
        // for it.
        for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts))
            ids << line.section('\t', 0, 0).toInt();
        return ids;
    }
    // Returns everything after the first '=' of the matching key=value line of the entry output;
    // for example, "submitted_by=ANNA ( ANNA )" gives "ANNA ( ANNA )".
    static QString entryField(int id, const char* key) {
        const CliRun run = boris({"entry", "--db", databaseName(), "--id", QString::number(id)});
        for (const QString& line : run.out.split('\n')) {
            if (line.startsWith(QString::fromLatin1(key) + QLatin1Char('=')))
                return line.section('=', 1);
        }
        // This text can never equal an expected value, so an absent key fails the comparison
        // visibly instead of matching an empty result.
        return QStringLiteral("<missing>");
    }
};

TEST_F(SeatsTest, TwoSeatsMarkSeeEachOthersMarksAndWhoMadeThem) {
    auto anna = seat(QStringLiteral("ANNA"), QStringLiteral("anna-pass"));
    ASSERT_NO_THROW(anna->ConnectDatabase());
    EXPECT_GT(anna->seatUserId(), 1);
    // The spy is attached before any mark so that BORIS's first mark is counted; later sections
    // clear it before they act.
    QSignalSpy elsewhere(anna.get(), &TDM::changedElsewhere);
    const QList<int> open = openEntries();
    // Two distinct open entries are needed: open[0] for BORIS's mark and open[1] for ANNA's.
    ASSERT_GE(open.size(), 2);

    // BORIS marks one in his process: ANNA's seat hears of it and reads his name there.
    const CliRun marked = boris({"mark", "--db", databaseName(), "--id", QString::number(open[0]),
                                 "--date", "2025-03-09", "--comment", "Сдано через ЭДО"});
    ASSERT_EQ(marked.exitCode, 0) << marked.err.toStdString();
    // The CLI echoes the ID and the maker in the same "USER ( USER )" form that is checked on
    // ANNA's side.
    EXPECT_EQ(marked.out, QStringLiteral("marked %1 by BORIS ( BORIS )\n").arg(open[0]));
    // Notes from the other process arrive through the event loop, so waitUntil keeps processing
    // events for up to 10 s instead of checking the count once.
    ASSERT_TRUE(waitUntil([&] { return elsewhere.count() > 0; }))
        << "the other seat's mark posted no event";
    // This is read through ANNA's own connection, so the date and name come from the database
    // BORIS wrote to, not from the CLI's output.
    const auto seen = store::marks::read(anna->SHCDataBase, open[0]);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->submitted, QDate(2025, 3, 9));
    EXPECT_EQ(seen->submittedBy, QStringLiteral("BORIS ( BORIS )"));

    // ANNA marks another one through the schedule tab, as the program does: her name goes
    // with it, BORIS sees it, and her own change raises no note on her seat.
    ScriptedDialogs dialogs;
    // The ini file lives in the per-test temporary folder and goes away with it.
    IniFile ini(m_folder.filePath(QStringLiteral("Sroko.ini")));
    BusyIndicator busy;
    ScheduleEngine engine(anna->SHCDataBase, m_clock);
    // ANNA's seatUserId is passed here; the checks below expect her name on any mark made through
    // the tab.
    BooksEnvironment env{anna->SHCDataBase,  dialogs, m_clock, ini, busy, engine, nullptr, nullptr,
                         anna->seatUserId(), true};
    ScheduleTab tab(anna->SHCDataBase, &dialogs, m_clock);
    tab.setBooksEnvironment(&env);
    tab.RBtn_BuhAllDB->setChecked(true);
    tab.PM_BuhAcc_CreateClick();
    // The entry must be found in qBuhAccShed after the radio button and create click above, or the
    // trigger below would act on another row.
    ASSERT_TRUE(tab.qBuhAccShed->locate(QStringLiteral("ID"), open[1]));
    // When the tab execs the check form, this handler clicks Save and returns the form's result as
    // exec's result, with no user input. The cast relies on the dialog registered under that name
    // being a TBuhAccountCheckForm.
    dialogs.onExec(QStringLiteral("TBuhAccountCheckForm"), [](QDialog& d) {
        auto& form = static_cast<TBuhAccountCheckForm&>(d);
        form.Btn_Save->click();
        return form.result();
    });
    // The spy is cleared just before ANNA's own mark, so any later count could only come from that
    // mark.
    elsewhere.clear();
    tab.PM_BuhAcc_Set->trigger();
    EXPECT_EQ(tab.detailValue(QStringLiteral("Label_Users_Sdal_Name"))->text(),
              QStringLiteral("ANNA ( ANNA )"));
    EXPECT_EQ(entryField(open[1], "submitted_by"), QStringLiteral("ANNA ( ANNA )"));
    // Events run for up to 1.5 s so that a note raised by her own change would reach the spy
    // before the zero check.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1500);
    EXPECT_EQ(elsewhere.count(), 0) << "her own mark was taken for another seat's";

    // BORIS takes his mark back; the list on ANNA's seat shows it after the note.
    elsewhere.clear();
    ASSERT_EQ(boris({"unmark", "--db", databaseName(), "--id", QString::number(open[0])}).exitCode,
              0);
    ASSERT_TRUE(waitUntil([&] { return elsewhere.count() > 0; }));
    // After the unmark the entry is still there, but its mark no longer names anyone.
    EXPECT_TRUE(store::marks::read(anna->SHCDataBase, open[0])->submittedBy.isEmpty());
}

TEST_F(SeatsTest, AWrongPasswordAndAServerThatIsNotThereAreSaidPlainly) {
    auto wrong = seat(QStringLiteral("ANNA"), QStringLiteral("not-her-password"));
    try {
        // ConnectDatabase reports failure by throwing fb::Error, so reaching the next line means
        // the login was accepted.
        wrong->ConnectDatabase();
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const fb::Error& e) {
        // Only the start of the message is compared, so connectErrorText may append further detail
        // after the host and user.
        EXPECT_TRUE(wrong->connectErrorText(e).startsWith(
            QStringLiteral("Сервер «127.0.0.1» не принял имя пользователя «ANNA» и пароль.")))
            << wrong->connectErrorText(e).toStdString();
        EXPECT_FALSE(wrong->SHCDataBase.isConnected());
    }

    // Starting and then stopping a server gives a port that was just in use and now has no
    // listener, instead of an arbitrary number.
    FirebirdServer stopped; // a port nobody listens on
    ASSERT_TRUE(stopped.start()) << stopped.error().toStdString();
    const int port = stopped.port();
    stopped.stop();
    // The module is built directly rather than through seat() so the port can be changed before
    // setServerLogin.
    auto refused = std::make_unique<TDM>(DataModuleContext{m_folder.path(), &m_clock});
    ServerSettings settings = serverSettings();
    settings.port = port;
    refused->setServerLogin(settings, QStringLiteral("ANNA"), QStringLiteral("anna-pass"));
    try {
        refused->ConnectDatabase();
        ADD_FAILURE() << "connected to a stopped server";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(refused->connectErrorText(e).startsWith(
            QStringLiteral("Сервер «127.0.0.1» не отвечает на порту %1").arg(port)))
            << refused->connectErrorText(e).toStdString();
        // connectionLost stays false because this connection never opened.
        EXPECT_FALSE(refused->connectionLost()) << "a connection never opened was not lost";
    }

    // Credentials are given explicitly instead of through boris(), so BORIS logs in with a wrong
    // password; the CLI is expected to exit 2 with the server's own message on stderr.
    const CliRun cli =
        runCli({"entry", "--db", databaseName(), "--id", "1"}, seatEnvironment("BORIS", "wrong"));
    EXPECT_EQ(cli.exitCode, 2);
    EXPECT_TRUE(cli.err.contains("Your user name and password are not defined"))
        << cli.err.toStdString();
}

TEST_F(SeatsTest, AServerThatGoesAwayEndsTheSeatWithNothingHalfWritten) {
    // A private server is used so that stopping it leaves the shared suite server untouched.
    FirebirdServer own;
    ASSERT_TRUE(own.start()) << own.error().toStdString();
    database_creator::createDatabase(own.databaseName(QStringLiteral("own.fdb")), true, {},
                                     FirebirdServer::adminLogin());
    auto dm = std::make_unique<TDM>(DataModuleContext{m_folder.path(), &m_clock});
    ServerSettings settings = serverSettings();
    settings.port = own.port();
    settings.database = own.serverPath(QStringLiteral("own.fdb"));
    dm->setServerLogin(settings, QString::fromLatin1(FirebirdServer::kAdmin),
                       QString::fromLatin1(FirebirdServer::kAdminPassword));
    ASSERT_NO_THROW(dm->ConnectDatabase());
    int lost = 0;
    // The handler only counts its calls, so waitUntil can see when the loss is reported.
    dm->setConnectionLostHandler([&] { ++lost; });

    // A change under way when the server stops is never committed.
    fb::Transaction pending(dm->SHCDataBase);
    dm->SHCDataBase.executeImmediate(pending, QStringLiteral("DELETE FROM ORGANIZATION"));
    own.stop();
    // Noticing that a server has gone can take longer than a change note does, so the wait here is
    // 30 s.
    EXPECT_TRUE(waitUntil([&] { return lost > 0; }, 30000))
        << "the seat did not notice that the server went away";
    EXPECT_TRUE(dm->connectionLost());

    ASSERT_TRUE(own.start()) << own.error().toStdString();
    fb::Attachment check;
    check.attach(own.databaseName(QStringLiteral("own.fdb")), FirebirdServer::adminLogin());
    fb::Transaction tr(check, fb::Transaction::Mode::ReadOnly);
    fb::Statement count(tr, QStringLiteral("SELECT COUNT(*) FROM ORGANIZATION"));
    count.open();
    count.fetch();
    // A fresh attachment after the restart still counts 5 organisations, so the pending DELETE did
    // not survive.
    EXPECT_EQ(count.value(0).toInt(), 5);
}

} // namespace
