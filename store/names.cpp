/*
 * Looks up one row's NAME by ID in a table the caller chooses, in its own read-only transaction.
 */
#include "store/names.h"

#include "fb/statement.h"
#include "fb/transaction.h"

namespace store {

std::optional<QString> readName(fb::Attachment& attachment, const char* table, int id) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    // The table name is spliced into the text because a parameter cannot name a table; the ID
    // stays a parameter.
    fb::Statement query(
        transaction,
        QStringLiteral("SELECT NAME FROM %1 WHERE ID = :ID").arg(QString::fromLatin1(table)));
    query.setParam(QStringLiteral("ID"), id);
    query.open();
    std::optional<QString> found;
    if (query.fetch())
        found = query.value(0).toString();
    query.close();
    transaction.commit();
    return found;
}

} // namespace store
