#pragma once

#include "core/server_settings.h"

#include <QString>

class IniFile;

// Which database the program opens at its next start, as the reconnect command chose it: a
// database file on this computer or a database on a Firebird server.
struct ConnectionChoice {
    bool onServer = false;
    QString file;          // the local file (absolute path), when not on a server
    ServerSettings server; // host, port, path and user, when on a server
    QString password;      // for the check only: never stored

    // What the Firebird client is given to open it.
    QString connectString() const { return onServer ? server.connectString() : file; }
};

// The key of section [DB] that names a local database file other than the program folder's
// Base/Sroko.fdb; empty or missing: that file.
inline constexpr char kLocalDatabaseKey[] = "LocalDatabase";

// Writes the choice in one file replacement: the old connection keys of [DB] are cleared (as
// the reconnect command always did), the local file goes to [DB] LocalDatabase, the server to
// [Server] (an empty Host for a local file). Throws IniError; then the file is unchanged.
void writeConnectionChoice(IniFile& ini, const ConnectionChoice& choice);
