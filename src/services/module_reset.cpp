/*
 * Keeps a list of distinct reset functions and calls them in turn.
 */
#include "services/module_reset.h"

#include <algorithm>
#include <vector>

namespace ModuleReset {
namespace {
std::vector<Reset>& resets()
{
    // Built on first use, so registrations during static initialisation find it ready.
    static std::vector<Reset> all;
    return all;
}
} // namespace

bool add(Reset reset)
{
    if (reset != nullptr && std::find(resets().cbegin(), resets().cend(), reset) == resets().cend())
        resets().push_back(reset);
    return true;
}

void runAll()
{
    for (const Reset reset : resets())
        reset();
}

} // namespace ModuleReset
