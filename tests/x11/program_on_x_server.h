#pragma once

#include "beside_test_program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xcb.h>
#endif
#ifdef GLIMWAVER_HAVE_XCB_XTEST
#include <xcb/xtest.h>
#endif

// The program itself on an X server of its own, with no window manager and
// no compositor or under a window manager that frames the windows (openbox),
// in a home of its own: what the server shows, and the user's keys and clicks
// through xdotool (installed with the X test tools), or a mouse's presses,
// moves and releases through the server's XTest extension where the build
// has it. Every wait has a bound and says what it waited for.

#ifdef GLIMWAVER_HAVE_XCB

// A sanitized start on two busy cores takes 10 to 30 s.
constexpr int kStartMs = 90000;
constexpr int kWindowMs = 20000;
// How long a click is given to bring a window the keyboard before it is
// given again.
constexpr int kClickAgainMs = 2000;
constexpr int kQuitMs = 60000;
// A double click's time: openbox's (500 ms), which is longer than Qt's.
constexpr int kDoubleClickMs = 600;
// What starts each line of the program's output that Qt prints as a warning.
constexpr const char* kWarningMark = "Qt warning: ";

// Private displays from here up: clear of the low numbers people give their
// own servers and of xvfb-run's (99 up), which the suite itself runs under.
constexpr int kFirstDisplay = 1000;
constexpr int kDisplays = 4000;

// The window manager on the server: none, openbox (as a light desktop runs
// it) or mutter (GNOME's, on X11).
enum class Desktop { None, Openbox, Mutter };

inline const char* desktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Openbox:
        return "openbox";
    case Desktop::Mutter:
        return "mutter";
    case Desktop::None:
        break;
    }
    return "no window manager";
}

// One mapped top-level window as the server has it: under a window manager
// the frame it put round the program's window, which holds that window.
struct ShownWindow {
    xcb_window_t id = 0;
    QString title;
    QRect place; // the whole, frame and all
    xcb_window_t client = 0; // the program's window, which takes the keyboard
    QRect content; // its place on the screen
};

inline std::string table(const std::vector<ShownWindow>& windows)
{
    std::string text;
    const auto rect = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (const ShownWindow& w : windows) {
        QString line = QStringLiteral("  \"%1\" (0x%2) at %3")
                           .arg(w.title, QString::number(w.client, 16), rect(w.place));
        if (w.content != w.place)
            line += QStringLiteral(" (its window at %1)").arg(rect(w.content));
        text += line.toStdString() + "\n";
    }
    return text;
}

