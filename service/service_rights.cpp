/*
 * Asks the engine, over the program's own connection, whether its user may back up, restore and
 * repair the database on the server.
 */
#include "service/service_rights.h"

#include "fb/attachment.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"

namespace service_rights {

Verdict administrator(fb::Attachment& attachment) {
    if (!attachment.isConnected())
        return Verdict::Unknown;
    try {
        // Uses a read-only transaction for a single row of MON$DATABASE; any engine error gives
        // Unknown rather than Seat.
        fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
        fb::Statement query(transaction,
                            QStringLiteral("SELECT IIF(CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = "
                                           "'RDB$ADMIN' OR CURRENT_USER = MON$OWNER, 1, 0) FROM "
                                           "MON$DATABASE"));
        query.open();
        // When no row is fetched, the user counts as a seat, not as unknown.
        const bool administrator = query.fetch() && query.value(0).toInt() == 1;
        query.close();
        transaction.commit();
        return administrator ? Verdict::Administrator : Verdict::Seat;
    } catch (const fb::Error&) {
        // Whoever cannot even read this finds out from the engine itself.
        return Verdict::Unknown;
    }
}

QString seatRefusalText() {
    return QStringLiteral("Архивацию, восстановление и ремонт базы данных на сервере выполняет "
                          "только администратор сервера (SYSDBA) или владелец базы данных.");
}

} // namespace service_rights
