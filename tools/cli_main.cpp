// sroko-cli: the schedule engine for administrators and scripts. Keywords and messages are in
// English so that scripts do not depend on the language; names and status texts from the
// database are printed as they are, in UTF-8.

#include "cli_calendar.h"
#include "cli_catalogue.h"
#include "cli_common.h"
#include "cli_marks.h"
#include "cli_notify.h"
#include "cli_output.h"
#include "cli_print.h"
#include "cli_service.h"
#include "core/clock.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/russian_locale.h"
#include "core/server_settings.h"
#include "fb/attachment.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "schedule/holiday_map.h"
#include "schedule/periods.h"
#include "schedule/schedule_correction.h"
#include "schedule/schedule_engine.h"
#include "status/entry_status.h"
#include "status/schedule_filter.h"
#include "status/schedule_statistics.h"
#include "store/database_creator.h"
#include "store/history.h"
#include "store/reports.h"
#include "store/schedule_list.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

using namespace cli;

// How long the reminder keeps listening for its notification's action.
constexpr int kNotificationWaitSeconds = 600;

// Joined last but one into the --help text, after every command group's usage, so the server and
// date conventions are stated once for all commands.
const char kServerUsage[] =
    "A database on a Firebird server is named --db host/port:/path/on/server.fdb (or\n"
    "host:path); the tool then logs in as ISC_USER (default SYSDBA) with ISC_PASSWORD,\n"
    "or asks for the password on the terminal.\n"
    "Dates are YYYY-MM-DD; --today defaults to the system date. Names and comments\n"
    "from the database are printed with control characters as \\n, \\t, \\xHH.\n";

// Covers only the commands dispatched directly in run; --help prints it first, followed by the
// mark, calendar, catalogue and service usage texts.
const char kUsage[] =
    "Usage:\n"
    "  sroko-cli deadlines --cycling N --day-action N [--day-action-12 N]\n"
    "                      [--today YYYY-MM-DD] [--holidays FILE]\n"
    "      One line per period of the year: <period end> <unshifted deadline>\n"
    "      <shifted deadline> scheduled|skipped. Periodicity 0 month, 1 quarter, 2 year.\n"
    "      FILE holds one mark a line, \"DD.MM 0\" (holiday) or \"DD.MM 1\" (working\n"
    "      weekend day); '#' starts a comment.\n"
    "  sroko-cli generate --db PATH [--report ID] [--today YYYY-MM-DD]\n"
    "      Generates the schedule of all switched-on assignments (or of one report)\n"
    "      and prints: stored N failed M\n"
    "  sroko-cli correct --db PATH [--today YYYY-MM-DD]\n"
    "      Recomputes the deadlines of the year after a calendar change and prints:\n"
    "      changed N\n"
    "  sroko-cli due [--db PATH] [--today YYYY-MM-DD] [--notify]\n"
    "      Lists entries not submitted that are overdue or in their warning days:\n"
    "      <deadline> TAB <status> TAB <organisation> TAB <report>\n"
    "      Without --db: the program's own database (its settings' server, or its file).\n"
    "      --notify sends one desktop notification instead (nothing when nothing is\n"
    "      due) and waits up to 10 minutes for \"Открыть Сроковед\"; exit 3 when no\n"
    "      notification service answers.\n"
    "  sroko-cli list --db PATH [FILTERS]\n"
    "      The schedule list of the main window, one line per entry, TAB-separated:\n"
    "      <ID> <period end> <deadline> <submission date or empty> month|quarter|year\n"
    "      <report> <organisation> <status>\n"
    "  sroko-cli stats --db PATH [FILTERS]\n"
    "      The statistics of that list: Warning=N AlarmNeSdan=N AlarmSdan=N\n"
    "      AlarmPodozrenue=N total=N, one per line.\n"
    "    FILTERS: --from YYYY-MM --to YYYY-MM (deadlines from the first day of the one\n"
    "      month to the last day of the other; default the year of --today) or\n"
    "      --all-dates; --report ID; --org ID (one organisation; default every\n"
    "      organisation and the entries without one); --status LIST (comma-separated\n"
    "      of NeSdan, Warning, AlarmNeSdan, Sdan, AlarmSdan, AlarmPodozrenue; default\n"
    "      all); --today YYYY-MM-DD.\n"
    "  sroko-cli print --db PATH --template FILE --format pdf|xlsx|txt|html --out FILE\n"
    "                  [FILTERS] [--stats]\n"
    "      The schedule list printed through a report template (such as\n"
    "      Makets/Buh_Account_list.fr3) into a file; --stats fills the counters.\n"
    "  sroko-cli --help\n";

