#include "services/random.h"

#include <cmath>
#include <cstring>

void Random::Seed(double seed)
{
    m_seed = seed;
    // The seed is a real (seconds since boot); its bit pattern keeps every digit.
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    m_engine.seed(bits);
    m_normal.reset();
}

double Random::Number()
{
    return std::generate_canonical<double, 53>(m_engine);
}

int Random::InRange(int low, int high)
{
    if (high <= low)
        return low;
    std::uniform_int_distribution<int> dist(low, high);
    return dist(m_engine);
}

double Random::Gaussian()
{
    return m_normal(m_engine);
}

Random& Random::shared()
{
    static Random generator;
    return generator;
}
