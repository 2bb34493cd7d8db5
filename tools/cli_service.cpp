#include "cli_service.h"

#include "cli_common.h"

#include "core/server_settings.h"
#include "server_login.h"

#include "cli_output.h"
#include "service/database_file.h"
#include "service/database_service.h"
#include "service/service_paths.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

const char kServiceUsage[] =
    "  sroko-cli backup --db PATH [--to DIR] [--keep N]\n"
    "      Backs the database up into DIR (default: the database's folder) as\n"
    "      YYYY_MM_DD-HH_MM_SS_m.FBK and prints the file made; with --keep, deletes\n"
    "      the older manual backups of DIR beyond the newest N and prints each as\n"
    "      deleted FILE.\n"
    "  sroko-cli restore --db TARGET --from FILE.fbk\n"
    "      Restores the backup into a new file beside TARGET, validates it and only\n"
    "      then puts it in TARGET's place; refuses when another connection uses\n"
    "      TARGET (the restored copy is kept and named), and refuses a TARGET that is\n"
    "      a folder, the backup itself or a file that is no database.\n"
    "  sroko-cli restore --db TARGET [--clean-leftovers]\n"
    "      Lists the copies that killed or refused restores left beside TARGET, and\n"
    "      unfinished backups, as leftover SIZE TAB FILE; --clean-leftovers deletes\n"
    "      them (never TARGET, never a file in use).\n"
    "  sroko-cli validate --db PATH\n"
    "      Checks the whole database (online while other connections use it) and\n"
    "      prints OK; the engine's warnings go to standard error. Exit 1 with the\n"
    "      engine's lines when it found damage, 3 when it could not check (rights).\n";

namespace {

using namespace cli;

int usageError(const QString& message) {
    print(stderr, QStringLiteral("sroko-cli: %1\nTry 'sroko-cli --help'.\n").arg(message));
    return kExitUsage;
}

// The service log goes to standard error as it is written: the user sees a long run progress.
class StderrLog : public ServiceLog {
public:
    void appendLine(const QString& text) override {
        flushLine();
        service_log::appendLogLine(m_pending, text);
    }
    void appendToLastLine(const QString& text) override {
        service_log::appendToLastLine(m_pending, text);
    }
    ~StderrLog() override { flushLine(); }

private:
    // A line is printed once nothing more can be appended to it.
    void flushLine() {
        for (const QString& line : m_pending)
            print(stderr, line + QLatin1Char('\n'));
        m_pending.clear();
    }
    QStringList m_pending;
};

// A local file, or "host/port:path" on a server (then the server's own paths are used as
// given, and the login is the user's).
bool onServer(const QString& database) {
    return parseServerDatabase(database).has_value();
}

DatabaseService serviceFor(const QString& database) {
    DatabaseService::Settings settings;
    if (onServer(database)) {
        settings.connectString = database;
        const std::optional<QStringList> login =
            server_login::params(parseServerDatabase(database)->host, false);
        if (!login)
            throw Failure{kExitUsage, QString::fromLatin1(server_login::kNoPassword)};
        settings.login = *login;
    } else {
        settings.connectString = QFileInfo(database).absoluteFilePath();
    }
    return DatabaseService(settings);
}

int runBackup(const Options& options) {
    const QString db = options.text(QStringLiteral("--db")).value_or(QString());
    if (!onServer(db) && !QFileInfo(db).isFile())
        return usageError(QStringLiteral("database not found: %1").arg(db));
    int keep = -1;
    if (options.text(QStringLiteral("--keep"))) {
        bool ok = false;
        keep = options.text(QStringLiteral("--keep"))->toInt(&ok);
        if (!ok || keep < 1)
            return usageError(QStringLiteral("--keep needs a whole number of at least 1"));
    }
    QString folder = options.text(QStringLiteral("--to")).value_or(QString());
    if (onServer(db) && (keep > 0 || !folder.isEmpty()))
        return usageError(QStringLiteral("--to and --keep work on local files only"));
    if (!folder.isEmpty()) {
        if (!QFileInfo(folder).isDir())
            return usageError(QStringLiteral("folder not found: %1").arg(folder));
        folder = QFileInfo(folder).absoluteFilePath();
    }
    DatabaseService service = serviceFor(db);
    DatabaseService::Result result;
    {
        StderrLog log;
        result = service.backup(log, folder);
    }
    if (!result.ok)
        return kExitRunFailed;
    print(stdout, result.file + QLatin1Char('\n'));
    if (keep > 0) {
        const QDir dir(QFileInfo(result.file).absolutePath());
        // Only backups known to be complete count: one cut short by a kill or a full disk
        // (made by an older version, or copied in) is no backup to keep in place of a good
        // one, and is left for the user to look at.
        QStringList complete;
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            if (!service_paths::isManualBackupName(name))
                continue;
            if (database_file::isCompleteBackup(dir.filePath(name)))
                complete << name;
            else
                print(stderr, QStringLiteral(
                                  "sroko-cli: backup not known to be complete, left as it is: %1\n")
                                  .arg(dir.filePath(name)));
        }
        // The names sort by their time stamp: the oldest come first, the newest stay.
        for (qsizetype i = 0; i + keep < complete.size(); ++i) {
            const QString path = dir.filePath(complete.at(i));
            if (QFile::remove(path))
                print(stdout, QStringLiteral("deleted %1\n").arg(path));
            else
                print(stderr, QStringLiteral("sroko-cli: cannot delete %1\n").arg(path));
        }
    }
    return kExitOk;
}

