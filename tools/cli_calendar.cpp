/*
 * Implements two sroko-cli commands. import-calendar parses a production calendar file and takes
 * one year from it. It asks calendar_import for a plan of holiday rows to add, remove and keep,
 * prints that plan and applies it unless --dry-run is given. ics turns --open-only into a status
 * filter, builds the schedule list statement, converts each row into an iCalendar entry and writes
 * the file. Both commands check arguments and input files before opening the database, and report
 * bad input as Failure with exit code 2.
 */
#include "cli_calendar.h"

#include "calendar/calendar_import.h"
#include "calendar/ical_export.h"
#include "cli_common.h"
#include "cli_output.h"
#include "fb/attachment.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "store/history.h"

#include <QDateTime>
#include <QFileInfo>

const char kCalendarUsage[] =
    "  sroko-cli import-calendar --db PATH --year YYYY FILE [--dry-run] [--today YYYY-MM-DD]\n"
    "      Replaces the holidays directory with the year of an official production\n"
    "      calendar (XML <calendar year=...> or the open-data CSV \"Год/Месяц,...\").\n"
    "      The Labour Code's holidays (1-8 January, 23 February, 8 March, 1 and 9 May,\n"
    "      12 June, 4 November) stay whatever their weekday; moved days off and worked\n"
    "      weekend days come from the year. Prints one line per day:\n"
    "      add|remove|keep DD.MM KIND NAME [NOTES], NOTES a comma list of every-year (a\n"
    "      holiday kept for all years), title-cut (the file's title longer than the\n"
    "      column), title-replaced (the title holds characters outside Windows-1251),\n"
    "      then added N removed M kept K titles-cut C titles-replaced R. A note on\n"
    "      standard error names the schedule's years (from --today) that the file does\n"
    "      not hold. --dry-run writes nothing. Run 'correct' afterwards to move the\n"
    "      deadlines already scheduled.\n"
    "  sroko-cli ics --db PATH [--org ID] [--report ID] [--from YYYY-MM --to YYYY-MM]\n"
    "                [--open-only] [--today YYYY-MM-DD] --out FILE\n"
    "      Writes the schedule list (filters as for list; --open-only: entries not\n"
    "      submitted) as an iCalendar file, one all-day event per deadline.\n";

namespace {

using namespace cli;

// Takes the arguments that are no option and no option's value out of args.
QStringList takePositional(QStringList& args, const QSet<QString>& flags) {
    QStringList positional;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            positional.append(arg);
            continue;
        }
        rest.append(arg);
        // A following argument is consumed as a value unless the option is a listed flag, already
        // carries "=value", or is last. Example: "--year 2025 cal.xml --dry-run" gives positional
        // {cal.xml} and rest {--year, 2025, --dry-run}.
        if (!flags.contains(arg) && !arg.contains(QLatin1Char('=')) && i + 1 < args.size())
            rest.append(args.at(++i));
    }
    // Flags stay in args; the caller removes them before Options, which would demand a value for
    // each.
    args = rest;
    return positional;
}

QString rowLine(const char* action, const store::holidays::Record& row,
                const holiday_plan::Plan& plan) {
    QStringList notes;
    // Fixed holidays are marked on add and keep lines, never on remove lines.
    if (qstrcmp(action, "remove") != 0 && holiday_plan::isFixedHoliday(row))
        notes << QStringLiteral("every-year");
    // A title note is looked up only for added rows, so keep and remove lines never carry
    // title-cut or title-replaced.
    if (const holiday_plan::TitleNote* note =
            qstrcmp(action, "add") == 0 ? plan.titleNoteOf(row) : nullptr)
        notes << (note->change == holiday_plan::TitleChange::Cut
                      ? QStringLiteral("title-cut")
                      : QStringLiteral("title-replaced"));
    // The name goes through shown, so control characters stored in the database cannot break the
    // tab-separated line or reach the terminal raw.
    QString line = QStringLiteral("%1\t%2\t%3\t%4")
                       .arg(QLatin1String(action), holiday_plan::dayText(row), row.kind.toString(),
                            shown(row.name));
    if (!notes.isEmpty())
        line += QLatin1Char('\t') + notes.join(QLatin1Char(','));
    return line;
}

// "added N removed M kept K ...", or for a dry run "would add N remove M keep K ...".
QString countsText(const holiday_plan::Plan& plan, bool dryRun) {
    const QString format = dryRun ? QStringLiteral("dry run: would add %1 remove %2 keep %3 "
                                                   "titles-cut %4 titles-replaced %5")
                                  : QStringLiteral("added %1 removed %2 kept %3 titles-cut %4 "
                                                   "titles-replaced %5");
    return format.arg(plan.added.size())
        .arg(plan.removed.size())
        .arg(plan.kept.size())
        .arg(plan.titleCount(holiday_plan::TitleChange::Cut))
        .arg(plan.titleCount(holiday_plan::TitleChange::Replaced));
}

