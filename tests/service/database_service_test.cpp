/*
 * Exercises DatabaseService backup, restore and repair on a real test database that a simulated
 * program connection holds open, checking the returned Result, the log lines, the files left in
 * the folder and what happened to that connection. Each test builds a fresh TestDatabase, then a
 * ProgramAttachment on its path, then a service whose clock is pinned, so backup names and logged
 * times are fixed. Restore and repair tests usually take a backup first. They then compare row
 * snapshots or byte digests taken before and after, to show that the database came back the same
 * or was left untouched.
 */
#include "service/database_file.h"
#include "service/database_service.h"
#include "service_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>

using namespace service_test;

namespace {

// The fixed moment every service clock returns. Backup names end in whole seconds, so a second
// backup taken at this moment must step forward by one second to get a free name.
const QDateTime kNoon(QDate(2024, 3, 15), QTime(14, 5, 9));

// Points the service at the given database path and replaces its clock with a lambda that returns
// kNoon, so file names and logged times never follow the wall clock.
DatabaseService::Settings settingsFor(const QString& database) {
    DatabaseService::Settings settings;
    settings.connectString = database;
    settings.now = [] { return kNoon; };
    return settings;
}

// Lists regular files only (no folders), sorted by name, so the result can be compared with a
// literal QStringList; the tests use it to show that no temporary or restored copy stays behind.
QStringList folderFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class ServiceOps : public ::testing::Test {
protected:
    // Order matters: the database must exist before ProgramAttachment opens it, and the service is
    // handed the program's connection so that a restore over the current file can close and reopen
    // it.
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>(true);
        m_program = std::make_unique<ProgramAttachment>(m_db->path());
        m_service =
            std::make_unique<DatabaseService>(settingsFor(m_db->path()), m_program->connection());
    }
    // Records a failed backup together with its log but does not stop the test, and returns
    // whatever file the result names.
    QString backupNow() {
        LineLog log;
        const DatabaseService::Result result = m_service->backup(log);
        EXPECT_TRUE(result.ok) << log.text().toStdString();
        return result.file;
    }

    // Declared in this order so destruction runs service, then program connection, then database:
    // each goes before what it refers to.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ProgramAttachment> m_program;
    std::unique_ptr<DatabaseService> m_service;
};

} // namespace

TEST_F(ServiceOps, BackupIsNamedByTimeInTheDatabaseFolderAndLogsItsLines) {
    LineLog log;
    const DatabaseService::Result result = m_service->backup(log);
    ASSERT_TRUE(result.ok) << log.text().toStdString();
    // The name is the pinned time in year_month_day-hour_minute_second form plus _m.FBK, in the
    // database's own folder.
    EXPECT_EQ(result.file, m_db->folder() + QStringLiteral("/2024_03_15-14_05_09_m.FBK"));
    EXPECT_GT(QFileInfo(result.file).size(), 0);
    const QStringList& lines = log.lines();
    // Exactly five lines: a rule of 54 '=' signs, the start line, a blank line, the created file
    // and the success line. The service's own output is kept in serviceLines, so it does not add
    // to this count.
    ASSERT_EQ(lines.size(), 5) << log.text().toStdString();
    EXPECT_EQ(lines[0], QString(54, QLatin1Char('=')));
    // Russian dates whatever the test's locale (C).
    EXPECT_EQ(lines[1], QStringLiteral("Ручная архивация началась в 15.03.2024 14:05:09..."));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("создан архив: ") + result.file);
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Ручная архивация успешно завершилась в ")));
    // The service's own lines were shown while it ran.
    EXPECT_FALSE(log.serviceLines().isEmpty());

    // A second backup within the same second takes the next second's name.
    LineLog second;
    // The first file still holds the :09 name, so this backup moves to :10.
    EXPECT_EQ(m_service->backup(second).file,
              m_db->folder() + QStringLiteral("/2024_03_15-14_05_10_m.FBK"));
}

