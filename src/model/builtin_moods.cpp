#include "model/builtin_moods.h"

#include "model/mood.h"
#include "services/error_reporter.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>

namespace Mood {
namespace {

    // One run of a built-in row, appended by one Add call. The constructor
    // runs at compile time and refuses a list of the wrong length, so a value
    // dropped or added in a run cannot shift the columns behind it (the column
    // numbers are the mood file format).
    template <std::size_t N>
    struct Run {
        std::array<int, N> values {};

        consteval Run(std::initializer_list<int> list)
        {
            if (list.size() != N)
                throw "a run of a built-in mood has the wrong length";
            std::copy(list.begin(), list.end(), values.begin());
        }

        std::vector<int> toVector() const { return { values.begin(), values.end() }; }
    };

    // A built-in mood: name, soundfile group (0..10) and its 81 values in the
    // 21 runs that Add receives, in column order.
    struct BuiltinMood {
        const char* name;
        int group;
        Run<3> instrument; // 0-2
        Run<10> octavesLegacyScaleKey; // 3-12
        Run<2> volumes; // 13-14: soundfiles, instruments
        Run<3> relativeVolume; // 15-17
        Run<3> pan; // 18-20
        Run<3> instrumentMotion; // 21-23: on, type, period
        Run<3> soundfileMotion; // 24-26: on, type, period
        Run<2> playSoundfilesAndTime; // 27-28
        Run<7> pauseNoteTimesAndPlay; // 29-35: pause ms, note ms, instruments on
        Run<6> modulation; // 36-41: depth, period
        Run<6> pitchBend; // 42-47: amount, period
        Run<7> swellAndKeyChange; // 48-54: amount, period, key change
        Run<4> octaveRangeAndOldPattern; // 55-58
        Run<3> timingVariation; // 59-61
        Run<3> volumeVariation; // 62-64
        Run<3> maxNotes; // 65-67
        Run<3> noteMethod; // 68-70
        Run<3> timingMethod; // 71-73
        Run<1> tempo; // 74
        Run<3> noteMultiplier; // 75-77
        Run<3> notePattern; // 78-80
    };

