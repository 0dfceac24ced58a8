/*
 * Tests the picture list window and the import's progress window on real files in a temporary
 * folder. A picture lives in several places at once: a numbered Scene file, the static title and
 * time lists, the marks and the current number; most checks are that these agree after a drag,
 * sort, delete, undo or import. Picture numbers count from 1 and list rows from 0. Message boxes,
 * renames, the free space query and drags go through hooks that a test can replace. Pictures must
 * be made before the window is first asked for, since it is built then.
 */
#include "windows/pictures/scene_list_window.h"

#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/add_remove_buttons.h"
#include "core/glimwaver_core.h"
#include "engine/mood_sound.h"
#include "model/mood.h"
#include "pictures/picture_import.h"
#include "pictures/picture_store.h"
#include "pictures/scene_state.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/random.h"
#include "state/kept_settings.h"
#include "state/pictures.h"
#include "state/program_folders.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/undo_stack.h"
#include "windows/pictures/add_pic_window.h"
#include "windows/pictures/scene_commands.h"

#include "../../captured_stderr.h"
#include "../../everyday_pictures.h"
#include "../../modal_file_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The menu items' states as a window's enabling pass leaves them.
class ItemTable : public MenuItemStates {
public:
    // The key is the name with the index written behind it: index 0 of EditClear becomes
    // "EditClear0", and an index of -1 gives "EditSelectAll-1".
    void setEnabled(const QString& name, bool enabled, int index) override { on[name + QString::number(index)] = enabled; }
    void setChecked(const QString&, bool, int) override { }
    void setVisible(const QString&, bool, int) override { }
    void setText(const QString&, const QString&, int) override { }
    std::map<QString, bool> on;
};

