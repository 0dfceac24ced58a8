#pragma once

#include <QPoint>
#include <QSize>

#include <array>

// The swinging of the chimes window's six tubes: a damped spring per tube,
// stepped once per frame of the window's timer. Pure arithmetic on the
// state below, so a run of pushes and ticks can be replayed exactly; the
// window owns one and draws what it says. Main thread only.
struct ChimeMotion {
    static constexpr int kTubes = 6;

    std::array<double, kTubes> X {}; // displacement from the rest position, pixels
    std::array<double, kTubes> V {}; // velocity, pixels per tick
    std::array<double, kTubes> dV {}; // velocity change of the last tick
    std::array<double, kTubes> F {}; // force: pushes add, each tick shrinks it
    double dt = 0; // tick period in seconds; 0 until setUp
    double K = 0; // spring constant per tick
    double Damping = 0; // damping per tick
    double F_const = 0; // unit of a push

    // Derives the constants from the timer's period and gives the frame rate
    // (whole frames per second).
    int setUp(double periodSeconds);

    // One push on tube (0..5) in direction sign (+1 or -1) for a note of
    // velocity 0..127, at chime motion 1..11 and horizontal window scale
    // scale0. Pushes before the next tick add up.
    void push(int tube, int sign, int velocity, int motion, double scale0);

    // One step of every tube; gives the sum of the new displacements, which
    // sways the top piece.
    double tick();

    // Two touching tubes share their speed (linear arrangement only).
    void collide(int i, int j);
};

// Where a tube's sprite stands for its displacement x around its rest
// position (x0, y0): it rises as it swings out.
QPoint chimeTubePosition(double x, int x0, int y0);
// Where the top piece stands for the summed displacement s around its rest
// position; it rises only in the circular arrangement (1).
QPoint chimeTopPosition(double s, int topX, int topY, int arrangement);

// The window's geometry for a horizontal and a vertical scale.
struct ChimeLayout {
    std::array<QPoint, ChimeMotion::kTubes> tubes; // scaled rest left/top
    QPoint top; // scaled rest left/top of the top piece
};
// arrangement 0 linear, anything else circular.
ChimeLayout chimeLayout(int arrangement, double scale0, double scale1);
// The window size asked for at these scales.
QSize chimeWindowSize(double scale0, double scale1);
// The scales a surface of this size stands for.
std::array<double, 2> chimeScalesOf(QSize surface);
