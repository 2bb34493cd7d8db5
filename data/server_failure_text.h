#pragma once

#include <QString>

struct ServerSettings;
namespace fb {
class Error;
}

// What to tell the user when the shared database's server cannot be used: a wrong password, an
// unknown host, a refused port, a database the server does not have. The engine's own words
// follow on a line of their own.
QString serverFailureText(const fb::Error& error, const ServerSettings& server);
