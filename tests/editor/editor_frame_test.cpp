/*
 * Checks the mood editor's window as a whole: its size and scroll ranges, its page bar, its title,
 * the mood it follows, what it shows of stored values, and how it closes. A test usually prepares
 * the shared state first (the mood table through Mood::Set, the window settings through ES), then
 * calls open(), because the editor takes both up as it is made and started. It then acts through
 * the widgets or the core and compares the controls, the settings and the undo history. Settings
 * and moods are global, so cases that share one test set their own values before opening another
 * editor.
 */
#include "editor_fixture.h"

#include "controls/drawn/button_canvas.h"
#include "controls/widgets/list_button.h"
#include "controls/widgets/text_canvas.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "services/desktop/window_stacking.h"
#include "services/system_info.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"

#include <QAccessible>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <limits>

using EditorTest::Fixture;

namespace {

namespace ES = EditorWindowSettings;

using EditorFrame = Fixture;

// The title as the window system shows it (without the modified mark's place).
QString shownTitle(const QWidget& w)
{
    // windowTitle() gives back a copy with Qt's "[*]" placeholder still in it, so removing the
    // mark here leaves the window's own title alone.
    return w.windowTitle().remove(QStringLiteral("[*]"));
}

// The window's content (its area below the menu bar and page toolbar) is
// what the stored size and the scroll ranges are about.
void resizeContent(EditMoodsWindow& w, int width, int height)
{
    // The bars' height is added because resize() takes the whole window: content of 300 x 400
    // needs a window 400 + barsHeight() high. The events are processed so that layout and scroll
    // bars have settled before the caller reads them.
    w.resize(width, height + w.barsHeight());
    QCoreApplication::processEvents();
}

// Each maximum is the part of the 505 x 535 design that does not fit, and each page step is half
// the visible length, rounded down. At 300 x 400 that gives 505 - 300 = 205 and 300 / 2 = 150
// across, 535 - 400 = 135 and 400 / 2 = 200 down.
TEST_F(EditorFrame, ScrollRangesAndPageStepsFollowTheContentSize)
{
    struct Case {
        int width, height;
        int hMax, hPage, vMax, vPage;
    };
    const Case cases[] = {
        { 505, 535, 0, 252, 0, 267 },
        { 300, 400, 205, 150, 135, 200 },
        { 505, 335, 0, 252, 200, 167 },
        { 160, 135, 345, 80, 400, 67 },
    };
    EditMoodsWindow& w = open();
    // One window goes through all the sizes in turn, so the ranges must also shrink again: across,
    // the maximum goes from 205 back to 0 when the third case restores the full width.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        resizeContent(w, c.width, c.height);
        EXPECT_EQ(w.contentArea()->size(), QSize(c.width, c.height));
        EXPECT_EQ(w.ScrollBarHoriz->maximum(), c.hMax);
        EXPECT_EQ(w.ScrollBarHoriz->pageStep(), c.hPage);
        EXPECT_EQ(w.ScrollBarHoriz->singleStep(), 1);
        EXPECT_EQ(w.ScrollBarVert->maximum(), c.vMax);
        EXPECT_EQ(w.ScrollBarVert->pageStep(), c.vPage);
        EXPECT_EQ(w.ScrollBarVert->singleStep(), 20);
        // The settings follow while the window is open, without waiting for it to close, and they
        // hold the content's height without the bars.
        EXPECT_EQ(ES::EditWindowWidth, c.width);
        EXPECT_EQ(ES::EditWindowHeight, c.height);
    }
    // Never larger than the design, never smaller than 160 x 135.
    EXPECT_EQ(w.maximumSize(), QSize(505, 535 + w.barsHeight()));
    EXPECT_EQ(w.minimumSize(), QSize(160, 135 + w.barsHeight()));
}

