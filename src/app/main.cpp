#include "app/assembly/program_windows.h"
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "app/shell/single_instance.h"
#include "controls/drawn/text_fit.h"
#include "controls/widgets/widget_accessibility.h"
#include "engine/timing/timer_service.h"
#include "platform/files/dialog_file_chooser.h"
#include "platform/window_recolouring.h"
#include "services/desktop/desktop_services.h"
#include "services/desktop/glimwaver_application.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/x_server.h"
#include "services/globals.h"
#include "services/graphics/program_icon.h"
#include "services/random.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
// The handler writes a byte here, so the event loop learns of a stop request
// when it comes instead of looking ten times a second.
int stopPipe[2] = { -1, -1 };

// The first Ctrl+C or termination request asks for a clean end (both files
// saved); a second one, should that end never come, ends the program at once.
void requestStop(int signalNumber)
{
    if (stopRequested != 0) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    stopRequested = 1;
    if (stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
    }
}

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// The loader and the libraries' initialisers take a good part of the first
// tenth of a second, before main() can set the handlers; a termination
// request then would end the program by the signal, files unsaved. The
// executable's pre-initialisers run before any library's, so the stop
// signals are held from there until main() has its handlers, which then
// take a request that came meanwhile.
void holdStopSignals(int, char**, char**)
{
    const sigset_t set = stopSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

// The first Ctrl+C or termination request waits in the pipe until an event
// loop takes it: a start-up question's, or the program's once start-up is
// over; see requestStop.
void installStopHandlers()
{
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        stopPipe[0] = stopPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    const sigset_t set = stopSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The shared generator is seeded once from the time since the system started,
// in seconds, before anything draws from it.
double secondsSinceBoot()
{
    timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec / 1000) / 1e6;
}

// Ctrl+C and termination requests quit as the File menu's Quit does, except
// that nobody is left to answer: a question up when one comes closes
// unanswered (AppShell::RequestStop). Watched from before start-up, so a
// question start-up asks is closed too; a request made before is already in
// the pipe. Without a pipe (no descriptors left) the request is looked for
// ten times a second. What watches lives as long as the shell.
void watchStopRequests(AppShell& shell)
{
    const auto stopIfRequested = [&shell] {
        if (stopRequested)
            shell.RequestStop();
    };
    if (stopPipe[0] >= 0) {
        auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &shell);
        QObject::connect(notifier, &QSocketNotifier::activated, &shell, [stopIfRequested] {
            char bytes[16];
            while (read(stopPipe[0], bytes, sizeof bytes) > 0) {
            }
            stopIfRequested();
        });
    } else {
        auto* watch = new QTimer(&shell);
        QObject::connect(watch, &QTimer::timeout, &shell, stopIfRequested);
        watch->start(100);
    }
}

enum class WindowSystem { None, Present, Missing };

// A session without a display still runs, offscreen; nobody can answer a
// box there, so messages go to standard error. The program shows its
// windows on X (XWayland under Wayland): a display it needs and cannot
// reach (only a Wayland one, or an X server that does not answer) is said
// in its own words, before anything is read or written.
WindowSystem chooseWindowSystem()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GlobalMethods::ChooseWindowSystem();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return WindowSystem::None;
    // Qt's own choice, with none made, is xcb.
    if ((platform.isEmpty() || platform == "xcb") && !XServer::DisplayAnswers()) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            std::fprintf(stderr,
                "GlimWaver: no X display to show the windows on (DISPLAY is not set). GlimWaver needs an X "
                "display; under Wayland, that is XWayland.\n");
        else
            std::fprintf(stderr,
                "GlimWaver: the X display \"%s\" does not answer. GlimWaver needs an X display to show its "
                "windows (XWayland under Wayland).\n",
                display.constData());
        return WindowSystem::Missing;
    }
    return WindowSystem::Present;
}

// True when a running instance took this launch's files (or the request to
// show itself); otherwise this one listens for later launches.
bool handedOver(SingleInstance& instance, const QStringList& files)
{
    if (instance.handOver(files))
        return true;
    // A running instance busy starting up may answer late: it gets longer.
    if (!instance.listen() && instance.handOver(files, 30000))
        return true;
    if (!instance.isListening())
        std::fprintf(stderr, "GlimWaver: cannot listen for later launches (%s); each runs on its own.\n",
            qPrintable(SingleInstance::SocketPath()));
    return false;
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const holdStopSignalsEarly)(int, char**, char**)
    = holdStopSignals;

int main(int argc, char** argv)
{
    // First of all, so that a stop asked for during start-up is not lost: it
    // closes a start-up question, or is acted on as soon as start-up is over.
    installStopHandlers();
    // A mail or update server that drops the connection mid-write must fail
    // that transfer, not end the program: libcurl runs without signals here.
    std::signal(SIGPIPE, SIG_IGN);

    const WindowSystem shown = chooseWindowSystem();
    if (shown == WindowSystem::Missing)
        return 1;
    const bool noDisplay = shown == WindowSystem::None;
    // The ticker draws into an X window of its own; without this Qt would give
    // every control beside it (and their parents) a native window too, and a
    // control that paints only part of itself over a window of its own shows
    // black where no compositor runs.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    GlimWaverApplication app(argc, argv);
    // Before any window is read: Qt's own buttons and labels are then heard
    // and pressed as the program's controls are.
    ControlAccessibility::install();
    QCoreApplication::setApplicationName(QStringLiteral("GlimWaver"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.9.9.6"));
    // Read before anything slow, while the key is surely still held.
    const bool resetKeyDown = AppShell::ResetKeyHeld();

    // One instance per user: a running one takes this launch's files (or the
    // request to show itself) and this launch ends here.
    QStringList files = QCoreApplication::arguments().mid(1);
    SingleInstance instance;
    if (handedOver(instance, files))
        return 0;
    // Every window carries the program's icon and names its desktop entry, so
    // the desktop's dock and task switcher show them as GlimWaver's.
    QGuiApplication::setDesktopFileName(QStringLiteral(GLIMWAVER_DESKTOP_ID));
    QGuiApplication::setWindowIcon(ProgramIcon());

    DesktopServices::install(noDisplay ? DesktopServices::Display::None : DesktopServices::Display::Present);
    // Without a display every file dialog counts as cancelled.
    DialogFileChooser fileChooser;
    if (!noDisplay)
        Choose::setChooser(&fileChooser);
    WindowRecolouring::FollowApplicationState();
    // The forms' texts fit their controls at this desktop's font.
    TextFit::FitEveryControl();
    // The main window hides instead of closing; the program runs until Quit.
    app.setQuitOnLastWindowClosed(false);

    Random::shared().Seed(secondsSinceBoot());

    LiveTimerService timers;
    GlimWaverProgram program(timers, SoundfileVoices::Mode::Live);
    // The shell, every window's place, the menus and the tray, the computer's
    // sleep and wake-up and the live sound.
    ProgramWindows windows(program, instance, resetKeyDown);
    watchStopRequests(windows.shell());
    if (const int status = windows.start(files); status != 0)
        return status;

    const int status = stopRequested != 0 ? 0 : QCoreApplication::exec();
    const int quitStatus = windows.close();
    return status != 0 ? status : quitStatus;
}
