#pragma once

#include "core/text_error.h"

#include <QString>

#include <functional>
#include <stdexcept>

class Clock;

// The program's own database made for a user who has none yet. Failures throw SetupError with
// a message ready to show; no file is left behind and an existing file is never touched.
namespace database_setup {

class SetupError : public TextError {
public:
    using TextError::TextError;
};

// A new database from the schema; with the demo data, its switched-on reports also get this
// year's schedule, as the user would make it. onStatement sees each statement of the schema as
// it runs. A schedule that failed is said after the database was put in place.
void createDatabase(const QString& path, bool withDemo, const Clock& clock,
                    const std::function<void(const QString&)>& onStatement = {});

// Copies an existing database file to the program's place (through a temporary name, so that
// an interrupted copy is never taken for the database) and checks that the engine opens it.
void copyExistingDatabase(const QString& source, const QString& target);

} // namespace database_setup
