// libFuzzer target for the preferences reader. Every input is read, as the
// start-up read does, over the first-run state; the state must then be whole,
// and writing it, reading that back and writing again must give the same
// bytes with every group read. Any failure that reaches the error handler is
// a finding too.

#include "engine/mood_sound.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_library.h"
#include "model/mood_tables.h"
#include "model/mood_lists.h"
#include "model/scales.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "state/kept_settings.h"
#include "state/pictures.h"
#include "state/player_values.h"
#include "state/prefs_file_layout.h"
#include "state/state_hooks.h"
#include "state/text_file_values.h"
#include "state/time_of_day_table.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// What the reader may change of the built-in library, set up once: building
// it for every input would take most of the time.
struct Library {
    int numScales = 0;
    QStringList scaleName;
    Array2D<int> scaleNotes;
    Array2D<double> moods;
};
Library library;

// The engine whose values the file restores, made afresh for each reading.
std::optional<MoodEngine> fuzzEngine;

MoodEngine& engine()
{
    return *fuzzEngine;
}

void reset()
{
    fuzzEngine.emplace();
    Globals::resetModuleState();
    MainWindowSettings::resetModuleState();
    MoodSound::resetModuleState();
    keptPlayerValues() = {};
    ScheduleTable::resetModuleState();
    KeptSettings::resetModuleState();
    WinSchemes::resetModuleState();
    StateHooks::install(nullptr);
    MoodTables::NumScales = library.numScales;
    Mood::ScaleName = library.scaleName;
    Mood::ScaleNotes = library.scaleNotes;
    Mood::Set = library.moods;
    Mood::Num = 0;
    WinSchemes::StartUp();
    // The moods list is open while the file is read.
    MainWindowSettings::ColumnCount = 6;
    MainWindowSettings::ColumnWidth.assign(6, 0);
}

PrefsFileLayout::ReadResult read(const QByteArray& contents)
{
    TextFileValues::TextLines lines(contents);
    const int version = TextFileValues::ReadInteger(lines.take());
    return version == 1 ? PrefsFileLayout::ReadOld(lines, engine()) : PrefsFileLayout::ReadCurrent(lines, engine());
}

void checkState()
{
    check(Mood::NumUserMoods == static_cast<int>(Mood::UserMoodNums.size()), "mood-timer count");
    for (const int entry : Mood::UserMoodNums)
        check(entry >= 1 && entry <= Mood::NumMoods, "mood-timer entry");
    check(Pictures::NumUserScenes == static_cast<int>(Pictures::UserSceneNums.size()), "picture-timer count");
    check(!Pictures::SceneTitle.isEmpty(), "picture titles");
    check(Pictures::SceneTime.size() == static_cast<size_t>(Pictures::SceneCount) + 1, "picture times");
    check(MoodTables::NumScales == Mood::ScaleName.size() && Mood::ScaleNotes.rows() >= MoodTables::NumScales,
        "scales");
    for (int s = 0; s < MoodTables::NumScales; ++s)
        check(Mood::ScaleNotes(s, 0) >= 0 && Mood::ScaleNotes(s, 0) <= Mood::kMaxScaleNotes, "scale notes");
    check(WinSchemes::Colors.rows() >= 1 && WinSchemes::Colors.cols() > WinSchemes::kLastColumn, "schemes");
    check(Mood::Num >= 0 && Mood::Num < Mood::NumMoods, "playing mood");
    // Values with a range of their own are within it, whatever the file held.
    const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    check(within(engine().moodTimer.MoodChangeMode, 0, 2), "mood change mode");
    check(within(EditorWindowSettings::EditPageNumber, 0, 2), "mood editor page");
    check(within(PrefsWindowSettings::PrefsTabNum, 0, 4), "preferences page");
    check(within(engine().recording.theRecordMethod, 0, 1), "recording method");
    check(within(RecordingSettings::AudioBitsizeIndex, 0, RecordingSettings::kBitsizeRows - 1)
            && within(RecordingSettings::AudioCompressorIndex, 0, RecordingSettings::kCompressorRows - 1)
            && within(RecordingSettings::AudioSampleRateIndex, 0, RecordingSettings::kSampleRateRows - 1)
            && within(RecordingSettings::AudioFiletypeIndex, 0, RecordingSettings::kFiletypeRows - 1),
        "recording choices");
    check(within(SleepWakeSettings::sleepTimeDisplayMode, 0, 1) && within(SleepWakeSettings::wakeTimeDisplayMode, 0, 1),
        "panel modes");
    for (const double interval : { SleepWakeSettings::mySleepTimer.EventInterval,
             SleepWakeSettings::myWakeTimer.EventInterval, ScheduleSettings::defaultRepeatTime })
        check(interval == 0 || (interval >= 1 && interval <= EventTimer::kLongestInterval), "repeat interval");
    WinSchemes::setCurrent();
    check(WinSchemes::Current >= 0 && WinSchemes::Current < WinSchemes::Colors.rows(), "current scheme");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ErrorReporter::setPresenter([](const QString& where, const QString& message) {
        std::fprintf(stderr, "error handler: %s in %s\n", qPrintable(message), qPrintable(where));
        std::abort();
    });
    ErrorReporter::setQuitHandler([](int) { std::abort(); });
    myMsg::setPresenter([](const myMsg::Request&) { return 0; });
    Globals::resetModuleState();
    MainWindowSettings::resetModuleState();
    Mood::resetModuleState();
    Mood::SetupNotes();
    Mood::InitInstNames();
    Mood::InitMoods(Mood::NumBuiltinMoods);
    library = { MoodTables::NumScales, Mood::ScaleName, Mood::ScaleNotes, Mood::Set };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    reset();
    const QByteArray input
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    read(input);
    checkState();
    // The playing mood is written but not read back (a version-1 file sets it).
    Mood::Num = 0;
    const QByteArray first = PrefsFileLayout::Write(engine());

    reset();
    const PrefsFileLayout::ReadResult again = read(first);
    check(again.complete && !again.outOfStep, "a written file does not read whole");
    checkState();
    check(PrefsFileLayout::Write(engine()) == first, "write, read, write changed the file");
    return 0;
}
