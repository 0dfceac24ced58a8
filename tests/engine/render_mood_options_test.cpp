/*
 * Feeds argument lists to parseRenderMoodOptions and checks both outcomes: a full list fills each
 * field, and a faulty list gives a false result together with an error text.
 */
#include "render_mood_options.h"

#include <gtest/gtest.h>

TEST(RenderMoodOptions, ParsesEveryOption)
{
    QString error;
    const auto o = parseRenderMoodOptions({ "--mood", "3", "--seconds", "2.5", "--seed", "42", "--out", "a.wav",
                                              "--midi", "a.mid", "--soundfont", "f.sf2", "--soundfiles", "dir" },
        error);
    // Stops here on failure, because the lines below dereference o.
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_EQ(o->mood, 3);
    EXPECT_EQ(o->seconds, 2.5);
    EXPECT_EQ(o->seed, 42);
    EXPECT_EQ(o->out, "a.wav");
    EXPECT_EQ(o->midi, "a.mid");
    EXPECT_EQ(o->soundfont, "f.sf2");
    EXPECT_EQ(o->soundfiles, "dir");
}

TEST(RenderMoodOptions, RefusesBadOptionsWithAMessage)
{
    // The lists after the empty one each spoil a single thing. "nan" has its own case since NaN
    // compares false with everything, so a plain seconds <= 0 check would let it through.
    const QStringList cases[] = {
        {},
        { "--mood", "1", "--seconds", "2", "--seed", "1" }, // no --out
        { "--mood", "-1", "--seconds", "2", "--seed", "1", "--out", "a.wav" },
        { "--mood", "x", "--seconds", "2", "--seed", "1", "--out", "a.wav" },
        { "--mood", "1", "--seconds", "0", "--seed", "1", "--out", "a.wav" },
        { "--mood", "1", "--seconds", "nan", "--seed", "1", "--out", "a.wav" },
        { "--mood", "1", "--seconds", "2", "--seed", "1", "--out", "a.wav", "--extra", "1" },
        { "--mood", "1", "--seconds", "2", "--seed", "1", "--out" },
    };
    for (const QStringList& args : cases) {
        // Fresh for each case, so an earlier message can't satisfy the check.
        QString error;
        EXPECT_FALSE(parseRenderMoodOptions(args, error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}
