/*
 * Turns the due entries gathered by the due command into one desktop notification and sends it
 * through the freedesktop Notifications service on the D-Bus session bus. dueNotification builds
 * the summary, a body with counts and the nearest deadlines, and the critical flag; an empty
 * summary means nothing is due. sendDueNotification subscribes a NotificationWaiter to the
 * service's signals, asks the service whether it reads markup, calls Notify, and gives the waiter
 * the returned ID. An event loop then runs until the waiter reports the open action or the
 * notification closing, or the wait runs out. Only the open action starts the program detached.
 */
#include "cli_notify.h"

#include "cli_common.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEventLoop>
#include <QLocale>
#include <QProcess>
#include <QTimer>
#include <QVariantMap>

namespace cli {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action key that the notification specification uses for activating the notification itself.
const QString kOpenAction = QStringLiteral("default");
// At most this many deadlines are listed in the body.
constexpr int kNearest = 3;

QString russianDate(const QDate& date) {
    // Day-first numeric form: 5 March 2024 prints as 05.03.2024.
    return QLocale(QLocale::Russian, QLocale::Russia).toString(date, QStringLiteral("dd.MM.yyyy"));
}

} // namespace

DueNotification dueNotification(const QList<DueEntry>& entries) {
    DueNotification n;
    // Returns with an empty summary, which the caller reads as nothing to send.
    if (entries.isEmpty())
        return n;
    int overdue = 0;
    for (const DueEntry& e : entries)
        overdue += e.overdue ? 1 : 0;
    // Everything not overdue is coming soon: with 5 entries of which 2 are overdue, the counts are
    // 2 and 3, and critical is true.
    const int soon = static_cast<int>(entries.size()) - overdue;
    n.critical = overdue > 0;
    n.summary = QStringLiteral("Сроковед: просрочено %1, срок подходит %2").arg(overdue).arg(soon);
    QStringList lines{QStringLiteral("Просрочено отчётов: %1").arg(overdue),
                      QStringLiteral("Срок сдачи подходит: %1").arg(soon),
                      QStringLiteral("Ближайшие сроки:")};
    QList<DueEntry> nearest = entries;
    // A stable sort keeps the order of the read rows among entries sharing a deadline.
    std::stable_sort(nearest.begin(), nearest.end(),
                     [](const DueEntry& a, const DueEntry& b) { return a.deadline < b.deadline; });
    for (int i = 0; i < nearest.size() && i < kNearest; ++i) {
        const DueEntry& e = nearest.at(i);
        // Overdue entries carry " (!)" after the date.
        lines.append(QStringLiteral("%1%2 — %3, %4")
                         .arg(russianDate(e.deadline),
                              e.overdue ? QStringLiteral(" (!)") : QString(), e.organisation,
                              e.report));
    }
    n.body = lines.join(QLatin1Char('\n'));
    return n;
}

void NotificationWaiter::onActionInvoked(uint id, const QString& actionKey) {
    // The service broadcasts these signals for every notification on the bus, so only this
    // notification's ID and the open action count.
    if (id != m_id || actionKey != kOpenAction)
        return;
    m_action = true;
    emit finished();
}

void NotificationWaiter::onNotificationClosed(uint id, uint) {
    if (id != m_id)
        return;
    // Any close reason ends the wait; the reason is ignored, and nothing is started.
    m_closed = true;
    emit finished();
}

int sendDueNotification(const DueNotification& notification, const QString& programPath,
                        int waitSeconds) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is no service to reach, reported with its own exit code rather
    // than as a run failure.
    if (!bus.isConnected()) {
        print(stderr, QStringLiteral("sroko-cli: no notification service: no session bus (%1)\n")
                          .arg(bus.lastError().message()));
        return kExitNoNotificationService;
    }
    // Listening starts before the call, so that an answer given at once is not missed.
    NotificationWaiter waiter;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), &waiter,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), &waiter,
                SLOT(onNotificationClosed(uint, uint)));
    // A body is markup only for a service that says it reads markup; organisation names are
    // full of quotes that must reach the others as they are.
    const QDBusReply<QStringList> capabilities =
        bus.call(QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                QStringLiteral("GetCapabilities")),
                 QDBus::Block, 25000);
    if (!capabilities.isValid()) {
        print(stderr, QStringLiteral("sroko-cli: no notification service: %1\n")
                          .arg(capabilities.error().message()));
        return kExitNoNotificationService;
    }
    // Without body-markup the body is sent unescaped, so quotes and ampersands in names stay
    // literal.
    const bool markup = capabilities.value().contains(QStringLiteral("body-markup"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    // Urgency byte per the specification: 2 is critical, used when anything is overdue; 1 is
    // normal.
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue<uchar>(notification.critical ? 2 : 1));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("ru.sroko.Sroko"));
    // Notify's arguments in order: application name, replaces ID 0 for a new notification, icon,
    // summary, body, action key and label pairs, hints, and -1 for the server's default timeout.
    call << QStringLiteral("Сроковед") << uint(0) << QStringLiteral("ru.sroko.Sroko")
         << notification.summary << (markup ? notification.body.toHtmlEscaped() : notification.body)
         << QStringList{kOpenAction, QStringLiteral("Открыть Сроковед")} << hints << int(-1);
    // On success the reply holds the ID the service gave this notification.
    const QDBusReply<uint> reply = bus.call(call, QDBus::Block, 25000);
    if (!reply.isValid()) {
        print(stderr, QStringLiteral("sroko-cli: no notification service: %1\n")
                          .arg(reply.error().message()));
        return kExitNoNotificationService;
    }
    printLine(QStringLiteral("notified: %1").arg(notification.summary));

    // The action reaches only a sender that still listens.
    waiter.setId(reply.value());
    QEventLoop loop;
    QObject::connect(&waiter, &NotificationWaiter::finished, &loop, &QEventLoop::quit);
    // The wait is bounded: 600 seconds becomes a 600000 ms single shot.
    QTimer::singleShot(waitSeconds * 1000, &loop, &QEventLoop::quit);
    // Returns on whichever comes first: the action, the close, or the timeout.
    loop.exec();
    // A failure to start the program is a run failure; a close or a timeout still exits with
    // kExitOk.
    if (waiter.actionTaken() && !QProcess::startDetached(programPath, {})) {
        print(stderr, QStringLiteral("sroko-cli: cannot start %1\n").arg(programPath));
        return kExitRunFailed;
    }
    return kExitOk;
}

} // namespace cli
