#pragma once

#include "engine/engine_library_hooks.h"
#include "model/mood.h"

#include <QObject>

#include <functional>

// The mood model's and the library commands' calls up into the program state,
// the files and the windows (MoodModelHooks, MoodLibraryHooks), announced as
// signals; the calls' contracts are in model/mood.h and model/mood_library.h.
// Main thread only.
class LibraryEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The mood model.
    void SetupThemesList(int theme);
    void HighlightMoodRow(int row);
    void Beep();

    // The library commands.
    void SaveMoodsFile();
    void ForceSave();
    void InitSchedule();
    void SetupGWmarqueeText();
    void displayGWInfo(int code);
    void SetupMoodsList(int mood, int selectRow);
    void RestartMoodEditor();
    void RefreshMoodRowCells(int mood);
    // A listener shows the window modally and adds the mood (Mood::Created).
    void ShowCreateMood(QWidget* window);
    void ResetUndoWindows();
};

// The one MoodModelHooks of the program. Main thread only.
class CoreModelHooks final : public MoodModelHooks {
public:
    explicit CoreModelHooks(LibraryEvents& events)
        : m_events(events)
    {
    }
    void SetupThemesList(int theme) override { Q_EMIT m_events.SetupThemesList(theme); }
    void HighlightMoodRow(int row) override { Q_EMIT m_events.HighlightMoodRow(row); }
    void Beep() override { Q_EMIT m_events.Beep(); }

private:
    LibraryEvents& m_events;
};

// The one MoodLibraryHooks of the program once the engine runs: the engine's
// part as EngineLibraryHooks does it, the rest announced. Main thread only.
class CoreLibraryHooks final : public EngineLibraryHooks {
public:
    explicit CoreLibraryHooks(LibraryEvents& events)
        : m_events(events)
    {
    }

    // Answers; empty ones give the defaults (no row, no window).
    std::function<int()> highlightedMoodRow;
    std::function<QWidget*()> frontWindow;

    void SaveMoodsFile() override { Q_EMIT m_events.SaveMoodsFile(); }
    void ForceSave() override { Q_EMIT m_events.ForceSave(); }
    void InitSchedule() override { Q_EMIT m_events.InitSchedule(); }
    void SetupGWmarqueeText() override { Q_EMIT m_events.SetupGWmarqueeText(); }
    void displayGWInfo(int code) override { Q_EMIT m_events.displayGWInfo(code); }
    int HighlightedMoodRow() const override
    {
        return highlightedMoodRow ? highlightedMoodRow() : EngineLibraryHooks::HighlightedMoodRow();
    }
    void SetupMoodsList(int mood, int selectRow) override { Q_EMIT m_events.SetupMoodsList(mood, selectRow); }
    void RestartMoodEditor() override { Q_EMIT m_events.RestartMoodEditor(); }
    void RefreshMoodRowCells(int mood) override { Q_EMIT m_events.RefreshMoodRowCells(mood); }
    void ShowCreateMood(QWidget* window) override { Q_EMIT m_events.ShowCreateMood(window); }
    void ResetUndoWindows() override { Q_EMIT m_events.ResetUndoWindows(); }
    QWidget* FrontWindow() const override
    {
        return frontWindow ? frontWindow() : EngineLibraryHooks::FrontWindow();
    }

private:
    LibraryEvents& m_events;
};
