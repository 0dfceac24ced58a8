/*
 * Takes a fixed margin off the window, shortens at most one side of what remains to suit the
 * picture's proportions, and places the result.
 */
#include "pictures/picture_fit.h"

#include <algorithm>

PictureFit FitPicture(QSize window, QSize picture, bool preserveAspectRatio, bool autoSizeWindow)
{
    int canvasWidth = std::max(window.width() - 5, 0);
    int canvasHeight = std::max(window.height() - 60, 0);
    int windowWidth = window.width();
    int windowHeight = window.height();
    // An empty picture has no proportions to keep: it fills the area.
    if (preserveAspectRatio && picture.width() > 0 && picture.height() > 0) {
        const double rw = double(canvasWidth) / picture.width();
        const double rh = double(canvasHeight) / picture.height();
        if (autoSizeWindow) {
            canvasWidth = int(rh * picture.width());
            windowWidth = std::max(canvasWidth + 5, kSceneWindowMinimum.width());
            windowHeight = std::max(windowHeight, kSceneWindowMinimum.height());
        } else if (rh < rw) {
            canvasWidth = int(rh * picture.width());
        } else {
            // The width is the tighter side here: a window of 805 × 660 leaves 800 × 600, and a
            // 400 × 200 picture gives ratios 2 and 3, so the height becomes 400, with top 142 and
            // left 2.
            canvasHeight = int(rw * picture.height());
        }
    }
    const int top = (windowHeight - canvasHeight + 25) / 2;
    const int left = (windowWidth - canvasWidth) / 2;
    return { QSize(windowWidth, windowHeight), QRect(left, top, canvasWidth, canvasHeight) };
}
