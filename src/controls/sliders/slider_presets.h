#pragma once

#include "controls/sliders/slider_model.h"

// The settings the program's plain sliders share: whole steps from minimum
// to maximum shown as they are, moving live, in the small style, left to
// right, pointing down (caption above the track, ticks and digits below it),
// without tick marks or a value box. Owners add the rest (caption,
// digits) and call TrackSetup.
inline void SetUpPlainSlider(SliderModel& s, int minimum, int maximum)
{
    s.Minimum = minimum;
    s.Maximum = maximum;
    s.valueScaleFactor = 1.0;
    s.displayScaleFactor = 1.0;
    s.LiveScroll = true;
    s.small = true;
    s.reverseDirection = false;
    s.PointsDownRight = true;
    s.TickMarks = false;
    s.showValue = false;
}
