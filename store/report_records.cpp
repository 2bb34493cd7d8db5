/*
 * Reads the reports directory as Records and loads a catalogue of report changes and additions in
 * one writing transaction. Terms changes are checked and applied first, each against the values
 * the user saw. New reports are then inserted with keys drawn one by one from the generator. -1000
 * marks an empty DAY_ACTION_12 on the client and NULL in the table; nullable and special convert
 * between the two.
 */
#include "store/report_records.h"

#include "store/read_rows.h"
#include "store/reports.h"

#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"

namespace store::reports {
namespace {

// E.g. -1000 becomes a NULL parameter, while 15 stays 15.
QVariant nullable(int dayAction12) {
    return dayAction12 == -1000 ? QVariant() : QVariant(dayAction12);
}

// NULL and -1000 both say "no special term".
int special(const QVariant& value) {
    // An invalid QVariant counts like NULL; any other value goes through toInt before comparing.
    return !value.isValid() || value.isNull() ? -1000 : value.toInt();
}

} // namespace

QList<Record> readAll(fb::Attachment& attachment) {
    return readRows<Record>(attachment, list().select, [](const fb::Statement& query) {
        Record row;
        row.id = query.value(QStringLiteral("ID")).toInt();
        row.name = query.value(QStringLiteral("NAME")).toString();
        row.dayAction = query.value(QStringLiteral("DAY_ACTION"));
        row.dayAction12 = query.value(QStringLiteral("DAY_ACTION_12"));
        row.cycling = query.value(QStringLiteral("CYCLING"));
        row.dayWarning = query.value(QStringLiteral("DAY_WARNING"));
        row.del = query.value(QStringLiteral("DEL"));
        return row;
    });
}

QList<int> loadCatalogue(fb::Attachment& attachment, const QList<NewReport>& add,
                         const QList<TermsChange>& change) {
    fb::Transaction transaction(attachment);
    // WITH LOCK locks the row as it is read, so no other transaction can change it between this
    // check and the update below.
    fb::Statement current(transaction,
                          QStringLiteral("SELECT DAY_ACTION, DAY_ACTION_12 FROM BUH_ACCOUNT WHERE "
                                         "ID = :ID WITH LOCK"));
    fb::Statement update(transaction,
                         QStringLiteral("UPDATE BUH_ACCOUNT SET DAY_ACTION = :DAY_ACTION, "
                                        "DAY_ACTION_12 = :DAY_ACTION_12 WHERE ID = :ID"));
    for (const TermsChange& terms : change) {
        current.setParam(QStringLiteral("ID"), terms.id);
        current.open();
        const bool found = current.fetch();
        // A missing row fails the check through found. DAY_ACTION is compared as stored, while
        // DAY_ACTION_12 goes through special, so NULL and -1000 count as the same term.
        const bool same = found && current.value(0) == terms.seenDayAction &&
                          special(current.value(1)) == special(terms.seenDayAction12);
        // Closed so the next change can reopen the same statement with a new ID.
        current.close();
        if (!same)
            throw fb::Error(QStringLiteral("Отчётность «%1» изменена или удалена на другом "
                                           "рабочем месте после просмотра.")
                                .arg(terms.name));
        update.setParam(QStringLiteral("ID"), terms.id);
        update.setParam(QStringLiteral("DAY_ACTION"), terms.dayAction);
        update.setParam(QStringLiteral("DAY_ACTION_12"), nullable(terms.dayAction12));
        update.execute();
    }
    fb::Statement key(transaction,
                      QStringLiteral("SELECT NEXT VALUE FOR GEN_BUH_ACCOUNT_ID FROM RDB$DATABASE"));
    fb::Statement insert(transaction, list().insert);
    QList<int> ids;
    for (const NewReport& report : add) {
        key.open();
        key.fetch();
        const int id = key.value(0).toInt();
        key.close();
        insert.setParam(QStringLiteral("ID"), id);
        insert.setParam(QStringLiteral("NAME"), report.name);
        insert.setParam(QStringLiteral("DAY_ACTION"), report.dayAction);
        insert.setParam(QStringLiteral("DAY_ACTION_12"), nullable(report.dayAction12));
        insert.setParam(QStringLiteral("CYCLING"), report.cycling);
        insert.setParam(QStringLiteral("DAY_WARNING"), report.dayWarning);
        insert.setParam(QStringLiteral("COMMENTS"),
                        report.comments.isEmpty() ? QVariant() : QVariant(report.comments));
        insert.execute();
        ids.append(id);
    }
    transaction.commit();
    return ids;
}

} // namespace store::reports
