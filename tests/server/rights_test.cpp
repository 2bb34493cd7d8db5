/*
 * Checks the access rules the database keeps for seats on the shared Firebird server. A login
 * without the SROKO_ACCOUNTANT role gets nothing. A seat cannot forge who marked an entry or
 * rename anyone but itself. BUH_HISTORY_LOG records marks, unmarks and deletions, and no seat can
 * rewrite it. RightsTest keeps these checks in three expect* helpers, so they run both on the
 * fixture's database and on one built from the db scripts as 2.2 built it and then upgraded
 * through the service form's script tab. The helpers reach the database through fb::Attachment,
 * isql, the command-line tool and the TMF window. CAROL, a login without the role, is added once
 * per suite.
 */
#include "server_fixture.h"

#include "app/login_form.h"
#include "app/tmf.h"
#include "fb/error.h"
#include "fb/script.h"
#include "fb/statement.h"
#include "service/database_service.h"
#include "service/service_rights.h"
#include "service/ui/base_services_form.h"
#include "store/audit_trail.h"
#include "store/seat_rights.h"
#include "store/submission_marks.h"
#include "store/users.h"
#include "support/scripted_dialogs.h"
#include "widgets/button_edit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <ibase.h>

namespace {

// Every table here gets a SELECT and a DELETE in CAROL's script: 7 tables times 2, plus the UPDATE
// and the procedure call, gives the 16 refusals counted later.
const char* const kTables[] = {"BUH_ACCOUNT",   "ORGANIZATION", "BUH_ACCOUNT_ORGANIZATION",
                               "BUH_HISTORY",   "BUH_HOLIDAY",  "USERS",
                               "USERS_SETTINGS"};

// Reads the whole file as UTF-8.
QString readResourceFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// What version 2.2 granted every login of the server: exactly what the upgrade takes back, read
// from the REVOKE ... FROM PUBLIC lines of the real db/rights.sql.
QString version22Grants(const QString& rightsScript) {
    // MultilineOption lets ^ and $ match at each line; "REVOKE SELECT ON X FROM PUBLIC;" becomes
    // "GRANT SELECT ON X TO PUBLIC;".
    static const QRegularExpression revoke(QStringLiteral("^REVOKE (.+) FROM PUBLIC;$"),
                                           QRegularExpression::MultilineOption);
    QString grants;
    for (auto it = revoke.globalMatch(rightsScript); it.hasNext();)
        grants += QStringLiteral("GRANT %1 TO PUBLIC;\n").arg(it.next().captured(1));
    // An empty result would leave the older database without public grants, and the upgrade check
    // would prove nothing.
    EXPECT_FALSE(grants.isEmpty()) << "db/rights.sql takes back nothing";
    // runScript gets an explicit COMMIT so the grants persist.
    return grants + QStringLiteral("COMMIT;\n");
}

// The same shared database rules, checked on the database made by this version and on one made
// by version 2.2 and upgraded through the service window's script tab.
class RightsTest : public SharedDatabaseFixture {
protected:
    static constexpr const char* kOlder = "older.fdb";

    static void SetUpTestSuite() {
        SharedDatabaseFixture::SetUpTestSuite();
        // Adding a user needs a running server, so the suite setup stops here otherwise.
        if (!s_server || !s_server->isRunning())
            return;
        // A login the server knows that the bureau never gave the role.
        s_server->addUser(QStringLiteral("CAROL"), QStringLiteral("carol-pass"));
    }

    void TearDown() override {
        // The same close as in the window test: a queued Yes, then close, for a window that is
        // still held.
        if (m_window) {
            m_dialogs.answer(MsgResult::Yes);
            m_window->close();
        }
        m_window.reset();
    }

    // Keeps the text after the last colon, so "host:/srv/db.fdb" gives "/srv/db.fdb"; host and
    // port for the ini come from serverSettings.
    static QString fileOf(const QString& database) { return database.section(':', -1); }

