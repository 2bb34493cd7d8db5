#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The login of the command-line tools to a database on a server: the user from ISC_USER
// (SYSDBA when unset), the password from ISC_PASSWORD or, failing that, asked on the terminal
// without echo. Nothing is ever written down.
namespace server_login {

// Why there is no login: neither ISC_PASSWORD nor a terminal to ask on.
inline constexpr char kNoPassword[] = "no password: set ISC_PASSWORD or run on a terminal";

QString user();
// Nothing when there is neither ISC_PASSWORD nor a terminal to ask on.
std::optional<QString> password(const QString& user, const QString& where);

// user_name and password; for a database connection (not the service manager, not the creator)
// also lc_ctype and the accountants' role. Nothing when there is no password (kNoPassword).
std::optional<QStringList> params(const QString& where, bool withCharset = true);

} // namespace server_login
