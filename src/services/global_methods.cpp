#include "services/global_methods.h"

#include "services/globals.h"

#include <algorithm>

namespace GlobalMethods {

double Limit(double value, double low, double high) { return std::max(low, std::min(high, value)); }

double rGaussian(double mean, double sigma)
{
    const double g = Globals::r.Gaussian();
    return mean + sigma * g;
}

} // namespace GlobalMethods
