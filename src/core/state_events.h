#pragma once

#include "state/state_hooks.h"

#include <QObject>

#include <functional>

class PlayerState;

// The program state's and the mood file's calls up into the windows and the
// play schedule (StateHooks), announced as signals; the calls' contracts are
// in state_hooks.h. Main thread only.
class StateEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void ScheduleSwitchedOff();
    void RestartSchedule();
    void SetInfoLabel(const QString& text);
    void AdjWinContents();
    void RestartMoodEditor();
    void SetMoodsListColumnWidths(const QString& widths);
    void SetMoodsListColumnWidth(int column, int width);
    // After the divider has been limited (AdjustThemeDivider's answer).
    void AdjustThemeDivider(int width);
    void SetThemesListWidth(int width);
    void DeleteAllToolbarItems();
    void PlaceMainWindow(int top, int left);
    void UpdateFontSize();
    void RefreshAllWindows();
    void SaveSceneData();
};

// The one StateHooks of the program. The engine's file settings are read and
// written in the engine's module (MoodSound) and the player's (the volumes'
// change-all switch), even before the engine runs; the commands that need the
// running engine (MuteMasterVol, LoadSynth, SetMood) do nothing before it. A
// mute read from the mood file is the player's command, announced by the
// player. Everything else is announced by events(). Main thread only.
class CoreStateHooks final : public StateHooks {
public:
    StateEvents& events() { return m_events; }
    // The player whose values the files restore (the core's).
    void setPlayer(PlayerState* player) { m_player = player; }

    // Limits the divider's width; empty: the width stands.
    std::function<int(int width)> adjustThemeDivider;

    EngineFileSettings engineFileSettings() override;
    void setEngineFileSettings(const EngineFileSettings& settings) override;
    void MuteMasterVol(bool mute) override;
    void LoadSynth(int n) override;
    void SetMood(int m) override;

    void ScheduleSwitchedOff() override { Q_EMIT m_events.ScheduleSwitchedOff(); }
    void RestartSchedule() override { Q_EMIT m_events.RestartSchedule(); }
    void SetInfoLabel(const QString& text) override { Q_EMIT m_events.SetInfoLabel(text); }
    void AdjWinContents() override { Q_EMIT m_events.AdjWinContents(); }
    void RestartMoodEditor() override { Q_EMIT m_events.RestartMoodEditor(); }
    void SetMoodsListColumnWidths(const QString& widths) override
    {
        Q_EMIT m_events.SetMoodsListColumnWidths(widths);
    }
    void SetMoodsListColumnWidth(int column, int width) override
    {
        Q_EMIT m_events.SetMoodsListColumnWidth(column, width);
    }
    int AdjustThemeDivider(int width) override
    {
        const int limited
            = adjustThemeDivider ? adjustThemeDivider(width) : StateHooks::AdjustThemeDivider(width);
        Q_EMIT m_events.AdjustThemeDivider(limited);
        return limited;
    }
    void SetThemesListWidth(int width) override { Q_EMIT m_events.SetThemesListWidth(width); }
    void DeleteAllToolbarItems() override { Q_EMIT m_events.DeleteAllToolbarItems(); }
    void PlaceMainWindow(int top, int left) override { Q_EMIT m_events.PlaceMainWindow(top, left); }
    void UpdateFontSize() override { Q_EMIT m_events.UpdateFontSize(); }
    void RefreshAllWindows() override { Q_EMIT m_events.RefreshAllWindows(); }
    void SaveSceneData() override { Q_EMIT m_events.SaveSceneData(); }

private:
    StateEvents m_events;
    PlayerState* m_player = nullptr;
};
