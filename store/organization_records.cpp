/*
 * Reads every organisation into plain Records using the list's select, so rows come ordered by
 * NAME.
 */
#include "store/organization_records.h"

#include "store/organizations.h"

#include "store/read_rows.h"

namespace store::organizations {

QList<Record> readAll(fb::Attachment& attachment) {
    return readRows<Record>(attachment, list().select, [](const fb::Statement& query) {
        Record row;
        // Values are fetched by column name; the tax systems stay QVariants so a NULL survives.
        row.id = query.value(QStringLiteral("ID")).toInt();
        row.name = query.value(QStringLiteral("NAME")).toString();
        row.taxMain = query.value(QStringLiteral("BUH_TAX_SYSTEM_MAIN"));
        row.taxAddit = query.value(QStringLiteral("BUH_TAX_SYSTEM_ADDIT"));
        row.inn = query.value(QStringLiteral("REQ_INN")).toString();
        return row;
    });
}

} // namespace store::organizations
