/*
 * Turns a connection failure to the shared database into a message for the user, choosing the text
 * by the first engine error code that matches and naming the host, port, database or user it
 * concerns. The checks run from the most specific cause (a rejected login) to a general failure to
 * connect. Except for a missing privilege, the engine's own trimmed text follows after a blank
 * line when it is not empty.
 */
#include "data/server_failure_text.h"

#include "core/server_settings.h"
#include "fb/error.h"
#include "store/seat_rights.h"

#include <ibase.h>

QString serverFailureText(const fb::Error& error, const ServerSettings& server) {
    const QString& user = server.user;
    QString text;
    // A rejected login is tested first, so it wins when the error also carries a network code.
    if (error.hasCode(isc_login)) {
        text = QStringLiteral("Сервер «%1» не принял имя пользователя «%2» и пароль. Проверьте "
                              "пароль (регистр букв и раскладку клавиатуры) или обратитесь к "
                              "администратору сервера.")
                   .arg(server.host, user);
    } else if (error.hasCode(isc_net_lookup_err) || error.hasCode(isc_host_unknown)) {
        // The name did not resolve, so the message points at Host and the network.
        text = QStringLiteral("Сервер «%1» не найден в сети. Проверьте имя сервера (Host в "
                              "разделе [Server] файла Sroko.ini) и подключение к сети.")
                   .arg(server.host);
    } else if (error.hasCode(isc_net_connect_err)) {
        // The host was found but refused the port, so the message names the port and points at
        // Port.
        text = QStringLiteral("Сервер «%1» не отвечает на порту %2: сервер Firebird не запущен, "
                              "порт закрыт или указан неверно (Port в разделе [Server] файла "
                              "Sroko.ini).")
                   .arg(server.host)
                   .arg(server.port);
    } else if (error.hasCode(isc_network_error) || error.isConnectionLost()) {
        // A connection that broke or never settled also covers errors the error object reports as
        // a lost connection.
        text = QStringLiteral("Связь с сервером «%1» (порт %2) прервалась или не установилась.")
                   .arg(server.host)
                   .arg(server.port);
    } else if (error.hasCode(isc_io_error) || error.hasCode(isc_io_open_err)) {
        // The server answered but could not open the file, so Database is the likely cause.
        text = QStringLiteral("На сервере «%1» не удалось открыть базу данных «%2». Проверьте путь "
                              "(Database в разделе [Server] файла Sroko.ini).")
                   .arg(server.host, server.database);
    } else if (error.hasCode(isc_no_priv)) {
        // The engine would name the first table it refused, which tells the user nothing.
        return QStringLiteral("У пользователя «%1» нет доступа к базе «%2». Попросите "
                              "администратора выдать роль %3.")
            .arg(user, server.connectString(), QLatin1String(store::seat_rights::kRole));
    } else {
        // Any other code gets this general message, still followed by the engine's text.
        text = QStringLiteral("Не удалось подключиться к базе данных «%1» на сервере «%2».")
                   .arg(server.database, server.host);
    }
    const QString engine = error.displayText();
    // Engine text of only spaces adds nothing, so the message then ends with the chosen sentence.
    if (!engine.trimmed().isEmpty())
        text += QStringLiteral("\n\nОтвет сервера: ") + engine.trimmed();
    return text;
}
