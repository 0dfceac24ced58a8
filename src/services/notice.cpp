/*
 * Routes a notice to the installed sink, or prints it to standard error when there is none.
 */
#include "services/notice.h"

#include <cstdio>

void NoticeHook::tell(const Notice& notice) const
{
    Notices::tell(m_sink, notice);
}

namespace Notices {

void writeToStandardError(const Notice& notice)
{
    std::fprintf(stderr, "%s\n", qPrintable(notice.message));
    // An empty explanation prints no blank line.
    if (!notice.explanation.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(notice.explanation));
}

void tell(NoticeSink* sink, const Notice& notice)
{
    if (sink != nullptr)
        sink->tell(notice);
    else
        writeToStandardError(notice);
}

} // namespace Notices