// Opening limits each stored value by itself, and the offsets by the size already limited. In the
// third case page 7 becomes 2, the last page, and offsets of 5000 become 205 and 135, the ends of
// the ranges at 300 x 400. In the second the size grows to 160 x 135, where 10 and 20 are within
// range and stay.
TEST_F(EditorFrame, StoredSizePageAndOffsetsAreLimitedWhenTheEditorOpens)
{
    struct Case {
        int width, height, page, horiz, vert;
        QSize size;
        int shownPage, shownHoriz, shownVert;
    };
    const Case cases[] = {
        { 9999, 9999, 0, 0, 0, { 505, 535 }, 0, 0, 0 },
        { 100, 100, 2, 10, 20, { 160, 135 }, 2, 10, 20 },
        { 300, 400, 7, 5000, 5000, { 300, 400 }, 2, 205, 135 },
        { 300, 400, -3, -5, 100, { 300, 400 }, 0, 0, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " page " << c.page);
        // Cleared first so that nothing an earlier case left in the settings reaches this one; the
        // values under test must be in place before open().
        ES::settings = {};
        ES::EditWindowWidth = c.width;
        ES::EditWindowHeight = c.height;
        ES::EditPageNumber = c.page;
        ES::EditScrollHoriz = c.horiz;
        ES::EditScrollVert = c.vert;
        EditMoodsWindow& w = open();
        EXPECT_EQ(w.contentArea()->size(), c.size);
        EXPECT_EQ(w.PagePanel1->currentIndex(), c.shownPage);
        // The limited page is written back to the settings as well, and so are the two offsets
        // below, so a bad stored value does not outlive the opening.
        EXPECT_EQ(ES::EditPageNumber, c.shownPage);
        EXPECT_TRUE(w.EditToolbarItem[size_t(c.shownPage)]->IsSelected());
        EXPECT_EQ(w.ScrollBarHoriz->value(), c.shownHoriz);
        EXPECT_EQ(w.ScrollBarVert->value(), c.shownVert);
        EXPECT_EQ(ES::EditScrollHoriz, c.shownHoriz);
        EXPECT_EQ(ES::EditScrollVert, c.shownVert);
        // Scrolling is done by moving the panel: an offset of 205 across puts its left edge at
        // -205 in the content area.
        EXPECT_EQ(w.PagePanel1->pos(), QPoint(-c.shownHoriz, -c.shownVert));
        // open() constructs the next editor before the assignment to window destroys this one, so
        // for a moment both exist. Closing this one first keeps it from taking part in the next
        // case.
        w.close();
    }
}

TEST_F(EditorFrame, ScrollingMovesEveryPageControlWithThePanel)
{
    EditMoodsWindow& w = open();
    resizeContent(w, 300, 400);
    // Measured against the content area, which stays put. Against the page the knob's position
    // would be the same before and after scrolling, and the check below would show nothing.
    const QPoint knobBefore = w.instrumentPage->InstVolKnob[0]->mapTo(w.contentArea(), QPoint());
    w.ScrollBarVert->setValue(100);
    EXPECT_EQ(w.PagePanel1->y(), -100);
    EXPECT_EQ(ES::EditScrollVert, 100);
    EXPECT_EQ(
        w.instrumentPage->InstVolKnob[0]->mapTo(w.contentArea(), QPoint()), knobBefore - QPoint(0, 100));
    // A wheel step beyond the end leaves the page at the end.
    for (int n = 0; n < 20; ++n)
        EditorTest::notch(&w, 1);
    // At this height the end is 535 - 400 = 135, just 35 past the 100 set above, so twenty notches
    // toward the user are meant to run well beyond it.
    EXPECT_EQ(w.ScrollBarVert->value(), w.ScrollBarVert->maximum());
}

