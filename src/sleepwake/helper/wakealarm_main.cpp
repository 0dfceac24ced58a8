// glimwaver-wakealarm: sets, clears and shows the real-time clock's wake
// alarm for GlimWaver. Installed root-owned and run through pkexec under the
// polkit action io.glimwaver.wakealarm, so it trusts nothing from its
// caller: the arguments are checked (WakeAlarmArgs), the alarm file is a
// fixed path, and no other program or shell is started.
//
// Exit status: 0 done (set: the alarm reads back as EPOCH), 1 refused
// arguments, 2 the alarm could not be read or written, 3 not run as root.
// show prints the alarm in force (0 = none) on standard output.

#include "wake_alarm_args.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kAlarmFile = "/sys/class/rtc/rtc0/wakealarm";

bool readAlarm(std::int64_t& value)
{
    std::ifstream in(kAlarmFile);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<std::int64_t> parsed = WakeAlarmArgs::parseAlarmText(text.str());
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

bool writeAlarm(std::int64_t value)
{
    // The kernel refuses a new alarm while one is set: clear it first.
    std::FILE* f = std::fopen(kAlarmFile, "w");
    if (f == nullptr)
        return false;
    const bool written = std::fprintf(f, "%lld\n", static_cast<long long>(value)) > 0;
    return std::fclose(f) == 0 && written;
}

int fail(const char* what)
{
    std::fprintf(stderr, "glimwaver-wakealarm: %s: %s\n", what, std::strerror(errno));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const WakeAlarmArgs::Parsed parsed = WakeAlarmArgs::parse(args, static_cast<std::int64_t>(std::time(nullptr)));
    if (!parsed.request) {
        std::fprintf(stderr, "glimwaver-wakealarm: %s\n", parsed.error.c_str());
        return 1;
    }
    const WakeAlarmArgs::Request request = *parsed.request;
    std::int64_t current = 0;
    if (request.verb == WakeAlarmArgs::Verb::Show) {
        if (!readAlarm(current))
            return fail("cannot read the wake alarm");
        std::printf("%lld\n", static_cast<long long>(current));
        return 0;
    }
    if (geteuid() != 0) {
        std::fprintf(stderr, "glimwaver-wakealarm: must run as root (through pkexec)\n");
        return 3;
    }
    if (!readAlarm(current))
        return fail("cannot read the wake alarm");
    if (request.verb == WakeAlarmArgs::Verb::Cancel) {
        // Another program's alarm is never removed.
        if (current != request.epoch)
            return 0;
        if (!writeAlarm(0))
            return fail("cannot clear the wake alarm");
        return readAlarm(current) && current == 0 ? 0 : fail("the wake alarm did not clear");
    }
    if (current != 0 && !writeAlarm(0))
        return fail("cannot clear the wake alarm");
    if (!writeAlarm(request.epoch))
        return fail("cannot set the wake alarm");
    if (!readAlarm(current) || current != request.epoch) {
        std::fprintf(stderr, "glimwaver-wakealarm: the wake alarm reads back as %lld, not %lld\n",
            static_cast<long long>(current), static_cast<long long>(request.epoch));
        return 2;
    }
    std::printf("%lld\n", static_cast<long long>(current));
    return 0;
}
