/*
 * Holds the SQL texts for the ORGANIZATION table and the name lookup that delegates to readName.
 */
#include "store/organizations.h"

#include "fb/statement.h"
#include "fb/transaction.h"
#include "store/names.h"

namespace store::organizations {

DatasetSql list() {
    const QString columns =
        QStringLiteral("SELECT ID, NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, USERS_ID, "
                       "REQ_INN, REQ_KPP, COMMENTS FROM ORGANIZATION");
    // The fields follow DatasetSql's order: list select, one-row select by OLD_ID, insert, update,
    // delete and the key generator's name. The insert always writes USERS_ID 0, while the update
    // takes it from :USERS_ID.
    return {
        columns + QStringLiteral(" ORDER BY NAME"),
        columns + QStringLiteral(" WHERE ID = :OLD_ID"),
        QStringLiteral(
            "INSERT INTO ORGANIZATION ( ID, NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT, "
            "USERS_ID, REQ_INN, REQ_KPP, COMMENTS ) VALUES ( :ID, :NAME, :BUH_TAX_SYSTEM_MAIN, "
            ":BUH_TAX_SYSTEM_ADDIT, 0, :REQ_INN, :REQ_KPP, :COMMENTS )"),
        QStringLiteral(
            "UPDATE ORGANIZATION SET NAME = :NAME, BUH_TAX_SYSTEM_MAIN = :BUH_TAX_SYSTEM_MAIN, "
            "BUH_TAX_SYSTEM_ADDIT = :BUH_TAX_SYSTEM_ADDIT, USERS_ID = :USERS_ID, REQ_INN = "
            ":REQ_INN, REQ_KPP = :REQ_KPP, COMMENTS = :COMMENTS WHERE ID = :OLD_ID"),
        QStringLiteral("DELETE FROM ORGANIZATION WHERE ID = :OLD_ID"),
        QStringLiteral("GEN_ORGANIZATION_ID"),
    };
}

// Reads fewer columns than list's select, but in the same NAME order.
QString pickerSelect() {
    return QStringLiteral("SELECT ID, NAME, BUH_TAX_SYSTEM_MAIN, BUH_TAX_SYSTEM_ADDIT FROM "
                          "ORGANIZATION ORDER BY NAME");
}

// The table name is a fixed literal, so readName splices only this known text.
std::optional<QString> name(fb::Attachment& attachment, int organisationId) {
    return readName(attachment, "ORGANIZATION", organisationId);
}

} // namespace store::organizations
