/*
 * Supplies the login for a Firebird server. The user comes from ISC_USER, trimmed, or is SYSDBA.
 * The password comes from ISC_PASSWORD or is asked on the terminal with echo off. params joins
 * both into connection parameters and, on request, adds a character set and a role.
 */
#include "server_login.h"

#include "store/seat_rights.h"

#include <QByteArray>

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace server_login {
namespace {

// Reads one line from the controlling terminal with echo off; nothing without a terminal.
std::optional<QString> askOnTerminal(const QString& prompt) {
    // Opening the terminal itself, not stdin, lets the prompt work when stdin is redirected, as
    // restore does by reopening it on /dev/null.
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt;
    const QByteArray text = prompt.toUtf8();
    if (::write(tty, text.constData(), static_cast<size_t>(text.size())) < 0) {
        ::close(tty);
        return std::nullopt;
    }
    termios saved{};
    // When tcgetattr fails the device is no terminal, and echo is left as it is.
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    // Reading stops at a line break or at end of input or error; what was read so far, possibly
    // empty, is returned as the password.
    while (::read(tty, &c, 1) == 1 && c != '\n')
        line.append(c);
    if (isTerminal)
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    if (::write(tty, "\n", 1) < 0) {
        // The answer is read; a lost line break changes nothing.
    }
    ::close(tty);
    return QString::fromUtf8(line);
}

} // namespace

QString user() {
    const QString fromEnvironment = qEnvironmentVariable("ISC_USER").trimmed();
    return fromEnvironment.isEmpty() ? QStringLiteral("SYSDBA") : fromEnvironment;
}

std::optional<QString> password(const QString& user, const QString& where) {
    // A set but empty ISC_PASSWORD is used as an empty password, with no prompt.
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        return qEnvironmentVariable("ISC_PASSWORD");
    return askOnTerminal(QStringLiteral("Password for %1 on %2: ").arg(user, where));
}

std::optional<QStringList> params(const QString& where, bool withCharset) {
    const QString name = user();
    const std::optional<QString> secret = password(name, where);
    if (!secret)
        return std::nullopt;
    QStringList result{QStringLiteral("user_name=") + name, QStringLiteral("password=") + *secret};
    // The character set and role are added only when the caller asks for them.
    if (withCharset)
        result << QStringLiteral("lc_ctype=WIN1251") << store::seat_rights::roleParam();
    return result;
}

} // namespace server_login
