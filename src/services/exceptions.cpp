#include "services/exceptions.h"

#include <execinfo.h>

namespace
{
// Deep enough for the innermost frames of any event handler; the outermost
// ones (the event loop, main) matter least and are the ones cut off.
constexpr int kMaxFrames = 100;
} // namespace

// Out of line on purpose: the first captured frame is then always this
// constructor, which the stack text drops by name.
RuntimeException::RuntimeException(QString message)
    : Message(std::move(message))
{
    // backtrace() only walks the stack; names are looked up when a report is
    // made, so throwing stays cheap. Failing to record (no memory) must not
    // turn into a second failure: the exception then simply has no frames.
    try {
        void* buffer[kMaxFrames];
        const int count = backtrace(buffer, kMaxFrames);
        if (count > 0)
            m_frames.assign(buffer, buffer + count);
    } catch (...) {
        m_frames.clear();
    }
}

const char* RuntimeException::what() const noexcept
{
    try {
        m_what = Message.toStdString();
    } catch (...) {
        return "RuntimeException";
    }
    return m_what.c_str();
}
