#pragma once

#include "catalogue/report_catalogue.h"
#include "catalogue/report_terms.h"
#include "store/report_records.h"

#include <QList>
#include <QStringList>

// What loading a catalogue does to the reports directory for one reporting year. Reports are
// matched by name, as the directory keeps names unique (letter case and runs of blanks aside);
// reports of the user's own that the catalogue does not name are not touched.
namespace report_import_plan {

struct Addition {
    report_catalogue::Entry entry;
    report_terms::Terms terms;
};

struct TermsChange {
    report_catalogue::Entry entry;
    store::reports::Record report;
    report_terms::Terms terms; // the new ones
};

// A catalogue entry the directory already has with these terms, or one that is left as it is
// for a reason (archived, another periodicity).
struct Kept {
    report_catalogue::Entry entry;
    store::reports::Record report;
    QString reason; // empty: the terms are the same
};

struct Plan {
    int year = 0; // the reporting year the year-end terms are counted for
    QList<Addition> added;
    QList<TermsChange> changed;
    QList<Kept> kept;
    QStringList notes; // terms cut to the directory's limit

    bool changesNothing() const { return added.isEmpty() && changed.isEmpty(); }
};

// The name as the directory stores and compares it.
QString nameKey(const QString& name);

Plan plan(const report_catalogue::Catalogue& catalogue, int reportingYear,
          const QList<store::reports::Record>& directory);

// "Declared by: <law, article>. <note>" — the comment a new report gets.
QString commentOf(const report_catalogue::Catalogue& catalogue,
                  const report_catalogue::Entry& entry);

// The directory's terms of a row, NULL special term as not set.
report_terms::Terms storedTerms(const store::reports::Record& report);

} // namespace report_import_plan
