#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

namespace Firebird {
class IStatus;
}

namespace fb {

// A database error. engineText() is the engine's own message (empty for errors raised on the
// client side, such as text that the code page cannot hold); displayText() is what to show.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& clientMessage);
    Error(const QString& engineText, long gdsCode, bool connectionLost);

    // Builds an error from a failed status vector of the Firebird API.
    static Error fromStatus(const Firebird::IStatus* status);

    // What to show the user: the engine's words, else our own message.
    const QString& displayText() const { return m_engineText.isEmpty() ? m_message : m_engineText; }
    // Our message, which for an engine error is the engine's text; callers that show an error
    // use displayText().
    const QString& message() const { return m_message; }
    const QString& engineText() const { return m_engineText; }
    long gdsCode() const { return m_gdsCode; }
    bool isEngineError() const { return !m_engineText.isEmpty(); }
    bool isConnectionLost() const { return m_connectionLost; }
    // The engine refused a row because of a unique index or primary key.
    bool isUniqueViolation() const;
    // Another transaction changed or locked the same row first; the write may go through when
    // tried again.
    bool isWriteConflict() const;
    // Whether the engine's status held this code anywhere (the first one is gdsCode()).
    bool hasCode(long gdsCode) const;
    // The operating system's error number the status carried (a refused port), or 0.
    int systemError() const { return m_systemError; }

private:
    QString m_message;
    QString m_engineText;
    long m_gdsCode = 0;
    bool m_connectionLost = false;
    QList<long> m_codes;
    int m_systemError = 0;
};

// Raised by a dataset after a row was written and committed but could not be read back: the
// row is stored (the list shows the values as written), only the re-read failed.
class StoredButNotReread : public Error {
public:
    explicit StoredButNotReread(const Error& cause);
    const Error& cause() const { return m_cause; }

private:
    Error m_cause;
};

} // namespace fb
