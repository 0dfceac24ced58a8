/*
 * Drives the search field with Qt focus, key and mouse events and compares what it reports with a
 * log of strings, so the order of signals is checked as well as their content. The fixture puts
 * the search field and a second text field in one window with an undo stack, and starts each test
 * with the focus outside the search field and an empty log. Popup menus are replaced by a runner
 * function that picks an action or none. That runner is static, so a test that sets one puts an
 * empty one back at its end.
 */
#include "undo/controls/search_field.h"
#include "undo_test_window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Writes each callback into a log it shares with the test, as "name:event". The log is not owned
// and must outlive the calls, and sharing it is what shows the order between receivers and window
// handlers.
struct Recorder : EditFieldEventReceiver {
    std::vector<std::string>* log;
    std::string name;
    Recorder(std::vector<std::string>* l, std::string n)
        : log(l)
        , name(std::move(n))
    {
    }
    void HandleTextChange() override { log->push_back(name + ":text"); }
    void HandleGotFocus() override { log->push_back(name + ":focus"); }
    void HandleLostFocus() override { log->push_back(name + ":lost"); }
    void HandleKeyDown(const QString& key) override { log->push_back(name + ":key " + key.toStdString()); }
};

class SearchFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // LastSelectedText is static and outlives the fixture, so shared texts are reset before
        // the field is used; otherwise one test's search could show up in the next.
        SearchFieldCanvas::resetSharedTexts();
        search.setFieldGeometry(QRect(10, 10, 150, 22));
        other.setGeometry(10, 60, 100, 22);
        window.records(search.UserText(), QStringLiteral("Search Mood Name"));
        window.show();
        QApplication::setActiveWindow(&window);
        QObject::connect(&search, &SearchFieldCanvas::TextChanged, &search, [this] {
            // The trailing plus records SearchAgain at the moment of the signal. It can differ
            // once the key has been handled, so a check afterwards would not do.
            events.push_back("TextChanged[" + search.SearchText().toStdString() + (search.SearchAgain ? "]+" : "]"));
        });
        QObject::connect(&search, &SearchFieldCanvas::GotFocus, &search, [this] { events.push_back("GotFocus"); });
        QObject::connect(
            &search, &SearchFieldCanvas::TextAccepted, &search, [this] { events.push_back("TextAccepted"); });
        // The window gives its first field the focus when it activates.
        other.setFocus();
        // Focus changes from showing the window must be delivered before the log and history are
        // emptied, or they would turn up in the test's own events.
        QApplication::processEvents();
        events.clear();
        window.stack.Reset();
    }
    NotifyingEditField* field() { return search.UserText(); }
    void focusField()
    {
        field()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    // The window is declared first and so destroyed last. The two fields are its children and
    // leave it in their own destructors; in the reverse order the window would delete members it
    // does not own.
    UndoTestWindow window;
    SearchFieldCanvas search { &window };
    UndoableTextField other { &window };
    std::vector<std::string> events;
};

} // namespace

TEST(NotifyingEditField, ReceiversHearFirstOnceAndNotAfterRemoval)
{
    UndoTestWindow window;
    NotifyingEditField field(&window);
    std::vector<std::string> log;
    Recorder a(&log, "a");
    field.AddEventReceiver(&a);
    // The second add of the same receiver and the null are both ignored, so the count stays 1 and
    // each event is logged once.
    field.AddEventReceiver(&a);
    field.AddEventReceiver(nullptr);
    EXPECT_EQ(field.receiverCount(), 1);
    QObject::connect(&field, &UndoableTextField::TextChange, &field, [&] { log.push_back("window:text"); });
    field.keyDownHandler = [&](const QString&) {
        log.push_back("window:key");
        return true; // the window consumes it; the receiver heard it all the same
    };
    window.show();
    // The handler returns true, so the x is never typed and no text event follows it. The two text
    // entries in the log come from setText below.
    QTest::keyClick(&field, Qt::Key_X);
    field.setText(QStringLiteral("program"));
    EXPECT_EQ(log, (std::vector<std::string> { "a:key x", "window:key", "a:text", "window:text" }));

    field.RemoveEventReceiver(&a);
    Recorder never(&log, "never");
    field.RemoveEventReceiver(&never);
    log.clear();
    field.setText(QStringLiteral("again"));
    EXPECT_EQ(log, (std::vector<std::string> { "window:text" }));
}

