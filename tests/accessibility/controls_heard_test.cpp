#include "accessibility_walk.h"
#include "keyboard_walk.h"
#include "program_rig.h"
#include "program_windows.h"

#include "controls/swatch/color_select_canvas.h"
#include "platform/colorpanel/color_panel.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QMetaEnum>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Single controls as a screen reader hears them, the keys going as a
// person's do.

namespace ControlsHeard {

using namespace AccessibilityWalk;
using namespace KeyboardAlone;

QString saidAsFocus(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return roleName(iface) + QStringLiteral(": ") + iface->text(QAccessible::Name);
}

int countOf(const std::vector<QAccessible::Event>& told, QAccessible::Event event)
{
    return int(std::count(told.begin(), told.end(), event));
}

// ---- The colour swatches are buttons that say their colour ---------------------

// The colour a swatch shows, as the colour panel's HTML field writes it.
QString colourShown(colorSelectCanvas* swatch)
{
    return swatch->grab().toImage().pixelColor(swatch->rect().center()).name();
}

// The scheme editing switched on, Tab goes round the Windows page of the
// preferences: each swatch it reaches is told as a button, by its name and
// the colour it shows. Space on one opens the colour panel on its colour and
// tells no checked state; a colour picked there is told as the swatch's new
// name, once.
TEST(ColourSwatches, AreButtonsThatSayTheirColourAndOpenTheColourPanel)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    auto* prefs = static_cast<PrefsWindow*>(openInFront(rig, "preferences", 1));
    ASSERT_NE(prefs, nullptr);
    QWidget* editing = prefs->AllowColorSchemeEditingCheck;
    for (int i = 0; i < 60 && QApplication::focusWidget() != editing; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editing);
    key(Qt::Key_Space);
    ASSERT_TRUE(prefs->AllowColorSchemeEditingCheck->isChecked());
    std::vector<colorSelectCanvas*> reached;
    for (int i = 0; i < 60; ++i) {
        reader.forget();
        key(Qt::Key_Tab);
        auto* swatch = qobject_cast<colorSelectCanvas*>(QApplication::focusWidget());
        if (swatch == nullptr || std::find(reached.begin(), reached.end(), swatch) != reached.end())
            continue;
        reached.push_back(swatch);
        ASSERT_FALSE(reader.focusTold().isEmpty());
        EXPECT_EQ(reader.focusTold().last(),
            QStringLiteral("Button: ") + swatch->accessibleName() + QStringLiteral(": ") + colourShown(swatch));
    }
    ASSERT_GE(reached.size(), 3u);
    colorSelectCanvas* swatch = reached.front();
    for (int i = 0; i < 60 && QApplication::focusWidget() != swatch; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), swatch);
    reader.forget();
    key(Qt::Key_Space);
    ASSERT_TRUE(NSColorPanel::Visible());
    EXPECT_EQ(NSColorPanel::SelectedColor().name(), colourShown(swatch));
    EXPECT_EQ(reader.checksToldFor(swatch), std::vector<bool> {});
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(swatch);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_FALSE(iface->state().checkable);
    // Picked in the panel, as its own controls set it.
    reader.forget();
    NSColorPanel::PanelRef()->setCurrentColor(QColor(0x12, 0x34, 0x56));
    settle();
    ASSERT_EQ(colourShown(swatch), QStringLiteral("#123456"));
    EXPECT_EQ(reader.nameChangesTo(swatch->accessibleName() + QStringLiteral(": #123456")), 1);
    NSColorPanel::Close();
    settle();
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

// ---- The search field says its text once ---------------------------------------

// Text typed into the search field, Tab leaves it and Shift+Tab comes back:
// the focus is told, once, and nothing of the text Qt chooses as the keys
// come (its text said a second time). Tab leaves it again: the reader is
// told nothing of the text let go (Orca: "Text unselected.").
TEST(SearchFieldText, IsSaidOnceOnComingBackAndNotToldUnselectedOnLeaving)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "main window", -1);
    ASSERT_NE(window, nullptr);
    QWidget* field = control(window, QStringLiteral("Search Moods"));
    ASSERT_NE(field, nullptr);
    for (int i = 0; i < 60 && QApplication::focusWidget() != field; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("rain"));
    settle();
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(field)->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->text(0, text->characterCount()), QStringLiteral("rain"));
    key(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), field);
    reader.forget();
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), field);
    ASSERT_EQ(text->text(0, text->characterCount()), QStringLiteral("rain"));
    const std::vector<QAccessible::Event> told = reader.toldOf(field);
    EXPECT_EQ(countOf(told, QAccessible::Focus), 1);
    EXPECT_EQ(countOf(told, QAccessible::TextSelectionChanged), 0);
    EXPECT_EQ(reader.focusTold(), QStringList { saidAsFocus(field) });
    reader.forget();
    key(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), field);
    EXPECT_EQ(reader.toldOf(field), std::vector<QAccessible::Event> {});
}

} // namespace ControlsHeard
