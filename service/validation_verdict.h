#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace fb {
class Error;
}

// What a validation said about a database, read from the engine's own words: the counts of its
// summary ("Number of record level errors : 2"), the per-table lines of the online validation
// ("Relation 130 (BUH_ACCOUNT) : 1 ERRORS found"), or the error that stopped it. A database is
// called damaged only when a check found damage.
struct ValidationVerdict {
    enum class Kind {
        Sound,
        SoundWithWarnings, // the engine warned (pages it tidies up itself); no damage
        Damaged,
        NotChecked, // the check could not be made: the reason says why in plain words
    };
    Kind kind = Kind::Sound;
    QStringList lines; // the engine's lines behind a damage or a warning
    QString reason;    // NotChecked only
    // The engine announced its summary of errors but its counts did not come through: the run
    // is worth repeating before the verdict stands.
    bool summaryWithoutCounts = false;

    bool isSound() const { return kind == Kind::Sound || kind == Kind::SoundWithWarnings; }
};

// The engine refused to check the file exclusively because other connections use it; the
// online validation can check it meanwhile.
bool needsOnlineValidation(const fb::Error& error);

// Judges a validation's output lines and the error that ended it, if any.
ValidationVerdict judgeValidation(const QStringList& output, const std::optional<fb::Error>& error);
