#pragma once

#include "catalogue/report_import_plan.h"

namespace fb {
class Attachment;
}

// A catalogue put into the reports directory of a database.
namespace report_catalogue_import {

// The plan against the directory as the database holds it now. Throws fb::Error.
report_import_plan::Plan prepare(fb::Attachment& attachment,
                                 const report_catalogue::Catalogue& catalogue, int reportingYear);

// Carries the plan out in one transaction. Returns the keys of the reports whose terms changed
// (their schedule is due to be generated again). Throws fb::Error; then nothing was changed.
QList<int> apply(fb::Attachment& attachment, const report_catalogue::Catalogue& catalogue,
                 const report_import_plan::Plan& plan);

} // namespace report_catalogue_import
