/*
 * Runs backup, restore, repair and validation through the engine's service manager, writing each
 * step's Russian progress line to a ServiceLog and returning a Result. A restore never writes into
 * the target directly. It restores into a freshly named copy, validates the copy, closes the
 * program's own connection to the target, swaps the copy in and reconnects. Repair chains the same
 * steps after backing up to a temporary archive, which it deletes locally on success. On a server
 * files cannot be moved from here, so the swap restores the backup once more over the target and
 * drops the copy. Once a copy or archive is complete, a later failure keeps it and lists it in
 * keptFiles.
 */
#include "service/database_service.h"

#include "core/russian_locale.h"
#include "fb/attachment.h"
#include "fb/error.h"
#include "service/database_file.h"
#include "service/service_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

using service_paths::isSameFile;

namespace {

// Appended to the step's own line, so a finished step reads "... OK." on one line.
const QString kOk = QStringLiteral(" OK.");

QString keptCopyLine(const QString& file) {
    return QStringLiteral("Восстановленная копия сохранена в файле: %1").arg(file);
}

// Copies left beside the target by earlier restores that were killed or refused: the user
// decides what becomes of them, so they are named with their sizes, never removed unasked.
void logEarlierCopies(ServiceLog& log, const QString& target) {
    // Only reported; removing them is left to removeLeftovers.
    for (const DatabaseService::Leftover& file : DatabaseService::leftovers(target))
        log.appendLine(
            QStringLiteral("Рядом с базой данных остался файл прежнего восстановления: %1 (%2)")
                .arg(file.path, DatabaseService::sizeText(file.size)));
}

// A local target that does not exist is not mentioned; on a server existence cannot be checked
// from here, so the line is always written.
void logUnchanged(ServiceLog& log, const QString& target, bool onServer) {
    if (onServer || QFileInfo::exists(target))
        log.appendLine(QStringLiteral("Файл базы данных не изменён: %1").arg(target));
}

} // namespace

// Looks in the target's folder, in name order, for restored copies named after the target's base
// name with "_restored_" and for hidden files matching ".*.FBK.part"; any file an engine holds
// open is skipped, and so is the target itself.
QList<DatabaseService::Leftover> DatabaseService::leftovers(const QString& target) {
    const QFileInfo info(target);
    const QDir dir = info.dir();
    QList<Leftover> found;
    const QStringList copies = dir.entryList(
        {info.completeBaseName() + QStringLiteral("_restored_*.FDB")}, QDir::Files, QDir::Name);
    for (const QString& name : copies) {
        const QString path = dir.filePath(name);
        if (isSameFile(path, target) || database_file::isInUse(path))
            continue;
        const QFileInfo copy(path);
        // A restore killed before it wrote the header leaves an empty or short file.
        if (database_file::kindOf(path) != database_file::Kind::Database && copy.size() >= 1024)
            continue;
        // So a copy is listed when its header says database or when it is under 1024 bytes
        // whatever it holds; a file of 1024 bytes or more with no database header is left out.
        found.append({path, copy.size()});
    }
    const QStringList parts =
        dir.entryList({QStringLiteral(".*.FBK.part")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : parts) {
        const QString path = dir.filePath(name);
        if (!database_file::isInUse(path))
            found.append({path, QFileInfo(path).size()});
    }
    return found;
}

// Removes what leftovers() lists at the moment of the call; only the files whose removal succeeded
// are returned.
QList<DatabaseService::Leftover> DatabaseService::removeLeftovers(const QString& target) {
    QList<Leftover> removed;
    for (const Leftover& file : leftovers(target)) {
        if (QFile::remove(file.path))
            removed.append(file);
    }
    return removed;
}

// Under 1 MiB the size is shown in kilobytes with one decimal, otherwise in megabytes: 1536 bytes
// gives 1.5 КБ and 3145728 gives 3.0 МБ, written with the Russian locale's decimal separator.
QString DatabaseService::sizeText(qint64 bytes) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (bytes < 1024 * 1024)
        return russian.toString(bytes / 1024.0, 'f', 1) + QStringLiteral(" КБ");
    return russian.toString(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" МБ");
}

DatabaseService::DatabaseService(Settings settings, ProgramConnection connection)
    : m_settings(std::move(settings)), m_connection(std::move(connection)) {}