TEST_F(SearchFieldTest, LayoutPromptAndFocus)
{
    search.setFieldGeometry(QRect(10, 10, 100, 22));
    QApplication::processEvents();
    search.repaint();
    const QRect f = search.fieldRect();
    EXPECT_EQ(f.height(), 22);
    // The editor starts 26 pixels in and is 44 narrower than the field: 100 - 44 = 56 here, and
    // 150 - 44 = 106 after the resize.
    EXPECT_EQ(field()->geometry(), QRect(f.x() + 26, f.y() + 3, 56, 16));
    search.setFieldGeometry(QRect(10, 10, 150, 22));
    search.repaint();
    EXPECT_EQ(field()->width(), 106);

    // The prompt is real text in the editor, shown in grey. SearchText() must report it as empty,
    // or the prompt itself would be searched for.
    EXPECT_EQ(field()->text(), QStringLiteral("Search Moods"));
    EXPECT_EQ(field()->palette().color(QPalette::Text), QColor(127, 127, 127));
    EXPECT_EQ(search.SearchText(), QString());

    focusField();
    EXPECT_EQ(events, (std::vector<std::string> { "GotFocus", "TextChanged[]" }));
    EXPECT_EQ(field()->text(), QString());
    EXPECT_EQ(field()->palette().color(QPalette::Text), QColor(Qt::black));

    QTest::keyClicks(field(), QStringLiteral("rain"));
    EXPECT_EQ(search.SearchText(), QStringLiteral("rain"));
    EXPECT_EQ(window.stack.undoMenuText(), QStringLiteral("Undo Search Mood Name Typing"));

    other.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(search.SearchText(), QStringLiteral("rain")); // text kept
    // Clearing happens without the focus, so the field is entered and left once more to bring the
    // prompt back.
    field()->clear();
    focusField();
    other.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(field()->text(), QStringLiteral("Search Moods")); // prompt back when empty
}

