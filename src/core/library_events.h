#pragma once

#include "engine/engine_library_hooks.h"
#include "engine/mood_sound.h"

#include <QObject>

// The library commands' calls up into the program state and the files
// (MoodLibraryHooks), announced as signals; the calls' contracts are in
// model/mood_library.h. What they change of the moods comes as the mood
// model's events and the commands' answers, which MoodStore announces.
// Main thread only.
class LibraryEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Something the mood file keeps changed (a mood added, a kept setting):
    // the file is written.
    void moodFileChanged();
    // The library replaced what the files keep (a reset, a restored
    // session): the preferences and the mood file are written now.
    void savesDue();
    // The built-in moods are about to come back: the schedule empties.
    void moodsResetStarted();
};

// The one MoodLibraryHooks of the program once the engine runs: the engine's
// part as EngineLibraryHooks does it, the rest announced. Main thread only.
class CoreLibraryHooks final : public EngineLibraryHooks {
public:
    CoreLibraryHooks(MoodEngine& engine, LibraryEvents& events)
        : EngineLibraryHooks(engine)
        , m_events(events)
    {
    }

    void moodFileChanged() override { Q_EMIT m_events.moodFileChanged(); }
    void savesDue() override { Q_EMIT m_events.savesDue(); }
    void moodsResetStarted() override { Q_EMIT m_events.moodsResetStarted(); }

private:
    LibraryEvents& m_events;
};
