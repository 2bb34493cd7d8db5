/*
 * Assigns reports to one organisation from the shipped catalogue, with no file choice. The flow
 * reads the catalogue, the reports directory and the organisation's assigned report IDs, and shows
 * them in a preview where the user picks reports. The chosen IDs and the preview's plan go to
 * tax_assignment::assignAndGenerate, which records the assignments and generates schedules. A read
 * or write error shows a message and returns false. Cancelling or choosing nothing also returns
 * false and writes nothing. On success the generation result is always shown.
 */
#include "books/tax_assignment.h"

#include "books/books_environment.h"
#include "books/report_catalogue_import.h"
#include "books/run_messages.h"
#include "books/tax_assignment_form.h"
#include "catalogue/tax_assignment.h"
#include "fb/error.h"
#include "schedule/schedule_engine.h"
#include "store/assignment_records.h"
#include "widgets/dialogs.h"

namespace tax_assignment_flow {

bool assignByTax(BooksEnvironment& env, const store::organizations::Record& organisation,
                 QWidget* owner) {
    const QString caption = QString::fromUtf8(kCaption);
    const QString path = report_catalogue_flow::shippedCataloguePath(env);
    report_catalogue::Catalogue catalogue;
    QList<store::reports::Record> directory;
    QList<int> assigned;
    try {
        catalogue = report_catalogue::readFile(path);
        directory = store::reports::readAll(env.attachment);
        // The current assignments go to the preview alongside the catalogue.
        assigned = store::assignments::assignedReportIds(env.attachment, organisation.id);
    } catch (const report_catalogue::FileError& e) {
        env.dialogs.error(
            owner,
            QStringLiteral("Перечень отчётностей %1 не читается:\n%2").arg(path, e.message()),
            caption);
        return false;
    } catch (const fb::Error& e) {
        env.dialogs.error(owner, e.displayText().trimmed(), caption);
        return false;
    }
    TTaxAssignmentForm preview(catalogue, organisation, directory, assigned, owner);
    if (env.dialogs.exec(preview) != QDialog::Accepted)
        return false;
    const QList<int> chosen = preview.chosenReportIds();
    // An accepted preview with nothing ticked counts as no change, and the database is not
    // touched.
    if (chosen.isEmpty())
        return false;
    RunResult result;
    try {
        result =
            tax_assignment::assignAndGenerate(env.attachment, env.engine, preview.plan(), chosen);
    } catch (const fb::Error& e) {
        env.dialogs.error(owner,
                          QStringLiteral("Отчётности не назначены: база данных не приняла "
                                         "изменения, ничего не изменено.\n") +
                              e.message().trimmed(),
                          caption);
        return false;
    }
    // The result is reported even after a clean run, unlike the catalogue import, which stays
    // silent then.
    env.dialogs.message(run_messages::generationDone(result, owner));
    return true;
}

} // namespace tax_assignment_flow