int runImportCalendar(QStringList args) {
    const QString dryRunFlag = QStringLiteral("--dry-run");
    const QStringList files = takePositional(args, {dryRunFlag});
    // Removed here because Options treats every remaining "--" argument as taking a value.
    const bool dryRun = args.removeAll(dryRunFlag) > 0;
    const Options options(
        args, {QStringLiteral("--db"), QStringLiteral("--year"), QStringLiteral("--today")});
    if (files.size() != 1)
        throw Failure{kExitUsage, QStringLiteral("import-calendar needs exactly one FILE")};
    // Throws Failure when --year is absent, empty or not a whole number.
    const int year = options.requiredInteger(QStringLiteral("--year"));
    // Comes from --today or the system date; it only decides which years unknownYears reports.
    const int currentYear = options.today().year();

    production_calendar::Calendar calendar;
    try {
        calendar = production_calendar::readFile(files.first());
        // The result is discarded. Any FileError it raises, such as a year the file does not hold,
        // becomes exit 2 before the database is opened; the call at 139 repeats it outside the
        // try.
        production_calendar::yearOf(calendar, year);
    } catch (const production_calendar::FileError& e) {
        throw Failure{kExitUsage,
                      QStringLiteral("bad calendar file %1: %2").arg(files.first(), e.message())};
    }
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    // The plan is built from the database's current holidays and the chosen year. It is printed
    // first and, in a dry run, never applied.
    const holiday_plan::Plan plan =
        calendar_import::prepare(*attachment, production_calendar::yearOf(calendar, year));
    for (const auto& row : plan.added)
        printLine(rowLine("add", row, plan));
    for (const auto& row : plan.removed)
        printLine(rowLine("remove", row, plan));
    for (const auto& row : plan.kept)
        printLine(rowLine("keep", row, plan));
    // The schedule's year-end deadlines fall into the next year, whose moves come out later.
    for (int unknown : holiday_plan::unknownYears(calendar, currentYear))
        print(stderr, QStringLiteral("note: the schedule reaches into %1, which the file does not "
                                     "hold: its moved days off are not known yet; import again "
                                     "when the calendar of %1 is published\n")
                          .arg(unknown));
    // A dry run returns before apply, so the database is left as it was and the counts read
    // "would".
    if (dryRun) {
        printLine(countsText(plan, true));
        return kExitOk;
    }
    try {
        // An fb::Error here is reported on stderr and gives exit 1 rather than the Failure path,
        // since the input itself was valid.
        calendar_import::apply(*attachment, plan);
    } catch (const fb::Error& e) {
        print(
            stderr,
            QStringLiteral("import failed, nothing was changed: %1\n").arg(e.message().trimmed()));
        return kExitRunFailed;
    }
    printLine(countsText(plan, false));
    return kExitOk;
}

int runIcs(QStringList args) {
    const QString openOnly = QStringLiteral("--open-only");
    // --status is refused in both forms ("--status X" and "--status=X") because --open-only is
    // translated into one, and Options would reject a duplicate with a less clear message.
    if (args.contains(QStringLiteral("--status")) ||
        args.filter(QStringLiteral("--status=")).size() > 0)
        throw Failure{kExitUsage, QStringLiteral("ics takes --open-only, not --status")};
    if (args.removeAll(openOnly) > 0)
        args << QStringLiteral("--status") << QStringLiteral("NeSdan,Warning,AlarmNeSdan");
    const Options options(args, {QStringLiteral("--db"), QStringLiteral("--org"),
                                 QStringLiteral("--report"), QStringLiteral("--from"),
                                 QStringLiteral("--to"), QStringLiteral("--today"),
                                 QStringLiteral("--out"), QStringLiteral("--status")});
    const QString out = options.requiredText(QStringLiteral("--out"));
    // The --db path is passed as the input that the output file is checked against.
    refuseOverwritingInput(out, {options.requiredText(QStringLiteral("--db"))});
    const QDate today = options.today();
    // With --today given, "now" is noon of that day, so entry data follows the given date rather
    // than the clock.
    const QDateTime now = options.text(QStringLiteral("--today")) ? QDateTime(today, QTime(12, 0))
                                                                  : QDateTime::currentDateTime();
    // allDates is false, so the period defaults to January–December of today's year when --from
    // and --to are absent. A bad filter fails here, before any connection is made.
    const store::ScheduleStatement statement = scheduleStatement(options, false, today);
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);

    QList<ical_export::Entry> entries;
    // Each row is read through a name-to-value lambda; BUH_ACCOUNT_NAME is the column passed to
    // entryFrom by name.
    store::readListRows(*attachment, statement, [&](const fb::Statement& row) {
        const auto field = [&row](const QString& name) { return row.value(name); };
        entries.append(ical_export::entryFrom(field, QStringLiteral("BUH_ACCOUNT_NAME"), QString(),
                                              now, today));
    });
    try {
        // The file's stamp uses the real UTC clock even when --today is given.
        ical_export::writeFile(entries, out, QDateTime::currentDateTimeUtc());
    } catch (const ical_export::WriteError& e) {
        throw Failure{kExitUsage, e.message()};
    }
    printLine(QStringLiteral("exported %1 entries to %2").arg(entries.size()).arg(out));
    return kExitOk;
}

} // namespace

// Returns nullopt for an empty list or another command, so the caller can try its other command
// groups; mid(1) drops the command word.
std::optional<int> runCalendarCommand(const QStringList& args) {
    if (args.isEmpty())
        return std::nullopt;
    if (args.first() == QLatin1String("import-calendar"))
        return runImportCalendar(args.mid(1));
    if (args.first() == QLatin1String("ics"))
        return runIcs(args.mid(1));
    return std::nullopt;
}
