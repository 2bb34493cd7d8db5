#pragma once

#include <QString>

// Putting a restored database in the place of another file, and telling database files and
// backups from other files by their bytes.
namespace database_file {

enum class Kind { Database, Backup, Other };
// A Firebird database by its header page, a backup by the engine's backup header; any name.
Kind kindOf(const QString& path);
// Backups the engine finished are recorded, name and size, in a hidden list in their folder as
// they take their finished name; a backup cut short by a kill or a full disk (made by an older
// version, or copied in) is not on it.
void recordCompleteBackup(const QString& path);
// The same for a backup still to take that name: recorded before the rename, so that a program
// killed between the two never leaves an unrecorded file under a finished name (an entry whose
// file never came is dropped at the next write).
void recordCompleteBackup(const QString& path, qint64 size);
bool isCompleteBackup(const QString& path);

enum class ReplaceResult {
    Replaced,
    InUse,  // an engine has the target open: another connection uses it
    Failed, // the file system refused (see errorText)
};

// The engine holds a shared lock on every database file it has open; taking the exclusive lock
// without waiting therefore fails exactly while some connection (of any process) uses the file.
bool isInUse(const QString& path);

// Moves replacement over target in one step, keeping the target's permissions, while holding
// the target's exclusive lock so that no engine opens the old file meanwhile. A missing target
// is simply created by the move. replacement stays where it was unless the result is Replaced.
struct Replacement {
    ReplaceResult result = ReplaceResult::Failed;
    QString errorText; // why the file system refused (Failed only)
};
Replacement replaceFile(const QString& replacement, const QString& target);

} // namespace database_file
