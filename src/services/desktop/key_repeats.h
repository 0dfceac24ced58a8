#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

#include <bitset>
#include <deque>
#include <functional>

class QByteArray;
class QEvent;
class QKeyEvent;
class QObject;

// A key held down acts as the desktop delivers it: once, where a press acts
// once (a switch, a button, a link, a pop-up, a menu command that does not
// repeat), and at every repeat where a press steps (a slider, a knob, the
// volume, Undo and Redo), with a screen reader listening or not. Main thread
// only; the program's application (GlimWaverApplication) owns the one
// instance and hands it each event before anything else sees it.
//
// Wayland and Qt's offscreen platform mark a held key's repeats themselves.
// An X server sends each repeat as a release and a press with one time, and
// Qt's X11 plugin marks the pair only when the press already waits in its
// queue as it handles the release: often it does not (under a window
// manager, on a busy machine), and the pair arrives as a real release and a
// new press. So the program asks the server for detectable auto-repeat, as
// other toolkits on X do: for this program the server then sends a held
// key's repeats as presses alone and one release when the key goes up, and
// Qt's plugin, which looks for a repeat only as it handles a release, hands
// every one of them over unmarked. The X server's own key events are read here as they come, ahead of Qt's
// handling and of every filter (Qt drops a key event meant for a window that
// a modal dialog blocks, but the key went up all the same): a press of a key
// that is already down is its repeat, and so is, on a server that cannot
// detect them, a press with the key (keycode) and time of the release just
// before it. A key the program did not see go up (released while another
// program had the keyboard) is forgotten when the program loses the
// keyboard; one let go while the keyboard was away for a moment (the window
// manager's between two of the program's windows), when it comes back.
//
// Such a press reaches the program's windows and filters marked as the
// repeat it is, the event itself still as the server sent it (spontaneous,
// with its time), so that an accessibility bridge passing keys on to a
// screen reader (Qt's own, which takes each spontaneous key event, tells the
// screen reader and later delivers a copy without the time) copies the
// mark. Before that, Qt's shortcut map is asked with the mark, as Qt asks it
// for the repeats its plugin marks: a menu command that does not repeat
// passes it over, a volume step is taken. Only the server's events are
// judged: key events without a time or a native key (the bridge's copies,
// synthesised ones) go on as they are.
//
// Where the server refuses detectable auto-repeat, or has no keyboard
// extension to ask it through, the log says so once, and the time of a
// release tells the press that repeats it only then: on a server that
// detects repeats such a pair is a release and a new press.
class KeyRepeats final : public QAbstractNativeEventFilter {
public:
    // The application's own delivery of an event (QApplication::notify), its
    // event filters included.
    using Deliver = std::function<bool(QObject* receiver, QEvent* event)>;

    // The X server's answer to the request for detectable auto-repeat.
    enum class AutoRepeatAnswer {
        NotOnX, // no X server: nothing asked, nothing said
        Granted,
        Refused,
        NoKeyboardExtension, // the server, or this build, has no XKB to ask it through
    };

    // Once the application exists. Reads the X server's key events (when the
    // program runs on one) and asks the server for detectable auto-repeat.
    KeyRepeats();
    // The same, the server's answer given (for tests).
    explicit KeyRepeats(AutoRepeatAnswer answer);
    ~KeyRepeats() override;
    KeyRepeats(const KeyRepeats&) = delete;
    KeyRepeats& operator=(const KeyRepeats&) = delete;

    // The events notify() must see: cheap, for every event.
    static bool concerns(const QEvent* event);
    // Delivers the event through `deliver`, a held key's unmarked repeat
    // marked (see above).
    bool notify(QObject* receiver, QEvent* event, const Deliver& deliver);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // A press as the server sent it, and whether it repeats a key held down.
    struct Press {
        quint32 key = 0;
        quint32 time = 0;
        bool repeat = false;
    };

    void pressed(quint32 key, quint32 time);
    void released(quint32 key, quint32 time);
    // The keyboard came to one of the program's windows: the keys it saw go
    // down and no longer held are up.
    void keyboardBack();
    void forgetKeysDown();
    bool unmarkedRepeat(const QKeyEvent& event) const;
    static bool deliverRepeat(QObject* receiver, QKeyEvent& press, const Deliver& deliver);

    // The server sends a held key's repeats as releases and presses: a
    // repeat is told by its time.
    bool m_timeTellsRepeats = true;
    std::bitset<256> m_down; // X keycodes go from 8 to 255
    bool m_released = false;
    quint32 m_releasedKey = 0;
    quint32 m_releasedAt = 0;
    // The latest presses, newest last: Qt hands them over a little later
    // than the server's events are read here (a held key's dozens, after a
    // busy moment).
    std::deque<Press> m_presses;
};
