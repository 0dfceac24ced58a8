#include "services/desktop/ui_services.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenuBar>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace GlobalMethods;

// The desktop's opener stood in for: PATH holds only a folder of the test's,
// where writeOpener puts an xdg-open running its script, and the messages
// shown are kept in `boxes`.
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        myMsg::setPresenter([this](const myMsg::Request& r) {
            boxes.push_back(r);
            return 0;
        });
        qputenv("PATH", bin.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        myMsg::resetPresenter();
    }

    void writeOpener(const char* script)
    {
        QFile file(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir bin;
    std::vector<myMsg::Request> boxes;

private:
    const QByteArray m_path = qgetenv("PATH");
};

TEST(HelpPagesTest, PageAddressHasEncodedBlanksAndTheAnchorAfterThePage)
{
    QList<QUrl> opened;
    setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    helpGotoPage("GlimWaver Help", "Mood Editor.html", "#top");
    helpGotoPage("GlimWaver Help", "index.html", "");
    helpGotoPage("GlimWaver Help", "Missing Page.html", "");
    setUrlOpener({});

    const QString folder = QUrl::fromLocalFile(HelpFolder()).toString(QUrl::FullyEncoded);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), folder + "/GlimWaver%20Help/Mood%20Editor.html#top");
    EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded), folder + "/GlimWaver%20Help/index.html");
    EXPECT_EQ(opened[2].fileName(), "Missing Page.html");
    EXPECT_TRUE(QFileInfo(opened[1].toLocalFile()).isFile()) << qPrintable(opened[1].toLocalFile());
}

// The desktop's opener is heard: when it gives up (no browser takes the
// address) or cannot start, a message names the address; when it opens
// the page, nothing is said.
TEST_F(DesktopOpenerTest, TheUserIsToldWhenNoBrowserOpensTheAddress)
{
    // No opener on the system at all.
    EXPECT_FALSE(OpenUrl(QUrl("https://example.org/none")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "No web browser could be opened.");
    EXPECT_TRUE(boxes[0].explanation.contains("https://example.org/none"));

    // An opener that opens the page, then one that finds no browser: only
    // the second is reported, once it has given up.
    boxes.clear();
    // The opener that succeeds leaves a mark as it ends: the test waits for
    // it, so no opener is still reading its script from the temporary folder
    // when the folder goes (a script that has gone fails, and its message
    // would then show for real inside a later test).
    writeOpener("#!/bin/sh\ncase \"$1\" in *opened*) : > \"${0%/*}/opened\"; exit 0;; esac\nexit 3\n");
    EXPECT_TRUE(OpenUrl(QUrl("https://example.org/opened")));
    EXPECT_TRUE(OpenUrl(QUrl("https://example.org/a%20page")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(bin.filePath("opened")); }, 20000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].explanation.contains("https://example.org/a%20page"))
        << boxes[0].explanation.toStdString();
    EXPECT_FALSE(boxes[0].explanation.contains("example.org/opened"));
}

