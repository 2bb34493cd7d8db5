// A stand-in for the desktop's notification service on a private session bus: it takes the name
// org.freedesktop.Notifications, records each Notify call into a file (one JSON object per call),
// answers it, closes the notification at once, and runs the command given after "--" as its
// child, ending with that command's exit code. Run under dbus-run-session.
//
//   sroko-notification-listener RECORD_FILE -- COMMAND [ARGS...]

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationService(QString recordFile) : m_recordFile(std::move(recordFile)) {}

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        const uint id = ++m_lastId;
        QJsonObject call{{QStringLiteral("app_name"), appName},
                         {QStringLiteral("replaces_id"), static_cast<int>(replacesId)},
                         {QStringLiteral("app_icon"), appIcon},
                         {QStringLiteral("summary"), summary},
                         {QStringLiteral("body"), body},
                         {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                         {QStringLiteral("expire_timeout"), expireTimeout}};
        QJsonObject hintValues;
        for (auto it = hints.cbegin(); it != hints.cend(); ++it) {
            const QVariant& v = it.value();
            // The urgency is a byte; keep its type visible in the record.
            if (v.metaType().id() == QMetaType::UChar)
                hintValues.insert(it.key(), QStringLiteral("byte:%1").arg(v.value<uchar>()));
            else
                hintValues.insert(it.key(), QJsonValue::fromVariant(v));
        }
        call.insert(QStringLiteral("hints"), hintValues);
        QFile file(m_recordFile);
        if (file.open(QIODevice::Append)) {
            file.write(QJsonDocument(call).toJson(QJsonDocument::Compact));
            file.write("\n");
        }
        // As a user dismissing it: the sender may stop waiting.
        QTimer::singleShot(50, this, [this, id] { emit NotificationClosed(id, 2); });
        return id;
    }

    // NOTIFY_CAPABILITIES (comma-separated) stands in for what a real service says it can do.
    QStringList GetCapabilities() {
        const QString given = qEnvironmentVariable("NOTIFY_CAPABILITIES");
        return given.isEmpty() ? QStringList{QStringLiteral("actions"), QStringLiteral("body")}
                               : given.split(QLatin1Char(','));
    }

    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) {
        vendor = QStringLiteral("sroko-tests");
        version = QStringLiteral("1");
        protocolVersion = QStringLiteral("1.2");
        return QStringLiteral("sroko-notification-listener");
    }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& actionKey);

private:
    QString m_recordFile;
    uint m_lastId = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int dashes = static_cast<int>(args.indexOf(QStringLiteral("--")));
    if (args.size() < 3 || dashes != 1) {
        std::fprintf(stderr, "usage: sroko-notification-listener RECORD_FILE -- COMMAND...\n");
        return 2;
    }
    NotificationService service(args.at(0));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "cannot take the notification service's name\n");
        return 2;
    }
    QProcess command;
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&command, &QProcess::finished, &app,
                     [&app](int code, QProcess::ExitStatus status) {
                         app.exit(status == QProcess::NormalExit ? code : 125);
                     });
    QObject::connect(&command, &QProcess::errorOccurred, &app, [&app](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            app.exit(126);
    });
    command.start(args.at(2), args.mid(3));
    return app.exec();
}

#include "notification_listener.moc"
