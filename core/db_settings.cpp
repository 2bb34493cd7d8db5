/*
 * Reads and writes section [DB] of the settings file. It joins the stored ServerName, Protocol and
 * DBFile into a Firebird connection string, and resets those connection keys for the reconnect
 * command. It also keeps the day of the last update reminder as dd.MM.yyyy text and checks that
 * text's shape when it is read back.
 */
#include "core/db_settings.h"

#include "core/connection_choice.h"

#include "core/ini_file.h"

#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("DB");

} // namespace

QString serviceConnectString(const QString& serverName, int protocol, const QString& dbFile) {
    if (dbFile.isEmpty())
        return {};
    // The cast and mask keep only the low byte: 256 acts as 0 (TCP/IP), 257 as 1, and -1 becomes
    // 255, which falls to the default and gives the file alone.
    switch (static_cast<unsigned>(protocol) & 0xFFu) {
    case 0:
        return serverName + u':' + dbFile;
    case 1:
        return QStringLiteral("\\\\") + serverName + u'\\' + dbFile;
    case 2:
        return serverName + u'@' + dbFile;
    default:
        return dbFile;
    }
}

DbSettings readDbSettings(const IniFile& ini, const QDate& today) {
    DbSettings settings;
    const QString serverName = ini.readString(kSection, QStringLiteral("ServerName"));
    // A missing Protocol reads as -1, whose low byte 255 selects no protocol, so the connect
    // string is DBFile by itself.
    const int protocol = ini.readInteger(kSection, QStringLiteral("Protocol"), -1);
    const QString dbFile = ini.readString(kSection, QStringLiteral("DBFile"));
    settings.serviceConnectString = serviceConnectString(serverName, protocol, dbFile);
    settings.localDatabase = ini.readString(kSection, QString::fromLatin1(kLocalDatabaseKey));
    settings.lastUpdateDate = ini.readString(kSection, QStringLiteral("LastUpdate"));
    // Callers always get a date text: an empty or missing LastUpdate becomes today's date in the
    // dd.MM.yyyy format.
    if (settings.lastUpdateDate.isEmpty())
        settings.lastUpdateDate = formatLastUpdate(today);
    return settings;
}

void clearConnectionKeys(IniFile& ini) {
    // The five resets are gathered in one batch and reach the file together at commit.
    IniFile::Batch batch(ini);
    ini.writeInteger(kSection, QStringLiteral("Server"), 0);
    ini.writeString(kSection, QStringLiteral("ServerName"), QString());
    ini.writeInteger(kSection, QStringLiteral("Protocol"), 0);
    ini.writeString(kSection, QStringLiteral("DBFile"), QString());
    ini.writeString(kSection, QStringLiteral("Password"), QString());
    batch.commit();
}

void writeLastUpdate(IniFile& ini, const QDate& day) {
    ini.writeString(kSection, QStringLiteral("LastUpdate"), formatLastUpdate(day));
}

QString formatLastUpdate(const QDate& day) {
    return day.toString(QLatin1String(kLastUpdateFormat));
}

std::optional<QDate> parseLastUpdate(const QString& text) {
    // QDate::fromString alone would also take signs and odd digit counts; insist on the shape.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The captures are day, month and year in that order, while QDate takes year, month and day; a
    // day 31 in month 2 passes the shape check, but QDate rejects it and the result is nullopt.
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(),
                     match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}
