#include "fb/event_listener.h"

#include "fb/attachment.h"
#include "fb/status.h"
#include "fb/win1251.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>

using namespace Firebird;

namespace fb {

// What the engine calls back for one wait. The network client keeps a reference to it (and
// reads its event block) until the wait is over, which may be after the listener went on to
// the next wait or was destroyed: the listener only detaches itself.
class EventCallback final : public IEventCallbackImpl<EventCallback, ThrowStatusWrapper> {
public:
    EventCallback(EventListener* owner, int wait, QByteArray block)
        : m_owner(owner), m_wait(wait), m_block(std::move(block)) {}

    void addRef() override { ++m_refs; }
    int release() override {
        if (--m_refs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }

    void eventCallbackFunction(unsigned length, const unsigned char* events) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_owner)
            return;
        EventListener* owner = m_owner;
        const int wait = m_wait;
        // An empty block ends a wait that did not fire: the connection went away (a wait the
        // listener cancels or leaves behind is detached before).
        const QByteArray block =
            length && events
                ? QByteArray(reinterpret_cast<const char*>(events), static_cast<int>(length))
                : QByteArray();
        // Queued to the listener's thread; dropped by Qt if the listener is gone by then.
        QMetaObject::invokeMethod(
            owner, [owner, wait, block] { owner->fired(wait, block); }, Qt::QueuedConnection);
    }

    void detach() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_owner = nullptr;
    }

    const QByteArray& block() const { return m_block; }

private:
    std::atomic<int> m_refs{1};
    std::mutex m_mutex;
    EventListener* m_owner;
    const int m_wait;
    const QByteArray m_block;
};

namespace {

// The event parameter block: a version byte, then each name with its length and a count of
// four bytes, lowest first.
QList<quint32> countsOf(const QByteArray& block, int names) {
    QList<quint32> counts;
    int at = 1;
    for (int i = 0; i < names && at < block.size(); ++i) {
        const int length = static_cast<unsigned char>(block.at(at));
        at += 1 + length;
        if (at + 4 > block.size())
            break;
        quint32 count = 0;
        for (int b = 3; b >= 0; --b)
            count = (count << 8) | static_cast<unsigned char>(block.at(at + b));
        counts.append(count);
        at += 4;
    }
    return counts;
}

} // namespace

EventListener::EventListener(Attachment& attachment, const QStringList& names, QObject* parent)
    : QObject(parent), m_attachment(attachment), m_names(names) {
    for (int i = 0; i < m_names.size(); ++i)
        m_counts.append(0);
}

EventListener::~EventListener() {
    stop();
}

QByteArray EventListener::eventBlock() const {
    QByteArray block;
    block.append(static_cast<char>(1)); // EPB_version1
    for (int i = 0; i < m_names.size(); ++i) {
        const QByteArray name = toWin1251(m_names.at(i)).left(255);
        block.append(static_cast<char>(name.size()));
        block.append(name);
        const quint32 count = m_counts.at(i);
        for (int b = 0; b < 4; ++b)
            block.append(static_cast<char>((count >> (8 * b)) & 0xFF));
    }
    return block;
}

void EventListener::start() {
    if (m_events)
        return;
    m_counted = false;
    queue();
}

void EventListener::queue() {
    if (!m_attachment.handle())
        return;
    auto* callback = new EventCallback(this, ++m_wait, eventBlock());
    Status status;
    try {
        m_events = m_attachment.handle()->queEvents(
            &status, callback, static_cast<unsigned>(callback->block().size()),
            reinterpret_cast<const unsigned char*>(callback->block().constData()));
    } catch (const FbException& e) {
        callback->detach();
        callback->release();
        m_events = nullptr;
        m_attachment.raise(e);
    }
    m_callback = callback;
}

void EventListener::retireWait(bool cancel) {
    if (m_callback) {
        m_callback->detach();
    }
    if (m_events) {
        if (cancel) {
            Status status;
            try {
                m_events->cancel(&status);
            } catch (const FbException&) {
                // The connection is gone, and the wait with it.
            }
        }
        m_events->release();
        m_events = nullptr;
    }
    if (m_callback) {
        m_callback->release();
        m_callback = nullptr;
    }
}

void EventListener::fired(int wait, const QByteArray& block) {
    if (wait != m_wait || !m_events)
        return; // a wait already left behind, or the listener stopped
    retireWait(false);
    if (block.isEmpty()) {
        emit interrupted();
        return;
    }
    const QList<quint32> now = countsOf(block, static_cast<int>(m_names.size()));
    QList<int> delta;
    for (int i = 0; i < m_counts.size(); ++i) {
        const quint32 count = i < now.size() ? now.at(i) : m_counts.at(i);
        delta.append(static_cast<int>(count - m_counts.at(i)));
        m_counts[i] = count;
    }
    // The first answer tells the counts as they stand, not what was posted since.
    const bool first = !m_counted;
    m_counted = true;
    try {
        queue();
    } catch (const Error&) {
        // A connection that fails here is reported by the attachment's own hooks.
    }
    if (!first)
        emit posted(delta);
}

void EventListener::stop() {
    retireWait(true);
}

} // namespace fb
