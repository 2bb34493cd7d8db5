// sroko-createdb PATH [--demo]: creates a new Sroko database file from the built-in schema,
// locally or, for "host/port:path", through a Firebird server.
#include "core/server_settings.h"
#include "fb/error.h"
#include "server_login.h"
#include "store/database_creator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {
// Writes to stderr followed by a line break, as UTF-8.
void printErr(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}
} // namespace

// Returns 0 on success or help, 2 on wrong use, and 1 when no password was available or creation
// failed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Every "--demo" is removed wherever it stands, so repeats are accepted; exactly one argument
    // must remain, the path.
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    // A leading dash is refused so that a mistyped option is never taken as a file name.
    if (args.contains(QStringLiteral("--help")) || args.size() != 1 ||
        args.first().startsWith(QLatin1Char('-'))) {
        printErr(QStringLiteral("Usage: sroko-createdb PATH [--demo]\n"
                                "Creates a new database file at PATH (it must not exist yet);\n"
                                "--demo also loads demo organisations, reports and holidays.\n"
                                "PATH host/port:/srv/sroko.fdb creates it through a Firebird\n"
                                "server as ISC_USER (default SYSDBA) with ISC_PASSWORD (asked\n"
                                "when unset)."));
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const std::optional<ServerSettings> server = parseServerDatabase(args.first());
    // A local path needs no login and gets an empty list; for a server the result is empty when no
    // password could be had.
    const std::optional<QStringList> login =
        server ? server_login::params(server->host, false) : QStringList();
    if (!login) {
        printErr(
            QStringLiteral("sroko-createdb: %1").arg(QLatin1String(server_login::kNoPassword)));
        return 1;
    }
    try {
        // The path is passed as given, so createDatabase decides between a local file and a server
        // from its form.
        database_creator::createDatabase(args.first(), demo, {}, *login);
    } catch (const fb::Error& e) {
        printErr(QStringLiteral("sroko-createdb: the database engine refused: %1")
                     .arg(e.displayText().trimmed()));
        return 1;
    } catch (const std::exception& e) {
        printErr(QStringLiteral("sroko-createdb: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    // Success goes to stdout, while usage and errors go to stderr.
    std::printf("created %s%s\n", args.first().toUtf8().constData(), demo ? " with demo data" : "");
    return 0;
}