// When no browser takes a help page, the message shows the address exactly
// as the desktop's opener was given it: every blank "%20" and the anchor
// right after the page, never a raw blank to cut a copied address short.
TEST_F(DesktopOpenerTest, TheMessageShowsTheHelpAddressAsItWasOpened)
{
    // Keeps what it was given (shell built-ins only: PATH holds nothing
    // else), then finds no browser.
    writeOpener("#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/given\"\nexit 3\n");

    helpGotoPage("GlimWaver Help", "Mood Editor.html", "#top");
    // The message comes once the opener has ended, its note written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 20000));

    QFile given(bin.filePath("given"));
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    const QString opened = QString::fromUtf8(given.readAll());
    const QString folder = QUrl::fromLocalFile(HelpFolder()).toString(QUrl::FullyEncoded);
    EXPECT_EQ(opened, folder + "/GlimWaver%20Help/Mood%20Editor.html#top");
    ASSERT_EQ(boxes.size(), 1u);
    const QString shown = boxes[0].explanation;
    EXPECT_TRUE(shown.contains(opened)) << shown.toStdString();
    EXPECT_FALSE(shown.contains("GlimWaver Help")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Mood Editor")) << shown.toStdString();
}

// The message speaks for the window the address was asked from, told at
// once or once the opener gives up; a window closed meanwhile leaves a box
// of no window.
TEST_F(DesktopOpenerTest, TheMessageBelongsToTheWindowThatAsked)
{
    struct Case {
        const char* what;
        const char* opener; // none: no opener on the system
        bool closedFirst;
    };
    const Case cases[] = {
        { "no opener", nullptr, false },
        { "an opener that finds no browser", "#!/bin/sh\nexit 3\n", false },
        // Gives up once the test has closed the window (shell built-ins only).
        { "the window closed before the opener gave up",
            "#!/bin/sh\nwhile [ ! -e \"${0%/*}/closed\" ]; do :; done\nexit 3\n", true },
    };
    for (const Case& c : cases) {
        boxes.clear();
        QFile::remove(bin.filePath(QStringLiteral("xdg-open")));
        if (c.opener != nullptr)
            writeOpener(c.opener);
        auto window = std::make_unique<QWidget>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << c.what;
        OpenUrl(QUrl("https://example.org/help"), window.get());
        if (c.closedFirst) {
            window.reset();
            QFile closed(bin.filePath(QStringLiteral("closed")));
            ASSERT_TRUE(closed.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 20000)) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].message, "No web browser could be opened.") << c.what;
        EXPECT_FALSE(boxes[0].sheet) << c.what;
        EXPECT_EQ(boxes[0].window, window.get()) << c.what;
    }
}

TEST(HelpPagesTest, SpecialCharactersInNamesCannotChangeTheTarget)
{
    const QUrl url = HelpPageUrl("Book", "50% #1.html", "#a b");
    EXPECT_EQ(url.toLocalFile(), HelpFolder() + "/Book/50% #1.html");
    EXPECT_EQ(url.fragment(), "a b");
}

class TooltipCounter : public QWidget {
public:
    int tooltips = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip)
            ++tooltips;
        return QWidget::event(e);
    }
};

TEST(HelpTagsTest, OffSwallowsEveryTooltip)
{
    TooltipCounter widget;
    widget.setToolTip("Prompt before any action is taken");
    widget.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), widget.mapToGlobal(QPoint(1, 1)));

    SetHelpTagsDisplayed(false);
    EXPECT_FALSE(HelpTagsDisplayed());
    QApplication::sendEvent(&widget, &help);
    EXPECT_EQ(widget.tooltips, 0);

    SetHelpTagsDisplayed(true);
    QApplication::sendEvent(&widget, &help);
    EXPECT_EQ(widget.tooltips, 1);
}

TEST(CursorTest, CopyArrowAndBack)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetCursor(1);
    SetCursor(1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
    SetCursor(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetCursor(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(InputTest, DoubleClickTimeInTicks)
{
    QStyleHints* hints = QGuiApplication::styleHints();
    const int saved = hints->mouseDoubleClickInterval();
    const std::pair<int, int> cases[] = { { 500, 30 }, { 400, 24 }, { 250, 15 } };
    for (const auto& [ms, ticks] : cases) {
        hints->setMouseDoubleClickInterval(ms);
        EXPECT_EQ(GetDoubleClickTime(), ticks) << ms;
    }
    hints->setMouseDoubleClickInterval(saved);
}

TEST(InputTest, ModifierKeys)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(ShiftKeysAreUsed());
    QTest::keyPress(window.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(ShiftKeysAreUsed());
    QTest::keyRelease(window.windowHandle(), Qt::Key_Alt, Qt::NoModifier);
    EXPECT_FALSE(ShiftKeysAreUsed());
}

TEST(InputTest, MouseInTheMenuBar)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QMenuBar;
    bar->addMenu("&File");
    layout->setMenuBar(bar);
    layout->addWidget(new QWidget);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Right of the one menu title, so the press opens no menu.
    const QPoint inBar = bar->mapTo(&window, QPoint(bar->width() - 20, bar->height() / 2));
    ASSERT_GT(bar->height(), 0);
    const QPoint below(150, 150);

    QCursor::setPos(window.mapToGlobal(inBar));
    EXPECT_FALSE(mouseIsClickingMenu()); // button up
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, inBar);
    EXPECT_TRUE(mouseIsClickingMenu());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, inBar);

    QCursor::setPos(window.mapToGlobal(below));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, below);
    EXPECT_FALSE(mouseIsClickingMenu());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, below);
}

} // namespace
