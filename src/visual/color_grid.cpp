/*
 * Turns slot numbers and window heights into rows and pitches, and answers zero rows before any
 * division.
 */
#include "visual/color_grid.h"

#include <algorithm>

namespace ColorGrid {

int rowsFor(const std::array<int, 3>& maxNotes)
{
    return std::clamp(*std::max_element(maxNotes.begin(), maxNotes.end()), 0, 16);
}

int rowOf(int instrument, int slot, const std::array<int, 3>& maxNotes, int rows)
{
    if (rows <= 0)
        return -1;
    // With counts {4, 3, 2}, slot 5 of instrument 1 gives 5 - 4 = row 1.
    int r = slot;
    for (int i = 0; i < instrument && i < 3; ++i)
        r -= maxNotes[i];
    return std::clamp(r, 0, rows - 1);
}

int pitchFor(int windowHeight, int rows)
{
    if (rows <= 0)
        return kMinPitch;
    const int pitch = (windowHeight - kMargin) / rows;
    return pitch - 5 < 1 ? kMinPitch : pitch;
}

} // namespace ColorGrid
