#include "services/desktop/glimwaver_application.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

// Window placement and the ticker's own X window on a real X server: CTest
// starts this suite under xvfb-run (a virtual X server of 1600 by 1200
// pixels), so the windows are real xcb windows whose pixels can be read back
// from the server. Without a display the suite is skipped (status 77).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("No X display: the X11 placement tests are skipped.\n", stderr);
        return 77;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    GlimWaverApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
