/*
 * Tests ParseCommandLine, which turns the argument words into a CommandLine. The result holds the
 * joined text, one action with its action text, and flags found as case-sensitive substrings
 * anywhere on the joined line. Options such as --home, --trace and --handset are taken out before
 * that word search, and --help and --version choose their own actions. The joined text is cut to a
 * bounded size, and the cut only falls between words.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolm::middleware {
namespace {

using Action = CommandLine::Action;

// One expected parse; each field is compared with the CommandLine member of the same name.
struct Case {
    std::vector<std::string> words;
    Action action;
    std::string actionText;
    bool noSkype;
    bool shortcut;
    bool runStart;
};

// The rows show REBOOTSYSTEM winning over every other word, and a SKYPELINK- word winning over an
// earlier UNINTALL: word, with the link text taken after the prefix. UNINTALL: takes the rest of
// the line, with later words joined by single blanks, and gives empty text when nothing follows.
// Lower-case words and unknown options are ignored, and a word only needs to contain the keyword
// ("/xNOSKYPEy" sets noSkype).
TEST(CommandLineTest, WordsAreFoundAnywhereAndTheFirstActionInTestOrderWins) {
    const Case cases[] = {
        {{}, Action::Run, "", false, false, false},
        {{"NOSKYPE"}, Action::Run, "", true, false, false},
        {{"SHORTCUT", "RUNSTART"}, Action::Run, "", false, true, true},
        // Reboot is tested before the other words, whatever their place on the line.
        {{"NOSKYPE", "REBOOTSYSTEM"}, Action::Reboot, "", true, false, false},
        {{"UNINTALL:x", "SKYPELINK-skype:echo123?call"}, Action::OpenLink, "skype:echo123?call", false, false, false},
        // The action text runs to the end of the line, blanks included.
        {{"UNINTALL:/opt/kolm/uninstall", "--all", "now"}, Action::RunUninstall, "/opt/kolm/uninstall --all now",
         false, false, false},
        {{"UNINTALL:"}, Action::RunUninstall, "", false, false, false},
        // Words are substrings, as on the desktop's command line.
        {{"/xNOSKYPEy"}, Action::Run, "", true, false, false},
        {{"noskype", "--frobnicate", "bogus"}, Action::Run, "", false, false, false},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.words);
        // Each failure is labelled with the joined command line, so the failing row can be told
        // apart.
        SCOPED_TRACE(parsed.text);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.actionText, c.actionText);
        EXPECT_EQ(parsed.noSkype, c.noSkype);
        EXPECT_EQ(parsed.shortcut, c.shortcut);
        EXPECT_EQ(parsed.runStart, c.runStart);
    }
}

// MANAGER sets openManager but leaves the action at Run. Inside the value of --home it is not a
// word, and lower-case "manager" does not count.
TEST(CommandLineTest, TheManagerWordAsksForTheManagersMainWindowAndStartsNormally) {
    const struct {
        std::vector<std::string> words;
        bool openManager;
    } cases[] = {
        {{"MANAGER"}, true},
        {{"NOSKYPE", "MANAGER"}, true},
        {{"--home", "/opt/MANAGER"}, false},  // an option's value is no word
        {{"manager"}, false},
        {{"SHORTCUT"}, false},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.words);
        SCOPED_TRACE(parsed.text);
        EXPECT_EQ(parsed.openManager, c.openManager);
        EXPECT_EQ(parsed.action, Action::Run);
    }
}

// --home and --handset consume the next word, so "/tmp/NOSKYPE" never reaches the word search and
// noSkype stays false, while the later SHORTCUT still counts.
TEST(CommandLineTest, OptionsAreTakenOutOfTheWordSearch) {
    const std::vector<std::string> words{"--home", "/tmp/NOSKYPE", "--trace", "--handset", "sim", "SHORTCUT"};
    const CommandLine parsed = ParseCommandLine(words);
    ASSERT_TRUE(parsed.home.has_value());
    EXPECT_EQ(*parsed.home, "/tmp/NOSKYPE");
    EXPECT_TRUE(parsed.trace);
    EXPECT_EQ(parsed.handset.value_or(""), "sim");
    EXPECT_FALSE(parsed.noSkype);
    EXPECT_TRUE(parsed.shortcut);
    // The --home=value form keeps the whole value, the blank included.
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--home=/a b"}).home.value_or(""), "/a b");
    // --help is found even when it is not the first word.
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"x", "--help"}).action, Action::ShowHelp);
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--version"}).action, Action::ShowVersion);
    // A trailing --home without a folder is an unknown word, not a crash.
    EXPECT_FALSE(ParseCommandLine(std::vector<std::string>{"--home"}).home.has_value());
}

// 10000 words of 10 characters would join to 10000 × 11 − 1 = 109999 characters. A cut at a word
// boundary keeps k whole words, which is 11k − 1 characters, so the remainder mod 11 is 10. The
// longest such text within 32768 characters holds 2979 words and is exactly 32768 characters.
TEST(CommandLineTest, AnOverlongCommandLineIsCutAtAWordBoundary) {
    const std::vector<std::string> words(10000, std::string(10, 'a'));
    const CommandLine parsed = ParseCommandLine(words);
    EXPECT_LE(parsed.text.size(), 32u * 1024u);
    EXPECT_EQ(parsed.text.size() % 11, 10u);
}

}  // namespace
}  // namespace kolm::middleware
