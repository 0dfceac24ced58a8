#pragma once

#include "undo/widgets/undo_window.h"

#include <array>
#include <functional>

class GlimWaverCore;
class PlayerUndo;
class UndoableButtonCanvas;
class UndoableSuperSlider;
class backgroundcanvas;

namespace QuickParts {
class PaintCanvas;
}

// The "Volumes & Tempo" window: the overall, instrument and soundfile
// volumes with their mute buttons and speakers, the instrument tempo, and
// "Change All Moods", which makes the instrument, soundfile and tempo
// controls act on every mood. It holds no volume logic: each user change is
// the player's command, recorded as the window's undo entry, and the
// controls show the player's state through its signals, so the main window
// and the mini controller never drift from it. Main thread only.
class VolsWindow : public UndoWindow {
    Q_OBJECT
public:
    explicit VolsWindow(GlimWaverCore& core, QWidget* parent = nullptr);
    ~VolsWindow() override;

    // Shows the window at a place (its controls read anew, un-minimised and
    // in front when it was shown already).
    void showAt(int left, int top);
    // Every slider, mute button and speaker read anew from the player.
    void SetVolumeSliders();
    // The sliders' captions and help tags for the current reach.
    void SetLabelsAndTags();

    // 0 overall, 1 instruments, 2 soundfiles, 3 tempo.
    std::array<UndoableSuperSlider*, 4> VolumeSuperSlider {};
    // Value true: the volume sounds.
    std::array<UndoableButtonCanvas*, 3> VolumeMuteButton {};
    std::array<QuickParts::PaintCanvas*, 3> Speaker {};
    QuickParts::PaintCanvas* SlowerTempoCanvas = nullptr;
    QuickParts::PaintCanvas* FasterTempoCanvas = nullptr;
    UndoableButtonCanvas* ChangeAllButton = nullptr;
    backgroundcanvas* MixerCanvas = nullptr;

    // The speaker's waves, as drawn: 0..3.
    int speakerLevel(int i) const;

protected:
    bool CancelClose(bool appQuitting) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();
    void SetVolumeSlider(int i);
    void VolumeSuperSlider_ValueChanged(int i);
    void VolumeMuteButton_Action(int i);
    void Speaker_Paint(int i, QPainter& g);
    void TempoMark_Paint(QPainter& g, const QString& mark, int size, int canvasHeight);

    GlimWaverCore& m_core;
    PlayerUndo* m_playerUndo = nullptr;
    std::array<bool, 4> m_entryDue {};
};