// Made as small as it goes (by its corner), the editor still says which
// page is open: whichever page is chosen (from the bar, or the list of the
// pages it cannot show), its button stays on the page bar, shown chosen. The
// square between the two scroll bars is drawn plain, in the window's
// background, wherever the page lies under it.
TEST_F(EditorFrame, AtItsSmallestTheEditorShowsItsOpenPageAndAPlainScrollCorner)
{
    // The chosen look the program has on every Linux.
    const bool selectedLook = GlobalMethods::IsOSok;
    GlobalMethods::IsOSok = true;
    EditMoodsWindow& w = open();
    resizeContent(w, 160, 135);
    QToolBar* bar = w.toolbar;
    QWidget* content = w.contentArea();
    const QColor background = w.palette().color(QPalette::Window);
    // The editor opens on page 0, so starting with 2 makes every trigger a real change of page,
    // and page 0 is tested by coming back to it.
    for (int page : { 2, 1, 0 }) {
        SCOPED_TRACE(page);
        w.EditToolbarItem[size_t(page)]->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(w.PagePanel1->currentIndex(), page);
        // A toolbar makes its own widget for an action, and that widget is what the user sees. The
        // cast gives null if there is none or it is no tool button, hence the assertion before it
        // is used.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(w.EditToolbarItem[size_t(page)]));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        // Being visible is not enough, since a button can be partly cut off: its whole rectangle
        // has to lie within the bar.
        EXPECT_TRUE(bar->rect().contains(button->geometry()));
        EXPECT_TRUE(button->isChecked());
        // Its caption drawn whole: all its words, in order (broken between
        // them where it must be), and as wide and as high on the button as
        // the same lines drawn freely in the button's font.
        EXPECT_EQ(button->text().simplified(), w.EditToolbarItem[size_t(page)]->text());
        // The grab includes the button's face. inkSize() takes the commonest colour as the ground
        // and counts only pixels more than 96 lightness levels away from it, so light shading of
        // the face does not add to the size of the text.
        const QSize drawn = EditorTest::inkSize(button->grab().toImage());
        const QSize whole = EditorTest::inkSize(EditorTest::drawnFreely(button->text(), button->font()));
        // One pixel either way is allowed, as the same glyphs may be smoothed differently when
        // they start at another position.
        EXPECT_NEAR(drawn.width(), whole.width(), 1) << button->text().toStdString();
        EXPECT_NEAR(drawn.height(), whole.height(), 1) << button->text().toStdString();
        // Tries the start, the middle and the end of both ranges, so that different parts of the
        // page come to lie under the corner. At this size the middle is int(345 * 0.5) = 172
        // across and 200 down.
        for (const double at : { 0.0, 0.5, 1.0 }) {
            w.ScrollBarHoriz->setValue(int(w.ScrollBarHoriz->maximum() * at));
            w.ScrollBarVert->setValue(int(w.ScrollBarVert->maximum() * at));
            // The part of the square neither bar covers.
            const QImage corner
                = content->grab(QRect(content->width() - 11, content->height() - 15, 11, 15)).toImage();
            int plain = 0;
            for (int y = 0; y < corner.height(); ++y)
                for (int x = 0; x < corner.width(); ++x)
                    plain += corner.pixelColor(x, y) == background ? 1 : 0;
            // Matching pixels are counted so that a failure gives one message with the number that
            // match, out of 165, and not one message for each pixel.
            EXPECT_EQ(plain, 11 * 15) << "scrolled to " << at;
        }
    }
    GlobalMethods::IsOSok = selectedLook;
}

TEST_F(EditorFrame, TheTitleNamesTheEditedAndThePlayingMood)
{
    play(0);
    // With no row highlighted the editor opens on the playing mood. The title takes the joined
    // form "Edit / Play" when the edited and the playing mood are the same, and names both when
    // they differ.
    EXPECT_EQ(shownTitle(open()), "Edit / Play: " + Mood::Name.at(0));
    window->close();
    EditMoodsWindow& w = open(3);
    EXPECT_EQ(w.EditMoodNum, 3);
    EXPECT_EQ(shownTitle(w), "Edit: " + Mood::Name.at(3) + " / Play: " + Mood::Name.at(0));
    // Once the edited mood plays only the title changes.
    core.moods().setCurrentMood(3);
    EXPECT_EQ(shownTitle(w), "Edit / Play: " + Mood::Name.at(3));
    // A change of the playing mood is no edit, so it must leave no undo entry.
    EXPECT_FALSE(w.uMgr()->HasUndo());
}

