#pragma once

#include <QString>

namespace fb {
class Attachment;
}

// Backup, restore and repair of a database on a server are the administrator's: the engine
// lets only SYSDBA and the database's owner do them. A seat is told so in one sentence before
// anything starts, instead of the engine's refusal halfway through.
namespace service_rights {

enum class Verdict { Administrator, Seat, Unknown };

// Asked over the program's open connection; Unknown when it cannot tell (no connection, a
// failed read), and then the engine decides.
Verdict administrator(fb::Attachment& attachment);

QString seatRefusalText();

} // namespace service_rights
