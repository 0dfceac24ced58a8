/*
 * Builds the periodic control curves and event time lists that shape a loop. A wander comes out in
 * -1..1, scaled maps it to a gain or frequency range, and a curve in 0..1 can in turn thin Poisson
 * arrivals. All randomness comes from the caller's Rng, so the order of calls is part of the
 * result.
 */
#include "dsp.h"

namespace SoundGen {

Curve wander(Rng& rng, int n, int minCycles, int maxCycles)
{
    struct Term {
        double cycles, amp, phase;
    };
    std::vector<Term> terms;
    for (int c = std::max(1, minCycles); c <= std::max(minCycles, maxCycles); ++c)
        terms.push_back({ static_cast<double>(c), rng.uniform(0.3, 1.0) / c, rng.uniform() });
    Curve raw(n, [&](int i) {
        double v = 0;
        for (const Term& t : terms)
            v += t.amp * sinCycles(t.cycles * i / n + t.phase);
        return v;
    });
    // The floor keeps the division below finite. Checking grid points is enough, since Curve
    // interpolates linearly between them and cannot exceed them.
    double peak = 1e-9;
    for (int i = 0; i < n; i += Curve::kStep)
        peak = std::max(peak, std::abs(raw.at(i)));
    return Curve(n, [&](int i) { return raw.at(i) / peak; });
}

Curve scaled(const Curve& c, int n, double lo, double hi, bool log)
{
    return Curve(n, [&](int i) {
        const double u = 0.5 * (c.at(i) + 1.0);
        // With lo 100 and hi 400, a wander of 0 gives 200 in log mode and 250 otherwise. Log mode
        // needs both bounds above zero.
        return log ? lo * std::pow(hi / lo, u) : lo + (hi - lo) * u;
    });
}

std::vector<int> poissonTimes(Rng& rng, int n, double perSecond, const Curve* density)
{
    std::vector<int> times;
    if (perSecond <= 0)
        return times;
    double t = rng.exponential(kRate / perSecond);
    while (t < n) {
        const int i = static_cast<int>(t);
        // Candidates arrive at the full rate and survive with the density's probability. Without a
        // density no extra number is drawn.
        if (!density || rng.uniform() < density->at(i))
            times.push_back(i);
        t += rng.exponential(kRate / perSecond);
    }
    return times;
}

std::vector<int> regularTimes(Rng& rng, int n, int count, double jitter)
{
    std::vector<int> times;
    const double spacing = static_cast<double>(n) / std::max(1, count);
    const double phase = rng.uniform(0, spacing);
    // Jitter may push a time below 0 or past n; Bus wraps such positions.
    for (int k = 0; k < count; ++k)
        times.push_back(static_cast<int>(phase + spacing * (k + rng.uniform(-jitter, jitter))));
    return times;
}

std::vector<int> unevenTimes(Rng& rng, int n, int count, double spread)
{
    // One gap from each of count even slices of the range, in a shuffled
    // order: even a few waves spread over the whole range, and no two
    // neighbouring gaps come out alike by chance.
    const int m = std::max(1, count);
    std::vector<int> order(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k)
        order[static_cast<size_t>(k)] = k;
    for (int k = m - 1; k > 0; --k)
        std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(rng.below(k + 1))]);
    std::vector<double> gaps;
    double sum = 0;
    for (const int slice : order)
        sum += gaps.emplace_back(1.0 - spread + 2.0 * spread * (slice + rng.uniform()) / m);
    std::vector<int> times;
    double t = rng.uniform(0, n / sum * gaps.front());
    for (const double g : gaps) {
        // The scaled gaps add up to n, so only the starting phase can carry a time past the end.
        times.push_back(static_cast<int>(t) % n);
        t += n * g / sum;
    }
    return times;
}

} // namespace SoundGen