    // Every login asks for SROKO_ACCOUNTANT and WIN1251, as a seat does; the caller owns the
    // returned attachment.
    static std::unique_ptr<fb::Attachment> login(const QString& database, const QString& user,
                                                 const QString& password) {
        auto attachment = std::make_unique<fb::Attachment>();
        attachment->attach(database, {QStringLiteral("user_name=") + user,
                                      QStringLiteral("password=") + password,
                                      QStringLiteral("lc_ctype=WIN1251"),
                                      QStringLiteral("sql_role_name=SROKO_ACCOUNTANT")});
        return attachment;
    }
    // One statement, one committed transaction; when the statement throws, the commit is not
    // reached and the error reaches refused().
    static void execute(fb::Attachment& attachment, const QString& sql) {
        fb::Transaction transaction(attachment);
        attachment.executeImmediate(transaction, sql);
        transaction.commit();
    }
    // First column of the first row in a read-only transaction, or an empty QVariant when there is
    // no row.
    static QVariant value(fb::Attachment& attachment, const QString& sql) {
        fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
        fb::Statement query(transaction, sql);
        query.open();
        const QVariant v = query.fetch() ? query.value(0) : QVariant();
        query.close();
        transaction.commit();
        return v;
    }
    // Counts through the administrator's login, so the before and after counts do not depend on
    // seat rights.
    static int adminCount(const QString& database, const QString& table) {
        fb::Attachment admin;
        admin.attach(database, FirebirdServer::adminLogin());
        return value(admin, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // The engine's refusal for want of rights.
    static bool refused(const std::function<void()>& write) {
        try {
            write();
        } catch (const fb::Error& e) {
            return e.hasCode(isc_no_priv) || e.displayText().contains(QStringLiteral("SROKO_"));
        }
        return false;
    }
    // ROWS n TO n picks the (skip + 1)th open entry by ID, so skip 0 is the first. The helpers use
    // different skips so they do not mark the same entry on one database; no such entry gives 0.
    static int firstOpenEntry(fb::Attachment& attachment, int skip) {
        return value(attachment, QStringLiteral("SELECT ID FROM BUH_HISTORY WHERE DT_ACTUAL IS "
                                                "NULL ORDER BY ID ROWS %1 TO %1")
                                     .arg(skip + 1))
            .toInt();
    }

    // The program started on a seat whose Sroko.ini names the database and the user.
    bool startProgram(const QString& database, const QString& user, const QString& password) {
        // Points the seat's ini at the file part of the database and at the user, then registers
        // the login answer before FormCreate asks for it.
        IniFile ini(m_folder.filePath(QStringLiteral("Sroko.ini")));
        ServerSettings settings = serverSettings();
        settings.database = fileOf(database);
        settings.user = user;
        writeServerSettings(ini, settings);
        m_dialogs.onExec(QStringLiteral("TLoginForm"), [=](QDialog& d) {
            auto& form = static_cast<TLoginForm&>(d);
            form.Edit_Password->setText(password);
            form.Btn_OK->click();
            return form.result();
        });
        m_window = std::make_unique<TMF>(
            AppContext{m_folder.path(), &m_dialogs, &m_clock, [this] { ++m_endedNow; }});
        return m_window->FormCreate();
    }

    // CAROL must be refused at every door: the window, isql with and without the role, and the
    // command-line tool.
    void expectCarolGetsNothing(const QString& database) {
        SCOPED_TRACE(database.toStdString());
        // At the start of the program: the message, then the end as on any failed connection.
        EXPECT_FALSE(startProgram(database, QStringLiteral("CAROL"), QStringLiteral("carol-pass")));
        const QList<MessageRequest> shown = m_dialogs.messages();
        ASSERT_EQ(shown.size(), 2) << m_dialogs.texts().join('|').toStdString();
        EXPECT_EQ(shown[0].caption, QStringLiteral("Ошибка подключения"));
        EXPECT_EQ(shown[0].text, QStringLiteral("У пользователя «CAROL» нет доступа к базе «%1». "
                                                "Попросите администратора выдать роль "
                                                "SROKO_ACCOUNTANT.")
                                     .arg(database));
        EXPECT_EQ(shown[1].text, QStringLiteral("Программе не удается подключиться к базе данных "
                                                "по следующему пути - %1.")
                                     .arg(database));
        m_window.reset();
        m_dialogs.clear();

        // In isql, with or without asking for the role, every read and write is refused.
        const int holidays = adminCount(database, QStringLiteral("BUH_HOLIDAY"));
        QString script;
        for (const char* table : kTables)
            script += QStringLiteral("SELECT COUNT(*) FROM %1;\nDELETE FROM %1;\n")
                          .arg(QLatin1String(table));
        script += QStringLiteral("UPDATE USERS SET FIO = 'x';\n"
                                 "EXECUTE PROCEDURE ADD_BUH_HISTORY (1, 1, 0, '2030-01-31', "
                                 "'2030-02-20');\nCOMMIT;\n");
        // Run once with the role requested and once with none; each of the 16 statements must
        // report "no permission for".
        for (const QString& role : {QStringLiteral("SROKO_ACCOUNTANT"), QString()}) {
            const QString out = s_server->isql(
                QStringLiteral("CAROL"), QStringLiteral("carol-pass"), role, database, script);
            EXPECT_EQ(out.count(QStringLiteral("no permission for")), 16) << out.toStdString();
            // No result came back: isql heads one with the column's name.
            EXPECT_FALSE(out.contains(QRegularExpression(QStringLiteral("^\\s*COUNT\\s*$"),
                                                         QRegularExpression::MultilineOption)))
                << out.toStdString();
        }
        EXPECT_EQ(adminCount(database, QStringLiteral("BUH_HOLIDAY")), holidays);

        // The command-line tool says it plainly too.
        const CliRun cli = runCli({"entry", "--db", database, "--id", "1"},
                                  seatEnvironment("CAROL", "carol-pass"));
        EXPECT_EQ(cli.exitCode, 2);
        EXPECT_TRUE(cli.err.contains(
            QStringLiteral("user CAROL has no access to the database %1: ask the administrator "
                           "to grant the role SROKO_ACCOUNTANT")
                .arg(database)))
            << cli.err.toStdString();
    }

    void expectNoSeatForgesWhoMarked(const QString& database) {
        SCOPED_TRACE(database.toStdString());
        // Both seats log in with the role, one attachment each.
        auto anna = login(database, QStringLiteral("ANNA"), QStringLiteral("anna-pass"));
        auto boris = login(database, QStringLiteral("BORIS"), QStringLiteral("boris-pass"));
        // The database adds each seat's row on its first use.
        const int annaId = store::seat_rights::connectedUser(*anna);
        const int borisId = store::seat_rights::connectedUser(*boris);
        EXPECT_NE(annaId, borisId);
        // shownName reads "LOGIN ( FIO )"; BORIS's FIO still equals his login here.
        EXPECT_EQ(store::users::shownName(*anna, borisId), QStringLiteral("BORIS ( BORIS )"));

        // ANNA marks in BORIS's name: the database writes hers.
        const int entry = firstOpenEntry(*anna, 0);
        ASSERT_GT(entry, 0);
        // ANNA passes BORIS's id as the marker, yet the stored mark names her.
        ASSERT_EQ(
            store::marks::mark(*anna, entry, QDate(2025, 3, 7), QStringLiteral("ЭДО"), borisId),
            store::RowWrite::Stored);
        EXPECT_EQ(store::marks::read(*boris, entry)->submittedBy,
                  store::users::shownName(*anna, annaId));
        // BORIS's mark cannot be handed to ANNA's name afterwards either, nor kept on unmarking.
        ASSERT_EQ(
            store::marks::mark(*boris, entry, QDate(2025, 3, 8), QStringLiteral("ЭДО"), borisId),
            store::RowWrite::Stored);
        // A direct update to an unknown id, borisId + 100, still leaves annaId on the row.
        execute(*anna, QStringLiteral("UPDATE BUH_HISTORY SET USERS_ID = %1 WHERE ID = %2")
                           .arg(borisId + 100)
                           .arg(entry));
        EXPECT_EQ(value(*anna,
                        QStringLiteral("SELECT USERS_ID FROM BUH_HISTORY WHERE ID = %1").arg(entry))
                      .toInt(),
                  annaId);
        // Unmarking while naming BORIS leaves USERS_ID empty rather than his id.
        execute(*anna,
                QStringLiteral("UPDATE BUH_HISTORY SET DT_ACTUAL = NULL, COMMENTS = NULL, USERS_ID "
                               "= %1 WHERE ID = %2")
                    .arg(borisId)
                    .arg(entry));
        EXPECT_FALSE(
            value(*anna,
                  QStringLiteral("SELECT USERS_ID FROM BUH_HISTORY WHERE ID = %1").arg(entry))
                .isValid());

        // Names: her own FIO is hers to set; another's FIO, any LOGIN, new rows are not.
        ASSERT_NO_THROW(store::users::setFullName(*anna, annaId, QStringLiteral("Анна Смирнова")));
        // Each attempt below must fail for want of rights, not for any other error.
        EXPECT_TRUE(
            refused([&] { store::users::setFullName(*anna, borisId, QStringLiteral("Я")); }));
        EXPECT_TRUE(refused([&] {
            execute(*anna,
                    QStringLiteral("UPDATE USERS SET LOGIN = 'ANNA2' WHERE ID = %1").arg(annaId));
        }));
        EXPECT_TRUE(refused([&] {
            execute(*anna,
                    QStringLiteral("UPDATE USERS SET LOGIN = 'ANNA' WHERE ID = %1").arg(borisId));
        }));
        EXPECT_TRUE(refused([&] {
            execute(*anna, QStringLiteral("INSERT INTO USERS (ID, LOGIN, FIO) VALUES (999, 'X', "
                                          "'X')"));
        }));
        EXPECT_TRUE(refused([&] { execute(*anna, QStringLiteral("DELETE FROM USERS")); }));
        // After the refused attempts BORIS's name is unchanged, and only ANNA's own FIO changed.
        EXPECT_EQ(store::users::shownName(*boris, borisId), QStringLiteral("BORIS ( BORIS )"));
        EXPECT_EQ(store::users::shownName(*boris, annaId),
                  QStringLiteral("ANNA ( Анна Смирнова )"));
        // The administrator may correct anyone's name.
        adminExecute(database, {QStringLiteral(
                                   "UPDATE USERS SET FIO = 'Борис Петров' WHERE LOGIN = 'BORIS'")});
        EXPECT_EQ(store::users::fullName(*boris, borisId), QStringLiteral("Борис Петров"));
        // Puts BORIS's FIO back, so later checks on the same database again expect "BORIS ( BORIS
        // )".
        adminExecute(database, {QStringLiteral("UPDATE USERS SET FIO = 'BORIS' WHERE LOGIN = "
                                               "'BORIS'")});
    }

    void expectTheTrailOfTwoSeats(const QString& database) {
        SCOPED_TRACE(database.toStdString());
        // The trail helper; it needs two open entries after the one the forging checks use.
        auto anna = login(database, QStringLiteral("ANNA"), QStringLiteral("anna-pass"));
        // Skips 1 and 2 keep clear of the entry marked by the forging checks; ORDER BY ID makes
        // deleted the larger id.
        const int entry = firstOpenEntry(*anna, 1);
        const int deleted = firstOpenEntry(*anna, 2);
        ASSERT_GT(entry, 0);
        ASSERT_GT(deleted, entry);

        // BORIS marks through the command-line tool, ANNA corrects and unmarks through the
        // library, then deletes a second entry.
        const CliRun marked = runCli({"mark", "--db", database, "--id", QString::number(entry),
                                      "--date", "2025-03-05", "--comment", "Сдано через ЭДО"},
                                     seatEnvironment("BORIS", "boris-pass"));
        ASSERT_EQ(marked.exitCode, 0) << marked.err.toStdString();
        // The user id 1 passed here is not what the trail records; the trail names ANNA by her
        // login.
        ASSERT_EQ(
            store::marks::mark(*anna, entry, QDate(2025, 3, 6), QStringLiteral("Исправлено"), 1),
            store::RowWrite::Stored);
        ASSERT_EQ(store::marks::unmark(*anna, entry), store::RowWrite::Stored);
        execute(*anna, QStringLiteral("DELETE FROM BUH_HISTORY WHERE ID = %1").arg(deleted));

        const std::optional<QList<store::audit_trail::Row>> trail =
            store::audit_trail::read(*anna, entry);
        ASSERT_TRUE(trail.has_value());
        // Three rows in order: BORIS's mark, ANNA's correction, ANNA's unmark.
        ASSERT_EQ(trail->size(), 3);
        using store::audit_trail::Action;
        EXPECT_EQ(trail->at(0).login, QStringLiteral("BORIS"));
        EXPECT_EQ(trail->at(0).action, Action::Mark);
        EXPECT_FALSE(trail->at(0).oldSubmitted.isValid());
        EXPECT_EQ(trail->at(0).newSubmitted, QDate(2025, 3, 5));
        EXPECT_EQ(trail->at(0).newComment, QStringLiteral("Сдано через ЭДО"));
        EXPECT_EQ(trail->at(1).login, QStringLiteral("ANNA"));
        EXPECT_EQ(trail->at(1).action, Action::Mark);
        EXPECT_EQ(trail->at(1).oldSubmitted, QDate(2025, 3, 5));
        EXPECT_EQ(trail->at(1).newSubmitted, QDate(2025, 3, 6));
        EXPECT_EQ(trail->at(1).oldComment, QStringLiteral("Сдано через ЭДО"));
        EXPECT_EQ(trail->at(2).action, Action::Unmark);
        EXPECT_EQ(trail->at(2).oldSubmitted, QDate(2025, 3, 6));
        EXPECT_FALSE(trail->at(2).newSubmitted.isValid());
        // The server's time, not the client's.
        EXPECT_LE(qAbs(trail->at(0).loggedAt.secsTo(QDateTime::currentDateTime())), 600);
        // The first row may not be logged after the unmark.
        EXPECT_LE(trail->at(0).loggedAt, trail->at(2).loggedAt);

        // The other seat reads it through sroko-cli; a deleted entry keeps its trail.
        const CliRun history =
            runCli({"entry", "--db", database, "--id", QString::number(entry), "--history"},
                   seatEnvironment("BORIS", "boris-pass"));
        ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
        QStringList lines;
        // Only lines starting with "history=" count; the first tab-separated field is dropped,
        // leaving login, action, old and new date, old and new comment, with empty fields as
        // adjacent tabs.
        for (const QString& line : history.out.split('\n')) {
            if (line.startsWith(QStringLiteral("history=")))
                lines << line.section('\t', 1);
        }
        EXPECT_EQ(lines,
                  QStringList({QStringLiteral("BORIS\tmark\t\t2025-03-05\t\tСдано через ЭДО"),
                               QStringLiteral("ANNA\tmark\t2025-03-05\t2025-03-06\tСдано "
                                              "через ЭДО\tИсправлено"),
                               QStringLiteral("ANNA\tunmark\t2025-03-06\t\tИсправлено\t")}));
        const CliRun gone =
            runCli({"entry", "--db", database, "--id", QString::number(deleted), "--history"},
                   seatEnvironment("BORIS", "boris-pass"));
        ASSERT_EQ(gone.exitCode, 0) << gone.err.toStdString();
        // The deleted entry still answers, and its trail holds ANNA's deletion.
        EXPECT_TRUE(gone.out.startsWith(QStringLiteral("history=")));
        EXPECT_TRUE(gone.out.contains(QStringLiteral("\tANNA\tdelete\t")))
            << gone.out.toStdString();

        // No seat rewrites it, neither the one who marked nor the other.
        const int rows = adminCount(database, QStringLiteral("BUH_HISTORY_LOG"));
        for (const QString& sql :
             {QStringLiteral("UPDATE BUH_HISTORY_LOG SET LOGIN = 'CAROL'"),
              QStringLiteral("DELETE FROM BUH_HISTORY_LOG"),
              QStringLiteral("INSERT INTO BUH_HISTORY_LOG (ID, BUH_HISTORY_ID, ACTION, LOGIN, "
                             "LOGGED_AT) VALUES (-1, 1, 'MARK', 'BORIS', CURRENT_TIMESTAMP)")}) {
            EXPECT_TRUE(refused([&] { execute(*anna, sql); })) << sql.toStdString();
            const QString out = s_server->isql(
                QStringLiteral("BORIS"), QStringLiteral("boris-pass"),
                QStringLiteral("SROKO_ACCOUNTANT"), database, sql + QStringLiteral(";\nCOMMIT;\n"));
            EXPECT_TRUE(out.contains(QStringLiteral("no permission"))) << out.toStdString();
        }
        // The count matches the one taken before the rewrite attempts.
        EXPECT_EQ(adminCount(database, QStringLiteral("BUH_HISTORY_LOG")), rows);
    }

    ScriptedDialogs m_dialogs;
    std::unique_ptr<TMF> m_window;
    int m_endedNow = 0;
};

TEST_F(RightsTest, ALoginWithoutTheRoleGetsNothing) {
    expectCarolGetsNothing(databaseName());
}

TEST_F(RightsTest, NoSeatForgesWhoMarkedOrWhatTheUsersAreCalled) {
    expectNoSeatForgesWhoMarked(databaseName());
}

TEST_F(RightsTest, TheTrailRecordsTwoSeatsAndSurvivesBackupAndRestore) {
    expectTheTrailOfTwoSeats(databaseName());

    // The administrator's backup and restore keep it as it was.
    DatabaseService::Settings settings;
    // The service works through the administrator's login on the shared database.
    settings.connectString = databaseName();
    settings.login = FirebirdServer::adminLogin();
    DatabaseService service(settings);
    LineLog log;
    const DatabaseService::Result backup = service.backup(log);
    ASSERT_TRUE(backup.ok) << log.text().toStdString();
    // The backup file is restored into trail.fdb beside it on the server.
    ASSERT_TRUE(
        service.restore(backup.file, s_server->serverPath(QStringLiteral("trail.fdb")), log).ok)
        << log.text().toStdString();
    const QString copy = s_server->databaseName(QStringLiteral("trail.fdb"));
    EXPECT_EQ(adminCount(copy, QStringLiteral("BUH_HISTORY_LOG")),
              adminCount(databaseName(), QStringLiteral("BUH_HISTORY_LOG")));
    // At least the four rows this test wrote: the mark, the correction, the unmark and the
    // deletion.
    EXPECT_GE(adminCount(copy, QStringLiteral("BUH_HISTORY_LOG")), 4);
    // The restored copy keeps the rules as well: a seat still cannot rewrite the trail.
    adminExecute(copy, {QStringLiteral("GRANT SROKO_ACCOUNTANT TO ANNA")});
    auto anna = login(copy, QStringLiteral("ANNA"), QStringLiteral("anna-pass"));
    EXPECT_TRUE(refused([&] { execute(*anna, QStringLiteral("DELETE FROM BUH_HISTORY_LOG")); }));
}

TEST_F(RightsTest, TheServiceWindowTellsASeatThatBackupIsTheAdministratorsJob) {
    // seat gives a data module logged in as ANNA, which the rights check classifies as a seat.
    auto dm = seat(QStringLiteral("ANNA"), QStringLiteral("anna-pass"));
    ASSERT_NO_THROW(dm->ConnectDatabase());
    EXPECT_EQ(service_rights::administrator(dm->SHCDataBase), service_rights::Verdict::Seat);
    AppContext context{m_folder.path(), &m_dialogs, &m_clock, [this] { ++m_endedNow; }};
    TBaseServicesForm form(*dm, context, ProgramConnection{});
    // The file list of the data folder, to show that no backup or restored file appears.
    const QStringList before = QDir(s_server->dataFolder()).entryList(QDir::Files);

    form.btBackupNowClick();
    form.fnGBK->setText(s_server->serverPath(QStringLiteral("any.fbk")));
    // The restore target is the live database itself, so a restore that got past the refusal would
    // overwrite it.
    form.fnGDB->setText(s_server->serverPath(QString::fromLatin1(kDatabase)));
    form.btRestoreClick();
    form.btRepairClick();
    const QList<MessageRequest> shown = m_dialogs.messages();
    // One refusal each for backup, restore and repair, all with the same text and caption.
    ASSERT_EQ(shown.size(), 3) << m_dialogs.texts().join('|').toStdString();
    for (const MessageRequest& message : shown) {
        EXPECT_EQ(message.text, service_rights::seatRefusalText());
        EXPECT_EQ(message.caption, QStringLiteral("Сервис базы данных"));
    }
    EXPECT_EQ(form.mmBackupLog->toPlainText().trimmed(), service_rights::seatRefusalText());
    EXPECT_EQ(form.mmRestoreLog->toPlainText().trimmed(), service_rights::seatRefusalText());
    EXPECT_EQ(QDir(s_server->dataFolder()).entryList(QDir::Files), before);
    // A refusal does not end the program.
    EXPECT_EQ(m_endedNow, 0);

    // The administrator is let through.
    auto admin = seat(QString::fromLatin1(FirebirdServer::kAdmin),
                      QString::fromLatin1(FirebirdServer::kAdminPassword));
    ASSERT_NO_THROW(admin->ConnectDatabase());
    EXPECT_EQ(service_rights::administrator(admin->SHCDataBase),
              service_rights::Verdict::Administrator);
}

TEST_F(RightsTest, ADatabaseOfVersion22IsUpgradedByTheScriptAndKeepsTheSameRules) {
    // The older database is built beside the fixture's on the server.
    const QString older = s_server->databaseName(QString::fromLatin1(kOlder));
    {
        // Made as version 2.2 made it.
        fb::Attachment admin;
        admin.create(older, FirebirdServer::adminLogin() << QStringLiteral("lc_ctype=WIN1251"));
        const QString source = QStringLiteral(SROKO_SOURCE_DIR "/db/");
        // Order matters: schema, seats, the 2.2 public grants, then demo data.
        fb::runScript(admin, readResourceFile(source + QStringLiteral("schema.sql")));
        fb::runScript(admin, readResourceFile(source + QStringLiteral("seats.sql")));
        fb::runScript(admin,
                      version22Grants(readResourceFile(source + QStringLiteral("rights.sql"))));
        fb::runScript(admin, readResourceFile(source + QStringLiteral("demo.sql")));
    }
    // The administrator generates the schedule of the fixed day before the upgrade.
    const CliRun generated =
        runCli({"generate", "--db", older, "--today", QString::fromLatin1(kToday)},
               seatEnvironment("SYSDBA", FirebirdServer::kAdminPassword));
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    // The fault of that version: a stranger to the bureau reads and deletes.
    const QString open =
        s_server->isql(QStringLiteral("CAROL"), QStringLiteral("carol-pass"), QString(), older,
                       QStringLiteral("SELECT COUNT(*) FROM ORGANIZATION;\n"));
    // Before the upgrade, CAROL's count comes back without the role.
    EXPECT_TRUE(open.contains(QStringLiteral("5"))) << open.toStdString();

    // The administrator runs the upgrade from the program's folder through the script tab.
    {
        // The administrator's data module points at the server-side path of the older file.
        auto admin = std::make_unique<TDM>(DataModuleContext{m_folder.path(), &m_clock});
        ServerSettings settings = serverSettings();
        settings.database = s_server->serverPath(QString::fromLatin1(kOlder));
        admin->setServerLogin(settings, QString::fromLatin1(FirebirdServer::kAdmin),
                              QString::fromLatin1(FirebirdServer::kAdminPassword));
        ASSERT_NO_THROW(admin->ConnectDatabase());
        AppContext context{m_folder.path(), &m_dialogs, &m_clock, [this] { ++m_endedNow; }};
        TBaseServicesForm form(*admin, context, ProgramConnection{});
        // The script as the program folder holds it.
        form.fnSQL->setText(QFileInfo(cliPath()).dir().filePath(QStringLiteral("db/rights.sql")));
        // Two Yes answers are queued for the questions the script run asks.
        m_dialogs.answer(MsgResult::Yes);
        m_dialogs.answer(MsgResult::Yes);
        form.btRunSQLClick();
        EXPECT_TRUE(
            form.mmSqlLog->toPlainText().endsWith(QStringLiteral("Выполнение скрипта... OK.")))
            << form.mmSqlLog->toPlainText().toStdString();
        // After the script the form reports database version 2.3.
        EXPECT_EQ(form.Label_DBVersion->text(), QStringLiteral("Текущая версия базы данных : 2.3"));
    }
    m_dialogs.clear();
    // Both seats get the role on the upgraded database before the shared checks run on it.
    adminExecute(older, {QStringLiteral("GRANT SROKO_ACCOUNTANT TO ANNA"),
                         QStringLiteral("GRANT SROKO_ACCOUNTANT TO BORIS")});

    expectCarolGetsNothing(older);
    expectNoSeatForgesWhoMarked(older);
    expectTheTrailOfTwoSeats(older);
    // ANNA with the role starts the program as before.
    EXPECT_TRUE(startProgram(older, QStringLiteral("ANNA"), QStringLiteral("anna-pass")))
        << m_dialogs.texts().join('|').toStdString();
}

TEST_F(RightsTest, ANewDatabaseGrantsNothingToEveryLogin) {
    fb::Attachment admin;
    admin.attach(databaseName(), FirebirdServer::adminLogin());
    // No grant to PUBLIC on any relation outside the RDB$, MON$ and SEC$ system prefixes.
    EXPECT_EQ(value(admin, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE "
                                          "RDB$USER = 'PUBLIC' AND RDB$RELATION_NAME NOT "
                                          "STARTING WITH 'RDB$' AND RDB$RELATION_NAME NOT "
                                          "STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT "
                                          "STARTING WITH 'SEC$'"))
                  .toInt(),
              0);
    // The version string is kept in USERS_SETTINGS under USERS_ID 2.
    EXPECT_EQ(value(admin, QStringLiteral("SELECT SETTINGS FROM USERS_SETTINGS WHERE USERS_ID = 2"))
                  .toString(),
              QStringLiteral("2.3"));
}

} // namespace
