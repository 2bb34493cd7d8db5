/*
 * Provides the helpers every sroko-cli command shares. Output goes out as UTF-8 bytes, database
 * text is escaped for display, and Windows-1251 is enforced on input. The database is opened as a
 * local file or on a server, then checked for the schedule tables and, on a server, the user's
 * access. scheduleStatement turns --from, --to, --report, --org and --status into the schedule
 * list's filter and statement. Every refusal is thrown as Failure, with exit code 2 for bad input.
 */
#include "cli_common.h"

#include "core/server_settings.h"
#include "server_login.h"

#include "core/win1251.h"
#include "fb/attachment.h"
#include "fb/error.h"
#include "status/schedule_filter.h"
#include "store/database_creator.h"
#include "store/schema_check.h"
#include "store/seat_rights.h"

#include <QFileInfo>

namespace cli {

const char kExitCodesUsage[] =
    "Exit codes:\n"
    "  0  done\n"
    "  1  the engine refused the work, or the run reported failures or damage\n"
    "  2  bad input: arguments, files, text outside Windows-1251, a file that is no\n"
    "     database of this program, an output that would overwrite an input\n"
    "  3  the check could not be made (missing rights, a service that is not there)\n";

// Example: "a\tb" becomes "a\\tb", and ESC (0x1B) becomes "\\x1b". C1 controls 0x7F–0x9F are
// escaped in two lowercase hex digits as well.
QString shown(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void requireWin1251(const QString& option, const QString& text) {
    // Only the first character that Windows-1251 cannot hold is named, with the option it came in.
    if (const std::optional<QString> offending = win1251::firstOutside(text))
        throw Failure{kExitUsage,
                      QStringLiteral("%1: символ «%2» нельзя сохранить в базе данных (кодировка "
                                     "Windows-1251); уберите его из текста.")
                          .arg(option, *offending)};
}

void print(std::FILE* stream, const QString& text) {
    // Always UTF-8, whatever the console locale; the bytes go to the stream with fwrite,
    // unconverted.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

void printLine(const QString& text) {
    print(stdout, text + QLatin1Char('\n'));
}

QString isoDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

std::unique_ptr<fb::Attachment> openDatabase(const Options& options) {
    return openDatabaseAt(options.requiredText(QStringLiteral("--db")));
}

std::unique_ptr<fb::Attachment> openDatabaseAt(const QString& path) {
    // "host/port:path" is a database on a server; anything else a local file.
    const std::optional<ServerSettings> server = parseServerDatabase(path);
    // Only a local path is checked for existence here; a server path is first tried by attach.
    if (!server && !QFileInfo(path).isFile())
        throw Failure{kExitUsage, QStringLiteral("database not found: %1").arg(path)};
    // The local connection parameters are replaced entirely by the server login. With no stored
    // password for the host, the command stops with exit 2.
    QStringList params = database_creator::connectionParams();
    if (server) {
        const std::optional<QStringList> login = server_login::params(server->host);
        if (!login)
            throw Failure{kExitUsage, QString::fromLatin1(server_login::kNoPassword)};
        params = *login;
    }
    auto attachment = std::make_unique<fb::Attachment>();
    QStringList missing;
    try {
        // A local path is made absolute before attaching; a server path is passed exactly as
        // given.
        attachment->attach(server ? path : QFileInfo(path).absoluteFilePath(), params);
        // Inside the try, so an engine error from the table check also becomes "cannot open the
        // database".
        missing = store::missingScheduleTables(*attachment);
    } catch (const fb::Error& e) {
        throw Failure{
            kExitUsage,
            QStringLiteral("cannot open the database %1: %2").arg(path, e.displayText().trimmed())};
    }
    // A database that attaches but lacks the schedule tables is refused, with the missing tables
    // named.
    if (!missing.isEmpty())
        throw Failure{kExitUsage,
                      QStringLiteral("«%1» — не база данных программы «Сроковед»: в ней нет "
                                     "таблиц %2.")
                          .arg(path, missing.join(QStringLiteral(", ")))};
    // Said plainly, instead of the first table the engine refuses.
    if (server && !store::seat_rights::mayUse(*attachment))
        throw Failure{
            kExitUsage,
            QStringLiteral("user %1 has no access to the database %2: ask the "
                           "administrator to grant the role %3")
                .arg(server_login::user(), path, QLatin1String(store::seat_rights::kRole))};
    return attachment;
}

const QList<std::pair<BuhEntryStatus, const char*>>& statusNames() {
    // The names are the ones --status accepts and statusName prints; the list order is the order
    // in which all statuses are inserted when --status is absent.
    static const QList<std::pair<BuhEntryStatus, const char*>> names{
        {BuhEntryStatus::NeSdan, "NeSdan"},
        {BuhEntryStatus::Warning, "Warning"},
        {BuhEntryStatus::AlarmNeSdan, "AlarmNeSdan"},
        {BuhEntryStatus::Sdan, "Sdan"},
        {BuhEntryStatus::AlarmSdan, "AlarmSdan"},
        {BuhEntryStatus::AlarmPodozrenue, "AlarmPodozrenue"}};
    return names;
}

// Returns an empty string both for nullopt and for a status not in the list.
QString statusName(std::optional<BuhEntryStatus> status) {
    for (const auto& [member, name] : statusNames()) {
        if (status && member == *status)
            return QString::fromLatin1(name);
    }
    return QString();
}

namespace {

std::pair<int, int> yearMonth(const Options& options, const QString& name, int year, int month) {
    const std::optional<QString> value = options.text(name);
    if (!value)
        return {year, month};
    // "-01" is appended so that a month can be parsed as a date: "2024-02" parses, while "2024-13"
    // or "2024-2" does not and gives exit 2.
    const QDate date =
        QDate::fromString(*value + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw Failure{kExitUsage,
                      QStringLiteral("%1 needs a month YYYY-MM, not \"%2\"").arg(name, *value)};
    return {date.year(), date.month()};
}

} // namespace

store::ScheduleStatement scheduleStatement(const Options& options, bool allDates,
                                           const QDate& today, store::ScheduleFilter* filterOut,
                                           QSet<BuhEntryStatus>* statusesOut) {
    store::ScheduleFilter filter;
    filter.allDates = allDates;
    // Refused even though the period would be ignored, so a contradictory command line does not
    // pass silently.
    if (allDates &&
        (options.text(QStringLiteral("--from")) || options.text(QStringLiteral("--to"))))
        throw Failure{kExitUsage, QStringLiteral("--all-dates goes without --from and --to")};
    // Without --from and --to, the period runs from January to December of today's year.
    std::tie(filter.beginYear, filter.beginMonth) =
        yearMonth(options, QStringLiteral("--from"), today.year(), 1);
    std::tie(filter.endYear, filter.endMonth) =
        yearMonth(options, QStringLiteral("--to"), today.year(), 12);
    // -1 stands for no report filter.
    filter.reportId = options.integer(QStringLiteral("--report")).value_or(-1);
    if (const std::optional<int> org = options.integer(QStringLiteral("--org"))) {
        filter.oneOrganisation = true;
        filter.organisationId = *org;
    }
    QSet<BuhEntryStatus> statuses;
    if (const std::optional<QString> list = options.text(QStringLiteral("--status"))) {
        // Empty items are skipped and each item is trimmed, so "NeSdan, Sdan," selects two
        // statuses. An unknown name gives exit 2.
        for (const QString& item : list->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool known = false;
            for (const auto& [member, name] : statusNames()) {
                if (item.trimmed() == QLatin1String(name)) {
                    statuses.insert(member);
                    known = true;
                }
            }
            if (!known)
                throw Failure{kExitUsage, QStringLiteral("unknown status \"%1\"").arg(item)};
        }
    } else {
        for (const auto& entry : statusNames())
            statuses.insert(entry.first);
    }
    setFilterStatuses(filter, statuses);
    // The filter and statuses are handed out before the build, so callers get what was parsed even
    // though a build error still throws below.
    if (filterOut)
        *filterOut = filter;
    if (statusesOut)
        *statusesOut = statuses;
    const store::ScheduleBuild build = store::buildScheduleStatement(filter, today);
    // Each builder error becomes a usage failure. TooLong breaks out of the switch to the throw
    // after it.
    switch (build.error) {
    case store::ScheduleFilterError::None:
        return build.statement;
    case store::ScheduleFilterError::NoStatus:
        throw Failure{kExitUsage, QStringLiteral("--status needs at least one status")};
    case store::ScheduleFilterError::NoOrganisation:
        throw Failure{kExitUsage, QStringLiteral("--org needs an organisation ID")};
    case store::ScheduleFilterError::BeginAfterEnd:
        throw Failure{kExitUsage, QStringLiteral("the period begins after it ends")};
    case store::ScheduleFilterError::TooLong:
        break;
    }
    throw Failure{kExitUsage, QStringLiteral("the statement is too long for the engine")};
}

} // namespace cli
