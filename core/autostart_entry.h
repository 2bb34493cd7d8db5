#pragma once

#include <QProcessEnvironment>
#include <QString>

// The entry in $XDG_CONFIG_HOME/autostart/ that runs the deadline reminder when the user logs
// in. Its presence is the setting: the desktop reads the same file.
namespace autostart_entry {

inline constexpr char kFileName[] = "ru.sroko.Sroko-reminder.desktop";

QString path(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
// The entry's text for the command-line tool at cliPath.
QString text(const QString& cliPath);
// A program path as one argument of an Exec line (quoted and escaped where it must be).
QString execArgument(const QString& program);

bool isEnabled(const QString& entryPath);
// Writes or removes the entry; throws PathsError (core/program_paths.h) when it cannot.
void enable(const QString& entryPath, const QString& cliPath);
void disable(const QString& entryPath);

} // namespace autostart_entry
