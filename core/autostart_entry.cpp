/*
 * Writes and removes a desktop autostart entry that runs the command-line program with "due
 * --notify" at login. path puts the file under the XDG config home, and text builds its content
 * with the program path escaped by execArgument. enable, disable and isEnabled all act on that one
 * file.
 */
#include "core/autostart_entry.h"

#include "core/program_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace autostart_entry {

QString path(const QProcessEnvironment& env) {
    return xdgConfigHome(env) + QStringLiteral("/autostart/") + QString::fromLatin1(kFileName);
}

QString execArgument(const QString& program) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty path is never plain, so it comes out as a pair of quotes.
    bool plain = !program.isEmpty();
    for (const QChar c : program)
        plain = plain && !reserved.contains(c);
    // A percent sign would start a field code.
    QString withPercents = program;
    // Percent signs are doubled before the quoting choice, so a path with a percent sign but no
    // reserved characters stays unquoted yet escaped.
    withPercents.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (plain)
        return withPercents;
    // Inside the quotes \, ", ` and $ are escaped; the file format then escapes each backslash
    // once more.
    QString quoted;
    for (const QChar c : withPercents) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Example: a\b becomes a\\b inside the quotes, and then a\\\\b in the file.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString text(const QString& cliPath) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Сроковед: напоминание о сроках\n"
                          "Comment=Отчёты с просроченным или подходящим сроком сдачи\n"
                          "Exec=%1 due --notify\n"
                          "Icon=ru.sroko.Sroko\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-Delay=20\n")
        .arg(execArgument(cliPath));
}

bool isEnabled(const QString& entryPath) {
    return QFileInfo::exists(entryPath);
}

void enable(const QString& entryPath, const QString& cliPath) {
    const QString folder = QFileInfo(entryPath).absolutePath();
    if (!QDir().mkpath(folder))
        throw PathsError(QStringLiteral("Не удалось создать папку \"%1\".").arg(folder));
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(entryPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text(cliPath).toUtf8()) < 0 ||
        !file.commit())
        throw PathsError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                             .arg(entryPath, file.errorString()));
}

void disable(const QString& entryPath) {
    // A missing file counts as already disabled, not as an error.
    if (QFileInfo::exists(entryPath) && !QFile::remove(entryPath))
        throw PathsError(QStringLiteral("Не удалось удалить файл \"%1\".").arg(entryPath));
}

} // namespace autostart_entry
