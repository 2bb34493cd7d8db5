#include "support/offscreen_screen.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// Every test program runs with a real (offscreen) application object, so that widgets,
// fonts and event processing behave as in the program.
int main(int argc, char** argv) {
    useDesktopSizedOffscreenScreen();
    QApplication app(argc, argv);
#ifdef SROKO_LENIENT_SCRIPTED_DIALOGS
    ScriptedDialogs::setStrict(false);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
