/*
 * Runs a Firebird 3 server private to the tests. start() picks a free loopback port once and has
 * prepareRoot() fill the temporary folder with links to the installed engine, a copy of its
 * character sets, a firebird.conf naming that port and a security database made by isql. It then
 * launches the server program and polls the port until it answers. environment() points FIREBIRD
 * and the lock and temporary folders at that root for the server and each isql run. A nonzero
 * m_port marks the root as prepared, so starting again after stop() reuses the port and the root.
 */
#include "firebird_server.h"

#include "fb/attachment.h"
#include "fb/error.h"
#include "fb/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const kServerProgram = "/usr/sbin/firebird";
const char* const kIsql = "/usr/bin/isql-fb";

// Returns the first of these install folders that has a plugins folder. An empty result, when none
// does, is reported by prepareRoot as a missing engine.
QString systemRoot() {
    for (const char* folder :
         {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/firebird/3.0", "/opt/firebird"}) {
        if (QFileInfo::exists(QString::fromLatin1(folder) + QStringLiteral("/plugins")))
            return QString::fromLatin1(folder);
    }
    return QString();
}

// A port of the loopback address that nobody listens on just now.
int freePort() {
    // Binding to port 0 lets the kernel pick an unused port, which getsockname reads back. The
    // socket is closed at once, and 0 means no port was found.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Serves as the readiness probe: true when a TCP connection to the loopback port is accepted.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Copies only the files directly inside from, following links through canonicalFilePath so the
// real content lands in to. QFile::copy does not overwrite, so to must not already hold those
// files.
bool copyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files)) {
        if (!QFile::copy(entry.canonicalFilePath(), QDir(to).filePath(entry.fileName())))
            return false;
    }
    return true;
}

} // namespace

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer() {
    stop();
}

QStringList FirebirdServer::adminLogin() {
    return {QStringLiteral("user_name=") + QString::fromLatin1(kAdmin),
            QStringLiteral("password=") + QString::fromLatin1(kAdminPassword)};
}

QString FirebirdServer::dataFolder() const {
    return m_root.filePath(QStringLiteral("data"));
}

QString FirebirdServer::serverPath(const QString& fileName) const {
    return QDir(dataFolder()).filePath(fileName);
}

QString FirebirdServer::databaseName(const QString& fileName) const {
    return QStringLiteral("%1/%2:%3")
        .arg(QString::fromLatin1(kHost))
        .arg(m_port)
        .arg(serverPath(fileName));
}

// Starts from the system environment and overrides only the three Firebird variables.
QProcessEnvironment FirebirdServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_root.filePath(QStringLiteral("tmp")));
    return env;
}

// Called only to make the security database before the server runs, so no password is given. A
// nonzero exit code or any text on standard error counts as failure.
bool FirebirdServer::runIsql(const QString& script, const QString& database) {
    QProcess isql;
    isql.setProcessEnvironment(environment());
    QStringList args{QStringLiteral("-q"), QStringLiteral("-user"), QString::fromLatin1(kAdmin)};
    if (!database.isEmpty())
        args << database;
    isql.start(QString::fromLatin1(kIsql), args);
    if (!isql.waitForStarted(10000)) {
        m_error = QStringLiteral("isql-fb did not start (package firebird3.0-utils)");
        return false;
    }
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    const QString err = QString::fromUtf8(isql.readAllStandardError());
    if (isql.exitCode() != 0 || !err.trimmed().isEmpty()) {
        m_error = QStringLiteral("isql-fb failed: ") + err;
        return false;
    }
    return true;
}

