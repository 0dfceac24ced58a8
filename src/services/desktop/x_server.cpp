#include "services/desktop/x_server.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <vector>

namespace XServer {

quint32 AtomCache::atom(const QByteArray& name, const Ask& ask)
{
    if (const auto kept = m_atoms.constFind(name); kept != m_atoms.constEnd())
        return *kept;
    const quint32 answer = ask ? ask(name) : 0;
    if (answer != 0)
        m_atoms.insert(name, answer);
    return answer;
}

#ifdef GLIMWAVER_HAVE_XCB

EventWatch::EventWatch()
    : QObject(qGuiApp)
{
    qGuiApp->installNativeEventFilter(this);
}

EventWatch::~EventWatch()
{
    if (qGuiApp != nullptr)
        qGuiApp->removeNativeEventFilter(this);
}

namespace {

// The core protocol's errors by their codes.
const char* errorName(uint8_t code)
{
    static const char* const names[] = { "an unknown error", "BadRequest", "BadValue", "BadWindow",
        "BadPixmap", "BadAtom", "BadCursor", "BadFont", "BadMatch", "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor", "BadGC", "BadIDChoice", "BadName", "BadLength", "BadImplementation" };
    return code < std::size(names) ? names[code] : names[0];
}

// Whether sequence number a comes before b, across the numbers' wrap.
bool before(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) < 0;
}

// The requests sent unchecked whose errors may still come (watch), and the
// filter that takes those errors from the events before Qt sees them. Lives
// with the application.
class Watch final : public EventWatch {
public:
    void add(uint32_t sequence, const char* what, quint32 window)
    {
        m_sent.push_back({ sequence, what, window });
        // The server answers in order: once this many are waiting, the first
        // have long been carried out.
        if (m_sent.size() > kMostWatched)
            m_sent.pop_front();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (m_sent.empty() || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7F;
        // Qt moves a generic event's own data over its full sequence number.
        if (type == XCB_GE_GENERIC)
            return false;
        const uint32_t sequence = event->full_sequence;
        if (type != 0) {
            // An event the server sent after carrying out a request: the
            // requests before it were carried out without an error.
            while (!m_sent.empty() && before(m_sent.front().sequence, sequence))
                m_sent.pop_front();
            return false;
        }
        while (!m_sent.empty() && before(m_sent.front().sequence, sequence))
            m_sent.pop_front();
        if (m_sent.empty() || m_sent.front().sequence != sequence)
            return false;
        const Sent refused = m_sent.front();
        m_sent.pop_front();
        tellRefused(*reinterpret_cast<const xcb_generic_error_t*>(event), refused.what, refused.window);
        return true;
    }

private:
    struct Sent {
        uint32_t sequence;
        const char* what;
        quint32 window;
    };
    static constexpr std::size_t kMostWatched = 4096;
    std::deque<Sent> m_sent;
};

QPointer<Watch> g_watch;
AtomCache g_atoms;
xcb_connection_t* g_atomsOf = nullptr;
// The refusals said: request, window and error.
QSet<QByteArray> g_told;

} // namespace

xcb_connection_t* connection()
{
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    return c != nullptr && xcb_connection_has_error(c) == 0 ? c : nullptr;
}

void tellRefused(const xcb_generic_error_t& error, const char* what, quint32 window)
{
    const QByteArray key
        = QByteArray(what) + '/' + QByteArray::number(window) + '/' + QByteArray::number(error.error_code);
    if (g_told.contains(key))
        return;
    g_told.insert(key);
    const QByteArray of = window != 0 ? " (window 0x" + QByteArray::number(window, 16) + ')' : QByteArray();
    qWarning("GlimWaver: the X server refused %s%s with %s (request %u.%u); the program goes on without it.",
        what, of.constData(), errorName(error.error_code), error.major_code, error.minor_code);
}

namespace {

// What the program knows of each screen's window manager (see
// windowManagerOf), and the news that makes it forget. Lives with the
// application.
class ManagerWatch final : public EventWatch {
public:
    struct Manager {
        // The WM_S<n> selection's owner, once asked.
        std::optional<xcb_window_t> owner;
        // What it says it offers (_NET_SUPPORTED), once asked.
        std::optional<std::vector<xcb_atom_t>> offered;
    };

    static ManagerWatch& instance()
    {
        if (s_watch.isNull())
            s_watch = new ManagerWatch;
        return *s_watch;
    }