template <typename T> struct FreeReply {
    void operator()(T* reply) const { free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

// Xvfb on a display of its own, with a connection of the test's.
class PrivateServer {
public:
    explicit PrivateServer(QSize size)
    {
        for (int attempt = 0; attempt < 5 && m_connection == nullptr; ++attempt) {
            const int number = kFirstDisplay + (int(getpid()) * 7 + attempt * 131) % kDisplays;
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
                || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            start(number, size);
        }
    }
    ~PrivateServer()
    {
        m_watching.clear();
        holdWindowManager(false);
        stopProcess(m_windowManager);
        stopProcess(m_bus);
        if (m_connection != nullptr)
            xcb_disconnect(m_connection);
        stopServer();
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool ready() const { return m_connection != nullptr && xcb_connection_has_error(m_connection) == 0; }
    const QString& display() const { return m_display; }
    const std::string& failure() const { return m_failure; }

    // The shown top-level windows, bottom to top. Under a window manager only
    // those it has taken: a window of the program's own at the top level
    // there is one the manager has not taken yet (or is letting go), whose
    // place and stacking are not yet the ones the person sees, unless the
    // manager lists it among the windows it manages (_NET_CLIENT_LIST,
    // written once it has framed a window), as mutter does a window without
    // a frame of its own, which it leaves unframed.
    std::vector<ShownWindow> windows() const
    {
        const bool managed = m_windowManager.state() != QProcess::NotRunning;
        const std::vector<xcb_window_t> clients = managed ? managedClients() : std::vector<xcb_window_t>();
        std::vector<ShownWindow> list;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr));
        if (!tree)
            return list;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE
                || attributes->override_redirect)
                continue;
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr));
            if (!geometry)
                continue;
            const QRect place(geometry->x, geometry->y, geometry->width, geometry->height);
            const xcb_window_t client = titled(children[i]);
            // A manager's frame carries no title of its own; the program's
            // window inside it does.
            if (managed && client == children[i] && !title(client).isEmpty()
                && std::find(clients.begin(), clients.end(), client) == clients.end())
                continue;
            list.push_back({ children[i], title(client), place, client, onScreen(client) });
        }
        return list;
    }
    // A window manager on the server, as a desktop runs it, waited for until
    // it manages the screen (owns its WM_S0 selection): openbox, or mutter
    // (`mutter --x11 --replace`) on a session bus of its own, which it needs.
    ::testing::AssertionResult startWindowManager(Desktop desktop = Desktop::Openbox)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        if (desktop == Desktop::Mutter) {
            if (!m_busHome.isValid())
                return ::testing::AssertionFailure() << "no folder for mutter's session bus";
            const QString runtime = m_busHome.filePath(QStringLiteral("runtime"));
            QDir().mkpath(runtime);
            QFile::setPermissions(
                runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QStringLiteral("HOME"), m_busHome.path());
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_busHome.filePath(QStringLiteral("config")));
            // The bus says its address once it listens.
            m_bus.setProgram(QStringLiteral("dbus-daemon"));
            m_bus.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1"),
                QStringLiteral("--address=unix:path=") + m_busHome.filePath(QStringLiteral("bus")) });
            m_bus.setProcessEnvironment(env);
            m_bus.setStandardErrorFile(QProcess::nullDevice());
            m_bus.start();
            QElapsedTimer listening;
            listening.start();
            while (!m_bus.canReadLine() && m_bus.state() != QProcess::NotRunning
                && listening.elapsed() < kWindowMs)
                m_bus.waitForReadyRead(100);
            const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
            if (address.isEmpty())
                return ::testing::AssertionFailure() << "no session bus for mutter";
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
            m_windowManager.setProgram(QStringLiteral("mutter"));
            m_windowManager.setArguments({ QStringLiteral("--x11"), QStringLiteral("--replace") });
        } else {
            m_windowManager.setProgram(QStringLiteral("openbox"));
        }
        m_windowManager.setProcessEnvironment(env);
        // What it says, for windowManagerLog.
        m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
        m_windowManager.setStandardOutputFile(
            m_logFolder.isValid() ? m_logFolder.filePath(QStringLiteral("window-manager.log")) : QProcess::nullDevice());
        m_windowManager.start();
        QElapsedTimer waited;
        waited.start();
        do {
            Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, atom("WM_S0")), nullptr));
            if (owner && owner->owner != XCB_NONE)
                return ::testing::AssertionSuccess();
            QThread::msleep(100);
        } while (waited.elapsed() < kWindowMs && m_windowManager.state() != QProcess::NotRunning);
        return ::testing::AssertionFailure()
            << desktopName(desktop) << " did not start on " << m_display.toStdString();
    }
    // What the window manager has written to its standard output and error.
    QString windowManagerLog() const
    {
        QFile log(m_logFolder.filePath(QStringLiteral("window-manager.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    // The first shown window that `match` takes, waited for.
    std::optional<ShownWindow> waitFor(
        const std::function<bool(const ShownWindow&)>& match, int ms = kWindowMs) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            for (const ShownWindow& w : windows())
                if (match(w))
                    return w;
            QThread::msleep(100);
        } while (waited.elapsed() < ms);
        return std::nullopt;
    }
    std::optional<ShownWindow> waitFor(const QString& titleStart, int ms = kWindowMs) const
    {
        return waitFor([&titleStart](const ShownWindow& w) { return w.title.startsWith(titleStart); }, ms);
    }
    // The shown window as it is now, read by its own ids alone (a few
    // requests, where windows() makes many); nothing once it is no longer
    // shown.
    std::optional<ShownWindow> now(const ShownWindow& w) const
    {
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, w.id), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return std::nullopt;
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, w.id), nullptr));
        if (!geometry)
            return std::nullopt;
        ShownWindow seen = w;
        seen.place = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        seen.content = onScreen(w.client);
        return seen;
    }
    // Whether the window is no longer shown, waited for.
    bool gone(xcb_window_t window, int ms = kWindowMs) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            const std::vector<ShownWindow> shown = windows();
            if (std::none_of(
                    shown.begin(), shown.end(), [window](const ShownWindow& w) { return w.id == window; }))
                return true;
            QThread::msleep(100);
        } while (waited.elapsed() < ms);
        return false;
    }
    // The window a client window is transient for (WM_TRANSIENT_FOR): the
    // one the window manager keeps it over; none when it names none.
    xcb_window_t transientFor(xcb_window_t client) const
    {
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, client, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        if (!value || xcb_get_property_value_length(value.get()) != 4)
            return XCB_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(value.get()));
    }
    // The frame the window manager says it puts round the program's window
    // (_NET_FRAME_EXTENTS): the title bar and borders a person sees, without
    // the room for shadows and resizing some window managers' frame windows
    // hold. None where it says nothing.
    QMargins frameExtents(xcb_window_t client) const
    {
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, client, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        if (!value || xcb_get_property_value_length(value.get()) != 16)
            return {};
        // Left, right, top, bottom.
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(value.get()));
        return { int(e[0]), int(e[2]), int(e[1]), int(e[3]) };
    }
    // Whether the window (the program's own, inside any frame) is in the
    // window manager's layer of windows kept above the others, as its states
    // (_NET_WM_STATE) say.
    bool keptAbove(xcb_window_t client) const
    {
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, client, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
        if (!value)
            return false;
        const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(value.get()));
        const int count = xcb_get_property_value_length(value.get()) / int(sizeof(xcb_atom_t));
        return std::find(states, states + count, atom("_NET_WM_STATE_ABOVE")) != states + count;
    }
    // The same, waited for until it is as asked.
    bool keptAbove(xcb_window_t client, bool above, int ms) const
    {
        QElapsedTimer waited;
        waited.start();
        while (keptAbove(client) != above && waited.elapsed() < ms)
            QThread::msleep(50);
        return keptAbove(client) == above;
    }

    // A window of another program's (the test's own), titled so, shown at
    // that place: under a window manager, framed and given the keyboard as
    // it maps, as a newly started program's.
    xcb_window_t showOthers(const QString& name, const QRect& at)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t values[] = { 0x808080, XCB_EVENT_MASK_EXPOSURE };
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root(), int16_t(at.x()),
            int16_t(at.y()), uint16_t(at.width()), uint16_t(at.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const QByteArray title = name.toUtf8();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
            uint32_t(title.size()), title.constData());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
            atom("UTF8_STRING"), 8, uint32_t(title.size()), title.constData());
        // Where it asks to be, not where a window manager would put it.
        uint32_t hints[18] = {};
        hints[0] = 1 | 2; // USPosition, USSize
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_map_window(m_connection, window);
        roundTrip();
        return window;
    }
    void closeOthers(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        roundTrip();
    }
    // That window brought in front of the others, as a click on it or a
    // task bar brings it (_NET_ACTIVE_WINDOW from a pager); without a window
    // manager, raised.
    void bringToFront(xcb_window_t window)
    {
        if (m_windowManager.state() == QProcess::NotRunning) {
            const uint32_t above[] = { XCB_STACK_MODE_ABOVE };
            xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
            roundTrip();
            return;
        }
        xcb_client_message_event_t request {};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = atom("_NET_ACTIVE_WINDOW");
        request.data.data32[0] = 2; // a pager's request
        request.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, root(),
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&request));
        roundTrip();
    }

    // Whether one shown window lies above another in the screen's stacking
    // order (both top-level: a window manager's frames, or the program's
    // windows without one).
    bool above(xcb_window_t upper, xcb_window_t lower) const
    {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr));
        if (!tree)
            return false;
        // Bottom to top.
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
        const xcb_window_t* up = std::find(children, end, upper);
        const xcb_window_t* low = std::find(children, end, lower);
        return up != end && low != end && up > low;
    }
    // The places on the screen of the mapped X windows inside the window
    // (a native control's own window), at any depth.
    std::vector<QRect> inner(xcb_window_t window) const
    {
        std::vector<QRect> places;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return places;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            places.push_back(onScreen(children[i]));
            const std::vector<QRect> deeper = inner(children[i]);
            places.insert(places.end(), deeper.begin(), deeper.end());
        }
        return places;
    }
    // How many X windows lie inside the window, itself not counted.
    int descendants(xcb_window_t window) const
    {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return 0;
        int count = xcb_query_tree_children_length(tree.get());
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            count += descendants(children[i]);
        return count;
    }
    // The pixels the screen shows in the rectangle, read from the root
    // window as a screen magnifier or a remote desktop reads them.
    std::vector<uint32_t> shown(const QRect& r) const
    {
        std::vector<uint32_t> pixels;
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), int16_t(r.x()), int16_t(r.y()),
                uint16_t(r.width()), uint16_t(r.height()), ~0U),
            nullptr));
        if (!image)
            return pixels;
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
        pixels.assign(data, data + xcb_get_image_data_length(image.get()) / 4);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }
    // The opacity the window asks the compositor for (1 when it asks none).
    double opacity(xcb_window_t window) const
    {
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(m_connection,
            xcb_get_property(
                m_connection, 0, window, atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!value || xcb_get_property_value_length(value.get()) != 4)
            return 1.0;
        return *static_cast<const uint32_t*>(xcb_get_property_value(value.get())) / double(0xFFFFFFFFU);
    }

    // The window's close box, as a window manager's title bar (or a taskbar)
    // asks for it: WM_DELETE_WINDOW, carried out by the server before this
    // returns.
    void askToClose(xcb_window_t client) const
    {
        xcb_client_message_event_t request {};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = client;
        request.type = atom("WM_PROTOCOLS");
        request.data.data32[0] = atom("WM_DELETE_WINDOW");
        request.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, client, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
        roundTrip();
    }

    // From now on the next restacked() is told of the window manager's
    // changes to its stacking order.
    void watchStacking()
    {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, root(), XCB_CW_EVENT_MASK, &events);
        roundTrip();
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }
    // Whether the window manager has changed its stacking order
    // (_NET_CLIENT_LIST_STACKING) since watchStacking, waited for.
    bool restacked(int ms)
    {
        const xcb_atom_t list = atom("_NET_CLIENT_LIST_STACKING");
        return eventCame(
            [list](const xcb_generic_event_t* event) {
                return (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY
                    && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == list;
            },
            ms);
    }

    // From now on the next layerAsked() sees what the program asks of the
    // window manager about its windows' states (the requests it sends to the
    // root window, which every client listening there hears).
    void watchRequests()
    {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root(), XCB_CW_EVENT_MASK, &events);
        roundTrip();
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }
    // Whether the program has asked, since watchRequests, for the window to
    // be put into the layer kept above (or taken out of it), waited for.
    bool layerAsked(xcb_window_t client, bool above, int ms)
    {
        const xcb_atom_t state = atom("_NET_WM_STATE");
        const xcb_atom_t top = atom("_NET_WM_STATE_ABOVE");
        return eventCame(
            [=](const xcb_generic_event_t* event) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                return (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->type == state
                    && message->window == client && message->data.data32[0] == (above ? 1U : 0U)
                    && message->data.data32[1] == top;
            },
            ms);
    }
    // The window manager stopped, as a busy one is, handling nothing it is
    // sent until it goes on again (held false).
    void holdWindowManager(bool held)
    {
        if (m_windowManager.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(m_windowManager.processId()), held ? SIGSTOP : SIGCONT);
    }
    // The program's windows of that title at the top level, mapped or not
    // (a window the program has shown that a window manager has not yet
    // taken is not mapped), or only those mapped (one that mutter shows
    // without a frame of its own, as it shows a window without a title bar).
    std::vector<xcb_window_t> topLevelTitled(const QString& name, bool mappedOnly = false) const
    {
        std::vector<xcb_window_t> found;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr));
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (title(children[i]) != name)
                continue;
            Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
            if (!mappedOnly || (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE))
                found.push_back(children[i]);
        }
        return found;
    }

    // The window that has the keyboard now.
    xcb_window_t focusNow() const
    {
        Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return focus ? focus->focus : XCB_NONE;
    }

    // Whether the window has the keyboard, waited for.
    bool focused(xcb_window_t window, int ms) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            Reply<xcb_get_input_focus_reply_t> focus(
                xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
            if (focus && focus->focus == window)
                return true;
            QThread::msleep(50);
        } while (waited.elapsed() < ms);
        return false;
    }

    // Whether the program shows a menu (a pop-up window that Qt gives a
    // menu's window type, as a desktop's tools read it), waited for.
    bool menuShown(int ms) const
    {
        return popupShown(
            { atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"), atom("_NET_WM_WINDOW_TYPE_POPUP_MENU") }, ms);
    }
    // The same for a window's right-click menu, which Qt opens as a pop-up
    // of the normal window type.
    bool contextMenuShown(int ms) const
    {
        return popupShown({ atom("_NET_WM_WINDOW_TYPE_POPUP_MENU"), atom("_NET_WM_WINDOW_TYPE_NORMAL") }, ms);
    }
    // The same for a field's suggestions (a completer's list), which Qt
    // opens as a pop-up of the normal window type.
    bool suggestionsShown(int ms) const { return popupShown({ atom("_NET_WM_WINDOW_TYPE_NORMAL") }, ms); }
    // A pop-up window (one the window manager leaves alone) of one of these
    // window types, shown, waited for.
    bool popupShown(const std::vector<xcb_atom_t>& menuTypes, int ms) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr));
            const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
            for (int i = 0; i < count; ++i) {
                const xcb_window_t window = xcb_query_tree_children(tree.get())[i];
                Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
                if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE
                    || !attributes->override_redirect)
                    continue;
                Reply<xcb_get_property_reply_t> type(xcb_get_property_reply(m_connection,
                    xcb_get_property(
                        m_connection, 0, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 16),
                    nullptr));
                if (!type)
                    continue;
                const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(type.get()));
                const int n = xcb_get_property_value_length(type.get()) / int(sizeof(xcb_atom_t));
                if (std::none_of(types, types + n, [&menuTypes](xcb_atom_t t) {
                        return std::find(menuTypes.begin(), menuTypes.end(), t) != menuTypes.end();
                    }))
                    continue;
                return true;
            }
            QThread::msleep(50);
        } while (waited.elapsed() < ms);
        return false;
    }

