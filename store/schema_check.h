#pragma once

#include <QStringList>

namespace fb {
class Attachment;
}

namespace store {

// The tables of the program's schema that the database lacks; empty for a database of ours.
// Tells a database of another program from ours before any statement of ours meets a raw
// "Table unknown". Throws fb::Error.
QStringList missingScheduleTables(fb::Attachment& attachment);

} // namespace store
