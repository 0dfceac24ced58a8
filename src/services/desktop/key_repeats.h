#pragma once

// A key held down acts as the desktop delivers it: once, where a press acts
// once (a switch, a button, a link, a pop-up, a menu command that does not
// repeat), and at every repeat where a press steps (a slider, a knob, the
// volume, Undo and Redo). Main thread only.
//
// An X server sends each repeat of a held key as a release and a press with
// the same key and the same time. Qt's X11 plugin marks the pair as
// auto-repeat only when, as it handles the release, the press already waits
// in its queue; when the press comes a moment later (often, under a window
// manager or on a busy machine) the pair reaches the program as a real
// release and a new press, and Qt's buttons, its shortcuts and our controls
// all take a new press. Which events belong together is said by the events
// alone: a press not marked as a repeat whose key (native scan code) and time
// are those of the unmarked release just before it is a repeat all the same.
// Such a press goes on marked as the repeat it is, so Qt's shortcut map and
// the focused control treat it as they treat the repeats the plugin marks.
// The release before it has already been delivered as real: a Qt button
// clicks on it, and the press that follows, being a repeat, no longer
// presses it again. A person's next press of the key comes milliseconds
// later, never with the release's time; events without a native scan code
// (synthesised ones, Qt's offscreen platform) are left as they are.
namespace KeyRepeats {

// Installs the filter on the application, once; later calls do nothing.
// The application (GlimWaverApplication) calls it as it starts.
void install();

} // namespace KeyRepeats
