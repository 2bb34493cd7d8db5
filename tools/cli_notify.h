#pragma once

// The reminder of sroko-cli due --notify: one desktop notification through the freedesktop
// notification service on the session bus.

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

namespace cli {

inline constexpr int kExitNoNotificationService = 3;

// One entry not submitted that is overdue or in its warning days.
struct DueEntry {
    QDate deadline;
    bool overdue = false;
    QString organisation;
    QString report;
};

struct DueNotification {
    QString summary;
    QString body; // plain text; the sender escapes it for servers that read markup
    bool critical = false;
};

// The numbers overdue and due soon, and the nearest three deadlines. Nothing due: no
// notification (summary empty).
DueNotification dueNotification(const QList<DueEntry>& entries);

// Sends it with the action "Открыть Сроковед" and waits until the user takes the action
// (the program at programPath is started) or the notification is closed, at most waitSeconds.
// Returns the exit code; without a notification service it says so on stderr and gives 3.
int sendDueNotification(const DueNotification& notification, const QString& programPath,
                        int waitSeconds);

// Receives the service's answer signals for one notification.
class NotificationWaiter : public QObject {
    Q_OBJECT
public:
    // The id is known once the service answered; signals arrive only after that.
    void setId(uint id) { m_id = id; }
    bool actionTaken() const { return m_action; }
    bool closed() const { return m_closed; }

public slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

signals:
    void finished();

private:
    uint m_id = 0;
    bool m_action = false;
    bool m_closed = false;
};

} // namespace cli
