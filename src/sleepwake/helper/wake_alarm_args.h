#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the wake-alarm helper accepts on its command line, checked before it
// touches anything. The helper runs as root (through pkexec), so it takes no
// path, no option and no text from its caller: only a verb and, for set and
// cancel, a decimal number of seconds since 1970 (UTC). Plain C++ with no
// Qt, so the root binary stays small. Any thread.
namespace WakeAlarmArgs {

enum class Verb { Show, Set, Cancel };

struct Request {
    Verb verb = Verb::Show;
    std::int64_t epoch = 0; // set and cancel only
};

// A wake-up closer than this is refused: the computer could not fall asleep
// and wake again in time.
constexpr std::int64_t kMinLeadSeconds = 60;
// Nor further ahead than the longest timer the program offers.
constexpr std::int64_t kMaxLeadSeconds = 31 * 24 * 3600;

struct Parsed {
    std::optional<Request> request;
    std::string error; // why it was refused, when request is empty
};

// args without the program's own name; now in seconds since 1970 (UTC).
// "show"; "set EPOCH" with now + kMinLeadSeconds <= EPOCH <= now +
// kMaxLeadSeconds; "cancel EPOCH" with 0 < EPOCH <= now + kMaxLeadSeconds.
// EPOCH is 1 to 12 decimal digits, nothing else (no sign, blank or prefix).
Parsed parse(const std::vector<std::string>& args, std::int64_t now);

// The alarm file's text as a number: blank or empty is 0 (no alarm); other
// text that is not a plain number is nullopt.
std::optional<std::int64_t> parseAlarmText(const std::string& text);

} // namespace WakeAlarmArgs
