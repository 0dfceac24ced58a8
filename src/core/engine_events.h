#pragma once

#include "engine/engine_host.h"

#include <QObject>

#include <functional>

// The sound engine's calls up (EngineHost), announced as signals so that any
// number of windows, menus and the tray can follow them. Each signal carries
// the name and the arguments of the call it announces; the calls' contracts
// are in engine_host.h. Listeners connect directly (the engine calls on the
// main thread and expects the work done when the call returns).
// Main thread only.
class EngineEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void ChimeMove(int velocity);
    void ColorDisplay(int inst, int slot, NoteColour colour);
    void ColorErase(int inst, int slot);
    void UpdateShowColors();

    // The playing mood (MoodStore turns these into its signals).
    void MoodStarted(int mood);
    void KeyChanged();
    void SoundfilesChanged(int mood);

    void UpdateGWnext();

    // The player's events, which PlayerState turns into its signals.
    void playStateChanged(bool playing);
    void levelChanged(int slider);
    void moodTimerChanged();
    void moodTimeCounted();

    void SetupRestart();
    void DoRestartCheck();

    void DoSave();

    void SetScheduleCounting(bool counting);
    void TimeOfDayUpdate();
    void SleepWakeUpdate();

    void ToggleRecord();
    void RecordSignFlashing();
    void UpdateRecordTime();
    void UpdateRecordDisplay();
    void NextPic();
    void SceneProgressBarRefresh();
};

// The one EngineHost of the program: every notification is emitted by
// events(); every question is answered by the answer set for it, or by the
// host's default while none is set (a question has one answer, not many
// listeners).
// Main thread only.
class CoreEngineHost final : public EngineHost {
public:
    EngineEvents& events() { return m_events; }

    // Answers to the engine's questions; an empty one gives EngineHost's default.
    std::function<double()> scheduleMinPlayTime;
    std::function<bool()> shuttingDown;
    std::function<bool()> scheduleCounting;
    std::function<bool(QDateTime& start, int& mood)> nextScheduleStart;
    std::function<bool()> sleepFadeInProgress;
    std::function<bool()> sceneWindowVisible;

    void ChimeMove(int velocity) override { Q_EMIT m_events.ChimeMove(velocity); }
    void ColorDisplay(int inst, int slot, NoteColour colour) override
    {
        Q_EMIT m_events.ColorDisplay(inst, slot, colour);
    }
    void ColorErase(int inst, int slot) override { Q_EMIT m_events.ColorErase(inst, slot); }
    void UpdateShowColors() override { Q_EMIT m_events.UpdateShowColors(); }

    void MoodStarted(int mood) override { Q_EMIT m_events.MoodStarted(mood); }
    void KeyChanged() override { Q_EMIT m_events.KeyChanged(); }
    void SoundfilesChanged(int mood) override { Q_EMIT m_events.SoundfilesChanged(mood); }
    void UpdateGWnext() override { Q_EMIT m_events.UpdateGWnext(); }
    double ScheduleMinPlayTime() const override
    {
        return scheduleMinPlayTime ? scheduleMinPlayTime() : EngineHost::ScheduleMinPlayTime();
    }
    void playStateChanged(bool playing) override { Q_EMIT m_events.playStateChanged(playing); }
    void levelChanged(int slider) override { Q_EMIT m_events.levelChanged(slider); }
    void moodTimerChanged() override { Q_EMIT m_events.moodTimerChanged(); }
    void moodTimeCounted() override { Q_EMIT m_events.moodTimeCounted(); }

    void SetupRestart() override { Q_EMIT m_events.SetupRestart(); }
    void DoRestartCheck() override { Q_EMIT m_events.DoRestartCheck(); }
    bool ShuttingDown() const override { return shuttingDown ? shuttingDown() : EngineHost::ShuttingDown(); }

    void DoSave() override { Q_EMIT m_events.DoSave(); }

    bool ScheduleCounting() const override
    {
        return scheduleCounting ? scheduleCounting() : EngineHost::ScheduleCounting();
    }
    void SetScheduleCounting(bool counting) override { Q_EMIT m_events.SetScheduleCounting(counting); }
    bool NextScheduleStart(QDateTime& start, int& mood) const override
    {
        return nextScheduleStart ? nextScheduleStart(start, mood)
                                 : EngineHost::NextScheduleStart(start, mood);
    }
    void TimeOfDayUpdate() override { Q_EMIT m_events.TimeOfDayUpdate(); }
    bool SleepFadeInProgress() const override
    {
        return sleepFadeInProgress ? sleepFadeInProgress() : EngineHost::SleepFadeInProgress();
    }
    void SleepWakeUpdate() override { Q_EMIT m_events.SleepWakeUpdate(); }

    void ToggleRecord() override { Q_EMIT m_events.ToggleRecord(); }
    void RecordSignFlashing() override { Q_EMIT m_events.RecordSignFlashing(); }
    void UpdateRecordTime() override { Q_EMIT m_events.UpdateRecordTime(); }
    void UpdateRecordDisplay() override { Q_EMIT m_events.UpdateRecordDisplay(); }
    bool SceneWindowVisible() const override
    {
        return sceneWindowVisible ? sceneWindowVisible() : EngineHost::SceneWindowVisible();
    }
    void NextPic() override { Q_EMIT m_events.NextPic(); }
    void SceneProgressBarRefresh() override { Q_EMIT m_events.SceneProgressBarRefresh(); }

private:
    EngineEvents m_events;
};
