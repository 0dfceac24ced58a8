#pragma once

#include "core/mood_store.h"
#include "engine/engine_library_hooks.h"
#include "engine/mood_sound.h"
#include "model/mood.h"

#include <QObject>

#include <functional>

// The library commands' calls up into the program state, the files and the
// windows (MoodLibraryHooks), announced as signals; the calls' contracts are
// in model/mood_library.h. What they change of the moods comes as the mood
// model's events, which MoodStore announces (CoreModelHooks).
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
    // The status line's text code changed (0: the mood file's name).
    void statusLineChanged(int code);
    // The moods changed behind the mood editor's back.
    void moodsReplaced();
    // A mood is to be made in the create-a-mood window, modal within the
    // front window; a listener shows it and adds the mood (Mood::Created).
    void moodCreationAsked();
    // Nothing done before now can be undone.
    void undoHistoriesVoided();
};

// The one MoodModelHooks of the program: the mood model's events become
// MoodStore's signals. Main thread only.
class CoreModelHooks final : public MoodModelHooks {
public:
    explicit CoreModelHooks(MoodStore& moods)
        : m_moods(moods)
    {
    }
    void themesChanged(int theme) override { Q_EMIT m_moods.themeShown(theme); }
    void moodChanged(int mood) override { Q_EMIT m_moods.moodChanged(mood); }
    void moodRowHighlighted(int row) override
    {
        const int mood = m_moods.themeMoods(m_moods.currentTheme()).value(row, -1);
        if (mood >= 0)
            Q_EMIT m_moods.moodHighlightRequested(mood);
    }
    void alert() override { Q_EMIT m_moods.alert(); }

private:
    MoodStore& m_moods;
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

    // Answers; an empty one gives the default (no window).
    std::function<QWidget*()> frontWindow;

    void moodFileChanged() override { Q_EMIT m_events.moodFileChanged(); }
    void savesDue() override { Q_EMIT m_events.savesDue(); }
    void moodsResetStarted() override { Q_EMIT m_events.moodsResetStarted(); }
    void statusLineChanged(int code) override { Q_EMIT m_events.statusLineChanged(code); }
    void moodsReplaced() override { Q_EMIT m_events.moodsReplaced(); }
    void moodCreationAsked() override { Q_EMIT m_events.moodCreationAsked(); }
    void undoHistoriesVoided() override { Q_EMIT m_events.undoHistoriesVoided(); }
    QWidget* FrontWindow() const override
    {
        return frontWindow ? frontWindow() : EngineLibraryHooks::FrontWindow();
    }

private:
    LibraryEvents& m_events;
};
