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
    void NoteChanged(const NoteEvent& note);
    void UpdateShowColors();

    void UpdateMusicalKey();
    void UpdateGWname();
    void UpdateGWnext();
    void hiliteSelectedMoodThemes();
    void SetMoodsListCell(int row, int column, const QString& text);
    // After the mood has become current (the default part of ChangeMood).
    void ChangeMood(int mood, bool select);

    // The player's events, which PlayerState turns into its signals.
    void playStateChanged(bool playing);
    void levelChanged(int slider);
    void moodTimerChanged();
    void moodTimeCounted();

    void SetScheduleCounting(bool counting);

    void UpdateMoodsListbox(int mood, int column, const QString& text);
    void UpdateGWsoundfiles();
    void SetupSoundfilesListbox();
    void SetupSoundfilesList();
    void SaveSoundfileSettings();

    void MoodNameDisplay();
    void UpdateSceneGWname();
    void ToggleRecord();
};

// The one EngineHost of the program: every notification is emitted by
// events(); every question is answered by the answer set for it, or by the
// host's default while none is set (a question has one answer, not many
// listeners). ChangeMood does the default's part (row and SetMood) before
// announcing it.
// Main thread only.
class CoreEngineHost final : public EngineHost {
public:
    EngineEvents& events() { return m_events; }

    // Answers to the engine's questions; an empty one gives EngineHost's default.
    std::function<double()> scheduleMinPlayTime;
    std::function<int()> moodsListCount;
    std::function<bool()> shuttingDown;
    std::function<bool()> scheduleCounting;
    std::function<bool(QDateTime& start, int& mood)> nextScheduleStart;
    std::function<bool()> sleepFadeInProgress;
    std::function<QString(const QString& list, bool all)> formatSoundfiles;
    std::function<bool()> sceneWindowVisible;

    void NoteChanged(const NoteEvent& note) override { Q_EMIT m_events.NoteChanged(note); }
    void UpdateShowColors() override { Q_EMIT m_events.UpdateShowColors(); }

    void UpdateMusicalKey() override { Q_EMIT m_events.UpdateMusicalKey(); }
    void UpdateGWname() override { Q_EMIT m_events.UpdateGWname(); }
    void UpdateGWnext() override { Q_EMIT m_events.UpdateGWnext(); }
    double ScheduleMinPlayTime() const override
    {
        return scheduleMinPlayTime ? scheduleMinPlayTime() : EngineHost::ScheduleMinPlayTime();
    }
    void hiliteSelectedMoodThemes() override { Q_EMIT m_events.hiliteSelectedMoodThemes(); }
    int MoodsListCount() const override
    {
        return moodsListCount ? moodsListCount() : EngineHost::MoodsListCount();
    }
    void SetMoodsListCell(int row, int column, const QString& text) override
    {
        Q_EMIT m_events.SetMoodsListCell(row, column, text);
    }
    void ChangeMood(int mood, bool select) override;
    void playStateChanged(bool playing) override { Q_EMIT m_events.playStateChanged(playing); }
    void levelChanged(int slider) override { Q_EMIT m_events.levelChanged(slider); }
    void moodTimerChanged() override { Q_EMIT m_events.moodTimerChanged(); }
    void moodTimeCounted() override { Q_EMIT m_events.moodTimeCounted(); }

    bool ShuttingDown() const override { return shuttingDown ? shuttingDown() : EngineHost::ShuttingDown(); }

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
    bool SleepFadeInProgress() const override
    {
        return sleepFadeInProgress ? sleepFadeInProgress() : EngineHost::SleepFadeInProgress();
    }

    QString FormatSoundfiles(const QString& list, bool all) const override
    {
        return formatSoundfiles ? formatSoundfiles(list, all) : EngineHost::FormatSoundfiles(list, all);
    }
    void UpdateMoodsListbox(int mood, int column, const QString& text) override
    {
        Q_EMIT m_events.UpdateMoodsListbox(mood, column, text);
    }
    void UpdateGWsoundfiles() override { Q_EMIT m_events.UpdateGWsoundfiles(); }
    void SetupSoundfilesListbox() override { Q_EMIT m_events.SetupSoundfilesListbox(); }
    void SetupSoundfilesList() override { Q_EMIT m_events.SetupSoundfilesList(); }
    void SaveSoundfileSettings() override { Q_EMIT m_events.SaveSoundfileSettings(); }

    void MoodNameDisplay() override { Q_EMIT m_events.MoodNameDisplay(); }
    void UpdateSceneGWname() override { Q_EMIT m_events.UpdateSceneGWname(); }
    void ToggleRecord() override { Q_EMIT m_events.ToggleRecord(); }
    bool SceneWindowVisible() const override
    {
        return sceneWindowVisible ? sceneWindowVisible() : EngineHost::SceneWindowVisible();
    }

private:
    EngineEvents m_events;
};