    // Every mood keeps pan 0/64/127, soundfile motion type 0, soundfiles and
    // instruments on, a play time of 60 s, no pitch bend and tempo 5.
    //
    // Moods 0, 27 and 34 are the factory rows, every value as shipped. In the
    // other 34 the instruments, octaves, scale, key, octave ranges, maximum
    // notes, methods, patterns and note and pause times are the factory values
    // too; "our columns" are the rest, chosen for each mood's character:
    //  - legacy 6, 7, 8, 9, 11, 58: what an older version stored for the same
    //    sound: instrument 0's note method, timing method, time variation,
    //    velocity variation and pattern, and the sum of the maximum notes
    //    (kept within 6..16);
    //  - volumes 13-17: soundfiles 30..50, instruments 50..60, each voice
    //    50..85; nothing muted;
    //  - pan motion 21-24 and 26 (motion on where the mood drifts or blows);
    //  - modulation 36-41: vibrato on held voices (pads, voices, strings,
    //    winds) and a touch on vibraphone and electric piano; other struck and
    //    plucked voices keep depth 0 with a resting period, as the factory rows
    //    do; pitch-bend periods 45-47 (the amount stays 0);
    //  - volume swell 48-53 and key change 54;
    //  - variations 59-64: time variation 15..90, velocity variation 8..40, so
    //    no voice plays mechanically;
    //  - note values 75-77: chosen so that the whole note (note time divided
    //    by 2 to that power) lies between 1 and 10 seconds.
    constexpr std::array<BuiltinMood, NumBuiltinMoods> kBuiltinMoods { {
    // 0: the factory row, every column as shipped.
    { "Bells at Evening", 2,
        {15, 15, 15}, {4, 5, 4, 3, 9, 1, 40, 13, 10, 0}, {50, 50}, {50, 50, 50}, {0, 64, 127},
        {0, 0, 5}, {0, 0, 5}, {1, 60}, {4000, 5000, 4000, 2000, 4000, 3000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 10, 10, 10}, {0, 0, 0, 20, 20, 20, 3},
        {3, 3, 3, 1}, {40, 40, 40}, {10, 10, 10}, {3, 3, 3},
        {3, 3, 3}, {1, 1, 1}, {5}, {0, 0, 0}, {1, 1, 1} },
    // 1: our columns; shakuhachi breathes over dry koto and shamisen; no key change in the temple.
    { "Buddha's Temple", 5,
        {107, 78, 108}, {5, 4, 4, 0, 9, 1, 35, 5, 15, 0}, {40, 55}, {70, 85, 65}, {0, 64, 127},
        {0, 0, 10}, {0, 0, 12}, {1, 60}, {1500, 3000, 1000, 3000, 6000, 2000, 1},
        {0, 12, 0, 6, 8, 6}, {0, 0, 0, 10, 12, 10}, {10, 30, 10, 12, 20, 10, 0},
        {3, 3, 3, 0}, {35, 30, 40}, {15, 10, 15}, {3, 3, 3},
        {0, 0, 0}, {1, 1, 1}, {5}, {0, 0, -1}, {0, 0, 0} },
    // 2: our columns; slow vibrato and deep swells on voices and pads, a slow pan sweep.
    { "Celestial Harmony", 0,
        {55, 90, 51}, {5, 2, 4, 0, 15, 1, 30, 0, 10, 0}, {30, 55}, {75, 65, 70}, {0, 64, 127},
        {1, 0, 24}, {0, 0, 20}, {1, 60}, {2000, 3000, 2000, 4000, 6000, 5000, 1},
        {20, 10, 15, 8, 12, 10}, {0, 0, 0, 15, 20, 15}, {30, 40, 35, 18, 26, 22, 2},
        {2, 3, 3, 0}, {30, 25, 30}, {10, 8, 10}, {5, 5, 5},
        {0, 0, 0}, {1, 1, 1}, {5}, {0, 0, 0}, {0, 0, 0} },
    // 3: our columns; chimes swing in random pan steps, lively timing and touch.
    { "Chime Chorus", 1,
        {9, 113, 99}, {5, 6, 5, 3, 9, 1, 50, 7, 30, 0}, {40, 55}, {80, 70, 75}, {0, 64, 127},
        {1, 1, 8}, {0, 0, 10}, {1, 60}, {3000, 4000, 3000, 3000, 2000, 3000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 8, 8, 8}, {10, 15, 20, 6, 8, 10, 2},
        {3, 3, 3, 2}, {50, 60, 50}, {30, 35, 30}, {3, 3, 3},
        {3, 2, 0}, {1, 1, 1}, {5}, {0, -1, 0}, {2, 2, 2} },
    // 4: our columns; bells ring clear and steady; the morning sounds drift across.
    { "Early Morning Bells", 6,
        {15, 15, 99}, {4, 5, 4, 3, 9, 1, 40, 4, 15, 0}, {45, 55}, {75, 60, 65}, {0, 64, 127},
        {0, 0, 12}, {1, 0, 20}, {1, 60}, {3000, 4000, 3000, 3000, 5000, 4000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 10, 10, 10}, {15, 15, 20, 10, 14, 12, 0},
        {3, 3, 3, 14}, {40, 40, 45}, {15, 15, 20}, {3, 3, 3},
        {3, 3, 2}, {1, 1, 1}, {5}, {0, 0, 0}, {14, 14, 14} },
    // 5: our columns; quick wandering pan, flickering swells, loose timing and touch.
    { "Fireflies Dance", 4,
        {99, 99, 99}, {6, 7, 6, 3, 9, 1, 70, 3, 35, 0}, {45, 50}, {70, 60, 65}, {0, 64, 127},
        {1, 2, 6}, {0, 0, 8}, {1, 60}, {2000, 3000, 2000, 3000, 5000, 4000, 1},
        {0, 0, 0, 4, 4, 4}, {0, 0, 0, 6, 6, 6}, {25, 30, 25, 4, 6, 5, 3},
        {3, 3, 3, 0}, {70, 80, 70}, {35, 40, 35}, {3, 3, 3},
        {3, 2, 3}, {1, 1, 1}, {5}, {-1, 0, -1}, {0, 0, 0} },
    // 6: our columns; stately xylophone in quarter notes over a shimmering pad.
    { "Forbidden City", 5,
        {14, 101, 12}, {4, 3, 3, 3, 15, 1, 25, 6, 20, 0}, {35, 55}, {65, 80, 70}, {0, 64, 127},
        {0, 0, 15}, {1, 0, 25}, {1, 60}, {2000, 3500, 3000, 1000, 6500, 5500, 1},
        {0, 18, 8, 5, 10, 6}, {0, 0, 0, 10, 15, 12}, {10, 35, 20, 8, 20, 14, 0},
        {1, 3, 3, 2}, {25, 30, 35}, {20, 10, 15}, {5, 5, 5},
        {3, 2, 0}, {1, 1, 1}, {5}, {-2, 0, 0}, {2, 2, 2} },
    // 7: our columns; birdsong in the middle, soft pan steps, sunny key changes.
    { "Garden Splendor", 3,
        {113, 124, 10}, {5, 5, 5, 2, 9, 1, 45, 4, 20, 0}, {45, 55}, {70, 55, 75}, {0, 64, 127},
        {1, 1, 10}, {1, 0, 15}, {1, 60}, {2000, 3000, 2000, 4000, 6000, 5000, 1},
        {0, 5, 0, 5, 6, 5}, {0, 0, 0, 8, 8, 8}, {15, 25, 15, 10, 7, 12, 2},
        {3, 1, 3, 2}, {45, 60, 45}, {20, 30, 20}, {3, 3, 3},
        {2, 2, 3}, {1, 2, 1}, {5}, {0, 0, 0}, {2, 2, 2} },
    // 8: our columns; whistle and sea swell slowly while the pan sweeps like the beam.
    { "Lighthouse", 8,
        {79, 113, 123}, {3, 4, 3, 3, 10, 0, 25, 8, 10, 0}, {50, 55}, {80, 55, 70}, {0, 64, 127},
        {1, 0, 20}, {1, 0, 30}, {1, 60}, {3000, 750, 3000, 4000, 3000, 6000, 1},
        {15, 0, 25, 10, 5, 14}, {0, 0, 0, 12, 12, 12}, {30, 10, 45, 20, 6, 24, 0},
        {1, 3, 2, 7}, {25, 50, 40}, {10, 25, 15}, {3, 4, 3},
        {3, 2, 2}, {0, 0, 0}, {5}, {0, -1, 0}, {7, 0, 0} },
    // 9: our columns; goblins and whistle waver and swell; the bell tolls unmoved.
    { "Midnight Toll", 7,
        {15, 102, 79}, {3, 3, 3, 0, 9, 1, 30, 6, 10, 0}, {40, 55}, {85, 60, 55}, {0, 64, 127},
        {1, 2, 25}, {1, 0, 28}, {1, 60}, {5000, 6000, 5000, 3000, 5000, 4000, 1},
        {0, 25, 20, 5, 14, 11}, {0, 0, 0, 20, 25, 20}, {10, 40, 35, 14, 26, 20, 1},
        {3, 3, 3, 0}, {30, 40, 40}, {10, 20, 15}, {3, 3, 3},
        {0, 0, 0}, {1, 1, 1}, {5}, {0, 0, 0}, {0, 0, 0} },
    // 10: our columns; plucked and struck voices, gentle swells, no vibrato.
    { "Moonlight Magic", 2,
        {26, 1, 47}, {3, 4, 3, 3, 9, 1, 40, 3, 20, 0}, {35, 55}, {65, 80, 70}, {0, 64, 127},
        {0, 0, 12}, {0, 0, 18}, {1, 60}, {4000, 4000, 1500, 2000, 4000, 3000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 10, 10, 10}, {10, 15, 20, 12, 16, 10, 2},
        {3, 3, 3, 0}, {40, 35, 45}, {20, 25, 20}, {3, 3, 3},
        {3, 3, 2}, {1, 1, 1}, {5}, {-1, 0, 0}, {0, 0, 0} },
    // 11: our columns; soft misty swells and a wandering pan.
    { "Mountain Mist", 7,
        {9, 11, 16}, {5, 5, 5, 3, 9, 1, 50, 9, 15, 0}, {45, 50}, {70, 60, 65}, {0, 64, 127},
        {1, 2, 18}, {1, 0, 22}, {1, 60}, {2500, 3500, 2500, 2000, 4000, 3000, 1},
        {0, 0, 0, 6, 6, 6}, {0, 0, 0, 15, 15, 15}, {30, 35, 30, 16, 22, 18, 1},
        {3, 3, 3, 17}, {50, 55, 50}, {15, 20, 15}, {3, 3, 3},
        {3, 2, 3}, {1, 1, 1}, {5}, {-1, 0, 0}, {17, 17, 17} },
    // 12: our columns; breathy vibrato on bottle and atmosphere, piano kept dry.
    { "Natural World", 6,
        {100, 77, 5}, {3, 4, 4, 0, 11, 1, 45, 13, 10, 0}, {50, 50}, {60, 75, 65}, {0, 64, 127},
        {1, 1, 14}, {1, 0, 16}, {1, 60}, {4000, 5000, 4000, 3000, 5000, 4000, 1},
        {20, 15, 0, 12, 8, 5}, {0, 0, 0, 10, 10, 10}, {35, 30, 15, 22, 18, 10, 0},
        {2, 2, 3, 17}, {45, 45, 50}, {10, 15, 25}, {3, 3, 5},
        {0, 2, 3}, {1, 1, 1}, {5}, {0, 0, 0}, {17, 17, 17} },
    // 13: our columns; sparse bells, light swells, still pan.
    { "Oriental Garden", 3,
        {15, 113, 99}, {3, 4, 5, 3, 9, 0, 30, 5, 15, 0}, {45, 55}, {75, 65, 70}, {0, 64, 127},
        {0, 0, 10}, {1, 0, 20}, {1, 60}, {5000, 6000, 5000, 2000, 4000, 3000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 12, 12, 12}, {15, 20, 25, 14, 10, 18, 0},
        {3, 3, 3, 14}, {30, 40, 40}, {15, 20, 20}, {3, 3, 3},
        {3, 0, 2}, {0, 1, 1}, {5}, {-1, 0, 0}, {14, 14, 14} },
    // 14: our columns; piano only: broad touch and timing, key changes of a rhapsody.
    { "Piano Rhapsody", 0,
        {1, 1, 1}, {3, 4, 5, 1, 9, 1, 55, 0, 35, 0}, {30, 60}, {75, 85, 70}, {0, 64, 127},
        {0, 0, 10}, {0, 0, 12}, {1, 60}, {1000, 2000, 3000, 2000, 4000, 3000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 10, 10, 10}, {10, 10, 10, 20, 24, 16, 4},
        {3, 3, 3, 16}, {55, 45, 50}, {35, 30, 35}, {3, 3, 3},
        {1, 2, 3}, {1, 1, 1}, {5}, {-2, -1, -1}, {16, 16, 16} },
    // 15: our columns; hushed levels and a very slow pan sweep.
    { "Quiet Enchantment", 2,
        {5, 13, 10}, {4, 5, 5, 3, 10, 1, 25, 17, 10, 5}, {35, 50}, {60, 55, 50}, {0, 64, 127},
        {1, 0, 28}, {0, 0, 20}, {1, 60}, {0, 3000, 3000, 7500, 3000, 6000, 1},
        {8, 0, 0, 10, 6, 6}, {0, 0, 0, 14, 14, 14}, {25, 20, 20, 24, 12, 16, 0},
        {3, 2, 2, 16}, {25, 35, 30}, {10, 15, 10}, {3, 4, 3},
        {3, 2, 3}, {1, 1, 1}, {5}, {0, -1, 0}, {16, 16, 16} },
    // 16: our columns; deep vibrato and swells on every voice, restless key.
    { "Space Sounds", 7,
        {93, 52, 87}, {4, 4, 4, 0, 9, 1, 60, 1, 15, 0}, {35, 60}, {70, 65, 55}, {0, 64, 127},
        {1, 2, 12}, {1, 0, 10}, {1, 60}, {1500, 2500, 1500, 3000, 5000, 4000, 1},
        {30, 20, 25, 14, 9, 4}, {0, 0, 0, 20, 25, 30}, {45, 40, 50, 20, 24, 8, 5},
        {3, 3, 3, 2}, {60, 50, 70}, {15, 10, 20}, {3, 3, 3},
        {0, 2, 3}, {1, 1, 1}, {5}, {0, 0, 0}, {2, 2, 2} },
    // 17: our columns; relaxed, breezy pan sweep, light vibraphone vibrato.
    { "Tropical Paradise", 1,
        {109, 99, 12}, {4, 5, 4, 0, 9, 1, 55, 3, 25, 0}, {45, 55}, {80, 60, 70}, {0, 64, 127},
        {1, 0, 16}, {1, 0, 14}, {1, 60}, {3000, 4000, 3000, 4000, 6000, 5000, 1},
        {0, 0, 12, 5, 5, 6}, {0, 0, 0, 10, 10, 10}, {15, 25, 20, 10, 16, 12, 2},
        {2, 3, 3, 17}, {55, 50, 45}, {25, 20, 20}, {3, 3, 3},
        {0, 2, 3}, {1, 1, 1}, {5}, {0, 0, 0}, {17, 17, 17} },
    // 18: our columns; fading light: slow pan sweep, soft swells.
    { "Twilight", 4,
        {106, 99, 113}, {4, 5, 5, 3, 11, 0, 35, 4, 20, 0}, {40, 50}, {60, 70, 65}, {0, 64, 127},
        {1, 0, 22}, {0, 0, 20}, {1, 60}, {8000, 4000, 3000, 4000, 4000, 3000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 15, 15, 15}, {20, 30, 25, 16, 20, 12, 1},
        {2, 2, 3, 2}, {35, 45, 40}, {20, 20, 25}, {5, 3, 3},
        {3, 0, 2}, {0, 2, 1}, {5}, {0, 0, 0}, {2, 2, 2} },
    // 19: our columns; woody and rhythmic: tight timing, strong touch, no vibrato.
    { "Warm Woods", 0,
        {14, 13, 14}, {5, 4, 5, 3, 12, 1, 20, 16, 30, 3}, {35, 60}, {65, 80, 60}, {0, 64, 127},
        {0, 0, 12}, {0, 0, 15}, {1, 60}, {500, 300, 800, 4000, 4000, 3000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 8, 8, 8}, {10, 15, 10, 8, 10, 8, 0},
        {2, 3, 2, 16}, {20, 25, 20}, {30, 25, 30}, {4, 4, 4},
        {3, 3, 2}, {1, 1, 1}, {5}, {-1, -1, -1}, {16, 17, 16} },
    // 20: our columns; mellow marimbas, gentle pan steps.
    { "Wine Time", 1,
        {13, 13, 13}, {3, 4, 5, 2, 13, 0, 40, 3, 25, 0}, {40, 55}, {70, 75, 65}, {0, 64, 127},
        {1, 1, 20}, {0, 0, 15}, {1, 60}, {3000, 5000, 4000, 3000, 5000, 4000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 10, 10, 10}, {15, 20, 15, 12, 18, 14, 2},
        {3, 3, 2, 1}, {40, 35, 40}, {25, 20, 25}, {4, 4, 5},
        {2, 0, 3}, {0, 0, 0}, {5}, {-1, 0, -1}, {1, 1, 1} },
    // 21: our columns; steady timing, even touch, long slow swells.
    { "Zen Meditation", 2,
        {113, 113, 113}, {6, 6, 5, 1, 9, 1, 20, 6, 10, 0}, {40, 50}, {65, 60, 55}, {0, 64, 127},
        {0, 0, 20}, {0, 0, 30}, {1, 60}, {3000, 6000, 5000, 5000, 4000, 3000, 1},
        {0, 0, 0, 8, 8, 8}, {0, 0, 0, 20, 20, 20}, {20, 25, 30, 24, 28, 30, 0},
        {2, 2, 3, 0}, {20, 25, 25}, {10, 10, 10}, {3, 3, 3},
        {1, 2, 0}, {1, 1, 1}, {5}, {0, 0, 0}, {0, 0, 0} },
    // 22: our columns; choir vibrato and swells under the bells, steady key.
    { "Cathedral", 5,
        {15, 54, 53}, {3, 4, 4, 3, 11, 0, 15, 0, 15, 0}, {35, 60}, {70, 80, 85}, {0, 64, 127},
        {0, 0, 20}, {0, 0, 25}, {1, 60}, {750, 4000, 4000, 3000, 4000, 4000, 1},
        {0, 15, 18, 5, 12, 14}, {0, 0, 0, 10, 16, 16}, {10, 35, 40, 12, 24, 28, 0},
        {3, 2, 2, 1}, {15, 25, 25}, {15, 10, 10}, {5, 3, 3},
        {3, 0, 2}, {0, 0, 0}, {5}, {-1, 0, 0}, {1, 1, 1} },
    // 23: our columns; grey, slow wandering pan and long swells.
    { "Cloudy Sky", 8,
        {12, 5, 10}, {4, 3, 4, 3, 9, 1, 45, 9, 15, 2}, {50, 50}, {65, 70, 55}, {0, 64, 127},
        {1, 2, 30}, {1, 0, 26}, {1, 60}, {4000, 4000, 4000, 4000, 4000, 4000, 1},
        {12, 8, 0, 16, 12, 6}, {0, 0, 0, 18, 18, 18}, {35, 30, 25, 26, 22, 18, 2},
        {2, 3, 3, 17}, {45, 50, 45}, {15, 15, 15}, {3, 3, 3},
        {3, 3, 3}, {1, 1, 1}, {5}, {0, 0, 0}, {17, 17, 17} },
    // 24: our columns; string and oboe vibrato with expressive swells.
    { "Lamento", 6,
        {43, 69, 41}, {4, 4, 5, 3, 6, 0, 30, 10, 20, 0}, {30, 60}, {80, 70, 75}, {0, 64, 127},
        {0, 0, 15}, {0, 0, 20}, {1, 60}, {2000, 6000, 2500, 4000, 6000, 5000, 1},
        {20, 15, 25, 6, 8, 5}, {0, 0, 0, 10, 12, 10}, {40, 30, 45, 12, 16, 10, 0},
        {3, 3, 3, 2}, {30, 35, 30}, {20, 25, 20}, {2, 2, 2},
        {3, 0, 2}, {0, 0, 0}, {5}, {0, 0, 0}, {2, 2, 2} },
    // 25: our columns; synth leads with heavy vibrato and swells.
    { "Replicant Tears", 8,
        {85, 82, 102}, {5, 5, 4, 2, 6, 0, 30, 0, 10, 0}, {45, 55}, {60, 70, 65}, {0, 64, 127},
        {1, 0, 18}, {1, 0, 22}, {1, 60}, {2500, 3500, 2500, 3000, 5000, 4000, 1},
        {25, 30, 20, 10, 14, 8}, {0, 0, 0, 15, 20, 15}, {45, 50, 40, 18, 24, 14, 1},
        {3, 3, 3, 0}, {30, 35, 40}, {10, 10, 15}, {2, 2, 2},
        {2, 2, 2}, {0, 0, 0}, {5}, {0, 0, 0}, {0, 0, 0} },
    // 26: our columns; random pan steps and the loosest timing of all.
    { "Japanese Wind Chimes", 3,
        {99, 99, 99}, {8, 8, 7, 0, 9, 1, 80, 15, 35, 8}, {50, 55}, {75, 65, 70}, {0, 64, 127},
        {1, 1, 5}, {1, 0, 12}, {1, 60}, {1000, 1500, 1000, 500, 1000, 1500, 1},
        {0, 0, 0, 4, 4, 4}, {0, 0, 0, 6, 6, 6}, {20, 25, 20, 5, 7, 6, 0},
        {1, 1, 1, 0}, {80, 85, 90}, {35, 40, 35}, {3, 3, 3},
        {0, 0, 0}, {1, 1, 1}, {5}, {-2, -2, -2}, {0, 0, 0} },
    // 27: the factory row, every column as shipped.
    { "The Ocean", 1,
        {123, 123, 123}, {3, 3, 3, 2, 8, 1, 20, 0, 5, 0}, {50, 50}, {50, 50, 50}, {0, 64, 127},
        {0, 0, 5}, {0, 0, 5}, {1, 60}, {2000, 2000, 2000, 8000, 10000, 6000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 10, 10, 10}, {20, 30, 30, 16, 20, 12, 3},
        {2, 2, 2, 0}, {20, 20, 20}, {5, 5, 5}, {3, 3, 3},
        {2, 2, 2}, {1, 1, 1}, {5}, {0, 0, 0}, {0, 0, 0} },
    // 28: our columns; short high raindrops, slow swells on the low voices.
    { "Rainy Day", 9,
        {102, 5, 102}, {2, 4, 5, 1, 7, 2, 20, 1, 10, 3}, {50, 55}, {55, 75, 50}, {0, 64, 127},
        {1, 2, 16}, {1, 0, 18}, {1, 60}, {0, 8000, 0, 8000, 8000, 250, 1},
        {15, 0, 10, 12, 6, 4}, {0, 0, 0, 20, 10, 4}, {40, 20, 30, 24, 14, 6, 0},
        {2, 2, 1, 18}, {20, 40, 60}, {10, 20, 35}, {1, 5, 1},
        {1, 3, 3}, {2, 1, 1}, {5}, {0, 0, -2}, {18, 11, 18} },
    // 29: our columns; slow sweep and swell of the synth voice, shimmering harp.
    { "Aurora", 2,
        {55, 47, 9}, {5, 5, 4, 0, 15, 1, 35, 0, 10, 0}, {35, 55}, {70, 65, 60}, {0, 64, 127},
        {1, 0, 26}, {1, 0, 24}, {1, 60}, {4000, 4000, 1000, 4000, 2000, 2000, 1},
        {25, 0, 0, 16, 6, 5}, {0, 0, 0, 22, 10, 10}, {45, 20, 25, 28, 10, 8, 2},
        {2, 3, 3, 0}, {35, 45, 40}, {10, 20, 25}, {5, 5, 5},
        {0, 4, 2}, {1, 1, 1}, {5}, {0, -1, -1}, {0, 0, 0} },
    // 30: our columns; pads swell slowly around the piano, still pan.
    { "Inside", 0,
        {90, 1, 93}, {3, 5, 4, 3, 10, 0, 25, 0, 10, 4}, {30, 60}, {60, 80, 65}, {0, 64, 127},
        {0, 0, 20}, {0, 0, 20}, {1, 60}, {0, 1000, 1000, 1000, 4000, 4000, 1},
        {10, 0, 20, 14, 5, 12}, {0, 0, 0, 12, 12, 12}, {35, 10, 40, 22, 12, 26, 0},
        {1, 3, 3, 8}, {25, 40, 35}, {10, 25, 15}, {1, 5, 4},
        {3, 3, 3}, {0, 0, 0}, {5}, {-2, -1, 0}, {8, 14, 2} },
    // 31: our columns; the knell tolls steadily, its overtones vary.
    { "Bells Knells", 8,
        {15, 99, 10}, {3, 4, 3, 3, 9, 0, 15, 3, 10, 4}, {40, 60}, {85, 60, 65}, {0, 64, 127},
        {0, 0, 24}, {1, 0, 28}, {1, 60}, {0, 1000, 0, 8000, 4000, 2000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 16, 16, 16}, {10, 20, 20, 20, 12, 8, 0},
        {1, 3, 3, 8}, {15, 40, 30}, {10, 25, 20}, {1, 4, 4},
        {3, 3, 2}, {0, 1, 0}, {5}, {0, 0, -1}, {8, 11, 3} },
    // 32: our columns; gusts: fast wandering pan, deep short swells.
    { "Windy Day", 0,
        {53, 43, 55}, {3, 3, 6, 3, 6, 0, 60, 18, 20, 0}, {50, 55}, {70, 55, 60}, {0, 64, 127},
        {1, 2, 8}, {1, 0, 6}, {1, 60}, {31, 0, 2000, 4000, 125, 8000, 1},
        {30, 10, 25, 7, 3, 9}, {0, 0, 0, 6, 4, 8}, {50, 30, 45, 8, 4, 12, 0},
        {2, 2, 2, 19}, {60, 70, 50}, {20, 30, 25}, {1, 3, 2},
        {3, 3, 3}, {0, 0, 0}, {5}, {0, -3, 0}, {19, 20, 21} },
    // 33: our columns; a slow climb: the slowest pan sweep, voice swells.
    { "Climbing Mount Fuji", 2,
        {1, 54, 47}, {5, 5, 4, 0, 15, 1, 35, 4, 25, 0}, {35, 60}, {75, 65, 70}, {0, 64, 127},
        {1, 0, 30}, {0, 0, 20}, {1, 60}, {2000, 2500, 1000, 4000, 5000, 4000, 1},
        {0, 15, 0, 5, 10, 5}, {0, 0, 0, 10, 14, 10}, {10, 35, 15, 14, 22, 12, 2},
        {2, 2, 3, 0}, {35, 30, 40}, {25, 10, 20}, {5, 5, 5},
        {0, 0, 3}, {1, 0, 1}, {5}, {0, 0, 0}, {0, 1, 14} },
    // 34: the factory row, every column as shipped.
    { "High Plains Asia", 6,
        {91, 107, 77}, {3, 4, 4, 0, 7, 1, 20, 4, 20, 0}, {30, 60}, {60, 50, 50}, {0, 64, 127},
        {0, 0, 5}, {0, 0, 5}, {1, 60}, {0, 2000, 3000, 10000, 4000, 6000, 1},
        {0, 0, 0, 20, 5, 5}, {0, 0, 0, 5, 10, 10}, {20, 20, 50, 20, 15, 10, 0},
        {1, 2, 2, 0}, {20, 50, 50}, {10, 0, 0}, {1, 3, 3},
        {3, 3, 3}, {1, 1, 0}, {5}, {0, 0, 0}, {13, 2, 1} },
    // 35: our columns; sparse kalimbas, a wandering pan.
    { "Forest of Solitude", 0,
        {109, 109, 109}, {4, 4, 4, 0, 9, 1, 45, 4, 20, 0}, {50, 50}, {70, 60, 55}, {0, 64, 127},
        {1, 2, 22}, {1, 0, 30}, {1, 60}, {3000, 6000, 8000, 3000, 6000, 4000, 1},
        {0, 0, 0, 6, 6, 6}, {0, 0, 0, 12, 12, 12}, {15, 20, 25, 14, 20, 26, 1},
        {3, 3, 3, 0}, {45, 50, 55}, {20, 20, 25}, {3, 3, 3},
        {0, 0, 0}, {1, 1, 1}, {5}, {0, 0, 0}, {0, 0, 0} },
    // 36: our columns; bamboo clacks in random pan steps.
    { "Bamboo Forest", 10,
        {14, 14, 14}, {3, 3, 3, 3, 9, 1, 40, 7, 25, 0}, {45, 55}, {70, 65, 60}, {0, 64, 127},
        {1, 1, 12}, {1, 0, 16}, {1, 60}, {3000, 3000, 6000, 3000, 3000, 3000, 1},
        {0, 0, 0, 5, 5, 5}, {0, 0, 0, 10, 10, 10}, {15, 15, 20, 10, 12, 14, 0},
        {2, 2, 2, 1}, {40, 45, 55}, {25, 25, 30}, {3, 3, 3},
        {3, 3, 3}, {1, 1, 1}, {5}, {-1, -1, -1}, {1, 1, 1} },
    } };

