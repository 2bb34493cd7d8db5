#pragma once

#include <QString>

#include <stdexcept>

// The one base of the errors of files, templates and the command line: a failure whose
// message() is ready to show to the user as it is. The database's errors are fb::Error.
class TextError : public std::runtime_error {
public:
    explicit TextError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