TEST_F(EditorFrame, TheEditedMoodFollowsTheListHighlightAndTheTitleARename)
{
    // The moods list reports its highlighted row to the core; the editor
    // follows the core, whoever set the row.
    play(0);
    EditMoodsWindow& w = open(2);
    ASSERT_EQ(w.EditMoodNum, 2);
    MoodStore& moods = core.moods();
    // The store is given a row, not a mood number, and the row depends on the theme shown, so the
    // mood is converted first.
    const auto highlight = [&moods](int mood) { moods.setHighlightedRow(moods.rowInShownTheme(mood)); };
    // The windows that follow the editor read the edited mood from the core.
    std::vector<int> reported;
    // Each report is appended, so comparing the whole vector checks how many came as well as which
    // mood: one for the highlight of 5, and no more for the cleared highlight or after closing.
    QObject::connect(&core.editing(), &MoodEditing::editedMoodChanged, &w,
        [&reported](int mood) { reported.push_back(mood); });

    highlight(5);
    EXPECT_EQ(w.EditMoodNum, 5);
    EXPECT_EQ(core.editing().editedMood(), 5);
    EXPECT_EQ(reported, std::vector<int> { 5 });
    EXPECT_EQ(shownTitle(w), "Edit: " + Mood::Name.at(5) + " / Play: " + Mood::Name.at(0));
    EXPECT_FALSE(w.uMgr()->HasUndo());
    // No highlight leaves the edited mood as it is.
    moods.setHighlightedRow(-1);
    EXPECT_EQ(w.EditMoodNum, 5);
    EXPECT_EQ(reported, std::vector<int> { 5 });

    // Mood 5 is the edited one and mood 0 the playing one, so the two renames test each half of
    // the title in turn.
    core.moods().renameMood(5, QStringLiteral("Dusk Rain"));
    EXPECT_EQ(shownTitle(w), "Edit: Dusk Rain / Play: " + Mood::Name.at(0));
    core.moods().renameMood(0, QStringLiteral("Night Bells"));
    EXPECT_EQ(shownTitle(w), "Edit: Dusk Rain / Play: Night Bells");

    // A closed editor follows nothing.
    w.close();
    highlight(1);
    // The closed editor keeps its last number, while the core gives -1 for no edited mood. The
    // vector checked below shows that closing sent no report of that -1.
    EXPECT_EQ(w.EditMoodNum, 5);
    EXPECT_EQ(core.editing().editedMood(), -1);
    EXPECT_EQ(reported, std::vector<int> { 5 });
}

TEST_F(EditorFrame, LoadingAndFollowingTheHighlightRecordNothing)
{
    play(0);
    EditMoodsWindow& w = open();
    EXPECT_FALSE(w.uMgr()->HasUndo());
    // Loading sets many controls at once. If those settings were recorded like a user's, Undo
    // would step back through the loading.
    w.InitMoodControls(5);
    EXPECT_EQ(w.EditMoodNum, 5);
    EXPECT_FALSE(w.uMgr()->HasUndo());
    EXPECT_EQ(w.uMgr()->undoMenuText(), "Can't Undo");
    // The same mood again loads nothing; after ResetControls it loads again.
    const int shown = w.instrumentPage->OctaveRangeSuperSlider[0]->value();
    // Picks a value that differs from the one shown (3 if the slider shows 2, otherwise 2), as the
    // test could not tell a reload from no reload if they were equal.
    const int stored = shown == 2 ? 3 : 2;
    // Written straight into the mood table and not through a control, so the slider still shows
    // the old value until the mood is loaded again.
    Mood::Set(5, MoodColumn::OctaveRange) = stored;
    w.InitMoodControls(5);
    EXPECT_EQ(w.instrumentPage->OctaveRangeSuperSlider[0]->value(), shown);
    w.ResetControls();
    w.InitMoodControls(5);
    EXPECT_EQ(w.instrumentPage->OctaveRangeSuperSlider[0]->value(), stored);
}

