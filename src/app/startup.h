#pragma once

#include <QString>

// The program's start: the loading sequence before the sound engine starts,
// and the start of play after. Main thread only.
class MoodEngine;

namespace Initialize {

// The data folder's name in the user's data folder, and its two folders.
inline const QString kDataFolderName = QStringLiteral("GlimWaver");
inline const QString kSceneFolderName = QStringLiteral("Scenes");
inline const QString kSoundfilesFolderName = QStringLiteral("Soundfiles");
inline const QString kSceneDataFileName = QStringLiteral("SceneData");

// The message when no General MIDI SoundFont is installed.
inline const QString kNoSynthMessage
    = QStringLiteral("GlimWaver cannot run because it couldn't find a General MIDI SoundFont on this computer.");
inline const QString kNoSynthExplanation = QStringLiteral(
    "Install the Debian package \"fluid-soundfont-gm\" or \"timgm6mb-soundfont\" (for example: "
    "sudo apt install fluid-soundfont-gm), then start GlimWaver again.");

// The loading sequence: data and picture folders, the preferences (unless a
// reset was confirmed), the mood file, the soundfiles folder, then the
// synthesizer check. False when the program cannot play and must quit: no
// General MIDI SoundFont (after a plain message), or a failure, which went
// to the error handler. What was created or read before stays. The engine's
// values come from the preferences and the mood file.
bool Play(MoodEngine& engine);

// GlimWaverSupportPath ("GlimWaver" in the user's data folder) and its
// "Scenes" folder, created when missing, the picture count, and the picture
// data file's place. Failures go to the error handler.
void SetupGlimWaverSupportFolder();

// The engine's GlimWaverSoundfilesPath: "Soundfiles" in the data folder. Only
// when it has to be created, it is filled from the earlier soundfile folder
// (the engine's SoundFolderPath, else the built-in soundfiles installed with
// the program, which then becomes the earlier folder); a file that cannot be
// copied is passed over silently. Failures go to the error handler.
void SetupSoundfilesFolder(MoodEngine& engine);

} // namespace Initialize


namespace Initialize {
// The start of play, after the sound engine exists: on a first run writes
// both files, finds the play-list positions, loads the synthesizer and,
// unless the program is already quitting, plays the current mood and starts
// the timers. Failures go to the error handler.
void StartPlay(MoodEngine& engine);
} // namespace Initialize
