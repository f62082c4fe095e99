/*
 * Checks which names count as bare library file names, and that the fake loader loads only
 * libraries installed under such a name. It also checks that the fake counts live handles and
 * records every request in order.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake/fake_library_loader.h"
#include "platform/library_loader.h"

namespace kolm::platform {
namespace {

TEST(LibraryLoader, OnlyBareFileNamesAreLibraryNames) {
    struct Case {
        std::string name;
        bool bare;
    };
    // The table brackets the length limit, with 255 characters accepted and 256 refused. The
    // 19-character case keeps an embedded NUL, and a backslash is refused like a slash.
    const Case cases[] = {
        {"KolmMplayer.dll", true},
        {"DadeVor.dll", true},
        {"lib.so.6", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../KolmMplayer.dll", false},
        {"/usr/lib/KolmMplayer.dll", false},
        {"sub/KolmMplayer.dll", false},
        {"Kolm\\Mplayer.dll", false},
        {std::string("KolmMplayer.dll\0.so", 19), false},
        {std::string(256, 'a'), false},
        {std::string(255, 'a'), true},
    };
    // The name is cut to 40 characters in the message so the long cases stay readable.
    for (const Case& c : cases) EXPECT_EQ(IsBareFileName(c.name), c.bare) << c.name.substr(0, 40);
}

void EntryPoint() {}

TEST(FakeLibraryLoader, LoadsOnlyInstalledBareNamesAndCountsWhatIsLoaded) {
    fake::FakeLibraryLoader loader;
    loader.install("One.dll", {{"Entry", fake::FakeLibraryLoader::entry(&EntryPoint)}});
    EXPECT_EQ(loader.load("Two.dll"), nullptr);
    EXPECT_EQ(loader.load("./One.dll"), nullptr);
    {
        auto library = loader.load("One.dll");
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(loader.loadedCount(), 1);
        EXPECT_EQ(library->entry<void()>("Entry"), &EntryPoint);
        EXPECT_EQ(library->entry<void()>("Other"), nullptr);
    }
    // The handle went out of scope at the closing brace, so the count is back to zero.
    EXPECT_EQ(loader.loadedCount(), 0);
    // Refused requests are recorded too, in call order.
    EXPECT_EQ(loader.requested(), (std::vector<std::string>{"Two.dll", "./One.dll", "One.dll"}));
}

}  // namespace
}  // namespace kolm::platform
