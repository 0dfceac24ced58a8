/*
 * Exercises the commands that open, raise and close the program's windows and its Help pages. A
 * window role has a WindowSlot of three callables, which find the window, start it and shut it
 * down; the tests fill slots with plain widgets and count which callables a command uses. The URL
 * opener, the Dock menu check and the question whether the editor is open are replaced by lambdas
 * that work on the fixture, so no browser starts. The Help tests then read the pages on disk that
 * the recorded addresses point to.
 */
#include "../help_book.h"
#include "engine/sound_switches.h"
#include "platform/window_toggles.h"
#include "services/appearance.h"
#include "services/desktop/desktop_services.h"
#include "services/desktop/ui_services.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "state/window_helpers.h"
#include "state/window_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSplitter>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace WindowToggles;

class WindowTogglesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        DesktopServices::install();
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        // Answers true, as if the page had opened, and keeps the address. Like the two lambdas
        // below it holds this fixture, so TearDown takes it out again.
        GlobalMethods::setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        setDockMenuCheck([this](int item, bool checked) { checks << qMakePair(item, checked); });
        // The flag is read at each call, so a test can change the answer after SetUp.
        setEditorOpenSource([this] { return editorOpen; });
    }
    void TearDown() override
    {
        GlobalMethods::setUrlOpener({});
        setDockMenuCheck({});
        setEditorOpenSource({});
        // The test's local counters are already gone here, though the slots may still refer to
        // them. The slots are therefore emptied without being called, and before the windows they
        // point to are destroyed.
        for (ProgramWindow w : { ProgramWindow::MoodEditor, ProgramWindow::Chimes, ProgramWindow::Colors,
                 ProgramWindow::MiniController, ProgramWindow::Main })
            setWindowSlot(w, {});
        windows.clear();
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        ErrorReporter::resetForTests();
    }

    // Returns a window that is not shown yet. The fixture owns it, so the tests and slots hold
    // plain pointers.
    QWidget* make(const QString& title)
    {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->setWindowTitle(title);
        windows.back()->resize(200, 120);
        return windows.back().get();
    }
    // A window that starts by showing itself and counts its starts.
    WindowSlot slotFor(QWidget* w, int& starts)
    {
        // The counter is held by reference and must live as long as the slot can be started. No
        // shut-down is given, so a command that turns the window off has to close it directly.
        return { [w] { return w; },
            [w, &starts] {
                ++starts;
                w->show();
                GlobalMethods::MoveWindowToFront(w);
            },
            {} };
    }

    std::vector<std::unique_ptr<QWidget>> windows;
    QList<QUrl> opened;
    QList<QPair<int, bool>> checks;
    QStringList reported;
    bool editorOpen = false; // the core's answer while the editor is open
};

TEST_F(WindowTogglesTest, HelpOpensThePageAtItsAnchor)
{
    // Topic 99 leads to Changes.html without an anchor, topic 5 at position 9 to "Motion" in Mood
    // Editing.html, and position -1 to a page without an anchor.
    callForHelp(99, 0);
    callForHelp(5, 9);
    callForHelp(3, -1);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/GlimWaver Help/Changes.html")));
    EXPECT_FALSE(opened[0].hasFragment());
    EXPECT_TRUE(opened[1].toLocalFile().endsWith(QStringLiteral("/GlimWaver Help/Mood Editing.html")));
    EXPECT_EQ(opened[1].fragment(), QStringLiteral("Motion"));
    // toLocalFile gives the decoded path, with a plain space. The encoded form is checked as well:
    // the space must become %20, while the # before the anchor must stay as it is or it would
    // count as part of the file name.
    EXPECT_TRUE(
        opened[1].toString(QUrl::FullyEncoded).contains(QStringLiteral("Mood%20Editing.html#Motion")));
    EXPECT_FALSE(opened[2].hasFragment());
    // The last request is kept just as it was given, including the -1 that names no anchor.
    EXPECT_EQ(WindowHelpers::HelpTopicNum, 3);
    EXPECT_EQ(WindowHelpers::HelpTextPos, -1);

    // ShowHelp takes only a topic and uses position 0, here the anchor "Basics".
    ShowHelp(7);
    EXPECT_TRUE(opened.last().toLocalFile().endsWith(QStringLiteral("/Audio Recording.html")));
    EXPECT_EQ(opened.last().fragment(), QStringLiteral("Basics"));
    EXPECT_EQ(WindowHelpers::HelpTopicNum, 7);
    EXPECT_EQ(WindowHelpers::HelpTextPos, 0);
}