// One mark a line, "DD.MM 0" or "DD.MM 1"; '#' starts a comment; blank lines are ignored. Marks
// go into the map in file order, as rows of BUH_HOLIDAY would.
HolidayMap readHolidayFile(const QString& path) {
    // A file that cannot be opened is a usage error carrying Qt's error string, so the process
    // exits with kExitUsage before any deadline is computed.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Failure{
            kExitUsage,
            QStringLiteral("cannot read holiday file %1: %2").arg(path, file.errorString())};
    // Static, so the pattern is compiled once; anchored at both ends, so text after the flag is
    // rejected. Day and month are one or two digits, and whitespace separates them from the 0 or 1
    // flag.
    static const QRegularExpression mark(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\s+([01])$"));
    HolidayMap map;
    // The whole file is decoded as UTF-8 and split on '\n'; Text mode turns CRLF into '\n' on
    // read. The empty element after a final newline is dropped by the blank-line check.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // A '#' anywhere cuts the rest of the line, so "01.05 0 # May Day" keeps only "01.05 0".
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        // Trimming after the cut allows indentation and spaces before a trailing comment.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch m = mark.match(line);
        // Day and month fall back to 0 when there is no match; that case is rejected by the
        // hasMatch test before QDate sees the zeros.
        const int day = m.hasMatch() ? m.captured(1).toInt() : 0;
        const int month = m.hasMatch() ? m.captured(2).toInt() : 0;
        // 29.02 is a real day (of leap years); 31.04 is not.
        if (!m.hasMatch() || !QDate(2024, month, day).isValid())
            throw Failure{
                // The message gives path:line with a 1-based line number and quotes the whole
                // trimmed line, including any comment part.
                kExitUsage,
                QStringLiteral("%1:%2: bad holiday line \"%3\" (expected DD.MM 0 or DD.MM "
                               "1)")
                    .arg(path)
                    .arg(i + 1)
                    .arg(lines.at(i).trimmed())};
        // Duplicate marks are not checked here; each valid line is added in turn, with the flag
        // parsed as 0 or 1.
        map.addRow(day, month, m.captured(3).toInt());
    }
    return map;
}

// Needs no database: holiday marks come only from --holidays, or from an empty map when the option
// is absent.
int runDeadlines(const Options& options) {
    const int cycling = options.requiredInteger(QStringLiteral("--cycling"));
    const int dayAction = options.requiredInteger(QStringLiteral("--day-action"));
    // An absent --day-action-12 is passed on as kDayAction12NotSet rather than as any real day
    // count.
    const int dayAction12 =
        options.integer(QStringLiteral("--day-action-12")).value_or(kDayAction12NotSet);
    const QDate today = options.today();
    const std::optional<QString> holidayFile = options.text(QStringLiteral("--holidays"));
    const HolidayMap holidays = holidayFile ? readHolidayFile(*holidayFile) : HolidayMap();

    // Plans only the year of --today, and also passes the day itself. Per the usage, --cycling 1
    // gives one line per quarter.
    for (const PeriodPlan& plan :
         planPeriods(cycling, dayAction, dayAction12, today.year(), today, holidays)) {
        // Space-separated output: three ISO dates, then the keyword. A "skipped" line still shows
        // both dates.
        printLine(
            QStringLiteral("%1 %2 %3 %4")
                .arg(isoDate(plan.periodEnd), isoDate(plan.unshifted), isoDate(plan.shifted),
                     plan.scheduled ? QStringLiteral("scheduled") : QStringLiteral("skipped")));
    }
    return kExitOk;
}

int runGenerate(const Options& options) {
    const std::optional<int> report = options.integer(QStringLiteral("--report"));
    // The engine reads its day from this fixed clock, so --today replaces the system date for the
    // whole run.
    FixedClock clock;
    clock.setToday(options.today());
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    // An unknown --report ID is refused as a usage error before the engine runs, so nothing is
    // generated for it.
    if (report && !store::reports::name(*attachment, *report))
        throw Failure{kExitUsage, QStringLiteral("no report with ID %1").arg(*report)};

    ScheduleEngine engine(*attachment, clock);
    // -1 asks for every switched-on assignment when --report is absent.
    const RunResult result = engine.CreateBuhHistoryForAccount(report.value_or(-1));
    // stdout keeps only this one line for scripts; diagnostics below go to stderr.
    printLine(QStringLiteral("stored %1 failed %2").arg(result.stored).arg(result.failed));
    if (result.endedEarly)
        print(stderr, QStringLiteral("the run ended early\n"));
    if (!result.lastErrorText.isEmpty())
        print(stderr, QStringLiteral("last error: %1\n").arg(result.lastErrorText.trimmed()));
    // The exit code comes from result.clean(), so failed rows or an early end give kExitRunFailed
    // even after the counts are printed.
    return result.clean() ? kExitOk : kExitRunFailed;
}