// The copies earlier restores left beside the target, with their sizes; deleted on request.
int runLeftovers(const QString& target, bool clean) {
    const QString absolute = QFileInfo(target).absoluteFilePath();
    const QList<DatabaseService::Leftover> files =
        clean ? DatabaseService::removeLeftovers(absolute) : DatabaseService::leftovers(absolute);
    for (const DatabaseService::Leftover& file : files)
        print(stdout, QStringLiteral("%1 %2\t%3\n")
                          .arg(clean ? QStringLiteral("deleted") : QStringLiteral("leftover"))
                          .arg(file.size)
                          .arg(file.path));
    if (!clean && !files.isEmpty())
        print(stderr, QStringLiteral("sroko-cli: --clean-leftovers deletes these files; the "
                                     "database itself is never touched.\n"));
    return kExitOk;
}

int runRestore(const Options& options, bool cleanLeftovers) {
    const QString target = options.text(QStringLiteral("--db")).value_or(QString());
    const QString backup = options.text(QStringLiteral("--from")).value_or(QString());
    if (!target.isEmpty() && backup.isEmpty() && !onServer(target))
        return runLeftovers(target, cleanLeftovers);
    if (cleanLeftovers)
        return usageError(QStringLiteral("--clean-leftovers goes without --from"));
    if (target.isEmpty() || backup.isEmpty())
        return usageError(QStringLiteral("restore needs --db and --from"));
    const bool server = onServer(target);
    if (!server && !QFileInfo(backup).isFile())
        return usageError(QStringLiteral("backup file not found: %1").arg(backup));
    if (!server) {
        // The restore writes only a database over a database: never over its own backup, a
        // folder, or a file of anything else.
        if (service_paths::isSameFile(target, backup))
            return usageError(QStringLiteral("«%1» — это файл архива; база данных не будет "
                                             "восстановлена поверх него.")
                                  .arg(target));
        switch (fileKind(target)) {
        case FileKind::Missing:
        case FileKind::FirebirdDatabase:
            break;
        case FileKind::Folder:
            return usageError(
                QStringLiteral("«%1» — это папка; укажите файл базы данных.").arg(target));
        case FileKind::FirebirdBackup:
        case FileKind::Other:
            return usageError(QStringLiteral("«%1» — не файл базы данных; восстановление "
                                             "не будет записано поверх него.")
                                  .arg(target));
        }
        if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
            return usageError(
                QStringLiteral("folder not found: %1").arg(QFileInfo(target).absolutePath()));
    }
    // The engine's restore asks on the console for the next volume of a cut-off backup; with
    // nothing to read it gives up instead of waiting for a key.
    if (!std::freopen("/dev/null", "r", stdin))
        return usageError(QStringLiteral("cannot detach from the console"));
    // On a server both names are the server's paths.
    const QString absoluteTarget =
        server ? parseServerDatabase(target)->database : QFileInfo(target).absoluteFilePath();
    DatabaseService service = serviceFor(server ? target : absoluteTarget);
    DatabaseService::Result result;
    {
        StderrLog log;
        result = service.restore(server ? backup : QFileInfo(backup).absoluteFilePath(),
                                 absoluteTarget, log);
    }
    if (!result.ok)
        return kExitRunFailed;
    print(stdout, absoluteTarget + QLatin1Char('\n'));
    return kExitOk;
}

int runValidate(const Options& options) {
    const QString db = options.text(QStringLiteral("--db")).value_or(QString());
    const bool server = onServer(db);
    if (!server && !QFileInfo(db).isFile())
        return usageError(QStringLiteral("database not found: %1").arg(db));
    DatabaseService service = serviceFor(db);
    DatabaseService::Result result;
    {
        StderrLog log;
        result = service.validate(
            server ? parseServerDatabase(db)->database : QFileInfo(db).absoluteFilePath(), log);
    }
    switch (result.validation.kind) {
    case ValidationVerdict::Kind::Sound:
        printLine(QStringLiteral("OK"));
        return kExitOk;
    case ValidationVerdict::Kind::SoundWithWarnings:
        printLine(QStringLiteral("OK, warnings: %1").arg(result.validation.lines.size()));
        return kExitOk;
    case ValidationVerdict::Kind::Damaged:
        return kExitRunFailed;
    case ValidationVerdict::Kind::NotChecked:
        break;
    }
    return kExitNotChecked;
}

} // namespace

namespace {

std::optional<int> dispatch(const QStringList& args) {
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    const QString db = QStringLiteral("--db");
    if (command == QLatin1String("backup"))
        return runBackup(Options(rest, {db, QStringLiteral("--to"), QStringLiteral("--keep")}));
    if (command == QLatin1String("restore")) {
        QStringList withValues = rest;
        const bool clean = withValues.removeAll(QStringLiteral("--clean-leftovers")) > 0;
        return runRestore(Options(withValues, {db, QStringLiteral("--from")}), clean);
    }
    if (command == QLatin1String("validate"))
        return runValidate(Options(rest, {db}));
    return std::nullopt;
}

} // namespace

std::optional<int> runServiceCommand(const QStringList& args) {
    if (args.isEmpty())
        return std::nullopt;
    std::optional<int> code;
    try {
        code = dispatch(args);
    } catch (const Failure& failure) {
        if (failure.code == kExitUsage) {
            code = usageError(failure.message());
        } else {
            print(stderr, QStringLiteral("sroko-cli: %1\n").arg(failure.message()));
            code = failure.code;
        }
    }
    if (!code)
        return code;
    // Every connection is closed by now. The engine's lock thread wakes up whenever another
    // process of ours touches a shared lock, and both a normal exit and the engine's own
    // shutdown unload the engine under that thread (a crash after the work is done); so the
    // process ends at once instead.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(*code);
}
