#include "services/desktop/glimwaver_application.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler previous = nullptr;

// The offscreen platform cannot stack windows or make them translucent and
// says so on every call; the window registry keeps the order itself.
void quietOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previous != nullptr)
        previous(type, context, message);
}

} // namespace

// The suites that need the program's own application object: the desktop
// services, and the whole program as a screen reader and the keyboard drive
// it (the application tells a held key's repeats before any event filter
// sees them). Offscreen, so no display is needed, with the user's folders
// pointed at a temporary place.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    previous = qInstallMessageHandler(quietOffscreenNotices);
    GlimWaverApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
