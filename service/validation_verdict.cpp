/*
 * Turns a finished validation, meaning the lines the service printed and the error that ended it
 * if any, into a ValidationVerdict. An error is sorted first. A lack of rights, a refusal that
 * calls for the online check, or a lost connection leaves the database NotChecked. An error whose
 * first line opens the engine's summary is read again as output, and any other error means damage.
 * Without an error, the lines are scanned for summary counts, per-table counts and "Error:" lines,
 * and the totals decide the kind.
 */
#include "service/validation_verdict.h"

#include "fb/error.h"

#include <QRegularExpression>

#include <ibase.h>

namespace {

// Three status codes or the owner-rights message text mark a rights refusal; judgeValidation tests
// this before anything else, so such a refusal never reads as damage.
bool lacksRights(const fb::Error& error) {
    return error.hasCode(isc_adm_task_denied) || error.hasCode(isc_insufficient_svc_privileges) ||
           error.hasCode(isc_no_priv) ||
           error.message().contains(QLatin1String("must be either SYSDBA or owner"),
                                    Qt::CaseInsensitive);
}

} // namespace

// The message text is matched as well as the code, so the refusal is recognised even when only the
// text carries it.
bool needsOnlineValidation(const fb::Error& error) {
    return error.hasCode(isc_cant_validate) ||
           error.message().contains(QLatin1String("secondary server attachments cannot validate"),
                                    Qt::CaseInsensitive);
}

ValidationVerdict judgeValidation(const QStringList& output,
                                  const std::optional<fb::Error>& error) {
    ValidationVerdict verdict;
    if (error) {
        if (lacksRights(*error)) {
            verdict.kind = ValidationVerdict::Kind::NotChecked;
            verdict.reason = QStringLiteral(
                "Проверить базу данных может только её владелец или администратор сервера "
                "(SYSDBA или пользователь с ролью RDB$ADMIN); у этого пользователя таких прав "
                "нет.");
            return verdict;
        }
        if (needsOnlineValidation(*error) || error->isConnectionLost()) {
            verdict.kind = ValidationVerdict::Kind::NotChecked;
            verdict.reason = QStringLiteral("Проверить базу данных не удалось: %1")
                                 .arg(error->message().trimmed());
            return verdict;
        }
        // The recursive call passes no error, so the message's lines are appended after the output
        // and go through the line scan once.
        const QStringList said = error->message().trimmed().split(QLatin1Char('\n'));
        // A full check reports its summary as the service's status: the counts decide.
        if (said.value(0).startsWith(QLatin1String("Summary of validation"), Qt::CaseInsensitive))
            return judgeValidation(output + said, std::nullopt);
        // The engine stopped on what it read: a page it could not decode is damage.
        verdict.kind = ValidationVerdict::Kind::Damaged;
        verdict.lines = output + said;
        return verdict;
    }
    // "Number of record level errors : 2" (the summary of a full check) and "Relation 130
    // (BUH_ACCOUNT) : 1 ERRORS found" / "... : 2 WARNINGS found" (the online check).
    static const QRegularExpression summary(
        QStringLiteral("Number of .*\\b(errors|warnings)\\s*:\\s*(\\d+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Unlike the summary pattern, this one is case sensitive: only upper-case ERRORS or WARNINGS
    // match.
    static const QRegularExpression online(QStringLiteral("\\b(\\d+) (ERRORS|WARNINGS) found"));
    static const QRegularExpression onlineError(QStringLiteral("\\bError:"));
    qint64 errors = 0;
    qint64 warnings = 0;
    bool summaryLine = false;
    bool counted = false;
    QStringList said;
    for (const QString& line : output) {
        const QString text = line.trimmed();
        // Each line counts once, in the order of the else-if chain. For example, "Number of record
        // level errors : 2" captures "errors" and 2, adds 2 to errors and keeps the line. A count
        // of 0 still sets counted, but the line is not kept.
        if (const auto m = summary.match(text); m.hasMatch()) {
            const qint64 n = m.captured(2).toLongLong();
            counted = true;
            (m.captured(1).compare(QLatin1String("errors"), Qt::CaseInsensitive) == 0 ? errors
                                                                                      : warnings) +=
                n;
            if (n > 0)
                said << text;
        } else if (const auto o = online.match(text); o.hasMatch()) {
            (o.captured(2) == QLatin1String("ERRORS") ? errors : warnings) +=
                o.captured(1).toLongLong();
            counted = true;
            said << text;
        } else if (onlineError.match(text).hasMatch()) {
            // An "Error:" line that matched neither count pattern adds one error.
            ++errors;
            said << text;
        } else if (text.startsWith(QLatin1String("Summary of validation"), Qt::CaseInsensitive)) {
            summaryLine = true;
            said << text;
        } else if (text.contains(QLatin1String("Warning:"))) {
            said << text;
        }
    }
    verdict.lines = said;
    // The summary is printed only when the check found something; without its counts, what
    // it found cannot be told from damage.
    verdict.summaryWithoutCounts = summaryLine && !counted;
    // A lone "Warning:" line leaves warnings at 0, but said is not empty, so the verdict is
    // SoundWithWarnings. No kept line leaves the default Sound.
    if (errors > 0 || verdict.summaryWithoutCounts)
        verdict.kind = ValidationVerdict::Kind::Damaged;
    else if (warnings > 0 || !said.isEmpty())
        verdict.kind = ValidationVerdict::Kind::SoundWithWarnings;
    return verdict;
}
