/*
 * Turns a catalogue into changes to a database's reports directory in two steps. prepare reads
 * every directory row and builds the plan, and apply writes that plan through the store in a
 * single call. The caller can show the plan between the steps, and apply itself does not read the
 * directory again.
 */
#include "catalogue/report_catalogue_import.h"

namespace report_catalogue_import {

report_import_plan::Plan prepare(fb::Attachment& attachment,
                                 const report_catalogue::Catalogue& catalogue, int reportingYear) {
    return report_import_plan::plan(catalogue, reportingYear, store::reports::readAll(attachment));
}

QList<int> apply(fb::Attachment& attachment, const report_catalogue::Catalogue& catalogue,
                 const report_import_plan::Plan& plan) {
    QList<store::reports::NewReport> add;
    for (const report_import_plan::Addition& addition : plan.added) {
        store::reports::NewReport report;
        report.name = addition.entry.name;
        report.cycling = addition.entry.cycling;
        report.dayAction = addition.terms.dayAction;
        report.dayAction12 = addition.terms.dayAction12;
        report.dayWarning = addition.entry.warning;
        // The comment includes the catalogue's version and date, so apply must get the same
        // catalogue the plan was made from.
        report.comments = report_import_plan::commentOf(catalogue, addition.entry);
        add.append(report);
    }
    QList<store::reports::TermsChange> change;
    QList<int> changedIds;
    for (const report_import_plan::TermsChange& terms : plan.changed) {
        change.append({terms.report.id, terms.report.name, terms.report.dayAction,
                       terms.report.dayAction12, terms.terms.dayAction, terms.terms.dayAction12});
        // The returned keys follow the plan's order of changed reports.
        changedIds.append(terms.report.id);
    }
    store::reports::loadCatalogue(attachment, add, change);
    return changedIds;
}

} // namespace report_catalogue_import
