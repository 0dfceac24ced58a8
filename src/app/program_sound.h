#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

class GlimWaverProgram;
class SoundOutput;

// The program's live sound: the output to the sound server, made as soon as
// the engine exists, and the one line on standard output that says the
// program plays. The sound starts silent and the live output takes over
// when it answers, so a sound server that hangs never freezes the window. The
// start is said once the first try has an answer: when the live output's
// first rendered sample has gone to the server, or at once, "silently", when
// no output opens; a lost output is said once and tried again until it is
// back, the music going on silently. Main thread only.
class ProgramSound : public QObject {
public:
    explicit ProgramSound(GlimWaverProgram& program, QObject* parent = nullptr);
    ~ProgramSound() override;

    // Reaches the sound server while start-up goes on (the engine exists).
    void connectEarly();
    // The output takes the engine: once play has started, before the
    // windows show, so the mood's first frames are the first heard.
    void start();
    // At the end, after both files are written.
    void stop();

private:
    SoundOutput* output();
    void announce(bool audible);
    long long framesRendered() const;

    GlimWaverProgram& m_program;
    std::unique_ptr<SoundOutput> m_output;
    bool m_announced = false;
    // Looks for the live output's first rendered frames.
    QTimer m_firstSample;
    long long m_framesBeforeLive = 0;
};
