#pragma once

#include <array>

// The mood colours window's grid: one column per instrument, one row per
// note slot of an instrument. Pure arithmetic, so the layout is tested
// without a window.
namespace ColorGrid {

constexpr int kMinPitch = 6; // a row of 1 pixel and the 5-pixel gap
constexpr int kMargin = 14; // window height beyond the rows

// The rows in use: the largest note-slot count of the three instruments
// (0 before any mood).
int rowsFor(const std::array<int, 3>& maxNotes);
// The row of a note slot: its place in its instrument's run of slots,
// limited to 0..rows-1. -1 when there are no rows.
int rowOf(int instrument, int slot, const std::array<int, 3>& maxNotes, int rows);
// Row pitch for a window height; below the smallest pitch gives kMinPitch.
int pitchFor(int windowHeight, int rows);
// The window height that holds the rows at that pitch.
inline int heightFor(int pitch, int rows) { return pitch * rows + kMargin; }
// Row r's top.
inline int rowTop(int r, int pitch) { return 4 + r * pitch; }
// A block's width for a row's width.
inline int blockWidth(int rowWidth) { return rowWidth / 3; }

} // namespace ColorGrid
