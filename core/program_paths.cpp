/*
 * Decides whether the program runs portable or installed and derives every file and folder path
 * for that mode. chooseProgramMode() asks FolderFacts, so tests can replace the file system.
 * programPathsFor() starts from the all-in-one portable layout; in installed mode it moves the
 * user's files to the XDG config, data and runtime folders, and the shipped files to the prefix's
 * lib and share folders where those exist. prepareUserFolders() then creates the user's folders
 * and copies in missing templates.
 */
#include "core/program_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString kSettingsName = QStringLiteral("Sroko.ini");
const QString kAppFolder = QStringLiteral("sroko");

// <prefix>/bin -> <prefix>/lib/sroko and <prefix>/share/sroko.
QString prefixFolder(const QString& executableFolder, const QString& relative) {
    // cleanPath folds the "..": "/opt/x/bin" with "lib/sroko" gives "/opt/x/lib/sroko".
    return QDir::cleanPath(executableFolder + QStringLiteral("/../") + relative);
}

QString libFolder(const QString& executableFolder) {
    return prefixFolder(executableFolder, QStringLiteral("lib/sroko"));
}

QString shareFolder(const QString& executableFolder) {
    return prefixFolder(executableFolder, QStringLiteral("share/sroko"));
}

bool isInstalledLayout(const QString& executableFolder, const FolderFacts& facts) {
    // The engine's configuration under <prefix>/lib/sroko marks a package install, whatever the
    // bin folder's permissions.
    return facts.exists(libFolder(executableFolder) + QStringLiteral("/firebird/firebird.conf"));
}

QString absoluteOr(const QProcessEnvironment& env, const char* name, const QString& fallback) {
    const QString value = env.value(QString::fromLatin1(name));
    // Relative values are invalid and must be ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return fallback;
}

QString home(const QProcessEnvironment& env) {
    const QString value = env.value(QStringLiteral("HOME"));
    // An empty HOME falls back to Qt's own idea of the home folder.
    return value.isEmpty() ? QDir::homePath() : QDir::cleanPath(value);
}

