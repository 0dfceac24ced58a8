#include "program_windows.h"

#include "controls/listbox/listbox_plus.h"
#include "platform/colorpanel/color_panel.h"
#include "platform/window_recolouring.h"
#include "services/graphics/graphic_utils.h"
#include "state/win_schemes.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_color_canvas.h"

#include <QMenuBar>
#include <QStackedWidget>

#include <map>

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

} // namespace
