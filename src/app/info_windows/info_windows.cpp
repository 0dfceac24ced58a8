#include "app/info_windows/info_windows.h"

#include "app/info_windows/about_window.h"
#include "app/info_windows/startup_message_window.h"
#include "app/update/update_install.h"

#include <QCoreApplication>
#include <QPointer>

namespace InfoWindows {

namespace {
QPointer<InitMsgWindow> g_startup;
QPointer<AboutWindow> g_about;
} // namespace

InitMsgWindow* ShowStartupMessage()
{
    if (!g_startup) {
        g_startup = new InitMsgWindow;
        g_startup->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_startup->openAndShow();
    return g_startup;
}

void CloseStartupMessage()
{
    // Closed, it deletes itself when the events are next served: a later
    // start-up shows a window of its own, never one on its way out.
    if (InitMsgWindow* window = g_startup.data()) {
        g_startup.clear();
        window->close();
    }
}

AboutWindow* showAbout()
{
    if (!g_about)
        g_about = new AboutWindow;
    g_about->Show();
    return g_about;
}

std::unique_ptr<UpdateFlow> MakeUpdateFlow(ProgramOptions& options, QObject* parent)
{
    return std::make_unique<UpdateFlow>([] { return ConfiguredUpdateServer(); }, UpdateInstall::DataFolder(),
        QCoreApplication::applicationFilePath(), options, parent);
}

} // namespace InfoWindows
