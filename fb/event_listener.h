#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

namespace Firebird {
class IEvents;
}

namespace fb {

class Attachment;
class EventCallback;

// Listens for events that the database posts (POST_EVENT in triggers and procedures) on one
// connection. The engine calls back on a thread of its own; posted() is emitted on the thread
// the listener lives in, and the listener then waits for the next posting. Stop it before the
// connection is closed.
class EventListener : public QObject {
    Q_OBJECT
public:
    EventListener(Attachment& attachment, const QStringList& names, QObject* parent = nullptr);
    ~EventListener() override;
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    // Throws fb::Error when the engine refuses.
    void start();
    // Safe on a connection that is gone.
    void stop();
    bool isListening() const { return m_events != nullptr; }
    // The engine has told the counts as they stood when the listening began: postings from
    // here on are counted. (One that comes before is taken for the state it started from.)
    bool knowsStartingCounts() const { return m_counted; }

signals:
    // How many times each event (in the order of names()) was posted since the last signal.
    void posted(const QList<int>& counts);
    // The engine ended the wait by itself: the connection is probably gone.
    void interrupted();

private:
    friend class EventCallback;
    // The engine's answer to wait number `wait`; an empty block when it ended without one.
    void fired(int wait, const QByteArray& block);
    void queue();
    // Lets go of the current wait (cancelling it at the engine when asked).
    void retireWait(bool cancel);
    QByteArray eventBlock() const;

    Attachment& m_attachment;
    QStringList m_names;
    QList<quint32> m_counts;
    int m_wait = 0;
    EventCallback* m_callback = nullptr;
    Firebird::IEvents* m_events = nullptr;
    bool m_counted = false; // the engine has told the counts once
};

} // namespace fb