// Every place a Help command can open, in the book the build made beside
// the program: the page is there, and so is the element its anchor names,
// where the browser scrolls to.
TEST_F(WindowTogglesTest, EveryHelpTopicAndAnchorOpensAPageAtThatElement)
{
    // The last topic number is itself a topic, hence <=. The number of anchors differs between
    // topics, so it is asked for each time.
    for (int topic = 0; topic <= WindowHelpers::kLastHelpTopic; ++topic) {
        const int anchors = int(WindowHelpers::helpTopic(topic).anchors.size());
        for (int position = 0; position < anchors; ++position) {
            SCOPED_TRACE(testing::Message() << "topic " << topic << ", anchor " << position);
            // Emptied for each place, so that opened[0] is the page of this call and a second
            // opening would show in the size.
            opened.clear();
            callForHelp(topic, position);
            ASSERT_EQ(opened.size(), 1);
            const QString page = opened[0].toLocalFile();
            ASSERT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
            // An empty anchor means the page as a whole, so there is no element to look for.
            if (WindowHelpers::helpTopic(topic).anchors[position].isEmpty())
                continue;
            ASSERT_TRUE(opened[0].hasFragment());
            EXPECT_TRUE(HelpBook::elementIds(page).contains(opened[0].fragment()))
                << page.toStdString() << " has no element " << opened[0].fragment().toStdString();
        }
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

// The book reads in a browser with no network: its pages load nothing from
// elsewhere, each link between them leads to a page and an element of it,
// each picture is beside them, and the start page links every page.
TEST_F(WindowTogglesTest, TheHelpBookIsWholeInItsFolderAndItsStartPageLinksEveryPage)
{
    // Topic 0 opens the start page, and the folder it lies in is taken as the book.
    callForHelp(0, 0);
    ASSERT_EQ(opened.size(), 1);
    const QFileInfo start(opened[0].toLocalFile());
    ASSERT_TRUE(start.isFile()) << start.filePath().toStdString();
    const QDir book = start.dir();
    const QStringList pages = book.entryList({ QStringLiteral("*.html") }, QDir::Files);
    // Without this floor a wrong or empty folder would give the loops nothing to check, and the
    // test would pass.
    ASSERT_GE(pages.size(), 15) << book.path().toStdString();
    for (const QString& name : pages) {
        SCOPED_TRACE(name.toStdString());
        const QString page = book.filePath(name);
        const QString text = HelpBook::text(page);
        EXPECT_FALSE(text.contains(QLatin1String("<script"))) << "a script";
        EXPECT_FALSE(text.contains(QLatin1String("<link"))) << "a style sheet of its own";
        for (const QString& source : HelpBook::attributes(page, QStringLiteral("src"))) {
            // QUrl::path decodes the name, so a picture written with %20 is found under its real
            // name with a space. An address with a scheme is not relative and fails here.
            EXPECT_TRUE(QUrl(source).isRelative() && QFileInfo(book.filePath(QUrl(source).path())).isFile())
                << source.toStdString();
        }
        for (const QString& href : HelpBook::attributes(page, QStringLiteral("href"))) {
            const QUrl link(href);
            // A web link is followed only when the reader clicks it, so it does not stop the page
            // from reading without a network. Its target is not checked.
            if (link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("http"))
                continue;
            ASSERT_TRUE(link.isRelative()) << href.toStdString();
            // A link that is just an anchor, such as "#Motion", has an empty path and points into
            // the page it stands on.
            const QString target = link.path().isEmpty() ? page : book.filePath(link.path());
            ASSERT_TRUE(QFileInfo(target).isFile()) << href.toStdString();
            if (link.hasFragment()) {
                EXPECT_TRUE(HelpBook::elementIds(target).contains(link.fragment())) << href.toStdString();
            }
        }
    }
    const QStringList linked = HelpBook::attributes(start.filePath(), QStringLiteral("href"));
    for (const QString& name : pages) {
        if (name != start.fileName()) {
            // The href values are compared as they are written, so the file name is encoded first:
            // "Mood Editing.html" is looked for as "Mood%20Editing.html". The whole value must
            // match, so a link with an anchor behind the name would not count.
            EXPECT_TRUE(linked.contains(QString::fromLatin1(QUrl::toPercentEncoding(name))))
                << "the start page does not link " << name.toStdString();
        }
    }
}

// A person reading Help wants what they see and what to do; how the
// program does it belongs in the developers' documents. A few words that
// only the program's inside uses, looked for in the text a browser shows.
TEST_F(WindowTogglesTest, TheHelpBookSpeaksOfWhatAPersonSeesNotOfTheProgramsInside)
{
    callForHelp(0, 0);
    ASSERT_EQ(opened.size(), 1);
    const QDir book = QFileInfo(opened[0].toLocalFile()).dir();
    const QStringList pages = book.entryList({ QStringLiteral("*.html") }, QDir::Files);
    ASSERT_GE(pages.size(), 15) << book.path().toStdString();
    // The style alternative has to come first. Otherwise the general one would take away just the
    // <style> tag and leave the rules behind as if they were text. The dot must match line breaks
    // because a style block runs over several lines.
    const QRegularExpression tag(QStringLiteral("<style>.*?</style>|<[^>]*>"),
        QRegularExpression::DotMatchesEverythingOption);
    // The word boundaries keep longer words out: "thread" and "threads" are found, "threaded" is
    // not.
    const QRegularExpression inside(QStringLiteral("\\b(threads?|stderr|xcb|tempRecord|Qt)\\b|standard error|\\.tmp\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : pages) {
        SCOPED_TRACE(name.toStdString());
        const QString shown = HelpBook::text(book.filePath(name)).remove(tag);
        QRegularExpressionMatchIterator it = inside.globalMatch(shown);
        while (it.hasNext()) {
            const QRegularExpressionMatch found = it.next();
            // Quotes up to 120 characters, beginning 60 before the word. For a word at position 20
            // the start would be -40, so it is held at 0. The failure does not end the test, so
            // one run lists every word found.
            ADD_FAILURE() << "\"" << found.captured(0).toStdString() << "\" in \""
                          << shown.mid(std::max(0, int(found.capturedStart()) - 60), 120).simplified().toStdString()
                          << "\"";
        }
    }
}

TEST_F(WindowTogglesTest, EditMoodsStartsAClosedEditor)
{
    int starts = 0;
    // Null until the start callable makes the window. The lookup captures this variable by
    // reference, so it finds no editor at first and the new one afterwards.
    QWidget* editor = nullptr;
    setWindowSlot(ProgramWindow::MoodEditor,
        { [&editor] { return editor; },
            [&] {
                ++starts;
                editor = make(QStringLiteral("Mood Editor"));
                editor->show();
                // Set along with the window, so that the editor-open source and the lookup give
                // the same answer.
                editorOpen = true;
            },
            {} });
    EditMoods(false);
    EXPECT_EQ(starts, 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // Shown and in front: a second toggle closes it, also with toFront.
    GlobalMethods::MoveWindowToFront(editor);
    EditMoods(true);
    EXPECT_FALSE(editor->isVisible());
    // Hidden while it still exists: shown again without a new start.
    EditMoods(true);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(WindowTogglesTest, EditMoodsBehindOtherWindows)
{
    int starts = 0;
    QWidget* editor = make(QStringLiteral("Mood Editor"));
    setWindowSlot(ProgramWindow::MoodEditor, slotFor(editor, starts));
    editorOpen = true;
    editor->show();
    QWidget* other = make(QStringLiteral("Main"));
    other->show();
    // Both windows are visible now and the editor is behind. That is the case in which the
    // argument of EditMoods decides between raising and closing.
    GlobalMethods::MoveWindowToFront(other);

    EditMoods(true); // behind: brought to the front
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(GlobalMethods::IsFrontmost(editor));

    // Puts the editor behind again, so that the second call differs from the first in its argument
    // alone.
    GlobalMethods::MoveWindowToFront(other);
    EditMoods(false); // behind, not asked to the front: closed
    EXPECT_FALSE(editor->isVisible());
    // The window existed all along, so neither call had a reason to start it.
    EXPECT_EQ(starts, 0);
}

TEST_F(WindowTogglesTest, EditMoodsBringsAMinimisedEditorBack)
{
    for (bool toFront : { false, true }) {
        int starts = 0;
        QWidget* editor = make(QStringLiteral("Mood Editor"));
        // Replaces the slot of the round before, whose counter and editor pointer belong to that
        // round.
        setWindowSlot(ProgramWindow::MoodEditor, slotFor(editor, starts));
        editorOpen = true;
        editor->show();
        GlobalMethods::SetWindowCollapsed(editor, true);
        // A minimised editor comes back with either argument, unlike one that is merely behind
        // other windows, which false closes.
        EditMoods(toFront);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(GlobalMethods::GetWindowCollapsed(editor));
    }
}

TEST_F(WindowTogglesTest, OptionalWindowsFollowTheirFlags)
{
    int chimesStarts = 0, colourStarts = 0, miniStarts = 0;
    int chimesStops = 0;
    QWidget* chimes = make(QStringLiteral("Chimes"));
    QWidget* colours = make(QStringLiteral("Colors"));
    QWidget* mini = make(QStringLiteral("Mini"));
    WindowSlot chimesSlot = slotFor(chimes, chimesStarts);
    // The chimes get a shut-down of their own, to show that it is used when there is one. The
    // colours window has none and takes the other path.
    chimesSlot.shutDown = [&] {
        ++chimesStops;
        chimes->close();
    };
    setWindowSlot(ProgramWindow::Chimes, chimesSlot);
    setWindowSlot(ProgramWindow::Colors, slotFor(colours, colourStarts));
    setWindowSlot(ProgramWindow::MiniController, slotFor(mini, miniStarts));

    NoteWindows::ShowChimes = true;
    // The place must be set before the update, which applies it as the window opens. Top is the y
    // value and left the x value, so 140 and 230 become the point (230, 140).
    ChimeWindowSettings::ChimeWindowTop = 140;
    ChimeWindowSettings::ChimeWindowLeft = 230;
    UpdateShowChimes();
    EXPECT_EQ(chimesStarts, 1);
    // The kept place is the frame's top-left corner, as the window records it.
    EXPECT_EQ(chimes->frameGeometry().topLeft(), QPoint(230, 140));
    NoteWindows::ShowChimes = false;
    UpdateShowChimes();
    EXPECT_EQ(chimesStops, 1);
    EXPECT_FALSE(chimes->isVisible());

    NoteWindows::ShowColors = true;
    UpdateShowColors();
    EXPECT_TRUE(colours->isVisible());
    NoteWindows::ShowColors = false;
    UpdateShowColors();
    EXPECT_FALSE(colours->isVisible()); // closed when no shut-down is given
    // Item 10 follows the chimes and item 11 the colours, with one entry for each update in the
    // order of the calls. The comparison comes before the mini controller is touched, so its calls
    // are not covered.
    const QList<QPair<int, bool>> expected { { 10, true }, { 10, false }, { 11, true }, { 11, false } };
    EXPECT_EQ(checks, expected);

    MiniControlSettings::ShowMiniControls = true;
    ShowMiniControlWindow();
    EXPECT_TRUE(mini->isVisible());
    MiniControlSettings::ShowMiniControls = false;
    ShowMiniControlWindow();
    EXPECT_FALSE(mini->isVisible());
    // Turning the flag off closes the window without a further start.
    EXPECT_EQ(miniStarts, 1);

    // Windows without a slot are left alone.
    setWindowSlot(ProgramWindow::Chimes, {});
    // The flag now asks for a window that no slot can provide. The update has to pass over it
    // without a report.
    NoteWindows::ShowChimes = true;
    UpdateShowChimes();
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(WindowTogglesTest, LiveResizeReachesTheSplitters)
{
    QWidget* main = make(QStringLiteral("GlimWaver"));
    auto* splitter = new QSplitter(main);
    setWindowSlot(ProgramWindow::Main, { [main] { return main; }, {}, {} });
    // Both values are tried, so whatever a new splitter begins with, at least one of the checks
    // needs a change made by the update. The splitter is reached through the main window's slot,
    // as its child.
    Appearance::DoLiveResize = false;
    UpdateLiveResize();
    EXPECT_FALSE(splitter->opaqueResize());
    Appearance::DoLiveResize = true;
    UpdateLiveResize();
    EXPECT_TRUE(splitter->opaqueResize());
}

} // namespace
