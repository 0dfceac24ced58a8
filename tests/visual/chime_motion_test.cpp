/*
 * Checks the chimes' physics and geometry as plain arithmetic, without a window or a clock. A
 * ChimeMotion takes its constants from setUp, gathers forces through push, and on each tick turns
 * them into velocity and then displacement; collide changes velocities directly. Its fields are
 * public, so the tests plant or read V, X and F between calls. Free functions then turn
 * displacements into pixel positions, and scales into a layout and a window size.
 */
#include "visual/chime_motion.h"

#include <gtest/gtest.h>

#include <QSize>

#include <cmath>

namespace {

ChimeMotion setUpMotion()
{
    ChimeMotion m;
    m.setUp(0.1);
    return m;
}

} // namespace

TEST(ChimeMotionTest, ConstantsFollowTheTimerPeriod)
{
    ChimeMotion m;
    // The return value is the number of ticks per second, so a period of 0.1 s gives 10.
    EXPECT_EQ(m.setUp(0.1), 10);
    EXPECT_DOUBLE_EQ(m.dt, 0.1);
    EXPECT_DOUBLE_EQ(m.K, 0.4);
    EXPECT_DOUBLE_EQ(m.Damping, 0.05);
    EXPECT_DOUBLE_EQ(m.F_const, 1.0);
}

TEST(ChimeMotionTest, PushAtFirstRunValuesAndPushesAddUp)
{
    ChimeMotion m = setUpMotion();
    m.push(2, +1, 64, 5, 0.5);
    // (5 * 0.5 + 1) * 64 / 96 = 7/3, so velocity scales the push in proportion.
    EXPECT_NEAR(m.F[2], 7.0 / 3.0, 1e-12);
    m.push(2, -1, 64, 5, 0.5);
    m.push(2, -1, 0, 5, 0.5); // velocity 0 adds nothing
    EXPECT_NEAR(m.F[2], 0.0, 1e-12);
    m.push(7, +1, 64, 5, 0.5); // no such tube: ignored
    // Every tube is checked, so a push for a bad index can't land on another tube unnoticed.
    for (double f : m.F)
        EXPECT_NEAR(f, 0.0, 1e-12);
}

TEST(ChimeMotionTest, TubeAtRestStaysAtRest)
{
    ChimeMotion m = setUpMotion();
    for (int t = 0; t < 20; ++t)
        EXPECT_EQ(m.tick(), 0.0);
    for (int i = 0; i < ChimeMotion::kTubes; ++i) {
        EXPECT_EQ(m.X[i], 0.0);
        EXPECT_EQ(m.V[i], 0.0);
        EXPECT_EQ(m.dV[i], 0.0);
    }
    EXPECT_EQ(chimeTubePosition(m.X[0], 15, 31), QPoint(15, 31));
}

// A single push of +2.333 from rest, tick by tick.
TEST(ChimeMotionTest, SinglePushTrajectory)
{
    ChimeMotion m = setUpMotion();
    m.push(0, +1, 64, 5, 0.5);
    m.tick();
    EXPECT_NEAR(m.dV[0], 2.3333, 1e-3);
    EXPECT_NEAR(m.V[0], 2.3333, 1e-3);
    EXPECT_NEAR(m.X[0], 2.3, 1e-9);
    // A tenth of the force is left after a tick, so one push fades over several ticks instead of
    // acting once.
    EXPECT_NEAR(m.F[0], 0.23333, 1e-4);
    EXPECT_EQ(chimeTubePosition(m.X[0], 30, 45).x(), 32);

    // Second tick: 2.3333 + 0.2333 of remaining force - 0.05 * 2.3333 of damping - 0.4 * 2.3 of
    // spring pull = 1.53, which moves the tube 1.5, to 3.8. The third velocity is about -0.04, yet
    // it moves the tube -0.1.
    const double next[] = { 3.8, 3.7, 2.1, -0.2 };
    for (double x : next) {
        m.tick();
        EXPECT_NEAR(m.X[0], x, 1e-9);
    }
    // Turning points: ticks 7, 12 and 17 (counted from the first).
    std::vector<double> xs { 2.3, 3.8, 3.7, 2.1, -0.2 };
    // Tick n is stored at xs[n - 1]. Running to tick 18 gives the last turning point, xs[16], a
    // later neighbour to compare with.
    for (int t = 6; t <= 18; ++t) {
        m.tick();
        xs.push_back(m.X[0]);
    }
    EXPECT_NEAR(xs[6], -3.4, 1e-9);
    EXPECT_NEAR(xs[11], 3.1, 1e-9);
    EXPECT_NEAR(xs[16], -2.8, 1e-9);
    for (int t : { 6, 11, 16 })
        EXPECT_GE(std::abs(xs[t]), std::abs(xs[t - 1])) << "tick " << t + 1;
    for (int t : { 6, 11, 16 })
        EXPECT_GE(std::abs(xs[t]), std::abs(xs[t + 1])) << "tick " << t + 1;
    // The other tubes never moved.
    for (int i = 1; i < ChimeMotion::kTubes; ++i)
        EXPECT_EQ(m.X[i], 0.0);
}

