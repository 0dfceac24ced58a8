#pragma once

#include "core/glimwaver_core.h"
#include "engine_rig.h"
#include "scripted_asker.h"
#include "services/appearance.h"
#include "state/window_settings.h"
#include "undo/widgets/undo_window.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/instrument_page.h"
#include "windows/editor/shared_page.h"
#include "windows/editor/soundfile_page.h"

#include <QApplication>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

// The mood editor on the engine rig: the built-in moods, the core, and an
// editor made on demand, as the program makes it. play() starts mood 0.
namespace EditorTest {

// One wheel notch over w, toward (+1) or away from (-1) the user.
inline void notch(QWidget* w, int direction)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120 * direction), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// Turns a knob or slider with the wheel, as a user does, until read() gives
// target (at most 400 notches); one gesture, so one undo entry.
template <class Read>
void turnTo(QWidget* w, double target, Read read)
{
    for (int n = 0; n < 400 && read() != target; ++n)
        notch(w, (read() < target ? 1 : -1) * Appearance::mouseWheelSign);
}

class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorWindowSettings::settings = {};
        MainWindowSettings::settings.WindowDrag = true;
        core.engineStarted();
    }
    void TearDown() override { window.reset(); }

    void play(int mood = 0) { rig.play(mood); }

    // A new editor set up on the highlighted mood (-1: none).
    EditMoodsWindow& open(int highlighted = -1)
    {
        core.moods().setHighlightedRow(highlighted < 0 ? -1 : core.moods().rowInShownTheme(highlighted));
        window = std::make_unique<EditMoodsWindow>(core);
        window->Startup();
        return *window;
    }

    ScriptedAsker asker { [](const Question&) { return 1; } };
    EngineTest::Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
    std::unique_ptr<EditMoodsWindow> window;
};

} // namespace EditorTest
