/*
 * Finds which of six schedule tables a database lacks. The list starts full, and each user table
 * name read in one read-only transaction is struck off it, so whatever is left is missing.
 */
#include "store/schema_check.h"

#include "fb/attachment.h"
#include "fb/statement.h"
#include "fb/transaction.h"

namespace store {

QStringList missingScheduleTables(fb::Attachment& attachment) {
    QStringList missing{QStringLiteral("BUH_ACCOUNT"),  QStringLiteral("BUH_ACCOUNT_ORGANIZATION"),
                        QStringLiteral("BUH_HISTORY"),  QStringLiteral("BUH_HOLIDAY"),
                        QStringLiteral("ORGANIZATION"), QStringLiteral("USERS")};
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    // TRIM drops the blank padding of the fixed-width name column. A flag of 0 or null marks user
    // tables rather than the engine's own.
    fb::Statement query(transaction,
                        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    query.open();
    while (query.fetch())
        missing.removeAll(query.value(0).toString());
    transaction.commit();
    return missing;
}

} // namespace store
