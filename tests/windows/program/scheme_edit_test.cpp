#include "program_windows.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/add_remove_buttons.h"
#include "platform/colorpanel/color_panel.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "platform/window_recolouring.h"
#include "services/graphics/graphic_utils.h"
#include "services/my_msg.h"
#include "state/win_schemes.h"
#include "state/window_colours.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_color_canvas.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>

#include <functional>
#include <map>
#include <string>

namespace {

class SchemeEditTest : public ProgramWindowsFixture {
protected:
    void TearDown() override
    {
        NSColorPanel::Close();
        ProgramWindowsFixture::TearDown();
    }

    // The colour in the picture that stands out most on the background.
    static double bestContrast(const QImage& picture, const QColor& background)
    {
        double best = 1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                best = std::max(best, GraphicUtils::ContrastRatio(picture.pixelColor(x, y), background));
        return best;
    }

    // How a page bar's caption reads on what it is drawn on, as the window
    // shows it: the face is the colour most of the caption's rows show under
    // the picture, the caption the pixel that stands out most from it; clear
    // of the edges, where a chosen button's face has its outline.
    static double captionContrast(QWidget* window, QWidget* button)
    {
        const QRect place(button->mapTo(window, QPoint(0, 0)), button->size());
        const QImage shot = window->grab(place).toImage();
        const QRect caption(4, shot.height() * 3 / 5, shot.width() - 8, shot.height() * 2 / 5 - 3);
        std::map<QRgb, int> counts;
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                ++counts[shot.pixel(x, y)];
        QRgb face = 0;
        int most = 0;
        for (const auto& [colour, count] : counts) {
            if (count > most) {
                face = colour;
                most = count;
            }
        }
        return bestContrast(shot.copy(caption), QColor(face));
    }
};

// Preferences > Windows > Allow Editing > Window Background Color > navy:
// the window takes the colour, its menu bar's text stays readable on it,
// and nothing else changes: no control's font.
TEST_F(SchemeEditTest, ANavyBackgroundKeepsTheMenuBarReadableAndChangesNoFont)
{
    std::map<QWidget*, QFont> fonts;
    for (QWidget* w : main->findChildren<QWidget*>())
        fonts[w] = w->font();

    auto* prefs = static_cast<PrefsWindow*>(preferencesWindow());
    bringToFront(prefs);
    prefs->PagePanel1->setCurrentIndex(1);
    if (!WinSchemes::AllowColorSchemeEditing)
        QTest::mouseClick(prefs->AllowColorSchemeEditingCheck, Qt::LeftButton);
    ASSERT_TRUE(prefs->SchemeColorCanvas[0]->isEnabled());
    QTest::mouseClick(prefs->SchemeColorCanvas[0], Qt::LeftButton);
    const QColor navy(0x00, 0x00, 0x80);
    NSColorPanel::SetSelectedColor(navy);
    QApplication::processEvents();

    ASSERT_EQ(WindowRecolouring::BackColor(main.get()), navy);
    QMenuBar* bar = main->menuBar();
    EXPECT_GE(GraphicUtils::ContrastRatio(bar->palette().color(QPalette::ButtonText), navy),
        GraphicUtils::kReadableContrast);
    // What is drawn: the items' text on the bar's navy.
    const QImage drawn = bar->grab().toImage();
    EXPECT_GE(bestContrast(drawn, navy), GraphicUtils::kReadableContrast);

    // The lists keep the list font size, in pixels as they count it.
    for (ListboxPlus* list : { static_cast<ListboxPlus*>(main->MoodsListbox), static_cast<ListboxPlus*>(main->ThemesListbox) })
        EXPECT_EQ(list->font().pixelSize(), WinSchemes::globalFontSize) << qPrintable(list->objectName());
    for (const auto& [w, font] : fonts)
        EXPECT_EQ(w->font(), font) << qPrintable(w->objectName()) << " " << w->metaObject()->className() << " "
                                   << qPrintable(w->font().toString()) << " was " << qPrintable(font.toString());
}

// The main window's bottom bar is drawn in the tint of the scheme's window
// colour (each channel X becomes X + 6 (R + G + B + 384) / (X + 128)), not
// in the form's blue, under whichever scheme is chosen in the preferences.
TEST_F(SchemeEditTest, TheBottomBarIsDrawnInTheTintOfTheChosenScheme)
{
    auto* prefs = static_cast<PrefsWindow*>(preferencesWindow());
    bringToFront(prefs);
    prefs->PagePanel1->setCurrentIndex(1);
    const struct Case {
        const char* scheme;
        Qt::Key key; // from "default": five rows down is "furnace"; Home is "default"
        int presses;
        QColor bar;
    } cases[] = {
        { "furnace", Qt::Key_Down, 5, QColor(0x8C, 0x30, 0x19) },
        { "default", Qt::Key_Home, 1, QColor(0xA9, 0xA9, 0xA9) },
    };
    ASSERT_EQ(prefs->ColorSchemeMenu->currentText(), "default");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        prefs->ColorSchemeMenu->setFocus();
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(prefs->ColorSchemeMenu, c.key);
        QApplication::processEvents();
        ASSERT_EQ(prefs->ColorSchemeMenu->currentText().toStdString(), c.scheme);
        const QImage bar = main->GWbottomCanvas->grab().toImage();
        ASSERT_FALSE(bar.isNull());
        for (const QPoint at : { QPoint(2, bar.height() / 2), QPoint(bar.width() / 2, 2) })
            EXPECT_EQ(bar.pixelColor(at).name().toStdString(), c.bar.name().toStdString());
    }
}

