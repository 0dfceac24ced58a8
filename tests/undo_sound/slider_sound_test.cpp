/*
 * Follows a volume change from a slider drag to the rendered sound and back through undo and redo.
 * The slider sends its action to the window's history and its value to the core, which sets the
 * level the rig then renders. Loudness is measured at the start, after the drag and after the
 * undo, because a level that reads right doesn't prove that the sound changed.
 */
#include "core/glimwaver_core.h"
#include "engine_rig.h"
#include "scripted_asker.h"
#include "undo/widgets/undo_window.h"
#include "undo/widgets/undoable_slider.h"

#include <QTest>
#include <gtest/gtest.h>

using EngineTest::Rig;

namespace {

// A window with the overall volume slider, wired as the program's windows
// are: Modified is recorded, ValueChanged is applied to the sound through the
// core's command only while the user changed it.
class VolumeWindow : public UndoWindow {
public:
    explicit VolumeWindow(GlimWaverCore& core)
    {
        slider = new UndoableSuperSlider(this);
        SliderModel& m = slider->model();
        m.Minimum = 0;
        m.Maximum = 100;
        m.LiveScroll = true;
        m.PointsDownRight = true;
        slider->setGeometry(0, 0, 212, 34);
        slider->TrackSetup();
        connect(slider, &UndoableSuperSlider::Modified, this, [this](const UndoableActionPtr& action) {
            uMgr()->MakeUndo(-1, action, QStringLiteral("Volume"));
        });
        // Undo and redo set the level through this same handler, so userChanged has to be true
        // during a replay as well. A program change moves the slider but stops here, which leaves
        // the sound alone.
        connect(slider, &UndoableSuperSlider::ValueChanged, this, [this, &core] {
            if (slider->userChanged())
                core.player().setLevel(0, slider->value());
        });
        slider->SetStartValue(core.player().level(0));
    }
    UndoableSuperSlider* slider;
};

TEST(SliderBoundToTheSound, TheLevelFollowsTheSliderAndUndoBringsItBack)
{
    ScriptedAsker asker([](const Question&) { return 1; });
    Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
    core.engineStarted();
    rig.play(0);
    core.player().setLevel(0, 90);

    VolumeWindow window(core);
    window.show();
    ASSERT_EQ(window.slider->value(), 90);
    // Each measurement starts 2 after the last change, at 2, 8 and 14, so that the sound has
    // settled before it is compared.
    rig.render(6);
    const double loud = rig.rms(2, 6);
    ASSERT_GT(loud, 0.001) << "the mood should be audible";

    // The user drags the slider down to 10.
    QTest::mousePress(window.slider, Qt::LeftButton, {}, QPoint(150, 12));
    QTest::mouseMove(window.slider, QPoint(60, 12));
    QTest::mouseMove(window.slider, QPoint(26, 12));
    QTest::mouseRelease(window.slider, Qt::LeftButton, {}, QPoint(26, 12));
    EXPECT_EQ(window.slider->value(), 10);
    EXPECT_EQ(core.player().level(0), 10);
    rig.render(12);
    const double quiet = rig.rms(8, 12);
    EXPECT_LT(quiet, loud * 0.5);

    // The drag moved in steps, but a single Undo goes from 10 straight back to 90.
    EXPECT_EQ(window.uMgr()->undoMenuText(), "Undo Volume Slider");
    window.EditUndoAction();
    EXPECT_EQ(window.slider->value(), 90);
    EXPECT_EQ(core.player().level(0), 90);
    rig.render(18);
    const double restored = rig.rms(14, 18);
    EXPECT_GT(restored, quiet * 2);

    window.EditRedoAction();
    EXPECT_EQ(core.player().level(0), 10);
}

} // namespace