// Pictures in a temporary folder whose files name the picture they started
// as, the core, and the list window with its progress window.
class SceneListWindowTest : public ::testing::Test {
protected:
    // The settings are static and outlive a test, so they are put in a known state before a window
    // is built on them.
    void SetUp() override
    {
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        PictureWindowSettings::settings = {};
        Mood::Name = { QStringLiteral("Rain Forest") };
        Mood::Num = 0;
        // Stands for sound that is playing, so the import tests can see it pause and come back.
        m_core.engine().play.PlayIt = true;
        ProgramFolders::SceneFolderPath = m_dir.path();
        // Records each box and answers it at once with the default of its style, so no test waits
        // for a user.
        myMsg::setPresenter([this](const myMsg::Request& r) {
            m_asked.push_back(r);
            return myMsg::DefaultAnswer(r.style);
        });
        // Reports a billion bytes free, well above the 100 MB the import asks for, so the real
        // disk has no say in the results.
        GlobalMethods::setFreeSpaceQuery([](const QString&) { return std::optional<std::uint64_t>(1'000'000'000); });
    }
    void TearDown() override
    {
        // The list was built on a reference to the importer, so it has to go first.
        m_list.reset();
        m_importer.reset();
        // A hook left in place would reach into the next test, and may refer to a local of the
        // test body that has ended, such as a counter of renames.
        PictureStore::setFileOps({});
        GlobalMethods::setFreeSpaceQuery({});
        myMsg::resetPresenter();
        myMsg::AskFirst = true;
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        PictureWindowSettings::settings = {};
        PictureListSettings::CloseOption = false;
    }
    // Writes Scene1, Scene2 and so on, each holding its own title as text. After a renumbering the
    // contents then tell which picture ended up under which number. Use 0 as the current number
    // when there are no titles.
    void makePictures(const QStringList& titles, int current = 1)
    {
        const int count = int(titles.size());
        Pictures::SceneCount = count;
        // Entry 0 holds the count, so that picture n is at index n: three pictures give "3",
        // "Sunset", "Beach", "Snow". That is why the tests compare from mid(1).
        Pictures::SceneTitle = QStringList { QString::number(count) } + titles;
        // Built like the titles, with the count in entry 0.
        Pictures::SceneTime = { count };
        for (int n = 1; n <= count; ++n) {
            QFile file(m_dir.filePath(QStringLiteral("Scene%1").arg(n)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(titles.at(n - 1).toUtf8());
            // A different time for each picture: 61 seconds for the first, 62 for the second.
            Pictures::SceneTime.push_back(60 + n);
        }
        Pictures::PicNum = current;
    }
    // What each picture file holds, in number order.
    QStringList files() const
    {
        QStringList held;
        for (int n = 1; n <= Pictures::SceneCount; ++n) {
            QFile file(m_dir.filePath(QStringLiteral("Scene%1").arg(n)));
            // A file that can't be opened reads as "?", so a gap in the numbers shows up in the
            // comparison at its place.
            held << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("?"));
        }
        return held;
    }
    // Builds both windows on the first call and again after a test has reset the list. The
    // importer is made first because the list takes a reference to it.
    SceneListWindow& list()
    {
        if (!m_list) {
            m_importer = std::make_unique<AddPicWindow>(m_scenes, m_core);
            // No engine here: the play state is the flag alone.
            m_importer->isPlaying = [this] { return m_core.engine().play.PlayIt; };
            // The importer pauses and resumes through these two functions, so both have to work on
            // the same flag.
            m_importer->setPlaying = [this](bool play) { m_core.engine().play.PlayIt = play; };
            m_list = std::make_unique<SceneListWindow>(m_scenes, *m_importer);
        }
        return *m_list;
    }
    // May be called again on a window that was closed; it then starts the same window anew, with
    // its state kept.
    void open()
    {
        list().StartUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list()));
    }
    ListboxPlus& rows() { return *list().ScenesListbox; }
    void screenshot(QWidget& w, const char* name)
    {
        // Pictures are saved only when the variable names a folder, so an ordinary run writes
        // none.
        const QByteArray folder = qgetenv("GW_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            w.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    }
    // Types text into the cell's editor and ends the edit with Return.
    void typeInto(int row, int column, const QString& text)
    {
        // The current row and CellCol together choose the cell that EditCell opens.
        rows().setListIndex(row);
        rows().CellCol = column;
        rows().EditCell();
        QLineEdit* editor = rows().ActiveCell();
        // Without an editor there is nothing to type into; the assertion leaves this helper only,
        // and the calling test goes on.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The item view commits a Return's edit from its event queue.
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the windows go before the scenes, the core and
    // the folder they work with.
    QTemporaryDir m_dir;
    GlimWaverCore m_core;
    SceneState m_scenes { Random::shared() };
    std::unique_ptr<AddPicWindow> m_importer;
    std::unique_ptr<SceneListWindow> m_list;
    std::vector<myMsg::Request> m_asked;
};

TEST_F(SceneListWindowTest, ShowsEveryPictureWithItsPointerMarkTimeAndTitle)
{
    makePictures({ "Sunset", "Beach", "Snow" }, 2);
    // The list of marks and its count are separate variables and have to be set together.
    Pictures::UserSceneNums = { 3 };
    Pictures::NumUserScenes = 1;
    open();
    // "[*]" is Qt's placeholder for the modified mark in a window title, not part of the text
    // shown.
    EXPECT_EQ(list().windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Picture List"));
    EXPECT_EQ(rows().Heading(0), QStringLiteral(" "));
    EXPECT_EQ(rows().Heading(1), QStringLiteral("Timer"));
    EXPECT_EQ(rows().Heading(2), QStringLiteral("Picture Name"));
    ASSERT_EQ(rows().RowCount(), 3);
    // Row 1 is picture 2, the current one, so the arrow belongs here and not in the other rows.
    EXPECT_EQ(rows().Cell(1, 0), QStringLiteral(" ") + QChar(0x2794));
    EXPECT_EQ(rows().Cell(0, 0), QStringLiteral(" "));
    // Picture 1 has 61 seconds, shown as minutes and seconds.
    EXPECT_EQ(rows().Cell(0, 1), QStringLiteral("01:01"));
    EXPECT_EQ(rows().Cell(2, 2), QStringLiteral("Snow"));
    // The timer column also carries the check mark; only picture 3, in row 2, is marked.
    EXPECT_FALSE(rows().CellCheck(1, 1));
    EXPECT_TRUE(rows().CellCheck(2, 1));
    EXPECT_EQ(rows().ListIndex(), 1);
    EXPECT_EQ(list().PictureCount->text(), QStringLiteral("3 pictures"));
    EXPECT_FALSE(rows().accessibleName().isEmpty());
    screenshot(list(), "picture-list.png");

    // The pointer follows the picture shown.
    m_scenes.DisplayPicture(3);
    EXPECT_EQ(rows().Cell(2, 0), QStringLiteral(" ") + QChar(0x2794));
    EXPECT_EQ(rows().Cell(1, 0), QStringLiteral(" "));
}

// The picture timer's sheet starts from the row the list highlights while it
// shows; the list tells the pictures, which the sheet reads.
TEST_F(SceneListWindowTest, TheHighlightedRowIsToldWhileTheListShows)
{
    makePictures({ "Sunset", "Beach", "Snow" }, 2);
    open();
    EXPECT_EQ(m_scenes.highlightedRow(), 1) << "the row of the picture on show";
    rows().setListIndex(2);
    EXPECT_EQ(m_scenes.highlightedRow(), 2);
    list().hide();
    // -1 stands for no row, so a hidden list offers the timer sheet no starting point.
    EXPECT_EQ(m_scenes.highlightedRow(), -1);
    list().show();
    // The row chosen by hand comes back, not row 1 of the picture on show.
    EXPECT_EQ(m_scenes.highlightedRow(), 2);
}

TEST_F(SceneListWindowTest, CountsWithoutASingularAndOffersWhatFits)
{
    // No picture and one picture are the edge cases: the first has nothing to delete, and the
    // second keeps the plural in "1 pictures".
    for (const int count : { 0, 1 }) {
        makePictures(count == 0 ? QStringList {} : QStringList { "Only" }, count);
        open();
        EXPECT_EQ(list().PictureCount->text(), QStringLiteral("%1 pictures").arg(count));
        // The test takes ownership of the menu, which was made without a parent.
        std::unique_ptr<QMenu> menu(list().makeContextMenu(nullptr));
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // These entries are there even for an empty list; Delete joins them only when there is a
        // picture.
        const QStringList common { "Help", "-", "Picture Timer On", "Next Timer Picture", "Previous Timer Picture", "-" };
        EXPECT_EQ(texts, count == 0 ? common : common + QStringList { "Delete" });
        ItemTable items;
        list().EnableMenuItems(items);
        EXPECT_EQ(items.on[QStringLiteral("EditClear0")], count == 1);
        EXPECT_EQ(items.on[QStringLiteral("EditSelectAll-1")], count == 1);
        // Without this the second round would go on with the window of the first. The next call of
        // list() replaces the importer as well.
        m_list.reset();
    }
}

TEST_F(SceneListWindowTest, TypedTimesAndTitlesAreStoredAndUndone)
{
    makePictures({ "A", "B" });
    open();
    // What is typed, the seconds stored and the text shown. A plain number is seconds, so "90"
    // gives 01:30. A single digit after the colon counts as tens: "1:5" is 60 + 50 = 110. Nothing
    // after it counts as 0. "200:00" would be 12000 seconds and is held at 7200, two hours, and
    // text without a number gives 0.
    const struct {
        const char* typed;
        int seconds;
        const char* shown;
    } times[] = { { "90", 90, "01:30" }, { "1:5", 110, "01:50" }, { "1:", 60, "01:00" }, { "200:00", 7200, "120:00" },
        { "abc", 0, "00:00" } };
    for (const auto& t : times) {
        typeInto(1, 1, QString::fromLatin1(t.typed));
        EXPECT_EQ(m_scenes.displayTime(2), t.seconds) << t.typed;
        EXPECT_EQ(rows().Cell(1, 1), QString::fromLatin1(t.shown)) << t.typed;
    }
    EXPECT_EQ(list().uMgr()->undoMenuText(), QStringLiteral("Undo Picture Typing"));
    // Takes back only the last entry, "abc", so the 7200 seconds of the entry before it return.
    list().EditUndoAction();
    EXPECT_EQ(m_scenes.displayTime(2), 7200);
    EXPECT_EQ(rows().Cell(1, 1), QStringLiteral("120:00"));

    // An empty title is a valid edit: it is stored, recorded for undo and can be redone like any
    // other.
    typeInto(0, 2, QString());
    EXPECT_EQ(m_scenes.title(1), QString()) << "an empty title is kept empty";
    list().EditUndoAction();
    EXPECT_EQ(m_scenes.title(1), QStringLiteral("A"));
    list().EditRedoAction();
    EXPECT_EQ(m_scenes.title(1), QString());
}

TEST_F(SceneListWindowTest, KeysShowMarkAndClose)
{
    makePictures({ "A", "B", "C" }, 1);
    open();
    QSignalSpy shown(&m_scenes, &SceneState::pictureShown);
    rows().setListIndex(2);
    // Return on a row that isn't the current picture shows it and leaves the window open. The
    // second Return finds picture 3 already current and closes the window.
    QTest::keyClick(&rows(), Qt::Key_Return);
    EXPECT_EQ(Pictures::PicNum, 3);
    EXPECT_TRUE(list().isVisible());
    QTest::keyClick(&rows(), Qt::Key_Return);
    EXPECT_FALSE(list().isVisible()) << "Return on the current picture closes";

    open();
    rows().setListIndex(1);
    // Alt and Space toggle the mark of the highlighted row. The mark is kept as a picture number,
    // so row 1 is stored as 2.
    QTest::keyClick(&rows(), Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(Pictures::UserSceneNums, (std::vector<int> { 2 }));
    EXPECT_TRUE(rows().CellCheck(1, 1));
    QTest::keyClick(&rows(), Qt::Key_Space, Qt::AltModifier);
    EXPECT_TRUE(Pictures::UserSceneNums.empty());
}

TEST_F(SceneListWindowTest, ChoosingARowReturnAndADoubleClickAreUndone)
{
    makePictures({ "A", "B", "C" }, 1);
    open();
    UndoStack& history = *list().uMgr();
    ASSERT_EQ(rows().ListIndex(), 0);
    // Opening highlights the current row by program, and that must not become an undo step.
    ASSERT_TRUE(history.actions().empty()) << "opening records nothing";
    // Gives the middle of a row in viewport coordinates, which is where the item view receives its
    // mouse events.
    const auto centre = [this](int row) { return rows().visualRect(rows().listModel()->index(row, 0)).center(); };

    QTest::mouseClick(rows().viewport(), Qt::LeftButton, {}, centre(2));
    ASSERT_EQ(rows().ListIndex(), 2);
    EXPECT_EQ(history.undoMenuText(), QStringLiteral("Undo Picture Row Select"));
    list().EditUndoAction();
    EXPECT_EQ(rows().ListIndex(), 0);
    // Highlighting and showing are separate: the row moved to 2 and back while picture 1 stayed
    // current.
    EXPECT_EQ(Pictures::PicNum, 1) << "a selection alone shows nothing";
    list().EditRedoAction();
    EXPECT_EQ(rows().ListIndex(), 2);

    QTest::keyClick(&rows(), Qt::Key_Return);
    EXPECT_EQ(Pictures::PicNum, 3);
    EXPECT_EQ(history.undoMenuText(), QStringLiteral("Undo Picture KeyPress"));

    // A real double-click begins with a plain click, so both are sent. The click alone would
    // record a row select of its own.
    QTest::mouseClick(rows().viewport(), Qt::LeftButton, {}, centre(1));
    QTest::mouseDClick(rows().viewport(), Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(Pictures::PicNum, 2);
    EXPECT_EQ(history.undoMenuText(), QStringLiteral("Undo Picture Selection"));
    // One undo has to lead past both clicks to the key press before them.
    list().EditUndoAction();
    EXPECT_EQ(history.undoMenuText(), QStringLiteral("Undo Picture KeyPress"))
        << "the double-click stands for its first click's row select too";

    // A refill by the program (another picture shown, the list filled
    // again) is no choice of the user's.
    const std::size_t before = history.actions().size();
    m_scenes.DisplayPicture(1);
    list().SetupScenesListbox(2, false);
    EXPECT_EQ(history.actions().size(), before);
}

TEST_F(SceneListWindowTest, DraggingRenumbersTheFilesAndUndoPutsThemBack)
{
    makePictures({ "P1", "P2", "P3", "P4", "P5" }, 2);
    Pictures::UserSceneNums = { 2 };
    Pictures::NumUserScenes = 1;
    open();
    // The second argument is the place among the rows that stay. Without P2 these are P1, P3, P4,
    // P5, and place 3 lies between P4 and P5.
    ASSERT_TRUE(list().moveRows({ 1 }, 3));
    EXPECT_EQ(files(), (QStringList { "P1", "P3", "P4", "P2", "P5" }));
    // Each file holds its original title, so equal lists mean that files and titles moved
    // together.
    EXPECT_EQ(Pictures::SceneTitle.mid(1), files());
    // Marks and the current picture are kept by number, so both have to follow P2 from 2 to 4.
    EXPECT_EQ(Pictures::UserSceneNums, (std::vector<int> { 4 }));
    EXPECT_EQ(Pictures::PicNum, 4);
    EXPECT_EQ(rows().Cell(3, 0), QStringLiteral(" ") + QChar(0x2794));
    EXPECT_EQ(rows().ListIndex(), 3);
    EXPECT_EQ(list().uMgr()->undoMenuText(), QStringLiteral("Undo Picture Drag"));
    list().EditUndoAction();
    EXPECT_EQ(files(), (QStringList { "P1", "P2", "P3", "P4", "P5" }));
    EXPECT_EQ(Pictures::SceneTitle.mid(1), files());
    EXPECT_EQ(Pictures::UserSceneNums, (std::vector<int> { 2 }));
    EXPECT_EQ(Pictures::PicNum, 2);
    // Hidden files are counted too, so a file left over from the renaming would show.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

// Rows dragged with the mouse land where the drop line showed, among the
// rows that stay, whether they go down or up; the files follow the titles.
TEST_F(SceneListWindowTest, DraggedRowsLandAtTheDropLine)
{
    // The drop row is counted in the list as it stands before the drag, dragged rows included.
    // With T2 dragged to row 3, the lower half means the line under T4 and gives T1, T3, T4, T2,
    // T5; the upper half means the line above T4 and gives T1, T3, T2, T4, T5.
    struct Case {
        const char* name;
        std::vector<int> dragged;
        int dropRow;
        bool lowerHalf; // below the row's middle: the line under it
        QStringList after;
    };
    const std::vector<Case> cases = {
        { "one row down", { 1 }, 3, true, { "T1", "T3", "T4", "T2", "T5" } },
        { "one row down, on the upper half", { 1 }, 3, false, { "T1", "T3", "T2", "T4", "T5" } },
        { "one row to the end", { 1 }, 4, true, { "T1", "T3", "T4", "T5", "T2" } },
        { "two rows down", { 0, 1 }, 3, true, { "T3", "T4", "T1", "T2", "T5" } },
        { "two rows apart down", { 0, 2 }, 3, true, { "T2", "T4", "T1", "T3", "T5" } },
        { "two rows to the end", { 1, 2 }, 4, true, { "T1", "T4", "T5", "T2", "T3" } },
        { "one row up", { 3 }, 1, false, { "T1", "T4", "T2", "T3", "T5" } },
        { "two rows up to the top", { 3, 4 }, 0, false, { "T4", "T5", "T1", "T2", "T3" } },
        { "two rows apart up", { 1, 4 }, 1, false, { "T1", "T2", "T5", "T3", "T4" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with new windows, the list going first because it refers to the
        // importer.
        m_list.reset();
        m_importer.reset();
        makePictures({ "T1", "T2", "T3", "T4", "T5" }, 1);
        open();
        ListboxPlus& list = rows();
        // The list highlights the first dragged row before the rest are added, and the check at
        // the end follows that row.
        list.setListIndex(c.dragged.front());
        for (int r : c.dragged)
            list.setSelected(r, true);
        // Takes the place of the drag's own loop, which would wait for a real mouse. It sends the
        // enter, move and drop events in the order Qt delivers them, with the data the list itself
        // put into the drag.
        Listbox::setDragRunner([&](QDrag& d) {
            const QRect target = list.visualRect(list.listModel()->index(c.dropRow, 0));
            // Two pixels inside the row's edge, so the point is clearly in the half the case
            // names.
            const QPoint at(target.left() + 10, c.lowerHalf ? target.bottom() - 2 : target.top() + 2);
            QDragEnterEvent enter(at, Qt::MoveAction, d.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(list.viewport(), &enter);
            QDragMoveEvent move(at, Qt::MoveAction, d.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(list.viewport(), &move);
            QDropEvent drop(at, Qt::MoveAction, d.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(list.viewport(), &drop);
            return Qt::MoveAction;
        });
        // The press lands on a row that is already selected, so that the whole selection is
        // dragged.
        const QPoint p = list.visualRect(list.listModel()->index(c.dragged.front(), 2)).center();
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, p);
        // A small move and then one of 30 pixels, long enough to count as a drag rather than a
        // click.
        QTest::mouseMove(list.viewport(), p + QPoint(0, 2));
        QTest::mouseMove(list.viewport(), p + QPoint(0, 30));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, p + QPoint(0, 30));
        // The runner holds references to this round's locals, so it is taken out before they end.
        Listbox::setDragRunner({});
        const QString expected = c.after.join(QLatin1Char(','));
        // The titles, the files and the cells below are compared with the same order; a drag that
        // moved only one of them fails.
        EXPECT_EQ(Pictures::SceneTitle.mid(1).join(QLatin1Char(',')), expected);
        EXPECT_EQ(files().join(QLatin1Char(',')), expected);
        QStringList shown;
        for (int r = 0; r < list.RowCount(); ++r)
            shown << list.Cell(r, 2);
        EXPECT_EQ(shown.join(QLatin1Char(',')), expected);
        // Titles count from 1 and rows from 0, so a drag that began at row 1 looks for T2.
        EXPECT_EQ(list.Cell(list.ListIndex(), 2), QStringLiteral("T%1").arg(c.dragged.front() + 1))
            << "the first row dragged is highlighted where it landed";
    }
}

TEST_F(SceneListWindowTest, SortingByNameRenumbersTheFiles)
{
    makePictures({ "B", "C", "A" }, 1);
    // The mark is on A, the current picture is B and the highlighted row will be C, so each of the
    // three has to be followed to a place of its own.
    Pictures::UserSceneNums = { 3 };
    Pictures::NumUserScenes = 1;
    open();
    rows().setListIndex(1); // C
    ASSERT_TRUE(list().sortByColumn(2));
    EXPECT_EQ(files(), (QStringList { "A", "B", "C" }));
    EXPECT_EQ(Pictures::SceneTitle.mid(1), files());
    // Sorted as A, B, C, the mark moves from 3 to 1, the current picture from 1 to 2 and the
    // highlighted row from 1 to 2.
    EXPECT_EQ(Pictures::UserSceneNums, (std::vector<int> { 1 }));
    EXPECT_EQ(Pictures::PicNum, 2);
    EXPECT_EQ(rows().ListIndex(), 2) << "the picture selected before stays selected";
    // Entry 0 is the count and must stay out of the sort.
    EXPECT_EQ(Pictures::SceneTitle.value(0), QStringLiteral("3"));
}

TEST_F(SceneListWindowTest, AFailingRenameInADragChangesNothingAndSaysSo)
{
    makePictures({ "P1", "P2", "P3" }, 3);
    open();
    int calls = 0;
    // Only the third rename fails. The ones after it work again, so the renames already made can
    // be taken back.
    PictureStore::setFileOps({ [&calls](const QString& from, const QString& to) {
                                  return ++calls != 3 && QFile::rename(from, to);
                              },
        {} });
    EXPECT_FALSE(list().moveRows({ 0 }, 2));
    EXPECT_EQ(files(), (QStringList { "P1", "P2", "P3" }));
    EXPECT_EQ(Pictures::SceneTitle.mid(1), files());
    // The current number must not move either, since the files are back under their old names.
    EXPECT_EQ(Pictures::PicNum, 3);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_TRUE(m_asked[0].message.contains(QStringLiteral("every picture is still in its place")));
    // Three files, hidden ones included: nothing is left under a temporary name.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(SceneListWindowTest, DeletingAsksThenClosesTheGaps)
{
    // The selected rows count from 0, so rows 1, 3 and 4 are P2, P4 and P5. One picture is named
    // in the question, several are only counted.
    struct Case {
        const char* name;
        std::vector<int> selected;
        bool askFirst;
        const char* question; // empty: none asked
        QStringList left;
    };
    const Case cases[] = {
        { "one", { 1 }, true, "Are You SURE you want to DELETE\n\"P2\" ?", { "P1", "P3", "P4", "P5", "P6" } },
        { "three", { 1, 3, 4 }, true, "Are You SURE you want to DELETE the 3 highlighted Scenes?",
            { "P1", "P3", "P6" } },
        { "without asking", { 0 }, false, "", { "P2", "P3", "P4", "P5", "P6" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder, so no file of the case before lies among the new ones.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(name));
        makePictures({ "P1", "P2", "P3", "P4", "P5", "P6" }, 1);
        // Also set back by TearDown, since the flag is static.
        myMsg::AskFirst = c.askFirst;
        m_asked.clear();
        open();
        // Opening highlights row 0, the current picture. Without clearing that, P1 would be
        // deleted along with the rows of the case.
        rows().setListIndex(-1);
        for (int r : c.selected)
            rows().setSelected(r, true);
        list().Clear();
        if (*c.question == '\0') {
            EXPECT_TRUE(m_asked.empty());
        } else {
            ASSERT_EQ(m_asked.size(), 1u);
            EXPECT_EQ(m_asked[0].message, QString::fromUtf8(c.question));
            EXPECT_EQ(m_asked[0].explanation, QStringLiteral("This can NOT be undone!"));
            EXPECT_EQ(m_asked[0].defaultCaption, QStringLiteral("Delete"));
        }
        // Reads Scene1 up to the new count, so a match means the gaps are closed: in the second
        // case P6 has moved from Scene6 to Scene3.
        EXPECT_EQ(files(), c.left);
        EXPECT_EQ(Pictures::SceneTitle.mid(1), c.left);
        EXPECT_EQ(rows().RowCount(), int(c.left.size()));
        EXPECT_EQ(list().PictureCount->text(), QStringLiteral("%1 pictures").arg(c.left.size()));
        m_list.reset();
    }
}

TEST_F(SceneListWindowTest, DroppedPictureDataIsStoredAtOnceAndRemoteAddressesNever)
{
    makePictures({ "P1", "P2", "P3" }, 1);
    open();
    QMimeData remote;
    remote.setUrls({ QUrl(QStringLiteral("https://example.com/picture.jpg")) });
    EXPECT_FALSE(SceneCommands::canTake(&remote));
    // Called although canTake has refused the data, because the command has to turn it down by
    // itself as well.
    SceneCommands::AddDroppedPictures(m_scenes, *m_importer, &remote, &list());
    EXPECT_EQ(Pictures::SceneCount, 3);
    EXPECT_FALSE(m_importer->isVisible());

    QMimeData data;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    // Picture data without a file behind it, as when a picture is dragged out of another program.
    data.setImageData(picture);
    ASSERT_TRUE(SceneCommands::canTake(&data));
    SceneCommands::AddDroppedPictures(m_scenes, *m_importer, &data, &list());
    // Checked without waiting for a signal: picture data is stored before the call returns, unlike
    // files, which go through a run.
    EXPECT_EQ(Pictures::SceneCount, 4);
    EXPECT_EQ(Pictures::PicNum, 4);
    // There is no file name to make a title from, so the picture's number is used, and the time is
    // 60 seconds.
    EXPECT_EQ(Pictures::SceneTitle.value(4), QStringLiteral("Picture #4"));
    EXPECT_EQ(Pictures::SceneTime.at(4), 60);
    EXPECT_EQ(rows().RowCount(), 4);
    EXPECT_EQ(rows().Cell(3, 0), QStringLiteral(" ") + QChar(0x2794));
    // The stored file has no extension, so the reader has to recognise the format from the
    // content.
    EXPECT_EQ(QImageReader(m_dir.filePath(QStringLiteral("Scene4"))).size(), QSize(40, 30));
    EXPECT_FALSE(m_importer->isVisible()) << "no progress window for picture data";
}

// The progress window during a run of 12 pictures and one damaged file.
TEST_F(SceneListWindowTest, TheProgressWindowPausesTheSoundAboveTenAndListsTheDamaged)
{
    QTemporaryDir outside;
    // Twelve is above the limit of ten, so this run has to pause the sound.
    for (int i = 0; i < 12; ++i) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 30, 150, 200));
        // Two digits, so that the order by name is also the order by number and "Photo 00" comes
        // first.
        ASSERT_TRUE(image.save(outside.filePath(QStringLiteral("photo %1.jpg").arg(i, 2, 10, QLatin1Char('0'))), "JPEG"));
    }
    QFile damaged(outside.filePath(QStringLiteral("damaged.jpg")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();
    makePictures({}, 0);
    // Called because it builds the importer; the list window itself is never opened here.
    list();
    AddPicWindow& w = *m_importer;
    ASSERT_TRUE(m_core.engine().play.PlayIt);
    bool pausedDuring = false;
    QString headlineDuring;
    // Looks at the state halfway, at the sixth picture, because the headline and the play state
    // have changed again by the end of the run.
    QObject::connect(&w.run(), &PictureImport::pictureStored, &w, [&](int n) {
        if (n == 6) {
            pausedDuring = !m_core.engine().play.PlayIt;
            headlineDuring = w.Headline->text();
            screenshot(w, "add-picture-window.png");
        }
    });
    // The spy has to be there before the run starts, or the end could be missed.
    QSignalSpy finished(&w, &AddPicWindow::runFinished);
    ASSERT_TRUE(w.AddPictures({ outside.path() }, nullptr));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Add Picture Window"));
    // The run goes on from the event loop, so the first one is still busy here and the second call
    // is turned down.
    EXPECT_FALSE(w.AddPictures({ outside.path() }, nullptr)) << "a second run only beeps";
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(pausedDuring);
    EXPECT_EQ(headlineDuring, QStringLiteral("Adding Pictures (Sound Muted)"));
    EXPECT_EQ(w.Headline->text(), QStringLiteral("Done Adding Pictures"));
    EXPECT_TRUE(m_core.engine().play.PlayIt) << "the play state comes back";
    // The folder holds 13 files; the damaged one is left out of the total and listed by name
    // instead.
    EXPECT_EQ(w.Total2Add->text(), QStringLiteral("of 12 Pictures Added"));
    EXPECT_EQ(w.NumPicsAdded->text(), QStringLiteral("12"));
    EXPECT_EQ(w.AddPicProgressbar->value(), 100);
    EXPECT_EQ(w.InvalidFileList->toPlainText(), QStringLiteral("damaged.jpg"));
    EXPECT_EQ(w.StopPushButton->text(), QStringLiteral("Close"));
    EXPECT_TRUE(w.isVisible()) << "it stays open to show the list";
    EXPECT_EQ(Pictures::SceneCount, 12);
    EXPECT_EQ(Pictures::SceneTitle.value(1), QStringLiteral("Photo 00"));
    EXPECT_FALSE(w.AddPicProgressbar->accessibleName().isEmpty());
    EXPECT_FALSE(w.InvalidFileList->accessibleName().isEmpty());
    // The same button that stops a run closes the window once the run is over.
    QTest::mouseClick(w.StopPushButton, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

// Files dropped on the list: the progress window takes the keyboard, where
// Escape ends no run; a run that leaves a list of files not added leaves the
// window open with the focus on Close, Tab passes the count by, and Escape
// closes it.
TEST_F(SceneListWindowTest, TheProgressWindowLeftOpenHasTheKeysOnCloseAndEscapeClosesIt)
{
    QTemporaryDir outside;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(outside.filePath(QStringLiteral("sea.png")), "PNG"));
    QFile damaged(outside.filePath(QStringLiteral("damaged.jpg")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();
    makePictures({ "P1" }, 1);
    open();
    // The list has to be the active window first, or the later check could not show that the keys
    // moved to the progress window.
    list().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list()));
    AddPicWindow& w = *m_importer;
    bool keptByEscape = false;
    // Sends Escape while the run is busy and notes whether the window and the run both survive it.
    QObject::connect(&w.run(), &PictureImport::pictureStored, &w, [&] {
        QTest::keyClick(&w, Qt::Key_Escape);
        keptByEscape = w.isVisible() && w.running();
    });
    QSignalSpy finished(&w, &AddPicWindow::runFinished);
    QMimeData dropped;
    // One good and one damaged file: the damaged one gives the window something to list, which
    // keeps it open.
    dropped.setUrls({ QUrl::fromLocalFile(outside.filePath(QStringLiteral("sea.png"))),
        QUrl::fromLocalFile(damaged.fileName()) });
    SceneCommands::AddDroppedPictures(m_scenes, w, &dropped, &list());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w)) << "the keys stay behind it";
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(keptByEscape) << "Escape stopped the run or closed the window";
    // P1 and the good file.
    EXPECT_EQ(Pictures::SceneCount, 2);
    ASSERT_TRUE(w.isVisible());
    ASSERT_TRUE(w.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), w.StopPushButton);
    EXPECT_EQ(w.StopPushButton->text(), QStringLiteral("Close"));

    QList<QWidget*> stops;
    // Records where each Tab leads. The button must come round again within four steps, and the
    // count must not be among them.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    EXPECT_FALSE(stops.contains(w.NumPicsAdded)) << "Tab stops on the count";
    EXPECT_TRUE(stops.contains(w.StopPushButton));
    // Goes on to the button, with an upper limit of eight stops so that a broken Tab order can't
    // loop for ever.
    while (QApplication::focusWidget() != w.StopPushButton && stops.size() < 8) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    ASSERT_EQ(QApplication::focusWidget(), w.StopPushButton);
    // The same key that was ignored during the run now closes the window.
    QTest::keyClick(w.StopPushButton, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SceneListWindowTest, TenPicturesKeepTheSoundAndCloseByThemselves)
{
    QTemporaryDir outside;
    // Exactly ten, the largest number that still leaves the sound on. There is no damaged file, so
    // the window has nothing to keep it open.
    for (int i = 0; i < 10; ++i) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        ASSERT_TRUE(image.save(outside.filePath(QStringLiteral("p%1.png").arg(i)), "PNG"));
    }
    makePictures({}, 0);
    list();
    AddPicWindow& w = *m_importer;
    bool everPaused = false;
    // Looks at the play state at each stored picture, so a pause that ended before the last one is
    // caught too.
    QObject::connect(
        &w.run(), &PictureImport::pictureStored, &w, [&] { everPaused |= !m_core.engine().play.PlayIt; });
    QSignalSpy finished(&w, &AddPicWindow::runFinished);
    ASSERT_TRUE(w.AddPictures({ outside.path() }, nullptr));
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(everPaused);
    EXPECT_EQ(w.Headline->text(), QStringLiteral("Adding Pictures"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Pictures::SceneCount, 10);
}

// "Add Picture File(s)" opens the second time in the folder the first
// choice came from, not in the home folder; a cancelled dialog leaves it.
TEST_F(SceneListWindowTest, TheAddDialogOpensAgainInTheFolderJustUsed)
{
    // Two folders, so that the one used can be told from the one only looked at.
    QTemporaryDir holiday;
    QTemporaryDir elsewhere;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(holiday.filePath(QStringLiteral("beach.png")), "PNG"));
    makePictures({}, 0);
    open();
    AddPicWindow& w = *m_importer;
    QSignalSpy finished(&w, &AddPicWindow::runFinished);
    // The click goes to the point of the button that opens the add dialog. It is kept as a
    // function because the dialog blocks until it is answered, so the helper needs to start it.
    auto clickAdd = [this] {
        QTest::mouseClick(list().AddRemoveScenesButton, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(11, 11));
    };
    whileFileDialogShows(clickAdd, [&](QFileDialog& dialog) {
        // The full path is typed, so the dialog is never moved to that folder by hand; it has to
        // be remembered from the file chosen.
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(holiday.filePath(QStringLiteral("beach.png")));
        QTest::keyClick(dialog.findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    });
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_EQ(Pictures::SceneCount, 1);

    // Temporary folders may be reached through a symbolic link, so both sides are compared in
    // canonical form.
    const QString used = QFileInfo(holiday.path()).canonicalFilePath();
    QStringList openedIn;
    // The first round shows that the chosen file's folder was kept. The second shows that looking
    // elsewhere and cancelling did not replace it.
    for (int i = 0; i < 2; ++i) {
        whileFileDialogShows(clickAdd, [&](QFileDialog& dialog) {
            openedIn.push_back(QFileInfo(dialog.directory().absolutePath()).canonicalFilePath());
            dialog.setDirectory(elsewhere.path()); // looked elsewhere, then cancelled
            dialog.reject();
        });
    }
    EXPECT_EQ(openedIn.join(u'\n').toStdString(), QStringList({ used, used }).join(u'\n').toStdString());
    EXPECT_EQ(Pictures::SceneCount, 1);
}

// Pictures as phones, cameras and other programs write them come in through
// "Add Picture File(s)" and are stored as they are shown (a motion photo
// without its video); only the copy cut short is listed as not added, and
// nothing is said on the console.
TEST_F(SceneListWindowTest, PicturesPeopleHaveAreAddedAndOneCutShortIsListed)
{
    using namespace EverydayPictures;
    QTemporaryDir phone;
    const QImage photo = EverydayPictures::photo();
    const QByteArray jpeg = EverydayPictures::encoded(photo, "JPEG");
    const QByteArray png = EverydayPictures::encoded(photo, "PNG");
    // The first two hold a whole picture with extra bytes behind it, and the cut copy only the
    // first half of the JPEG's bytes, so there the picture itself is incomplete.
    const std::map<QString, QByteArray> files {
        { QStringLiteral("motion.jpg"), jpeg + motionPhotoTail() },
        { QStringLiteral("after its end.png"), png + QByteArray(5000, '\x55') },
        { QStringLiteral("odd field.tif"),
            tiff(photo, false, { { 50000, 99, 4000, QByteArray("\xF0\xFF\xFF\x7F", 4) } }) },
        { QStringLiteral("big.tif"), tiff(photo, true) },
        { QStringLiteral("cut.jpg"), (jpeg + motionPhotoTail()).left(jpeg.size() / 2) },
    };
    QStringList typed;
    for (const auto& [name, bytes] : files) {
        QFile file(phone.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        // Some names contain spaces, and the dialog takes several files as quoted names with a
        // space between them.
        typed << QLatin1Char('"') + name + QLatin1Char('"');
    }
    makePictures({}, 0);
    open();
    AddPicWindow& w = *m_importer;
    QSignalSpy finished(&w, &AddPicWindow::runFinished);
    // Starts before the dialog opens, so that messages from the whole import are caught.
    testing::internal::CaptureStderr();
    whileFileDialogShows(
        [this] {
            QTest::mouseClick(list().AddRemoveScenesButton, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(11, 11));
        },
        [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Picture File(s)"));
            dialog.setDirectory(phone.path());
            auto* names = dialog.findChild<QLineEdit*>("fileNameEdit");
            names->setText(typed.join(QLatin1Char(' ')));
            QTest::keyClick(names, Qt::Key_Return);
        });
    // The result is kept and the capture read before the first assertion that could leave the
    // test, so that the console doesn't stay captured after a run that timed out.
    const bool ended = finished.wait(30000);
    const std::vector<std::string> said = capturedStderrLines();
    ASSERT_TRUE(ended);
    // The text behind the check is evaluated only when it fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(said.empty()) << said.front();
    EXPECT_EQ(w.InvalidFileList->toPlainText().toStdString(), "cut.jpg");
    EXPECT_EQ(w.NumPicsAdded->text(), QStringLiteral("4"));
    ASSERT_EQ(Pictures::SceneCount, 4);
    QStringList titles;
    // No order of import is assumed: each picture is checked under its own title, and the titles
    // are sorted before they are compared.
    for (int n = 1; n <= 4; ++n) {
        const QString title = Pictures::SceneTitle.value(n);
        SCOPED_TRACE(title.toStdString());
        titles << title;
        const QString stored = m_dir.filePath(QStringLiteral("Scene%1").arg(n));
        const QImage shown(stored);
        ASSERT_EQ(shown.size(), photo.size());
        // Compares the middle of each quarter, which shows a turned or mirrored picture. The match
        // is approximate because JPEG doesn't keep colours exactly.
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(near(shown.pixelColor(quarterMiddle(photo.size(), q)), quarterColour(q))) << q;
        if (title == QStringLiteral("Motion")) {
            // Allows 1024 bytes more than the plain JPEG.
            EXPECT_LT(QFileInfo(stored).size(), jpeg.size() + 1024) << "the video is no part of the picture";
        }
    }
    titles.sort();
    // Titles are the file names without their extension and with each word capitalised.
    EXPECT_EQ(titles, (QStringList { "After Its End", "Big", "Motion", "Odd Field" }));
}

// Low disk stops the run; the window tells it, once, in a box of its own.
TEST_F(SceneListWindowTest, LowDiskStopsTheRunAndTheWindowTellsItOnce)
{
    QTemporaryDir outside;
    for (int i = 0; i < 3; ++i) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(outside.filePath(QStringLiteral("p%1.png").arg(i)), "PNG"));
    }
    makePictures({}, 0);
    list();
    // Replaces the fixture's answer with five million bytes, below the 100 MB that the message
    // names.
    GlobalMethods::setFreeSpaceQuery([](const QString&) { return std::optional<std::uint64_t>(5'000'000); });
    AddPicWindow& w = *m_importer;
    QSignalSpy finished(&w, &AddPicWindow::runFinished);
    ASSERT_TRUE(w.AddPictures({ outside.path() }, nullptr));
    ASSERT_TRUE(finished.wait(30000));
    // Three pictures were waiting, yet there is one box for the run and not one for each.
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_TRUE(m_asked[0].message.startsWith(QStringLiteral("Adding pictures was stopped due to low disk space")));
    EXPECT_EQ(m_asked[0].explanation, QStringLiteral("(less than 100 MB left)"));
    EXPECT_EQ(m_asked[0].defaultCaption, QStringLiteral("grumble"));
    EXPECT_EQ(m_asked[0].style, myMsg::kCautionOk);
    // A box, not a sheet, over the import's window, which it speaks for.
    EXPECT_FALSE(m_asked[0].sheet);
    EXPECT_EQ(m_asked[0].window, &w);
    // The space is checked before the first picture is stored, so none gets in.
    EXPECT_EQ(Pictures::SceneCount, 0);
}

} // namespace