    Manager& of(xcb_window_t root) { return m_roots[root]; }
    quint64 changes() const { return m_changes; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (m_roots.empty() || eventType != "xcb_generic_event_t")
            return false;
        // Qt asks to be told of the root windows' property changes and of
        // the messages sent to them; the owners' ends are asked for below.
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* changed = static_cast<const xcb_property_notify_event_t*>(message);
            const auto root = m_roots.find(changed->window);
            if (root == m_roots.end())
                break;
            // What it offers is written as a window manager starts, as is
            // its check window: either is news of the manager too.
            if (changed->atom == atom("_NET_SUPPORTED")
                || changed->atom == atom("_NET_SUPPORTING_WM_CHECK")) {
                root->second = {};
                ++m_changes;
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* sent = static_cast<const xcb_client_message_event_t*>(message);
            const auto root = m_roots.find(sent->window);
            if (root != m_roots.end() && sent->type == atom("MANAGER")) {
                root->second = {};
                ++m_changes;
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t gone = static_cast<const xcb_destroy_notify_event_t*>(message)->window;
            for (auto& [root, manager] : m_roots)
                if (manager.owner == gone) {
                    manager = {};
                    ++m_changes;
                }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    ManagerWatch() = default;

    static inline QPointer<ManagerWatch> s_watch;
    std::unordered_map<xcb_window_t, Manager> m_roots;
    quint64 m_changes = 0;
};

// The selection's owner, with the program told of its end (its
// DestroyNotify): the owner's own events are asked for, over those the
// program already has of it. An owner gone before it could be watched is
// asked again.
xcb_window_t watchedOwner(xcb_connection_t* c, xcb_window_t root, xcb_atom_t selection)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Reply<xcb_get_selection_owner_reply_t> owner = reply(xcb_get_selection_owner_reply,
            xcb_get_selection_owner(c, selection), "GetSelectionOwner: the window manager", root);
        if (!owner || owner->owner == XCB_NONE)
            return XCB_NONE;
        // Not told: the owner may be gone already, and is asked again.
        xcb_generic_error_t* error = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, owner->owner), &error));
        std::free(error);
        if (!attributes)
            continue;
        const uint32_t events = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (const Reply<xcb_generic_error_t> gone(xcb_request_check(
                c, xcb_change_window_attributes_checked(c, owner->owner, XCB_CW_EVENT_MASK, &events)));
            gone)
            continue;
        return owner->owner;
    }
    return XCB_NONE;
}

} // namespace

quint32 windowManagerOf(quint32 root)
{
    xcb_connection_t* c = connection();
    if (c == nullptr)
        return 0;
    ManagerWatch::Manager& manager = ManagerWatch::instance().of(root);
    if (manager.owner)
        return *manager.owner;
    int screen = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0;
         xcb_screen_next(&it), ++screen) {
        if (it.data->root == root)
            break;
    }
    const QByteArray name = "WM_S" + QByteArray::number(screen);
    const xcb_atom_t selection = atom(name.constData());
    if (selection == XCB_ATOM_NONE)
        return 0;
    // The atoms of the news that makes it forget, asked now rather than as
    // the news comes.
    atom("_NET_SUPPORTED");
    atom("_NET_SUPPORTING_WM_CHECK");
    atom("MANAGER");
    manager.owner = watchedOwner(c, root, selection);
    return *manager.owner;
}

bool windowManagerOffers(quint32 root, const char* name)
{
    xcb_connection_t* c = connection();
    const xcb_atom_t offered = atom(name);
    const xcb_atom_t supportedList = atom("_NET_SUPPORTED");
    if (c == nullptr || offered == XCB_ATOM_NONE || supportedList == XCB_ATOM_NONE
        || windowManagerOf(root) == 0)
        return false;
    ManagerWatch::Manager& manager = ManagerWatch::instance().of(root);
    if (!manager.offered) {
        const Reply<xcb_get_property_reply_t> supported = reply(xcb_get_property_reply,
            xcb_get_property(c, 0, root, supportedList, XCB_ATOM_ATOM, 0, 4096),
            "GetProperty: what the window manager offers", root);
        if (!supported)
            return false;
        std::vector<xcb_atom_t> atoms;
        if (supported->format == 32) {
            const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
            atoms.assign(first, first + xcb_get_property_value_length(supported.get()) / 4);
        }
        manager.offered = std::move(atoms);
    }
    return std::find(manager.offered->begin(), manager.offered->end(), offered) != manager.offered->end();
}

quint64 windowManagerChanges()
{
    return qGuiApp != nullptr && running() ? ManagerWatch::instance().changes() : 0;
}

bool carriedOut(xcb_void_cookie_t request, const char* what, quint32 window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr)
        return false;
    const Reply<xcb_generic_error_t> error(xcb_request_check(c, request));
    if (!error)
        return true;
    tellRefused(*error, what, window);
    return false;
}

void watch(xcb_void_cookie_t request, const char* what, quint32 window)
{
    if (qGuiApp == nullptr)
        return;
    if (g_watch.isNull())
        g_watch = new Watch;
    g_watch->add(request.sequence, what, window);
}

#endif

bool running()
{
#ifdef GLIMWAVER_HAVE_XCB
    return connection() != nullptr;
#else
    return false;
#endif
}

bool DisplayAnswers()
{
#ifdef GLIMWAVER_HAVE_XCB
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* display = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(display) == 0;
    xcb_disconnect(display);
    return answers;
#else
    return true;
#endif
}

quint32 windowOf(const QWidget* window)
{
    if (!running())
        return 0;
    const QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
    return handle != nullptr && handle->handle() != nullptr ? static_cast<quint32>(handle->winId()) : 0;
}

quint32 atom(const char* name)
{
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* c = connection();
    if (c == nullptr)
        return 0;
    // Atoms are the server's: another connection (a new application) may be
    // to another server.
    if (c != g_atomsOf) {
        g_atoms.clear();
        g_atomsOf = c;
    }
    return g_atoms.atom(QByteArray(name), [c](const QByteArray& asked) -> quint32 {
        const Reply<xcb_intern_atom_reply_t> answer = reply(xcb_intern_atom_reply,
            xcb_intern_atom(c, 0, static_cast<uint16_t>(asked.size()), asked.constData()), "InternAtom", 0);
        return answer ? answer->atom : 0;
    });
#else
    Q_UNUSED(name);
    return 0;
#endif
}

} // namespace XServer
