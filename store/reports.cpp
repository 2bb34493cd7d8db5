/*
 * Holds the SQL texts for BUH_ACCOUNT, a count of a report's schedule entries, and the name lookup
 * through readName.
 */
#include "store/reports.h"

#include "fb/statement.h"
#include "fb/transaction.h"
#include "store/names.h"

namespace store::reports {

DatasetSql list() {
    const QString columns =
        QStringLiteral("SELECT BUH_ACCOUNT.ID, BUH_ACCOUNT.NAME, BUH_ACCOUNT.DAY_ACTION, "
                       "BUH_ACCOUNT.DAY_ACTION_12, BUH_ACCOUNT.CYCLING, BUH_ACCOUNT.DAY_WARNING, "
                       "BUH_ACCOUNT.DEL, BUH_ACCOUNT.COMMENTS FROM BUH_ACCOUNT");
    // Rows are ordered by the upper-cased name, so letter case does not split them. The insert
    // always writes DEL as 0, while the update takes DEL from its parameter.
    return {
        columns + QStringLiteral(" ORDER BY UPPER(BUH_ACCOUNT.NAME)"),
        columns + QStringLiteral(" WHERE BUH_ACCOUNT.ID = :OLD_ID"),
        QStringLiteral("INSERT INTO BUH_ACCOUNT ( ID, NAME, DAY_ACTION, DAY_ACTION_12, CYCLING, "
                       "DAY_WARNING, DEL, COMMENTS ) VALUES( :ID, :NAME, :DAY_ACTION, "
                       ":DAY_ACTION_12, :CYCLING, :DAY_WARNING, 0, :COMMENTS )"),
        QStringLiteral("UPDATE BUH_ACCOUNT SET NAME = :NAME, DAY_ACTION = :DAY_ACTION, "
                       "DAY_ACTION_12 = :DAY_ACTION_12, CYCLING = :CYCLING, DAY_WARNING = "
                       ":DAY_WARNING, DEL = :DEL, COMMENTS = :COMMENTS WHERE ID = :OLD_ID"),
        QStringLiteral("DELETE FROM BUH_ACCOUNT WHERE ID = :OLD_ID"),
        QStringLiteral("GEN_BUH_ACCOUNT_ID"),
    };
}

// Counts BUH_HISTORY rows with this BUH_ACCOUNT_ID; 0 means no entry refers to the report.
qint64 countEntries(fb::Attachment& attachment, int reportId) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement qDelBuhAccount(
        transaction,
        QStringLiteral("SELECT COUNT(*) FROM BUH_HISTORY WHERE BUH_ACCOUNT_ID = :BUH_ACCOUNT_ID"));
    qDelBuhAccount.setParam(QStringLiteral("BUH_ACCOUNT_ID"), reportId);
    qDelBuhAccount.open();
    // COUNT(*) without GROUP BY yields one row; the 0 covers a fetch that returns none.
    return qDelBuhAccount.fetch() ? qDelBuhAccount.value(0).toLongLong() : 0;
}

// An ID lookup in BUH_ACCOUNT; an unknown ID gives std::nullopt.
std::optional<QString> name(fb::Attachment& attachment, int reportId) {
    return readName(attachment, "BUH_ACCOUNT", reportId);
}

} // namespace store::reports