#ifdef GLIMWAVER_HAVE_XCB_XTEST
    // The pointer as a mouse moves it and presses its left button: input
    // that the server makes itself (the XTest extension), which reaches the
    // program and the window manager as a mouse's does. Each returns once
    // the server has taken it.
    void pointerTo(QPoint at)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(at.x()),
            int16_t(at.y()), 0);
        roundTrip();
    }
    void leftButton(bool down)
    {
        xcb_test_fake_input(m_connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
            XCB_NONE, 0, 0, 0);
        roundTrip();
    }
    // Keys held down let go while a window of the test's own has the
    // keyboard for a moment, as a window manager holds it between two
    // windows, too short for a program to count as having lost it; then the
    // keyboard goes to `back`.
    void letGoElsewhere(const std::vector<xcb_keysym_t>& keys, xcb_window_t back)
    {
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t key : keys)
            codes.push_back(keycodeOf(key));
        const xcb_window_t own = xcb_generate_id(m_connection);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, own, root(), 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_map_window(m_connection, own);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, own, XCB_CURRENT_TIME);
        for (const xcb_keycode_t code : codes)
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, back, XCB_CURRENT_TIME);
        xcb_destroy_window(m_connection, own);
        roundTrip();
    }
    // The first key that gives the symbol (0: none).
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr));
        if (!map)
            return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
        const int perKey = map->keysyms_per_keycode;
        for (int k = 0; k < count; ++k) {
            if (std::find(symbols + k * perKey, symbols + (k + 1) * perKey, keysym) != symbols + (k + 1) * perKey)
                return xcb_keycode_t(first + k);
        }
        return 0;
    }
