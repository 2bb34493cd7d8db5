#pragma once

#include "catalogue/tax_assignment_plan.h"

class ScheduleEngine;
struct RunResult;

namespace fb {
class Attachment;
}

// The reports an organisation files by its tax systems, assigned and switched on.
namespace tax_assignment {

// The plan against the database as it is now. Throws fb::Error.
tax_assignment_plan::Plan prepare(fb::Attachment& attachment,
                                  const report_catalogue::Catalogue& catalogue,
                                  const store::organizations::Record& organisation,
                                  tax_assignment_plan::PersonKind kind);

// Assigns and switches on exactly the reports given (from the plan the user saw) in one
// transaction, then generates their schedule for the organisation. Throws fb::Error when the
// assignments could not be stored; then nothing was changed and nothing generated.
RunResult assignAndGenerate(fb::Attachment& attachment, ScheduleEngine& engine,
                            const tax_assignment_plan::Plan& plan, const QList<int>& reportIds);

} // namespace tax_assignment
