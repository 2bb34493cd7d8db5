/*
 * Builds the holiday calendar's SQL set and reads or rewrites BUH_HOLIDAY rows through fb
 * statements. list supplies the texts. readAll reuses its ordered select in a read-only
 * transaction. replaceRows runs every delete, then every insert, in one writing transaction that
 * is committed only after the last insert.
 */
#include "store/holidays.h"

#include "fb/attachment.h"
#include "fb/statement.h"
#include "fb/transaction.h"

namespace store::holidays {

DatasetSql list() {
    const QString columns =
        QStringLiteral("SELECT BUH_HOLIDAY.ID, BUH_HOLIDAY.NAME, BUH_HOLIDAY.DAY_MONTH, "
                       "BUH_HOLIDAY.MONTH_YEAR, BUH_HOLIDAY.HOLIDAY_WORK FROM BUH_HOLIDAY");
    return {
        columns + QStringLiteral(" ORDER BY BUH_HOLIDAY.MONTH_YEAR, BUH_HOLIDAY.DAY_MONTH"),
        columns + QStringLiteral(" WHERE BUH_HOLIDAY.ID = :OLD_ID"),
        QStringLiteral("INSERT INTO BUH_HOLIDAY ( ID, NAME, DAY_MONTH, MONTH_YEAR, HOLIDAY_WORK ) "
                       "VALUES ( :ID, :NAME, :DAY_MONTH, :MONTH_YEAR, :HOLIDAY_WORK )"),
        QStringLiteral("UPDATE BUH_HOLIDAY SET NAME = :NAME, DAY_MONTH = :DAY_MONTH, MONTH_YEAR = "
                       ":MONTH_YEAR, HOLIDAY_WORK = :HOLIDAY_WORK WHERE ID = :OLD_ID"),
        QStringLiteral("DELETE FROM BUH_HOLIDAY WHERE ID = :OLD_ID"),
        QStringLiteral("GEN_BUH_HOLIDAY_ID"),
    };
}

QList<Record> readAll(fb::Attachment& attachment) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    // Appending the ID to the ORDER BY makes it the tie-breaker, so two rows with the same month
    // and day come back in key order.
    fb::Statement query(transaction, list().select + QStringLiteral(", BUH_HOLIDAY.ID"));
    query.open();
    QList<Record> rows;
    while (query.fetch()) {
        Record row;
        // Columns are read by position, 0..4, in the order of list's select list.
        row.id = query.value(0).toInt();
        row.name = query.value(1).toString();
        row.day = query.value(2).toInt();
        row.month = query.value(3).toInt();
        // kind keeps the raw QVariant, so a NULL or unexpected HOLIDAY_WORK value is passed on
        // unchanged.
        row.kind = query.value(4);
        rows.append(row);
    }
    transaction.commit();
    return rows;
}

void replaceRows(fb::Attachment& attachment, const QList<int>& removeIds,
                 const QList<Record>& add) {
    fb::Transaction transaction(attachment);
    fb::Statement remove(transaction, list().remove);
    for (int id : removeIds) {
        remove.setParam(QStringLiteral("OLD_ID"), id);
        remove.execute();
    }
    // Keys come from the generator inside the statement, so the id of each Record in add is
    // ignored and need not be set.
    fb::Statement insert(transaction,
                         QStringLiteral("INSERT INTO BUH_HOLIDAY (ID, NAME, DAY_MONTH, MONTH_YEAR, "
                                        "HOLIDAY_WORK) VALUES (NEXT VALUE FOR GEN_BUH_HOLIDAY_ID, "
                                        ":NAME, :DAY_MONTH, :MONTH_YEAR, :HOLIDAY_WORK)"));
    for (const Record& row : add) {
        // An empty name is stored as NULL, not as an empty string.
        insert.setParam(QStringLiteral("NAME"),
                        row.name.isEmpty() ? QVariant() : QVariant(row.name));
        insert.setParam(QStringLiteral("DAY_MONTH"), row.day);
        insert.setParam(QStringLiteral("MONTH_YEAR"), row.month);
        insert.setParam(QStringLiteral("HOLIDAY_WORK"), row.kind);
        insert.execute();
    }
    transaction.commit();
}

} // namespace store::holidays
