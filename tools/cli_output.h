#pragma once

// Where sroko-cli writes a file: never over one of its inputs, and never half-written under
// the finished name.

#include <QString>
#include <QStringList>

namespace cli {

// What a file on disk is, by its first bytes.
enum class FileKind { Missing, Folder, FirebirdDatabase, FirebirdBackup, Other };
FileKind fileKind(const QString& path);

// Refuses (Failure, exit 2) an output that would land on an input: one of inputs (by canonical
// path and by inode), a Firebird database or backup of any name, or a folder.
void refuseOverwritingInput(const QString& out, const QStringList& inputs);

// An output written under a temporary name in the target's folder and renamed into place only
// when commit() is called; otherwise the temporary file is removed.
class AtomicOutput {
public:
    explicit AtomicOutput(const QString& target);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    const QString& path() const { return m_temporary; }
    // Throws Failure (exit 1) when the rename fails.
    void commit();

private:
    QString m_target;
    QString m_temporary;
    bool m_committed = false;
};

} // namespace cli
