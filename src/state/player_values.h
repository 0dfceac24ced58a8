#pragma once

#include "engine/volume_control.h"

// The player's values that the user sets and the files keep: the overall
// level with its mute, whether the volume sliders change every mood, and the
// volumes window's kept switch and place. The engine holds none of them: the
// player (PlayerState) is the one that reads and changes them at run time,
// announces each change and hands the engine the level to put in force. They
// live at this layer so that the preferences file and the mood file, which
// restore them, reach the same values. The layer levels and the tempo are
// mood data and live in the mood table.
// Main thread only.
struct PlayerValues {
    // The overall level for all moods, 0..100; at VolumeControl::kMuted or
    // more it is muted and keeps level + kMuted.
    int overallLevel = 50;
    // Sliders 1..3 and mute switches 1 and 2 change every mood, not the playing one.
    bool changeAll = false;
    // The volumes window is shown (it reopens at the next start), and where it opens.
    bool volumesWindowShown = false;
    int volumesWindowLeft = 0;
    int volumesWindowTop = 0;
    bool operator==(const PlayerValues&) const = default;

    bool overallMuted() const { return overallLevel >= VolumeControl::kMuted; }
    // The overall level the engine plays at: the kept level, or 0 while muted.
    int overallInUse() const { return overallMuted() ? 0 : overallLevel; }
};

// The program's player values, with their first-run values until the
// preferences are read. Tests put them back with `keptPlayerValues() = {}`.
inline PlayerValues& keptPlayerValues()
{
    static PlayerValues values;
    return values;
}
