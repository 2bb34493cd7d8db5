#include "support/offscreen_screen.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryFile>

#include <cstdlib>

void useDesktopSizedOffscreenScreen() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    // Lives as long as the test program, and so do its children that inherit the setting.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/sroko-screen-XXXXXX.json"));
    if (!config.open())
        return;
    config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920,
                     "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})");
    config.flush();
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit(), 1);
}