int runCorrect(const Options& options) {
    FixedClock clock;
    clock.setToday(options.today());
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    // Passed default-constructed; correctSchedule works on it together with the database and
    // clock.
    HolidayMap holidays;
    const CorrectionResult result = correctSchedule(*attachment, clock, holidays);
    // On failure only the error text is printed, on stderr, and "changed N" is not printed at all.
    if (!result.ok) {
        print(stderr, QStringLiteral("correction failed, nothing was changed: %1\n")
                          .arg(result.errorText.trimmed()));
        return kExitRunFailed;
    }
    printLine(QStringLiteral("changed %1").arg(result.changed));
    return kExitOk;
}

// The program's own database when --db is not given: the server of its settings file, else its
// local file (in the user's folders for the installed program).
QString programDatabase() {
    const ProgramPaths paths = currentProgramPaths();
    try {
        // A malformed settings file becomes a usage failure carrying the IniError message, not a
        // fallback to the local file.
        const ServerSettings server = readServerSettings(IniFile(paths.settingsFile));
        // A settings file whose server is not set falls through to the program's local database
        // file.
        if (server.isSet())
            return server.connectString();
    } catch (const IniError& e) {
        throw Failure{kExitUsage, e.message()};
    }
    return paths.databaseFile;
}

// The same entries are either printed one per line or folded into one notification, depending on
// notify.
int runDue(const Options& options, bool notify) {
    const QDate today = options.today();
    const std::optional<QString> db = options.text(QStringLiteral("--db"));
    // Uses openDatabaseAt because --db is optional here; the other commands call
    // openDatabase(options).
    std::unique_ptr<fb::Attachment> attachment = openDatabaseAt(db ? *db : programDatabase());
    // Due means not submitted and either overdue (AlarmNeSdan) or within the warning days
    // (Warning).
    const QSet<BuhEntryStatus> due = {BuhEntryStatus::AlarmNeSdan, BuhEntryStatus::Warning};
    const store::ScheduleStatement list =
        store::dueStatement(statusFilterSql(due, QStringLiteral(":TODAY")), today);
    // A fixed midday time on --today makes the computed status depend on the given day, not on the
    // wall clock.
    const QDateTime now(today, QTime(12, 0));
    QList<DueEntry> entries;
    store::readListRows(*attachment, list, [&](const fb::Statement& row) {
        const BuhEntry entry = buhEntryFrom([&](const QString& field) { return row.value(field); });
        // Each row's status is recomputed here from the entry so the printed text matches the
        // filter's categories.
        const std::optional<BuhEntryStatus> status = entryStatus(entry, now, today);
        const QString organisation = row.value(QStringLiteral("ORGANIZATION_NAME")).toString();
        const QString report = row.value(QStringLiteral("BUH_ACCOUNT_NAME")).toString();
        // Entries are collected in both modes; overdue is true only for AlarmNeSdan, so Warning
        // entries count as coming soon.
        entries.append(
            {entry.dtAction.date(), status == BuhEntryStatus::AlarmNeSdan, organisation, report});
        if (!notify)
            printLine(QStringLiteral("%1\t%2\t%3\t%4")
                          .arg(isoDate(entry.dtAction.date()), statusText(status),
                               shown(organisation), shown(report)));
    });
    // The database is released before the notification is sent, because the wait that follows can
    // last kNotificationWaitSeconds.
    attachment->detach();
    if (!notify)
        return kExitOk;
    const DueNotification notification = dueNotification(entries);
    // dueNotification leaves the summary empty when there are no entries, which is taken as
    // nothing to send.
    if (notification.summary.isEmpty()) {
        printLine(QStringLiteral("nothing due"));
        return kExitOk;
    }
    // The executable started if the user picks the notification's action: a program named sroko in
    // this tool's own folder.
    const QString program = runningExecutableFolder() + QStringLiteral("/sroko");
    return sendDueNotification(notification, program, kNotificationWaitSeconds);
}

QString cyclingKeyword(const QVariant& cycling) {
    // A NULL value maps to -1, so NULL and any code other than 0, 1 or 2 give an empty column.
    switch (cycling.isNull() ? -1 : cycling.toInt()) {
    case 0:
        return QStringLiteral("month");
    case 1:
        return QStringLiteral("quarter");
    case 2:
        return QStringLiteral("year");
    default:
        return QString();
    }
}

