#pragma once

#include <QString>

namespace fb {
class Attachment;
}

// The users who mark reports as submitted. On a local database everybody is user 1; on a
// server each accountant's login has a row of its own, so "Кто сдал отчёт" names the seat.
namespace store::users {

inline constexpr int kLocalUserId = 1;

// The ID of the row whose LOGIN is the connection's user, added (with the login as its first
// name) when the user connects for the first time. Throws fb::Error.
int ensureConnectedUser(fb::Attachment& attachment);

// LOGIN || ' ( ' || FIO || ' )', as the lists show who submitted.
QString shownName(fb::Attachment& attachment, int userId);
QString fullName(fb::Attachment& attachment, int userId);
void setFullName(fb::Attachment& attachment, int userId, const QString& fio);

// The engine's number of this connection (CURRENT_CONNECTION).
qint64 connectionId(fb::Attachment& attachment);

} // namespace store::users
