#pragma once

#include <QString>
#include <optional>

#include "store/dataset_sql.h"

namespace fb {
class Attachment;
}

namespace store::organizations {

// The organisations list of the main window, alphabetical, with everything the edit dialog
// shows.
DatasetSql list();
// The organisation picker: names and tax systems only.
QString pickerSelect();

// The organisation's name; nothing when there is no such organisation.
std::optional<QString> name(fb::Attachment& attachment, int organisationId);

} // namespace store::organizations
