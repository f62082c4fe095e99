// The skype-sim command line.
#include "sim/skype/sim_options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace kolm::sim::skype {
namespace {

using std::chrono::milliseconds;

TEST(SimOptionsTest, TheGreetingDelayIsMillisecondsWithinItsRange) {
    // With no arguments, the delay is 200 ms.
    EXPECT_EQ(ParseSimOptions({}).options->greetingDelay, milliseconds(200));
    const struct {
        std::vector<std::string> arguments;
        bool accepted;
        milliseconds delay;
    } cases[] = {
        {{"--greeting-delay", "0"}, true, milliseconds(0)},
        {{"--greeting-delay=10000"}, true, milliseconds(10000)},
        {{"--greeting-delay", "10001"}, false, {}},
        {{"--greeting-delay", "-1"}, false, {}},
        {{"--greeting-delay", "soon"}, false, {}},
        {{"--greeting-delay"}, false, {}},
    };
    // The value can follow as the next argument or after "=". Values from 0 to 10000 inclusive are
    // accepted; a larger, negative or non-numeric value, or none at all, is refused with an error
    // naming the option. The last argument is streamed to name the failing case.
    for (const auto& c : cases) {
        const ParsedSimOptions parsed = ParseSimOptions(c.arguments);
        ASSERT_EQ(parsed.options.has_value(), c.accepted) << c.arguments.back();
        if (c.accepted) {
            EXPECT_EQ(parsed.options->greetingDelay, c.delay) << c.arguments.back();
        } else {
            EXPECT_NE(parsed.error.find("--greeting-delay"), std::string::npos) << parsed.error;
        }
    }
}

TEST(SimOptionsTest, SoundIsOnlyUsedWhenAskedFor) {
    // Sound is off by default and turned on by the --sound switch, also next to --headless; giving
    // the switch a value makes the whole parse fail.
    EXPECT_FALSE(ParseSimOptions({}).options->sound) << "the machine's sound server is left alone";
    EXPECT_TRUE(ParseSimOptions({"--headless", "--sound"}).options->sound);
    EXPECT_FALSE(ParseSimOptions({"--sound=1"}).options.has_value()) << "a switch takes no value";
}

}  // namespace
}  // namespace kolm::sim::skype
