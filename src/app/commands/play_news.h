#pragma once

#include <QObject>

class GlimWaverCore;

// What plays, told to a screen reader as it changes: each change of play
// and pause or of the playing mood, whatever made it (Space in any window,
// the Pause and Next Mood buttons of the main window and the mini
// controller, a menu item, the search field's Return, Return on a row), is
// told once, in the same words, from the core's own signals: a command added
// later cannot leave it out. Nothing shows it where the keys are (the mark
// that moves is in the Moods List, the button's face flips unheard). The
// changes of one turn of the event loop (a mood's start plays it again) are
// told as one, with the state they end in; one made while no window of the
// program is in front is not told (start-up, a sleeping desktop).
// Main thread only.
class PlayNews final : public QObject {
public:
    explicit PlayNews(GlimWaverCore& core, QObject* parent = nullptr);

private:
    void changed(bool moodStarted);
    void tell();

    GlimWaverCore& m_core;
    bool m_due = false;
    bool m_moodStarted = false;
    bool m_toldPlaying = false;
};
