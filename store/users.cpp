/*
 * Keeps the USERS rows that name who marked reports. It finds or adds the row of the connected
 * login, reads a row's shown or full name, renames a row, and reads the engine's number for the
 * connection. Reads go through Attachment::readValue. Adding a row and renaming one each run in a
 * read-write transaction that they commit.
 */
#include "store/users.h"

#include "fb/attachment.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"

namespace store::users {

int ensureConnectedUser(fb::Attachment& attachment) {
    const QString find = QStringLiteral("SELECT ID FROM USERS WHERE LOGIN = CURRENT_USER");
    // Two seats of new users may take the same next ID at once; the key refuses the second,
    // which then takes the one after.
    for (int attempt = 0;; ++attempt) {
        // This is checked again on each attempt, so a row for this login that another seat added
        // in the meantime is found instead of being added twice.
        const QVariant existing = attachment.readValue(find);
        if (existing.isValid())
            return existing.toInt();
        fb::Transaction transaction(attachment);
        fb::Statement next(transaction,
                           QStringLiteral("SELECT COALESCE(MAX(ID), 1) + 1 FROM USERS"));
        fb::Statement insert(transaction,
                             QStringLiteral("INSERT INTO USERS (ID, LOGIN, FIO) "
                                            "VALUES (:ID, CURRENT_USER, CURRENT_USER)"));
        try {
            next.open();
            next.fetch();
            const int id = next.value(0).toInt();
            next.close();
            insert.setParam(QStringLiteral("ID"), id);
            insert.execute();
            transaction.commit();
            return id;
        } catch (const fb::Error& e) {
            // Only a duplicate key is tried again, and only while attempt is below 5. Attempts 0
            // to 5 make six tries before the error is rethrown.
            if (!e.isUniqueViolation() || attempt >= 5)
                throw;
        }
    }
}

QString shownName(fb::Attachment& attachment, int userId) {
    return attachment
        .readValue(QStringLiteral("SELECT LOGIN || ' ( ' || FIO || ' )' FROM USERS WHERE ID = :ID"),
                   {{QStringLiteral("ID"), userId}})
        .toString();
}

QString fullName(fb::Attachment& attachment, int userId) {
    return attachment
        .readValue(QStringLiteral("SELECT FIO FROM USERS WHERE ID = :ID"),
                   {{QStringLiteral("ID"), userId}})
        .toString();
}

void setFullName(fb::Attachment& attachment, int userId, const QString& fio) {
    fb::Transaction transaction(attachment);
    fb::Statement update(transaction, QStringLiteral("UPDATE USERS SET FIO = :FIO WHERE ID = :ID"));
    update.setParam(QStringLiteral("FIO"), fio);
    update.setParam(QStringLiteral("ID"), userId);
    update.execute();
    transaction.commit();
}

qint64 connectionId(fb::Attachment& attachment) {
    return attachment.readValue(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
        .toLongLong();
}

} // namespace store::users