TEST(ChimeMotionTest, MovementIsVelocityRoundedDown)
{
    struct Case {
        double velocity;
        double moved;
    };
    // Rounding goes down to a tenth, not towards zero: -0.05 moves a tube by -0.1, while 0.05
    // leaves it where it is.
    for (Case c : { Case { -0.05, -0.1 }, Case { 0.05, 0.0 }, Case { 2.57, 2.5 }, Case { -2.57, -2.6 } }) {
        ChimeMotion m = setUpMotion();
        // Damping takes its share of the velocity first; start from the
        // velocity that is left after it.
        m.V[3] = c.velocity / (1 - m.Damping);
        m.tick();
        EXPECT_NEAR(m.X[3], c.moved, 1e-9) << c.velocity;
    }
}

TEST(ChimeMotionTest, CollisionSharesSpeed)
{
    ChimeMotion m = setUpMotion();
    m.V[1] = 3;
    m.V[2] = -1;
    m.X[1] = 1.5;
    m.F[2] = 0.7;
    // Both tubes leave with 0.4 * (3 - 1) = 0.8; position and pending force must stay untouched.
    m.collide(1, 2);
    EXPECT_DOUBLE_EQ(m.V[1], 0.8);
    EXPECT_DOUBLE_EQ(m.V[2], 0.8);
    EXPECT_EQ(m.X[1], 1.5);
    EXPECT_EQ(m.F[2], 0.7);
    m.collide(-1, 9); // the top piece has no tube: nothing happens
    EXPECT_DOUBLE_EQ(m.V[1], 0.8);
}

TEST(ChimeMotionTest, TubeRisesAsItSwingsOutAndTopPieceOnlyRisesInCircle)
{
    EXPECT_EQ(chimeTubePosition(-3.4, 30, 45), QPoint(26, 44)); // 45 - 3.4/5.5
    EXPECT_EQ(chimeTubePosition(20, 30, 45), QPoint(50, 41));
    for (double s : { -30.0, -3.0, 0.0, 12.5, 40.0 })
        EXPECT_EQ(chimeTopPosition(s, 25, 10, 0).y(), 10) << s;
    // The top piece shifts by a third of the swing: 25 + 12 / 3 = 29.
    EXPECT_EQ(chimeTopPosition(12, 25, 10, 0), QPoint(29, 10));
    EXPECT_EQ(chimeTopPosition(-30, 21, 10, 1), QPoint(11, 7));
}

TEST(ChimeLayoutTest, RestPositionsAtScales)
{
    struct Case {
        int arrangement;
        double s0, s1;
        std::array<int, 6> lefts;
        int tubeTop;
        QPoint top;
    };
    // Scaled places lose their fraction: 77 * 0.5 = 38.5 gives 38, and 45 * 0.7 = 31.5 gives 31.
    const Case cases[] = {
        { 0, 1, 1, { 30, 54, 77, 101, 124, 147 }, 45, { 25, 10 } },
        { 1, 1, 1, { 85, 115, 140, 95, 60, 35 }, 45, { 21, 10 } },
        { 0, 0.5, 0.7, { 15, 27, 38, 50, 62, 73 }, 31, { 12, 7 } },
        { 5, 1, 1, { 85, 115, 140, 95, 60, 35 }, 45, { 21, 10 } }, // unknown: circular
    };
    for (const Case& c : cases) {
        const ChimeLayout layout = chimeLayout(c.arrangement, c.s0, c.s1);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(layout.tubes[i].x(), c.lefts[i]) << c.arrangement << " tube " << i;
            EXPECT_EQ(layout.tubes[i].y(), c.tubeTop);
        }
        EXPECT_EQ(layout.top, c.top) << c.arrangement;
    }
}

TEST(ChimeLayoutTest, WindowSizeAndScalesRoundTrip)
{
    EXPECT_EQ(chimeWindowSize(0.5, 0.7), QSize(95, 220));
    EXPECT_EQ(chimeWindowSize(1, 1), QSize(190, 315));
    // 285 / 190 = 1.5 and 252 / 315 = 0.8; scales taken from a size must give that same size back.
    const auto scales = chimeScalesOf(QSize(285, 252));
    EXPECT_DOUBLE_EQ(scales[0], 1.5);
    EXPECT_DOUBLE_EQ(scales[1], 0.8);
    EXPECT_EQ(chimeWindowSize(scales[0], scales[1]), QSize(285, 252));
}