// Settings may bring their own clock; all file names and log times here come from this value.
QDateTime DatabaseService::now() const {
    return m_settings.now ? m_settings.now() : QDateTime::currentDateTime();
}

QString DatabaseService::server() const {
    return service_paths::splitConnectString(m_settings.connectString).server;
}

QString DatabaseService::currentDatabase() const {
    return service_paths::splitConnectString(m_settings.connectString).file;
}

QString DatabaseService::databaseFolder() const {
    return service_paths::databaseFolder(m_settings.connectString);
}

// Empty when no openFile callback was given; otherwise the file part of the connect string the
// callback returns.
QString DatabaseService::programFile() const {
    if (!m_connection.openFile)
        return QString();
    return service_paths::splitConnectString(m_connection.openFile()).file;
}

bool DatabaseService::isCurrentDatabase(const QString& path) const {
    if (isSameFile(path, currentDatabase()))
        return true;
    // The file the program itself is connected to counts as current too: it is the one whose
    // connection must close before the file is replaced.
    const QString open = programFile();
    return !open.isEmpty() && isSameFile(path, open);
}

QString DatabaseService::timeText(const QDateTime& when) const {
    const QLocale locale = russianLocale();
    return locale.toString(when.date(), QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           locale.toString(when.time(), QStringLiteral("HH:mm:ss"));
}

// The given name is kept if free; otherwise candidates are made for now() plus 1 s, 2 s and so on.
// With names for 12:00:00 and 12:00:01 taken and now at 12:00:00, the 12:00:02 name is returned.
QString DatabaseService::freeName(QString name,
                                  const std::function<QString(const QDateTime&)>& make) const {
    // Two runs within one second would share a name: the next second's name is taken, so the
    // names keep their form and their order.
    QDateTime when = now();
    while (QFileInfo::exists(name)) {
        when = when.addSecs(1);
        name = make(when);
    }
    return name;
}

// True only when the backup exists under its final name. *unknown reports an unknown service
// outcome, which callers log with a different message.
bool DatabaseService::runBackup(const QString& database, const QString& file, ServiceLog& log,
                                bool* unknown) {
    *unknown = false;
    // The engine writes a local backup under a name of its own, which takes the finished
    // name only once the engine reached its last line: a backup killed half way never looks
    // like a good one. A server's folders are its own: there the engine writes the name itself.
    const QString written = onServer() ? file : service_paths::unfinishedBackupName(file);
    // Even a backup that fails attaches the database, which stamps its header; a folder that
    // cannot take the file is found out before the engine is asked.
    if (!onServer()) {
        // A file left under the unfinished name is removed first, then a file is created with
        // NewOnly and removed again. A folder that refuses writes is therefore reported with the
        // system's reason, and the engine is never started.
        QFile::remove(written);
        QFile probe(written);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            log.appendLine(QStringLiteral("Не удаётся создать файл архива %1: %2")
                               .arg(file, probe.errorString()));
            return false;
        }
        probe.close();
        probe.remove();
    }
    const ServiceRunResult run = runService(
        [&](fb::ServiceManager& service, const fb::ServiceManager::LineHandler& onLine) {
            service.backup(database, written, onLine);
        },
        m_settings.login, server(), log);
    *unknown = run.outcome == ServiceRunResult::Outcome::Unknown;
    // On a server the engine writes the final name itself, so there is no ledger entry and no
    // rename.
    if (onServer())
        return run.ok();
    // A file already under the final name is never overwritten: the rename is skipped, the written
    // file is removed and false returned.
    if (run.ok() && !QFile::exists(file)) {
        // The entry is written before the rename with the unfinished file's size, and the rename
        // leaves that size unchanged.
        database_file::recordCompleteBackup(file, QFileInfo(written).size());
        if (QFile::rename(written, file))
            return true;
    }
    if (run.ok())
        log.appendLine(QStringLiteral("Не удаётся дать архиву его имя %1.").arg(file));
    // A backup cut short is of no use.
    QFile::remove(written);
    return false;
}

