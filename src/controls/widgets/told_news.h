#pragma once

class QString;

namespace ControlAccessibility {

// Words that tell what a key did where nothing the keys are at shows it
// (Space pausing the sound from any window, Return starting a mood:
// "Paused", "Playing Bells at Evening"): said once by a screen reader,
// wherever its focus is, which stays where it is.
//
// Told as a notification of the window in front, in a status bar of its
// own that shows nothing: Orca says a notification as it is shown, by its
// name alone when it lies in a status bar. A changed name or description of
// the focused element is not heard instead: Qt 6.4's bridge sends the
// element in place of the new words, which Orca cannot say.
//
// Nothing while no screen reader listens or no window of the program is in
// front. Main thread only.
void tellNews(const QString& words);

} // namespace ControlAccessibility
