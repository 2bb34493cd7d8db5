#pragma once

// Gives the offscreen platform one screen of a common desktop's size (1920 x 1080) instead of
// its small default, so that windows restored to the sizes users have are not cut down to the
// screen. Call before the application object is made; a platform chosen in the environment
// other than offscreen is left alone.
void useDesktopSizedOffscreenScreen();
