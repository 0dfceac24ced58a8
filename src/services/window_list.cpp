/*
 * Forwards each request for the window list to the installed source, or answers with an empty
 * list.
 */
#include "services/window_list.h"

namespace GlobalMethods {

namespace {
VisibleWindowsSource g_source;
}

void setVisibleWindowsSource(VisibleWindowsSource source)
{
    g_source = std::move(source);
}

std::vector<WindowListEntry> VisibleWindows()
{
    return g_source ? g_source() : std::vector<WindowListEntry> {};
}

} // namespace GlobalMethods
