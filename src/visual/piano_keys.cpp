#include "visual/piano_keys.h"

#include <cstring>

namespace PianoKeys {

// Where a code has no character the table repeats the one before it (a
// second "v" at 10, a second "p" at 36).
const char kKeyList[] = "asdfhgzxcvvbqweryt123465=97-80]ou[ipplj'k;\\,/nm. `";

namespace {

constexpr int kWhiteWidth = 20;
constexpr int kWhiteHeight = 64;
constexpr int kBlackWidth = 14;
constexpr int kBlackHeight = 42;
constexpr int kTop = 113;
constexpr int kBlackOffset = 13; // from the left of the white key below

const char* const kNoteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// White keys counted from the lowest one.
int whiteOrdinal(int keyIndex)
{
    static constexpr int kWhiteBefore[12] = { 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6 };
    return keyIndex / 12 * 7 + kWhiteBefore[keyIndex % 12];
}

int whiteLeft(int keyIndex)
{
    const int w = whiteOrdinal(keyIndex);
    // The top octave's keys stand a pixel or two further left, so that the
    // last key ends inside the keyboard's frame.
    if (keyIndex == 59)
        return 4 + kWhiteWidth * w;
    if (keyIndex >= 47)
        return 5 + kWhiteWidth * w;
    return 6 + kWhiteWidth * w;
}

QChar unshifted(QChar c)
{
    switch (c.unicode()) {
    case '<': return QLatin1Char(',');
    case '>': return QLatin1Char('.');
    case '?': return QLatin1Char('/');
    case '"': return QLatin1Char('\'');
    default: return c.toLower();
    }
}

} // namespace

QString noteName(int n)
{
    return QString::fromLatin1(kNoteNames[((n % 12) + 12) % 12]);
}

bool isBlack(int keyIndex)
{
    return noteName(keyIndex).contains(QLatin1Char('#'));
}

QRect keyRect(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= kKeyCount)
        return {};
    if (isBlack(keyIndex))
        return { whiteLeft(keyIndex - 1) + kBlackOffset, kTop, kBlackWidth, kBlackHeight };
    return { whiteLeft(keyIndex), kTop, kWhiteWidth, kWhiteHeight };
}

QRgb keyColour(int keyIndex, bool pressed)
{
    if (isBlack(keyIndex))
        return pressed ? kBlackPressed : kBlackReleased;
    return pressed ? kWhitePressed : kWhiteReleased;
}

int noteNumber(int keyIndex, int octave, bool shift, int key)
{
    return keyIndex + 12 * (octave + (shift ? 1 : 0)) + key;
}

int keyIndexForChar(QChar c)
{
    const QChar u = unshifted(c);
    if (u.unicode() == 0 || u.unicode() > 127)
        return -1;
    const char* at = std::strchr(kKeyChars, static_cast<char>(u.unicode()));
    if (at == nullptr)
        return -1;
    // "c" is the fifth key and plays the middle C.
    return static_cast<int>(at - kKeyChars) + kMiddleCIndex - 4;
}

int keyCode(QChar c)
{
    const QChar u = unshifted(c);
    if (u.unicode() == 0 || u.unicode() > 127)
        return -1;
    const char* at = std::strchr(kKeyList, static_cast<char>(u.unicode()));
    return at == nullptr ? -1 : static_cast<int>(at - kKeyList);
}

} // namespace PianoKeys
