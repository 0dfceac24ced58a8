// libFuzzer target for the names of dropped files. Every input becomes the
// name of one file in a dropped folder (a small sound, or a link to one
// outside it, by the input's first byte), and the drop's disk work runs on
// it. Whatever the name: nothing is written outside the soundfiles folder,
// only a file named as a sound that is no link and not of a format refused
// by its name (a QuickTime movie, an MP4) lands there, under its own name
// and with its own bytes, and no temporary file is left behind.

#include "engine/soundfiles/soundfile_decoder.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "moodfile/soundfile_intake.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// A 16-bit mono WAV of 8 frames of silence.
QByteArray smallWav()
{
    QByteArray wav("RIFF");
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&](quint16 v) {
        wav.append(static_cast<char>(v & 0xFF));
        wav.append(static_cast<char>(v >> 8));
    };
    u32(36 + 16);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    wav.append("data");
    u32(16);
    wav.append(QByteArray(16, '\0'));
    return wav;
}

QStringList everything(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool asLink = (data[0] & 1) != 0;
    // A file name is any bytes but "/" and NUL, and not "." or "..".
    QByteArray raw(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    raw.replace('/', '_').replace('\0', '_');
    if (raw.isEmpty() || raw == "." || raw == ".." || raw.size() > 255)
        return 0;
    const QString name = QFile::decodeName(raw);
    if (QFile::encodeName(name) != raw)
        return 0; // a name the file system holds but this locale cannot spell

    QTemporaryDir sandbox;
    check(sandbox.isValid(), "a sandbox");
    const QString dropped = sandbox.filePath(QStringLiteral("drop"));
    const QString soundfiles = sandbox.filePath(QStringLiteral("Soundfiles"));
    const QString outside = sandbox.filePath(QStringLiteral("outside.wav"));
    check(QDir().mkpath(dropped) && QDir().mkpath(soundfiles), "the folders");
    const QByteArray wav = smallWav();
    {
        QFile out(outside);
        check(out.open(QIODevice::WriteOnly) && out.write(wav) == wav.size(), "the outside sound");
    }
    const QByteArray item = QFile::encodeName(dropped) + '/' + raw;
    if (asLink) {
        check(::symlink(QFile::encodeName(outside).constData(), item.constData()) == 0, "the link");
    } else {
        QFile out(QFile::decodeName(item));
        check(out.open(QIODevice::WriteOnly) && out.write(wav) == wav.size(), "the dropped sound");
    }
    const QStringList before = everything(sandbox.path());

    SoundfileIntake::Batch batch;
    batch.items = { dropped, QFile::decodeName(item) };
    batch.destination = soundfiles;
    batch.sizeLimit = 1 << 20;
    const SoundfileIntake::Outcome outcome = SoundfileIntake::Run(batch, {}, [] { return false; });

    const bool taken
        = !asLink && MoodSound::IsSoundfileName(name) && SoundfileFormatRefusal(QFile::decodeName(item)).isEmpty();
    const QString landed = soundfiles + QLatin1Char('/') + name;
    QStringList expected = before;
    if (taken)
        expected << landed;
    expected.sort();
    check(everything(sandbox.path()) == expected, "only the sound itself lands, in the soundfiles folder");
    check(outcome.soundfilesTaken == taken, "taken as a soundfile");
    check(outcome.failedCopies.isEmpty(), "a failed copy");
    if (taken) {
        QFile in(landed);
        check(in.open(QIODevice::ReadOnly) && in.readAll() == wav, "the copy's bytes");
    }
    return 0;
}
