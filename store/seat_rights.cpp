/*
 * Decides who may use a shared database and which USERS row a connection maps to. A private helper
 * reads one value in a read-only transaction of its own. Whether the database defines the
 * SROKO_SEAT_USER procedure decides whether that procedure adds the row or the program does.
 * mayUse runs one query that yields a row only for an allowed connection.
 */
#include "store/seat_rights.h"

#include "fb/attachment.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "store/users.h"

namespace store::seat_rights {
namespace {

QVariant readValue(fb::Attachment& attachment, const QString& sql) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement query(transaction, sql);
    query.open();
    // With no row, the result is an invalid QVariant, which both callers read as "no".
    const QVariant value = query.fetch() ? query.value(0) : QVariant();
    query.close();
    transaction.commit();
    return value;
}

bool databaseAddsUsers(fb::Attachment& attachment) {
    return readValue(attachment, QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE "
                                                "RDB$PROCEDURE_NAME = 'SROKO_SEAT_USER'"))
        .isValid();
}

} // namespace

QString roleParam() {
    return QStringLiteral("sql_role_name=") + QLatin1String(kRole);
}

int connectedUser(fb::Attachment& attachment) {
    // Without the procedure, the program finds or adds the row itself.
    if (!databaseAddsUsers(attachment))
        return users::ensureConnectedUser(attachment);
    fb::Transaction transaction(attachment);
    fb::Statement seat(transaction, QStringLiteral("EXECUTE PROCEDURE SROKO_SEAT_USER"));
    seat.execute();
    const int id = seat.value(0).toInt();
    transaction.commit();
    return id;
}

bool mayUse(fb::Attachment& attachment) {
    // The owner is read from the engine's own table, which every login may see.
    return readValue(attachment,
                     QStringLiteral("SELECT 1 FROM MON$DATABASE D WHERE NOT EXISTS (SELECT 1 FROM "
                                    "RDB$ROLES WHERE RDB$ROLE_NAME = '%1') OR CURRENT_ROLE = '%1' "
                                    "OR CURRENT_ROLE = 'RDB$ADMIN' OR CURRENT_USER = 'SYSDBA' OR "
                                    "CURRENT_USER = D.MON$OWNER")
                         .arg(QLatin1String(kRole)))
        .isValid();
}

} // namespace store::seat_rights
