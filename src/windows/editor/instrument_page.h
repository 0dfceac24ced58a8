#pragma once

#include "windows/editor/editor_page.h"

#include <array>

class backgroundcanvas;
class ButtonCanvas;
class ListButton;
class QLabel;
class TextCanvas;
class TimingModeButton;
class UndoableButtonCanvas;
class UndoableListButton;
class UndoableRotaryKnob;
class UndoableSuperSlider;

// The mood editor's first page: the three instruments side by side, each
// with its program, level, note lengths and timing, note choice, octaves and
// effects. Every control writes its change into the edited mood's row
// through the core's editing commands, applies it to the sound while the
// edited mood plays, and records it for undo. Main thread only.
class InstrumentPage final : public EditorPage {
public:
    InstrumentPage(EditMoodsWindow& window, GlimWaverCore& core, QWidget* page);

    QWidget* build(const EditorForm::Control& c) override;
    // The settings the controls' Open handlers make, and the handlers; once
    // the whole form is built.
    void open();
    void wire();
    // Loads every control from mood m without an undo entry.
    void load(int m);

    void SetupInstSelectButton(int i, int group);
    void UpdateInstSelectButton(int i, int menuValue);
    void SetNoteText(UndoableListButton* button);
    void UpdateNoteTime(int mood, int i);
    void SetNoteTimeSlider();

    // The unit the note menus and the whole-note sliders are built for
    // (true: beats per minute).
    bool isBPM = false;

    backgroundcanvas* InstSelectBackground = nullptr;
    std::array<TextCanvas*, 3> InstLabel {};
    std::array<ListButton*, 3> InstGroupButton {};
    std::array<ButtonCanvas*, 3> BackInstGroupButtonCanvas {};
    std::array<ButtonCanvas*, 3> ForwardInstGroupButtonCanvas {};
    std::array<UndoableListButton*, 3> InstSelectButton {};
    std::array<ButtonCanvas*, 3> BackInstButtonCanvas {};
    std::array<ButtonCanvas*, 3> ForwardInstButtonCanvas {};
    std::array<UndoableRotaryKnob*, 3> InstVolKnob {};
    std::array<UndoableButtonCanvas*, 3> InstMuteButton {};
    std::array<UndoableRotaryKnob*, 3> VolVarKnob {};
    std::array<UndoableRotaryKnob*, 3> InstPanKnob {};
    std::array<QLabel*, 2> TimingModeLabel {};
    std::array<TimingModeButton*, 2> UseBPMbutton {};
    std::array<UndoableSuperSlider*, 3> NoteTimeSuperSlider {};
    std::array<UndoableListButton*, 3> NotePlay {};
    std::array<QLabel*, 3> NotePlayText {};
    std::array<UndoableListButton*, 3> NotePause {};
    std::array<QLabel*, 3> NotePauseText {};
    std::array<UndoableListButton*, 3> TimingSelectMethodButton {};
    std::array<QLabel*, 3> TimingMethodLabel {};
    std::array<UndoableSuperSlider*, 3> TimeVarSuperSlider {};
    std::array<UndoableSuperSlider*, 3> MaxNotesSuperSlider {};
    std::array<UndoableListButton*, 3> NoteSelectMethodButton {};
    std::array<QLabel*, 3> SelectMethodLabel {};
    std::array<UndoableListButton*, 3> notePatternSelectButton {};
    std::array<UndoableSuperSlider*, 3> OctaveSuperSlider {};
    std::array<UndoableSuperSlider*, 3> OctaveRangeSuperSlider {};
    std::array<UndoableSuperSlider*, 3> VolSwellAmountSuperSlider {};
    std::array<UndoableSuperSlider*, 3> VolSwellPeriodSuperSlider {};
    std::array<UndoableSuperSlider*, 3> ModDepthSuperSlider {};
    std::array<UndoableSuperSlider*, 3> ModPeriodSuperSlider {};
    std::array<UndoableSuperSlider*, 3> PitchBendAmountSuperSlider {};
    std::array<UndoableSuperSlider*, 3> PitchBendPeriodSuperSlider {};

private:
    std::array<UndoableSuperSlider*, 11> sliders(size_t k) const;

    void InstMuteButton_Action(int i);
    void MaxNotesSuperSlider_ValueChanged(int i);
    void NotePlay_Action(int i);
    void NotePause_Action(int i);
    void NoteTimeSuperSlider_ValueChanged(int i);
    void UseBPMbutton_Action(int k);
    void NoteSelectMethodButton_Action(int i);
};
