/*
 * Reads the current holiday rows, plans the year against them with holiday_plan::plan, and applies
 * a plan by replacing its removed rows, given by id, with its added rows.
 */
#include "calendar/calendar_import.h"

#include "store/holidays.h"

namespace calendar_import {

holiday_plan::Plan prepare(fb::Attachment& attachment, const production_calendar::Year& year) {
    return holiday_plan::plan(year, store::holidays::readAll(attachment));
}

void apply(fb::Attachment& attachment, const holiday_plan::Plan& plan) {
    QList<int> removeIds;
    for (const store::holidays::Record& row : plan.removed)
        removeIds.append(row.id);
    store::holidays::replaceRows(attachment, removeIds, plan.added);
}

} // namespace calendar_import
