#pragma once

#include <QList>

namespace fb {
class Attachment;
}

// The assignments of one organisation as plain keys, and assigning several reports at once.
namespace store::assignments {

// The reports assigned to the organisation, switched on or not. Throws fb::Error.
QList<int> assignedReportIds(fb::Attachment& attachment, int organisationId);

// Assigns the reports to the organisation, switched on, in one transaction: all or none (a
// report assigned meanwhile by someone else makes the database refuse the lot). Throws
// fb::Error.
void assignSwitchedOn(fb::Attachment& attachment, int organisationId, const QList<int>& reportIds);

} // namespace store::assignments
