/*
 * Matches catalogue entries to directory rows by a normalised name and sorts each entry into
 * added, changed or kept for one reporting year. plan computes each entry's terms through
 * report_terms and compares them with storedTerms of the matching row. Where a year-end term was
 * cut to the directory's limit, plan adds a note. commentOf gives the text that a newly added
 * report carries.
 */
#include "catalogue/report_import_plan.h"

#include <QHash>

namespace report_import_plan {

// simplified trims the ends and collapses inner runs of whitespace to one space, and toUpper drops
// letter case, so "  ндс   декларация" and "НДС ДЕКЛАРАЦИЯ" give the same key.
QString nameKey(const QString& name) {
    return name.simplified().toUpper();
}

report_terms::Terms storedTerms(const store::reports::Record& report) {
    report_terms::Terms terms;
    terms.dayAction = report.dayAction.toInt();
    // A NULL or invalid special term is read as kNotSet, so it compares equal to the terms of an
    // entry that has no year-end term.
    terms.dayAction12 = report.dayAction12.isNull() || !report.dayAction12.isValid()
                            ? report_terms::kNotSet
                            : report.dayAction12.toInt();
    return terms;
}

Plan plan(const report_catalogue::Catalogue& catalogue, int reportingYear,
          const QList<store::reports::Record>& directory) {
    Plan result;
    result.year = reportingYear;
    QHash<QString, store::reports::Record> byName;
    // If two rows share a key, the later one wins, because insert replaces the earlier value.
    for (const store::reports::Record& report : directory)
        byName.insert(nameKey(report.name), report);

    for (const report_catalogue::Entry& entry : catalogue.entries) {
        const report_terms::Terms terms = report_terms::termsFor(entry, reportingYear);
        // shortened is set only when entry.yearEnd holds a value, so dereferencing it in the note
        // is valid.
        if (terms.shortened)
            result.notes.append(
                QStringLiteral("«%1»: срок %2 после %3 года — %4 дн., а справочник держит не "
                               "более %5; срок будет на день раньше (%6).")
                    .arg(entry.name, report_catalogue::dayText(*entry.yearEnd))
                    .arg(reportingYear)
                    .arg(report_terms::yearEndDays(*entry.yearEnd, reportingYear))
                    .arg(report_catalogue::kMaxDays)
                    .arg(terms.yearEndDate.toString(QStringLiteral("dd.MM.yyyy"))));
        const auto found = byName.constFind(nameKey(entry.name));
        if (found == byName.constEnd()) {
            result.added.append({entry, terms});
            continue;
        }
        const store::reports::Record& report = *found;
        // The order matters. An archived row is kept whatever its periodicity or terms.
        // Periodicity is checked before terms, so a row with another cycle, or a NULL cycling, is
        // never changed.
        if (report.archived()) {
            result.kept.append({entry, report, QStringLiteral("в архиве — не изменяется")});
        } else if (report.cycling.isNull() || report.cycling.toInt() != entry.cycling) {
            result.kept.append(
                {entry, report,
                 QStringLiteral("в справочнике периодичность «%1», в перечне «%2» — не "
                                "изменяется")
                     .arg(report_catalogue::cyclingText(report.cycling.toInt()),
                          report_catalogue::cyclingText(entry.cycling))});
        } else if (storedTerms(report) == terms) {
            result.kept.append({entry, report, QString()});
        } else {
            result.changed.append({entry, report, terms});
        }
    }
    return result;
}

QString commentOf(const report_catalogue::Catalogue& catalogue,
                  const report_catalogue::Entry& entry) {
    QString text = QStringLiteral("Основание: %1. Действует с %2.")
                       .arg(entry.basis(), entry.since.toString(QStringLiteral("dd.MM.yyyy")));
    if (!entry.note.isEmpty())
        text += QLatin1Char('\n') + entry.note;
    text += QStringLiteral("\nИз перечня отчётностей %1 от %2 (код %3).")
                .arg(catalogue.version, catalogue.date.toString(QStringLiteral("dd.MM.yyyy")),
                     entry.code);
    return text;
}

} // namespace report_import_plan