void makeFolder(const QString& path, bool privateToUser = false) {
    if (!QDir().mkpath(path))
        throw PathsError(QStringLiteral("Не удалось создать папку \"%1\".").arg(path));
    // Owner-only rights (0700) are set after mkpath, and only on the last folder of the path.
    if (privateToUser)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

QString ProgramPaths::databaseFolder() const {
    return QFileInfo(databaseFile).absolutePath();
}

ProgramPaths ProgramPaths::portable(const QString& folder) {
    const QDir dir(folder);
    ProgramPaths paths;
    paths.mode = ProgramMode::Portable;
    paths.programFolder = folder;
    paths.settingsFile = dir.filePath(kSettingsName);
    paths.databaseFile = dir.filePath(QStringLiteral("Base/Sroko.fdb"));
    paths.templatesFolder = dir.filePath(QStringLiteral("Makets"));
    paths.helpFolder = dir.filePath(QStringLiteral("Help"));
    paths.engineRoot = dir.filePath(QStringLiteral("firebird"));
    paths.shippedTemplatesFolder = paths.templatesFolder;
    paths.sharedFolder = folder;
    return paths;
}

FolderFacts FolderFacts::fromFileSystem() {
    FolderFacts facts;
    facts.isWritable = [](const QString& path) {
        // access() checks with the process's real user ID, so for root it reports writable almost
        // everywhere.
        return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    };
    facts.exists = [](const QString& path) { return QFileInfo::exists(path); };
    return facts;
}

ProgramMode chooseProgramMode(const QString& executableFolder, const FolderFacts& facts) {
    // An existing Sroko.ini beside the executable wins over every other test, even in an installed
    // layout.
    if (facts.exists(QDir(executableFolder).filePath(kSettingsName)))
        return ProgramMode::Portable;
    if (isInstalledLayout(executableFolder, facts))
        return ProgramMode::Installed;
    // With neither marker, only a folder the user can write into becomes portable.
    return facts.isWritable(executableFolder) ? ProgramMode::Portable : ProgramMode::Installed;
}

QString xdgConfigHome(const QProcessEnvironment& env) {
    return absoluteOr(env, "XDG_CONFIG_HOME", home(env) + QStringLiteral("/.config"));
}

QString xdgDataHome(const QProcessEnvironment& env) {
    return absoluteOr(env, "XDG_DATA_HOME", home(env) + QStringLiteral("/.local/share"));
}

QString xdgRuntimeDir(const QProcessEnvironment& env) {
    // The engine's lock files must be found in one folder by every process of the user (the
    // program in the desktop session, the reminder from cron): without the variable, the
    // folder the session manager makes for the user is the one the session names.
    const QString sessionFolder = QStringLiteral("/run/user/%1").arg(::getuid());
    const QFileInfo session(sessionFolder);
    // /run/user/<uid> is used only when it is a folder owned by this user; otherwise a per-user
    // folder under the temporary folder, such as /tmp/sroko-runtime-1000, is used.
    const QString fallback =
        session.isDir() && session.ownerId() == ::getuid()
            ? sessionFolder
            : QDir::tempPath() + QStringLiteral("/sroko-runtime-%1").arg(::getuid());
    return absoluteOr(env, "XDG_RUNTIME_DIR", fallback);
}

ProgramPaths programPathsFor(const QString& executableFolder, const QProcessEnvironment& env,
                             const FolderFacts& facts) {
    // Fields the installed branch does not set (programFolder, helpFolder, engineRoot,
    // shippedTemplatesFolder, sharedFolder) keep these portable values.
    ProgramPaths paths = ProgramPaths::portable(executableFolder);
    if (chooseProgramMode(executableFolder, facts) == ProgramMode::Portable)
        return paths;
    paths.mode = ProgramMode::Installed;
    const QString config = xdgConfigHome(env) + QLatin1Char('/') + kAppFolder;
    const QString data = xdgDataHome(env) + QLatin1Char('/') + kAppFolder;
    paths.settingsFile = config + QLatin1Char('/') + kSettingsName;
    paths.databaseFile = data + QStringLiteral("/Base/Sroko.fdb");
    paths.templatesFolder = data + QStringLiteral("/Makets");
    paths.lockFolder = xdgRuntimeDir(env) + QLatin1Char('/') + kAppFolder;
    // A read-only copy of a program folder keeps its shipped files beside the executable.
    const QString lib = libFolder(executableFolder);
    // Without the prefix's engine configuration, engineRoot stays at the executable folder's
    // firebird/.
    if (facts.exists(lib + QStringLiteral("/firebird/firebird.conf")))
        paths.engineRoot = lib + QStringLiteral("/firebird");
    const QString share = shareFolder(executableFolder);
    // Help, shipped templates and shared data move only when <prefix>/share/sroko exists.
    if (facts.exists(share)) {
        paths.sharedFolder = share;
        paths.helpFolder = share + QStringLiteral("/Help");
        paths.shippedTemplatesFolder = share + QStringLiteral("/Makets");
    }
    return paths;
}

QString runningExecutableFolder() {
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // /proc/self/exe links to the running binary; canonicalFilePath resolves it, so a symlink in
    // PATH gives the real install folder.
    return QFileInfo(exe.canonicalFilePath()).absolutePath();
}

ProgramPaths currentProgramPaths() {
    return programPathsFor(runningExecutableFolder(), QProcessEnvironment::systemEnvironment());
}

QStringList prepareUserFolders(const ProgramPaths& paths) {
    // Portable mode creates and copies nothing.
    if (!paths.installed())
        return {};
    makeFolder(QFileInfo(paths.settingsFile).absolutePath());
    makeFolder(paths.databaseFolder());
    makeFolder(paths.templatesFolder);
    if (!paths.lockFolder.isEmpty()) {
        // The runtime folder's parent is made too, and both are set owner-only, so the user's
        // engine lock files are shared by none but the user.
        makeFolder(QFileInfo(paths.lockFolder).absolutePath(), true);
        makeFolder(paths.lockFolder, true);
    }
    QStringList copied;
    const QDir shipped(paths.shippedTemplatesFolder);
    const QDir own(paths.templatesFolder);
    // When the shipped and the user's templates are one folder, copying would only copy files onto
    // themselves.
    if (shipped.absolutePath() == own.absolutePath())
        return copied;
    for (const QString& name : shipped.entryList(QDir::Files, QDir::Name)) {
        const QString target = own.filePath(name);
        // A template the user has is theirs, edited or not.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (!QFile::copy(shipped.filePath(name), target))
            throw PathsError(QStringLiteral("Не удалось скопировать макет \"%1\" в папку \"%2\".")
                                 .arg(name, paths.templatesFolder));
        // The shipped copy is read-only; the user's copy is for editing.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
        // Only files really copied are reported, in name order.
        copied.append(name);
    }
    return copied;
}