// The engine files and firebird.conf must be in place before isql runs, because the embedded
// engine of this root uses them when it creates security3.fdb. m_port must already be set, since
// it is written into the configuration.
bool FirebirdServer::prepareRoot() {
    const QString system = systemRoot();
    if (system.isEmpty()) {
        m_error = QStringLiteral("the Firebird 3 engine is not installed");
        return false;
    }
    if (!QFileInfo::exists(QString::fromLatin1(kServerProgram))) {
        m_error = QStringLiteral("%1 is missing (package firebird3.0-server)")
                      .arg(QString::fromLatin1(kServerProgram));
        return false;
    }
    QDir root(m_root.path());
    for (const char* folder : {"lock", "tmp", "data"})
        root.mkpath(QString::fromLatin1(folder));
    // Links are made only for the entries the install has, and a failed link is not reported.
    for (const char* entry : {"plugins", "firebird.msg", "plugins.conf", "UDF"}) {
        const QString target = QDir(system).filePath(QString::fromLatin1(entry));
        if (QFileInfo::exists(target))
            QFile::link(target, root.filePath(QString::fromLatin1(entry)));
    }
    // The engine refuses a character set module reached through a link.
    if (!copyFolder(QDir(system).filePath(QStringLiteral("intl")),
                    root.filePath(QStringLiteral("intl")))) {
        m_error = QStringLiteral("cannot copy the engine's character sets");
        return false;
    }
    const QString security = root.filePath(QStringLiteral("security3.fdb"));
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // The server listens on the loopback address only, at the chosen port, with Srp login and
    // external functions turned off.
    conf.write(QStringLiteral("ServerMode = Super\n"
                              "RemoteServicePort = %1\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2\n"
                              "AuthServer = Srp\n"
                              "AuthClient = Srp\n"
                              "UserManager = Srp\n"
                              "WireCrypt = Enabled\n"
                              "UdfAccess = None\n")
                   .arg(m_port)
                   .arg(security)
                   .toUtf8());
    conf.close();
    // The security database, made by the embedded engine of this root before the server runs.
    return runIsql(QStringLiteral("CREATE DATABASE '%1';\n"
                                  "CREATE USER %2 PASSWORD '%3' USING PLUGIN Srp;\n"
                                  "COMMIT;\n")
                       .arg(security)
                       .arg(QString::fromLatin1(kAdmin))
                       .arg(QString::fromLatin1(kAdminPassword)),
                   QString());
}

bool FirebirdServer::start() {
    // Returns true at once when the server is still running.
    if (isRunning())
        return true;
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // Zero means the root is not prepared yet. The port is chosen before prepareRoot because the
    // configuration names it.
    if (m_port == 0) {
        m_port = freePort();
        if (m_port == 0 || !prepareRoot())
            return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment());
    // Merged channels let readAll below return the server's whole output if it ends early.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QString::fromLatin1(kServerProgram), {});
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("the server did not start: ") + m_process->errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Polls every 50 ms for up to 20 seconds. A server that ends after, say, 3 seconds is reported
    // with its output instead of being waited on for the full 20.
    while (timer.elapsed() < 20000) {
        if (accepts(m_port))
            return true;
        if (m_process->state() == QProcess::NotRunning) {
            m_error =
                QStringLiteral("the server ended: ") + QString::fromUtf8(m_process->readAll());
            return false;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the server does not accept connections on port %1").arg(m_port);
    // Stopping here keeps the process from outliving a failed start.
    stop();
    return false;
}

bool FirebirdServer::isRunning() const {
    return m_process && m_process->state() != QProcess::NotRunning;
}

// Terminates first with 15 seconds to end, then kills with 5 more. Resetting the QProcess makes
// isRunning() false afterwards.
void FirebirdServer::stop() {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(15000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

// Unlike runIsql, it logs in with a password, sets the UTF8 character set and does not judge the
// outcome. The caller reads isql's combined output, or the text "isql-fb did not start".
QString FirebirdServer::isql(const QString& user, const QString& password, const QString& role,
                             const QString& database, const QString& script) const {
    QProcess isql;
    isql.setProcessEnvironment(environment());
    isql.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-q"),
                     QStringLiteral("-ch"),
                     QStringLiteral("UTF8"),
                     QStringLiteral("-user"),
                     user,
                     QStringLiteral("-password"),
                     password};
    if (!role.isEmpty())
        args << QStringLiteral("-role") << role;
    isql.start(QString::fromLatin1(kIsql), args << database);
    if (!isql.waitForStarted(10000))
        return QStringLiteral("isql-fb did not start");
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    return QString::fromUtf8(isql.readAll());
}

bool FirebirdServer::addUser(const QString& name, const QString& password) {
    try {
        fb::Attachment attachment;
        // "../security3.fdb" is resolved against the data folder, reaching the root's security
        // database through the running server, so the server must already be started.
        attachment.attach(databaseName(QStringLiteral("../security3.fdb")), adminLogin());
        fb::Transaction transaction(attachment);
        attachment.executeImmediate(
            transaction,
            QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(name, password));
        transaction.commit();
        return true;
    } catch (const fb::Error& e) {
        // The error text is kept for error() and false is returned.
        m_error = e.displayText();
        return false;
    }
}
