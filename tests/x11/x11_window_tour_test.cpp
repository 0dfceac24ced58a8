#include "program_on_x_server.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Every window of the program opened by its keys and closed again, on a
// fresh account under openbox and under mutter (GNOME's, on X11): nothing
// reaches the console that the person did not cause (no warning of Qt's),
// and every window the window manager is told belongs to another (a
// dialog's or question's owner, WM_TRANSIENT_FOR) names one it shows, or
// none: mutter says so in its log of each one that names a window it does
// not manage.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

// The editor's Shared Instrument Settings button and, on that page, the
// Scales list's row of "Suspended 7th", in its content.
const QPoint kSharedSettings(246, 45);
const QPoint kScaleRow(86, 249);

class WindowTour : public ProgramOnXServer, public ::testing::WithParamInterface<Desktop> {
protected:
    // The window it is told that window belongs to is shown, or it is told
    // of none.
    void expectOwnerShown(const ShownWindow& w, const std::string& what)
    {
        const xcb_window_t owner = server->transientFor(w.client);
        if (owner == XCB_NONE)
            return;
        const std::vector<ShownWindow> shown = server->windows();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
            [owner](const ShownWindow& s) { return s.client == owner && owner != XCB_NONE; }))
            << what << " belongs to a window that is not shown (0x" << std::hex << owner << ")\n"
            << state();
    }

    // A window the keys open from the main window, found as the first window
    // shown that was not before and whose title starts so (any title when
    // none is given), checked for its owner, then closed: by Escape when it
    // is a dialog, else by its close box.
    struct Opened {
        const char* keys;
        const char* title;
        bool dialog;
    };
    void openAndClose(const Opened& o)
    {
        const QString title = QString::fromLatin1(o.title);
        const std::vector<ShownWindow> before = server->windows();
        const auto bare = [this, &title] { return server->topLevelTitled(title, true); };
        const std::vector<xcb_window_t> bareBefore = bare();
        const auto isNew = [](xcb_window_t id, const auto& list, const auto& idOf) {
            return std::none_of(list.begin(), list.end(), [&](const auto& b) { return idOf(b) == id; });
        };
        press(main, QString::fromLatin1(o.keys));
        std::optional<ShownWindow> w;
        // Unframed: a window without a title bar that mutter shows as it is.
        bool unframed = false;
        QElapsedTimer waited;
        waited.start();
        while (!w && waited.elapsed() < kWindowMs) {
            for (const ShownWindow& shown : server->windows())
                if (shown.id != main.id && shown.title.startsWith(title)
                    && isNew(shown.id, before, [](const ShownWindow& b) { return b.id; }))
                    w = shown;
            for (const xcb_window_t id : title.isEmpty() || w ? std::vector<xcb_window_t>() : bare())
                if (isNew(id, bareBefore, [](xcb_window_t b) { return b; })) {
                    w = ShownWindow { id, title, {}, id, {} };
                    unframed = true;
                }
            if (!w)
                QThread::msleep(100);
        }
        ASSERT_TRUE(w) << o.keys << " opened no window\n" << state();
        expectOwnerShown(*w, o.keys + std::string(": ") + w->title.toStdString());
        if (o.dialog)
            press(*w, QStringLiteral("Escape"));
        else
            server->askToClose(w->client);
        const auto closed = [&] {
            if (!unframed)
                return server->gone(w->id);
            QElapsedTimer closing;
            closing.start();
            while (
                isNew(w->id, bareBefore, [](xcb_window_t b) { return b; }) && closing.elapsed() < kWindowMs) {
                const std::vector<xcb_window_t> now = bare();
                if (std::find(now.begin(), now.end(), w->id) == now.end())
                    return true;
                QThread::msleep(100);
            }
            return false;
        };
        ASSERT_TRUE(closed()) << w->title.toStdString() << " did not close\n" << state();
    }
    // The title the server shows for the window, waited for until `match`
    // takes it.
    bool titled(xcb_window_t id, const std::function<bool(const QString&)>& match, int ms)
    {
        return server->waitFor([&](const ShownWindow& w) { return w.id == id && match(w.title); }, ms)
            .has_value();
    }
};