TEST_F(ServiceOps, BackupThenRestoreIntoANewFileGivesTheSameDatabase) {
    const QString backup = backupNow();
    const QString target = m_db->folder() + QStringLiteral("/Copy Of Base.fdb");
    LineLog log;
    const DatabaseService::Result result = m_service->restore(backup, target, log);
    ASSERT_TRUE(result.ok) << log.text().toStdString();
    // The restored file must hold the same rows as the source database.
    EXPECT_EQ(snapshot(target), snapshot(m_db->path()));
    // The target is not the file the program has open, so its connection is never closed.
    EXPECT_EQ(m_program->closed(), 0) << "another file: the program's connection stays";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("создан файл базы данных: ") + target));
    // Nothing but the database, its backup and the new file: no restored copy left over.
    EXPECT_EQ(folderFiles(m_db->folder()),
              QStringList({QStringLiteral("2024_03_15-14_05_09_m.FBK"),
                           QStringLiteral("Copy Of Base.fdb"), QStringLiteral("Sroko.fdb")}));
}

TEST_F(ServiceOps, RestoreOverTheCurrentDatabaseClosesAndReopensTheConnection) {
    const QStringList before = snapshot(m_db->path());
    const QString backup = backupNow();
    // Changes the database after the backup, so that a restore has to bring back the old rows for
    // the later comparison to pass.
    m_db->exec(QStringLiteral("DELETE FROM BUH_HOLIDAY"));
    ASSERT_NE(snapshot(m_db->path()), before);
    // A path with a "./" component must still be recognised as the open database, so comparison is
    // done on resolved paths and not on raw strings.
    ASSERT_TRUE(m_service->isCurrentDatabase(m_db->folder() + QStringLiteral("/./Sroko.fdb")));

    LineLog log;
    const DatabaseService::Result result = m_service->restore(backup, m_db->path(), log);
    ASSERT_TRUE(result.ok) << log.text().toStdString();
    EXPECT_FALSE(result.reconnectFailed);
    EXPECT_EQ(m_program->closed(), 1);
    EXPECT_EQ(m_program->reopened(), 1);
    EXPECT_TRUE(m_program->attachment().isConnected());
    EXPECT_EQ(snapshot(m_db->path()), before);
    const QStringList& lines = log.lines();
    // indexOf returns -1 when a line is absent, so the check below fails if any step is missing.
    // off > 0 requires at least one line before the disconnect.
    const qsizetype off = lines.indexOf(QStringLiteral("Отключение от базы данных... OK."));
    const qsizetype swap =
        lines.indexOf(QStringLiteral("Замена файла базы данных восстановленной копией... OK."));
    const qsizetype on = lines.indexOf(QStringLiteral("Подключение к базе данных... OK."));
    EXPECT_TRUE(lines.contains(QStringLiteral("Проверяем целостность базы данных... OK.")));
    // Disconnect, then swap, then reconnect: the file is replaced only while the program's
    // connection is closed.
    EXPECT_TRUE(off > 0 && swap > off && on > swap) << log.text().toStdString();
    EXPECT_EQ(folderFiles(m_db->folder()), QStringList({QStringLiteral("2024_03_15-14_05_09_m.FBK"),
                                                        QStringLiteral("Sroko.fdb")}));
}

TEST_F(ServiceOps, ARestoreWhoseReconnectFailsSaysSo) {
    const QString backup = backupNow();
    // Makes the next reopen fail, so the log ends at the bare "connecting" line with no "OK."
    // after it.
    m_program->failReopen();
    LineLog log;
    const DatabaseService::Result result = m_service->restore(backup, m_db->path(), log);
    EXPECT_TRUE(result.reconnectFailed);
    EXPECT_EQ(log.lines().last(), QStringLiteral("Подключение к базе данных..."));
}

