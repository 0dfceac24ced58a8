#pragma once

#include <QRect>
#include <QSize>

// Where the picture goes in the picture window: the area is the window less
// 5 pixels of width and 60 of height, below the information display. With
// the aspect ratio kept the picture is scaled by the smaller ratio, up as
// well as down; with auto size the window's width follows the picture at the
// window's height (at least 280 × 200). Products drop their fractions; the
// canvas is centred with its top 25 pixels lower.
struct PictureFit {
    QSize window; // the window's size afterwards
    QRect canvas; // the picture's place in it
};

PictureFit FitPicture(QSize window, QSize picture, bool preserveAspectRatio, bool autoSizeWindow);

// The smallest size of the picture window.
inline constexpr QSize kSceneWindowMinimum { 280, 200 };
