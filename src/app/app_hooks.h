#pragma once

#include "engine/engine_host.h"
#include "engine/engine_library_hooks.h"
#include "state/state_hooks.h"

// The application's answers to the calls that the lower layers make upwards,
// as far as they belong to the program's start, files and saving. Windows
// add theirs when they exist. Main thread only.

// The program state and the mood file reach the sound engine's settings and
// commands. The settings live in the engine's modules (MoodSound,
// VolumeControl) and are read and written there even before the engine
// exists; the commands need the started engine and do nothing before it.
class AppStateHooks : public StateHooks {
public:
    EngineFileSettings engineFileSettings() override;
    void setEngineFileSettings(const EngineFileSettings& settings) override;
    void MuteMasterVol(bool mute) override;
    void LoadSynth(int n) override;
    void SetMood(int m) override;
};

// The sound engine's calls into the program state: the autosave tick, the
// soundfile texts and whether the program is quitting.
class AppEngineHost : public EngineHost {
public:
    bool ShuttingDown() const override;
    void DoSave() override;
    QString FormatSoundfiles(const QString& list, bool all) const override;
};

// The mood library commands with the files: saving the mood file and both files.
class AppLibraryHooks : public EngineLibraryHooks {
public:
    void SaveMoodsFile() override;
    void ForceSave() override;
};
