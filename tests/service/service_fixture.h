/*
 * Support for the service tests: a SHA-256 hex digest of a file, one column read from a query, and
 * a sorted text snapshot of a database's user rows, generator values, procedure and trigger
 * sources and named constraints, so two databases can be compared line by line. ProgramAttachment
 * opens a real attachment and exposes it as a ProgramConnection whose close and reopen are
 * counted. Its reopen records the file's digest just before attaching again. The remaining classes
 * hold state for their own lifetime: a child process keeps a connection open, and a folder stays
 * unwritable. cliPath finds the command-line tool.
 */
#pragma once

#include "fb/attachment.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "service/database_service.h"
#include "store/database_creator.h"
#include "support/db_child.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace service_test {

// A file that cannot be opened gives an empty array, which never equals the 64-character hex
// digest of a real file.
inline QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Each call opens its own read-only transaction on the attachment. Only column 0 is read, and
// values are trimmed so that blank-padded fixed-width names can be put back into SQL and compared.
inline QStringList column(fb::Attachment& attachment, const QString& sql) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement query(transaction, sql);
    query.open();
    QStringList values;
    while (query.fetch())
        values << query.value(0).toString().trimmed();
    return values;
}

// Every user table's rows, every generator's value, the procedures' and triggers' source, the
// constraints: what a backup must carry over, as sorted text lines.
inline QStringList snapshot(const QString& path) {
    // The snapshot uses an attachment of its own, separate from any the caller holds.
    fb::Attachment attachment;
    attachment.attach(path, database_creator::connectionParams());
    QStringList lines;
    // This transaction serves the per-table and per-generator reads, while the name lists come
    // from column(), each in its own transaction.
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    for (const QString& table :
         column(attachment, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                           "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"))) {
        // The trimmed table name is put into the SQL as it stands. The columns come in the table's
        // own order.
        fb::Statement rows(transaction, QStringLiteral("SELECT * FROM %1").arg(table));
        rows.open();
        while (rows.fetch()) {
            QStringList values;
            for (int i = 0; i < rows.columnCount(); ++i)
                values << (rows.isNull(i) ? QStringLiteral("<null>") : rows.value(i).toString());
            lines << table + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    for (const QString& generator :
         column(attachment, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                           "WHERE RDB$SYSTEM_FLAG = 0"))) {
        // GEN_ID with an increment of 0 reads the generator's current value without moving it.
        fb::Statement value(
            transaction, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator));
        value.open();
        value.fetch();
        lines << QStringLiteral("GEN|%1|%2").arg(generator, value.value(0).toString());
    }
    // Constraints whose names start with INTEG_ are the engine's own auto-named ones, so they are
    // left out and only names set in the schema are compared.
    for (const QString& sql :
         {QStringLiteral("SELECT RDB$PROCEDURE_NAME || ':' || RDB$PROCEDURE_SOURCE FROM "
                         "RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0"),
          QStringLiteral("SELECT RDB$TRIGGER_NAME || ':' || RDB$TRIGGER_SOURCE FROM "
                         "RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0"),
          QStringLiteral("SELECT RDB$CONSTRAINT_NAME || ':' || RDB$CONSTRAINT_TYPE || ':' || "
                         "RDB$RELATION_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                         "RDB$CONSTRAINT_NAME NOT STARTING WITH 'INTEG_'")})
        for (const QString& line : column(attachment, sql))
            lines << QStringLiteral("META|") + line;
    transaction.commit();
    // Sorting removes any dependence on the order in which the engine returns rows, so two
    // snapshots can be compared as plain lists.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The program's own connection, as the service sees it, over a real attachment.
class ProgramAttachment {
public:
    // The attachment is made at construction, so the connection starts open and the counters start
    // at 0.
    explicit ProgramAttachment(const QString& path) : m_path(path) {
        m_attachment.attach(path, database_creator::connectionParams());
    }
    // Every lambda captures this, so the returned connection must not be called after the object
    // is gone.
    ProgramConnection connection() {
        ProgramConnection c;
        // The path is returned only while attached; an empty string means there is no open file.
        c.openFile = [this] { return m_attachment.isConnected() ? m_path : QString(); };
        c.close = [this] {
            ++m_closed;
            m_attachment.detach();
        };
        c.reopen = [this] {
            // Attaching writes the engine's header: what a run did to the file is read first.
            m_digestBeforeReopen = digest(m_path);
            // With failReopen set, the digest is still taken but no attach is tried, so the file
            // is left as the run left it.
            if (m_failReopen)
                return false;
            try {
                // The reopened count goes up only when the attach succeeds, and an engine error
                // becomes false instead of escaping to the caller.
                m_attachment.attach(m_path, database_creator::connectionParams());
                ++m_reopened;
                return true;
            } catch (const fb::Error&) {
                return false;
            }
        };
        return c;
    }
    fb::Attachment& attachment() { return m_attachment; }
    int closed() const { return m_closed; }
    int reopened() const { return m_reopened; }
    // This switch is one-way; nothing turns it back off.
    void failReopen() { m_failReopen = true; }
    const QByteArray& digestBeforeReopen() const { return m_digestBeforeReopen; }

private:
    QString m_path;
    fb::Attachment m_attachment;
    int m_closed = 0;
    int m_reopened = 0;
    bool m_failReopen = false;
    QByteArray m_digestBeforeReopen;
};

// Another process with a connection to a database, held until the object goes.
class OtherProcessConnection {
public:
    // The constructor blocks until the child prints "attached" or stops running. Each wait lasts
    // at most 1 s, and the loop goes on until one of those two happens.
    explicit OtherProcessConnection(const QString& path) {
        m_process.start(dbChildPath(), {QStringLiteral("hold"), path});
        m_process.waitForStarted();
        while (!m_process.readAllStandardOutput().contains("attached") &&
               m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(1000);
    }
    // The child's standard input is closed first, and it gets up to 30 s to finish before it is
    // killed.
    ~OtherProcessConnection() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// A folder in which no file can be made while the object lives: read-only permissions, and for
// root (whom permissions do not stop) the immutable attribute.
class UnwritableFolder {
public:
    // The old permissions are kept so the destructor can put them back. The new set leaves only
    // read and search for owner and group, with no write for anyone.
    explicit UnwritableFolder(const QString& folder) : m_folder(folder) {
        m_permissions = QFile::permissions(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        // The probe shows whether permissions alone were enough. Only if a file can still be made
        // is chattr +i applied, and m_immutable records this so the destructor can undo it.
        if (!writable())
            return;
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
        m_immutable = true;
    }
    ~UnwritableFolder() {
        // The attribute has to come off before the permissions are restored, because an immutable
        // folder refuses permission changes.
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
        QFile::setPermissions(m_folder, m_permissions);
    }
    bool writable() const {
        // The probe file is removed straight after it is made, so a successful check leaves the
        // folder as it found it.
        QFile probe(QDir(m_folder).filePath(QStringLiteral(".probe")));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.close();
        probe.remove();
        return true;
    }

private:
    QString m_folder;
    QFileDevice::Permissions m_permissions;
    bool m_immutable = false;
};

// The command-line tool beside the test programs.
inline QString cliPath() {
    // The tool sits in the parent of the folder that holds the running test binary.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../sroko-cli"));
}

} // namespace service_test