// Each bad backup file: the restore fails with the engine's words, the target is byte for byte
// what it was, the log says so, and no restored copy is left behind.
TEST_F(ServiceOps, BadBackupFilesLeaveTheTargetUnchanged) {
    // The engine asks on the console for the rest of a cut-off backup: nobody answers here.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    const QString good = backupNow();
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();
    goodFile.close();
    QByteArray newer = goodBytes;
    // The backup's format version follows its first record marker; no engine of ours knows 99.
    newer[2] = 99;

    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // nothing: the file is missing
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"truncated", goodBytes.left(goodBytes.size() / 2)},
        {"not a backup", QByteArray("Это не архив базы данных.\n").repeated(100)},
        {"newer format", newer},
    };
    // Taken once before the loop and compared after every case, so a failing case that touched the
    // target cannot hide behind a later one.
    const QByteArray before = digest(m_db->path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_db->folder() + QStringLiteral("/bad.fbk");
        // Cleared before each case: the "missing" case relies on no file being there, and earlier
        // cases must not leak into it.
        QFile::remove(file);
        if (c.bytes) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(*c.bytes);
        }
        LineLog log;
        const DatabaseService::Result result = m_service->restore(file, m_db->path(), log);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(digest(m_db->path()), before);
        EXPECT_TRUE(m_program->attachment().isConnected());
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Восстановление прервано из-за ошибки.")))
            << log.text().toStdString();
        EXPECT_EQ(log.lines().last(),
                  QStringLiteral("Файл базы данных не изменён: ") + m_db->path());
        // The engine's own words precede the failure line.
        EXPECT_GT(log.lines().size(), 5) << log.text().toStdString();
        // Removed before the folder check, so only the database and the good backup may remain.
        QFile::remove(file);
        EXPECT_EQ(folderFiles(m_db->folder()),
                  QStringList(
                      {QStringLiteral("2024_03_15-14_05_09_m.FBK"), QStringLiteral("Sroko.fdb")}));
    }
}

TEST_F(ServiceOps, ATargetUsedByAnotherProcessIsNotReplaced) {
    const QString backup = backupNow();
    OtherProcessConnection other(m_db->path());
    ASSERT_TRUE(other.running());
    // Every attachment stamps the engine's header, so the file is read once the other is in.
    const QByteArray before = digest(m_db->path());
    // The other process's attachment must be seen as a use of the file before the restore is
    // tried.
    ASSERT_TRUE(database_file::isInUse(m_db->path()));

    LineLog log;
    const DatabaseService::Result result = m_service->restore(backup, m_db->path(), log);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reconnectFailed);
    // The bytes the program saw just before reconnecting equal those before the restore, so the
    // in-use file was never replaced.
    EXPECT_EQ(m_program->digestBeforeReopen(), before);
    ASSERT_EQ(result.keptFiles.size(), 1);
    const QString kept = result.keptFiles.first();
    // The kept copy is named after the database's base name, then _restored_, then the pinned
    // time, with .FDB.
    EXPECT_EQ(kept, m_db->folder() + QStringLiteral("/Sroko_restored_2024_03_15-14_05_09.FDB"));
    EXPECT_TRUE(QFileInfo(kept).isFile());
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Файл базы данных используется другим подключением, замена невозможна: ") +
        m_db->path()))
        << log.text().toStdString();
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("Восстановленная копия сохранена в файле: ") + kept));
    // The program's connection was closed for the attempt and is open again.
    EXPECT_TRUE(m_program->attachment().isConnected());
    // The lines about the kept copy come before the reconnect, which is the last thing logged.
    EXPECT_EQ(log.lines().last(), QStringLiteral("Подключение к базе данных... OK."));
    // The kept copy is a sound database.
    EXPECT_EQ(snapshot(kept), snapshot(m_db->path()));
}

