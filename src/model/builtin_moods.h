#pragma once

#include <vector>

// The 37 built-in moods: their names, soundfile groups and parameter rows.
namespace Mood {

inline constexpr int NumBuiltinMoods = 37;
// Built-in moods 28..36 came with later versions; older tables lack them.
inline constexpr int kFirstLaterBuiltinMood = 28;

// Empties Data and appends the 81 values of built-in mood n in 21 runs, then
// records its name and soundfile group with SetMoodCopyData. For n outside
// 0..36 it only empties Data. A failure goes to the error handler.
void MoodSetup(int n);
// Appends each value, as a double, at the end of Data. A failure goes to the
// error handler; the values appended before it stay.
void Add(const std::vector<int>& values);

} // namespace Mood
