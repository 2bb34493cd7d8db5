/*
 * Builds a copy of the tools laid out as an installation, and runs programs in it or on a private
 * D-Bus session for tests. The constructor fills a temporary tree from the build folder.
 * environment() points a child process at that tree's home and runtime folders, and runCli starts
 * the copied sroko-cli with it. runOnPrivateBus can put the notification listener in front of a
 * program; recordedNotifications reads back the JSON lines it wrote. Check isValid() before use,
 * since a failed step leaves the tree partly built.
 */
#include "installed_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The build folder is taken to be the parent of the folder holding the test executable.
QString buildFolder() {
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
}

// Only plain files are copied, not subfolders. The first copy that fails stops the loop, and
// QFile::copy does not overwrite a file that already exists.
bool copyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
}

} // namespace

InstalledCopy::InstalledCopy() {
    // Without the temporary folder nothing is built and m_valid stays false.
    if (!m_dir.isValid())
        return;
    const QString build = buildFolder();
    const QString lib = m_dir.filePath(QStringLiteral("usr/lib/sroko"));
    // The && chain stops at the first failed step and skips the later ones. The engine folder is
    // linked rather than copied, so it still lives in the build folder.
    m_valid =
        QDir().mkpath(bin()) && QDir().mkpath(lib) && QDir().mkpath(home()) &&
        QDir().mkpath(runtime()) &&
        QFile::copy(build + QStringLiteral("/sroko-cli"), bin() + QStringLiteral("/sroko-cli")) &&
        QFile::link(build + QStringLiteral("/firebird"), lib + QStringLiteral("/firebird")) &&
        copyFolder(build + QStringLiteral("/Makets"),
                   m_dir.filePath(QStringLiteral("usr/share/sroko/Makets")));
    // Owner-only access (0700) is the mode the XDG base directory rules require of a runtime
    // folder.
    QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString InstalledCopy::databaseFile() const {
    // This is the default data location under HOME, which applies because environment() removes
    // XDG_DATA_HOME.
    return home() + QStringLiteral("/.local/share/sroko/Base/Sroko.fdb");
}

QString InstalledCopy::settingsFile() const {
    // This is the default config location under HOME, which applies because XDG_CONFIG_HOME is
    // removed.
    return home() + QStringLiteral("/.config/sroko/Sroko.ini");
}

QProcessEnvironment InstalledCopy::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables could point the run at the caller's own config, data or Firebird files
    // instead of the copy's, so they are dropped.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "FIREBIRD", "FIREBIRD_LOCK"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    return env;
}

CliRun InstalledCopy::runCli(const QStringList& args, const QProcessEnvironment& extra) const {
    CliRun run;
    QProcess process;
    QProcessEnvironment env = environment();
    // A key in extra replaces the copy's value of the same key, HOME included.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.start(bin() + QStringLiteral("/sroko-cli"), args);
    // With standard input closed, a program that reads input gets end of file instead of waiting.
    process.closeWriteChannel();
    // A run that times out after 120 seconds or crashes counts as a failure. The returned run then
    // keeps its default values.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "the installed sroko-cli did not finish";
        // The process is killed and reaped before QProcess goes out of scope.
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString notificationListenerPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sroko-notification-listener");
}

CliRun runOnPrivateBus(const QString& program, const QStringList& args, const QString& recordFile,
                       const QProcessEnvironment& environment, const QString& capabilities) {
    // With a record file the command is "dbus-run-session -- listener file -- program args";
    // without one it is "dbus-run-session -- program args".
    QStringList command{QStringLiteral("--")};
    if (!recordFile.isEmpty())
        command << notificationListenerPath() << recordFile << QStringLiteral("--");
    command << program << args;
    QProcess process;
    QProcessEnvironment env = environment;
    // dbus-run-session sets its own bus address, and removing the inherited one keeps the child
    // off the caller's session bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!capabilities.isEmpty())
        env.insert(QStringLiteral("NOTIFY_CAPABILITIES"), capabilities);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("dbus-run-session"), command);
    CliRun run;
    // Unlike runCli, the exit status is not checked here, so a crashed program still returns its
    // exit code.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the reminder did not finish";
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QList<QJsonObject> recordedNotifications(const QString& recordFile) {
    QFile file(recordFile);
    QList<QJsonObject> result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // Blank lines, such as the one after the last newline, are skipped. A line that is not a JSON
    // object gives an empty object.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    return result;
}
