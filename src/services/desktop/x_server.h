#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QtGlobal>

#include <cstdlib>
#include <functional>
#include <memory>
#include <type_traits>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xcb.h>
#endif

class QWidget;

// The X server the program's windows are on (module XServer): every file
// that speaks to it goes through here. The connection is the one Qt's xcb
// platform opened; the program opens none of its own. Main thread only.
//
// Elsewhere than on X (offscreen, Wayland without XWayland, a build without
// xcb) there is no server: running() is false, every window and atom is 0
// and nothing is asked.
//
// What the program asks of the server can fail for reasons of the moment: a
// window destroyed or unmapped between a question and a request. Such an
// error is caught here, said once in the log with what was asked and of
// which window, and never reaches Qt (which would print it as an X error it
// did not expect); the program goes on without what it asked for.
namespace XServer {

// Whether the program shows its windows on an X server: Qt's xcb platform
// with its connection open.
bool running();

// Whether the X display the environment names (DISPLAY) answers, asked
// through a connection of its own, closed at once: before the application
// exists, where Qt's xcb platform would end the program (an abort, with a
// message of Qt's) for want of one. Without xcb support in the build, true.
bool DisplayAnswers();

// The window's X window as Qt has it now: 0 before it is made. Qt makes a
// window's X window anew when some of its flags change; the id a widget
// keeps (QWidget::winId) does not follow, this does.
quint32 windowOf(const QWidget* window);

// The server's atom of that name, asked once and kept for the connection.
// 0 (no atom) where the server gave no answer: it is asked again the next
// time rather than kept as none.
quint32 atom(const char* name);

// Names and the atoms a server gave them, the keeping that atom() does: a
// name whose asking gave no atom (0) is not kept and is asked again.
class AtomCache {
public:
    using Ask = std::function<quint32(const QByteArray& name)>;
    quint32 atom(const QByteArray& name, const Ask& ask);
    void clear() { m_atoms.clear(); }

private:
    QHash<QByteArray, quint32> m_atoms;
};

#ifdef GLIMWAVER_HAVE_XCB

// The connection; nullptr when not running().
xcb_connection_t* connection();

// A reply (or an error) of the server's, freed by its owner.
struct FreeReply {
    void operator()(void* reply) const noexcept { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Said once in the log: the server refused `what` (a request and why it was
// asked, "ConfigureWindow: a floating window put under a dialog") of that
// window. The same refusal again (the same request, window and error) is
// not said again.
void tellRefused(const xcb_generic_error_t& error, const char* what, quint32 window);

// The reply to a request, waited for; empty when the server refused it,
// which is told (tellRefused). `replyOf` is the request's reply function
// (xcb_query_tree_reply for xcb_query_tree).
template <typename ReplyOf, typename Cookie>
auto reply(ReplyOf replyOf, Cookie cookie, const char* what, quint32 window)
{
    using Answer = std::remove_pointer_t<
        std::invoke_result_t<ReplyOf, xcb_connection_t*, Cookie, xcb_generic_error_t**>>;
    xcb_generic_error_t* error = nullptr;
    Reply<Answer> answer(replyOf(connection(), cookie, &error));
    const Reply<xcb_generic_error_t> refused(error);
    if (refused)
        tellRefused(*refused, what, window);
    return answer;
}

// A reader of the events Qt takes from the server ("xcb_generic_event_t"
// in nativeEventFilter), from its making until its end; it lives with the
// application, which ends it. Made once the application is.
class EventWatch : public QObject, public QAbstractNativeEventFilter {
public:
    EventWatch();
    ~EventWatch() override;
    EventWatch(const EventWatch&) = delete;
    EventWatch& operator=(const EventWatch&) = delete;
};

// The window manager of the screen of that root window: the owner of the
// screen's WM_S<n> selection; 0 where none runs.
//
// What a screen's window manager is and offers is asked of the server when
// first needed and kept until the server tells of a change, so that asking
// again costs no round trip: a window manager starting (the ICCCM MANAGER
// message, its _NET_SUPPORTING_WM_CHECK written on the root) or ending (the
// selection's owner destroyed), or writing what it offers anew. A window
// manager started later may have the id of one that ended: it is asked
// again all the same.
quint32 windowManagerOf(quint32 root);
// Whether the window manager of that root's screen runs and says it offers
// `name` (_NET_SUPPORTED): the list it wrote can outlive it.
bool windowManagerOffers(quint32 root, const char* name);
// A count that goes up whenever what windowManagerOf or windowManagerOffers
// tell may have changed: what was counted from them is to be counted again.
quint64 windowManagerChanges();

// A request sent checked (its xcb_*_checked form), waited for until the
// server has carried it out (one round trip): true when it did, false when
// it refused it, which is told (tellRefused).
bool carriedOut(xcb_void_cookie_t request, const char* what, quint32 window);

// A request sent as it is (not checked) and not waited for, for requests
// sent many times a second: should the server refuse it, its error, which
// comes with the events, is told (tellRefused) and taken from Qt.
void watch(xcb_void_cookie_t request, const char* what, quint32 window);

#endif

} // namespace XServer
