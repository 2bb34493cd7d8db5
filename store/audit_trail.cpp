/*
 * Reads a schedule entry's audit trail and turns its stored action codes into an enum with display
 * texts and command-line codes. read first checks whether the log table exists in the database at
 * all, then returns every log row for the entry in ID order, mapping null dates to null QDates.
 */
#include "store/audit_trail.h"

#include "fb/attachment.h"
#include "fb/statement.h"
#include "fb/transaction.h"

namespace store::audit_trail {
namespace {

// Codes arrive trimmed; anything other than UNMARK or DELETE, an unknown code included, is taken
// as a mark.
Action actionOf(const QString& code) {
    if (code == QLatin1String("UNMARK"))
        return Action::Unmark;
    if (code == QLatin1String("DELETE"))
        return Action::Delete;
    return Action::Mark;
}

// A missing or null timestamp yields a null QDate, which Row treats as not submitted.
QDate dayOf(const QVariant& value) {
    return value.isValid() ? value.toDateTime().date() : QDate();
}

} // namespace

QString actionText(Action action) {
    switch (action) {
    case Action::Mark:
        return QStringLiteral("Сдан");
    case Action::Unmark:
        return QStringLiteral("Отметка снята");
    case Action::Delete:
        return QStringLiteral("Удалена");
    }
    return QString();
}

QString actionCode(Action action) {
    switch (action) {
    case Action::Mark:
        return QStringLiteral("mark");
    case Action::Unmark:
        return QStringLiteral("unmark");
    case Action::Delete:
        return QStringLiteral("delete");
    }
    return QString();
}

std::optional<QList<Row>> read(fb::Attachment& attachment, int entryId) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    {
        // Looking the table up in the system catalogue first lets a database without the trail
        // return nullopt instead of failing on the query.
        fb::Statement table(transaction,
                            QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                           "'BUH_HISTORY_LOG'"));
        table.open();
        const bool kept = table.fetch();
        table.close();
        if (!kept) {
            transaction.commit();
            return std::nullopt;
        }
    }
    fb::Statement query(transaction,
                        QStringLiteral("SELECT LOGGED_AT, LOGIN, ACTION, OLD_DT_ACTUAL, "
                                       "NEW_DT_ACTUAL, OLD_COMMENTS, NEW_COMMENTS FROM "
                                       "BUH_HISTORY_LOG WHERE BUH_HISTORY_ID = :ID ORDER BY ID"));
    query.setParam(QStringLiteral("ID"), entryId);
    query.open();
    QList<Row> rows;
    while (query.fetch()) {
        // Login and action are trimmed; comments are kept exactly as stored.
        rows.append(Row{query.value(0).toDateTime(), query.value(1).toString().trimmed(),
                        actionOf(query.value(2).toString().trimmed()), dayOf(query.value(3)),
                        dayOf(query.value(4)), query.value(5).toString(),
                        query.value(6).toString()});
    }
    query.close();
    transaction.commit();
    return rows;
}

} // namespace store::audit_trail