// What the controls show of a mood's stored values, bad ones included: each
// is limited before any conversion to a whole number.
TEST_F(EditorFrame, StoredValuesAreLimitedWhenTheyAreLoaded)
{
    // NaN and 1e64 have no int value, and converting them is undefined in C++, so limiting after
    // the conversion would be too late. The cases below expect NaN to end at the lowest value.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int column;
        double stored;
        // Each case brings its own reader, because menus, sliders and knobs give their values
        // through different calls.
        std::function<int(EditMoodsWindow&)> shown;
        int expected;
    };
    // The program menu counts from 0, so its readers add 1: a stored 200 is limited to 128, which
    // is entry 127, and the group menu then shows 127 / 8 = 15. A stored 2.6 becomes 3 on the
    // notes slider but 2 for the volume variation, where int() in the reader drops any fraction.
    const Case cases[] = {
        { "program 0", MoodColumn::Instrument, 0,
            [](EditMoodsWindow& w) { return w.instrumentPage->InstSelectButton[0]->MenuValue() + 1; }, 1 },
        { "program 200", MoodColumn::Instrument, 200,
            [](EditMoodsWindow& w) { return w.instrumentPage->InstSelectButton[0]->MenuValue() + 1; }, 128 },
        { "program 200 group", MoodColumn::Instrument, 200,
            [](EditMoodsWindow& w) { return w.instrumentPage->InstGroupButton[0]->MenuValue(); }, 15 },
        { "program NaN", MoodColumn::Instrument, nan,
            [](EditMoodsWindow& w) { return w.instrumentPage->InstSelectButton[0]->MenuValue() + 1; }, 1 },
        { "octave range 12", MoodColumn::OctaveRange, 12,
            [](EditMoodsWindow& w) { return w.instrumentPage->OctaveRangeSuperSlider[0]->value(); }, 8 },
        { "octave range NaN", MoodColumn::OctaveRange, nan,
            [](EditMoodsWindow& w) { return w.instrumentPage->OctaveRangeSuperSlider[0]->value(); }, 1 },
        { "max notes 2.6", MoodColumn::MaxNotes, 2.6,
            [](EditMoodsWindow& w) { return w.instrumentPage->MaxNotesSuperSlider[0]->value(); }, 3 },
        { "max notes 1e64", MoodColumn::MaxNotes, 1e64,
            [](EditMoodsWindow& w) { return w.instrumentPage->MaxNotesSuperSlider[0]->value(); }, 16 },
        { "volume variation 2.6", MoodColumn::VolumeVariation, 2.6,
            [](EditMoodsWindow& w) { return int(w.instrumentPage->VolVarKnob[0]->Value()); }, 2 },
        { "volume 1e64", MoodColumn::RelativeVolume, 1e64,
            [](EditMoodsWindow& w) { return int(w.instrumentPage->InstVolKnob[0]->Value()); }, 100 },
        { "sustain 0", MoodColumn::NoteTime, 0,
            [](EditMoodsWindow& w) { return w.instrumentPage->NotePlay[0]->MenuValue(); }, 0 },
        { "sustain NaN", MoodColumn::NoteTime, nan,
            [](EditMoodsWindow& w) { return w.instrumentPage->NotePlay[0]->MenuValue(); }, 0 },
        { "timing method 9", MoodColumn::TimingMethod, 9,
            [](EditMoodsWindow& w) { return w.instrumentPage->TimingSelectMethodButton[0]->MenuValue(); },
            3 },
        { "note method -4", MoodColumn::NoteMethod, -4,
            [](EditMoodsWindow& w) { return w.instrumentPage->NoteSelectMethodButton[0]->MenuValue(); }, 0 },
        { "pattern 1e64", MoodColumn::NotePattern, 1e64,
            [](EditMoodsWindow& w) { return w.instrumentPage->notePatternSelectButton[0]->MenuValue(); },
            int(Mood::notePatternName.size()) - 1 },
    };
    play(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineTest::resetState(rig.reported);
        // Stored before open(), since the load at opening is what is tested. The plain column
        // number belongs to the first instrument, which is why the readers look at index 0.
        Mood::Set(4, c.column) = c.stored;
        EditMoodsWindow& w = open(4);
        EXPECT_EQ(c.shown(w), c.expected);
        EXPECT_FALSE(w.uMgr()->HasUndo());
        w.close();
    }
}

