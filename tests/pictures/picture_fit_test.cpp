/*
 * Runs FitPicture over a table of windows, pictures and flags, and compares the window size and
 * canvas rectangle it returns with worked values.
 */
#include "pictures/picture_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureFit, WorkedValues)
{
    struct Case {
        const char* name;
        QSize window;
        QSize picture;
        bool preserve;
        bool autoSize;
        QSize windowAfter;
        QRect canvas;
    };
    // A 400 x 300 window leaves 395 x 240 for the picture (5 and 60 less); 1280 x 1024 keeps its
    // ratio there at 300 x 240, with x = (400 - 300) / 2 = 50. Auto size narrows that window to
    // 300 + 5 = 305.
    const Case cases[] = {
        { "kept ratio", { 400, 300 }, { 1280, 1024 }, true, false, { 400, 300 }, { 50, 42, 300, 240 } },
        { "auto size", { 400, 300 }, { 1280, 1024 }, true, true, { 305, 300 }, { 2, 42, 300, 240 } },
        { "stretched", { 400, 300 }, { 1280, 1024 }, false, false, { 400, 300 }, { 2, 42, 395, 240 } },
        { "narrow picture, auto size holds 280", { 400, 300 }, { 100, 1000 }, true, true, { 280, 300 },
            { 128, 42, 24, 240 } },
        { "small picture is enlarged", { 400, 300 }, { 79, 40 }, true, false, { 400, 300 },
            { 2, 62, 395, 200 } },
        { "equal ratios recompute the height", { 405, 260 }, { 400, 200 }, true, false, { 405, 260 },
            { 2, 42, 400, 200 } },
        { "no picture fills the area", { 400, 300 }, { 0, 0 }, true, false, { 400, 300 },
            { 2, 42, 395, 240 } },
    };
    for (const Case& c : cases) {
        // Names the row in a failure, as all rows share the checks below.
        SCOPED_TRACE(c.name);
        const PictureFit fit = FitPicture(c.window, c.picture, c.preserve, c.autoSize);
        EXPECT_EQ(fit.window, c.windowAfter);
        EXPECT_EQ(fit.canvas, c.canvas);
    }
}

} // namespace
