// Resident memory of 32 long soundfiles playing at once. Writes the files
// into a temporary folder, opens one voice per file, renders offline and
// prints the resident set (VmRSS) and its peak (VmHWM) along the way.
//
//   soundfile_memory [files=32] [minutes=10] [rate=22050]
//
// The files are mono 16-bit WAV at the given rate, so they are also
// converted to 44.1 kHz stereo, as most user files would be.
#include "engine/audio/audio_engine.h"
#include "engine/soundfiles/soundfile_voices.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

namespace {

// Makes its own input, then keeps one looping voice per file open in a single engine and reads the
// process's memory after each stage, so that growth can be tied to the step just taken. The files
// are finished before the engine exists, and the voices live in an inner scope that ends before
// the last reading. Readings come from /proc/self/status in kilobytes, or -1 when the field is not
// found. Sound is made by calling render directly, with no audio device to wait for.
long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the match exact: a field whose name merely begins the same way is passed
    // over. strtol then skips the padding and stops at the unit.
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

void report(const char* when)
{
    std::printf("%-34s VmRSS %7.1f MB   VmHWM %7.1f MB\n", when, statusKilobytes("VmRSS") / 1024.0,
        statusKilobytes("VmHWM") / 1024.0);
    std::fflush(stdout);
}

// Writes block by block, so a long file does not raise the memory peak being measured. Ten minutes
// at 22050 Hz are 13,230,000 frames: 201 full blocks and a last one of 57,264.
bool writeLongFile(const QString& path, int rate, double minutes, int seed)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const long long frames = static_cast<long long>(minutes * 60 * rate);
    std::vector<short> block(65536);
    for (long long at = 0; at < frames; at += static_cast<long long>(block.size())) {
        const long long n = std::min<long long>(static_cast<long long>(block.size()), frames - at);
        // The sine spans -9000 to 9000 and the added pattern -1000 to 999, so the sum stays within
        // -10000 to 9999 and fits a short. The seed changes the pitch from file to file.
        for (long long i = 0; i < n; ++i)
            block[static_cast<size_t>(i)]
                = static_cast<short>(9000 * std::sin(static_cast<double>(at + i) * (0.02 + 0.0007 * seed))
                    + ((at + i) * 7919 % 2000) - 1000);
        sf_writef_short(file, block.data(), n);
    }
    sf_close(file);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : SoundfileMixer::kMaxVoices;
    const double minutes = argc > 2 ? std::atof(argv[2]) : 10.0;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 22050;
    report("start");

    QTemporaryDir dir;
    std::vector<QString> paths;
    for (int i = 0; i < files; ++i) {
        paths.push_back(dir.filePath(QStringLiteral("long%1.wav").arg(i)));
        if (!writeLongFile(paths.back(), rate, minutes, i)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(paths.back()));
            return 1;
        }
    }
    // The defaults with 32 files come to 807 MB, at two bytes per frame and without the WAV
    // headers.
    std::printf("%d files of %.1f minutes, mono 16-bit %d Hz, %.0f MB on disk\n", files, minutes, rate,
        files * minutes * 60 * rate * 2 / (1024.0 * 1024.0));
    report("files written");

    AudioEngine engine;
    report("engine made");
    int streamed = 0;
    {
        // The mixer belongs to the engine, so the voices must go first; the inner scope also makes
        // them go before the closing report.
        SoundfileVoices voices(engine.soundfileMixer(), SoundfileVoices::Mode::Offline);
        std::vector<std::unique_ptr<SoundfileSound>> sounds;
        for (const QString& path : paths) {
            QString error;
            auto sound = voices.open(path, &error);
            if (!sound) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            streamed += sound->Streamed() ? 1 : 0;
            sound->SetVolume(10);
            sound->PlayLooping();
            sounds.push_back(std::move(sound));
        }
        std::printf("%d voices, %d streamed\n", static_cast<int>(sounds.size()), streamed);
        report("voices open");

        std::vector<float> out(2 * 1024);
        for (int second = 1; second <= 60; ++second) {
            // Whole blocks round the second up: at 44100 Hz it takes 44 blocks, or 45,056 frames.
            for (int done = 0; done < AudioEngine::kSampleRate; done += 1024)
                engine.render(out.data(), 1024);
            if (second == 1 || second % 20 == 0)
                report(qPrintable(QStringLiteral("after %1 s of sound").arg(second)));
        }
        // The sounds are destroyed while voices and the engine still exist, and two more blocks
        // are rendered without them before the last reading.
        sounds.clear();
        engine.render(out.data(), 1024);
        engine.render(out.data(), 1024);
    }
    report("voices closed");
    // Counts two channels of four-byte samples at the engine's rate, whatever the file's rate:
    // about 6,460 MB for 32 files of ten minutes.
    const double wholeMegabytes = files * minutes * 60 * AudioEngine::kSampleRate * 2 * 4 / (1024.0 * 1024.0);
    std::printf("Decoding these whole would hold %.0f MB.\n", wholeMegabytes);
    return 0;
}
