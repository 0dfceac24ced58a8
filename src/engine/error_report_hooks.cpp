/*
 * Connects the error reporter to the mood model and the engine through callbacks. Each source
 * copies current values into the report's state when the reporter calls it, so nothing is gathered
 * at installation. The two sources fill separate fields, and the timer stopper is a third callback
 * that acts on the same engine.
 */
#include "engine/error_report_hooks.h"

#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "model/mood_lists.h"
#include "services/error_reporter.h"
#include "services/state_report.h"

namespace MoodSound {

namespace {

void moodModelState(ErrorReporter::GWstate& s)
{
    // Taken once, so that the name, the settings and the soundfile list all belong to the same
    // mood.
    const int m = Mood::Num;
    s.moodName = Mood::Name.value(m);
    s.moodFileName = MoodFileName::MoodsFilenameDisplayable;
    s.sustainMean = NoteTiming::SustainMean;
    s.sustainSigma = NoteTiming::SustainSigma;
    s.pauseMean = NoteTiming::PauseMean;
    s.pauseSigma = NoteTiming::PauseSigma;
    s.themeName = Mood::ThemeName.value(Mood::ThemeNum);
    // One check of the highest column covers all five reads below; when it fails, those fields
    // keep the values they came with.
    if (Mood::Set.contains(m, MoodColumn::MaxNotes + 2)) {
        s.playInstruments = Mood::Set(m, MoodColumn::PlayInstruments);
        s.playSoundfiles = Mood::Set(m, MoodColumn::PlaySoundfiles);
        for (int i = 0; i < 3; ++i)
            s.maxNotes[static_cast<size_t>(i)] = Mood::Set(m, MoodColumn::MaxNotes + i);
    }
    // The soundfile list has its own length, so the index is checked against that and not against
    // the settings table.
    if (m >= 0 && m < Mood::SoundFileList.size())
        s.soundFileList = Mood::SoundFileList.at(m);
}

void engineState(const MoodEngine& engine, ErrorReporter::GWstate& s)
{
    s.playing = engine.play.PlayIt;
    s.numSoundfiles = engine.soundfiles.NumSoundfiles;
    s.soundfileChgAll = engine.soundfiles.SoundfileChgAll;
    s.moodTimerOn = engine.moodTimer.MoodTimerOn;
    s.moodChangeMode = engine.moodTimer.MoodChangeMode;
    s.fadeUpMood = engine.play.fadeUpMood;
    s.fadeDnMood = engine.play.fadeDnMood;
    s.recordMethod = engine.recording.theRecordMethod;
    s.recOn = engine.recording.RecOn;
    s.recordPaused = engine.recording.RecordPaused;
    s.moveMoodSounds = engine.sweeps.MoveMoodSounds;
    s.moveSoundfileSounds = engine.sweeps.MoveSoundfileSounds;
}

} // namespace

void InstallErrorReporting(MoodEngine& engine)
{
    ErrorReporter::setGWstateSource(ErrorReporter::GWstatePart::MoodModel, moodModelState);
    // Holds the engine by reference and reads it at report time, so the report shows its state at
    // that moment.
    ErrorReporter::setGWstateSource(ErrorReporter::GWstatePart::SoundEngine,
        [&engine](ErrorReporter::GWstate& s) { engineState(engine, s); });
    ErrorReporter::setTimerStopper([&engine] { CarbonTimer::stopAllTimers(engine); });
}

} // namespace MoodSound