#endif

    // The test takes a manager selection of the screen (a compositing
    // manager's, a tray's) with a window of its own, and says so to every
    // client as the selection's owner must (a MANAGER message on the root).
    void takeSelection(const QByteArray& name)
    {
        const xcb_window_t owner = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_CW_EVENT_MASK;
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, owner, root(), -10, -10, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, mask, &events);
        const xcb_atom_t selection = atom(name);
        xcb_set_selection_owner(m_connection, owner, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager {};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = root();
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = owner;
        xcb_send_event(m_connection, 0, root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&manager));
        xcb_flush(m_connection);
        m_watching.push_back(owner);
    }
    void dropSelections()
    {
        for (xcb_window_t owner : m_watching)
            xcb_destroy_window(m_connection, owner);
        m_watching.clear();
        xcb_flush(m_connection);
    }
    // A tray's owner window is asked to dock an icon (the system tray
    // protocol's SYSTEM_TRAY_REQUEST_DOCK), waited for.
    bool dockRequested(int ms)
    {
        const xcb_atom_t opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        return eventCame(
            [opcode](const xcb_generic_event_t* event) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                return (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->type == opcode
                    && message->data.data32[1] == 0;
            },
            ms);
    }

private:
    // Whether an event that `match` takes reaches the test's connection,
    // waited for; the others are let go.
    bool eventCame(const std::function<bool(const xcb_generic_event_t*)>& match, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        do {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool matched = match(event);
                free(event);
                if (matched)
                    return true;
            }
            QThread::msleep(20);
        } while (waited.elapsed() < ms);
        return false;
    }
    void start(int number, QSize size)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            m_failure = "no pipe for Xvfb";
            return;
        }
        // -displayfd with a display number: the server writes it back once it listens.
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({ QStringLiteral(":%1").arg(number), QStringLiteral("-displayfd"),
            QString::number(fds[1]), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
            QStringLiteral("tcp") });
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        ::close(fds[1]);
        QByteArray written;
        pollfd ready { fds[0], POLLIN, 0 };
        QElapsedTimer waited;
        waited.start();
        while (!written.endsWith('\n') && waited.elapsed() < 15000) {
            if (::poll(&ready, 1, 200) <= 0)
                continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1)
                break;
            written += c;
        }
        ::close(fds[0]);
        if (written.trimmed() != QByteArray::number(number)) {
            m_failure = "Xvfb did not start on :" + std::to_string(number);
            stopServer();
            return;
        }
        m_display = QStringLiteral(":%1").arg(number);
        m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_connection) != 0)
            m_failure = "no connection to Xvfb on " + m_display.toStdString();
    }
    void stopServer()
    {
        stopProcess(m_server);
    }
    static void stopProcess(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // A request that waits for its reply: everything sent before has been
    // carried out.
    void roundTrip() const
    {
        Reply<xcb_get_input_focus_reply_t>(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_window_t root() const
    {
        return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    xcb_atom_t atom(const QByteArray& name) const
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // The window itself when it has a title, else the first titled window
    // inside it (a window manager's frame holds the program's window).
    xcb_window_t titled(xcb_window_t window) const
    {
        if (!title(window).isEmpty())
            return window;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return window;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t inside = titled(children[i]);
            if (!title(inside).isEmpty())
                return inside;
        }
        return window;
    }
    // A window's place on the screen, wherever it lies in the tree.
    QRect onScreen(xcb_window_t window) const
    {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, root(), 0, 0), nullptr));
        if (!geometry || !at)
            return {};
        return { at->dst_x, at->dst_y, geometry->width, geometry->height };
    }
    // The windows the window manager says it manages (_NET_CLIENT_LIST).
    std::vector<xcb_window_t> managedClients() const
    {
        Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, root(), atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024),
            nullptr));
        if (!list || list->format != 32)
            return {};
        const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        return { first, first + xcb_get_property_value_length(list.get()) / 4 };
    }
    // The title as a desktop shows it: _NET_WM_NAME, else WM_NAME.
    QString title(xcb_window_t window) const
    {
        for (xcb_atom_t name : { atom("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME) }) {
            Reply<xcb_get_property_reply_t> text(xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
            if (text && xcb_get_property_value_length(text.get()) > 0)
                return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(text.get())),
                    xcb_get_property_value_length(text.get()));
        }
        return {};
    }

    QProcess m_server;
    QProcess m_windowManager;
    // Mutter's session bus and its home.
    QProcess m_bus;
    QTemporaryDir m_busHome;
    QTemporaryDir m_logFolder;
    QString m_display;
    std::string m_failure = "no free display";
    xcb_connection_t* m_connection = nullptr;
    std::vector<xcb_window_t> m_watching;
};

