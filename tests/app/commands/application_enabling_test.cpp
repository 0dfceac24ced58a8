/*
 * Runs EnableApplicationItems over a table of input states and checks which menu items it enables,
 * ticks or shows. Each case starts from a default State, lets its lambda set a few inputs, hands
 * the state to the pass with a new MenuItemTable, and compares the named items with what the case
 * expects. Both objects are built inside the loop, so no case sees what an earlier one set. Items
 * a case does not name go unchecked, so a new effect of the pass needs a row of its own.
 */
#include "app/commands/application_commands.h"
#include "app/commands/menu_item_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using State = ApplicationMenuState;

// What one item should show after the pass; an empty part means "left alone".
struct Expect {
    const char* item;
    std::optional<bool> enabled;
    std::optional<bool> checked;
    // Unlike the two parts above, an empty value here is not compared at all, so a row that leaves
    // it out says nothing about visibility. The fourth part of { "WindowMinimize", false, alone,
    // true } does demand that the pass showed the item.
    std::optional<bool> visible = std::nullopt;
};

struct Case {
    const char* name;
    // Gets a default State and changes only what the case is about; an empty body keeps "nothing
    // open, nothing on".
    std::function<void(State&)> inputs;
    std::vector<Expect> expected;
};

// Becomes an empty optional in a row. An empty optional is not equal to one holding false, so a
// row with this value fails even if the pass only wrote false.
constexpr std::nullopt_t alone = std::nullopt;

// The guarded items as the menu bar names them, written out here.
const char* const kGuarded[] = { "ControlsPreviousMood", "ControlsNextMood", "PicturesPreviousPicture",
    "PicturesNextPicture", "TimersPreviousTimerPicture", "TimersNextTimerPicture", "TimersPreviousTimerMood",
    "TimersNextTimerMood", "ControlsPause" };

// Makes one row for each of the nine guarded items, all with the same enabled value.
// guarded(false) demands nine disabled items; guarded(alone) demands that the pass wrote no
// enabled state for them. Their ticks must stay unwritten either way.
std::vector<Expect> guarded(std::optional<bool> enabled)
{
    std::vector<Expect> out;
    for (const char* item : kGuarded)
        out.push_back({ item, enabled, alone });
    return out;
}

// The application's pass, input by input: each case changes one or two
// inputs from "nothing open, nothing on" and names what the items show.
TEST(ApplicationEnablingTest, ItemsFollowTheInputsCaseByCase)
{
    const std::vector<Case> cases = {
        { "no front window", [](State&) {},
            { { "FileCloseWindow", false, alone }, { "WindowCycleForward", false, alone },
                { "WindowCycleBackward", false, alone }, { "WindowMinimize", false, alone, true },
                { "MoodAudioRecording", true, false } } },
        { "a front window", [](State& s) { s.frontWindow = true; },
            { { "FileCloseWindow", true, alone }, { "WindowCycleForward", true, alone },
                { "WindowCycleBackward", true, alone }, { "WindowMinimize", true, false, true } } },
        { "a minimised front window",
            [](State& s) {
                s.frontWindow = true;
                s.frontMinimised = true;
            },
            { { "WindowMinimize", true, true, true } } },
        { "typing: the guard holds the keys back", [](State& s) { s.typing = true; }, guarded(false) },
        { "typing, menu opened with the mouse",
            [](State& s) {
                // Typing alone gives guarded(false). With the mouse flag added the same items come
                // out as alone, so the mouse lifts the guard without the pass enabling them
                // itself.
                s.typing = true;
                s.mouseInMenu = true;
            },
            guarded(alone) },
        { "not typing", [](State&) {}, guarded(alone) },
        { "soundfiles and instruments on",
            [](State& s) {
                s.soundfilesOn = true;
                s.instrumentsOn = true;
            },
            { { "ControlsPlaySoundfiles", alone, true }, { "ControlsPlayInstruments", alone, true } } },
        { "muted, recording",
            [](State& s) {
                // ControlsPause is listed with both parts alone because neither input may reach
                // it, and without typing the guard does not write it either.
                s.muted = true;
                s.recording = true;
            },
            { { "ControlsMute", alone, true }, { "MoodAudioRecording", true, true },
                { "ControlsPause", alone, alone } } },
        { "picture switch on, picture window hidden", [](State& s) { s.showScene = true; },
            { { "SceneSceneWindow", alone, true }, { "WindowShowScene", alone, false } } },
        { "picture window shown, switch off", [](State& s) { s.pictureVisible = true; },
            { { "SceneSceneWindow", alone, false }, { "WindowShowScene", alone, true } } },
        { "timers, live resize, help tags, picture list",
            [](State& s) {
                s.moodTimerOn = true;
                s.sceneTimerOn = true;
                s.liveResize = true;
                s.helpTags = true;
                s.showSceneList = true;
            },
            { { "TimersMoodTimerOn", alone, true }, { "TimersSceneTimerOn", alone, true },
                { "WindowLiveResize", alone, true }, { "HelpHelpTags", alone, true },
                { "SceneShowSceneListWindow", alone, true } } },
        { "windows shown",
            [](State& s) {
                // Eight inputs stand against ten ticked items, since a window can have an entry in
                // two menus, as ControlsVolumes and WindowVolumes do.
                s.miniControllerVisible = true;
                s.volumesVisible = true;
                s.chimesVisible = true;
                s.colorsVisible = true;
                s.mainVisible = true;
                s.keyboardVisible = true;
                s.editorOpen = true;
                s.showRecordWindow = true;
            },
            { { "Controlsminicontrols", alone, true }, { "WindowPauseButtonWindow", alone, true },
                { "ControlsVolumes", alone, true }, { "WindowVolumes", alone, true },
                { "WindowShowChimes", alone, true }, { "WindowColors", alone, true },
                { "WindowGlimWaver", alone, true }, { "WindowPianoKeyboard", alone, true },
                { "WindowEdit", alone, true }, { "WindowRecordWindow", alone, true } } },
        { "window items unticked", [](State&) {},
            { { "WindowGlimWaver", alone, false }, { "WindowShowChimes", alone, false },
                { "Controlsminicontrols", alone, false }, { "ControlsMute", alone, false } } },
        // Items the pass never touches: the main window's and the captions.
        { "the main window's items are left alone",
            [](State& s) {
                // Both inputs are on so that the pass does its front window and typing work here,
                // and still writes nothing to these items.
                s.frontWindow = true;
                s.typing = true;
            },
            { { "FileShowCurrentMood", alone, alone }, { "FileSaveSelectedMoods", alone, alone },
                { "EditCut", alone, alone }, { "WindowZoom", alone, alone },
                { "ControlsShuffle", alone, alone } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State state;
        c.inputs(state);
        MenuItemTable items;
        EnableApplicationItems(state, items);
        for (const Expect& e : c.expected) {
            SCOPED_TRACE(e.item);
            // An item the pass never wrote must come back with empty parts; the rows made only of
            // alone depend on that.
            const MenuItemTable::State shown = items.state(QString::fromLatin1(e.item));
            EXPECT_EQ(shown.enabled, e.enabled);
            EXPECT_EQ(shown.checked, e.checked);
            if (e.visible) {
                EXPECT_EQ(shown.visible, e.visible);
            }
            // Holds for each listed item whatever the inputs: this pass must not set captions.
            EXPECT_FALSE(shown.text.has_value());
        }
    }
}

} // namespace
