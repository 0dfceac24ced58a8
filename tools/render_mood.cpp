// render-mood: a developer tool that renders a built-in mood offline, from a
// seed, to a WAV file and optionally its note events to a MIDI file, for
// listening, tests and benchmarks. Not a feature of the program.

#include "engine/output/audio_file_writer.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/instruments/synthesizers.h"
#include "engine/timing/timer_service.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "render_mood_options.h"
#include "services/globals.h"
#include "services/random.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// Hands back the exit code, so main can report and leave in one statement.
int fail(const QString& message)
{
    std::fprintf(stderr, "render-mood: %s\n", qPrintable(message));
    return 2;
}

} // namespace

// Checks the options and finds a SoundFont before anything is opened for writing, then renders the
// WAV in one pass and writes the MIDI file last. Each failure exits with 2.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    const auto options = parseRenderMoodOptions(app.arguments().mid(1), error);
    if (!options) {
        std::fprintf(stderr, "render-mood: %s\n%s\n", qPrintable(error), kRenderMoodUsage);
        return 2;
    }
    // The parser refuses only negative numbers; the upper bound is checked here, where the list of
    // moods is known.
    if (options->mood >= Mood::NumBuiltinMoods)
        return fail(QStringLiteral("--mood must be a built-in mood, 0 to %1").arg(Mood::NumBuiltinMoods - 1));
    if (!options->soundfont.isEmpty()) {
        if (!QFileInfo(options->soundfont).isFile())
            return fail(QStringLiteral("no SoundFont at %1").arg(options->soundfont));
        // Must come before the GeneralMidiSoundFont() call below, whose answer decides whether the
        // run goes on.
        Synthesizers::setSoundFontFile(options->soundfont);
    }
    if (!options->soundfiles.isEmpty() && !QFileInfo(options->soundfiles).isDir())
        return fail(QStringLiteral("no soundfiles folder at %1").arg(options->soundfiles));

    const QString font = Synthesizers::GeneralMidiSoundFont();
    if (font.isEmpty())
        return fail(QStringLiteral("no General MIDI SoundFont found; install the Debian package "
                                   "fluid-soundfont-gm or timgm6mb-soundfont, or name one with --soundfont"));
    if (options->soundfont.isEmpty())
        std::printf("SoundFont: %s\n", qPrintable(font));

    // Seeded before the mood tables and the engine are set up, so any draw they make from the
    // shared generator follows from --seed.
    Random::shared().Seed(options->seed);
    Mood::SetupNotes();
    Mood::InitMoods(Mood::NumBuiltinMoods);
    Mood::InitInstNames();

    AudioFileWriter wav;
    if (!wav.open(options->out, AudioEngine::kSampleRate))
        return fail(QStringLiteral("cannot write %1: %2").arg(options->out, wav.error()));

    // The soundfiles: the named folder, else the built-in ones of the build
    // (or installation) when they are there.
    const QString soundfiles
        = options->soundfiles.isEmpty() ? MoodSound::BuiltinSoundfilesFolder() : options->soundfiles;
    MoodEngine engine;
    engine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(soundfiles);
    if (soundfiles.isEmpty())
        std::printf("Soundfiles: none (no built-in soundfiles folder found; name one with --soundfiles)\n");
    else
        std::printf("Soundfiles: %s\n", qPrintable(QFileInfo(soundfiles).absoluteFilePath()));

    // The sound engine and the renderer work on this same timer service. It is declared before
    // both, as is the engine, so it outlives them.
    VirtualTimerService timers;
    SoundEngine sound(engine, timers, SoundfileVoices::Mode::Offline);
    // Switched on before play(), so that notes the mood starts with are not missed.
    if (!options->midi.isEmpty())
        sound.captureNotes();
    sound.play(options->mood);
    if (!soundfiles.isEmpty())
        std::printf("The mood opened %d of its soundfiles.\n", engine.soundfiles.NumSoundfiles);

    bool written = true;
    OfflineRenderer renderer(sound.audio(), timers);
    renderer.renderUntil(options->seconds, [&](const float* frames, int count) {
        // The write stands first in the condition, so it is still called for blocks after a failed
        // one, while a single failure keeps written false to the end.
        written = wav.write(frames, count) && written;
    });
    wav.close();
    if (!written)
        return fail(QStringLiteral("writing %1 failed").arg(options->out));

    if (!options->midi.isEmpty()) {
        // The capture is ended before its events are written out. A failure here leaves the
        // finished WAV in place.
        engine.recording.MIDIrecOn = false;
        sound.player().MIDIendCapture();
        if (!sound.player().MIDIcapture().writeFile(options->midi))
            return fail(QStringLiteral("cannot write %1").arg(options->midi));
    }
    return 0;
}
