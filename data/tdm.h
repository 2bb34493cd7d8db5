#pragma once

#include "core/db_settings.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/server_settings.h"
#include "fb/attachment.h"
#include "fb/statement.h"
#include "fb/transaction.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Clock;
class QTimer;
namespace fb {
class EventListener;
}

// What the data module is given: the program folder and the clock; the paths of the settings
// file and the database when they are not in the program folder (the installed program).
struct DataModuleContext {
    QString programFolder;
    const Clock* clock = nullptr;
    ProgramPaths paths{};
};

// The data module: owns the one connection to the database and what several windows share
// (the last database error text, the settings file, the shared statements). It shows nothing
// itself: failures come back to the caller, which tells the user.
// Exactly one exists per run; TDM::instance() reaches it and is cleared when it goes.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(DataModuleContext context, QObject* owner = nullptr);
    ~TDM() override;
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    static TDM* instance();

    // A bureau's shared database on a Firebird server instead of the local file: where it is,
    // and the login the user gave at start-up (the password is kept for this run only, for
    // reconnecting after a restore and for the database service).
    void setServerLogin(const ServerSettings& server, const QString& user, const QString& password);
    bool onServer() const { return m_server.isSet(); }
    const ServerSettings& server() const { return m_server; }

    // Reads the DB section, then opens the database: the local file at its fixed place with the
    // fixed parameters, or the server's. Throws fb::Error when it cannot; connectErrorText()
    // says it in the engine's words where the engine gave any, and in plain Russian what went
    // wrong with a server.
    void ConnectDatabase();
    QString connectErrorText(const fb::Error& e) const;
    // The local file's path, or "host/port:path" on a server.
    QString databaseName() const;
    // The user the submission marks name: 1 locally, the connected login's row on a server.
    int seatUserId() const { return m_seatUserId; }
    // The login of the database service on a server: the user's own (locally the service keeps
    // the program's).
    QStringList serviceLogin() const;
    // Rolls back the default transaction, drops the shared statements and detaches. Safe to
    // call on a connection that is gone.
    void CloseConnection();
    DbSettings ReadDbSettings() const;

    // <program folder>/Base/Sroko.fdb (or the file [DB] LocalDatabase names) and
    // <program folder>/Sroko.ini, or their places in the user's folders.
    QString databasePath() const;
    QString settingsFilePath() const;
    // The settings storage every window keeps its state in (file name relative to the settings
    // file's folder; "Sroko.ini" at start-up).
    void setSettingsFileName(const QString& fileName);
    IniFile& AppIniFileStorage();

    // Where the status-bar text goes until the main window exists.
    void setStatusTextHandler(std::function<void(const QString&)> handler) {
        m_statusText = std::move(handler);
    }
    // Runs once when the engine says the connection is gone, after the data module has let go
    // of its own statements and transaction. The program tells the user and ends.
    void setConnectionLostHandler(std::function<void()> handler) {
        m_connectionLost = std::move(handler);
    }
    bool connectionLost() const { return m_lostHandled; }

signals:
    // Another seat of the shared database committed a change to the schedule, the assignments,
    // the reports, the organisations or the calendar.
    void changedElsewhere();

public:
    // Connection, default transaction and shared statements.
    fb::Attachment SHCDataBase;
    fb::Transaction IBTransaction;
    fb::Statement& qHoliday();
    fb::Statement& pAddBuhHistory();

    // Read by the windows that report a database failure; the engine's own words of the most
    // recent database error, empty for errors raised on the client side.
    QString LastDbErrorText;
    QString ServiceConnectString;
    QString LastUpdateDate;

private:
    void onConnectionLost();
    QStringList connectionParams() const;
    void startChangeListener();
    // Asks the server for nothing, so that a server that went away is found out now (the
    // connection's own hooks then report it).
    void probeConnection();
    void dropChangeListener();

    DataModuleContext m_context;
    ProgramPaths m_paths;
    std::unique_ptr<IniFile> m_settings;
    std::unique_ptr<fb::Statement> m_qHoliday;
    std::unique_ptr<fb::Statement> m_pAddBuhHistory;
    std::function<void(const QString&)> m_statusText;
    std::function<void()> m_connectionLost;
    bool m_lostHandled = false;
    ServerSettings m_server;
    // A local file other than Base/Sroko.fdb, chosen by the reconnect command.
    QString m_localDatabase;
    QString m_password;
    int m_seatUserId = 1;
    std::unique_ptr<fb::EventListener> m_changes;
    QTimer* m_keepAlive = nullptr;
};
