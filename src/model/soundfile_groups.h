#pragma once

#include "services/global_methods.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// Soundfile lists and their entries, and the built-in soundfile groups.
//
// A mood's soundfile list is its entries joined by GlobalMethods::FileSeparator
// (the character with code 14), with no separator before the first or after
// the last. An entry is 12 setting characters followed by the file's name
// within the soundfiles folder. Setting k is stored as the character whose
// code is its value plus GlobalMethods::FileSeparatorValue (15); the pan (setting 3,
// -100..100) is kept as (pan + 100) / 2 with the fraction dropped. Codes above
// 127 (a muted volume holds volume + 101) are two bytes in UTF-8, so every
// position and length here counts QChars, never bytes.
// Main thread only.
namespace Mood {

inline constexpr int kSoundfileSettings = 12;
inline constexpr int kMaxSoundfiles = 32; // readers use at most this many entries
inline constexpr int kPanSetting = 3;
inline constexpr int kNumBuiltinSoundfileGroups = 11;

// The whole list of a mood without soundfiles. Readers compare the whole list
// with it before anything else.
inline const QString kNoSoundfileList = QStringLiteral("123456789012[no file]");

// One decoded entry. settings holds the values as the program uses them, the
// pan as -100..100.
struct SoundfileEntry {
    std::array<int, kSoundfileSettings> settings {};
    QString name;

    // The first 12 characters are the settings, the rest is the name. A
    // character missing from a short entry reads as value 0, as a setting
    // missing from a short array is written.
    static SoundfileEntry parse(const QString& entry);
    // The entry text: the exact inverse of parse for encodable values. The
    // name is written as it is; SetSoundfileName is the one that title-cases.
    QString format() const;
};

// Setting k's character for value (the pan as -100..100), and back.
QChar EncodeSoundfileSetting(int k, int value);
int DecodeSoundfileSetting(int k, QChar c);

// The entries of a soundfile list as text, at most kMaxSoundfiles of them;
// none for kNoSoundfileList and for the empty text.
QStringList SoundFileListEntries(const QString& list);
// The decoded entries of a soundfile list, as SoundFileListEntries counts them.
std::vector<SoundfileEntry> ParseSoundFileList(const QString& list);

// The name with each word's first letter upper case and the rest lower case;
// a word starts at the beginning and after white space, so "River.aiff" keeps
// its extension as "River.aiff". Soundfile entries and the soundfiles folder
// table use the same form, and names are matched without regard to case.
QString TitleCase(const QString& name);

// Builds one entry from up to 12 settings (settings 0 upwards, the pan as
// -100..100) and a file name. Element 3 of the caller's array is replaced by
// the kept pan value, (pan + 100) / 2; settings past the array's end are
// written as 0. The name is title-cased; an empty name gives the 12 setting
// characters alone.
QString SetSoundfileName(const QString& name, std::vector<int>& settings);

// The 21 soundfiles the built-in groups use, in their fixed order.
const QStringList& BuiltinSoundfileNames();

// The soundfile list of built-in group group mod 11: three entries. A negative
// group gives the empty text. Sets lastSoundfileGroup to 10.
QString GetSoundFileList(int group);

// Row m takes the built-in mood loaded last by MoodSetup: Name(m) = theName,
// Set(m, k) = Data(k) for every element of Data, and the soundfile list of
// group theSFnum. The session copies and the other per-mood arrays are left alone.
void CopyPlusSoundfiles(int m);

} // namespace Mood
