#include "services/desktop/key_repeats.h"

#include "services/desktop/x_server.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

#ifdef GLIMWAVER_HAVE_XCB_XKB
// The header names two fields "explicit", which C++ keeps for itself.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#endif

// Qt's own offer of a key press to the focused object and then to the
// shortcut map, with the press's repeat flag: what Qt does with every press a
// platform hands over, and with every press a program sends. Exported by
// QtGui for its test library, which declares it (QtTest/qtestkeyboard.h).
// True when a shortcut took the press.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
    const QString& text, bool autorep, ushort count);

namespace {

// How many of the latest presses are remembered (see m_presses): a few
// seconds of a held key's repeats.
constexpr std::size_t kRememberedPresses = 256;

// The press as the server sent it, marked as a repeat: a copy keeps its
// time, its native key and its being spontaneous.
class MarkedRepeat : public QKeyEvent {
public:
    explicit MarkedRepeat(const QKeyEvent& press)
        : QKeyEvent(press)
    {
        m_autoRepeat = 1;
    }
};

// Asks the server to send this program a held key's repeats as presses
// alone.
KeyRepeats::AutoRepeatAnswer askDetectableAutoRepeat()
{
    using Answer = KeyRepeats::AutoRepeatAnswer;
#ifdef GLIMWAVER_HAVE_XCB
    xcb_connection_t* connection = XServer::connection();
    if (connection == nullptr)
        return Answer::NotOnX;
#ifdef GLIMWAVER_HAVE_XCB_XKB
    // Qt's X11 plugin has taken the extension into use on this connection
    // (it reads the keymap through it) wherever the server has it.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (extension == nullptr || extension->present == 0)
        return Answer::NoKeyboardExtension;
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const XServer::Reply<xcb_xkb_per_client_flags_reply_t> reply
        = XServer::reply(xcb_xkb_per_client_flags_reply,
            xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
            "XkbPerClientFlags: detectable auto-repeat", 0);
    const bool took = reply && (reply->supported & flag) != 0 && (reply->value & flag) != 0;
    return took ? Answer::Granted : Answer::Refused;
#else
    return Answer::NoKeyboardExtension;
#endif
#else
    // Built without xcb, the program reads none of the server's key events.
    return Answer::NotOnX;
#endif
}

} // namespace

KeyRepeats::KeyRepeats()
    : KeyRepeats(askDetectableAutoRepeat())
{
}

KeyRepeats::KeyRepeats(AutoRepeatAnswer answer)
    : m_timeTellsRepeats(answer != AutoRepeatAnswer::Granted)
{
    switch (answer) {
    case AutoRepeatAnswer::Refused:
        qInfo("GlimWaver: the X server refused detectable auto-repeat; a held key's repeats are told by "
              "their times.");
        break;
    case AutoRepeatAnswer::NoKeyboardExtension:
        qInfo("GlimWaver: no X keyboard extension (XKB) to ask for detectable auto-repeat through; a held "
              "key's repeats are told by their times.");
        break;
    case AutoRepeatAnswer::NotOnX:
    case AutoRepeatAnswer::Granted:
        break;
    }
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

KeyRepeats::~KeyRepeats()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool KeyRepeats::concerns(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::ApplicationStateChange:
        return true;
    default:
        return false;
    }
}

bool KeyRepeats::notify(QObject* receiver, QEvent* event, const Deliver& deliver)
{
    switch (event->type()) {
    case QEvent::ApplicationStateChange:
        if (static_cast<const QApplicationStateChangeEvent*>(event)->applicationState()
            != Qt::ApplicationActive)
            forgetKeysDown();
        break;
    case QEvent::ShortcutOverride:
        // Qt would next look the press up in the shortcut map without the
        // mark; accepted, the press itself comes (below) and is looked up
        // there with it.
        if (unmarkedRepeat(*static_cast<const QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (auto* press = static_cast<QKeyEvent*>(event); unmarkedRepeat(*press))
            return deliverRepeat(receiver, *press, deliver);
        break;
    default:
        break;
    }
    return deliver(receiver, event);
}

bool KeyRepeats::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
#ifdef GLIMWAVER_HAVE_XCB
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_FOCUS_IN) {
        keyboardBack();
        return false;
    }
    // Only the server's own key events: one another program sent (its high
    // bit set) repeats nothing.
    if (event->response_type == XCB_KEY_PRESS || event->response_type == XCB_KEY_RELEASE) {
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (event->response_type == XCB_KEY_PRESS)
            pressed(key->detail, key->time);
        else
            released(key->detail, key->time);
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

void KeyRepeats::pressed(quint32 key, quint32 time)
{
    const bool repeat = m_down.test(key)
        || (m_timeTellsRepeats && m_released && key == m_releasedKey && time == m_releasedAt);
    m_down.set(key);
    m_presses.push_back({ key, time, repeat });
    if (m_presses.size() > kRememberedPresses)
        m_presses.pop_front();
}

void KeyRepeats::released(quint32 key, quint32 time)
{
    m_down.reset(key);
    m_released = true;
    m_releasedKey = key;
    m_releasedAt = time;
}

void KeyRepeats::keyboardBack()
{
#ifdef GLIMWAVER_HAVE_XCB
    if (m_down.none())
        return;
    xcb_connection_t* connection = XServer::connection();
    if (connection == nullptr)
        return;
    // A key let go while the keyboard was away for a moment (as a window
    // closes on a press, the window manager holds it until it gives it to
    // the next one) went up unseen here: without this its next press would
    // count as its repeat, and a command that does not repeat would ignore
    // it. The keys held now are asked of the server; a key still held across
    // the change of window goes on repeating.
    const XServer::Reply<xcb_query_keymap_reply_t> keymap = XServer::reply(
        xcb_query_keymap_reply, xcb_query_keymap(connection), "QueryKeymap: the keys held now", 0);
    if (!keymap)
        return;
    for (std::size_t key = 0; key < m_down.size(); ++key) {
        if ((keymap->keys[key / 8] & (1U << (key % 8))) == 0)
            m_down.reset(key);
    }
#endif
}

void KeyRepeats::forgetKeysDown()
{
    m_down.reset();
    m_released = false;
}

bool KeyRepeats::unmarkedRepeat(const QKeyEvent& event) const
{
    if (!event.spontaneous() || event.isAutoRepeat() || event.nativeScanCode() == 0 || event.timestamp() == 0)
        return false;
    for (auto press = m_presses.rbegin(); press != m_presses.rend(); ++press) {
        if (press->key == event.nativeScanCode() && press->time == event.timestamp())
            return press->repeat;
    }
    return false;
}

bool KeyRepeats::deliverRepeat(QObject* receiver, QKeyEvent& press, const Deliver& deliver)
{
    if (qt_sendShortcutOverrideEvent(receiver, static_cast<ulong>(press.timestamp()), press.key(),
            press.modifiers(), press.text(), true, static_cast<ushort>(press.count()))) {
        press.accept();
        return true;
    }
    MarkedRepeat marked(press);
    const bool delivered = deliver(receiver, &marked);
    press.setAccepted(marked.isAccepted());
    return delivered;
}
