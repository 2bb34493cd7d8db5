#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// The login of the command-line tools to a database on a server: the user from ISC_USER
// (SYSDBA when unset), the password from ISC_PASSWORD or, failing that, asked on the terminal
// without echo. Nothing is ever written down.
namespace server_login {

class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString user();
// Throws Refused when there is neither ISC_PASSWORD nor a terminal to ask on.
QString password(const QString& user, const QString& where);

// user_name and password; for a database connection (not the service manager, not the creator)
// also lc_ctype and the accountants' role.
QStringList params(const QString& where, bool withCharset = true);

} // namespace server_login