// After a scheme is removed or the built-in schemes are restored, Undo
// (Ctrl+Z) of the next scheme chosen in the menu goes back to the scheme
// shown before that choice, never to a row of the old table the user never
// chose.
TEST_F(SchemeEditTest, AChoiceAfterARemovalOrARestoreIsUndoneToTheSchemeShownBeforeIt)
{
    // The questions before removing and restoring schemes are answered yes.
    myMsg::setPresenter([](const myMsg::Request&) { return 1; });
    auto* prefs = static_cast<PrefsWindow*>(preferencesWindow());
    bringToFront(prefs);
    prefs->PagePanel1->setCurrentIndex(1);
    if (!WinSchemes::AllowColorSchemeEditing)
        QTest::mouseClick(prefs->AllowColorSchemeEditingCheck, Qt::LeftButton);
    UndoablePopupMenu* menu = prefs->ColorSchemeMenu;
    const auto press = [menu](Qt::Key key, int times) {
        menu->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(menu, key);
        QApplication::processEvents();
    };
    AddRemoveButtons* pair = prefs->AddRemoveSchemeButtons;
    int removeX = pair->width() - 1;
    while (removeX > 0 && pair->halfAt(removeX - 1) == AddRemoveButtons::Half::Remove)
        --removeX;
    const struct Case {
        const char* change;
        std::function<void()> act;
        const char* shownAfter;
        Qt::Key next; // the next choice: a row up or down
    } cases[] = {
        { "removing \"furnace\"",
            [&] { QTest::mouseClick(pair, Qt::LeftButton, {}, QPoint(removeX + 2, pair->height() / 2)); },
            "gold cadillac", Qt::Key_Up },
        { "restoring the built-in schemes",
            [prefs] { QTest::mouseClick(prefs->RestoreColorSchemesButton, Qt::LeftButton); }, "default",
            Qt::Key_Down },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        WinSchemes::Initialize();
        WinSchemes::Set(0);
        prefs->SetupWindowSchemeMenu();
        press(Qt::Key_Down, 5);
        ASSERT_EQ(menu->currentText().toStdString(), "furnace");
        c.act();
        QApplication::processEvents();
        ASSERT_EQ(menu->currentText().toStdString(), c.shownAfter);
        const int shown = menu->currentIndex();

        press(c.next, 1);
        ASSERT_NE(menu->currentIndex(), shown);
        QTest::keyClick(menu, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(menu->currentText().toStdString(), c.shownAfter);
        EXPECT_EQ(WinSchemes::Current, shown);
        EXPECT_EQ(WinSchemes::CurrentColors[0], WinSchemes::CellColour(shown, 1));
    }
}

// Each change of the scheme made in the preferences window recolours the
// windows that are open at once, not only when they are next set up or the
// program is next brought to the front: the main window, the preferences
// window itself and the volumes window take the new background, and their
// labels a text colour for it.
TEST_F(SchemeEditTest, EveryChangeOfTheSchemeInThePreferencesRecoloursTheOpenWindows)
{
    // The questions before removing and restoring schemes are answered yes.
    myMsg::setPresenter([](const myMsg::Request&) { return 1; });
    QWidget* volumes = volumesWindow();
    ASSERT_NE(volumes, nullptr);
    auto* prefs = static_cast<PrefsWindow*>(preferencesWindow());
    ASSERT_NE(prefs, nullptr);
    bringToFront(prefs);
    prefs->PagePanel1->setCurrentIndex(1);
    if (!WinSchemes::AllowColorSchemeEditing)
        QTest::mouseClick(prefs->AllowColorSchemeEditingCheck, Qt::LeftButton);
    ASSERT_TRUE(WinSchemes::AllowColorSchemeEditing);
    const auto* label = prefs->findChild<QLabel*>(QStringLiteral("SchemeFileLabel"));
    ASSERT_NE(label, nullptr);

    // The windows show the built-in scheme of this row, in text colour mode "User".
    const auto showScheme = [prefs](int row) {
        WinSchemes::Initialize();
        WinSchemes::Set(row);
        QTest::mouseClick(prefs->TextColorOptions[2], Qt::LeftButton);
        prefs->SetupWindowSchemeMenu();
        prefs->ColorSchemeMenu->initUndo(row);
        WindowRecolouring::RefreshAllWindows();
    };
    struct Case {
        const char* gesture;
        int shownBefore; // the scheme the windows show before the gesture
        std::function<void()> act;
        QColor background; // the scheme's window background after it
    };
    const Case cases[] = {
        { "the first choice in the scheme menu's pop-up: a click opens it, five rows down, Return", 0,
            [prefs] {
                QTest::mouseClick(prefs->ColorSchemeMenu, Qt::LeftButton);
                QAbstractItemView* list = prefs->ColorSchemeMenu->view();
                ASSERT_TRUE(list->isVisible());
                for (int row = 0; row < 5; ++row)
                    QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Return);
                ASSERT_FALSE(list->isVisible());
                ASSERT_EQ(prefs->ColorSchemeMenu->currentText(), "furnace");
            },
            QColor(QRgb(0x801C00)) },
        { "the End key in the scheme menu chooses \"business gray\"", 0,
            [prefs] { QTest::keyClick(prefs->ColorSchemeMenu, Qt::Key_End); }, QColor(QRgb(0x70707F)) },
        { "Edit > Undo of a scheme chosen in the menu", 0,
            [this, prefs] {
                QTest::keyClick(prefs->ColorSchemeMenu, Qt::Key_Down);
                // Whether or not the choice recoloured them, the windows show it.
                WindowRecolouring::RefreshAllWindows();
                choose("EditUndo");
            },
            QColor(QRgb(0x979797)) },
        { "Restore Schemes brings back \"default\"", 5,
            [prefs] { prefs->RestoreColorSchemesButton->click(); }, QColor(QRgb(0x979797)) },
        { "removing \"furnace\" makes \"gold cadillac\" current", 5,
            [prefs] { prefs->AddRemoveSchemeButtons->PushRemove(); }, QColor(QRgb(0x905D20)) },
        // "true black": the text in mode "User" is its pale blue, in mode "Mono" white.
        { "the text colour mode Mono", 1,
            [prefs] { QTest::mouseClick(prefs->TextColorOptions[1], Qt::LeftButton); },
            QColor(QRgb(0x000000)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        showScheme(c.shownBefore);
        c.act();
        QApplication::processEvents();
        ASSERT_EQ(WinSchemes::CurrentColors[0], c.background);
        for (QWidget* window : { static_cast<QWidget*>(main.get()), static_cast<QWidget*>(prefs), volumes })
            EXPECT_EQ(WindowRecolouring::BackColor(window), c.background) << qPrintable(window->objectName());
        EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText),
            WinSchemes::ColorText(c.background));
    }
}

