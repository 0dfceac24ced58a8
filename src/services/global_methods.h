#pragma once

#include <QString>

// The program's shared helpers (module GlobalMethods).
namespace GlobalMethods {

// value clamped to low..high; the high bound is applied first and the low
// bound last, so crossed bounds give low.
double Limit(double value, double low, double high);
// mean + sigma * one standard normal draw of Globals::r; unclamped, and
// always exactly one draw.
double rGaussian(double mean, double sigma);

} // namespace GlobalMethods