bool DatabaseService::runRestore(const QString& backupFile, const QString& database,
                                 ServiceLog& log, bool* unknown) {
    // The copy gets 4096-byte pages; without replace the engine refuses to write over any file
    // already at that name.
    const ServiceRunResult run = runService(
        [&](fb::ServiceManager& service, const fb::ServiceManager::LineHandler& onLine) {
            fb::ServiceManager::RestoreOptions options;
            options.pageSize = 4096;
            options.replace = false; // the new file is always ours; never replace anything
            service.restore(backupFile, database, options, onLine);
        },
        m_settings.login, server(), log);
    *unknown = run.outcome == ServiceRunResult::Outcome::Unknown;
    // A half-restored copy is of no use.
    if (!run.ok()) {
        // The partial copy is dropped through an attachment on a server and deleted as a file
        // locally; a failure of either is not reported.
        if (onServer())
            dropOnServer(database);
        else
            QFile::remove(database);
    }
    return run.ok();
}

// At most three runs: the first, plus up to two more while the summary lacks its counts. The last
// verdict is returned even if it is still incomplete.
ValidationVerdict DatabaseService::runValidation(const QString& database, ServiceLog& log) {
    ValidationVerdict verdict = validateOnce(database, log);
    // Once in a while the engine's summary arrives without its counts: asked again, it says.
    for (int again = 0; again < 2 && verdict.summaryWithoutCounts; ++again)
        verdict = validateOnce(database, log);
    return verdict;
}

ValidationVerdict DatabaseService::validateOnce(const QString& database, ServiceLog& log) {
    QStringList output;
    const auto collect = [&](const QString& line) {
        output << line;
        log.serviceLine(line);
    };
    std::optional<fb::Error> failure;
    try {
        // full stays true only when the offline validation ran; only then are limbo transactions
        // committed, on a fresh service connection.
        bool full = true;
        try {
            fb::ServiceManager service(m_settings.login, server());
            service.validate(database, collect);
        } catch (const fb::Error& e) {
            // Another connection uses the file (a seat, the command line): the engine checks
            // it online instead of refusing.
            if (!needsOnlineValidation(e))
                throw;
            // Lines from the refused full check are dropped so that only the online output is
            // judged; the log already has them.
            output.clear();
            full = false;
            fb::ServiceManager online(m_settings.login, server());
            online.validateOnline(database, collect);
        }
        if (full) {
            // Limbo transactions are committed; they are no damage, so no verdict line.
            fb::ServiceManager service(m_settings.login, server());
            for (const qint64 id : service.limboTransactions(database))
                service.commitLimboTransaction(database, id);
        }
    } catch (const fb::Error& e) {
        // An engine error does not stop the judging: it goes to judgeValidation along with the
        // output collected so far. Any other exception returns NotChecked with a fixed reason
        // instead.
        failure = e;
    } catch (const std::exception&) {
        ValidationVerdict unknown;
        unknown.kind = ValidationVerdict::Kind::NotChecked;
        unknown.reason = QStringLiteral("Неизвестная ошибка при проверке целостности базы данных.");
        return unknown;
    }
    service_log::cleanServiceOutput(output);
    return judgeValidation(output, failure);
}

// Sound writes nothing, so the caller's " OK." stays the last word. Warnings get an introductory
// line; damage lines come before the error line; NotChecked writes only its reason.
void DatabaseService::logVerdict(const ValidationVerdict& verdict, ServiceLog& log) {
    switch (verdict.kind) {
    case ValidationVerdict::Kind::Sound:
        break;
    case ValidationVerdict::Kind::SoundWithWarnings:
        log.appendLine(QStringLiteral("Повреждений не найдено; предупреждения проверки:"));
        for (const QString& line : verdict.lines)
            log.appendLine(line);
        break;
    case ValidationVerdict::Kind::Damaged:
        for (const QString& line : verdict.lines)
            log.appendLine(line);
        log.appendLine(QStringLiteral("ОШИБКА: Целостность базы данных нарушена."));
        break;
    case ValidationVerdict::Kind::NotChecked:
        log.appendLine(verdict.reason);
        break;
    }
}

// An empty path matches whatever file the program has open; otherwise it must be the same file.
// True only when a connection was really closed, which is what tells callers to reconnect
// afterwards.
bool DatabaseService::disconnectFrom(const QString& path, ServiceLog& log) {
    if (!m_connection.openFile || !m_connection.close)
        return false;
    const QString open = programFile();
    if (open.isEmpty() || (!path.isEmpty() && !isSameFile(open, path)))
        return false;
    log.appendLine(QStringLiteral("Отключение от базы данных..."));
    m_connection.close();
    log.appendToLastLine(kOk);
    return true;
}

