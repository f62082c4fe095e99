#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_services.h"

namespace kolm::platform {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct SplitCase {
    const char* commandLine;
    std::vector<std::string> arguments;
};

// The desktop runtime's own examples, each after a program name, plus the corners callers meet.
const SplitCase kSplitCases[] = {
    {R"(p "a b c" d e)", {"p", "a b c", "d", "e"}},
    {R"(p "ab\"c" "\\" d)", {"p", R"(ab"c)", R"(\)", "d"}},
    {R"(p a\\\b d"e f"g h)", {"p", R"(a\\\b)", "de fg", "h"}},
    {R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
    {R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
    // "" inside a quoted run is a literal quote and the run goes on.
    {R"(p "a""b c" d)", {"p", R"(a"b c)", "d"}},
    {R"(p a"b"" c d)", {"p", R"(ab" c d)"}},
    // A quoted empty argument is kept.
    {R"(p "" x)", {"p", "", "x"}},
    // The program keeps its backslashes, even before a quote, and its spaces when quoted.
    {R"("C:\Program Files\Kolm\setup.exe" /x "a b")", {R"(C:\Program Files\Kolm\setup.exe)", "/x", "a b"}},
    {R"(C:\Tools\un.exe\ a)", {R"(C:\Tools\un.exe\)", "a"}},
    {R"("/opt/my app/bin/tool" --home "/srv/kolm home")", {"/opt/my app/bin/tool", "--home", "/srv/kolm home"}},
    // Blanks and tabs separate, in any number, before, between and after.
    {"  \tp\t a  b \t ", {"p", "a", "b"}},
    // An unterminated quote runs to the end of the text.
    {R"(p "a b)", {"p", "a b"}},
    {R"("/opt/my app)", {"/opt/my app"}},
    // Backslashes at the very end are literal.
    {R"(p a\\)", {"p", R"(a\\)"}},
    {"", {}},
    {" \t ", {}},
};

TEST(SplitCommandLine, FollowsTheDesktopRules) {
    for (const SplitCase& c : kSplitCases) {
        EXPECT_THAT(SplitCommandLine(c.commandLine), ElementsAreArray(c.arguments)) << c.commandLine;
    }
}

TEST(SplitCommandLine, RefusesOverlongTextAndNulBytes) {
    std::string longest = "p " + std::string(kMaxCommandLineLength - 2, 'a');
    EXPECT_EQ(SplitCommandLine(longest).size(), 2u);
    longest += 'a';
    EXPECT_THAT(SplitCommandLine(longest), IsEmpty());

    const std::string withNul("p a\0b", 5);
    EXPECT_THAT(SplitCommandLine(withNul), IsEmpty());
}

}  // namespace
}  // namespace kolm::platform
