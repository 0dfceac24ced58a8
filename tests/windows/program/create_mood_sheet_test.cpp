#include "program_windows.h"

#include "controls/drawn/button_canvas.h"
#include "core/glimwaver_core.h"
#include "services/my_msg.h"
#include "undo/controls/undoable_text_field.h"
#include "windows/quick/create_mood.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The "Create a Mood" sheet opened as the user opens it, each way there is.
struct SheetOpening {
    const char* name;
    std::function<void(GlimWaver& main)> open;
};

const SheetOpening kSheetOpenings[] = {
    { "Mood menu",
        [](GlimWaver& main) {
            QMenuBar* bar = main.menuBar();
            QMenu* menu = bar->findChild<QMenu*>(QStringLiteral("MoodMenu"));
            ASSERT_NE(menu, nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
            ASSERT_TRUE(menu->isVisible());
            QAction* create = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->objectName() == QLatin1String("MoodCreateaMood"))
                    create = action;
            }
            ASSERT_NE(create, nullptr);
            ASSERT_TRUE(create->isEnabled());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(create).center());
        } },
    { "the main window's + button",
        [](GlimWaver& main) { QTest::mouseClick(main.AddMoodButtonCanvas, Qt::LeftButton); } },
};

class CreateMoodSheetTest : public ProgramWindowsFixture {
protected:
    // Opens the sheet the given way and hands the first sheet that shows to
    // act while it waits for its answer; a sheet still up a second later is
    // closed, and so is any sheet that shows after the first, each counted.
    void withTheSheet(const SheetOpening& opening, const std::function<void(CreateMood& sheet)>& act)
    {
        sheetsShown = 0;
        stillOpen = false;
        int ticksSinceAct = 0;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            CreateMood* sheet = quick->createSheet();
            if (sheet == nullptr || !sheet->isVisible())
                return;
            // A sheet made anew may take the first one's place in memory: a
            // mark tells the one acted on from any other.
            if (sheet->property("actedOn").toBool()) {
                if (++ticksSinceAct == 50) {
                    stillOpen = true;
                    sheet->close();
                }
                return;
            }
            ++sheetsShown;
            sheet->setProperty("actedOn", true);
            if (sheetsShown == 1)
                act(*sheet);
            else
                sheet->close();
        });
        poll.start();
        opening.open(*main);
        QApplication::processEvents();
    }

    bool sheetUp() const
    {
        const CreateMood* sheet = quick->createSheet();
        return sheet != nullptr && sheet->isVisible();
    }

    int sheetsShown = 0;
    bool stillOpen = false;
};

// With a name typed, Return does what Create does: one mood of that name is
// added and the sheet closes, and no other sheet takes its place.
TEST_F(CreateMoodSheetTest, ReturnAddsTheNamedMoodAndClosesTheSheet)
{
    MoodStore& moods = program->core().moods();
    for (const SheetOpening& opening : kSheetOpenings) {
        SCOPED_TRACE(opening.name);
        const QString name = QStringLiteral("Dusk by ") + QLatin1String(opening.name);
        const int before = moods.count();
        bool closedByReturn = false;
        withTheSheet(opening, [&](CreateMood& sheet) {
            QTest::keyClicks(sheet.Name, name);
            QTest::keyClick(sheet.Name, Qt::Key_Return);
            closedByReturn = !sheet.isVisible();
        });

        EXPECT_EQ(sheetsShown, 1);
        EXPECT_TRUE(closedByReturn);
        EXPECT_FALSE(stillOpen);
        EXPECT_FALSE(sheetUp());
        ASSERT_EQ(moods.count(), before + 1);
        int named = 0;
        for (int m = 0; m < moods.count(); ++m)
            named += moods.name(m) == name ? 1 : 0;
        EXPECT_EQ(named, 1);
    }
}

// Without a name, Return warns and the sheet stays for one; Escape then
// closes it with no mood added.
TEST_F(CreateMoodSheetTest, ReturnWithoutANameWarnsAndTheSheetStays)
{
    QStringList told;
    myMsg::setPresenter([&told](const myMsg::Request& r) {
        told << r.message;
        return 0;
    });
    MoodStore& moods = program->core().moods();
    const int before = moods.count();
    for (const SheetOpening& opening : kSheetOpenings) {
        SCOPED_TRACE(opening.name);
        told.clear();
        bool stayed = false;
        withTheSheet(opening, [&](CreateMood& sheet) {
            QTest::keyClick(sheet.Name, Qt::Key_Return);
            stayed = sheet.isVisible();
            QTest::keyClick(sheet.Name, Qt::Key_Escape);
        });

        EXPECT_EQ(told, QStringList { "Please provide a name for this Mood" });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(sheetsShown, 1);
        EXPECT_FALSE(stillOpen);
        EXPECT_FALSE(sheetUp());
        EXPECT_EQ(moods.count(), before);
    }
}

} // namespace