    template <class... Runs>
    void addRuns(const Runs&... runs)
    {
        (Add(runs.toVector()), ...);
    }

} // namespace

void MoodSetup(int n)
{
    ErrorReporter::Guarded([n] {
        Data.clear();
        if (n < 0 || n >= NumBuiltinMoods)
            return;
        const BuiltinMood& mood = kBuiltinMoods.at(static_cast<std::size_t>(n));
        addRuns(mood.instrument, mood.octavesLegacyScaleKey, mood.volumes, mood.relativeVolume, mood.pan,
            mood.instrumentMotion, mood.soundfileMotion, mood.playSoundfilesAndTime,
            mood.pauseNoteTimesAndPlay, mood.modulation, mood.pitchBend, mood.swellAndKeyChange,
            mood.octaveRangeAndOldPattern, mood.timingVariation, mood.volumeVariation, mood.maxNotes,
            mood.noteMethod, mood.timingMethod, mood.tempo, mood.noteMultiplier, mood.notePattern);
        SetMoodCopyData(QString::fromUtf8(mood.name), mood.group);
    });
}

void Add(const std::vector<int>& values)
{
    // Values appended before a failure stay in Data.
    ErrorReporter::Guarded([&values] {
        for (int v : values)
            Data.push_back(static_cast<double>(v));
    });
}

} // namespace Mood
