/*
 * Stores a ConnectionChoice in the settings file. It clears the old [DB] connection keys, sets
 * [DB] LocalDatabase, and fills or blanks [Server], all inside one IniFile::Batch, so they land
 * together in one file replacement.
 */
#include "core/connection_choice.h"

#include "core/ini_file.h"

void writeConnectionChoice(IniFile& ini, const ConnectionChoice& choice) {
    const QString db = QStringLiteral("DB");
    const QString server = QStringLiteral("Server");
    IniFile::Batch batch(ini);
    ini.writeInteger(db, QStringLiteral("Server"), 0);
    ini.writeString(db, QStringLiteral("ServerName"), QString());
    ini.writeInteger(db, QStringLiteral("Protocol"), 0);
    ini.writeString(db, QStringLiteral("DBFile"), QString());
    ini.writeString(db, QStringLiteral("Password"), QString());
    // A server choice empties LocalDatabase, so a later start with a local database opens the
    // program folder's own file and not one chosen earlier.
    ini.writeString(db, QString::fromLatin1(kLocalDatabaseKey),
                    choice.onServer ? QString() : choice.file);
    if (choice.onServer) {
        // Host, database and user are trimmed of surrounding blanks; the port is written as given.
        ini.writeString(server, QStringLiteral("Host"), choice.server.host.trimmed());
        ini.writeInteger(server, QStringLiteral("Port"), choice.server.port);
        ini.writeString(server, QStringLiteral("Database"), choice.server.database.trimmed());
        ini.writeString(server, QStringLiteral("User"), choice.server.user.trimmed());
    } else if (ini.hasSection(server)) {
        // The rest of the section stays as a hint for the next time a server is chosen.
        ini.writeString(server, QStringLiteral("Host"), QString());
    }
    // All the writes above reach the file here, as the single replacement the function promises.
    batch.commit();
}
