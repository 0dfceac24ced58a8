#pragma once

#include <QString>

#include <span>

// The designer settings of the recording window's own control classes: the
// two recording-method buttons, the two sample-size buttons, the four unit
// labels under the recording-length entry, the elapsed-time display and the
// recording-length entry. Positions are in window coordinates, in pixels.
// The window makes each control from its row and binds its events itself.
namespace RecordWindowPresets {

enum class Kind { MethodButton, SampleSizeButton, TimeLabel, ElapsedTime, RecordTimeControl };

struct ControlPreset {
    Kind kind;
    int index; // the member's index in its control array; 0 for single controls
    const char* caption; // "" for none
    const char* helpTag; // "" for none
    int left;
    int top;
    int width;
    int height;
    const char* parent; // the group box that holds it
    int tabIndex;
};

// Every preset, the array members in index order.
std::span<const ControlPreset> presets();
// The preset of a kind and index, or nullptr.
const ControlPreset* preset(Kind kind, int index = 0);

// Shared settings of the classes.
inline constexpr int kRadioFontSize = 12;
inline constexpr int kTimeLabelFontSize = 10;
inline constexpr unsigned kElapsedTimeDigitColor = 0xFFFFFF; // replaced when the window sets up
inline constexpr bool kRecordTimeIsClock = false; // a duration
inline constexpr int kRecordTimeMinSeconds = 60; // the time control's own opening resets it to 0

} // namespace RecordWindowPresets
