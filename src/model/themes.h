#pragma once

// The six built-in themes.
namespace Mood {

inline constexpr int kNumBuiltinThemes = 6;

// Sets the theme table to the built-in themes over the current mood table:
// theme 0 "All Moods" lists every mood in index order, themes 1..5 their
// built-in moods. Shows theme 0 (ThemeNum = 0). Main thread only.
void InitThemes();

} // namespace Mood
