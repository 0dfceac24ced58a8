#include "engine/instruments/synthesizers.h"

#include "services/global_methods.h"
#include "engine/audio/audio_engine.h"
#include "engine/engine_host.h"
#include "engine/instruments/bank_files.h"
#include "engine/instruments/bank_names.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/sound_effects.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace Synthesizers {
namespace {

QStringList defaultSoundFontFolders()
{
    return { QStringLiteral("/usr/share/sounds/sf2"), QStringLiteral("/usr/share/soundfonts") };
}

QString defaultBanksFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/GlimWaver/Banks");
}

QStringList fontFolders = defaultSoundFontFolders();
QString banks; // empty: the default, which follows the environment
QString fontFile; // empty: search the folders
QList<Device> registered;
QSet<QString> failedBanks; // paths FluidSynth would not load, in this run

} // namespace

QStringList soundFontFolders()
{
    return fontFolders;
}
void setSoundFontFolders(const QStringList& folders)
{
    fontFolders = folders;
}

QString banksFolder()
{
    return banks.isEmpty() ? defaultBanksFolder() : banks;
}
void setBanksFolder(const QString& folder)
{
    banks = folder;
}

void setSoundFontFile(const QString& path)
{
    fontFile = path;
}

void restoreDefaultFolders()
{
    fontFolders = defaultSoundFontFolders();
    fontFile.clear();
    banks.clear();
}

QString GeneralMidiSoundFont()
{
    if (!fontFile.isEmpty())
        return QFileInfo(fontFile).absoluteFilePath();
    // The better-sounding font first, wherever it is; the small one is the fallback.
    for (const char* file : { "FluidR3_GM.sf2", "TimGM6mb.sf2" }) {
        for (const QString& folder : fontFolders) {
            const QFileInfo font(QDir(folder), QString::fromLatin1(file));
            if (font.isFile() && font.isReadable())
                return font.absoluteFilePath();
        }
    }
    return {};
}

QString BuiltInSynthName(const QString& soundFontPath)
{
    const QString base = QFileInfo(soundFontPath).completeBaseName();
    return base.isEmpty() ? QStringLiteral("FluidSynth GM") : QStringLiteral("FluidSynth GM (%1)").arg(base);
}

QList<Device> ScanDevices()
{
    QList<Device> devices;
    const QString font = GeneralMidiSoundFont();
    devices.append({ BuiltInSynthName(font), font });

    QFileInfoList files = QDir(banksFolder())
                              .entryInfoList({ QStringLiteral("*.sf2"), QStringLiteral("*.sf3"), QStringLiteral("*.dls") },
                                  QDir::Files | QDir::Readable, QDir::NoSort);
    // Plain code-point order: the same on every run and in every locale.
    std::sort(files.begin(), files.end(),
        [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo& file : files)
        devices.append({ BankNames::ReadBankName(file.absoluteFilePath()), file.absoluteFilePath() });
    return devices;
}

const QList<Device>& RegisteredDevices()
{
    return registered;
}

bool DeviceUsable(int n)
{
    if (n == 1)
        return true;
    if (n < 1 || n > registered.size())
        return false;
    const QString& path = registered.at(n - 1).path;
    return BankFiles::Check(path) == BankFiles::Content::Bank && !failedBanks.contains(path);
}

int DeviceOfBankInUse(const QTNotePlayer& player)
{
    const AudioEngine* engine = player.engine();
    if (engine == nullptr || engine->bankId() <= 0 || engine->bankPath().empty())
        return 0;
    const QString path = QString::fromStdString(engine->bankPath());
    for (int n = 1; n <= registered.size(); ++n)
        if (registered.at(n - 1).path == path)
            return n;
    return 0;
}

void forgetFailedBanks()
{
    failedBanks.clear();
}

void setRegisteredDevices(const QList<Device>& devices)
{
    registered = devices;
}

QString GetSynthName(int n)
{
    return n >= 1 && n <= registered.size() ? registered.at(n - 1).name : QString();
}

int GetRegisteredMusicDevice(int index, QString& name)
{
    return ErrorReporter::Guarded([&] {
        name = GetSynthName(index);
        return index == 0 ? static_cast<int>(registered.size()) : 0;
    });
}

bool LoadSoundBank(QTNotePlayer& player, int n, const std::vector<int>& programs, size_t selectedNow)
{
    return ErrorReporter::Guarded([&] {
        if (n <= 0)
            return false;
        // Uninstalling a player that is not installed changes nothing.
        player.UnInstallQTNotePlayer();
        player.InstallQTNotePlayer();
        registered = ScanDevices();

        const QString name = GetSynthName(n);
        const QString path = n <= registered.size() ? registered.at(n - 1).path : QString();
        AudioEngine* engine = player.engine();
        // Blocks while the bank's presets are read and the channels'
        // instruments load; the sound plays on meanwhile and the new bank
        // takes over at its place in the command stream. The same file
        // already loaded is reused, so the daily restart and a reload of the
        // same device cost nothing. A bank that does not load leaves the
        // previous one in the engine; channels opened now would play that one
        // under the new device's name, so none are opened.
        std::vector<int> wanted;
        for (size_t i = 0; i < programs.size() && i < selectedNow; ++i)
            wanted.push_back(std::clamp(programs[i], 1, 128) - 1);
        if (path.isEmpty() || engine == nullptr)
            return false;
        // A damaged bank is not handed to FluidSynth at all.
        if (!DeviceUsable(n))
            return false;
        if (engine->loadBank(path.toStdString(), wanted) <= 0) {
            if (n > 1)
                failedBanks.insert(path);
            return false;
        }
        // Before the channels open, so their first volumes are calibrated.
        player.calibrateFor(path, player.calibrateInBackground);

        long long statuses = 0;
        for (size_t i = 0; i < programs.size(); ++i) {
            const int channel = static_cast<int>(i);
            statuses += player.NewNoteChannel(channel, name, programs[i], i >= selectedNow);
            player.theInstruments.at(i) = std::clamp(programs[i], 1, 128);
        }
        player.measurePlayedPrograms();
        if (statuses != 0)
            return false;
        player.synthNum = n;
        player.synthName = name;
        return true;
    });
}

void BankLoadEnded(MoodEngine& mood, QTNotePlayer& player)
{
    ErrorReporter::Guarded([&] {
        AudioEngine* engine = player.engine();
        if (engine == nullptr)
            return;
        // A post may have taken the bank in already; a failure waits for this.
        engine->adoptLoadedBank();
        const QString failed = QString::fromStdString(engine->takeFailedLoad());
        if (failed.isEmpty()) {
            player.bankLoaded();
            return;
        }
        if (registered.isEmpty() || registered.first().path != failed)
            failedBanks.insert(failed);
        // The device whose bank failed. Another chosen since (its load
        // under way or done) stays; else the fallback takes its place.
        int chosen = MoodSound::synthNum;
        for (int n = 1; n <= registered.size(); ++n)
            if (registered.at(n - 1).path == failed) {
                chosen = n;
                break;
            }
        if (chosen == MoodSound::synthNum)
            mood.LoadSynth(chosen);
        MoodSound::host().synthLoadFailed(chosen);
    });
}

} // namespace Synthesizers

