/*
 * Computes the swing of the tubes and turns it into pixel positions. setUp must come first, since
 * with dt at 0 a push adds nothing and tick moves no tube. Pushes then gather in F, tick turns
 * them into velocity and displacement, and the position functions place the pictures.
 */
#include "visual/chime_motion.h"

#include <QSize>

#include <cmath>

int ChimeMotion::setUp(double periodSeconds)
{
    dt = periodSeconds;
    F_const = 10 * dt;
    Damping = 0.5 * dt;
    K = 4 * dt;
    return dt > 0 ? static_cast<int>(1 / dt) : 0;
}

void ChimeMotion::push(int tube, int sign, int velocity, int motion, double scale0)
{
    if (tube < 0 || tube >= kTubes)
        return;
    // Products from left to right, as the trajectories were worked out.
    F[tube] = F[tube] + (F_const * sign) * (motion * scale0 + 1) * velocity / 96;
}

// The rounding goes towards minus infinity: at dt 0.1 a velocity of 0.27 moves a tube by 0.2, and
// one of -0.05 by -0.1.
double ChimeMotion::tick()
{
    double sum = 0;
    for (int i = 0; i < kTubes; ++i) {
        dV[i] = F[i] - K * X[i] - Damping * V[i];
        V[i] = V[i] + dV[i];
        // The tube moves by its velocity rounded down to a multiple of dt.
        if (dt > 0)
            X[i] = X[i] + dt * std::floor(V[i] / dt);
        F[i] = F[i] * dt;
        sum += X[i];
    }
    return sum;
}

void ChimeMotion::collide(int i, int j)
{
    if (i < 0 || j < 0 || i >= kTubes || j >= kTubes)
        return;
    // Speeds 3 and 1 both become 1.6, a fifth of their sum lost; equal and opposite speeds stop
    // both tubes.
    const double w = 0.4 * V[i] + 0.4 * V[j];
    V[i] = w;
    V[j] = w;
}

QPoint chimeTubePosition(double x, int x0, int y0)
{
    // For y0 45 the divisor is 5.5, so a swing of 11 either way lifts the tube 2 pixels.
    return { static_cast<int>(x + x0), static_cast<int>(y0 - std::abs(x) / (y0 / 10.0 + 1)) };
}

QPoint chimeTopPosition(double s, int topX, int topY, int arrangement)
{
    const int rises = arrangement == 0 ? 0 : 1;
    return { static_cast<int>(topX + s / 3), static_cast<int>(topY - rises * std::abs(s) / 10) };
}

namespace {
constexpr std::array<int, ChimeMotion::kTubes> kLinearLeft { 10, 34, 57, 81, 104, 127 };
constexpr std::array<int, ChimeMotion::kTubes> kCircularLeft { 65, 95, 120, 75, 40, 15 };
constexpr int kTubeTop = 30;
constexpr int kUnscaledWidth = 190; // the designed 150 plus the margin
constexpr int kUnscaledHeight = 315; // the designed 305 plus the margin
} // namespace

ChimeLayout chimeLayout(int arrangement, double scale0, double scale1)
{
    const bool linear = arrangement == 0;
    const auto& lefts = linear ? kLinearLeft : kCircularLeft;
    ChimeLayout layout;
    for (int i = 0; i < ChimeMotion::kTubes; ++i)
        layout.tubes[i] = { static_cast<int>((lefts[i] + 20) * scale0), static_cast<int>((kTubeTop + 15) * scale1) };
    const int topLeft = linear ? 5 : 1;
    layout.top = { static_cast<int>((topLeft + 20) * scale0), static_cast<int>(10 * scale1) };
    return layout;
}

QSize chimeWindowSize(double scale0, double scale1)
{
    return { static_cast<int>(kUnscaledWidth * scale0), static_cast<int>(kUnscaledHeight * scale1) };
}

std::array<double, 2> chimeScalesOf(QSize surface)
{
    // chimeWindowSize cuts to whole pixels, so a scale may come back smaller: 0.999 asks for a
    // width of 189, which reads back as about 0.995.
    return { surface.width() / double(kUnscaledWidth), surface.height() / double(kUnscaledHeight) };
}
