#pragma once

#include "services/window_list.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

// The program-state report that the error report e-mail carries under
// "GlimWaver State:". It only reads the shared state of other subsystems.
// The report sits below them, so the layers that own a part of the state fill
// it in through a source; a part whose owner has installed none reads its
// first-run values. Main thread only.
namespace ErrorReporter {

// Everything the report shows, with the first-run value of each item.
struct GWstate {
    // The windows' settings.
    bool windowSmall = false;
    bool toolbarVisible = false;
    // The services' own values (read by CollectGWstate itself).
    bool liveResize = true;
    std::vector<GlobalMethods::WindowListEntry> windows; // the visible windows, front to back
    bool editorOpen = false; // from the mood editor's source
    QString editorPage; // the caption of the mood editor's page shown
    QString themeName;
    bool autoSaveFiles = true;
    bool savePrefs = false;
    bool saveMoods = false;
    int saveDelayCount = 0;
    int saveDelayTime = 60;

    // The mood model: the playing mood's name, the mood file, the note
    // timing, row values and soundfile list.
    QString moodName;
    QString moodFileName = QStringLiteral("GlimWaver Moods");
    std::array<int, 3> sustainMean {};
    std::array<int, 3> sustainSigma {};
    std::array<int, 3> pauseMean {};
    std::array<int, 3> pauseSigma {};
    double playInstruments = 0; // column 35: on only when exactly 1
    double playSoundfiles = 0; // column 27: on only when exactly 1
    std::array<double, 3> maxNotes {}; // columns 65..67
    QString soundFileList = QStringLiteral("123456789012[no file]");

    // The sound engine.
    bool playing = true;
    int numSoundfiles = 0;
    bool soundfileChgAll = false;
    bool moodTimerOn = false;
    int moodChangeMode = 1; // 0 shuffled, 1 in order, 2 check-marked moods
    bool fadeUpMood = false;
    bool fadeDnMood = false;
    int recordMethod = 0; // 0 MIDI file, 1 digital audio
    bool recOn = false;
    bool recordPaused = false;
    bool moveMoodSounds = false;
    bool moveSoundfileSounds = false;

    // The time-of-day schedule and the sleep and wake timers.
    bool timeOfDayTimerOn = false;
    bool sleepTimerOn = false;
    bool wakeTimerOn = false;
};

// The owners that fill in their part of the report.
enum class GWstatePart { Windows, MoodModel, SoundEngine, MoodEditor, Schedules };
using GWstateSource = std::function<void(GWstate& state)>;
// Installs (or, with an empty function, removes) the source of one part.
void setGWstateSource(GWstatePart part, GWstateSource source);

// The state now: the services' values and the visible windows, then every
// installed source in turn, in the order of GWstatePart (the mood editor's
// own source names its page after the windows' settings did).
GWstate CollectGWstate();

// The report's lines, each ending with the end-of-line sequence, the last
// included, and the groups separated by one empty line:
//   "Not Zoomed, Toolbar visible, Live Resize On" (window mode)
//   "Windows Opened:" and one line per visible window, " (minimized)" after
//   a minimised one's title; "Edit window (current page): <page>" while the
//   mood editor is open
//   "Mood: <name>, Theme: <theme>, Mood File: <file>, is Playing, Instruments On"
//   "Inst #1 : # notes = 4, play length/sigma = 900/200 (msec), pause
//   length/sigma = 300/100 (msec)" for each instrument
//   "Soundfiles (# = 2) On, Change All Off" and the soundfile names joined
//   by ", " (at most 32), or "No Soundfiles Selected"
//   the save line, the timers line, the fades line, the recording line and
//   the motion line.
// A "# notes" value that is not whole is written in its shortest exact form.
QString FormatGWstate(const GWstate& state);

// FormatGWstate(CollectGWstate()). A failure of a source travels to the
// caller.
QString GetGWstate();

// Removes every source. For tests.
void resetGWstateSources();

} // namespace ErrorReporter
