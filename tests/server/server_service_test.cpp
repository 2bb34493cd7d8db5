/*
 * Tests DatabaseService backup and restore against the shared server. A backup lands in the
 * server's data folder and restores into a new database. A restore over the shared database is
 * refused while ANNA's seat is attached, and goes through once she leaves. Each service() call
 * builds a fresh service with the administrator's login, while organisations() and dataFiles()
 * check the results from outside the service. The last part runs the same backup, plus a validate,
 * through sroko-cli.
 */
#include "server_fixture.h"

#include "fb/statement.h"
#include "fb/transaction.h"
#include "service/database_service.h"
#include "service/service_log.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ServerServiceTest : public SharedDatabaseFixture {
protected:
    // No test here passes a ProgramConnection, so each service is built from the connect string
    // and the admin login alone.
    DatabaseService service(ProgramConnection connection = {}) {
        DatabaseService::Settings settings;
        settings.connectString = databaseName();
        settings.login = FirebirdServer::adminLogin();
        return DatabaseService(settings, std::move(connection));
    }
    static int organisations(const QString& database) {
        fb::Attachment att;
        // The WIN1251 lc_ctype is added to the login just as adminExecute does.
        att.attach(database, FirebirdServer::adminLogin() << QStringLiteral("lc_ctype=WIN1251"));
        fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
        fb::Statement q(tr, QStringLiteral("SELECT COUNT(*) FROM ORGANIZATION"));
        q.open();
        q.fetch();
        return q.value(0).toInt();
    }
    static QStringList dataFiles() {
        return QDir(s_server->dataFolder()).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(ServerServiceTest, BackupAndRestoreGoThroughTheServerAndRefuseADatabaseInUse) {
    // onServer is expected to be true because the connect string names the fixture's running
    // server.
    EXPECT_TRUE(service().onServer());
    LineLog backupLog;
    const DatabaseService::Result backup = service().backup(backupLog);
    ASSERT_TRUE(backup.ok) << backupLog.text().toStdString();
    // The server writes the file beside the database, in its own folder.
    EXPECT_EQ(QFileInfo(backup.file).absolutePath(), s_server->dataFolder());
    EXPECT_TRUE(QFileInfo(backup.file).isFile());

    // Into a new database on the server.
    LineLog newLog;
    const QString copy = s_server->serverPath(QStringLiteral("copy.fdb"));
    ASSERT_TRUE(service().restore(backup.file, copy, newLog).ok) << newLog.text().toStdString();
    // The copy holds the 5 organisations of the created database, the same data the backup was
    // taken from.
    EXPECT_EQ(organisations(s_server->databaseName(QStringLiteral("copy.fdb"))), 5);

    // Over the shared database while an accountant works in it: refused, nothing changed.
    const QString target = s_server->serverPath(QString::fromLatin1(kDatabase));
    auto anna = seat(QStringLiteral("ANNA"), QStringLiteral("anna-pass"));
    ASSERT_NO_THROW(anna->ConnectDatabase());
    {
        fb::Transaction tr(anna->SHCDataBase);
        // A sixth row, committed through ANNA's seat, makes the live database differ from the
        // backup, so a replacement would show as the count falling back to 5.
        anna->SHCDataBase.executeImmediate(
            tr, QStringLiteral("INSERT INTO ORGANIZATION (ID, NAME) VALUES (900, 'Новая')"));
        tr.commit();
    }
    // The files are listed before the refused restore so that the one copy it keeps can be
    // counted.
    const QStringList before = dataFiles();
    LineLog refusedLog;
    const DatabaseService::Result refused = service().restore(backup.file, target, refusedLog);
    EXPECT_FALSE(refused.ok);
    // inUseElsewhere tells this refusal apart from other failures; the log reports one connection,
    // ANNA's.
    EXPECT_TRUE(refused.inUseElsewhere);
    EXPECT_TRUE(refusedLog.text().contains(
        QStringLiteral("С базой данных работают другие рабочие места (подключений: 1), замена "
                       "невозможна: %1")
            .arg(target)))
        << refusedLog.text().toStdString();
    EXPECT_EQ(organisations(databaseName()), 6) << "the database in use was replaced";
    // The restored copy stays, named in the log, for the administrator.
    EXPECT_EQ(dataFiles().size(), before.size() + 1);

    // Once the seat has gone the same restore replaces it, and the copy goes.
    anna.reset();
    LineLog replacedLog;
    const DatabaseService::Result replaced = service().restore(backup.file, target, replacedLog);
    ASSERT_TRUE(replaced.ok) << replacedLog.text().toStdString();
    EXPECT_EQ(organisations(databaseName()), 5);
    // The count stays at before plus one because the copy kept by the refused restore remains, and
    // this restore adds no further file.
    EXPECT_EQ(dataFiles().size(), before.size() + 1) << dataFiles().join(' ').toStdString();

    // The same through sroko-cli, as an administrator would script it.
    const CliRun cliBackup =
        runCli({"backup", "--db", databaseName()},
               seatEnvironment(FirebirdServer::kAdmin, FirebirdServer::kAdminPassword));
    ASSERT_EQ(cliBackup.exitCode, 0) << cliBackup.err.toStdString();
    // The CLI prints the backup path on stdout; trimmed removes the trailing newline.
    EXPECT_TRUE(QFileInfo(cliBackup.out.trimmed()).isFile()) << cliBackup.out.toStdString();
    const CliRun validate =
        runCli({"validate", "--db", databaseName()},
               seatEnvironment(FirebirdServer::kAdmin, FirebirdServer::kAdminPassword));
    EXPECT_EQ(validate.exitCode, 0) << validate.err.toStdString();
}

} // namespace