// Without a reopen callback, or when it fails, the step line gets no " OK." and false is returned.
bool DatabaseService::reconnect(ServiceLog& log) {
    log.appendLine(QStringLiteral("Подключение к базе данных..."));
    if (!m_connection.reopen || !m_connection.reopen())
        return false;
    log.appendToLastLine(kOk);
    return true;
}

// True only on Replaced; InUse also sets *inUse. Either failure logs where the restored copy
// stays, since it is left in place.
bool DatabaseService::swapIn(const QString& restored, const QString& target,
                             const QString& backupFile, ServiceLog& log, bool* inUse) {
    if (onServer())
        return swapInOnServer(restored, target, backupFile, log, inUse);
    log.appendLine(QStringLiteral("Замена файла базы данных восстановленной копией..."));
    const database_file::Replacement replacement = database_file::replaceFile(restored, target);
    const QString& error = replacement.errorText;
    switch (replacement.result) {
    case database_file::ReplaceResult::Replaced:
        log.appendToLastLine(kOk);
        return true;
    case database_file::ReplaceResult::InUse:
        log.appendToLastLine(QStringLiteral(" Ошибка."));
        log.appendLine(QStringLiteral("Файл базы данных используется другим подключением, "
                                      "замена невозможна: %1")
                           .arg(target));
        *inUse = true;
        break;
    case database_file::ReplaceResult::Failed:
        log.appendToLastLine(QStringLiteral(" Ошибка."));
        log.appendLine(QStringLiteral("Не удалось заменить файл базы данных: %1").arg(error));
        break;
    }
    log.appendLine(keptCopyLine(restored));
    return false;
}

