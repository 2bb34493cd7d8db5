/*
 * Guards where the command-line tool writes its results and makes each write all-or-nothing.
 * fileKind sorts a path into missing, folder, Firebird database, Firebird backup or other, reading
 * the file's content through database_file::kindOf only when it exists and is not a folder.
 * refuseOverwritingInput first compares the output with each input, then uses fileKind to refuse
 * folders and Firebird files of any name. AtomicOutput hands callers a hidden temporary path
 * beside the target; commit() renames it over the target, and the destructor removes it when no
 * commit succeeded.
 */
#include "cli_output.h"

#include "cli_common.h"
#include "service/database_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

// Gives false when either stat fails, so a path that does not exist yet never matches. Equal
// device and inode also catch hard links, which neither path comparison sees.
bool sameInode(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A missing file has an empty canonical path, so the first test alone would match two missing
// paths; the absolute comparison covers those, e.g. "./a.pdf" and "a.pdf" in the same folder.
bool samePath(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath()) ||
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath() || sameInode(a, b);
}

} // namespace

FileKind fileKind(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return FileKind::Missing;
    if (info.isDir())
        return FileKind::Folder;
    switch (database_file::kindOf(path)) {
    case database_file::Kind::Database:
        return FileKind::FirebirdDatabase;
    case database_file::Kind::Backup:
        return FileKind::FirebirdBackup;
    case database_file::Kind::Other:
        break;
    }
    return FileKind::Other;
}

// Empty inputs are skipped. The input check runs first, so an input that is also a database gets
// the message naming it as an input.
void refuseOverwritingInput(const QString& out, const QStringList& inputs) {
    for (const QString& input : inputs) {
        if (!input.isEmpty() && samePath(out, input))
            throw Failure{kExitUsage,
                          QStringLiteral("«%1» — это входной файл команды; результат не будет "
                                         "записан поверх него.")
                              .arg(out)};
    }
    // Runs even when no input matched: a database or backup is refused whatever its name.
    switch (fileKind(out)) {
    case FileKind::Folder:
        throw Failure{kExitUsage, QStringLiteral("«%1» — это папка, а не файл.").arg(out)};
    case FileKind::FirebirdDatabase:
        throw Failure{kExitUsage,
                      QStringLiteral("«%1» — это файл базы данных; результат не будет записан "
                                     "поверх него.")
                          .arg(out)};
    case FileKind::FirebirdBackup:
        throw Failure{kExitUsage,
                      QStringLiteral("«%1» — это архив базы данных; результат не будет записан "
                                     "поверх него.")
                          .arg(out)};
    case FileKind::Missing:
    case FileKind::Other:
        break;
    }
}

// The absolute path puts the temporary in the target's own folder, on the same file system, which
// rename needs. For target "out.pdf" in /home/u and process 4242 the temporary is
// "/home/u/.out.pdf.4242.part".
AtomicOutput::AtomicOutput(const QString& target) : m_target(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(m_target);
    // Hidden and with our process in its name: never taken for a finished file, and two runs
    // never share one.
    m_temporary =
        info.absolutePath() +
        QStringLiteral("/.%1.%2.part").arg(info.fileName()).arg(QCoreApplication::applicationPid());
    // Clears a temporary left by an earlier process that had the same id.
    QFile::remove(m_temporary);
}

AtomicOutput::~AtomicOutput() {
    if (!m_committed)
        QFile::remove(m_temporary);
}

void AtomicOutput::commit() {
    // rename(2) replaces the target in one step; a reader sees the old file or the new one.
    if (std::rename(QFile::encodeName(m_temporary).constData(),
                    QFile::encodeName(m_target).constData()) != 0)
        throw Failure{kExitRunFailed,
                      QStringLiteral("cannot write %1: %2")
                          .arg(m_target, QString::fromLocal8Bit(std::strerror(errno)))};
    // Set only after the rename succeeds, so a failed commit still lets the destructor remove the
    // temporary.
    m_committed = true;
}

} // namespace cli
