/*
 * Builds and recognises the file names the database service works with, splits a connection string
 * into its server and file parts, and compares paths after resolving them. The functions do not
 * depend on one another, except that manualBackupTime relies on isManualBackupName and isSameFile
 * relies on canonicalPath.
 */
#include "service/service_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace service_paths {

ConnectTarget splitConnectString(const QString& connectString) {
    // The forms are tried in order: pipes, then TCP, then '@'. The first match wins, so
    // "\\srv\d\x.fdb" never reaches the TCP form.
    static const QRegularExpression pipes(QStringLiteral("^\\\\\\\\([^\\\\]+)\\\\(.+)$"));
    // A host of two or more characters ("C:\..." is a drive, not a server), with or without
    // its port ("host/3050:path").
    static const QRegularExpression tcp(QStringLiteral("^([^:/\\\\@]{2,}(?:/\\d+)?):(.+)$"));
    static const QRegularExpression spx(QStringLiteral("^([^:/\\\\@]+)@(.+)$"));
    for (const QRegularExpression* form : {&pipes, &tcp, &spx}) {
        const QRegularExpressionMatch m = form->match(connectString);
        if (m.hasMatch())
            return {m.captured(1), m.captured(2)};
    }
    // No form matched. This is a local path such as "C:\db\x.fdb", whose one-letter prefix is too
    // short to be a TCP host.
    return {QString(), connectString};
}

QString databaseFolder(const QString& connectString) {
    // The last of the three separators decides: "srv:C:\db\x.fdb" gives "srv:C:\db\", and
    // "srv:x.fdb" gives "srv:".
    qsizetype last = -1;
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        last = std::max(last, connectString.lastIndexOf(c));
    return last < 0 ? QString() : connectString.left(last + 1);
}

QString manualBackupName(const QString& folder, const QDateTime& when) {
    return folder + when.toString(QStringLiteral("yyyy_MM_dd-HH_mm_ss")) + QStringLiteral("_m.FBK");
}

bool isManualBackupName(const QString& fileName) {
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}_\\d{2}_\\d{2}-\\d{2}_\\d{2}_\\d{2}_m\\.FBK$"));
    return form.match(fileName).hasMatch();
}

QDateTime manualBackupTime(const QString& fileName) {
    if (!isManualBackupName(fileName))
        return QDateTime();
    // The first 19 characters are exactly the time part that the name check above has already
    // proved well formed.
    return QDateTime::fromString(fileName.left(19), QStringLiteral("yyyy_MM_dd-HH_mm_ss"));
}

QString repairBackupName(const QString& folder, const QDateTime& when) {
    return folder + when.toString(QStringLiteral("HH_mm_ss_yyyy_MM_dd")) + QStringLiteral(".FBK");
}

QString restoredCopyName(const QString& target, const QDateTime& when) {
    const QFileInfo info(target);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_restored_") +
                               when.toString(QStringLiteral("yyyy_MM_dd-HH_mm_ss")) +
                               QStringLiteral(".FDB"));
}

QString targetFromBackup(const QString& backupFile) {
    const QFileInfo info(backupFile);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString target;
    // Examples: "x.fbk" becomes "x.FDB", "x" becomes "x.FDB", and "x." becomes "x.FDB".
    if (dot < 0)
        target = name + QStringLiteral(".FDB");
    else if (dot == name.size() - 1)
        target = name + QStringLiteral("FDB");
    else
        target = QString(name).replace(name.mid(dot), QStringLiteral(".FDB"), Qt::CaseSensitive);
    // Only '/' is taken as the folder separator here; when there is none, the result is the bare
    // name.
    const qsizetype slash = backupFile.lastIndexOf(QLatin1Char('/'));
    return backupFile.left(slash + 1) + target;
}

QString canonicalPath(const QString& path) {
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // An existing file is resolved in full. Otherwise its folder is resolved and the file name,
    // which need not exist yet, is appended to it. Failing both, the path is only made absolute
    // and cleaned.
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

bool isSameFile(const QString& a, const QString& b) {
    // Two empty paths never count as the same file.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return canonicalPath(a) == canonicalPath(b);
}

QString unfinishedBackupName(const QString& backupFile) {
    const QFileInfo info(backupFile);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part"));
}

} // namespace service_paths
