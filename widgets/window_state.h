#pragma once

#include "core/form_state.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class Dialogs;
class IniFile;
class QWidget;

// The window-state pattern of the directories and pickers: restore when the window is made,
// save when it closes. A failure either way is said in a box captioned "ini-файл"; the window
// then works on with its design layout, or closes all the same.
namespace window_state {

// The caption of every box about the settings file.
QString iniCaption();

// Reads the window's section and hands what was found to apply. Returns false after showing
// "Ошибка чтения или восстановления параметров.".
bool restore(IniFile& ini, const QString& path, Dialogs& dialogs, QWidget* window,
             const std::function<void(const FormState&)>& apply);

// Lets fill describe the window and writes it. Returns false after showing
// "Ошибка записи параметров.".
bool save(IniFile& ini, const QString& path, Dialogs& dialogs, QWidget* window,
          const std::function<void(FormState&)>& fill);

// Window state (normal or maximised) and size, never the position: the directories open
// centred over the main window. The size is bounded by the available area of the window's
// screen.
void applyStateAndSize(QWidget* window, const FormState& state);
void storeStateAndSize(const QWidget* window, FormState& state);

// Where a window of the stored size and frame position goes on the screens of now, given their
// available areas (the primary screen's first): on the screen it overlaps most, no larger than
// that screen's area and wholly inside it. A window that overlaps no screen, or has no stored
// position, is centred on the primary screen as at a first start. No areas: as stored.
QRect placeOnScreens(QSize size, std::optional<QPoint> position, const QList<QRect>& areas);

// Gives the window its stored size and position, fitted to the screens as above, and its frame
// fitted once shown (fitFrameWhenShown). Nothing stored: the window keeps its first-start
// placement.
void applyPlacement(QWidget* window, const FormState& state);

} // namespace window_state
