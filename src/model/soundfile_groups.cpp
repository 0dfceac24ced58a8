#include "model/soundfile_groups.h"

#include "model/mood.h"
#include "model/mood_table.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <algorithm>

namespace Mood {
namespace {

    // Highest code a setting character may take: the next ones are UTF-16
    // surrogates, which do not survive the trip through a UTF-8 mood file.
    constexpr int kMaxSettingCode = 0xD7FF;

    struct BuiltinEntry {
        int file; // index into BuiltinSoundfileNames()
        // Settings 0..7: min pause, max pause, volume, pan (-100..100), min
        // play time, max play time, fade time, play-and-pause switch.
        std::array<int, 8> settings;
    };

    enum BuiltinFile {
        BlueJaysCry,
        BubblingFalls,
        Campfire,
        WallOfCrickets,
        QuietCrickets,
        DownByTheRiver,
        FrogChorus,
        HauntedForest,
        JungleSounds,
        OceanRain,
        OceanSurf,
        PeacefulForest,
        Rain,
        Rainforest,
        Rainstorm,
        ThunderLong,
        Thunder,
        Tidepool,
        TropicalBeach,
        LonelyCricket,
        WhaleSongs,
    };

    // Three entries per group, in list order. Groups are stored by number in
    // mood files and chosen by number in the create-mood window, so neither the
    // order of the groups nor of their entries may change.
    constexpr std::array<std::array<BuiltinEntry, 3>, kNumBuiltinSoundfileGroups> kGroups { {
        { { { PeacefulForest, { 5, 20, 50, 0, 50, 80, 30, 1 } },
            { Rainforest, { 10, 30, 50, 0, 20, 50, 30, 1 } },
            { LonelyCricket, { 10, 30, 50, 0, 10, 20, 20, 1 } } } },
        { { { TropicalBeach, { 5, 20, 60, 0, 60, 100, 30, 1 } },
            { JungleSounds, { 10, 30, 40, 0, 20, 40, 30, 1 } },
            { BubblingFalls, { 10, 20, 40, 0, 10, 30, 30, 1 } } } },
        { { { QuietCrickets, { 5, 20, 40, 0, 5, 15, 20, 1 } },
            { WallOfCrickets, { 10, 30, 50, 0, 5, 20, 20, 1 } },
            { DownByTheRiver, { 10, 30, 50, 0, 10, 30, 30, 1 } } } },
        { { { BubblingFalls, { 10, 20, 50, 0, 10, 30, 30, 1 } },
            { WallOfCrickets, { 10, 30, 50, 0, 5, 20, 20, 1 } },
            { LonelyCricket, { 10, 30, 50, 0, 10, 30, 20, 1 } } } },
        { { { Tidepool, { 10, 20, 50, 0, 40, 60, 30, 1 } },
            { Campfire, { 20, 30, 30, -100, 10, 20, 20, 1 } },
            { BlueJaysCry, { 10, 30, 40, 0, 30, 60, 30, 1 } } } },
        { { { OceanRain, { 10, 30, 50, -100, 10, 20, 20, 1 } },
            { OceanSurf, { 5, 20, 50, 100, 40, 70, 30, 1 } },
            { WhaleSongs, { 10, 30, 30, 0, 20, 40, 20, 1 } } } },
        { { { FrogChorus, { 20, 30, 30, -100, 5, 20, 30, 1 } },
            { Rain, { 5, 20, 30, 0, 10, 30, 30, 1 } },
            { Thunder, { 5, 20, 40, 100, 10, 30, 30, 1 } } } },
        { { { HauntedForest, { 20, 40, 50, 0, 30, 50, 30, 1 } },
            { JungleSounds, { 10, 30, 50, 0, 20, 40, 30, 1 } },
            { Rain, { 10, 30, 50, -100, 10, 20, 20, 1 } } } },
        { { { Rainstorm, { 10, 20, 50, 0, 40, 60, 30, 1 } },
            { Thunder, { 20, 30, 50, -100, 10, 30, 30, 1 } },
            { ThunderLong, { 20, 30, 50, 100, 20, 40, 30, 1 } } } },
        { { { Rainstorm, { 10, 20, 50, 0, 40, 60, 30, 1 } },
            { Rain, { 5, 20, 30, -100, 10, 30, 30, 1 } },
            { Rainforest, { 10, 30, 50, 100, 20, 50, 30, 1 } } } },
        { { { Rain, { 10, 20, 50, 0, 40, 60, 30, 1 } },
            { BubblingFalls, { 5, 20, 30, -100, 10, 30, 30, 1 } },
            { Rainforest, { 10, 30, 50, 100, 20, 50, 30, 1 } } } },
    } };

    // The code of a stored (already converted) setting value. A value that no
    // setting character can hold is limited: below 0 it would become the
    // separator or a control character and split or corrupt the list.
    QChar settingChar(int storedValue)
    {
        const int code = std::clamp(storedValue, 0, kMaxSettingCode - GlobalMethods::FileSeparatorValue)
            + GlobalMethods::FileSeparatorValue;
        return QChar(static_cast<char16_t>(code));
    }

