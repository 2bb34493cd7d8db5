/*
 * Tells database files and backups apart by their first bytes, and moves a file over another only
 * while no engine holds the target open. It finds an open target by trying a non-blocking
 * exclusive flock on it. Finished backups are vouched for by a hidden ledger of name and size
 * lines kept beside them. recordCompleteBackup rewrites that ledger and prunes entries whose files
 * are gone. isCompleteBackup accepts a file only when its bytes look like a backup and its exact
 * name and current size are listed.
 */
#include "service/database_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace database_file {
namespace {

// An open descriptor with the file's exclusive lock, released and closed with the scope.
class ExclusiveLock {
public:
    // When open fails, m_error comes from open and m_locked stays false, so busy() is true only
    // when flock itself reports EWOULDBLOCK; m_error stays 0 once the lock is taken.
    explicit ExclusiveLock(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        // LOCK_NB makes the call fail at once instead of waiting while another descriptor holds
        // any lock on the file.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            m_locked = true;
        else
            m_error = errno;
    }
    // Closing the only descriptor also releases the flock, so the lock lasts exactly as long as
    // the object.
    ~ExclusiveLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    bool locked() const { return m_locked; }
    bool busy() const { return m_error == EWOULDBLOCK; }
    int error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_locked = false;
    int m_error = 0;
};

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool isInUse(const QString& path) {
    if (!QFileInfo::exists(path))
        return false;
    // A file that exists but cannot be opened, for lack of permission say, is not busy, so it
    // counts as unused just like a missing one.
    ExclusiveLock lock(path);
    return lock.busy();
}

Replacement replaceFile(const QString& replacement, const QString& target) {
    const QByteArray from = QFile::encodeName(replacement);
    const QByteArray to = QFile::encodeName(target);
    if (!QFileInfo::exists(target)) {
        if (::rename(from.constData(), to.constData()) == 0)
            return {ReplaceResult::Replaced, {}};
        return {ReplaceResult::Failed, systemText(errno)};
    }
    ExclusiveLock lock(target);
    if (!lock.locked()) {
        if (lock.busy())
            return {ReplaceResult::InUse, {}};
        return {ReplaceResult::Failed, systemText(lock.error())};
    }
    // The lock is still held here, so no engine can attach the old file between the check and the
    // rename; the mode is copied first so the name keeps it once it points at the new file.
    QFile::setPermissions(replacement, QFile::permissions(target));
    if (::rename(from.constData(), to.constData()) != 0)
        return {ReplaceResult::Failed, systemText(errno)};
    return {ReplaceResult::Replaced, {}};
}

} // namespace database_file

namespace database_file {
namespace {

// The engine's backup begins with its format record.
constexpr unsigned char kBackupStart[] = {0x00, 0x02, 0x04};

QString ledgerOf(const QFileInfo& backup) {
    return backup.dir().filePath(QStringLiteral(".sroko-backups"));
}

QString ledgerLine(const QString& fileName, qint64 size) {
    return fileName + QLatin1Char('\t') + QString::number(size);
}

} // namespace

Kind kindOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Other;
    // At most 32 bytes are read, and a short file only goes through the checks its length allows;
    // the database test comes before the backup test.
    const QByteArray head = file.read(32);
    const auto byte = [&](int i) { return static_cast<unsigned char>(head.at(i)); };
    if (head.size() >= 20) {
        // Header page: page type 1, then the page size and an ODS version with the Firebird
        // flag at bytes 16 to 19.
        const unsigned pageSize = byte(16) | (byte(17) << 8);
        const unsigned ods = byte(18) | (byte(19) << 8);
        // Both fields are little-endian: bytes 0x00 0x10 at 16 and 17 give 4096, which is within
        // range and a power of two, since 4096 & 4095 is 0.
        if (byte(0) == 1 && (ods & 0x8000u) && pageSize >= 1024 && pageSize <= 65536 &&
            (pageSize & (pageSize - 1)) == 0)
            return Kind::Database;
    }
    if (head.size() >= 3 && std::memcmp(head.constData(), kBackupStart, sizeof kBackupStart) == 0)
        return Kind::Backup;
    return Kind::Other;
}

void recordCompleteBackup(const QString& path) {
    recordCompleteBackup(path, QFileInfo(path).size());
}

void recordCompleteBackup(const QString& path, qint64 size) {
    const QFileInfo info(path);
    // The entries of backups deleted since (by hand or by --keep) are dropped as the list is
    // written, so that it does not grow with every backup ever made.
    QStringList lines;
    // A missing or unreadable ledger just starts an empty list.
    QFile old(ledgerOf(info));
    if (old.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!old.atEnd()) {
            const QString line = QString::fromUtf8(old.readLine()).trimmed();
            const QString name = line.section(QLatin1Char('\t'), 0, 0);
            // Any line for this same name is dropped so that a rerun replaces its entry instead of
            // adding a second one.
            if (!name.isEmpty() && name != info.fileName() && info.dir().exists(name))
                lines << line;
        }
        old.close();
    }
    lines << ledgerLine(info.fileName(), size);
    // QSaveFile replaces the ledger only on commit, so a kill mid-write leaves the old list whole;
    // if it cannot open, the backup simply stays unrecorded.
    QSaveFile ledger(ledgerOf(info));
    if (!ledger.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    ledger.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    ledger.commit();
}

bool isCompleteBackup(const QString& path) {
    const QFileInfo info(path);
    if (kindOf(path) != Kind::Backup)
        return false;
    QFile ledger(ledgerOf(info));
    if (!ledger.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The whole "name<tab>size" line must match, so a file whose size changed after it was
    // recorded is not taken as complete.
    const QString wanted = ledgerLine(info.fileName(), info.size());
    while (!ledger.atEnd()) {
        if (QString::fromUtf8(ledger.readLine()).trimmed() == wanted)
            return true;
    }
    return false;
}

} // namespace database_file
