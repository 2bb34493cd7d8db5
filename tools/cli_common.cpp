#include "cli_common.h"

#include "core/server_settings.h"
#include "server_login.h"

#include "fb/attachment.h"
#include "fb/error.h"
#include "status/schedule_filter.h"
#include "store/database_creator.h"

#include <QFileInfo>

namespace cli {

void print(std::FILE* stream, const QString& text) {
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
    if (!server && !QFileInfo(path).isFile())
        throw Failure{kExitUsage, QStringLiteral("database not found: %1").arg(path)};
    QStringList params;
    try {
        params = server ? server_login::params(server->host) : database_creator::connectionParams();
    } catch (const server_login::Refused& e) {
        throw Failure{kExitUsage, QString::fromUtf8(e.what())};
    }
    auto attachment = std::make_unique<fb::Attachment>();
    try {
        attachment->attach(server ? path : QFileInfo(path).absoluteFilePath(), params);
    } catch (const fb::Error& e) {
        throw Failure{
            kExitUsage,
            QStringLiteral("cannot open the database %1: %2").arg(path, e.message().trimmed())};
    }
    return attachment;
}

const QList<std::pair<BuhEntryStatus, const char*>>& statusNames() {
    static const QList<std::pair<BuhEntryStatus, const char*>> names{
        {BuhEntryStatus::NeSdan, "NeSdan"},
        {BuhEntryStatus::Warning, "Warning"},
        {BuhEntryStatus::AlarmNeSdan, "AlarmNeSdan"},
        {BuhEntryStatus::Sdan, "Sdan"},
        {BuhEntryStatus::AlarmSdan, "AlarmSdan"},
        {BuhEntryStatus::AlarmPodozrenue, "AlarmPodozrenue"}};
    return names;
}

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
    if (allDates &&
        (options.text(QStringLiteral("--from")) || options.text(QStringLiteral("--to"))))
        throw Failure{kExitUsage, QStringLiteral("--all-dates goes without --from and --to")};
    std::tie(filter.beginYear, filter.beginMonth) =
        yearMonth(options, QStringLiteral("--from"), today.year(), 1);
    std::tie(filter.endYear, filter.endMonth) =
        yearMonth(options, QStringLiteral("--to"), today.year(), 12);
    filter.reportId = options.integer(QStringLiteral("--report")).value_or(-1);
    if (const std::optional<int> org = options.integer(QStringLiteral("--org"))) {
        filter.oneOrganisation = true;
        filter.organisationId = *org;
    }
    QSet<BuhEntryStatus> statuses;
    if (const std::optional<QString> list = options.text(QStringLiteral("--status"))) {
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
    if (filterOut)
        *filterOut = filter;
    if (statusesOut)
        *statusesOut = statuses;
    const store::ScheduleBuild build = store::buildScheduleStatement(filter, today);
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
