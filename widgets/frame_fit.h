#pragma once

class QWidget;

namespace window_state {

// The stored size is the client area's, and the window manager adds its frame only once the
// window is shown. This watches the window until it is framed (a few seconds at most) and then,
// if the frame reaches beyond the available area of the window's screen, makes the window
// smaller and moves it so that the frame lies wholly inside. A maximised window is left alone.
// Calling it again for the same window does nothing more.
void fitFrameWhenShown(QWidget* window);

} // namespace window_state
