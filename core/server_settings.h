#pragma once

#include <QString>

#include <optional>

class IniFile;

// Where a bureau's shared database lives: a Firebird server on the network. Section [Server] of
// the settings file; without it (or with an empty Host) the program uses its own local file.
// The password is never stored: the program asks for it at each start.
struct ServerSettings {
    static constexpr int kDefaultPort = 3050;

    QString host;
    int port = kDefaultPort;
    QString database; // the path (or alias) of the database on the server
    QString user;

    bool isSet() const { return !host.trimmed().isEmpty(); }
    // "host/port:database", the form the Firebird client connects with.
    QString connectString() const;
};

// Host, Port, Database and User of section [Server]. A Port that is not a number in 1..65535
// gives the default port.
ServerSettings readServerSettings(const IniFile& ini);
void writeServerSettings(IniFile& ini, const ServerSettings& settings);

// A database named as "host/port:path" or "host:path" (a server), or nothing for a local file
// path. A path that exists as a local file is always local.
std::optional<ServerSettings> parseServerDatabase(const QString& text);
