#pragma once

#include "model/mood_library.h"

class MoodEngine;

// The sound engine's side of the mood library commands: making a mood
// current, loading the default synthesizer, rescanning the soundfiles folder,
// the soundfile-edit scope and starting play. SoundEngine installs one
// (Mood::setLibraryHooks) for as long as it lives; the application installs
// a subclass that adds the files and windows.
// Main thread only.
class EngineLibraryHooks : public MoodLibraryHooks {
public:
    // The commands work on `engine`, which outlives these hooks.
    explicit EngineLibraryHooks(MoodEngine& engine)
        : m_engine(engine)
    {
    }

    void SetMood(int m) override;
    void LoadDefaultSynth() override;
    void GetSoundfiles() override;
    void SetSoundfileChgAll(bool all) override;
    // PlayIt on, then UpdatePlayIt and PauseResumePlay.
    void StartPlaying() override;

private:
    MoodEngine& m_engine;
};