// In every built-in scheme, chosen in the preferences' scheme menu, each
// caption of the mood editor's and the preferences' page bars reads at 4.5:1
// or more on what it is drawn on: the chosen page's highlighted button as
// well as the others on the window's background; in the editor opened under
// the scheme as well as open while it is chosen.
TEST_F(SchemeEditTest, EveryPageBarCaptionReadsInEveryBuiltInScheme)
{
    auto* editorWindow = static_cast<EditMoodsWindow*>(moodEditor());
    auto* prefs = static_cast<PrefsWindow*>(preferencesWindow());
    bringToFront(prefs);
    prefs->PagePanel1->setCurrentIndex(1);
    UndoablePopupMenu* menu = prefs->ColorSchemeMenu;
    ASSERT_EQ(menu->count(), WinSchemes::kBuiltinSchemes);
    const auto measure = [this](QWidget* window, QToolBar* bar, const char* when) {
        for (QAction* action : bar->actions()) {
            auto* item = qobject_cast<SelectableToolbarItem*>(action);
            if (item == nullptr)
                continue;
            QWidget* button = bar->widgetForAction(item);
            ASSERT_NE(button, nullptr);
            EXPECT_GE(captionContrast(window, button), GraphicUtils::kReadableContrast)
                << when << ": " << qPrintable(item->text()) << (item->IsSelected() ? " (chosen)" : "");
        }
    };
    for (int row = 0; row < menu->count(); ++row) {
        menu->setFocus();
        QTest::keyClick(menu, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QApplication::processEvents();
        ASSERT_EQ(WinSchemes::Current, row);
        SCOPED_TRACE(menu->currentText().toStdString());
        ASSERT_TRUE(prefs->PrefsToolbarItem[1]->IsSelected());
        measure(prefs, prefs->toolbar, "the preferences");
        ASSERT_TRUE(editorWindow->EditToolbarItem[0]->IsSelected());
        measure(editorWindow, editorWindow->toolbar, "the editor open while the scheme was chosen");
        moodEditor();
        measure(editorWindow, editorWindow->toolbar, "the editor opened under the scheme");
        editorWindow->close();
        bringToFront(prefs);
    }
}

} // namespace
