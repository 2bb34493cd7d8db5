#include "cli_calendar.h"

#include "calendar/calendar_import.h"
#include "calendar/ical_export.h"
#include "cli_common.h"
#include "cli_output.h"
#include "fb/attachment.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"

#include <QDateTime>
#include <QFileInfo>

const char kCalendarUsage[] =
    "  sroko-cli import-calendar --db PATH --year YYYY FILE [--dry-run]\n"
    "      Replaces the holidays directory with the year of an official production\n"
    "      calendar (XML <calendar year=...> or the open-data CSV \"Год/Месяц,...\").\n"
    "      Prints one line per day: add|remove|keep DD.MM KIND NAME, then\n"
    "      added N removed M kept K. --dry-run writes nothing. Run 'correct'\n"
    "      afterwards to move the deadlines already scheduled.\n"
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
        if (!flags.contains(arg) && !arg.contains(QLatin1Char('=')) && i + 1 < args.size())
            rest.append(args.at(++i));
    }
    args = rest;
    return positional;
}

QString rowLine(const char* action, const store::holidays::Record& row) {
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(QLatin1String(action), holiday_plan::dayText(row), row.kind.toString(),
             shown(row.name));
}

int runImportCalendar(QStringList args) {
    const QString dryRunFlag = QStringLiteral("--dry-run");
    const QStringList files = takePositional(args, {dryRunFlag});
    const bool dryRun = args.removeAll(dryRunFlag) > 0;
    const Options options(args, {QStringLiteral("--db"), QStringLiteral("--year")});
    if (files.size() != 1)
        throw Failure{kExitUsage, QStringLiteral("import-calendar needs exactly one FILE")};
    const int year = options.requiredInteger(QStringLiteral("--year"));

    production_calendar::Calendar calendar;
    try {
        calendar = production_calendar::readFile(files.first());
        production_calendar::yearOf(calendar, year);
    } catch (const production_calendar::FileError& e) {
        throw Failure{kExitUsage,
                      QStringLiteral("bad calendar file %1: %2").arg(files.first(), e.message())};
    }
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    const holiday_plan::Plan plan =
        calendar_import::prepare(*attachment, production_calendar::yearOf(calendar, year));
    for (const auto& row : plan.added)
        printLine(rowLine("add", row));
    for (const auto& row : plan.removed)
        printLine(rowLine("remove", row));
    for (const auto& row : plan.kept)
        printLine(rowLine("keep", row));
    if (dryRun) {
        printLine(QStringLiteral("dry run: would add %1 remove %2 keep %3")
                      .arg(plan.added.size())
                      .arg(plan.removed.size())
                      .arg(plan.kept.size()));
        return kExitOk;
    }
    try {
        calendar_import::apply(*attachment, plan);
    } catch (const fb::Error& e) {
        print(
            stderr,
            QStringLiteral("import failed, nothing was changed: %1\n").arg(e.message().trimmed()));
        return kExitRunFailed;
    }
    printLine(QStringLiteral("added %1 removed %2 kept %3")
                  .arg(plan.added.size())
                  .arg(plan.removed.size())
                  .arg(plan.kept.size()));
    return kExitOk;
}

int runIcs(QStringList args) {
    const QString openOnly = QStringLiteral("--open-only");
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
    refuseOverwritingInput(out, {options.requiredText(QStringLiteral("--db"))});
    const QDate today = options.today();
    const QDateTime now = options.text(QStringLiteral("--today")) ? QDateTime(today, QTime(12, 0))
                                                                  : QDateTime::currentDateTime();
    const store::ScheduleStatement statement = scheduleStatement(options, false, today);
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);

    QList<ical_export::Entry> entries;
    {
        fb::Transaction transaction(*attachment, fb::Transaction::Mode::ReadOnly);
        fb::Statement query(transaction, statement.sql);
        query.setParams(statement.params);
        query.open();
        const auto field = [&query](const QString& name) { return query.value(name); };
        while (query.fetch()) {
            entries.append(ical_export::entryFrom(field, QStringLiteral("BUH_ACCOUNT_NAME"),
                                                  QString(), now, today));
        }
        transaction.commit();
    }
    try {
        ical_export::writeFile(entries, out, QDateTime::currentDateTimeUtc());
    } catch (const ical_export::WriteError& e) {
        throw Failure{kExitUsage, e.message()};
    }
    printLine(QStringLiteral("exported %1 entries to %2").arg(entries.size()).arg(out));
    return kExitOk;
}

} // namespace

std::optional<int> runCalendarCommand(const QStringList& args) {
    if (args.isEmpty())
        return std::nullopt;
    if (args.first() == QLatin1String("import-calendar"))
        return runImportCalendar(args.mid(1));
    if (args.first() == QLatin1String("ics"))
        return runIcs(args.mid(1));
    return std::nullopt;
}
