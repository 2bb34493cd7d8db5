#pragma once

#include "calendar/holiday_plan.h"

namespace fb {
class Attachment;
}

// The production calendar of one year put into the holidays directory of a database.
namespace calendar_import {

// The plan against the directory as the database holds it now. Throws fb::Error.
holiday_plan::Plan prepare(fb::Attachment& attachment, const production_calendar::Year& year);

// Carries the plan out in one transaction. Throws fb::Error; then nothing was changed.
void apply(fb::Attachment& attachment, const holiday_plan::Plan& plan);

} // namespace calendar_import
