// Lists that put a new row in at the user's say (an add, an insert), or
// move the highlighted row (a sort), show it highlighted and wholly in view,
// even when the user had scrolled the list away from where it goes.

#include "program_windows.h"

#include "controls/drawn/button_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/add_remove_buttons.h"
#include "core/mood_store.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "services/my_msg.h"
#include "state/pictures.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "windows/editor/shared_page.h"
#include "windows/timers/time_of_day_window.h"

#include <QFile>
#include <QHeaderView>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace {

// Whether the row is wholly among the rows the list shows.
bool rowInView(const Listbox& list, int row)
{
    const QRect cell = list.visualRect(list.listModel()->index(row, 0));
    const QRect area = list.viewport()->rect();
    return cell.height() > 0 && cell.top() >= area.top() && cell.bottom() <= area.bottom();
}

// One wheel notch over the list: down it (+1) or up it (-1).
void notch(Listbox& list, int down)
{
    QWidget* at = list.viewport();
    const QPointF middle(at->width() / 2.0, at->height() / 2.0);
    QWheelEvent event(middle, at->mapToGlobal(middle), QPoint(), QPoint(0, -120 * down), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(at, &event);
}

class AddedRows : public ProgramWindowsFixture {
protected:
    MoodStore& moods() { return program->core().moods(); }

    // The row wheeled into view and clicked, as a user highlights it.
    static void highlight(ListboxPlus& list, int row)
    {
        for (int n = 0; n < 80 && !rowInView(list, row); ++n)
            notch(list, list.ScrollPosition() < row ? 1 : -1);
        ASSERT_TRUE(rowInView(list, row));
        // Near the right end of the last column in sight (clear of check
        // boxes and of the text a click would open for typing).
        const int width = list.viewport()->width();
        int column = list.ColumnCount() - 1;
        while (column > 0 && list.visualRect(list.listModel()->index(row, column)).left() > width - 12)
            --column;
        const QRect cell = list.visualRect(list.listModel()->index(row, column));
        const QPoint at(std::min(cell.right(), width) - 4, cell.center().y());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(list.ListIndex(), row);
    }
    static void clickAdd(AddRemoveButtons& buttons)
    {
        int x = 0;
        while (x < buttons.width() && buttons.halfAt(x) != AddRemoveButtons::Half::Add)
            ++x;
        ASSERT_LT(x, buttons.width());
        QTest::mouseClick(&buttons, Qt::LeftButton, {}, QPoint(x + 2, buttons.height() / 2));
    }
    SharedPage& editorSharedPage()
    {
        auto* edit = static_cast<EditMoodsWindow*>(moodEditor());
        bringToFront(edit);
        QTest::mouseClick(edit->toolbar->widgetForAction(edit->EditToolbarItem[1]), Qt::LeftButton);
        return *edit->sharedPage;
    }
    static void pressHeading(Listbox& list, int column)
    {
        QHeaderView* h = list.header();
        const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
    // The picture store holds these pictures, a file for each.
    void makePictures(const QStringList& titles)
    {
        const int count = int(titles.size());
        Pictures::SceneCount = count;
        Pictures::SceneTitle = QStringList { QString::number(count) } + titles;
        Pictures::SceneTime = { count };
        for (int n = 1; n <= count; ++n) {
            QFile file(sceneFolder.filePath(QStringLiteral("Scene%1").arg(n)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(titles.at(n - 1).toUtf8());
            Pictures::SceneTime.push_back(60);
        }
        Pictures::PicNum = 1;
    }
    static int rowWithText(const Listbox& list, int column, const QString& text)
    {
        for (int r = 0; r < list.RowCount(); ++r)
            if (list.Cell(r, column) == text)
                return r;
        return -1;
    }
};

// One row per list: the window, the row the user highlights (far down, then
// scrolled away from, back to the top), how the user adds or sorts, and the
// row that must then be highlighted and in view.
TEST_F(AddedRows, TheNewRowIsHighlightedAndInView)
{
    struct Case {
        const char* what;
        // Shows the window (rows enough to scroll made by the user first)
        // and answers its list.
        std::function<ListboxPlus*()> open;
        std::function<int(ListboxPlus&)> farRow;
        std::function<void()> add;
        std::function<int(ListboxPlus&)> newRow;
        int added = 1; // rows the act adds
    };
    SharedPage* page = nullptr;
    TimeOfDayWindow* sheet = nullptr;
    SceneListWindow* pictureWindowList = nullptr;
    int newMood = -1;
    const Case cases[] = {
        { "the editor's scales: + before \"Mystery\"",
            [&] {
                page = &editorSharedPage();
                return page->ScalesListbox;
            },
            [](ListboxPlus& list) { return rowWithText(list, 1, QStringLiteral("Mystery")); },
            [&] { QTest::mouseClick(page->AddScaleButtonCanvas, Qt::LeftButton); },
            [](ListboxPlus& list) { return rowWithText(list, 1, QStringLiteral("New Scale")); } },
        { "the editor's note patterns: + before the last",
            [&] {
                page = &editorSharedPage();
                return page->NotePatternListbox;
            },
            [](ListboxPlus& list) { return list.RowCount() - 1; },
            [&] { QTest::mouseClick(page->AddPatternButtonCanvas, Qt::LeftButton); },
            [](ListboxPlus& list) { return rowWithText(list, 3, QStringLiteral("New note pattern")); } },
        { "the main window's moods: Mood > Add a Mood at a mood far down",
            [&] { return static_cast<ListboxPlus*>(main->MoodsListbox); },
            [](ListboxPlus& list) { return list.RowCount() - 3; },
            [&] {
                choose("MoodAddaMood");
                newMood = moods().count() - 1;
            },
            [&](ListboxPlus&) { return moods().rowInShownTheme(newMood); } },
        { "the main window's themes: + after the last of many",
            [&] {
                ListboxPlus& themes = *main->ThemesListbox;
                for (int n = 0; n < 30 && themes.RowCount() <= themes.numRowsVisible() + 4; ++n)
                    QTest::mouseClick(main->AddThemeButtonCanvas, Qt::LeftButton);
                return &themes;
            },
            [](ListboxPlus& list) { return list.RowCount() - 1; },
            [&] { QTest::mouseClick(main->AddThemeButtonCanvas, Qt::LeftButton); },
            [&](ListboxPlus& list) { return list.RowCount() - 1; } },
        { "the play schedule: + with another mood after many rows",
            [&] {
                choose("TimersMoodPlayTime");
                sheet = timerWindows->scheduleWindow();
                for (int n = 0;
                     n < 30 && sheet->eventList->RowCount() <= sheet->eventList->numRowsVisible() + 4; ++n)
                    clickAdd(*sheet->AddRemoveMoodButton);
                return sheet->eventList;
            },
            [](ListboxPlus& list) { return list.RowCount() - 1; },
            [&] {
                // Another mood chosen in the pop-up, by its keys.
                sheet->MoodSelectBox->setFocus();
                QTest::keyClick(sheet->MoodSelectBox, Qt::Key_Down);
                clickAdd(*sheet->AddRemoveMoodButton);
            },
            [&](ListboxPlus& list) { return rowWithText(list, 0, sheet->MoodSelectBox->currentText()); } },
        { "the picture list: a sort by title takes the highlighted \"Zebra\" to the end",
            [&] {
                QStringList titles;
                for (int n = 1; n <= 20; ++n)
                    titles << QStringLiteral("Picture %1").arg(n, 2, 10, QLatin1Char('0'));
                titles[2] = QStringLiteral("Zebra");
                makePictures(titles);
                pictureWindowList = pictureList();
                return static_cast<ListboxPlus*>(pictureWindowList->ScenesListbox);
            },
            [](ListboxPlus& list) { return rowWithText(list, 2, QStringLiteral("Zebra")); },
            [&] { pressHeading(*pictureWindowList->ScenesListbox, 2); },
            [](ListboxPlus& list) { return rowWithText(list, 2, QStringLiteral("Zebra")); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        // Every question is answered by its default button ("Add").
        myMsg::setPresenter([](const myMsg::Request&) { return 1; });
        ListboxPlus* list = c.open();
        ASSERT_NE(list, nullptr);
        QApplication::processEvents();
        ASSERT_GT(list->RowCount(), list->numRowsVisible() + 2) << "rows enough to scroll";
        const int far = c.farRow(*list);
        ASSERT_GE(far, 0);
        highlight(*list, far);
        for (int n = 0; n < 80 && list->ScrollPosition() > 0; ++n)
            notch(*list, -1);
        ASSERT_EQ(list->ScrollPosition(), 0);
        const int rows = list->RowCount();

        c.add();
        QApplication::processEvents();
        ASSERT_EQ(list->RowCount(), rows + c.added);
        const int added = c.newRow(*list);
        ASSERT_GE(added, 0);
        EXPECT_EQ(list->ListIndex(), added);
        EXPECT_TRUE(rowInView(*list, added)) << "top row " << list->ScrollPosition() << ", new row " << added;
        myMsg::setPresenter([](const myMsg::Request&) { return 0; });
    }
}

} // namespace
