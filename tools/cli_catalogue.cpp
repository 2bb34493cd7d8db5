/*
 * Implements two sroko-cli commands. import-reports reads a catalogue of statutory reports and has
 * report_catalogue_import compare it with the reports directory for one reporting year. It prints
 * the add, change and keep plan, applies it, and regenerates the schedule of each report whose
 * terms changed, all through a ScheduleEngine on a clock fixed to --today. assign-by-tax reads a
 * catalogue, works out each organisation's person kind from its INN, and prints which reports
 * would be assigned. It then assigns the ticked ones and generates their schedule, summing the
 * engine's results across organisations. The exit code is 1 when a run is not clean, and for
 * assign-by-tax also when any organisation was skipped.
 */
#include "cli_catalogue.h"

#include "catalogue/report_catalogue_import.h"
#include "catalogue/tax_assignment.h"
#include "cli_common.h"
#include "core/clock.h"
#include "fb/attachment.h"
#include "fb/error.h"
#include "schedule/schedule_engine.h"
#include "store/organization_records.h"

#include <QCoreApplication>
#include <QDir>

const char kCatalogueUsage[] =
    "  sroko-cli import-reports --db PATH [--year YYYY] FILE [--dry-run] [--today YYYY-MM-DD]\n"
    "      Loads a catalogue of statutory reports into the reports directory, matching\n"
    "      reports by name. Year-end terms (\"25.03\") are counted in days for the reports\n"
    "      of --year (default: the previous year until the end of April, else the\n"
    "      current one). Prints add|change|keep lines, then added N changed M kept K,\n"
    "      and regenerates the schedule of the reports whose terms changed. Reports\n"
    "      the catalogue does not name are never touched. --dry-run writes nothing.\n"
    "  sroko-cli assign-by-tax --db PATH [--org ID] [--catalogue FILE] [--dry-run]\n"
    "                [--today YYYY-MM-DD]\n"
    "      Assigns and switches on the reports each organisation (or --org) files by its\n"
    "      tax systems, then generates their schedule. An entrepreneur's employer reports\n"
    "      are left out; an organisation without a 10- or 12-digit INN is skipped.\n"
    "      FILE defaults to Catalogue/reports.xml beside sroko-cli.\n";

namespace {

using namespace cli;

// Same split as in the calendar commands, but only flag is known to take no value; any other
// option eats the next argument.
QStringList takeFiles(QStringList& args, const QString& flag) {
    QStringList files;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            files.append(arg);
            continue;
        }
        rest.append(arg);
        if (arg != flag && !arg.contains(QLatin1Char('=')) && i + 1 < args.size())
            rest.append(args.at(++i));
    }
    args = rest;
    return files;
}

// A catalogue that cannot be read becomes exit 2, naming the path and the reader's message.
report_catalogue::Catalogue readCatalogue(const QString& path) {
    try {
        return report_catalogue::readFile(path);
    } catch (const report_catalogue::FileError& e) {
        throw Failure{kExitUsage,
                      QStringLiteral("bad catalogue file %1: %2").arg(path, e.message())};
    }
}

QString termsText(int cycling, const report_terms::Terms& terms) {
    // The stored terms text depends on the cycling, so the same Terms can print differently for
    // two reports.
    return report_terms::storedTermsText(cycling, terms.dayAction, terms.dayAction12);
}

void printPlan(const report_import_plan::Plan& plan) {
    for (const auto& a : plan.added)
        printLine(QStringLiteral("add\t%1\t%2\t%3")
                      .arg(a.entry.name, report_catalogue::cyclingText(a.entry.cycling),
                           termsText(a.entry.cycling, a.terms)));
    for (const auto& c : plan.changed)
        printLine(QStringLiteral("change\t%1\t%2 -> %3")
                      .arg(c.entry.name,
                           termsText(c.entry.cycling, report_import_plan::storedTerms(c.report)),
                           termsText(c.entry.cycling, c.terms)));
    for (const auto& k : plan.kept)
        printLine(QStringLiteral("keep\t%1\t%2").arg(k.report.name, k.reason).trimmed());
    for (const QString& note : plan.notes)
        printLine(QStringLiteral("note\t") + note);
}