namespace MoodSound {

void GetSynthNames()
{
    ErrorReporter::Guarded([] {
        synthNames.clear();
        QString name;
        NumSynths = Synthesizers::GetRegisteredMusicDevice(0, name);
        for (int i = 1; i <= NumSynths; ++i)
            synthNames.append(Synthesizers::GetSynthName(i));
    });
}

void resetSynthState()
{
    synthNum = 1;
    synthName = QStringLiteral("QuickTime Music Synthesizer");
    synthNames.clear();
    NumSynths = 0;
}

} // namespace MoodSound

void MoodEngine::LoadSynth(int n)
{
    ErrorReporter::Guarded([this, n] {
        std::vector<int> programs;
        for (int i = 0; i < 3; ++i)
            programs.push_back(GlobalMethods::truncated(Mood::Set(Mood::Num, i)));
        programs.push_back(1); // the piano keyboard's channel
        // The keyboard's piano (5.6 MB of samples in FluidR3_GM) is read
        // when the keyboard opens or first plays, not by every session; the
        // mood's instruments while its instruments are off, at their first note.
        const size_t moodProgramsNow = Mood::cellInt(Mood::Num, PlayInstruments) != 0 ? 3 : 0;

        QTNotePlayer& player = notePlayer();
        bool neitherLoads = false;
        if (!Synthesizers::LoadSoundBank(player, n, programs, moodProgramsNow)
            && !Synthesizers::LoadSoundBank(player, 1, programs, moodProgramsNow)) {
            // A bank the engine kept playing (the built-in font failed on a
            // switch away from it) plays on under its own device: the tries
            // above closed its channels, and the device in use must be the
            // one that sounds.
            const int playing = Synthesizers::DeviceOfBankInUse(player);
            if (playing <= 1 || !Synthesizers::LoadSoundBank(player, playing, programs, moodProgramsNow))
                throw MIDIsynthError(QStringLiteral("neither synthesizer %1 nor the built-in one loads").arg(n));
            neitherLoads = true;
        }

        MoodSound::GetSynthNames();
        MoodSound::synthNum = player.synthNum;
        MoodSound::synthName = player.synthName;
        SetMoodPanPhase(Mood::Num);
        SetInstrumentsVolumes();
        SetMasterVol();
        if (neitherLoads)
            throw MIDIsynthError(QStringLiteral("neither synthesizer %1 nor the built-in one loads").arg(n));
    });
}

void MoodEngine::LoadDefaultSynth()
{
    LoadSynth(1);
}
