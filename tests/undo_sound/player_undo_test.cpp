/*
 * Checks that player commands can be undone and redone as entries on a window's history. A command
 * runs first and returns what it changed; wrap makes an action of that result and sends it through
 * Modified, and the window records it with its name and save flags. The tests replay through the
 * window's own undo and redo actions and compare the stored levels, the engine's playing volume
 * and the menu text.
 */
#include "core/glimwaver_core.h"
#include "engine/mood_sound.h"
#include "engine/volume_control.h"
#include "engine_rig.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "scripted_asker.h"
#include "undo/player/player_undo.h"
#include "undo/undo_stack.h"
#include "undo/widgets/undo_window.h"

#include <gtest/gtest.h>

using EngineTest::Rig;

namespace {

// A window that records the player's commands as its entries, as the main
// window does.
class PlayerWindow : public UndoWindow {
public:
    explicit PlayerWindow(PlayerState& player)
        : undo(player, this)
    {
        // The cast holds only while PlayerUndo sends nothing but PlayerCommandAction. The name and
        // the save flags travel in the action, so one connection serves the different commands.
        connect(&undo, &PlayerUndo::Modified, this, [this](const UndoableActionPtr& a) {
            const auto* entry = static_cast<const PlayerCommandAction*>(a.get());
            uMgr()->MakeUndo2(a, entry->what, entry->saves);
        });
    }
    PlayerUndo undo;
};

class PlayerUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core.engineStarted();
        rig.play(0);
    }
    void TearDown() override { EXPECT_TRUE(rig.reported.isEmpty()); }

    static std::vector<double> column(int c)
    {
        std::vector<double> levels;
        for (int m = 0; m < Mood::Set.rows(); ++m)
            levels.push_back(Mood::Set(m, c));
        return levels;
    }

    ScriptedAsker asker { [](const Question&) { return 1; } };
    Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    // Declaration order matters: soundOn uses the rig and the core's engine, so it is built after
    // them and destroyed before them.
    EngineTest::SoundOn soundOn { rig, core.engine() };
};

// Undo takes back what the command changed (every mood's own level, not the
// level one slider showed), redo makes the change again, and both leave the
// Edit menu's text as it was.
TEST_F(PlayerUndoTest, AnEntryUndoesAndRedoesTheCommandItWraps)
{
    PlayerWindow window(core.player());
    PlayerState& player = core.player();
    player.setVolumesChangeAll(true);
    // Each mood gets its own level, 20, 21, 22 and so on, so an undo that wrote one level to all
    // moods would be noticed.
    for (int m = 0; m < Mood::Set.rows(); ++m)
        Mood::Set(m, InstrumentsVolume) = 20 + m;
    const std::vector<double> before = column(InstrumentsVolume);

    // setLevel runs as the argument, so the moods are already at 80 when wrap gets the result to
    // record.
    window.undo.wrap(player.setLevel(1, 80), QStringLiteral("Instrument Volume"), QStringLiteral("Slider"),
        UndoStack::kSaveMoods);
    ASSERT_EQ(window.uMgr()->undoMenuText(), "Undo Instrument Volume Slider");
    const std::vector<double> after = column(InstrumentsVolume);
    ASSERT_EQ(after, std::vector<double>(after.size(), 80.0));

    // The second round shows that an entry can be replayed again and isn't used up by its first
    // undo and redo.
    for (int round = 0; round < 2; ++round) {
        window.EditUndoAction();
        EXPECT_EQ(column(InstrumentsVolume), before);
        EXPECT_EQ(
            core.engine().play.InstrumentVol, static_cast<int>(before.at(static_cast<size_t>(Mood::Num))));
        EXPECT_EQ(window.uMgr()->redoMenuText(), "Redo Instrument Volume Slider");
        window.EditRedoAction();
        EXPECT_EQ(column(InstrumentsVolume), after);
        EXPECT_EQ(core.engine().play.InstrumentVol, 80);
        EXPECT_EQ(window.uMgr()->undoMenuText(), "Undo Instrument Volume Slider");
    }
    player.setVolumesChangeAll(false);

    // Play and pause, and a mute.
    window.undo.wrap(player.togglePause(), QStringLiteral("Pause Mood"), QStringLiteral("Button"),
        UndoStack::kSavePrefs);
    window.undo.wrap(
        player.setMuted(0, true), QStringLiteral("Mute"), QStringLiteral("Button"), UndoStack::kSaveMoods);
    EXPECT_FALSE(player.playing());
    // Newest first: the mute goes, then the pause. The two redos bring them back in the order they
    // were made.
    window.EditUndoAction();
    EXPECT_FALSE(player.muted(0));
    window.EditUndoAction();
    EXPECT_TRUE(player.playing());
    window.EditRedoAction();
    window.EditRedoAction();
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(player.muted(0));
}

// A command that changed nothing leaves no entry.
TEST_F(PlayerUndoTest, NoChangeNoEntry)
{
    PlayerWindow window(core.player());
    window.undo.wrap(core.player().setLevel(7, 10), QStringLiteral("Level"), QStringLiteral("Slider"),
        UndoStack::kSaveMoods);
    window.undo.wrap(PlayChange { true, true }, QStringLiteral("Pause"), QStringLiteral("Button"),
        UndoStack::kSavePrefs);
    EXPECT_FALSE(window.uMgr()->HasUndo());
}

} // namespace