QString isoDay(const QVariant& value) {
    // A NULL or invalid value, such as an entry with no submission date, gives an empty column
    // instead of a date.
    return value.isNull() || !value.isValid() ? QString() : isoDate(value.toDateTime().date());
}

int runList(const Options& options, bool allDates) {
    const QDate today = options.today();
    // Built from the filter options and --all-dates before the database is opened.
    const store::ScheduleStatement statement = scheduleStatement(options, allDates, today);
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    const QDateTime now(today, QTime(12, 0));
    store::readListRows(*attachment, statement, [&](const fb::Statement& row) {
        // Shorthand for the fixed Latin-1 column names used below.
        const auto field = [&](const char* name) { return row.value(QString::fromLatin1(name)); };
        const BuhEntry entry = buhEntryFrom([&](const QString& name) { return row.value(name); });
        // Eight columns in the usage's order; the status uses statusName, where due prints
        // statusText.
        const QStringList columns{field("ID").toString(),
                                  isoDay(field("DT_END_ACCOUNT")),
                                  isoDay(field("DT_ACTION")),
                                  isoDay(field("DT_ACTUAL")),
                                  cyclingKeyword(entry.cycling),
                                  shown(field("BUH_ACCOUNT_NAME").toString()),
                                  shown(field("ORGANIZATION_NAME").toString()),
                                  statusName(entryStatus(entry, now, today))};
        printLine(columns.join(QLatin1Char('\t')));
    });
    return kExitOk;
}

int runStats(const Options& options, bool allDates) {
    const QDate today = options.today();
    // Uses the same statement as list, so the counters describe exactly the rows list would print
    // for the same filters.
    const store::ScheduleStatement statement = scheduleStatement(options, allDates, today);
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    const ScheduleStatistics s = countScheduleStatistics(*attachment, statement, today);
    printLine(QStringLiteral("Warning=%1").arg(s.warning));
    printLine(QStringLiteral("AlarmNeSdan=%1").arg(s.alarmNeSdan));
    printLine(QStringLiteral("AlarmSdan=%1").arg(s.alarmSdan));
    // The suspicious count is printed under the AlarmPodozrenue key so it matches the status
    // keyword.
    printLine(QStringLiteral("AlarmPodozrenue=%1").arg(s.suspicious));
    printLine(QStringLiteral("total=%1").arg(s.total));
    return kExitOk;
}

int runPrint(const Options& options, bool allDates, bool stats) {
    CliPrintJob job;
    job.today = options.today();
    job.stats = stats;
    job.templatePath = options.requiredText(QStringLiteral("--template"));
    job.format = options.requiredText(QStringLiteral("--format"));
    job.outPath = options.requiredText(QStringLiteral("--out"));
    // The format is checked before filters are parsed or the database is opened.
    if (!isPrintFormat(job.format))
        throw Failure{
            kExitUsage,
            QStringLiteral("--format needs pdf, xlsx, txt or html, not \"%1\"").arg(job.format)};
    // Besides the statement, fills job.filter and job.statuses through the pointers so the print
    // job receives the chosen filters too.
    job.statement = scheduleStatement(options, allDates, job.today, &job.filter, &job.statuses);
    // --out may not name the --db file or the template; this also makes --db mandatory for print.
    refuseOverwritingInput(job.outPath,
                           {options.requiredText(QStringLiteral("--db")), job.templatePath});
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    // The exporter writes a file of its own, which takes the name asked for only when whole.
    const QString target = job.outPath;
    AtomicOutput output(target);
    job.outPath = output.path();
    // The output is committed only after runPrintJob returns, so a failed print leaves the target
    // name untouched.
    try {
        const int rows = runPrintJob(job, *attachment);
        output.commit();
        printLine(QStringLiteral("printed %1 rows to %2").arg(rows).arg(target));
    } catch (const CliPrintError& e) {
        // The message names the temporary file; it is rewritten to show the name the user asked
        // for.
        throw Failure{kExitUsage, QString(e.message()).replace(output.path(), target)};
    }
    return kExitOk;
}

