/*
 * Reads, writes and parses the [Server] section that names a shared Firebird database.
 * readServerSettings() trims each value and brings the port back into range. writeServerSettings()
 * stores all four keys in one batch, so the file gets all of them or none. parseServerDatabase()
 * turns a typed "host/port:path" into settings unless the text names an existing local file.
 */
#include "core/server_settings.h"

#include "core/ini_file.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("Server");

} // namespace

QString ServerSettings::connectString() const {
    // Host "db", port 3051 and database "/d/s.fdb" give "db/3051:/d/s.fdb".
    return QStringLiteral("%1/%2:%3").arg(host.trimmed()).arg(port).arg(database.trimmed());
}

ServerSettings readServerSettings(const IniFile& ini) {
    ServerSettings settings;
    settings.host = ini.readString(kSection, QStringLiteral("Host")).trimmed();
    const int port =
        ini.readInteger(kSection, QStringLiteral("Port"), ServerSettings::kDefaultPort);
    // A stored port of 0 or 70000 falls back to 3050, as does a missing or non-numeric one through
    // readInteger's default.
    settings.port = port >= 1 && port <= 65535 ? port : ServerSettings::kDefaultPort;
    settings.database = ini.readString(kSection, QStringLiteral("Database")).trimmed();
    settings.user = ini.readString(kSection, QStringLiteral("User")).trimmed();
    return settings;
}

void writeServerSettings(IniFile& ini, const ServerSettings& settings) {
    // If any write throws, the Batch destructor drops the collected writes and the file stays as
    // it was.
    IniFile::Batch batch(ini);
    ini.writeString(kSection, QStringLiteral("Host"), settings.host);
    ini.writeInteger(kSection, QStringLiteral("Port"), settings.port);
    ini.writeString(kSection, QStringLiteral("Database"), settings.database);
    ini.writeString(kSection, QStringLiteral("User"), settings.user);
    batch.commit();
}

std::optional<ServerSettings> parseServerDatabase(const QString& text) {
    // An existing local file is never read as a server path, even one shaped like "host:path".
    if (QFileInfo(text).isFile())
        return std::nullopt;
    // A host name or address (IPv6 in brackets), an optional port, a colon, the path.
    static const QRegularExpression form(QStringLiteral(
        "^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9][A-Za-z0-9.\\-]*)(?:/(\\d{1,5}))?:(.+)$"));
    // "[::1]/3051:db" gives host "[::1]" (brackets kept), port 3051 and path "db"; "srv:alias"
    // leaves the port at its default.
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    ServerSettings settings;
    settings.host = m.captured(1);
    if (!m.captured(2).isEmpty()) {
        const int port = m.captured(2).toInt();
        // Five digits pass the pattern, so "99999" is turned away here.
        if (port < 1 || port > 65535)
            return std::nullopt;
        settings.port = port;
    }
    settings.database = m.captured(3);
    return settings;
}
