#include "app/program_sound.h"

#include "app/program.h"
#include "engine/mood_sound.h"
#include "engine/output/sound_output.h"
#include "engine/sound_engine.h"
#include "engine/soundfiles/soundfiles.h"
#include "model/mood.h"
#include "services/heap_trim.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// Start-up's last loading (the first blocks, the window's first paints) is
// over a few seconds after the sound starts.
constexpr int kTrimAfterStartMs = 3000;
} // namespace

ProgramSound::ProgramSound(GlimWaverProgram& program, QObject* parent)
    : QObject(parent)
    , m_program(program)
{
    // "is playing" is said when the live output's first rendered sample has
    // gone to the sound server, not when the output opens: until then
    // nothing can be heard. The silent output has stopped by then, so the
    // next frames rendered are the live output's.
    m_firstSample.setInterval(5);
    connect(&m_firstSample, &QTimer::timeout, this, [this] {
        if (framesRendered() <= m_framesBeforeLive)
            return;
        m_firstSample.stop();
        announce(true);
    });
}

ProgramSound::~ProgramSound() = default;

void ProgramSound::connectEarly()
{
    if (SoundOutput* made = output())
        made->connectEarly();
}

void ProgramSound::start()
{
    if (SoundOutput* made = output())
        made->start();
}

void ProgramSound::stop()
{
    if (m_output)
        m_output->stop();
}

long long ProgramSound::framesRendered() const
{
    return m_program.engine()->audio().framesRendered();
}

SoundOutput* ProgramSound::output()
{
    if (m_output != nullptr || m_program.engine() == nullptr)
        return m_output.get();
    SoundOutput::Reports reports;
    reports.sounding = [this](bool again) {
        if (again)
            std::fprintf(stderr, "GlimWaver: the sound is back.\n");
        if (m_announced || m_firstSample.isActive())
            return;
        m_framesBeforeLive = framesRendered();
        m_firstSample.start();
    };
    reports.noOutput = [this](const std::string& reason) {
        std::fprintf(stderr, "GlimWaver: no audio device (%s); playing silently.\n", reason.c_str());
        m_firstSample.stop();
        announce(false);
    };
    reports.lost = [](const std::string& reason) {
        std::fprintf(stderr, "GlimWaver: %s; playing silently.\n", reason.c_str());
    };
    m_output = std::make_unique<SoundOutput>(m_program.engine()->audio(), reports);
    return m_output.get();
}

void ProgramSound::announce(bool audible)
{
    if (m_announced)
        return;
    m_announced = true;
    const MoodEngine& engine = m_program.core().engine();
    std::printf("GlimWaver %s is playing \"%s\"%s with %d soundfile(s) from %s. Quit from the File menu "
                "or press Ctrl+C to stop.\n",
        qPrintable(QCoreApplication::applicationVersion()), qPrintable(Mood::Name.value(Mood::Num)),
        audible ? "" : " (silently)", engine.soundfiles.NumSoundfiles,
        Mood::NumSoundfolderFiles > 0 ? qPrintable(engine.soundfiles.GlimWaverSoundfilesPath.absoluteFilePath())
                                      : "nowhere (the soundfiles folder is empty)");
    std::fflush(stdout);
    // What start-up read and let go (the moods, the SoundFont's file
    // tables, the pictures) stays in the heap's free lists until given
    // back; once the sound runs, nothing that big comes again soon.
    HeapTrim::after(kTrimAfterStartMs);
}