TEST_F(ServiceOps, RepairOfASoundDatabaseLeavesNoTemporaryFile) {
    const QStringList before = snapshot(m_db->path());
    LineLog log;
    // Repair runs as a sequence: disconnect, back up to a temporary archive, restore, validate,
    // swap, delete the archive, reconnect. The log must list exactly these steps and then the
    // success banner.
    const DatabaseService::Result result = m_service->repair(log);
    ASSERT_TRUE(result.ok) << log.text().toStdString();
    EXPECT_EQ(log.lines(),
              QStringList({QStringLiteral("Отключение от базы данных... OK."),
                           QStringLiteral("Архивация базы данных... OK."),
                           QStringLiteral("Восстановление базы даннных... OK."),
                           QStringLiteral("Проверяем целостность базы данных... OK."),
                           QStringLiteral("Замена файла базы данных восстановленной копией... OK."),
                           QStringLiteral("Удаление временного архива... OK."),
                           QStringLiteral("Подключение к базе данных... OK."),
                           QStringLiteral("---- Ремонт удачно завершен ----")}));
    // Only the database is left, so the temporary archive and the restored copy are both gone.
    EXPECT_EQ(folderFiles(m_db->folder()), QStringList({QStringLiteral("Sroko.fdb")}));
    EXPECT_TRUE(m_program->attachment().isConnected());
    EXPECT_EQ(snapshot(m_db->path()), before);
}

TEST_F(ServiceOps, RepairWhoseBackupFailsSkipsTheRestAndReconnects) {
    const QByteArray before = digest(m_db->path());
    // Makes the folder read-only for the object's lifetime. Where permissions do not stop writes
    // the test cannot create the failure, so it skips.
    UnwritableFolder folder(m_db->folder());
    if (folder.writable())
        GTEST_SKIP() << "this machine cannot make a folder read-only";
    LineLog log;
    const DatabaseService::Result result = m_service->repair(log);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reconnectFailed);
    const QStringList& lines = log.lines();
    EXPECT_EQ(lines.first(), QStringLiteral("Отключение от базы данных... OK."));
    // The backup line has no "OK.": the failure stops there, and no restore line may follow.
    EXPECT_EQ(lines.at(1), QStringLiteral("Архивация базы данных..."));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Ремонт прерван из-за ошибки при архивации базы данных.")))
        << log.text().toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Восстановление базы даннных...")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Файл базы данных не изменён: ") + m_db->path()));
    // Reconnecting still happens after the failure, and only the failure banner comes after it.
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("Подключение к базе данных... OK."));
    EXPECT_EQ(lines.last(), QStringLiteral("---- Ремонт завершился неудачей ----"));
    EXPECT_TRUE(m_program->attachment().isConnected());
    EXPECT_EQ(m_program->digestBeforeReopen(), before);
    EXPECT_EQ(folderFiles(m_db->folder()), QStringList({QStringLiteral("Sroko.fdb")}));
}

TEST_F(ServiceOps, RestoreIntoAFolderThatCannotBeWrittenChangesNothing) {
    const QString backup = backupNow();
    // Moves the backup out of the folder about to turn read-only. This keeps it readable and
    // leaves only the database in the folder for the final check.
    QFile::rename(backup, QDir::temp().filePath(QStringLiteral("sroko_service_test.fbk")));
    const QString moved = QDir::temp().filePath(QStringLiteral("sroko_service_test.fbk"));
    const QByteArray before = digest(m_db->path());
    {
        // Scoped so that write permission comes back before the cleanup and the later checks.
        UnwritableFolder folder(m_db->folder());
        if (folder.writable())
            GTEST_SKIP() << "this machine cannot make a folder read-only";
        LineLog log;
        const DatabaseService::Result result = m_service->restore(moved, m_db->path(), log);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Восстановление прервано из-за ошибки.")));
        EXPECT_EQ(log.lines().last(),
                  QStringLiteral("Файл базы данных не изменён: ") + m_db->path());
    }
    // Deleted from the temp folder, since the test moved it out of the database folder.
    QFile::remove(moved);
    EXPECT_EQ(digest(m_db->path()), before);
    EXPECT_TRUE(m_program->attachment().isConnected());
    EXPECT_EQ(folderFiles(m_db->folder()), QStringList({QStringLiteral("Sroko.fdb")}));
}