int run(const QStringList& args) {
    // --help or -h anywhere in the arguments wins over any command, even after one.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        print(stdout, QString::fromUtf8(kUsage) + QString::fromUtf8(kMarkUsage) +
                          QString::fromUtf8(kCalendarUsage) + QString::fromUtf8(kCatalogueUsage) +
                          QString::fromUtf8(kServiceUsage) + QString::fromUtf8(kServerUsage) +
                          QString::fromUtf8(kExitCodesUsage));
        return kExitOk;
    }
    if (args.isEmpty())
        throw Failure{kExitUsage, QStringLiteral("no command given")};

    // The command groups are tried in this order, and each returns nothing when the command is not
    // its own; a name claimed earlier hides the same name later and the commands of this file.
    if (const std::optional<int> code = runServiceCommand(args))
        return *code;
    if (const std::optional<int> code = runCalendarCommand(args))
        return *code;
    if (const std::optional<int> code = runMarkCommand(args))
        return *code;
    if (const std::optional<int> code = runCatalogueCommand(args))
        return *code;
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    // Options is given the list of options that take values; flags are taken out of the arguments
    // beforehand.
    const QString db = QStringLiteral("--db");
    const QString today = QStringLiteral("--today");
    if (command == QLatin1String("deadlines")) {
        return runDeadlines(Options(
            rest, {QStringLiteral("--cycling"), QStringLiteral("--day-action"),
                   QStringLiteral("--day-action-12"), today, QStringLiteral("--holidays")}));
    }
    if (command == QLatin1String("generate"))
        return runGenerate(Options(rest, {db, QStringLiteral("--report"), today}));
    if (command == QLatin1String("correct"))
        return runCorrect(Options(rest, {db, today}));
    if (command == QLatin1String("due")) {
        QStringList withValues = rest;
        // removeAll drops every copy of --notify, so repeating it is harmless, and it never
        // reaches Options as an unknown option.
        const bool notify = withValues.removeAll(QStringLiteral("--notify")) > 0;
        return runDue(Options(withValues, {db, today}), notify);
    }
    if (command == QLatin1String("list") || command == QLatin1String("stats")) {
        // The one option without a value.
        QStringList withValues = rest;
        const bool allDates = withValues.removeAll(QStringLiteral("--all-dates")) > 0;
        const Options options(withValues, {db, today, QStringLiteral("--from"),
                                           QStringLiteral("--to"), QStringLiteral("--report"),
                                           QStringLiteral("--org"), QStringLiteral("--status")});
        return command == QLatin1String("list") ? runList(options, allDates)
                                                : runStats(options, allDates);
    }
    if (command == QLatin1String("print")) {
        QStringList withValues = rest;
        const bool allDates = withValues.removeAll(QStringLiteral("--all-dates")) > 0;
        // Both flags are removed before Options parses the value options; order among the
        // arguments does not matter.
        const bool stats = withValues.removeAll(QStringLiteral("--stats")) > 0;
        const Options options(withValues,
                              {db, today, QStringLiteral("--from"), QStringLiteral("--to"),
                               QStringLiteral("--report"), QStringLiteral("--org"),
                               QStringLiteral("--status"), QStringLiteral("--template"),
                               QStringLiteral("--format"), QStringLiteral("--out")});
        return runPrint(options, allDates, stats);
    }
    // Reached only when no group and no command of this file claimed the first argument.
    throw Failure{kExitUsage, QStringLiteral("unknown command \"%1\"").arg(command)};
}

} // namespace

int main(int argc, char** argv) {
    // Printing lays text out with fonts, which needs the GUI application; without a screen it
    // draws offscreen. The other commands stay on the core application.
    const bool printing = argc > 1 && std::strcmp(argv[1], "print") == 0;
    // Offscreen is set only when QT_QPA_PLATFORM is empty, so a platform the user chose is kept.
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Held through the base class so the rest of main works the same for both application types.
    std::unique_ptr<QCoreApplication> app;
    if (printing)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // Set before any command runs.
    useRussianLocale();
    try {
        // Drops the program name; the first remaining argument is the command.
        return run(app->arguments().mid(1));
    } catch (const cli::Failure& failure) {
        print(stderr, QStringLiteral("sroko-cli: %1\n").arg(failure.message()));
        // The help hint follows only usage failures; run failures print just their message.
        if (failure.code == cli::kExitUsage)
            print(stderr, QStringLiteral("Try 'sroko-cli --help'.\n"));
        // The failure's own code becomes the process exit status.
        return failure.code;
    } catch (const fb::Error& e) {
        // A database error outside the runs' own reporting (reading the list of due entries).
        print(stderr,
              QStringLiteral("sroko-cli: database error: %1\n").arg(e.displayText().trimmed()));
        // Database errors not handled by a command exit with the run-failed code, as failed runs
        // do.
        return cli::kExitRunFailed;
    }
}
