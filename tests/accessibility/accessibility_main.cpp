#include "services/desktop/glimwaver_application.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler passedOn = nullptr;

// The offscreen platform cannot stack windows and says so on every call.
void withoutStackingNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (passedOn != nullptr)
        passedOn(type, context, message);
}

} // namespace

// The whole program as a screen reader and the keyboard drive it: on the
// program's own application object (which, for one, tells a held key's
// repeats before any event filter sees them), on the offscreen platform,
// with the user's folders pointed at a temporary place.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    passedOn = qInstallMessageHandler(withoutStackingNotices);
    GlimWaverApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
