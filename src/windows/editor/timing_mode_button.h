#pragma once

#include "undo/widgets/undoable_button_canvas.h"

// One of the editor's "BPM" and "Sec" buttons, which work as a pair of radio
// buttons over the program-wide note-time unit. A latched button cannot
// replay a click by flipping itself, so the owner records each click as a
// ChangeAction whose oldContents is the unit before (true: beats per minute)
// and whose newContents is the unit after; Undo presses the button of the
// pair that stands for the stored unit and replays the click through Action
// with userClicked set, so the owner's handler switches back and records the
// opposite change. Main thread only.
class TimingModeButton : public UndoableButtonCanvas {
    Q_OBJECT
public:
    TimingModeButton(int index, QWidget* parent = nullptr);

    // 0 "BPM", 1 "Sec".
    int index() const { return m_index; }

    void Undo(const UndoableActionPtr& action) override;

private:
    int m_index;
};
