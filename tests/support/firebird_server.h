#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A Firebird server of the tests' own, as a bureau would run one: the system's server program
// (package firebird3.0-server) started with a configuration, a security database and a lock
// folder of its own in a temporary folder, listening on a free port of the loopback address.
// Nothing of the system's server is touched. The server's paths are this machine's paths, so a
// test can look at the files it writes.
class FirebirdServer {
public:
    static constexpr const char* kAdmin = "SYSDBA";
    static constexpr const char* kAdminPassword = "masterkey";
    static constexpr const char* kHost = "127.0.0.1";

    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Starts the server and waits until it accepts connections. False (and error() says why)
    // when the server program is missing or does not come up.
    bool start();
    // Stops it (and waits for it); safe when it is not running.
    void stop();
    bool isRunning() const;
    const QString& error() const { return m_error; }

    int port() const { return m_port; }
    // Where its databases go; the same path on the server and here.
    QString dataFolder() const;
    // "127.0.0.1/port:<dataFolder>/name".
    QString databaseName(const QString& fileName) const;
    QString serverPath(const QString& fileName) const;
    // A user of the server's own, made through the administrator's connection.
    bool addUser(const QString& name, const QString& password);
    // Runs a script through isql-fb as the user would type it (with the role when given);
    // what isql printed, both streams.
    QString isql(const QString& user, const QString& password, const QString& role,
                 const QString& database, const QString& script) const;

    // user_name and password of the administrator.
    static QStringList adminLogin();

private:
    bool prepareRoot();
    bool runIsql(const QString& script, const QString& database);
    QProcessEnvironment environment() const;

    QTemporaryDir m_root;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};
