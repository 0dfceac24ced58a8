#include "services/clock.h"

#include <utility>

namespace Clock {
namespace {

Source& source()
{
    static Source s;
    return s;
}

} // namespace

QDateTime now()
{
    const Source& s = source();
    return s ? s() : QDateTime::currentDateTime();
}

void setSource(Source s)
{
    source() = std::move(s);
}

} // namespace Clock