// The sign of a stored volume carries the mute: -40 is a muted instrument. Zero is the edge case
// and counts as not muted, so its knob stays enabled.
TEST_F(EditorFrame, AMutedVolumeShowsTheMuteOffAndTheKnobDisabled)
{
    // The three instruments have neighbouring columns, so + 1 is the second instrument, shown by
    // the controls with index 1.
    Mood::Set(2, MoodColumn::RelativeVolume + 1) = -40;
    Mood::Set(2, MoodColumn::RelativeVolume + 2) = 0;
    EditMoodsWindow& w = open(2);
    EXPECT_FALSE(w.instrumentPage->InstMuteButton[1]->Value());
    EXPECT_FALSE(w.instrumentPage->InstVolKnob[1]->isEnabled());
    // The knob holds the negative value as stored, so opening a muted mood does not lose its
    // level.
    EXPECT_EQ(w.instrumentPage->InstVolKnob[1]->Value(), -40);
    EXPECT_TRUE(w.instrumentPage->InstMuteButton[2]->Value());
    EXPECT_TRUE(w.instrumentPage->InstVolKnob[2]->isEnabled());
    EXPECT_EQ(w.instrumentPage->InstVolKnob[2]->Value(), 0);
}

// A hand-copied sample of the designed places (window coordinates at scroll
// offset 0) and captions, one or two per family.
TEST_F(EditorFrame, ControlsStandAtTheirDesignedPlaces)
{
    struct Case {
        const char* family;
        int index;
        QRect place;
    };
    // An index of -1 asks for a control that stands alone. Controls made once per instrument
    // repeat every 160 pixels: InstLabel(1) is at x = 170, so the first is at 10 and the third at
    // 330. UseBPMbutton and TimingModeLabel are not such families; both UseBPMbutton cases lie in
    // the middle column, 40 pixels apart.
    const Case cases[] = {
        { "InstSelectBackground", -1, { 0, 0, 490, 520 } },
        { "InstLabel", 1, { 170, 5, 150, 19 } },
        { "BackInstGroupButtonCanvas", 0, { 8, 30, 14, 14 } },
        { "ForwardInstGroupButtonCanvas", 2, { 468, 30, 14, 14 } },
        { "InstGroupButton", 1, { 183, 30, 124, 14 } },
        { "InstSelectButton", 2, { 343, 50, 124, 14 } },
        { "InstVolKnob", 1, { 171, 80, 41, 50 } },
        { "InstPanKnob", 2, { 387, 81, 36, 48 } },
        { "VolVarKnob", 1, { 279, 80, 41, 50 } },
        { "InstMuteButton", 0, { 51, 79, 10, 10 } },
        { "TimingModeLabel", 0, { 170, 145, 30, 15 } },
        { "UseBPMbutton", 0, { 205, 145, 40, 15 } },
        { "UseBPMbutton", 1, { 245, 145, 40, 15 } },
        { "NoteTimeSuperSlider", 2, { 330, 165, 150, 30 } },
        { "NotePlay", 2, { 329, 200, 50, 14 } },
        { "NotePauseText", 1, { 221, 216, 100, 14 } },
        { "TimingSelectMethodButton", 0, { 10, 236, 110, 14 } },
        { "TimingMethodLabel", 2, { 440, 235, 40, 14 } },
        { "TimeVarSuperSlider", 0, { 11, 255, 150, 30 } },
        { "MaxNotesSuperSlider", 1, { 170, 295, 150, 30 } },
        { "NoteSelectMethodButton", 2, { 330, 332, 110, 14 } },
        { "SelectMethodLabel", 0, { 120, 332, 40, 14 } },
        { "notePatternSelectButton", 1, { 170, 348, 150, 14 } },
        { "OctaveRangeSuperSlider", 2, { 408, 367, 72, 30 } },
        { "VolSwellPeriodSuperSlider", 0, { 88, 410, 72, 30 } },
        { "ModDepthSuperSlider", 1, { 170, 445, 72, 30 } },
        { "PitchBendPeriodSuperSlider", 2, { 408, 480, 72, 30 } },
    };
    EditMoodsWindow& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << "(" << c.index << ")");
        QWidget* control = w.control(QString::fromLatin1(c.family), c.index);
        ASSERT_NE(control, nullptr);
        // Mapped to the panel, which itself moves when the page scrolls, so the places hold at
        // whatever offset the editor opened.
        EXPECT_EQ(QRect(control->mapTo(w.PagePanel1, QPoint()), control->size()), c.place);
    }
    // The sample above would miss a control added or dropped elsewhere, but this count does not.
    // Only direct children are counted, so widgets inside a control do not matter; adding a
    // control to the page means changing the number.
    EXPECT_EQ(w.PagePanel1->widget(0)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 98);
    EXPECT_EQ(w.instrumentPage->TimingModeLabel[0]->text(), "Note");
    EXPECT_EQ(w.instrumentPage->TimingModeLabel[1]->text(), "Time");
    EXPECT_EQ(w.instrumentPage->TimingMethodLabel[1]->text(), " Timing");
    EXPECT_EQ(w.instrumentPage->SelectMethodLabel[2]->text(), " Notes");
    EXPECT_EQ(w.instrumentPage->InstPanKnob[0]->Caption(), "L      R");
    EXPECT_EQ(w.instrumentPage->TimeVarSuperSlider[0]->model().Label, "Timing Variation %");
    EXPECT_EQ(w.instrumentPage->MaxNotesSuperSlider[2]->model().Label, "Number of Notes (max)");
    EXPECT_EQ(w.instrumentPage->ModDepthSuperSlider[0]->model().Label, "Modulation %");
    EXPECT_EQ(w.instrumentPage->PitchBendPeriodSuperSlider[1]->model().Label, "Bend Period sec");
    EXPECT_EQ(w.instrumentPage->NotePlay[0]->toolTip(), "Play multiplier (click to change)");
    EXPECT_EQ(w.EditToolbarItem[2]->toolTip(), "Select and manage soundfiles");
}