TEST_F(SearchFieldTest, KeysReturnBackspaceEscapeAndCtrlG)
{
    focusField();
    events.clear();
    // With SearchIndex at -1 nothing was found, so Return neither adds to the recent list nor
    // emits TextAccepted.
    search.SearchIndex = -1;
    QTest::keyClicks(field(), QStringLiteral("ab"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(search.ListCount(), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "TextAccepted"), 0);

    events.clear();
    QTest::keyClick(field(), Qt::Key_Backspace);
    // One Backspace gives two signals: the first still with the old text "ab", the second with
    // "a". SearchAgain is set during both and is off again afterwards.
    EXPECT_EQ(events, (std::vector<std::string> { "TextChanged[ab]+", "TextChanged[a]+" }));
    EXPECT_FALSE(search.SearchAgain);

    QTest::keyClick(field(), Qt::Key_Escape); // no accepted Return yet
    EXPECT_EQ(search.SearchText(), QString());

    QTest::keyClicks(field(), QStringLiteral("fog"));
    field()->clear();
    QTest::keyClick(field(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(search.SearchText(), QStringLiteral("fog"));

    // SearchIndex and LastFoundText are set by hand, as the result of a successful search. Return
    // is now accepted and "fog" goes to the top of the list.
    search.SearchIndex = 3;
    search.LastFoundText = QStringLiteral("fog");
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(events.back(), "TextAccepted");
    EXPECT_EQ(SearchFieldCanvas::LastSelectedText, QStringLiteral("fog"));
    EXPECT_TRUE(search.SearchAgain);
    EXPECT_EQ(search.ListText(0), QStringLiteral("fog"));
}

TEST_F(SearchFieldTest, RecentMenuIsNewestFirstWithoutDuplicatesAndAtMostEleven)
{
    for (int i = 0; i < 12; ++i) {
        search.LastFoundText = QString::number(i);
        search.ListUpdate(false);
    }
    EXPECT_EQ(search.ListCount(), 11);
    // Twelve texts, "0" to "11", went in. The last addition pushed out the oldest, "0", which
    // leaves "11" at the top and "1" at row 10.
    EXPECT_EQ(search.ListText(0), QStringLiteral("11"));
    EXPECT_EQ(search.ListText(10), QStringLiteral("1"));
    search.LastFoundText = QStringLiteral("5");
    search.ListUpdate(false);
    EXPECT_EQ(search.ListCount(), 11);
    EXPECT_EQ(search.ListText(0), QStringLiteral("5"));
    int fives = 0;
    for (int i = 0; i < search.ListCount(); ++i)
        fives += search.ListText(i) == QStringLiteral("5") ? 1 : 0;
    EXPECT_EQ(fives, 1);

    // One past the append position and a negative row are both ignored. Inserting exactly at the
    // count appends, and this direct insert may grow the list to twelve: the limit of eleven
    // belongs to ListUpdate.
    search.InsertListItem(search.ListCount() + 1, QStringLiteral("ignored"));
    search.RemoveListItem(-1);
    EXPECT_EQ(search.ListCount(), 11);
    search.InsertListItem(search.ListCount(), QStringLiteral("appended"));
    EXPECT_EQ(search.ListText(11), QStringLiteral("appended"));

    search.ClearList();
    search.AppendListItem(QStringLiteral("        eight"));
    search.AppendListItem(QStringLiteral("   three"));
    // Four leading spaces make one level, so 8 spaces read as 2 and 3 spaces as 0.
    EXPECT_EQ(search.ListItemIndent(0), 2);
    EXPECT_EQ(search.ListItemIndent(1), 0);
    search.AppendListItem(QStringLiteral("x"));
    search.setListItemIndent(2, 1);
    // The second call adds to the first instead of replacing it: 4 spaces for level 1 plus 8 for
    // level 2 make 12.
    search.setListItemIndent(2, 2);
    EXPECT_EQ(search.ListText(2), QString(12, u' ') + QStringLiteral("x"));
}

TEST_F(SearchFieldTest, LeftCapMenuAndClearButton)
{
    search.AppendListItem(QStringLiteral("rain"));
    search.AppendListItem(QStringLiteral("surf"));
    search.AppendListItem(QStringLiteral("rain"));
    QPoint shownAt;
    SearchFieldCanvas::setMenuRunner([&](QMenu& menu, const QPoint& at) {
        shownAt = at;
        return menu.actions().at(2); // the lower "rain": the upper one wins
    });
    // The field is drawn inside the canvas with this margin around it, so mouse positions are
    // field coordinates shifted by m.
    const int m = SearchFieldCanvas::kRingMargin;
    QTest::mouseClick(&search, Qt::LeftButton, {}, QPoint(m + 9, m + 11));
    EXPECT_EQ(search.ListIndex(), 0);
    EXPECT_EQ(search.SearchText(), QStringLiteral("rain"));
    EXPECT_EQ(shownAt, search.mapToGlobal(QPoint(m, m + 22 + 3)));

    // A transparent corner of the cap opens nothing.
    int opened = 0;
    SearchFieldCanvas::setMenuRunner([&](QMenu&, const QPoint&) {
        ++opened;
        return nullptr;
    });
    QTest::mouseClick(&search, Qt::LeftButton, {}, QPoint(m, m));
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(search.hasFocus);

    // Clear: pressed, dragged off (no clear), back on and released (clear).
    const QPoint clear(m + 150 - 26 + 7, m + 4 + 7);
    QTest::mousePress(&search, Qt::LeftButton, {}, clear);
    EXPECT_TRUE(search.clearButtonPressed());
    // Moving 30 pixels down leaves the button and shows it released, but the press is still being
    // tracked, so moving back presses it again.
    QTest::mouseMove(&search, clear + QPoint(0, 30));
    EXPECT_FALSE(search.clearButtonPressed());
    QTest::mouseMove(&search, clear);
    QTest::mouseRelease(&search, Qt::LeftButton, {}, clear);
    EXPECT_EQ(search.SearchText(), QString());
    EXPECT_FALSE(search.SearchAgain);
    // The runner captures a local by reference and must be gone before that local is.
    SearchFieldCanvas::setMenuRunner({});
}

// A click on the cap leaves the focus on the canvas itself; Space there
// pops the menu up as that click does. In the field Space is typed.
TEST_F(SearchFieldTest, SpaceOnTheFocusedCanvasPopsTheMenuUp)
{
    int opened = 0;
    SearchFieldCanvas::setMenuRunner([&](QMenu&, const QPoint&) {
        ++opened;
        return nullptr;
    });
    search.setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &search);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(opened, 1);
    focusField();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(opened, 1);
    SearchFieldCanvas::setMenuRunner({});
}

TEST_F(SearchFieldTest, FocusRingColour)
{
    focusField();
    search.repaint();
    const QImage focused = search.grab().toImage();
    const int m = SearchFieldCanvas::kRingMargin;
    // Halfway along the 150 pixel field and one pixel above its top edge, so inside the ring. The
    // three channel differences are summed, which lets a slightly blended colour pass.
    const QColor ring = focused.pixelColor(m + 75, m - 1);
    EXPECT_LT(std::abs(ring.red() - 0x6D) + std::abs(ring.green() - 0xA0) + std::abs(ring.blue() - 0xE2), 60);
    search.UseFocusRing = false;
    const QImage plain = search.grab().toImage();
    EXPECT_EQ(plain.pixelColor(m + 75, m - 1), window.palette().color(QPalette::Window));
}

TEST(MoodEditField, NotesTheHighlightedRowBeforeGotFocus)
{
    UndoTestWindow window;
    MoodEditField search(&window);
    search.setFieldGeometry(QRect(10, 10, 120, 22));
    search.highlightedRow = [] { return 4; };
    bool seen = false;
    // The row is checked inside the GotFocus handler, because a listener must already find it
    // there; a check after the events ran would miss a wrong order.
    QObject::connect(&search, &SearchFieldCanvas::GotFocus, &search,
        [&] { seen = search.JustGotHere && search.LastHiliteRow == 4; });
    window.show();
    QApplication::setActiveWindow(&window);
    search.UserText()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}