int runImportReports(QStringList args) {
    const QString dryRunFlag = QStringLiteral("--dry-run");
    const QStringList files = takeFiles(args, dryRunFlag);
    const bool dryRun = args.removeAll(dryRunFlag) > 0;
    const Options options(
        args, {QStringLiteral("--db"), QStringLiteral("--year"), QStringLiteral("--today")});
    if (files.size() != 1)
        throw Failure{kExitUsage, QStringLiteral("import-reports needs exactly one FILE")};
    const QDate today = options.today();
    // Without --year, the year comes from defaultReportingYear(today). The usage describes it as
    // the previous year until the end of April, else the current one.
    const int year = options.integer(QStringLiteral("--year"))
                         .value_or(report_terms::defaultReportingYear(today));
    // Both ends are allowed; 1999 or 2201 gives exit 2 before the catalogue is read.
    if (year < 2000 || year > 2200)
        throw Failure{kExitUsage, QStringLiteral("--year %1 is out of range").arg(year)};
    const report_catalogue::Catalogue catalogue = readCatalogue(files.first());
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    // prepare only reads; nothing is written before the dry-run check below.
    const report_import_plan::Plan plan =
        report_catalogue_import::prepare(*attachment, catalogue, year);
    printLine(QStringLiteral("catalogue %1 of %2, checked for %3; year-end terms for %4")
                  .arg(catalogue.version, isoDate(catalogue.date))
                  .arg(catalogue.checkedFor)
                  .arg(year));
    printPlan(plan);
    // Only the dry-run line uses this text; the real run prints its own past-tense counts after
    // apply.
    const QString counts = QStringLiteral("add %1 change %2 keep %3")
                               .arg(plan.added.size())
                               .arg(plan.changed.size())
                               .arg(plan.kept.size());
    if (dryRun) {
        printLine(QStringLiteral("dry run: would ") + counts);
        return kExitOk;
    }
    QList<int> changed;
    try {
        // apply returns the IDs of the reports whose terms changed; only these are regenerated
        // below.
        changed = report_catalogue_import::apply(*attachment, catalogue, plan);
    } catch (const fb::Error& e) {
        print(
            stderr,
            QStringLiteral("import failed, nothing was changed: %1\n").arg(e.message().trimmed()));
        return kExitRunFailed;
    }
    // The counts come from the plan, as apply returns only the changed IDs.
    printLine(QStringLiteral("added %1 changed %2 kept %3")
                  .arg(plan.added.size())
                  .arg(plan.changed.size())
                  .arg(plan.kept.size()));
    // Changed terms are applied as an edit in the directory applies them: by generating the
    // schedule of those reports again.
    FixedClock clock;
    clock.setToday(today);
    ScheduleEngine engine(*attachment, clock);
    RunResult total;
    for (int id : changed) {
        // Parts are merged: stored and failed are summed, endedEarly is ORed, and the last
        // non-empty error text wins.
        const RunResult part = engine.CreateBuhHistoryForAccount(id);
        total.stored += part.stored;
        total.failed += part.failed;
        total.endedEarly = total.endedEarly || part.endedEarly;
        if (!part.lastErrorText.isEmpty())
            total.lastErrorText = part.lastErrorText;
    }
    // Skipped when nothing changed, so a run that only keeps reports prints no regeneration line.
    if (!changed.isEmpty())
        printLine(
            QStringLiteral("regenerated stored %1 failed %2").arg(total.stored).arg(total.failed));
    if (!total.lastErrorText.isEmpty())
        print(stderr, QStringLiteral("last error: %1\n").arg(total.lastErrorText.trimmed()));
    // A failed regeneration gives exit 1 even though the directory import itself succeeded.
    return total.clean() ? kExitOk : kExitRunFailed;
}

