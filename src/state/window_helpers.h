#pragma once

#include "services/module_reset.h"

#include <QString>
#include <QStringList>

// Small shared operations of the Globals module that need no window: the size
// text of the preferences window, and the help topic table. What opens a help
// page or a window is in platform/window_toggles.h. Main thread only.
namespace WindowHelpers {

// The size text: "No size limit" for 0 bytes or less; below 1,000,000 bytes
// the kilobytes (bytes / 1024) rounded, + " KB"; from 1,000,000 bytes
// bytes / 1,024,000 with one decimal, + " MB" (5,120,000 gives "5.0 MB").
// Any thread.
QString FormattedSizeString(int bytes);

// The help book's folder name, and its topics 0 to 15: a page (file name
// without ".html") and its anchors by position; a topic without anchors
// has the one empty anchor at position 0.
inline const QString kHelpBook = QStringLiteral("GlimWaver Help");
inline constexpr int kLastHelpTopic = 15;
// The help topic and position shown last, and the help search's scope.
inline int HelpTopicNum = 0;
inline int HelpTextPos = 0;
inline bool SearchAllHelp = false; // kept in the preferences file only
inline void resetHelpState()
{
    HelpTopicNum = 0;
    HelpTextPos = 0;
    SearchAllHelp = false;
}
inline const bool kHelpResetAdded = ModuleReset::add(&resetHelpState);
struct HelpTopic {
    QString page;
    QStringList anchors;
};
// Topic t limited to 0..15. Topic 14, which no window asks for, is the index.
const HelpTopic& helpTopic(int topic);

// Where a help request leads.
struct HelpPlace {
    int topic = 0; // limited to 0..15
    int position = 0; // at most the topic's last anchor position; negative stays negative
    QString page; // with ".html"
    QString anchor; // "#" + the anchor, or empty
};
// The page and anchor for a request of topic and position. Pure.
HelpPlace HelpPlaceFor(int topic, int position);
// The same, and HelpTopicNum and HelpTextPos remember it.
HelpPlace NoteHelpRequest(int topic, int position);

} // namespace WindowHelpers
