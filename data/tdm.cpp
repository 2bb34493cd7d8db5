#include "data/tdm.h"

#include "core/clock.h"
#include "data/server_failure_text.h"
#include "fb/error.h"
#include "fb/event_listener.h"
#include "store/database_creator.h"
#include "store/engine_sql.h"
#include "store/seat_rights.h"
#include "store/users.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {
TDM* g_instance = nullptr;
constexpr int kKeepAliveMs = 15000;
} // namespace

TDM::TDM(DataModuleContext context, QObject* owner)
    : QObject(owner), IBTransaction(SHCDataBase), m_context(std::move(context)),
      m_paths(m_context.paths.programFolder.isEmpty()
                  ? ProgramPaths::portable(m_context.programFolder)
                  : m_context.paths) {
    SHCDataBase.setErrorHook([this](const fb::Error& e) { LastDbErrorText = e.engineText(); });
    SHCDataBase.setConnectionLostHook([this] { onConnectionLost(); });
    g_instance = this;
}

TDM::~TDM() {
    CloseConnection();
    if (g_instance == this)
        g_instance = nullptr;
}

TDM* TDM::instance() {
    return g_instance;
}

QString TDM::databasePath() const {
    // A file chosen through the connection dialog, else the program's own.
    if (!m_localDatabase.isEmpty())
        return QDir::cleanPath(
            QFileInfo(m_paths.settingsFile).absoluteDir().absoluteFilePath(m_localDatabase));
    return m_paths.databaseFile;
}

QString TDM::settingsFilePath() const {
    return m_paths.settingsFile;
}

void TDM::setSettingsFileName(const QString& fileName) {
    m_settings =
        std::make_unique<IniFile>(QFileInfo(m_paths.settingsFile).absoluteDir().filePath(fileName));
}

IniFile& TDM::AppIniFileStorage() {
    if (!m_settings)
        setSettingsFileName(QStringLiteral("Sroko.ini"));
    return *m_settings;
}

DbSettings TDM::ReadDbSettings() const {
    const QDate today = m_context.clock ? m_context.clock->today() : QDate::currentDate();
    try {
        return readDbSettings(IniFile(settingsFilePath()), today);
    } catch (const IniError&) {
        // An unreadable settings file leaves every value at its default.
        return DbSettings{QString(), formatLastUpdate(today)};
    }
}

void TDM::setServerLogin(const ServerSettings& server, const QString& user,
                         const QString& password) {
    m_server = server;
    m_server.user = user;
    m_password = password;
}

QString TDM::databaseName() const {
    return onServer() ? m_server.connectString() : databasePath();
}

QStringList TDM::connectionParams() const {
    if (!onServer())
        return database_creator::connectionParams();
    return {QStringLiteral("user_name=") + m_server.user, QStringLiteral("password=") + m_password,
            QStringLiteral("lc_ctype=WIN1251"), store::seat_rights::roleParam()};
}

QStringList TDM::serviceLogin() const {
    return {QStringLiteral("user_name=") + m_server.user, QStringLiteral("password=") + m_password};
}

void TDM::ConnectDatabase() {
    const DbSettings settings = ReadDbSettings();
    ServiceConnectString = settings.serviceConnectString;
    LastUpdateDate = settings.lastUpdateDate;
    m_localDatabase = settings.localDatabase;
    CloseConnection();
    m_lostHandled = false;
    SHCDataBase.attach(databaseName(), connectionParams());
    if (onServer()) {
        // The service works on the shared database through the server.
        ServiceConnectString = m_server.connectString();
        try {
            m_seatUserId = store::seat_rights::connectedUser(SHCDataBase);
            startChangeListener();
        } catch (const fb::Error&) {
            CloseConnection();
            throw;
        }
    } else {
        m_seatUserId = store::users::kLocalUserId;
        // A fresh install names no database for the service: it works on the one the program
        // is connected to.
        if (ServiceConnectString.isEmpty())
            ServiceConnectString = databasePath();
    }
    if (m_statusText)
        m_statusText(QStringLiteral("База данных: %1").arg(databaseName()));
}

void TDM::startChangeListener() {
    const qint64 connection = store::users::connectionId(SHCDataBase);
    m_changes = std::make_unique<fb::EventListener>(
        SHCDataBase, QStringList{QStringLiteral("SROKO_CHANGED"),
                                 QStringLiteral("SROKO_CHANGED_%1").arg(connection)});
    // Every changing transaction posts both names once; more postings of the first than of
    // this connection's own mean that another seat committed something.
    connect(m_changes.get(), &fb::EventListener::posted, this, [this](const QList<int>& counts) {
        if (counts.value(0) > counts.value(1))
            emit changedElsewhere();
    });
    connect(m_changes.get(), &fb::EventListener::interrupted, this, &TDM::probeConnection);
    m_changes->start();
    // A server may go away while nobody works; the program should say so before the user
    // types a mark that cannot be saved.
    if (!m_keepAlive) {
        m_keepAlive = new QTimer(this);
        m_keepAlive->setInterval(kKeepAliveMs);
        connect(m_keepAlive, &QTimer::timeout, this, &TDM::probeConnection);
    }
    m_keepAlive->start();
}

void TDM::dropChangeListener() {
    if (m_keepAlive)
        m_keepAlive->stop();
    if (!m_changes)
        return;
    // This may run inside the listener's own signal (a probe after the wait ended): it stops
    // now and goes once control is back in the event loop.
    m_changes->stop();
    m_changes.release()->deleteLater();
}

void TDM::probeConnection() {
    if (!SHCDataBase.isConnected() || m_lostHandled)
        return;
    try {
        SHCDataBase.readValue(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    } catch (const fb::Error&) {
        // A lost connection has been reported through the attachment's hook; anything else
        // shows up at the next real use.
    }
}

QString TDM::connectErrorText(const fb::Error& e) const {
    if (onServer())
        return serverFailureText(e, m_server);
    // A client-side failure (no engine installed) has no engine text to show.
    return e.displayText();
}

void TDM::CloseConnection() {
    // The wait for other seats' changes goes before the connection it runs on.
    dropChangeListener();
    m_qHoliday.reset();
    m_pAddBuhHistory.reset();
    try {
        IBTransaction.rollback();
    } catch (const fb::Error&) {
        // Nothing left to undo on a connection that is gone.
    }
    try {
        SHCDataBase.detach();
    } catch (const fb::Error&) {
        // A connection the engine already dropped detaches with an error; it is gone either way.
    }
}

fb::Statement& TDM::qHoliday() {
    if (!m_qHoliday)
        m_qHoliday =
            std::make_unique<fb::Statement>(IBTransaction, QLatin1String(store::kHolidaySql));
    return *m_qHoliday;
}

fb::Statement& TDM::pAddBuhHistory() {
    if (!m_pAddBuhHistory)
        m_pAddBuhHistory =
            std::make_unique<fb::Statement>(IBTransaction, QLatin1String(store::kAddBuhHistorySql));
    return *m_pAddBuhHistory;
}

void TDM::onConnectionLost() {
    if (m_lostHandled)
        return;
    m_lostHandled = true;
    dropChangeListener();
    m_qHoliday.reset();
    m_pAddBuhHistory.reset();
    try {
        IBTransaction.rollback();
    } catch (const fb::Error&) {
        // The connection is gone; its transactions went with it.
    }
    if (m_connectionLost)
        m_connectionLost();
}
