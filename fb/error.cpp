/*
 * Turns engine failures into fb::Error values. fromStatus formats the status vector into lines of
 * text decoded from Windows-1251, then walks the same vector to collect every engine code, the
 * operating system's error number and whether the failure means a lost connection. The predicates
 * read those stored codes: hasCode and isWriteConflict search the whole list, isUniqueViolation
 * only the first code.
 */
#include "fb/error.h"

#include "fb/engine.h"
#include "fb/win1251.h"

#include <QStringList>

#include <firebird/Interface.h>
#include <ibase.h>

namespace fb {

Error::Error(const QString& clientMessage)
    : std::runtime_error(clientMessage.toStdString()), m_message(clientMessage) {}

Error::Error(const QString& engineText, long gdsCode, bool connectionLost)
    : std::runtime_error(engineText.toStdString()), m_message(engineText), m_engineText(engineText),
      m_gdsCode(gdsCode), m_connectionLost(connectionLost) {}

StoredButNotReread::StoredButNotReread(const Error& cause)
    : Error(QStringLiteral("Запись сохранена в базе данных, но прочитать её заново не удалось: %1")
                .arg(cause.message().trimmed())),
      m_cause(cause) {}

Error Error::fromStatus(const Firebird::IStatus* status) {
    // One byte less is passed to formatStatus, so the zeroed last byte keeps the text terminated
    // even when it is cut short.
    char buffer[2048] = {};
    util()->formatStatus(buffer, sizeof buffer - 1, const_cast<Firebird::IStatus*>(status));
    // The engine's lines, each ending with a full stop and a line break.
    QString text;
    for (const QString& line : fromWin1251(QByteArray(buffer)).split(QLatin1Char('\n'))) {
        QString trimmed = line.trimmed();
        // Each line is cleaned up: " -Table unknown" becomes "Table unknown." followed by a line
        // break.
        if (trimmed.startsWith(QLatin1Char('-')))
            trimmed.remove(0, 1);
        if (trimmed.isEmpty())
            continue;
        if (!trimmed.endsWith(QLatin1Char('.')))
            trimmed += QLatin1Char('.');
        text += trimmed + QLatin1Char('\n');
    }
    const ISC_STATUS* vector = const_cast<Firebird::IStatus*>(status)->getErrors();
    // The first code, or 0 when the vector does not start with one, is what gdsCode() returns.
    const long code = (vector && vector[0] == isc_arg_gds) ? static_cast<long>(vector[1]) : 0;
    bool lost = false;
    QList<long> codes;
    int systemError = 0;
    // Arguments take two slots each, a counted string three.
    for (const ISC_STATUS* p = vector; p && *p != isc_arg_end;
         p += (*p == isc_arg_cstring ? 3 : 2)) {
        // When the vector holds several such arguments, the last one wins.
        if (*p == isc_arg_unix || *p == isc_arg_win32)
            systemError = static_cast<int>(p[1]);
        if (*p != isc_arg_gds)
            continue;
        codes.append(static_cast<long>(p[1]));
        // Any of these codes, at any place in the vector, marks the connection as lost.
        switch (p[1]) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_att_shutdown:
        case isc_shutdown:
        case isc_conn_lost:
        case isc_bad_db_handle:
            lost = true;
            break;
        default:
            break;
        }
    }
    if (text.isEmpty())
        text = QStringLiteral("Ошибка базы данных (код %1).\n").arg(code);
    Error error(text, code, lost);
    error.m_codes = codes;
    error.m_systemError = systemError;
    return error;
}

bool Error::isWriteConflict() const {
    return hasCode(isc_update_conflict) || hasCode(isc_deadlock) || hasCode(isc_lock_conflict);
}

bool Error::hasCode(long gdsCode) const {
    return m_codes.contains(gdsCode);
}

bool Error::isUniqueViolation() const {
    return m_gdsCode == isc_unique_key_violation || m_gdsCode == isc_no_dup;
}

} // namespace fb
