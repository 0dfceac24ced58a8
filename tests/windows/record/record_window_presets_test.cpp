/*
 * Checks the record window's table of control presets, both by lookup of a kind and index and by a
 * walk over the whole table. Position and index are separate there, so the second test sorts by
 * left edge before it reads the captions.
 */
#include "windows/record/record_window_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace RecordWindowPresets;

TEST(RecordWindowPresets, ArrayIndicesAreTheValuesTheyStandFor)
{
    // The method buttons' indices are the recording methods, the sample
    // sizes' the stored bit-size index.
    EXPECT_STREQ(preset(Kind::MethodButton, 0)->caption, "MIDI");
    EXPECT_STREQ(preset(Kind::MethodButton, 1)->caption, "Digital Audio");
    EXPECT_STREQ(preset(Kind::SampleSizeButton, 0)->caption, "8 bit");
    EXPECT_STREQ(preset(Kind::SampleSizeButton, 1)->caption, "16 bit");
    // Two methods exist, 0 and 1; an index past them gives a null pointer, not the last entry.
    EXPECT_EQ(preset(Kind::MethodButton, 2), nullptr);
    EXPECT_EQ(std::string(preset(Kind::MethodButton, 1)->helpTag),
        "Record both instruments and soundfiles to a \"digital audio\" file, like AIFF (see below for conversions)");
}

TEST(RecordWindowPresets, UnitLabelsReadDayHourMinSecFromLeftToRight)
{
    std::vector<const ControlPreset*> labels;
    for (const ControlPreset& p : presets())
        if (p.kind == Kind::TimeLabel)
            labels.push_back(&p);
    std::sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->left < b->left; });
    std::vector<std::string> read;
    for (const ControlPreset* p : labels)
        read.emplace_back(p->caption);
    EXPECT_EQ(read, (std::vector<std::string> { "day", "hour", "min", "sec" }));
    // The leftmost label, day, carries index 3, so index order is not reading order.
    EXPECT_EQ(labels.front()->index, 3);
}

} // namespace
