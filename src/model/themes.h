#pragma once

// The six built-in themes.
namespace Mood {

// Sets the theme table to the built-in themes over the current mood table.
void InitThemes();

} // namespace Mood
