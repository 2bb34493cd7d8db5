#pragma once

#include <QStringList>
#include <optional>

// The submission-mark commands of sroko-cli: mark, unmark and entry. On a shared database the
// mark names the connected user, as the program does. Returns the exit code, or nothing when
// args do not name one of them. Throws cli::Failure.
std::optional<int> runMarkCommand(const QStringList& args);

extern const char kMarkUsage[];
