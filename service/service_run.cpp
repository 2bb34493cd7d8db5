#include "service/service_run.h"

#include "service/service_log.h"

#include <exception>

ServiceRunResult runService(
    const std::function<void(fb::ServiceManager&, const fb::ServiceManager::LineHandler&)>& action,
    const QStringList& login, const QString& server, ServiceLog& log) {
    ServiceRunResult result;
    try {
        fb::ServiceManager service(login, server);
        // The output lines are only progress; the engine's status is the verdict.
        action(service, [&](const QString& line) { log.serviceLine(line); });
        result.outcome = ServiceRunResult::Outcome::Succeeded;
        return result;
    } catch (const fb::Error& e) {
        result.outcome = ServiceRunResult::Outcome::Failed;
        QStringList lines = e.displayText().split(QLatin1Char('\n'));
        service_log::cleanServiceOutput(lines);
        result.lines = lines;
    } catch (const std::exception&) {
        // Not the engine's word: the caller adds its own line for an unknown error.
        result.outcome = ServiceRunResult::Outcome::Unknown;
        return result;
    }
    for (const QString& line : result.lines)
        log.appendLine(line);
    return result;
}