// Attaches by "server:path" and counts the user attachments other than its own; nullopt when the
// attach or the query fails.
std::optional<int> DatabaseService::otherConnections(const QString& database) const {
    try {
        fb::Attachment attachment;
        attachment.attach(server() + QLatin1Char(':') + database, m_settings.login);
        // The engine's own workers (garbage collector, cache writer) are no seats.
        return attachment
            .readValue(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                      "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                      "COALESCE(MON$SYSTEM_FLAG, 0) = 0"))
            .toInt();
    } catch (const fb::Error&) {
        // Not there or not readable: the restore that follows is refused by the engine then.
        return std::nullopt;
    }
}

bool DatabaseService::dropOnServer(const QString& database) const {
    try {
        fb::Attachment attachment;
        attachment.attach(server() + QLatin1Char(':') + database, m_settings.login);
        attachment.dropDatabase();
        return true;
    } catch (const fb::Error&) {
        // Not there, or in use: nothing is lost by leaving it.
        return false;
    }
}

bool DatabaseService::swapInOnServer(const QString& restored, const QString& target,
                                     const QString& backupFile, ServiceLog& log, bool* inUse) {
    log.appendLine(QStringLiteral("Проверка подключений к базе данных на сервере..."));
    // A failed count is read as zero, so the restore below is tried and left to the engine to
    // refuse.
    const int others = otherConnections(target).value_or(0);
    if (others > 0) {
        log.appendToLastLine(QStringLiteral(" Ошибка."));
        log.appendLine(QStringLiteral("С базой данных работают другие рабочие места (подключений: "
                                      "%1), замена невозможна: %2")
                           .arg(others)
                           .arg(target));
        log.appendLine(keptCopyLine(restored));
        *inUse = true;
        return false;
    }
    log.appendToLastLine(kOk);
    // The server's files cannot be moved from here: the target is restored from the backup
    // once more, now that the copy has shown that the backup restores to a sound database.
    // The engine refuses to replace a database that someone opened meanwhile, so the target
    // is then left as it was.
    log.appendLine(QStringLiteral("Замена базы данных восстановленной копией..."));
    // The backup is restored straight over the target, with replace set and no verbose output.
    const ServiceRunResult run = runService(
        [&](fb::ServiceManager& service, const fb::ServiceManager::LineHandler& onLine) {
            fb::ServiceManager::RestoreOptions options;
            options.pageSize = 4096;
            options.replace = true;
            options.verbose = false;
            service.restore(backupFile, target, options, onLine);
        },
        m_settings.login, server(), log);
    if (!run.ok()) {
        log.appendLine(keptCopyLine(restored));
        *inUse = otherConnections(target).value_or(0) > 0;
        return false;
    }
    log.appendToLastLine(kOk);
    // The verified copy is no longer needed; a failure to drop it is not reported.
    dropOnServer(restored);
    return true;
}

DatabaseService::Result DatabaseService::backup(ServiceLog& log, const QString& folder) {
    Result result;
    log.appendLine(service_log::separator());
    log.appendLine(QStringLiteral("Ручная архивация началась в %1...\n").arg(timeText(now())));
    // On a server the backup goes beside the database in the server's own folder.
    QString base = !folder.isEmpty() ? folder
                   : onServer()      ? service_paths::databaseFolder(currentDatabase())
                                     : databaseFolder();
    // Only a caller's folder gets a trailing slash; the default folders are used as the path
    // functions return them.
    if (!folder.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The newest manual backup must sort last (keeping the newest few deletes by name), so a
    // name already taken by a run a moment ago moves this one past it.
    QDateTime when = now();
    // Milliseconds are cut, so 10:00:00.700 becomes 10:00:00. If a manual backup named for
    // 10:00:00 exists, this run takes 10:00:01, and one named for 10:00:01 as well pushes it on to
    // 10:00:02 as the list is walked in name order.
    when = when.addMSecs(-when.time().msec()); // names tell whole seconds
    const QString folderPath = base.isEmpty() ? QStringLiteral(".") : base;
    const QStringList taken =
        onServer() ? QStringList() : QDir(folderPath).entryList(QDir::Files, QDir::Name);
    for (const QString& name : taken) {
        const QDateTime taken = service_paths::manualBackupTime(name);
        if (taken.isValid() && taken >= when)
            when = taken.addSecs(1);
    }
    const QString file = service_paths::manualBackupName(base, when);
    bool unknown = false;
    if (runBackup(currentDatabase(), file, log, &unknown)) {
        log.appendLine(QStringLiteral("создан архив: %1").arg(file));
        log.appendLine(
            QStringLiteral("Ручная архивация успешно завершилась в %1.").arg(timeText(now())));
        result.ok = true;
        result.file = file;
    } else {
        log.appendLine(unknown ? QStringLiteral("Неизвестная ошибка при архивации.")
                               : QStringLiteral("Ручная архивация прервана из-за ошибки."));
    }
    return result;
}

DatabaseService::Result DatabaseService::restore(const QString& backupFile, const QString& target,
                                                 ServiceLog& log) {
    Result result;
    log.appendLine(service_log::separator());
    log.appendLine(QStringLiteral("Восстановление началось в %1...\n").arg(timeText(now())));
    // Leftovers are looked for only locally, where the folder can be read.
    if (!onServer())
        logEarlierCopies(log, target);
    const QString copy =
        freeName(service_paths::restoredCopyName(target, now()), [&](const QDateTime& when) {
            return service_paths::restoredCopyName(target, when);
        });
    bool unknown = false;
    // runRestore has already removed a failed copy, so nothing is kept here.
    if (!runRestore(backupFile, copy, log, &unknown)) {
        log.appendLine(unknown
                           ? QStringLiteral("Неизвестная ошибка при восстановлении базы данных.")
                           : QStringLiteral("Восстановление прервано из-за ошибки."));
        logUnchanged(log, target, onServer());
        return result;
    }
    log.appendLine(QStringLiteral("Проверяем целостность базы данных..."));
    result.validation = runValidation(copy, log);
    // A copy that fails validation is kept for the user and the target is left untouched.
    if (!result.validation.isSound()) {
        logVerdict(result.validation, log);
        log.appendLine(keptCopyLine(copy));
        log.appendLine(QStringLiteral("Восстановление прервано из-за ошибки."));
        logUnchanged(log, target, onServer());
        result.keptFiles << copy;
        return result;
    }
    log.appendToLastLine(kOk);
    logVerdict(result.validation, log);

    // Only the program's own connection to this target is closed, and the reconnect at the end
    // follows whether or not the swap succeeded.
    const bool closed = disconnectFrom(target, log);
    if (swapIn(copy, target, backupFile, log, &result.inUseElsewhere)) {
        log.appendLine(QStringLiteral("создан файл базы данных: %1").arg(target));
        log.appendLine(
            QStringLiteral("Восстановление успешно завершилось в %1.").arg(timeText(now())));
        result.ok = true;
        result.file = target;
    } else {
        log.appendLine(QStringLiteral("Восстановление прервано из-за ошибки."));
        logUnchanged(log, target, onServer());
        result.keptFiles << copy;
    }
    if (closed && !reconnect(log))
        result.reconnectFailed = true;
    return result;
}

DatabaseService::Result DatabaseService::repair(ServiceLog& log) {
    Result result;
    const QString database = currentDatabase();
    const QString folder = onServer() ? service_paths::databaseFolder(database) : databaseFolder();
    bool failed = false;
    bool unknown = false;
    // With an empty path, whichever database the program has open is closed before the backup
    // starts.
    const bool closed = disconnectFrom(QString(), log);

    log.appendLine(QStringLiteral("Архивация базы данных..."));
    const QString backupFile =
        freeName(service_paths::repairBackupName(folder, now()), [&](const QDateTime& when) {
            return service_paths::repairBackupName(folder, when);
        });
    if (runBackup(database, backupFile, log, &unknown)) {
        log.appendToLastLine(kOk);
    } else {
        log.appendLine(
            unknown ? QStringLiteral("Неизвестная ошибка при архивации базы данных.")
                    : QStringLiteral("Ремонт прерван из-за ошибки при архивации базы данных."));
        failed = true;
    }

    QString copy;
    if (!failed) {
        copy =
            freeName(service_paths::restoredCopyName(database, now()), [&](const QDateTime& when) {
                return service_paths::restoredCopyName(database, when);
            });
        log.appendLine(QStringLiteral("Восстановление базы даннных..."));
        bool restored = runRestore(backupFile, copy, log, &unknown);
        if (restored) {
            log.appendToLastLine(kOk);
        } else {
            log.appendLine(
                unknown ? QStringLiteral("Неизвестная ошибка при восстановлении базы данных.")
                        : QStringLiteral("Восстановление базы данных прервано из-за ошибки."));
            failed = true;
            // The name is cleared because the failed copy is already gone; the check below then
            // validates the live database instead.
            copy.clear();
        }
        // Checked whatever the restore gave: the new file when there is one, else the
        // database itself, so the log says what state it is in.
        log.appendLine(QStringLiteral("Проверяем целостность базы данных..."));
        result.validation = runValidation(restored ? copy : database, log);
        if (result.validation.isSound()) {
            log.appendToLastLine(kOk);
            logVerdict(result.validation, log);
        } else {
            logVerdict(result.validation, log);
            failed = true;
            if (restored) {
                log.appendLine(keptCopyLine(copy));
                result.keptFiles << copy;
            }
        }
        // Reached only with a restored, sound copy; a failed swap keeps that copy.
        if (!failed && !swapIn(copy, database, backupFile, log, &result.inUseElsewhere)) {
            failed = true;
            result.keptFiles << copy;
        }
        if (!failed && onServer()) {
            // The server's files are out of reach from here.
            log.appendLine(
                QStringLiteral("Временный архив оставлен на сервере: %1").arg(backupFile));
        } else if (!failed) {
            log.appendLine(QStringLiteral("Удаление временного архива..."));
            log.appendToLastLine(QFile::remove(backupFile)
                                     ? kOk
                                     : QStringLiteral(" Ошибка при удалении временного архива."));
        }
    }
    if (failed) {
        // The archive is kept whenever the run failed and the file exists; on a server existence
        // cannot be checked, so it is listed anyway.
        if (onServer() || QFileInfo::exists(backupFile)) {
            log.appendLine(QStringLiteral("Временный архив сохранён в файле: %1").arg(backupFile));
            result.keptFiles << backupFile;
        }
        logUnchanged(log, database, onServer());
    }
    // A failed reconnect returns at once: the closing line is not written, and ok and file keep
    // their defaults.
    if (closed && !reconnect(log)) {
        result.reconnectFailed = true;
        return result;
    }
    log.appendLine(failed ? QStringLiteral("---- Ремонт завершился неудачей ----")
                          : QStringLiteral("---- Ремонт удачно завершен ----"));
    result.ok = !failed;
    result.file = database;
    return result;
}

// OK is appended only for a sound verdict; the verdict is logged and the file field set in every
// case.
DatabaseService::Result DatabaseService::validate(const QString& database, ServiceLog& log) {
    Result result;
    log.appendLine(QStringLiteral("Проверяем целостность базы данных..."));
    result.validation = runValidation(database, log);
    if (result.validation.isSound()) {
        log.appendToLastLine(kOk);
        result.ok = true;
    }
    logVerdict(result.validation, log);
    result.file = database;
    return result;
}
