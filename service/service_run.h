#pragma once

#include "fb/service_manager.h"

#include <QStringList>
#include <functional>

class ServiceLog;

// The outcome of one service run.
struct ServiceRunResult {
    enum class Outcome { Succeeded, Failed, Unknown };
    Outcome outcome = Outcome::Unknown;
    // The cleaned lines that explain a failure (the engine's text or the service's verdict).
    QStringList lines;

    bool ok() const { return outcome == Outcome::Succeeded; }
};

// Runs one service: its output lines go to the log's progress as they come. The engine reports
// the result: its error text makes the run fail with the engine's lines (added to the log); any
// other exception gives Outcome::Unknown.
ServiceRunResult runService(
    const std::function<void(fb::ServiceManager&, const fb::ServiceManager::LineHandler&)>& action,
    const QStringList& login, const QString& server, ServiceLog& log);