int runAssignByTax(QStringList args) {
    const QString dryRunFlag = QStringLiteral("--dry-run");
    // This command takes no positional FILE, so only the flag needs to be removed before Options.
    const bool dryRun = args.removeAll(dryRunFlag) > 0;
    const Options options(args, {QStringLiteral("--db"), QStringLiteral("--org"),
                                 QStringLiteral("--catalogue"), QStringLiteral("--today")});
    // The default is Catalogue/reports.xml in the executable's directory, not the working
    // directory.
    const QString path = options.text(QStringLiteral("--catalogue"))
                             .value_or(QDir(QCoreApplication::applicationDirPath())
                                           .filePath(QStringLiteral("Catalogue/reports.xml")));
    const report_catalogue::Catalogue catalogue = readCatalogue(path);
    const std::optional<int> only = options.integer(QStringLiteral("--org"));
    FixedClock clock;
    clock.setToday(options.today());
    std::unique_ptr<fb::Attachment> attachment = openDatabase(options);
    QList<store::organizations::Record> organisations;
    for (const auto& organisation : store::organizations::readAll(*attachment)) {
        if (!only || organisation.id == *only)
            organisations.append(organisation);
    }
    // Only checked when --org is given; an empty database without --org is not an error.
    if (only && organisations.isEmpty())
        throw Failure{kExitUsage, QStringLiteral("no organisation with ID %1").arg(*only)};

    ScheduleEngine engine(*attachment, clock);
    int assigned = 0;
    int skipped = 0;
    RunResult total;
    for (const auto& organisation : organisations) {
        const auto kind = tax_assignment_plan::personKindOf(organisation.inn);
        // Such an organisation counts as skipped, which later makes the exit code 1 even if
        // everything else succeeded.
        if (kind == tax_assignment_plan::PersonKind::Unknown) {
            printLine(QStringLiteral("skip\t%1\tno INN of 10 or 12 digits: legal entity or "
                                     "entrepreneur is not known")
                          .arg(organisation.name));
            ++skipped;
            continue;
        }
        const tax_assignment_plan::Plan plan =
            tax_assignment::prepare(*attachment, catalogue, organisation, kind);
        for (const auto& c : plan.offered)
            printLine(QStringLiteral("%1\t%2\t%3\t%4")
                          .arg(c.ticked ? QStringLiteral("assign") : QStringLiteral("leave"),
                               organisation.name, c.report.name, c.why));
        for (const auto& c : plan.assigned)
            printLine(QStringLiteral("already\t%1\t%2").arg(organisation.name, c.report.name));
        for (const QString& missing : plan.missing)
            printLine(QStringLiteral("missing\t%1\t%2").arg(organisation.name, missing));
        const QList<int> ids = plan.tickedReportIds();
        // A dry run counts the ticked IDs as "would have" assigned. A real run with nothing ticked
        // assigns nothing and adds nothing.
        if (dryRun || ids.isEmpty()) {
            assigned += dryRun ? ids.size() : 0;
            continue;
        }
        try {
            // Counted as assigned only after assignAndGenerate returns without throwing.
            const RunResult part =
                tax_assignment::assignAndGenerate(*attachment, engine, plan, ids);
            assigned += ids.size();
            total.stored += part.stored;
            total.failed += part.failed;
            total.endedEarly = total.endedEarly || part.endedEarly;
            if (!part.lastErrorText.isEmpty())
                total.lastErrorText = part.lastErrorText;
        } catch (const fb::Error& e) {
            print(stderr, QStringLiteral("%1: nothing was assigned: %2\n")
                              .arg(organisation.name, e.message().trimmed()));
            // The error ends only this organisation; the loop goes on, and endedEarly makes the
            // final exit code 1.
            total.endedEarly = true;
        }
    }
    // The prefix turns the same line into "dry run: would have assigned N …".
    printLine(QStringLiteral("%1assigned %2 skipped %3 stored %4 failed %5")
                  .arg(dryRun ? QStringLiteral("dry run: would have ") : QString())
                  .arg(assigned)
                  .arg(skipped)
                  .arg(total.stored)
                  .arg(total.failed));
    if (!total.lastErrorText.isEmpty())
        print(stderr, QStringLiteral("last error: %1\n").arg(total.lastErrorText.trimmed()));
    return total.clean() && skipped == 0 ? kExitOk : kExitRunFailed;
}

} // namespace

// mid(1) drops the command word; nullopt tells the caller the command belongs elsewhere.
std::optional<int> runCatalogueCommand(const QStringList& args) {
    if (args.isEmpty())
        return std::nullopt;
    if (args.first() == QLatin1String("import-reports"))
        return runImportReports(args.mid(1));
    if (args.first() == QLatin1String("assign-by-tax"))
        return runAssignByTax(args.mid(1));
    return std::nullopt;
}
