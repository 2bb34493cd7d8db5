#pragma once

#include "cli_runner.h"

#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built tools laid out as the package installs them, in a temporary folder: usr/bin with
// copies of the executables (a link would be followed back to the build folder), usr/lib/sroko
// with the engine's root and usr/share/sroko with the templates; and a user's home with a
// runtime folder of its own. Runs them as a user of the installed program would.
class InstalledCopy {
public:
    InstalledCopy();
    bool isValid() const { return m_valid; }

    QString bin() const { return m_dir.filePath(QStringLiteral("usr/bin")); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString runtime() const { return m_dir.filePath(QStringLiteral("run")); }
    QString databaseFile() const;
    QString settingsFile() const;

    // HOME and XDG_RUNTIME_DIR of the copy's user; no other XDG variable.
    QProcessEnvironment environment() const;
    // The copy's sroko-cli with that environment, plus extra variables.
    CliRun runCli(const QStringList& args, const QProcessEnvironment& extra = {}) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// sroko-cli (or the copy's) under dbus-run-session: with a notification service started for
// it (sroko-notification-listener, recording into recordFile) or without one.
CliRun
runOnPrivateBus(const QString& program, const QStringList& args, const QString& recordFile,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                const QString& capabilities = {});
QString notificationListenerPath();
// The Notify calls the listener recorded, one object per call.
QList<QJsonObject> recordedNotifications(const QString& recordFile);