TEST_P(WindowTour, EveryWindowOpensAndClosesWithNothingOnTheConsoleAndNoOwnerThatIsNotShown)
{
    if (lacks(desktopName(GetParam())))
        GTEST_SKIP() << desktopName(GetParam()) << " is needed";
    if (GetParam() == Desktop::Mutter && lacks("dbus-daemon"))
        GTEST_SKIP() << "dbus-daemon is needed for mutter's session bus";
    withoutBrowser();
    ASSERT_TRUE(newServer(QSize(1280, 800), GetParam()));
    start();
    ASSERT_TRUE(program->waitForStarted(kWindowMs)) << program->errorString().toStdString();
    // The first run's question, before anything else is shown.
    const std::optional<ShownWindow> question = newBox({}, kStartMs);
    ASSERT_TRUE(question) << "no first run's question\n" << state();
    expectOwnerShown(*question, "the first run's question");
    ASSERT_TRUE(playing());
    ASSERT_TRUE(findMain());

    // The mood editor marked as changed (a scale chosen on its Shared
    // Instrument Settings page gives its title the "*"), closed and opened
    // again.
    std::optional<ShownWindow> editor = open(main, QStringLiteral("ctrl+i"), QStringLiteral("Edit"));
    ASSERT_TRUE(editor) << "the editor did not open\n" << state();
    ASSERT_TRUE(giveKeyboard(*editor));
    click(editor->content.topLeft() + kSharedSettings);
    // The row clicked again until the title has its mark: the page may not
    // have come at the first click.
    bool marked = false;
    QElapsedTimer waited;
    waited.start();
    while (!marked && waited.elapsed() < kWindowMs) {
        click(editor->content.topLeft() + kScaleRow);
        marked = titled(
            editor->id, [](const QString& t) { return t.endsWith(u'*'); }, kClickAgainMs);
    }
    EXPECT_TRUE(marked) << "the editor's title did not get its mark\n" << state();
    press(*editor, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(server->gone(editor->id)) << "Ctrl+W did not close the editor\n" << state();
    editor = open(main, QStringLiteral("ctrl+i"), QStringLiteral("Edit"));
    ASSERT_TRUE(editor) << "the editor did not open again\n" << state();
    press(*editor, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(server->gone(editor->id)) << "Ctrl+W did not close the editor again\n" << state();

    for (const Opened& o : {
             Opened { "ctrl+2", "Edit", false }, Opened { "ctrl+7", "Piano Keyboard", false },
             Opened { "ctrl+6", "Audio Record", false }, Opened { "ctrl+8", "Volumes & Tempo", false },
             Opened { "ctrl+9", "Mini Control Window", false }, Opened { "ctrl+4", "Chimes", false },
             Opened { "ctrl+5", "Mood Colors", false }, Opened { "ctrl+b", "Picture Window", false },
             Opened { "alt+b", "Picture List", false }, Opened { "ctrl+comma", "Preferences", false },
             Opened { "ctrl+t", "Sleep", true }, Opened { "ctrl+u", "Mood Play Time", true },
             Opened { "ctrl+j", "Mood Timer", true }, Opened { "ctrl+alt+plus", "Create a Mood", true },
             Opened { "ctrl+plus", "GlimWaver", true }, // a new mood based on the highlighted one?
             Opened { "super+plus", "Copy Moods to Theme", true },
             Opened { "alt+plus", "GlimWaver", true }, // add a theme?
             Opened { "ctrl+question", "GlimWaver", true }, // no browser opened Help
             Opened { "ctrl+o", "", true }, // Open Mood File
             Opened { "ctrl+shift+o", "", true }, // Add Mood File(s)
         }) {
        SCOPED_TRACE(o.keys);
        openAndClose(o);
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(quit());

    const QStringList warnings = warningsPrinted();
    EXPECT_TRUE(warnings.isEmpty()) << "printed:\n" << warnings.join(u'\n').toStdString();
    const QStringList owners
        = server->windowManagerLog().split(u'\n').filter(QStringLiteral("WM_TRANSIENT_FOR"));
    EXPECT_TRUE(owners.isEmpty()) << desktopName(GetParam()) << " logged:\n"
                                  << owners.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowTour, ::testing::Values(Desktop::Openbox, Desktop::Mutter),
    [](const ::testing::TestParamInfo<Desktop>& row) {
        return std::string(row.param == Desktop::Mutter ? "UnderMutter" : "UnderOpenbox");
    });

#endif

} // namespace
