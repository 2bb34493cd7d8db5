/*
 * Assigns chosen reports to an organisation and then generates their schedules. prepare combines
 * the reports directory with the organisation's current assignments into a plan. assignAndGenerate
 * first stores the user's selection, then runs the schedule engine for each selected offered
 * candidate and sums the results.
 */
#include "catalogue/tax_assignment.h"

#include "fb/error.h"
#include "schedule/periods.h"
#include "schedule/schedule_engine.h"
#include "store/assignment_records.h"

namespace tax_assignment {

tax_assignment_plan::Plan prepare(fb::Attachment& attachment,
                                  const report_catalogue::Catalogue& catalogue,
                                  const store::organizations::Record& organisation,
                                  tax_assignment_plan::PersonKind kind) {
    return tax_assignment_plan::plan(
        catalogue, organisation, kind, store::reports::readAll(attachment),
        store::assignments::assignedReportIds(attachment, organisation.id));
}

RunResult assignAndGenerate(fb::Attachment& attachment, ScheduleEngine& engine,
                            const tax_assignment_plan::Plan& plan, const QList<int>& reportIds) {
    store::assignments::assignSwitchedOn(attachment, plan.organisation.id, reportIds);
    RunResult total;
    for (const tax_assignment_plan::Candidate& candidate : plan.offered) {
        // Only offered candidates are generated. A key in reportIds that is not among them is
        // still assigned but gets no schedule here.
        if (!reportIds.contains(candidate.report.id))
            continue;
        RunResult part;
        try {
            part = engine.CreateBuhHistory(candidate.report.id, plan.organisation.id,
                                           candidate.report.cycling.toInt(),
                                           candidate.report.dayAction.toInt(),
                                           dayAction12FromDb(candidate.report.dayAction12));
        } catch (const fb::Error& e) {
            // The assignments are stored; the run says what it could not generate.
            total.endedEarly = true;
            total.lastErrorText = e.displayText();
            break;
        }
        // Counts add up across reports, and the last non-empty error text is the one kept.
        total.stored += part.stored;
        total.changed += part.changed;
        total.failed += part.failed;
        if (!part.lastErrorText.isEmpty())
            total.lastErrorText = part.lastErrorText;
        total.endedEarly = total.endedEarly || part.endedEarly;
    }
    return total;
}

} // namespace tax_assignment
