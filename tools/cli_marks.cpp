/*
 * Implements the mark, unmark and entry commands. runMarkCommand looks at the first argument and
 * returns nothing for any other command, so the caller can try its other command groups. Each
 * command reads a required --id, opens the database named by --db and goes through store::marks. A
 * store::RowWrite::Gone result or a missing row becomes the same run-failed "no schedule entry"
 * failure. entry prints key=value lines; with --history it adds the audit trail, which is also the
 * only output for an entry that has been deleted.
 */
#include "cli_marks.h"

#include "cli_common.h"
#include "core/server_settings.h"
#include "fb/attachment.h"
#include "store/audit_trail.h"
#include "store/seat_rights.h"
#include "store/submission_marks.h"
#include "store/users.h"

// Printed by --help after the main usage text.
const char kMarkUsage[] =
    "  sroko-cli mark --db PATH --id ID [--date YYYY-MM-DD] [--comment TEXT]\n"
    "      Marks the schedule entry as submitted (default: today) and prints:\n"
    "      marked ID by LOGIN ( NAME ). On a server the mark names the connected user.\n"
    "  sroko-cli unmark --db PATH --id ID\n"
    "      Takes the mark back.\n"
    "  sroko-cli entry --db PATH --id ID [--history]\n"
    "      The entry as key=value lines: id, report, organisation, deadline, submitted,\n"
    "      submitted_by, comment, recorded. --history adds its trail, one line per mark,\n"
    "      unmark or deletion, oldest first: history=TIME<TAB>LOGIN<TAB>ACTION<TAB>\n"
    "      OLD_DATE<TAB>NEW_DATE<TAB>OLD_COMMENT<TAB>NEW_COMMENT. A deleted entry shows its\n"
    "      trail alone.\n";

namespace {

using namespace cli;

// Every command in this file needs --id as an integer.
int entryId(const Options& options) {
    return options.requiredInteger(QStringLiteral("--id"));
}

// Returned, not thrown, so each caller throws it; an ID with no row is a run failure
// (kExitRunFailed), not a usage error.
Failure noEntry(int id) {
    return Failure{kExitRunFailed, QStringLiteral("no schedule entry with ID %1").arg(id)};
}

// The USERS row the mark names: the connected login's on a server, user 1 on a local file.
int markingUser(fb::Attachment& attachment, const Options& options) {
    // A --db in server form means the connected login is looked up; a local file always uses
    // kLocalUserId.
    if (parseServerDatabase(options.requiredText(QStringLiteral("--db"))))
        return store::seat_rights::connectedUser(attachment);
    return store::users::kLocalUserId;
}

int runMark(const Options& options) {
    const int id = entryId(options);
    // Defaults to the system date; these commands take no --today.
    QDate day = QDate::currentDate();
    if (const std::optional<QString> text = options.text(QStringLiteral("--date"))) {
        // Only the exact yyyy-MM-dd form is accepted; anything else, such as 2024-2-30, is a usage
        // error.
        day = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            throw Failure{kExitUsage,
                          QStringLiteral("--date needs a date YYYY-MM-DD, not \"%1\"").arg(*text)};
    }
    const QString comment = options.text(QStringLiteral("--comment")).value_or(QString());
    // The comment is checked before the database is opened, so a rejected comment fails without a
    // connection.
    requireWin1251(QStringLiteral("--comment"), comment);
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    const int user = markingUser(*attachment, options);
    // Gone means no row took the mark, reported as the missing-entry failure.
    if (store::marks::mark(*attachment, id, day, comment, user) == store::RowWrite::Gone)
        throw noEntry(id);
    printLine(QStringLiteral("marked %1 by %2")
                  .arg(id)
                  .arg(shown(store::users::shownName(*attachment, user))));
    return kExitOk;
}

int runUnmark(const Options& options) {
    const int id = entryId(options);
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    if (store::marks::unmark(*attachment, id) == store::RowWrite::Gone)
        throw noEntry(id);
    printLine(QStringLiteral("unmarked %1").arg(id));
    return kExitOk;
}

QString oneLine(QString text) {
    // Keeps a comment on one TAB-separated history line: "a\tb\nc" becomes "a b\nc", with the
    // newline written as the two characters backslash and n.
    return text.replace('\n', QLatin1String("\\n")).replace('\t', QLatin1Char(' '));
}

// The trail's lines; false when the database keeps none.
bool printTrail(fb::Attachment& attachment, int id) {
    const std::optional<QList<store::audit_trail::Row>> trail =
        store::audit_trail::read(attachment, id);
    if (!trail)
        return false;
    for (const store::audit_trail::Row& row : *trail) {
        // Seven TAB-separated fields after "history=", in the order given by the usage.
        printLine(QStringLiteral("history=") +
                  QStringList{row.loggedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              row.login, store::audit_trail::actionCode(row.action),
                              isoDate(row.oldSubmitted), isoDate(row.newSubmitted),
                              oneLine(row.oldComment), oneLine(row.newComment)}
                      .join(QLatin1Char('\t')));
    }
    return true;
}

int runEntry(const Options& options, bool history) {
    const int id = entryId(options);
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    const std::optional<store::marks::Entry> entry = store::marks::read(*attachment, id);
    if (!entry) {
        // What happened to a deleted entry is still told.
        if (history && printTrail(*attachment, id))
            return kExitOk;
        throw noEntry(id);
    }
    printLine(QStringLiteral("id=%1").arg(entry->id));
    printLine(QStringLiteral("report=") + shown(entry->report));
    printLine(QStringLiteral("organisation=") + shown(entry->organisation));
    printLine(QStringLiteral("deadline=") + isoDate(entry->deadline));
    // An entry that is not submitted prints an empty value rather than a date.
    printLine(QStringLiteral("submitted=") +
              (entry->submitted.isValid() ? isoDate(entry->submitted) : QString()));
    printLine(QStringLiteral("submitted_by=") + shown(entry->submittedBy));
    printLine(QStringLiteral("comment=") + shown(entry->comment));
    printLine(QStringLiteral("recorded=") +
              entry->recorded.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The entry's lines are already on stdout when a missing trail turns the run into a failure.
    if (history && !printTrail(*attachment, id))
        throw Failure{kExitRunFailed, QStringLiteral("the database keeps no trail of the marks "
                                                     "(version 2.3 adds it: db/rights.sql)")};
    return kExitOk;
}

} // namespace

std::optional<int> runMarkCommand(const QStringList& args) {
    // No arguments leave the choice to the caller's other command groups.
    if (args.isEmpty())
        return std::nullopt;
    const QString command = args.first();
    const QString db = QStringLiteral("--db");
    const QString id = QStringLiteral("--id");
    if (command == QLatin1String("mark"))
        return runMark(
            Options(args.mid(1), {db, id, QStringLiteral("--date"), QStringLiteral("--comment")}));
    if (command == QLatin1String("unmark"))
        return runUnmark(Options(args.mid(1), {db, id}));
    if (command == QLatin1String("entry")) {
        QStringList rest = args.mid(1);
        // --history takes no value, so it is removed before Options parses --db and --id.
        const bool history = rest.removeAll(QStringLiteral("--history")) > 0;
        return runEntry(Options(rest, {db, id}), history);
    }
    return std::nullopt;
}
