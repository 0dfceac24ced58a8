#include "services/desktop/glimwaver_application.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler previous = nullptr;

// The offscreen platform cannot stack windows and says so on every call.
void quietOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previous != nullptr)
        previous(type, context, message);
}

} // namespace

// Windows opened and recoloured: a full QApplication, offscreen.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    previous = qInstallMessageHandler(quietOffscreenNotices);
    GlimWaverApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
