#pragma once

#include <QString>
#include <QStringList>

// Finding a mood of the shown theme by a word of its name, as the main
// window's search field does while the user types. Pure functions.
namespace MoodSearch {

// Whether text begins a word of name: its first occurrence (ignoring case)
// starts the name or follows a blank, ";", "." or ",". Only the first
// occurrence counts. Empty text matches nothing.
bool matches(const QString& name, const QString& text);

// Looks through names (the shown theme's moods in list order) cyclically
// from position (1-based; outside 1..count it starts at 1), one step past it
// when again is set. On a match: position becomes the match's, text its full
// name, and the answer its row (position - 1). Otherwise -1, and position
// and text stay.
int find(const QStringList& names, QString& text, bool again, int& position);

} // namespace MoodSearch