// The main window's content (below its menu bar and toolbar) on a fresh
// account: its height.
constexpr int kMainContentHeight = 350;

// The program on such a server, in a home of its own that outlives a run.
class ProgramOnXServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (lacks("Xvfb") || lacks("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(home.filePath("config/GlimWaver")));
        ASSERT_TRUE(QDir().mkpath(home.filePath("runtime")));
        QFile::setPermissions(home.filePath("runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Kept off the network.
        QFile settings(home.filePath("config/GlimWaver/update.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[update]\nserver=https://127.0.0.1:9/Flarelet/\n");
    }
    void TearDown() override
    {
        stop();
        server.reset();
    }

    static bool lacks(const char* tool)
    {
        return QProcess::execute(QStringLiteral("sh"),
                   { QStringLiteral("-c"),
                       QStringLiteral("command -v %1 >/dev/null").arg(QLatin1String(tool)) })
            != 0;
    }

    // A new server of that size, for the next start, with openbox framing
    // its windows or with no window manager.
    ::testing::AssertionResult newServer(QSize size, bool windowManager = false)
    {
        return newServer(size, windowManager ? Desktop::Openbox : Desktop::None);
    }
    // The same with that window manager.
    ::testing::AssertionResult newServer(QSize size, Desktop desktop)
    {
        stop();
        server.reset();
        server = std::make_unique<PrivateServer>(size);
        if (!server->ready())
            return ::testing::AssertionFailure() << server->failure();
        if (desktop != Desktop::None)
            return server->startWindowManager(desktop);
        return ::testing::AssertionSuccess();
    }

    // The desktop's opener (xdg-open) finds no browser for any address, as
    // on a machine without one: from the next start on.
    void withoutBrowser() { desktopOpener("exit 3\n"); }
    // The desktop's opener is that shell script, from the next start on.
    void desktopOpener(const QByteArray& script)
    {
        ASSERT_TRUE(QDir().mkpath(home.filePath("bin")));
        QFile opener(home.filePath("bin/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\n" + script);
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The program in an environment of the test's making only: its home and
    // the server above, no sound server (the silent output plays), no
    // message bus unless the test gives it a session bus of its own
    // (sessionBus; the computer's sleep and wake are not allowed), whatever
    // the test itself runs under. The home's bin folder, where the test has
    // made one, comes first in the PATH.
    void start()
    {
        QProcessEnvironment env;
        for (const char* kept : { "PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS" })
            if (qEnvironmentVariableIsSet(kept))
                env.insert(QLatin1String(kept), qEnvironmentVariable(kept));
        if (QFileInfo(home.filePath("bin")).isDir())
            env.insert(
                QStringLiteral("PATH"), home.filePath("bin") + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        // Each warning Qt prints (Qt's own or the program's) marked as one,
        // for warningsPrinted.
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
            QStringLiteral("%{if-warning}%1%{endif}%{if-critical}%1%{endif}%{if-fatal}%1%{endif}%{message}")
                .arg(QLatin1String(kWarningMark)));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), server->display());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath("runtime"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(
            QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + home.filePath("no-sound-server"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            sessionBus.isEmpty() ? QStringLiteral("unix:path=") + home.filePath("no-bus") : sessionBus);
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + home.filePath("no-bus"));
        program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        program->setProcessChannelMode(QProcess::MergedChannels);
        output.clear();
        launch(*program);
    }
    // Starts the program's process: the build's program, found beside the
    // test program, unless a test starts another (an installed one).
    virtual void launch(QProcess& process) { process.start(besideTestProgram(GW_PROGRAM)); }
    void readOutput()
    {
        if (program)
            output += program->readAll();
    }
    // The lines of the program's output that Qt printed as warnings (its
    // own or the program's), so far.
    QStringList warningsPrinted()
    {
        readOutput();
        QStringList warnings;
        for (const QString& line : QString::fromUtf8(output).split(u'\n'))
            if (line.startsWith(QLatin1String(kWarningMark)))
                warnings << line.mid(qsizetype(qstrlen(kWarningMark)));
        return warnings;
    }
    // What the program and the server show, for a failure's message.
    std::string state()
    {
        readOutput();
        return "windows:\n" + table(server->windows()) + "the program's last output:\n"
            + output.right(3000).toStdString();
    }

    // Waits for the program to say that it plays; the first run's question
    // (check for updates at start-up?) is answered No on the way.
    ::testing::AssertionResult playing()
    {
        if (!program->waitForStarted(kWindowMs))
            return ::testing::AssertionFailure()
                << "the program did not start: " << program->errorString().toStdString();
        QElapsedTimer waited;
        waited.start();
        std::vector<xcb_window_t> answered;
        while (waited.elapsed() < kStartMs && program->state() == QProcess::Running) {
            program->waitForReadyRead(200);
            readOutput();
            if (output.contains("is playing"))
                return ::testing::AssertionSuccess();
            for (const ShownWindow& w : server->windows()) {
                if (w.title == QLatin1String("GlimWaver") && w.content.height() < 150
                    && std::find(answered.begin(), answered.end(), w.id) == answered.end()) {
                    // Closed by its close box where the program has a session
                    // bus, not by Escape: an accessibility bus there turns on
                    // Qt's bridge, which holds a copy of each key until the
                    // bus answers and never frees the one whose window has
                    // gone by then (Escape's release), a leak of Qt's that
                    // the sanitized build's leak check counts.
                    if (sessionBus.isEmpty())
                        press(w, QStringLiteral("Escape"));
                    else
                        server->askToClose(w.client);
                    answered.push_back(w.id);
                }
            }
        }
        return ::testing::AssertionFailure() << (program->state() == QProcess::Running
                       ? "the program did not say it plays within " + std::to_string(kStartMs / 1000) + " s"
                       : "the program ended before it played")
                                             << "\n"
                                             << state();
    }
    // A click that gives the window the keyboard (without a window manager
    // the program takes the keyboard itself as it handles the click: keys
    // sent sooner go elsewhere). The click lands
    // near the window's top-left corner, where no control takes it (on the
    // main window, the empty blue between the theme list's and the mood
    // list's buttons on the bottom bar, clear of the windows that open beside
    // and below it). A window that has only just opened takes the keyboard
    // once the program has seen it mapped: a click that comes in between
    // lands on a window Qt still counts as active, so the newcomer keeps the
    // keyboard. The click is then given again, as a person would, far enough
    // apart not to make a double click.
    ::testing::AssertionResult giveKeyboard(const ShownWindow& over)
    {
        QPoint at = over.id == main.id ? over.content.bottomLeft() + QPoint(120, -15)
                                       : over.content.topLeft() + QPoint(5, 5);
        // Framed, the middle of its title bar, where the window manager
        // takes the click, and only when it lacks the keyboard: two clicks on
        // a title bar make a double click, which fills the screen with it.
        const bool framed = over.content.top() > over.place.top();
        if (framed)
            at = QPoint(over.place.center().x(), (over.place.top() + over.content.top()) / 2);
        QElapsedTimer waited;
        waited.start();
        bool focused = framed && server->focused(over.client, 0);
        while (!focused && waited.elapsed() < kWindowMs) {
            click(at);
            focused = server->focused(over.client, kClickAgainMs);
        }
        if (!focused)
            return ::testing::AssertionFailure()
                << over.title.toStdString() << " did not take the keyboard from clicks at " << at.x() << ","
                << at.y() << ", its frame seen at " << over.place.x() << "," << over.place.y() << " "
                << over.place.width() << "x" << over.place.height() << " (window 0x" << std::hex
                << over.client << "; the keyboard with 0x" << server->focusNow() << std::dec << ")\n"
                << state();
        return ::testing::AssertionSuccess();
    }
    // The keys, once the window has the keyboard (see giveKeyboard).
    void press(const ShownWindow& over, const QString& keys)
    {
        EXPECT_TRUE(giveKeyboard(over)) << "for " << keys.toStdString();
        xdotool({ QStringLiteral("key"), keys });
    }
    // A click. One near the last, sooner after it than a double click's
    // time, waits until that time is over: the two would make a double click
    // (on a title bar, the window filling the screen).
    void click(QPoint at)
    {
        if (lastClick.isValid() && (at - clickedAt).manhattanLength() < 8
            && lastClick.elapsed() < kDoubleClickMs)
            QThread::msleep(static_cast<unsigned long>(kDoubleClickMs - lastClick.elapsed()));
        xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QStringLiteral("1") });
        clickedAt = at;
        lastClick.start();
    }
    void xdotool(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("DISPLAY"), server->display());
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(10000))
            tool.kill();
    }
    // File > Quit from the main window, and the program's end.
    ::testing::AssertionResult quit()
    {
        press(main, QStringLiteral("ctrl+q"));
        if (!program->waitForFinished(kQuitMs))
            return ::testing::AssertionFailure()
                << "the program did not end within " << kQuitMs / 1000 << " s of File > Quit\n"
                << state();
        if (program->exitStatus() != QProcess::NormalExit || program->exitCode() != 0)
            return ::testing::AssertionFailure()
                << "the program ended with status " << program->exitCode() << "\n"
                << state();
        return ::testing::AssertionSuccess();
    }
    // A box of the program's own (a question or a message: titled
    // "GlimWaver", a few lines high) that was not shown before, waited for.
    std::optional<ShownWindow> newBox(const std::vector<ShownWindow>& before, int ms)
    {
        return server->waitFor(
            [&before](const ShownWindow& w) {
                return w.title == QLatin1String("GlimWaver") && w.content.height() < 200
                    && std::none_of(
                        before.begin(), before.end(), [&w](const ShownWindow& b) { return b.id == w.id; });
            },
            ms);
    }
    // A termination request, as a logout or the service manager sends it,
    // and the program's end, waited for.
    ::testing::AssertionResult endsOnTermination(int expectedStatus)
    {
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        if (!program->waitForFinished(kQuitMs))
            return ::testing::AssertionFailure()
                << "the program did not end within " << kQuitMs / 1000 << " s of a termination request\n"
                << state();
        if (program->exitStatus() != QProcess::NormalExit || program->exitCode() != expectedStatus)
            return ::testing::AssertionFailure()
                << "the program ended with status " << program->exitCode()
                << (program->exitStatus() == QProcess::NormalExit ? "" : " (a crash)") << "\n"
                << state();
        return ::testing::AssertionSuccess();
    }
    QString configFile(const char* name) const
    {
        return home.filePath(QStringLiteral("config/GlimWaver/") + name);
    }
    void stop()
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->terminate();
            if (!program->waitForFinished(10000)) {
                program->kill();
                program->waitForFinished(5000);
            }
        }
        program.reset();
    }
    // The main window: the tallest window titled so, waited for (the sound
    // can start before a window manager has mapped the window).
    ::testing::AssertionResult findMain()
    {
        server->waitFor([](const ShownWindow& w) {
            return w.title.startsWith(QLatin1String("GlimWaver")) && w.content.height() >= 300;
        });
        main = {};
        for (const ShownWindow& w : server->windows())
            if (w.title.startsWith(QLatin1String("GlimWaver")) && w.content.height() > main.content.height())
                main = w;
        if (main.content.height() < 300)
            return ::testing::AssertionFailure() << "no main window\n" << state();
        main = settled(main);
        return ::testing::AssertionSuccess();
    }
    // The window as it stands once it stays put: the program puts a window
    // where it belongs once the window manager has told its frame, a moment
    // after the window shows, as a person sees it settle before reaching
    // for it. As it was, should it go meanwhile.
    ShownWindow settled(const ShownWindow& w) const
    {
        ShownWindow last = w;
        int same = 0;
        QElapsedTimer waited;
        waited.start();
        while (same < 3 && waited.elapsed() < kWindowMs) {
            QThread::msleep(40);
            const std::optional<ShownWindow> now = server->now(w);
            if (!now)
                return last;
            same = now->place == last.place && now->content == last.content ? same + 1 : 0;
            last = *now;
        }
        return last;
    }
    // The program started on a new server of that size, under openbox or
    // with no window manager (or the window manager given), and its main
    // window found.
    ::testing::AssertionResult startShown(QSize size, bool windowManager)
    {
        return startShown(size, windowManager ? Desktop::Openbox : Desktop::None);
    }
    ::testing::AssertionResult startShown(QSize size, Desktop desktop)
    {
        if (::testing::AssertionResult made = newServer(size, desktop); !made)
            return made;
        start();
        if (::testing::AssertionResult played = playing(); !played)
            return played;
        return findMain();
    }
    // The same under openbox, the main window framed.
    ::testing::AssertionResult startFramed(QSize size)
    {
        if (::testing::AssertionResult shown = startShown(size, true); !shown)
            return shown;
        if (main.place == main.content)
            return ::testing::AssertionFailure() << "no frame round the main window\n"
                                                 << table(server->windows());
        return ::testing::AssertionSuccess();
    }
    // A window opened by its keys over `from`, waited for: the first shown
    // window that was not there before and that `match` takes.
    std::optional<ShownWindow> open(
        const ShownWindow& from, const QString& keys, const std::function<bool(const ShownWindow&)>& match)
    {
        const std::vector<ShownWindow> before = server->windows();
        press(from, keys);
        const std::optional<ShownWindow> shown = server->waitFor([&](const ShownWindow& w) {
            return match(w) && std::none_of(before.begin(), before.end(), [&w](const ShownWindow& b) {
                return b.id == w.id;
            });
        });
        if (!shown)
            return std::nullopt;
        return settled(*shown);
    }
    std::optional<ShownWindow> open(const ShownWindow& from, const QString& keys, const QString& titleStart)
    {
        return open(
            from, keys, [&titleStart](const ShownWindow& w) { return w.title.startsWith(titleStart); });
    }
    // A point of the window on the screen: of the main window's content
    // (below its menu bar and toolbar), of another window's.
    QPoint in(const ShownWindow& w, QPoint at) const
    {
        if (w.id == main.id)
            return QPoint(w.content.left(), w.content.bottom() + 1 - kMainContentHeight) + at;
        return w.content.topLeft() + at;
    }
    void expectAllOn(const QRect& screen)
    {
        const std::vector<ShownWindow> shown = server->windows();
        for (const ShownWindow& w : shown)
            EXPECT_TRUE(screen.contains(w.place))
                << w.title.toStdString() << " is not wholly on the screen:\n"
                << table(shown);
    }
    // A sheet opens centred over its window, horizontally.
    void expectCentredOver(const ShownWindow& sheet, const ShownWindow& over, const QRect& screen)
    {
        EXPECT_LE(std::abs(sheet.place.center().x() - over.place.center().x()), 3)
            << sheet.title.toStdString() << " is not centred over " << over.title.toStdString() << ":\n"
            << table(server->windows());
        EXPECT_TRUE(screen.contains(sheet.place)) << sheet.title.toStdString();
    }

    QTemporaryDir home;
    // The session bus the next start() gives the program, when not empty.
    QString sessionBus;
    std::unique_ptr<PrivateServer> server;
    std::unique_ptr<QProcess> program;
    QByteArray output;
    ShownWindow main;
    // Where and when the last click was.
    QPoint clickedAt;
    QElapsedTimer lastClick;
};

#endif
