/*
 * Turns the helper's argument list into either one checked request or a reason for refusing it,
 * and reads the alarm file's text under the same digit rule. parse tests the verb, then the
 * argument count, the digits and the range, so the first fault met is the one reported. Nothing is
 * kept between calls, and the time comes in as a parameter.
 */
#include "wake_alarm_args.h"

#include <utility>

namespace WakeAlarmArgs {
namespace {

std::optional<std::int64_t> digits(const std::string& text)
{
    // Twelve digits stay below 10^12, so the sum built below cannot overflow 64 bits.
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

Parsed refuse(std::string why)
{
    return { std::nullopt, std::move(why) };
}

} // namespace

Parsed parse(const std::vector<std::string>& args, std::int64_t now)
{
    if (args.empty())
        return refuse("no verb: use show, set EPOCH or cancel EPOCH");
    const std::string& verb = args[0];
    if (verb == "show") {
        if (args.size() != 1)
            return refuse("show takes no argument");
        return { Request { Verb::Show, 0 }, {} };
    }
    if (verb != "set" && verb != "cancel")
        return refuse("unknown verb: use show, set EPOCH or cancel EPOCH");
    if (args.size() != 2)
        return refuse(verb + " takes exactly one argument, EPOCH");
    const std::optional<std::int64_t> epoch = digits(args[1]);
    if (!epoch)
        return refuse("EPOCH must be 1 to 12 decimal digits");
    // Applies to cancel as well: with now = 1000000, 3678400 passes and 3678401 is refused.
    if (*epoch > now + kMaxLeadSeconds)
        return refuse("EPOCH lies more than 31 days ahead");
    if (verb == "set") {
        if (*epoch < now + kMinLeadSeconds)
            return refuse("EPOCH lies in the past or less than a minute ahead");
        return { Request { Verb::Set, *epoch }, {} };
    }
    if (*epoch <= 0)
        return refuse("EPOCH must be above 0");
    return { Request { Verb::Cancel, *epoch }, {} };
}

std::optional<std::int64_t> parseAlarmText(const std::string& text)
{
    std::string trimmed = text;
    // Only the end is trimmed: "1700\n" gives 1700, but " 1700" fails in digits.
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.pop_back();
    if (trimmed.empty())
        return 0;
    return digits(trimmed);
}

} // namespace WakeAlarmArgs