    int keptPan(int pan) { return (pan + 100) / 2; }

} // namespace

QChar EncodeSoundfileSetting(int k, int value)
{
    return settingChar(k == kPanSetting ? keptPan(value) : value);
}

int DecodeSoundfileSetting(int k, QChar c)
{
    const int stored = static_cast<int>(c.unicode()) - GlobalMethods::FileSeparatorValue;
    return k == kPanSetting ? stored * 2 - 100 : stored;
}

SoundfileEntry SoundfileEntry::parse(const QString& entry)
{
    SoundfileEntry result;
    const QChar zero(static_cast<char16_t>(GlobalMethods::FileSeparatorValue));
    for (int k = 0; k < kSoundfileSettings; ++k)
        result.settings[static_cast<size_t>(k)] = DecodeSoundfileSetting(k, k < entry.size() ? entry.at(k) : zero);
    result.name = entry.mid(kSoundfileSettings);
    return result;
}

QString SoundfileEntry::format() const
{
    QString text;
    text.reserve(kSoundfileSettings + name.size());
    for (int k = 0; k < kSoundfileSettings; ++k)
        text.append(EncodeSoundfileSetting(k, settings[static_cast<size_t>(k)]));
    text.append(name);
    return text;
}

QStringList SoundFileListEntries(const QString& list)
{
    if (list.isEmpty() || list == kNoSoundfileList)
        return {};
    QStringList entries = list.split(GlobalMethods::FileSeparator);
    if (entries.size() > kMaxSoundfiles)
        entries.resize(kMaxSoundfiles);
    return entries;
}

std::vector<SoundfileEntry> ParseSoundFileList(const QString& list)
{
    std::vector<SoundfileEntry> result;
    const QStringList entries = SoundFileListEntries(list);
    result.reserve(static_cast<size_t>(entries.size()));
    for (const QString& entry : entries)
        result.push_back(SoundfileEntry::parse(entry));
    return result;
}

QString TitleCase(const QString& name)
{
    QString result;
    result.reserve(name.size());
    bool wordStart = true;
    for (const QChar c : name) {
        if (c.isSpace()) {
            wordStart = true;
            result.append(c);
        } else if (wordStart && c.isLetterOrNumber()) {
            wordStart = false;
            result.append(c.toUpper());
        } else {
            result.append(c.toLower());
        }
    }
    return result;
}

QString SetSoundfileName(const QString& name, std::vector<int>& settings)
{
    return ErrorReporter::Guarded([&] {
        // The pan is converted in the caller's array: the mood editor keeps
        // the converted value. An array too short to hold a pan has none to
        // convert (its settings 3..11 are written as 0).
        if (settings.size() > static_cast<size_t>(kPanSetting))
            settings[kPanSetting] = keptPan(settings[kPanSetting]);
        QString entry;
        for (const int value : settings)
            entry.append(settingChar(value));
        for (size_t k = settings.size(); k < static_cast<size_t>(kSoundfileSettings); ++k)
            entry.append(settingChar(0));
        entry.append(TitleCase(name));
        return entry;
    });
}

const QStringList& BuiltinSoundfileNames()
{
    static const QStringList names {
        QStringLiteral("Blue Jays Cry.aiff"),
        QStringLiteral("Bubbling Falls.aiff"),
        QStringLiteral("Campfire.aiff"),
        QStringLiteral("Wall of Crickets.aiff"),
        QStringLiteral("Quiet Crickets.aiff"),
        QStringLiteral("Down by the River.aiff"),
        QStringLiteral("Frog Chorus.aiff"),
        QStringLiteral("Haunted Forest.aiff"),
        QStringLiteral("Jungle Sounds.aiff"),
        QStringLiteral("Ocean Rain.aiff"),
        QStringLiteral("Ocean Surf.aiff"),
        QStringLiteral("Peaceful Forest.aiff"),
        QStringLiteral("Rain.aiff"),
        QStringLiteral("Rainforest.aiff"),
        QStringLiteral("Rainstorm.aiff"),
        QStringLiteral("Thunder Long.aiff"),
        QStringLiteral("Thunder.aiff"),
        QStringLiteral("Tidepool.aiff"),
        QStringLiteral("Tropical Beach.aiff"),
        QStringLiteral("Lonely Cricket.aiff"),
        QStringLiteral("Whale Songs.aiff"),
    };
    return names;
}

QString GetSoundFileList(int group)
{
    return ErrorReporter::Guarded([&] {
        lastSoundfileGroup = kNumBuiltinSoundfileGroups - 1;
        // The remainder keeps the sign of group: a negative group selects none.
        const int g = group % (lastSoundfileGroup + 1);
        if (g < 0)
            return QString();
        QStringList entries;
        for (const BuiltinEntry& e : kGroups.at(static_cast<size_t>(g))) {
            std::vector<int> settings(e.settings.begin(), e.settings.end());
            entries.append(SetSoundfileName(BuiltinSoundfileNames().at(e.file), settings));
        }
        return entries.join(GlobalMethods::FileSeparator);
    });
}

void CopyPlusSoundfiles(int m)
{
    ErrorReporter::Guarded([&] {
        changeInstalled([m](TableValues& table) { copyBuiltinRow(table, m); });
    });
}

} // namespace Mood
