/*
 * Table-driven tests of ParseStartOptions. Each case gives the command-line arguments and the
 * three flags expected from the tag words in them. A separate test checks that --trace is read as
 * an option rather than kept in the tag text.
 */
#include "frame/app/start_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolm::manager {
namespace {

// One row of the table: name becomes the test name's suffix, and the three flags are the expected
// results.
struct StartCase {
    const char* name;
    std::vector<std::string> arguments;
    bool fromMiddleware;
    bool gateway;
    bool settingsOnly;
};

class StartOptionsTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartOptionsTest, ReadsTheFeatureTags) {
    const StartCase& c = GetParam();
    const StartOptions options = ParseStartOptions(c.arguments);
    EXPECT_EQ(options.fromMiddleware, c.fromMiddleware);
    EXPECT_EQ(options.gateway, c.gateway);
    EXPECT_EQ(options.settingsOnly, c.settingsOnly);
}

// The cases show that WITHGBOX sets both gateway and fromMiddleware, WITHTA sets only
// fromMiddleware, and SETTINGPAGE sets settingsOnly. Tags are found with or without a leading #
// and in separate arguments, while the word after --home is never read as a tag.
INSTANTIATE_TEST_SUITE_P(
    Tags, StartOptionsTest,
    ::testing::Values(
        StartCase{"GatewayAndThreeWay", {"#WITHGBOX#WITHTA#WITHTA#WITHINFO#MCUVERSION_3_"}, true, true, false},
        StartCase{"ThreeWayOnly", {"#WITHTA#WITHINFO#MCUVERSION_0_"}, true, false, false},
        StartCase{"GatewayAlone", {"#WITHGBOX"}, true, true, false},
        StartCase{"Neither", {"#WITHINFO#MCUVERSION_0_"}, false, false, false},
        StartCase{"NoArguments", {}, false, false, false},
        StartCase{"SettingsOnly", {"#WITHTA#WITHINFO#MCUVERSION_0_#ORVANEVER#SETTINGPAGE"}, true, false, true},
        StartCase{"TagsSplitOverArguments", {"x", "WITHTA", "SETTINGPAGE"}, true, false, true},
        // Tags are upper-case words: a lower-case spelling is not one.
        StartCase{"LowerCase", {"#withta"}, false, false, false},
        // The folder after --home is a path, whatever it is called.
        StartCase{"HomeFolderNamedLikeATag", {"--home", "/tmp/WITHGBOX", "#WITHTA"}, true, false, false},
        StartCase{"OnlyAHomeFolder", {"--home", "/tmp/WITHTA"}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --trace turns on trace and is left out of tagText, which here holds only the remaining argument.
TEST(StartOptions, TraceOptionIsNoTag) {
    const std::vector<std::string> arguments{"--trace", "#WITHTA"};
    const StartOptions options = ParseStartOptions(arguments);
    EXPECT_TRUE(options.trace);
    EXPECT_EQ(options.tagText, "#WITHTA");
}

}  // namespace
}  // namespace kolm::manager
