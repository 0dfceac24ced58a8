#pragma once

#include "engine/engine_host.h"

#include <QObject>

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
    void noteSlotsChanged();

    // The playing mood (MoodStore turns these into its signals).
    void MoodStarted(int mood);
    void KeyChanged();
    void SoundfilesChanged(int mood);

    // The player's events, which PlayerState turns into its signals.
    void playStateChanged(bool playing);
    void levelChanged(int slider);
    void moodTimerChanged();
    void moodTimeCounted();
    void nextMoodChanged();
    void recordingFollowsPlay();

    // SoundSettings turns it into its signal.
    void synthLoadFailed(int synth);
};

// The one EngineHost of the program: every event is emitted by events().
// Main thread only.
class CoreEngineHost final : public EngineHost {
public:
    EngineEvents& events() { return m_events; }

    void NoteChanged(const NoteEvent& note) override { Q_EMIT m_events.NoteChanged(note); }
    void noteSlotsChanged() override { Q_EMIT m_events.noteSlotsChanged(); }

    void MoodStarted(int mood) override { Q_EMIT m_events.MoodStarted(mood); }
    void KeyChanged() override { Q_EMIT m_events.KeyChanged(); }
    void SoundfilesChanged(int mood) override { Q_EMIT m_events.SoundfilesChanged(mood); }
    void playStateChanged(bool playing) override { Q_EMIT m_events.playStateChanged(playing); }
    void levelChanged(int slider) override { Q_EMIT m_events.levelChanged(slider); }
    void moodTimerChanged() override { Q_EMIT m_events.moodTimerChanged(); }
    void moodTimeCounted() override { Q_EMIT m_events.moodTimeCounted(); }
    void nextMoodChanged() override { Q_EMIT m_events.nextMoodChanged(); }
    void recordingFollowsPlay() override { Q_EMIT m_events.recordingFollowsPlay(); }
    void synthLoadFailed(int synth) override { Q_EMIT m_events.synthLoadFailed(synth); }

private:
    EngineEvents m_events;
};
