/*
 * Installs a short-lived event filter on a window that waits for the window manager to add its
 * frame, then moves and shrinks the window once so the frame fits the available area of its
 * screen. The filter is a child of the window with a fixed object name, so fitFrameWhenShown adds
 * no second one while it waits. Show starts two timed retries and a three-second deadline, Move
 * and Resize retry at once, and the first framed check or the deadline removes the filter and
 * deletes it.
 */
#include "widgets/frame_fit.h"

#include "widgets/window_state.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace window_state {

namespace {

const char* const kFitterName = "frameFitter";

class FrameFitter : public QObject {
public:
    explicit FrameFitter(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QString::fromLatin1(kFitterName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // Window managers frame a window a moment after it is mapped, and some send no
            // move when they do.
            for (const int ms : {250, 1000})
                QTimer::singleShot(ms, this, [this] { tryFit(); });
            QTimer::singleShot(3000, this, [this] { finish(); });
            break;
        case QEvent::Move:
        case QEvent::Resize:
            tryFit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void tryFit() {
        if (m_done || !m_window->isVisible() ||
            (m_window->windowState() &
             (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return;
        const QRect frame = m_window->frameGeometry();
        const QRect client = m_window->geometry();
        if (frame == client)
            return; // not framed yet
        // finish() comes before the resize and move, so the events they cause find the fitter done
        // and cannot fit twice; deleting the fitter also drops its pending timers.
        finish();
        const QScreen* screen = m_window->screen();
        if (!screen || screen->availableGeometry().contains(frame))
            return;
        const QRect fitted =
            placeOnScreens(frame.size(), frame.topLeft(), {screen->availableGeometry()});
        // The client shrinks by as much as the frame was cut: a frame 1100 high fitted to an area
        // 1040 high takes 60 off the client's height.
        m_window->resize(client.size() - (frame.size() - fitted.size()));
        m_window->move(fitted.topLeft()); // move() places the frame
    }

    void finish() {
        if (m_done)
            return;
        m_done = true;
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_window;
    bool m_done = false;
};

} // namespace

void fitFrameWhenShown(QWidget* window) {
    if (window->findChild<QObject*>(QString::fromLatin1(kFitterName), Qt::FindDirectChildrenOnly))
        return;
    new FrameFitter(window);
}

} // namespace window_state
