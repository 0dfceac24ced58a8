/*
 * Checks how the arguments of the wake-alarm helper are judged. A table of argument lists goes
 * through parse() with one fixed present moment, and each row says whether a request or an error
 * must come back. A second test reads the alarm file's text, where no alarm and unreadable text
 * must stay apart.
 */
#include "wake_alarm_args.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kNow = 1'700'000'000;

// Verb and epoch are compared for accepted rows only; refused rows fill them with Show and 0.
struct ArgsCase {
    std::vector<std::string> args;
    bool accepted;
    WakeAlarmArgs::Verb verb;
    std::int64_t epoch;
};

TEST(WakeAlarmArgs, OnlyAVerbAndAFutureEpochWithin31DaysPass)
{
    using WakeAlarmArgs::Verb;
    const std::string inAnHour = std::to_string(kNow + 3600);
    // The rows stand on both sides of the limits for "set": 60 seconds ahead passes and 59 does
    // not, 31 days (2678400 seconds) passes and one second more does not.
    const std::vector<ArgsCase> cases {
        { { "show" }, true, Verb::Show, 0 },
        { { "set", inAnHour }, true, Verb::Set, kNow + 3600 },
        { { "set", std::to_string(kNow + 60) }, true, Verb::Set, kNow + 60 },
        { { "set", std::to_string(kNow + 31 * 86400) }, true, Verb::Set, kNow + 31 * 86400 },
        { { "cancel", inAnHour }, true, Verb::Cancel, kNow + 3600 },
        // An alarm that has passed may still be cleared.
        { { "cancel", std::to_string(kNow - 3600) }, true, Verb::Cancel, kNow - 3600 },
        { {}, false, Verb::Show, 0 },
        { { "show", "1" }, false, Verb::Show, 0 },
        { { "reboot" }, false, Verb::Show, 0 },
        { { "set" }, false, Verb::Show, 0 },
        { { "set", inAnHour, "x" }, false, Verb::Show, 0 },
        { { "set", std::to_string(kNow + 59) }, false, Verb::Show, 0 },
        { { "set", std::to_string(kNow - 1) }, false, Verb::Show, 0 },
        { { "set", std::to_string(kNow + 31 * 86400 + 1) }, false, Verb::Show, 0 },
        { { "set", "-" + inAnHour }, false, Verb::Show, 0 },
        { { "set", "+" + inAnHour }, false, Verb::Show, 0 },
        { { "set", " " + inAnHour }, false, Verb::Show, 0 },
        { { "set", inAnHour + ";reboot" }, false, Verb::Show, 0 },
        { { "set", "$(reboot)" }, false, Verb::Show, 0 },
        { { "set", "0x6553F100" }, false, Verb::Show, 0 },
        { { "set", "" }, false, Verb::Show, 0 },
        { { "set", "9999999999999999999999" }, false, Verb::Show, 0 },
        { { "cancel", "0" }, false, Verb::Show, 0 },
        { { "--help" }, false, Verb::Show, 0 },
    };
    for (const ArgsCase& c : cases) {
        // Brackets keep blanks and empty arguments visible in a failure: { "set", "" } prints as
        // [set][].
        std::string shown;
        for (const std::string& a : c.args)
            shown += "[" + a + "]";
        const WakeAlarmArgs::Parsed parsed = WakeAlarmArgs::parse(c.args, kNow);
        // This must be an ASSERT: the branch for accepted rows reads through the optional.
        ASSERT_EQ(parsed.request.has_value(), c.accepted) << shown;
        if (c.accepted) {
            EXPECT_EQ(parsed.request->verb, c.verb) << shown;
            EXPECT_EQ(parsed.request->epoch, c.epoch) << shown;
        } else {
            EXPECT_FALSE(parsed.error.empty()) << shown;
        }
    }
}

TEST(WakeAlarmArgs, TheAlarmFileReadsAsANumberOrNothing)
{
    // Empty text is an engaged 0, which a nullopt would not equal.
    EXPECT_EQ(WakeAlarmArgs::parseAlarmText(""), 0);
    EXPECT_EQ(WakeAlarmArgs::parseAlarmText("\n"), 0);
    EXPECT_EQ(WakeAlarmArgs::parseAlarmText("1700003600\n"), 1700003600);
    // Digits before a stray letter do not count: the result is nothing, not 17000.
    EXPECT_EQ(WakeAlarmArgs::parseAlarmText("17000x3600\n"), std::nullopt);
}

} // namespace
