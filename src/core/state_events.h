#pragma once

#include "state/state_hooks.h"

#include <QObject>

#include <functional>

class MoodEngine;
class PlayerState;

// The program state's and the mood file's calls up into the windows and the
// play schedule (StateHooks), announced as signals; the calls' contracts are
// in state_hooks.h. Main thread only.
class StateEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The schedule's table was emptied and switched off.
    void scheduleEmptied();
    // Schedule rows were read or merged: the schedule starts again from them.
    void scheduleRowsRead();
    // The status line's text changed.
    void statusTextChanged(const QString& text);
    // The mood table was replaced.
    void moodTableReplaced();
    // The state's events (contracts in state_hooks.h).
    void windowSettingsRead();
    void fontSizeChanged();
    void coloursChanged();
    // The picture data changed: the picture data file is written.
    void sceneDataChanged();
};

// The one StateHooks of the program. The engine's file settings are read and
// written in the engine's module (MoodSound) and the player's (the volumes'
// change-all switch), even before the engine runs; the commands that need the
// running engine (MuteMasterVol, LoadSynth, SetMood) do nothing before it. A
// mute read from the mood file is the player's command, announced by the
// player. Everything else is announced by events(). Main thread only.
class CoreStateHooks final : public StateHooks {
public:
    explicit CoreStateHooks(MoodEngine& engine)
        : m_engine(engine)
    {
    }

    StateEvents& events() { return m_events; }
    // The player whose values the files restore (the core's).
    void setPlayer(PlayerState* player) { m_player = player; }

    EngineFileSettings engineFileSettings() override;
    void setEngineFileSettings(const EngineFileSettings& settings) override;
    void MuteMasterVol(bool mute) override;
    void LoadSynth(int n) override;
    void SetMood(int m) override;

    void scheduleEmptied() override { Q_EMIT m_events.scheduleEmptied(); }
    void scheduleRowsRead() override { Q_EMIT m_events.scheduleRowsRead(); }
    void statusTextChanged(const QString& text) override { Q_EMIT m_events.statusTextChanged(text); }
    void moodTableReplaced() override { Q_EMIT m_events.moodTableReplaced(); }
    void windowSettingsRead() override { Q_EMIT m_events.windowSettingsRead(); }
    void fontSizeChanged() override { Q_EMIT m_events.fontSizeChanged(); }
    void coloursChanged() override { Q_EMIT m_events.coloursChanged(); }
    void SaveSceneData() override { Q_EMIT m_events.sceneDataChanged(); }

private:
    MoodEngine& m_engine;
    StateEvents m_events;
    PlayerState* m_player = nullptr;
};
