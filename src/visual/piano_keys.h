#pragma once

#include <QRect>
#include <QRgb>
#include <QString>

// The piano keyboard's five octaves of keys and how keys and computer keys
// turn into note numbers. Pure functions; any thread.
namespace PianoKeys {

inline constexpr int kKeyCount = 60; // semitones above the lowest key, a C
inline constexpr int kWhiteKeyCount = 35;
inline constexpr int kBlackKeyCount = 25;
inline constexpr int kMiddleCIndex = 12; // the key played by the computer key "c"

inline constexpr QRgb kWhiteReleased = 0xFFFFFF;
inline constexpr QRgb kWhitePressed = 0x3C3C3C;
inline constexpr QRgb kBlackReleased = 0x32323D;
inline constexpr QRgb kBlackPressed = 0x787878;

// The playable computer keys in order, and the keyboard layout's characters
// in virtual-key-code order (codes 0..47, then space and grave accent).
inline constexpr char kKeyChars[] = "azsxcfvgbnjmk,l./'";
extern const char kKeyList[];

// The twelve note names "C" .. "B".
QString noteName(int n);
// Key i is black when its note name holds a sharp.
bool isBlack(int keyIndex);
// Where the key stands in the window (content coordinates); an empty rect
// outside 0..59.
QRect keyRect(int keyIndex);
QRgb keyColour(int keyIndex, bool pressed);

// The note of a key press: key index + 12 x (octave + 1 with Shift) + key.
// Passed on unlimited; the sound engine limits the pitch.
int noteNumber(int keyIndex, int octave, bool shift, int key);

// The key index a typed character plays, -1 when it plays none. Letters
// match in either case; "<", ">", "?" and '"' stand for the same keys
// without Shift.
int keyIndexForChar(QChar c);
// The virtual key code of the key that types c, -1 when there is none.
int keyCode(QChar c);

} // namespace PianoKeys
