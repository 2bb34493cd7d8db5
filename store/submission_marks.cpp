/*
 * Reads and writes the submission mark of one BUH_HISTORY entry. read joins the entry to its
 * report, organisation and user names in a read-only transaction. mark and unmark both pass
 * through the private write, which builds one UPDATE and runs it in its own transaction under
 * fb::retryOnWriteConflict. write tells from the affected row count whether the entry still
 * exists.
 */
#include "store/submission_marks.h"

#include "fb/attachment.h"
#include "fb/conflict_retry.h"
#include "fb/statement.h"
#include "fb/transaction.h"

namespace store::marks {
namespace {

RowWrite write(fb::Attachment& attachment, int id, const QVariant& day, const QVariant& comment,
               const std::optional<QVariant>& userId) {
    // An empty record date asks the database to stamp the save.
    const QString sql =
        QStringLiteral("UPDATE BUH_HISTORY SET DT_ACTUAL = :DT_ACTUAL, "
                       "COMMENTS = :COMMENTS, DT_ADD_RECORD = NULL%1 WHERE ID = :ID")
            .arg(userId ? QStringLiteral(", USERS_ID = :USERS_ID") : QString());
    // USERS_ID is in the statement only when a user is given, so without one the column keeps its
    // value. The transaction and statement are made anew inside the lambda for each try.
    return fb::retryOnWriteConflict([&] {
        fb::Transaction transaction(attachment);
        fb::Statement update(transaction, sql);
        update.setParam(QStringLiteral("DT_ACTUAL"), day);
        update.setParam(QStringLiteral("COMMENTS"), comment);
        if (userId)
            update.setParam(QStringLiteral("USERS_ID"), *userId);
        update.setParam(QStringLiteral("ID"), id);
        update.execute();
        // This is read before the commit. Zero rows means the entry is gone, for example because
        // it was deleted in the meantime.
        const bool found = update.affectedRows() > 0;
        transaction.commit();
        return found ? RowWrite::Stored : RowWrite::Gone;
    });
}

} // namespace

std::optional<Entry> read(fb::Attachment& attachment, int id) {
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement query(
        transaction,
        QStringLiteral("SELECT H.ID, A.NAME, O.NAME, H.DT_ACTION, H.DT_ACTUAL, H.COMMENTS, "
                       "U.LOGIN || ' ( ' || U.FIO || ' )', H.DT_ADD_RECORD FROM BUH_HISTORY H "
                       "LEFT JOIN BUH_ACCOUNT A ON A.ID = H.BUH_ACCOUNT_ID "
                       "LEFT JOIN ORGANIZATION O ON O.ID = H.ORGANIZATION_ID "
                       "LEFT JOIN USERS U ON U.ID = H.USERS_ID WHERE H.ID = :ID"));
    query.setParam(QStringLiteral("ID"), id);
    query.open();
    std::optional<Entry> entry;
    if (query.fetch()) {
        // A null DT_ACTUAL comes back as an invalid QVariant and becomes a null QDate, the
        // not-submitted state. The deadline gets no such check.
        entry = Entry{query.value(0).toInt(),
                      query.value(1).toString(),
                      query.value(2).toString(),
                      query.value(3).toDateTime().date(),
                      query.value(4).isValid() ? query.value(4).toDateTime().date() : QDate(),
                      query.value(5).toString(),
                      query.value(6).toString(),
                      query.value(7).toDateTime()};
    }
    query.close();
    transaction.commit();
    return entry;
}

RowWrite mark(fb::Attachment& attachment, int id, const QDate& day, const QString& comment,
              std::optional<int> userId) {
    // The day is stored as a timestamp at the start of that day. An empty comment is written as
    // NULL.
    return write(attachment, id, day.startOfDay(),
                 comment.isEmpty() ? QVariant() : QVariant(comment),
                 userId ? std::optional<QVariant>(*userId) : std::nullopt);
}

RowWrite unmark(fb::Attachment& attachment, int id) {
    // The user passed here is an engaged optional that holds a null QVariant, so USERS_ID is set
    // to NULL rather than left as it was.
    return write(attachment, id, QVariant(), QVariant(), QVariant());
}

} // namespace store::marks
