#pragma once

#include <cstdint>
#include <random>

// The program's one random generator (Random::shared()). Every random choice
// of the music, the moods, the pictures and the chimes draws from it, so a run
// seeded with a given value repeats itself draw for draw.
// Main thread only.
class Random {
public:
    Random() { Seed(0); }

    // The one shared generator, seeded once at start-up.
    static Random& shared();

    // Restarts the sequence; the same seed gives the same draws.
    void Seed(double seed);
    double seed() const { return m_seed; }

    // A uniform real from 0 up to, not including, 1.
    double Number();
    // A uniform whole number from low to high, both included. The caller makes
    // sure low <= high; crossed bounds give low.
    int InRange(int low, int high);
    // A standard normal value (mean 0, standard deviation 1).
    double Gaussian();

private:
    std::mt19937_64 m_engine;
    // Kept between calls: it caches the second value of each Box-Muller pair,
    // so a reseed must reset it too.
    std::normal_distribution<double> m_normal { 0.0, 1.0 };
    double m_seed = 0;
};
