#include "services/desktop/key_repeats.h"

#include <QByteArray>
#include <QEvent>
#include <QKeyEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <memory>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xproto.h>
#endif

namespace {

#ifdef GLIMWAVER_HAVE_XCB

using Answer = KeyRepeats::AutoRepeatAnswer;

// The A key as the X server names it (its keycode, Qt's native scan code).
constexpr quint8 kKeyA = 38;

QStringList g_said;

void hear(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_said << message;
}

// What the program logs while it makes its KeyRepeats with the server's answer.
std::unique_ptr<KeyRepeats> madeAfter(Answer answer)
{
    g_said.clear();
    const QtMessageHandler previous = qInstallMessageHandler(hear);
    auto repeats = std::make_unique<KeyRepeats>(answer);
    qInstallMessageHandler(previous);
    return repeats;
}

// The server's key event as Qt's X11 plugin hands it to the native event
// filters, then, for a press, the key event Qt makes of it (unmarked, as
// the plugin hands over a press that does not wait in its queue behind a
// release): whether it reached the window marked as a repeat.
bool serverSends(KeyRepeats& repeats, QWidget& window, bool press, quint32 time)
{
    xcb_key_press_event_t event {};
    event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = kKeyA;
    event.time = time;
    qintptr result = 0;
    repeats.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &event, &result);
    if (!press)
        return false;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kKeyA, 0, 0, QStringLiteral("a"));
    key.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&key);
    bool marked = false;
    repeats.notify(&window, &key, [&marked](QObject*, QEvent* delivered) {
        marked = static_cast<QKeyEvent*>(delivered)->isAutoRepeat();
        return true;
    });
    return marked;
}

// Where the server refuses detectable auto-repeat or has no keyboard
// extension to ask it through, the log says so once and a press with the
// time of the release just before it is the held key's repeat; where it
// grants it, nothing is said and such a press is a new one. A press of a key
// held down repeats it either way.
TEST(KeyRepeats, TheServersAnswerIsSaidOnceAndDecidesHowRepeatsAreTold)
{
    const struct {
        const char* what;
        Answer answer;
        bool said;
        bool timeTellsRepeats;
    } cases[] = {
        { "refused", Answer::Refused, true, true },
        { "no keyboard extension", Answer::NoKeyboardExtension, true, true },
        { "granted", Answer::Granted, false, false },
        { "no X server", Answer::NotOnX, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        const std::unique_ptr<KeyRepeats> repeats = madeAfter(c.answer);
        EXPECT_EQ(g_said.size(), c.said ? 1 : 0) << g_said.join(u'\n').toStdString();
        if (c.said) {
            EXPECT_TRUE(g_said.value(0).contains(QLatin1String("detectable auto-repeat")))
                << g_said.value(0).toStdString();
        }

        g_said.clear();
        const QtMessageHandler previous = qInstallMessageHandler(hear);
        EXPECT_FALSE(serverSends(*repeats, window, true, 1000));
        EXPECT_TRUE(serverSends(*repeats, window, true, 1660)); // held down
        serverSends(*repeats, window, false, 1700);
        EXPECT_EQ(serverSends(*repeats, window, true, 1700), c.timeTellsRepeats);
        serverSends(*repeats, window, false, 1740);
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_said.isEmpty()) << g_said.join(u'\n').toStdString();
    }
}

#endif

} // namespace