TEST_F(EditorFrame, TheToolbarSwitchesPagesAndUndoBringsThePageForward)
{
    play(0);
    EditMoodsWindow& w = open();
    ASSERT_EQ(w.PagePanel1->currentIndex(), 0);
    w.EditToolbarItem[2]->trigger();
    EXPECT_EQ(w.PagePanel1->currentIndex(), 2);
    EXPECT_EQ(ES::EditPageNumber, 2);
    EXPECT_TRUE(w.EditToolbarItem[2]->IsSelected());
    EXPECT_FALSE(w.EditToolbarItem[0]->IsSelected());
    // The item of the page shown changes nothing.
    w.EditToolbarItem[2]->trigger();
    EXPECT_EQ(w.PagePanel1->currentIndex(), 2);
    EXPECT_TRUE(w.EditToolbarItem[2]->IsSelected());

    // A change on page 0, then page 2 again: Undo shows page 0 first.
    w.ChangePanels(0);
    // Undo needs an entry that belongs to page 0. turnTo() sends wheel notches until the knob
    // reads 80, which leaves a single entry, so the one Undo below takes the whole turn back.
    EditorTest::turnTo(
        w.instrumentPage->VolVarKnob[1], 80, [&] { return w.instrumentPage->VolVarKnob[1]->Value(); });
    w.EditToolbarItem[2]->trigger();
    w.EditUndoAction();
    EXPECT_EQ(w.PagePanel1->currentIndex(), 0);
    // The marks on the page bar have to follow a page change made by Undo just as they follow a
    // click.
    EXPECT_TRUE(w.EditToolbarItem[0]->IsSelected());
    EXPECT_FALSE(w.EditToolbarItem[2]->IsSelected());
}

TEST_F(EditorFrame, EscapeClosesAndTheOpenStateIsKeptOnlyAtAQuit)
{
    EditMoodsWindow& w = open();
    EXPECT_TRUE(core.editing().editorOpen());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(core.editing().editorOpen());
    // An ordinary close stores false here; the second half of the test shows the same close
    // storing true while the program is quitting.
    EXPECT_FALSE(ES::ShowEditMoodsWindow);

    // The hook is shared by the whole process, so it is taken by reference to be replaced, and its
    // old function is copied to be put back after the close.
    auto& quitting = UndoTools::hooks().quitting;
    const auto before = quitting;
    quitting = [] { return true; };
    open().close();
    quitting = before;
    EXPECT_TRUE(ES::ShowEditMoodsWindow);
}

