#include "store/organization_records.h"

#include "store/organizations.h"

#include "fb/statement.h"
#include "fb/transaction.h"

namespace store::organizations {

QList<Record> readAll(fb::Attachment& attachment) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement query(transaction, list().select);
    query.open();
    QList<Record> rows;
    while (query.fetch()) {
        Record row;
        row.id = query.value(QStringLiteral("ID")).toInt();
        row.name = query.value(QStringLiteral("NAME")).toString();
        row.taxMain = query.value(QStringLiteral("BUH_TAX_SYSTEM_MAIN"));
        row.taxAddit = query.value(QStringLiteral("BUH_TAX_SYSTEM_ADDIT"));
        row.inn = query.value(QStringLiteral("REQ_INN")).toString();
        rows.append(row);
    }
    transaction.commit();
    return rows;
}

} // namespace store::organizations
