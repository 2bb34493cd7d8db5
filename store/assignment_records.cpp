/*
 * Reads the report keys assigned to one organisation and inserts several assignments, switched on,
 * through the fb wrappers. Each function opens, uses and commits its own transaction, so neither
 * depends on the other being called first.
 */
#include "store/assignment_records.h"

#include "fb/statement.h"
#include "fb/transaction.h"

namespace store::assignments {

QList<int> assignedReportIds(fb::Attachment& attachment, int organisationId) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement query(transaction,
                        QStringLiteral("SELECT BUH_ACCOUNT_ID FROM BUH_ACCOUNT_ORGANIZATION WHERE "
                                       "ORGANIZATION_ID = :ORGANIZATION_ID"));
    query.setParam(QStringLiteral("ORGANIZATION_ID"), organisationId);
    query.open();
    QList<int> ids;
    // Every assignment row is returned, whatever its ON_OFF value.
    while (query.fetch())
        ids.append(query.value(0).toInt());
    transaction.commit();
    return ids;
}

void assignSwitchedOn(fb::Attachment& attachment, int organisationId, const QList<int>& reportIds) {
    fb::Transaction transaction(attachment);
    fb::Statement insert(transaction,
                         QStringLiteral("INSERT INTO BUH_ACCOUNT_ORGANIZATION (ID, BUH_ACCOUNT_ID, "
                                        "ORGANIZATION_ID, ON_OFF) VALUES (NEXT VALUE FOR "
                                        "GEN_BUH_ACCOUNT_ORGANIZATION_ID, :BUH_ACCOUNT_ID, "
                                        ":ORGANIZATION_ID, 1)"));
    // One prepared insert is reused: only the parameters change between executions, and an empty
    // list commits a transaction with no inserts.
    for (int reportId : reportIds) {
        insert.setParam(QStringLiteral("BUH_ACCOUNT_ID"), reportId);
        insert.setParam(QStringLiteral("ORGANIZATION_ID"), organisationId);
        insert.execute();
    }
    // Reached only after every insert succeeded; an exception from execute skips the commit, so no
    // partial batch is committed here.
    transaction.commit();
}

} // namespace store::assignments
