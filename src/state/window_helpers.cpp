/*
 * Turns sizes into text and help requests into a page and anchor. A request runs through
 * HelpPlaceFor, which limits the topic, looks it up in a fixed table and limits the position to
 * that topic's anchors. NoteHelpRequest does the same and then stores the result in the shared
 * HelpTopicNum and HelpTextPos.
 */
#include "state/window_helpers.h"

#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <algorithm>
#include <array>

namespace WindowHelpers {
namespace {

// Built on the first call and kept for the whole run, so references into it stay valid. The order
// is the interface: callers ask by index, so an entry moved or inserted would send them to other
// pages.
const std::array<HelpTopic, kLastHelpTopic + 1>& topics()
{
    static const std::array<HelpTopic, kLastHelpTopic + 1> table { {
        { QStringLiteral("index"), { QString() } },
        { QStringLiteral("Overview"),
            { QStringLiteral("window"), QStringLiteral("Menus"), QStringLiteral("Pictures"),
                QStringLiteral("Timers"), QStringLiteral("Editing"), QStringLiteral("Error"),
                QStringLiteral("Uninstall"), QStringLiteral("Miscellaneous") } },
        { QStringLiteral("Main"), { QString() } },
        { QStringLiteral("Moods and Themes"),
            { QStringLiteral("MoodsList"), QStringLiteral("Themes"), QStringLiteral("Files"),
                QStringLiteral("MoodTimers"), QStringLiteral("MoodTempo") } },
        { QStringLiteral("MenuBar"),
            { QStringLiteral("GlimWaver"), QStringLiteral("File"), QStringLiteral("Edit"),
                QStringLiteral("Controls"), QStringLiteral("Timers"), QStringLiteral("Mood"),
                QStringLiteral("Pictures"), QStringLiteral("Window"), QStringLiteral("Help") } },
        { QStringLiteral("Mood Editing"),
            { QStringLiteral("Window"), QStringLiteral("Instruments"), QStringLiteral("Notes"),
                QStringLiteral("Scales"), QStringLiteral("Keyboard"), QStringLiteral("Soundfiles"),
                QStringLiteral("Motion") } },
        { QStringLiteral("Timers"),
            { QStringLiteral("Note"), QStringLiteral("Mood_and_Picture"), QStringLiteral("Sleep_and_Wake"),
                QStringLiteral("Time_of_Day") } },
        { QStringLiteral("Audio Recording"),
            { QStringLiteral("Basics"), QStringLiteral("Recording_Methods") } },
        { QStringLiteral("Pictures"), { QStringLiteral("PictureWindow"), QStringLiteral("PictureList") } },
        { QStringLiteral("Chimes and Colors"), { QStringLiteral("Chimes"), QStringLiteral("Colors") } },
        { QStringLiteral("Preferences"),
            { QStringLiteral("General"), QStringLiteral("Windows"), QStringLiteral("Chimes"),
                QStringLiteral("Pictures"), QStringLiteral("Soundfiles"), QStringLiteral("Synths"),
                QStringLiteral("SleepWake") } },
        { QStringLiteral("Update Check"), { QString() } },
        { QStringLiteral("Scales"), { QString() } },
        { QStringLiteral("Issues"), { QString() } },
        { QStringLiteral("index"), { QString() } }, // no window asks for 14
        { QStringLiteral("Changes"), { QString() } },
    } };
    return table;
}

} // namespace

QString FormattedSizeString(int bytes)
{
    if (bytes <= 0)
        return QStringLiteral("No size limit");
    // The largest size shown in KB is 999,999 bytes, which is 976.6 and reads "977 KB".
    if (bytes < 1000000)
        return GlobalMethods::Format(bytes / 1024.0, QStringLiteral("###")) + QStringLiteral(" KB");
    // The divisor is 1000 KB of 1024 bytes, so 1,000,000 bytes come to 0.98 and read "1.0 MB".
    return GlobalMethods::Format(bytes / 1024000.0, QStringLiteral("#.0")) + QStringLiteral(" MB");
}

const HelpTopic& helpTopic(int topic)
{
    return topics().at(static_cast<std::size_t>(std::clamp(topic, 0, kLastHelpTopic)));
}

HelpPlace HelpPlaceFor(int topic, int position)
{
    HelpPlace place;
    place.topic = std::clamp(topic, 0, kLastHelpTopic);
    const HelpTopic& t = helpTopic(place.topic);
    // Limited from above only: topic 6 has four anchors, so position 9 becomes 3. A negative
    // position stays and means the page without an anchor.
    place.position = std::min(position, static_cast<int>(t.anchors.size()) - 1);
    place.page = t.page + QStringLiteral(".html");
    // Topic 6 at position 2 gives "Timers.html" and "#Sleep_and_Wake". The empty anchor of a topic
    // without sections adds no "#", so the page opens at its top.
    if (place.position >= 0 && !t.anchors.at(place.position).isEmpty())
        place.anchor = u'#' + t.anchors.at(place.position);
    return place;
}

HelpPlace NoteHelpRequest(int topic, int position)
{
    const HelpPlace place = HelpPlaceFor(topic, position);
    // The limited values are stored, not the ones asked for, so a topic of 99 is remembered as 15.
    WindowHelpers::HelpTopicNum = place.topic;
    WindowHelpers::HelpTextPos = place.position;
    return place;
}

} // namespace WindowHelpers
