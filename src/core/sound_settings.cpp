#include "core/sound_settings.h"

#include "core/library_events.h"
#include "engine/instruments/bank_files.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "engine/soundfiles/soundfiles.h"

#include <QFile>
#include <QFileInfo>

SoundSettings::SoundSettings(LibraryEvents& library, QObject* parent)
    : QObject(parent)
    , m_library(library)
{
}

int SoundSettings::fadeUpTime() const
{
    return MoodSound::fadeUpMoodVolTime;
}

void SoundSettings::setFadeUpTime(int seconds)
{
    MoodSound::fadeUpMoodVolTime = seconds;
    MoodSound::fadeUpMoodOK = seconds > 0;
}

int SoundSettings::fadeDownTime() const
{
    return MoodSound::fadeDnMoodVolTime;
}

void SoundSettings::setFadeDownTime(int seconds)
{
    MoodSound::fadeDnMoodVolTime = seconds;
    MoodSound::fadeDnMoodOK = seconds > 0;
    Q_EMIT fadeDownTimeChanged(seconds);
}

bool SoundSettings::fadeUpOn() const
{
    return MoodSound::fadeUpMoodOK;
}

bool SoundSettings::fadeDownOn() const
{
    return MoodSound::fadeDnMoodOK;
}

int SoundSettings::soundfileMaxSize() const
{
    return MoodSound::SoundfileMaxSize;
}

void SoundSettings::setSoundfileMaxSize(int bytes)
{
    MoodSound::SoundfileMaxSize = bytes;
}

void SoundSettings::rescanSoundfiles()
{
    // The playing mood's sounds belong to the engine's voices, which exist
    // only while it runs; before that the folder table alone is rebuilt.
    if (MoodSound::hasNotePlayer())
        MoodSound::GetSoundfiles();
    else
        MoodSound::ScanSoundfilesFolder();
    Q_EMIT soundfilesRescanned();
    Q_EMIT m_library.SaveMoodsFile();
}

bool SoundSettings::logVolume() const
{
    return SoundSwitches::UseLogVol;
}

void SoundSettings::setLogVolume(bool on)
{
    SoundSwitches::UseLogVol = on;
    Q_EMIT logVolumeChanged(on);
}

QStringList SoundSettings::synthNames() const
{
    return MoodSound::synthNames;
}

int SoundSettings::synthNum() const
{
    return MoodSound::synthNum;
}

int SoundSettings::loadSynth(int n)
{
    if (MoodSound::hasNotePlayer())
        MoodSound::LoadSynth(n);
    return MoodSound::synthNum;
}

QString SoundSettings::banksFolder() const
{
    return Synthesizers::banksFolder();
}

QStringList SoundSettings::synthPaths() const
{
    QStringList paths;
    for (const Synthesizers::Device& device : Synthesizers::RegisteredDevices())
        paths.append(device.path);
    return paths;
}

QList<bool> SoundSettings::synthUsable() const
{
    QList<bool> usable;
    for (const Synthesizers::Device& device : Synthesizers::RegisteredDevices())
        usable.append(device.usable);
    return usable;
}

int SoundSettings::reloadSynths()
{
    // By file, not by number: a bank added or deleted before the one in use
    // moves its number.
    const QList<Synthesizers::Device>& before = Synthesizers::RegisteredDevices();
    const int inUse = MoodSound::synthNum;
    const QString path = inUse >= 1 && inUse <= before.size() ? before.at(inUse - 1).path : QString();
    const QList<Synthesizers::Device> now = Synthesizers::ScanDevices();
    int n = 1;
    for (int i = 0; i < now.size() && !path.isEmpty(); ++i)
        if (now.at(i).path == path)
            n = i + 1;
    if (MoodSound::hasNotePlayer()) {
        MoodSound::LoadSynth(n);
    } else {
        // Without the engine nothing loads: the list shows the folder.
        Synthesizers::setRegisteredDevices(now);
        MoodSound::GetSynthNames();
        MoodSound::synthNum = n;
        MoodSound::synthName = MoodSound::synthNames.value(n - 1);
    }
    return MoodSound::synthNum;
}

void SoundSettings::saveMoodsFile()
{
    Q_EMIT m_library.SaveMoodsFile();
}

SoundSettings::AddResult SoundSettings::addBank(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return { BankAdded::Missing, {} };
    const BankFiles::Content content = BankFiles::Check(file);
    // A truncated bank is still a bank: it is listed, as one that cannot be used.
    if (!BankFiles::HasBankExtension(info.fileName())
        || (content != BankFiles::Content::Bank && content != BankFiles::Content::Truncated))
        return { BankAdded::NotABank, {} };
    const QString reason = BankFiles::CopyInto(info.absoluteFilePath(), banksFolder());
    if (!reason.isEmpty())
        return { BankAdded::CopyFailed, reason };
    return {};
}

QString SoundSettings::deleteBank(const QString& path)
{
    const QFileInfo info(path);
    const QFileInfo folder(banksFolder());
    if (path.isEmpty() || !info.isFile() || info.absolutePath() != folder.absoluteFilePath())
        return QStringLiteral("not a file of the banks folder");
    QFile bank(info.absoluteFilePath());
    return bank.remove() ? QString() : bank.errorString();
}
