/*
 * Manages the synthesizer bank files and keeps the synthesizer in use pointing at the same file
 * when the folder's contents shift. Adding and removing touch only the folder, so the device list
 * and the number in use stay as they were until reload() runs.
 */
#include "core/synth_banks.h"

#include "core/library_events.h"
#include "engine/instruments/bank_files.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"

#include <QFile>
#include <QFileInfo>

namespace SynthBanks {

QStringList paths()
{
    QStringList all;
    for (const Synthesizers::Device& device : Synthesizers::RegisteredDevices())
        all.append(device.path);
    return all;
}

QList<bool> usable()
{
    QList<bool> all;
    // Device numbers start at 1, so element 0 holds the answer for device 1.
    for (int n = 1; n <= Synthesizers::RegisteredDevices().size(); ++n)
        all.append(Synthesizers::DeviceUsable(n));
    return all;
}

int reload(MoodEngine& engine)
{
    // By file, not by number: a bank added or deleted before the one in use
    // moves its number.
    const QList<Synthesizers::Device>& before = Synthesizers::RegisteredDevices();
    const int inUse = MoodSound::synthNum;
    // A number outside the list gives an empty path, which skips the search and leaves synthesizer
    // 1.
    const QString path = inUse >= 1 && inUse <= before.size() ? before.at(inUse - 1).path : QString();
    const QList<Synthesizers::Device> now = Synthesizers::ScanDevices();
    int n = 1;
    // With number 3 in use its file is at index 2; if a new bank sorts in before it, the file is
    // found at index 3 and n becomes 4.
    for (int i = 0; i < now.size() && !path.isEmpty(); ++i)
        if (now.at(i).path == path)
            n = i + 1;
    if (engine.hasNotePlayer()) {
        engine.LoadSynth(n);
    } else {
        // Without the engine nothing loads: the list shows the folder.
        Synthesizers::setRegisteredDevices(now);
        MoodSound::GetSynthNames();
        MoodSound::synthNum = n;
        MoodSound::synthName = MoodSound::synthNames.value(n - 1);
    }
    return MoodSound::synthNum;
}

AddResult add(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return { Added::Missing, {} };
    const BankFiles::Content content = BankFiles::Check(file);
    // A truncated bank is still a bank: it is listed, as one that cannot be used.
    if (!BankFiles::HasBankExtension(info.fileName())
        || (content != BankFiles::Content::Bank && content != BankFiles::Content::Truncated))
        return { Added::NotABank, {} };
    const QString reason = BankFiles::CopyInto(info.absoluteFilePath(), Synthesizers::banksFolder());
    if (!reason.isEmpty())
        return { Added::CopyFailed, reason };
    // The defaults of AddResult stand for success.
    return {};
}

QString remove(const QString& path)
{
    const QFileInfo info(path);
    const QFileInfo folder(Synthesizers::banksFolder());
    // The folder must match exactly, so a file in a subfolder is refused too.
    if (path.isEmpty() || !info.isFile() || info.absolutePath() != folder.absoluteFilePath())
        return QStringLiteral("not a file of the banks folder");
    QFile bank(info.absoluteFilePath());
    return bank.remove() ? QString() : bank.errorString();
}

void saveMoods(LibraryEvents& library)
{
    Q_EMIT library.moodFileChanged();
}

} // namespace SynthBanks
