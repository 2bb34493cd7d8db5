#pragma once

#include <QString>

namespace fb {
class Attachment;
}

// Who may use a bureau's shared database: the logins the administrator granted the
// accountants' role, and the administrator himself. A database made before the role existed
// lets every login in, as it always did.
namespace store::seat_rights {

inline constexpr char kRole[] = "SROKO_ACCOUNTANT";

// The connection parameter that asks the server for the role.
QString roleParam();

// The USERS row of the connected login. A database with the role adds the row itself on first
// use; an older one gets it from the program. Throws fb::Error (no rights: isc_no_priv).
int connectedUser(fb::Attachment& attachment);

// False when the database has the role and the connection neither got it nor belongs to an
// administrator (SYSDBA, RDB$ADMIN, the owner of the database). Throws fb::Error.
bool mayUse(fb::Attachment& attachment);

} // namespace store::seat_rights
