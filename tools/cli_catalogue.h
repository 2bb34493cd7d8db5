#pragma once

#include <QStringList>

#include <optional>

extern const char kCatalogueUsage[];

// import-reports and assign-by-tax; nullopt when the command is none of them. Throws
// cli::Failure.
std::optional<int> runCatalogueCommand(const QStringList& args);
