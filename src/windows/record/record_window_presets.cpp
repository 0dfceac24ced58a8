/*
 * Holds one constant table of control settings and hands it out whole as a span or row by row
 * through a linear lookup. Both return views into the table, which lives as long as the program,
 * so callers own and free nothing.
 */
#include "windows/record/record_window_presets.h"

#include <array>

namespace RecordWindowPresets {

namespace {

constexpr const char* kDigitalHelp
    = "Record both instruments and soundfiles to a \"digital audio\" file, like AIFF (see below for conversions)";

// A member's index need not follow its place on screen: "day" is index 3 but stands leftmost at
// 22, before "hour", index 0, at 45.
constexpr std::array<ControlPreset, 10> kPresets { {
    { Kind::MethodButton, 0, "MIDI", "Record the MIDI instruments only", 20, 108, 55, 30, "RecordMethodGroup", 8 },
    { Kind::MethodButton, 1, "Digital Audio", kDigitalHelp, 315, 108, 70, 30, "RecordMethodGroup", 9 },
    { Kind::SampleSizeButton, 0, "8 bit", "8 bit audio samples (some Compression Types don't support)", 235, 215, 60,
        20, "RecordOptionsGroup", 1 },
    { Kind::SampleSizeButton, 1, "16 bit", "16 bit audio samples (some Compression Types don't support)", 305, 215,
        65, 20, "RecordOptionsGroup", 1 },
    { Kind::TimeLabel, 0, "hour", "", 45, 355, 30, 15, "RecordTimeGroupBox", 1 },
    { Kind::TimeLabel, 1, "min", "", 76, 355, 25, 15, "RecordTimeGroupBox", 1 },
    { Kind::TimeLabel, 2, "sec", "", 104, 355, 25, 15, "RecordTimeGroupBox", 1 },
    { Kind::TimeLabel, 3, "day", "", 22, 355, 20, 15, "RecordTimeGroupBox", 1 },
    { Kind::ElapsedTime, 0, "", "", 18, 175, 175, 40, "ElapsedTimeGroupbox", 0 },
    { Kind::RecordTimeControl, 0, "", "", 20, 330, 170, 22, "RecordTimeGroupBox", 1 },
} };

} // namespace

std::span<const ControlPreset> presets()
{
    return kPresets;
}

// The first row matching both kind and index wins: TimeLabel with 2 gives "sec", while TimeLabel
// with 4 matches no row and gives nullptr.
const ControlPreset* preset(Kind kind, int index)
{
    for (const ControlPreset& p : kPresets)
        if (p.kind == kind && p.index == index)
            return &p;
    return nullptr;
}

} // namespace RecordWindowPresets
