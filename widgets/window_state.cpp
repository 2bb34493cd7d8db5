/*
 * Reads and writes a window's stored state through FormStateStorage, turning any std::exception
 * into an error box, and places windows from that state on the current screens. placeOnScreens
 * does the geometry, and applyPlacement feeds it the screens' available areas, primary first. Both
 * applyPlacement and applyStateAndSize, which sets only the size and the normal or maximised
 * state, then hand the window to the frame fitter.
 */
#include "widgets/window_state.h"

#include "core/ini_file.h"
#include "widgets/dialogs.h"
#include "widgets/frame_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include <exception>

namespace window_state {

QString iniCaption() {
    return QStringLiteral("ini-файл");
}

bool restore(IniFile& ini, const QString& path, Dialogs& dialogs, QWidget* window,
             const std::function<void(const FormState&)>& apply) {
    try {
        const FormState state = FormStateStorage(ini, path).load();
        if (apply)
            apply(state);
        // The error box below is reached only through the catch, since success returns here.
        return true;
    } catch (const std::exception&) {
        // The window keeps its design layout; the user only needs to know the file was unusable.
    }
    dialogs.error(window, QStringLiteral("Ошибка чтения или восстановления параметров."),
                  iniCaption());
    return false;
}

bool save(IniFile& ini, const QString& path, Dialogs& dialogs, QWidget* window,
          const std::function<void(FormState&)>& fill) {
    try {
        FormState state;
        if (fill)
            fill(state);
        FormStateStorage(ini, path).save(state);
        return true;
    } catch (const std::exception&) {
        // The previous state stays in the file; the window closes all the same.
    }
    dialogs.error(window, QStringLiteral("Ошибка записи параметров."), iniCaption());
    return false;
}

namespace {

QList<QRect> availableAreas() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

qint64 overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    // The area is computed in 64 bits so that large rectangles cannot overflow int.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect placeOnScreens(QSize size, std::optional<QPoint> position, const QList<QRect>& areas) {
    if (areas.isEmpty())
        return QRect(position.value_or(QPoint()), size);
    QRect area = areas.first();
    bool onScreen = false;
    if (position) {
        qint64 best = 0;
        for (const QRect& candidate : areas) {
            const qint64 shared = overlap(QRect(*position, size), candidate);
            // Strictly greater keeps the earlier area on a tie, so the primary screen wins.
            if (shared > best) {
                best = shared;
                area = candidate;
            }
        }
        onScreen = best > 0;
    }
    // Bounding the size first keeps the clamp limits below in order, with the low limit never
    // above the high one.
    size = size.boundedTo(area.size());
    // Example: 800x600 on area (0,0,1920x1080) is placed at (560,240).
    if (!onScreen)
        return QRect(area.left() + (area.width() - size.width()) / 2,
                     area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
    // right()+1 is the first column past the area, so a window 800 wide at x 1500 on a 1920-wide
    // area gets left 1120.
    const int left = std::clamp(position->x(), area.left(), area.right() + 1 - size.width());
    const int top = std::clamp(position->y(), area.top(), area.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}

void applyPlacement(QWidget* window, const FormState& state) {
    if (!state.size && !state.position)
        return;
    // A missing size falls back to the current one, and no size goes below the window's minimum.
    const QSize size = state.size.value_or(window->size()).expandedTo(window->minimumSize());
    const QRect placed = placeOnScreens(size, state.position, availableAreas());
    window->resize(placed.size());
    window->move(placed.topLeft());
    fitFrameWhenShown(window);
}

void applyStateAndSize(QWidget* window, const FormState& state) {
    // An invalid stored size is ignored; the stored state is still applied.
    if (state.size && state.size->isValid()) {
        const QScreen* screen = window->screen();
        window->resize(screen ? state.size->boundedTo(screen->availableGeometry().size())
                              : *state.size);
        fitFrameWhenShown(window);
    }
    // Any stored state other than kMaximized gives a normal window.
    if (state.windowState)
        window->setWindowState(*state.windowState == FormState::kMaximized ? Qt::WindowMaximized
                                                                           : Qt::WindowNoState);
}

void storeStateAndSize(const QWidget* window, FormState& state) {
    const bool maximized = window->isMaximized();
    state.windowState = maximized ? FormState::kMaximized : FormState::kNormal;
    // A maximised window keeps the size it returns to.
    const QSize size = maximized && window->normalGeometry().isValid()
                           ? window->normalGeometry().size()
                           : window->size();
    state.size = size;
}

} // namespace window_state
