#pragma once

class QString;
class QWidget;

namespace ControlAccessibility {

// A change that a key on the focused control makes to another control (the
// piano's arrows set its Musical Key and Octave, its Tab Sustain; a time
// field the keys come to switches its panel between At and In) is told to a
// screen reader, which says what happens to the element its focus is at
// alone (a change of another one it passes over). Called after the change,
// with the control that changed:
// - when the key brought the focus to the control (the time field), the
//   control's description reads the changed control as it is heard now
//   ("Sleep In: selected"), said with the focus; the control's own
//   description is given back once the reader has had it (a moment after
//   the focus, or as the focus leaves where the reader would say the
//   control's own description again as a new one);
// - when the focus stays where it was (the piano's keys), the focus is told
//   at the changed control, which a screen reader then says with its value
//   ("Musical Key C#"), and says each further change of it as its own; the
//   keys stay where they are, and the next control a change is made to, or
//   the next focus, is told again.
// (Qt 6.4 has no event that tells a screen reader words to say, and tells a
// changed name with the element alone, which Orca does not say: these are
// the program's one way to tell such a change.) Nothing while no screen
// reader listens, or when the changed control has the focus itself (it
// tells its own change). Main thread only.
void tellChange(QWidget* changed);

// A change a key or a click makes that sends the focus on to another
// control (choosing a time field's "In:" gives the focus to its digits):
// told as the focus comes to `comingTo`, which the caller gives the focus
// next, as tellChange tells a change made as the keys come to a control,
// in that control's description ("Sleep In: selected", said with the
// digits' focus). A reader says the new focus alone, and the change of the
// control the focus leaves not at all. Nothing when the focus does not come
// there before the event loop is back, or while no screen reader listens.
// Main thread only.
void tellChangeAsFocusMovesTo(QWidget* changed, QWidget* comingTo);

// Words that tell what a command did where nothing the keys are at shows it
// (a pause or a mood's start, whatever made it: "Paused", "Playing Bells at
// Evening"; a volume key's new level): said once by a screen reader,
// wherever its focus is, which stays where it is.
//
// Told as a notification of the window in front, in a status bar of its
// own that shows nothing: Orca says a notification as it is shown, by its
// name alone when it lies in a status bar. A changed name or description of
// the focused element is not heard instead: Qt 6.4's bridge sends the
// element in place of the new words, which Orca cannot say.
//
// Heard once: the line is shown for the words alone and holds them only
// until the window is hidden or goes to the back, or the next news, so a
// window's return says no old news.
//
// Nothing while no screen reader listens or no window of the program is in
// front. Main thread only.
void tellNews(const QString& words);


// Follows the focus coming to each control, for tellChange; called once, by
// the layer's install().
void watchFocusArrivals();

} // namespace ControlAccessibility
