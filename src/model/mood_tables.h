#pragma once

#include "services/module_reset.h"

#include <QString>

#include <array>

// Tables the mood model fills once and the engine reads. Main thread only.
namespace MoodTables {
struct Tables {
    std::array<QString, 12> Notes; // note names, sharps only; filled by Mood::SetupNotes
    int NumInst = 0; // 128 once the instrument names are set up
    int NumScales = 0; // 19 once the built-in scales are set up
};
inline Tables tables;
inline std::array<QString, 12>& Notes = tables.Notes;
inline int& NumInst = tables.NumInst;
inline int& NumScales = tables.NumScales;
} // namespace MoodTables

// Mean and spread in milliseconds of each instrument's note length and pause
// for the playing mood; written only by the engine's UpdatePauseSustain, read
// by the note selection.
namespace NoteTiming {
struct Timing {
    std::array<int, 3> PauseMean {};
    std::array<int, 3> PauseSigma {};
    std::array<int, 3> SustainMean {};
    std::array<int, 3> SustainSigma {};
};
inline Timing timing;
inline std::array<int, 3>& PauseMean = timing.PauseMean;
inline std::array<int, 3>& PauseSigma = timing.PauseSigma;
inline std::array<int, 3>& SustainMean = timing.SustainMean;
inline std::array<int, 3>& SustainSigma = timing.SustainSigma;
} // namespace NoteTiming

// The current mood file; the empty name selects the default file.
namespace MoodFileName {
struct Names {
    QString MoodsFileName;
    QString MoodsFilenameDisplayable = QStringLiteral("GlimWaver Moods");
};
inline Names names;
inline QString& MoodsFileName = names.MoodsFileName;
inline QString& MoodsFilenameDisplayable = names.MoodsFilenameDisplayable;
} // namespace MoodFileName

// What the mood file keeps beside the moods.
namespace MoodFileExtras {
struct Extras {
    bool TimerChangeAllMoods = false;
    std::array<int, 32> Favorites {}; // kept in the mood file only
    int MoodTimeOld = 0; // play time older files gave every mood, in seconds
};
inline Extras extras;
inline bool& TimerChangeAllMoods = extras.TimerChangeAllMoods;
inline std::array<int, 32>& Favorites = extras.Favorites;
inline int& MoodTimeOld = extras.MoodTimeOld;
} // namespace MoodFileExtras

namespace MoodTables {
// The tables emptied, the note timing zero, the default mood file and its
// extras. For tests.
inline void resetModuleState()
{
    tables = {};
    NoteTiming::timing = {};
    MoodFileName::names = {};
    MoodFileExtras::extras = {};
}
inline const bool kResetAdded = ModuleReset::add(&resetModuleState);
} // namespace MoodTables
