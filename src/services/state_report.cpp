/*
 * Takes a snapshot of the program's state and writes it as lines of text. Other layers register
 * functions in the one map held here; CollectGWstate reads the services' values and then lets
 * those functions write into the same GWstate. FormatGWstate works from the finished snapshot and
 * does not ask the sources again. A source has to be installed before the collection for its
 * values to show, and the map has no lock.
 */
#include "services/state_report.h"

#include "services/appearance.h"
#include "services/global_methods.h"
#include "services/pending_saves.h"

#include <QStringList>

#include <map>

namespace ErrorReporter {

namespace {

// The map is built on first use, so a source can be installed while other statics are still being
// initialised. Its key order decides the order in which the sources run.
std::map<GWstatePart, GWstateSource>& sources()
{
    static std::map<GWstatePart, GWstateSource> s;
    return s;
}

// Twelve settings characters and then a name, like any entry of the list. It has to stay equal to
// the first value of GWstate::soundFileList, or an untouched state would list "[no file]" as a
// soundfile.
const QString kNoSoundfiles = QStringLiteral("123456789012[no file]");
constexpr int kMaxListedSoundfiles = 32;
constexpr int kSoundfileSettingChars = 12;

QString onOff(bool on)
{
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

QString onOffComma(bool on)
{
    return on ? QStringLiteral("On, ") : QStringLiteral("Off, ");
}

QString playOrderWord(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("shuffled, ");
    case 1:
        return QStringLiteral("in order, ");
    case 2:
        return QStringLiteral("check marked, ");
    // An unknown mode adds no word, and the timers line goes on straight after "On: ".
    default:
        return {};
    }
}

QString soundfileNames(const QString& list)
{
    if (list == kNoSoundfiles)
        return QStringLiteral("No Soundfiles Selected");
    // Dropping the first 12 characters turns "123456789012rain.wav" into "rain.wav", and a shorter
    // entry gives an empty name. The separator after the last name is chopped off at the end.
    const QStringList entries = list.split(GlobalMethods::FileSeparator);
    const int count = static_cast<int>(
        GlobalMethods::Limit(static_cast<double>(entries.size()), 0, kMaxListedSoundfiles));
    QString text;
    for (int i = 0; i < count; ++i)
        text += entries.at(i).mid(kSoundfileSettingChars) + QStringLiteral(", ");
    text.chop(2);
    return text;
}


} // namespace

void setGWstateSource(GWstatePart part, GWstateSource source)
{
    // An empty function is removed, not stored, because calling it during a collection would throw
    // std::bad_function_call.
    if (source)
        sources()[part] = std::move(source);
    else
        sources().erase(part);
}

void resetGWstateSources()
{
    sources().clear();
}

GWstate CollectGWstate()
{
    GWstate s;
    s.liveResize = Appearance::DoLiveResize;
    s.windows = GlobalMethods::VisibleWindows();
    s.autoSaveFiles = PendingSaves::AutoSaveFiles;
    s.savePrefs = PendingSaves::SavePrefs;
    s.saveMoods = PendingSaves::SaveMoods;
    s.saveDelayCount = PendingSaves::SaveDelayCount;
    s.saveDelayTime = PendingSaves::SaveDelayTime;
    // The sources run after the services' values are set and share one object, so a later one can
    // overwrite what is there. A source must not install or remove sources itself, as this loop is
    // walking the map.
    for (const auto& [part, source] : sources())
        source(s);
    return s;
}

QString FormatGWstate(const GWstate& s)
{
    const QString eol = GlobalMethods::EndOfLine();
    QString text;
    const auto line = [&](const QString& content) { text += content + eol; };

    line(QString(s.windowSmall ? "" : "Not ") + QStringLiteral("Zoomed, Toolbar ") + (s.toolbarVisible ? "" : "Not ")
        + QStringLiteral("visible, Live Resize ") + onOff(s.liveResize));
    line({});
    line(QStringLiteral("Windows Opened:"));
    for (const GlobalMethods::WindowListEntry& w : s.windows)
        line(w.title + (w.minimized ? QStringLiteral(" (minimized)") : QString()));
    if (s.editorOpen)
        line(QStringLiteral("Edit window (current page): ") + s.editorPage);
    line({});

    line(QStringLiteral("Mood: ") + s.moodName + QStringLiteral(", Theme: ") + s.themeName
        + QStringLiteral(", Mood File: ") + s.moodFileName + QStringLiteral(", is ")
        + (s.playing ? QStringLiteral("Playing, ") : QStringLiteral("Paused, ")) + QStringLiteral("Instruments ")
        + onOff(s.playInstruments == 1));
    line({});
    // The bound has to match the size of the arrays in GWstate. Indexes start at 0 and the printed
    // instrument numbers at 1.
    for (size_t i = 0; i < 3; ++i) {
        line(QStringLiteral("Inst #") + QString::number(i + 1) + QStringLiteral(" : # notes = ")
            + GlobalMethods::Str(s.maxNotes[i]) + QStringLiteral(", play length/sigma = ")
            + QString::number(s.sustainMean[i]) + u'/' + QString::number(s.sustainSigma[i])
            + QStringLiteral(" (msec), pause length/sigma = ") + QString::number(s.pauseMean[i]) + u'/'
            + QString::number(s.pauseSigma[i]) + QStringLiteral(" (msec)"));
    }
    line({});

    line(QStringLiteral("Soundfiles (# = ") + QString::number(s.numSoundfiles) + QStringLiteral(") ")
        + onOff(s.playSoundfiles == 1) + QStringLiteral(", Change All ") + onOff(s.soundfileChgAll));
    // The names come from the list alone, not from numSoundfiles, so the number printed above and
    // the names listed can differ.
    line(soundfileNames(s.soundFileList));
    line({});

    line(QStringLiteral("Auto Save Files: ") + onOffComma(s.autoSaveFiles) + QStringLiteral("Save Prefs: ")
        + onOffComma(s.savePrefs) + QStringLiteral("Save Moods: ") + onOffComma(s.saveMoods)
        + QStringLiteral("Save Delay Count/Time: ") + QString::number(s.saveDelayCount) + u'/'
        + QString::number(s.saveDelayTime));
    // The play order shows only while the mood timer is on: mode 1 gives "Mood Timer On: in order,
    // ".
    line(QStringLiteral("Mood Timer ")
        + (s.moodTimerOn ? QStringLiteral("On: ") + playOrderWord(s.moodChangeMode) : QStringLiteral("Off, "))
        + QStringLiteral("Time of Day Timer ") + onOffComma(s.timeOfDayTimerOn) + QStringLiteral("Sleep Timer ")
        + onOffComma(s.sleepTimerOn) + QStringLiteral("Wake Timer ") + onOff(s.wakeTimerOn));
    line(QStringLiteral("FadeUp: ") + onOffComma(s.fadeUpMood) + QStringLiteral("FadeDown: ") + onOff(s.fadeDnMood));
    // recOn is tested first, so a state with both flags set reads "On". A recordMethod other than
    // 0 reads as "Digital".
    line((s.recordMethod == 0 ? QStringLiteral("MIDI ") : QStringLiteral("Digital ")) + QStringLiteral("Recording ")
        + (s.recOn             ? QStringLiteral("On")
                : s.recordPaused ? QStringLiteral("Paused")
                                 : QStringLiteral("Off")));
    line(QStringLiteral("Instrument Motion: ") + onOffComma(s.moveMoodSounds) + QStringLiteral("Soundfile Motion: ")
        + onOff(s.moveSoundfileSounds));
    return text;
}

QString GetGWstate()
{
    return FormatGWstate(CollectGWstate());
}

} // namespace ErrorReporter
