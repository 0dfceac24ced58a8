#pragma once

#include "core/mood_store.h"
#include "engine/engine_library_hooks.h"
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
    void SaveMoodsFile();
    void ForceSave();
    void InitSchedule();
    void displayGWInfo(int code);
    void RestartMoodEditor();
    // A listener shows the window modally and adds the mood (Mood::Created).
    void ShowCreateMood(QWidget* window);
    void ResetUndoWindows();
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
    explicit CoreLibraryHooks(LibraryEvents& events)
        : m_events(events)
    {
    }

    // Answers; an empty one gives the default (no window).
    std::function<QWidget*()> frontWindow;

    void SaveMoodsFile() override { Q_EMIT m_events.SaveMoodsFile(); }
    void ForceSave() override { Q_EMIT m_events.ForceSave(); }
    void InitSchedule() override { Q_EMIT m_events.InitSchedule(); }
    void displayGWInfo(int code) override { Q_EMIT m_events.displayGWInfo(code); }
    void RestartMoodEditor() override { Q_EMIT m_events.RestartMoodEditor(); }
    void ShowCreateMood(QWidget* window) override { Q_EMIT m_events.ShowCreateMood(window); }
    void ResetUndoWindows() override { Q_EMIT m_events.ResetUndoWindows(); }
    QWidget* FrontWindow() const override
    {
        return frontWindow ? frontWindow() : EngineLibraryHooks::FrontWindow();
    }

private:
    LibraryEvents& m_events;
};