// Names begin with the instrument's number counted from 1, so index 1 reads "Instrument 2". A
// pop-up button's name ends with its present caption, which the cases take from the control itself
// so that they do not depend on the mood loaded.
TEST_F(EditorFrame, ControlsReadToScreenReadersWithNameValueAndRole)
{
    EditMoodsWindow& w = open();
    struct Case {
        QWidget* control;
        QAccessible::Role role;
        QString name;
    };
    // A pop-up button is heard with the entry it shows.
    const Case cases[] = {
        // Knobs and sliders read as spin boxes, whose text is their value.
        { w.instrumentPage->InstVolKnob[1], QAccessible::SpinBox, QStringLiteral("Instrument 2 Rel Vol") },
        { w.instrumentPage->OctaveSuperSlider[0], QAccessible::SpinBox,
            QStringLiteral("Instrument 1 Base Octave") },
        { w.instrumentPage->InstSelectButton[2], QAccessible::ComboBox,
            QStringLiteral("Instrument 3 Instrument: ") + w.instrumentPage->InstSelectButton[2]->Caption() },
        { w.instrumentPage->NotePlay[0], QAccessible::ComboBox,
            QStringLiteral("Instrument 1 Note Multiplier: ") + w.instrumentPage->NotePlay[0]->Caption() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Qt owns the interface and keeps it in its own cache, so it must not be deleted here.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_FALSE(a->text(QAccessible::Value).isEmpty());
    }
    QAccessibleInterface* knob = QAccessible::queryAccessibleInterface(w.instrumentPage->InstVolKnob[0]);
    // The range told to a screen reader is the drawn one, up to 200, although the knob's own value
    // is limited to 100, as the "volume 1e64" case above shows.
    ASSERT_NE(knob->valueInterface(), nullptr);
    // The knob draws 0 to 200 %.
    EXPECT_EQ(knob->valueInterface()->maximumValue().toDouble(), 200);
    QAccessibleInterface* mute = QAccessible::queryAccessibleInterface(w.instrumentPage->InstMuteButton[0]);
    ASSERT_NE(mute, nullptr);
    EXPECT_TRUE(mute->state().checkable);
}

} // namespace

// "Create Custom Mood..." chosen in the editor opens the sheet over the
// editor, not over the main window: the sheet goes over the front window,
// and the editor, where the command was chosen, is in front when it is asked.
TEST_F(EditorFrame, CreateCustomMoodOpensItsSheetOverTheEditor)
{
    // The window order is followed from the start, as in the program.
    GlobalMethods::WindowRegistry::instance();
    // A plain widget serves as the main window. It is shown and made active first, so that there
    // is another window which could wrongly be found in front.
    QWidget mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    EditMoodsWindow& w = open();
    // Activation comes from the window system some time after the window is shown. Without this
    // wait the first window could still count as the front one when the command runs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QWidget* over = nullptr;
    // The front window is noted inside the handler, at the moment the sheet is asked for. Signal
    // and receiver are on one thread, so the handler has run by the time MenuAction() returns.
    QObject::connect(&core.moods(), &MoodStore::moodCreationAsked, &w,
        [&over] { over = GlobalMethods::FrontWindow(); });
    // This target refuses each command it is given, so the true expected from the editor's
    // MenuAction() below cannot be this target's answer.
    struct : MenuCommandTarget {
        bool MenuAction(const QString&, int) override { return false; }
        void EnableMenuItems(MenuItemStates&) override { }
    } mainList;
    w.passCommandsTo(&mainList);
    ASSERT_TRUE(w.HasMenuHandler(QStringLiteral("MoodCreateaMood")));
    EXPECT_TRUE(w.MenuAction(QStringLiteral("MoodCreateaMood"), -1));
    EXPECT_EQ(over, &w);
}
