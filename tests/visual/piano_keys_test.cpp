/*
 * Checks the stateless lookups behind the on-screen piano: where each key lies and how it is
 * coloured, which computer key plays it, and which note it sends. All of them meet in the key
 * index, 0 to 59 from the left with a C at 0. A typed character yields an index and a key code,
 * and the index with octave, Shift and key offset yields the note number.
 */
#include "visual/piano_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(PianoKeys, FiveOctavesOfThirtyFiveWhiteAndTwentyFiveBlackKeys)
{
    int black = 0;
    for (int i = 0; i < PianoKeys::kKeyCount; ++i)
        black += PianoKeys::isBlack(i) ? 1 : 0;
    EXPECT_EQ(black, PianoKeys::kBlackKeyCount);
    EXPECT_EQ(PianoKeys::kKeyCount - black, PianoKeys::kWhiteKeyCount);
    // -1 and 60 are the indices just outside the keyboard; they give a null rectangle.
    EXPECT_TRUE(PianoKeys::keyRect(-1).isNull());
    EXPECT_TRUE(PianoKeys::keyRect(60).isNull());
}

struct KeyPlace {
    int index;
    bool black;
    int left;
};

TEST(PianoKeys, KeysStandAtTheirPlaces)
{
    // White keys step by 20 pixels, except that 47 and 59 start only 19 after the white key before
    // them, so a plain multiple of 20 is wrong from key 47 on. A black key starts 13 pixels into
    // the white key on its left and covers 7 pixels of each neighbour.
    const KeyPlace places[] = {
        { 0, false, 6 }, { 1, true, 19 }, { 2, false, 26 }, { 3, true, 39 }, { 4, false, 46 },
        { 5, false, 66 }, { 6, true, 79 }, { 11, false, 126 }, { 12, false, 146 },
        { 45, false, 526 }, { 46, true, 539 }, { 47, false, 545 }, { 48, false, 565 },
        { 49, true, 578 }, { 51, true, 598 }, { 53, false, 625 }, { 54, true, 638 },
        { 56, true, 658 }, { 57, false, 665 }, { 58, true, 678 }, { 59, false, 684 },
    };
    for (const KeyPlace& p : places) {
        SCOPED_TRACE(p.index);
        const QRect r = PianoKeys::keyRect(p.index);
        EXPECT_EQ(PianoKeys::isBlack(p.index), p.black);
        EXPECT_EQ(r.left(), p.left);
        EXPECT_EQ(r.top(), 113);
        EXPECT_EQ(r.size(), p.black ? QSize(14, 42) : QSize(20, 64));
        EXPECT_EQ(PianoKeys::keyColour(p.index, false), p.black ? 0x32323Du : 0xFFFFFFu);
        EXPECT_EQ(PianoKeys::keyColour(p.index, true), p.black ? 0x787878u : 0x3C3C3Cu);
    }
}

struct Typed {
    char c;
    int keyIndex;
    int code;
    const char* name;
};

TEST(PianoKeys, ComputerKeysPlayTheirKeys)
{
    const Typed table[] = {
        { 'a', 8, 0, "G#" }, { 'z', 9, 6, "A" }, { 's', 10, 1, "A#" }, { 'x', 11, 7, "B" },
        { 'c', 12, 8, "C" }, { 'f', 13, 3, "C#" }, { 'v', 14, 9, "D" }, { 'g', 15, 5, "D#" },
        { 'b', 16, 11, "E" }, { 'n', 17, 45, "F" }, { 'j', 18, 38, "F#" }, { 'm', 19, 46, "G" },
        { 'k', 20, 40, "G#" }, { ',', 21, 43, "A" }, { 'l', 22, 37, "A#" }, { '.', 23, 47, "B" },
        { '/', 24, 44, "C" }, { '\'', 25, 39, "C#" },
        // Shifted characters play the same key; letters in either case.
        { 'C', 12, 8, "C" }, { '<', 21, 43, "A" }, { '>', 23, 47, "B" }, { '?', 24, 44, "C" },
        { '"', 25, 39, "C#" },
    };
    // A shifted character must give the same code as the plain one, since the code names the
    // physical key, whatever it types.
    for (const Typed& t : table) {
        SCOPED_TRACE(std::string(1, t.c));
        EXPECT_EQ(PianoKeys::keyIndexForChar(QLatin1Char(t.c)), t.keyIndex);
        EXPECT_EQ(PianoKeys::keyCode(QLatin1Char(t.c)), t.code);
        EXPECT_EQ(PianoKeys::noteName(t.keyIndex), QString::fromLatin1(t.name));
    }
    // 'd' is silent because it falls between B ('x') and C ('c'), which have no black key between
    // them. The answer is -1 because 0 is a real index, the lowest key.
    for (QChar c : { QChar(u'd'), QChar(u'1'), QChar(u' '), QChar(u'é'), QChar(u'\0'), QChar(u'\t') })
        EXPECT_EQ(PianoKeys::keyIndexForChar(c), -1) << int(c.unicode());
    EXPECT_EQ(PianoKeys::keyCode(QChar(u'é')), -1);
    EXPECT_EQ(PianoKeys::keyCode(QLatin1Char('`')), 49);
}

struct Press {
    int keyIndex;
    int octave;
    bool shift;
    int key;
    int note;
};

TEST(PianoKeys, NoteNumbers)
{
    // The note is index + 12 * octave + key, and 12 more with Shift; the last row is 59 + 84 + 11
    // + 12 = 166.
    const Press presses[] = {
        { 0, 5, false, 0, 60 }, // the lowest key with the mouse
        { 12, 5, false, 0, 72 }, // "c"
        { 12, 5, true, 0, 84 }, // Shift+"c"
        { 24, 5, false, 0, 84 }, // "/"
        { 8, 5, false, 0, 68 }, // "a"
        { 25, 5, false, 0, 85 }, // "'"
        { 0, 0, false, 0, 0 },
        { 59, 7, true, 11, 166 }, // sent as is; the engine limits the pitch
    };
    for (const Press& p : presses)
        EXPECT_EQ(PianoKeys::noteNumber(p.keyIndex, p.octave, p.shift, p.key), p.note) << p.keyIndex;
}

} // namespace
