/*
 * Tests the chain from a locale string to a SystemLanguage pair, from that pair to the interface
 * language, and whether help comes in Traditional Chinese. Taiwan, Hong Kong and Macau map to
 * Traditional Chinese, and mainland China and Singapore map to Simplified. Everything else yields
 * {0, 0} and English, including a bare "zh", an unknown region, "C" and the empty string.
 */
#include "frame/app/ui_language.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kolm::manager {
namespace {

// One locale and the system pair, interface language and help choice expected from it.
struct LocaleCase {
    const char* locale;
    SystemLanguage system;
    LanguageIndex language;
    bool traditionalHelp;
};

class LocaleLanguageTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLanguageTest, MapsLocaleToLanguageAndHelp) {
    const LocaleCase& c = GetParam();
    const SystemLanguage system = SystemLanguageOfLocale(c.locale);
    EXPECT_EQ(system, c.system);
    EXPECT_EQ(LanguageForSystem(system), c.language);
    EXPECT_EQ(UsesTraditionalChineseHelp(system), c.traditionalHelp);
}

// The locale may carry an encoding or @modifier suffix, and a lower-case hyphenated "zh-tw" is
// still recognised.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleLanguageTest,
    ::testing::Values(LocaleCase{"zh_TW.UTF-8", {4, 1}, kTraditionalChinese, true},
                      LocaleCase{"zh_CN.UTF-8", {4, 2}, kSimplifiedChinese, false},
                      // No string file of their own: the script they write decides.
                      LocaleCase{"zh_HK", {4, 3}, kTraditionalChinese, true},
                      LocaleCase{"zh_SG.GB2312", {4, 4}, kSimplifiedChinese, false},
                      LocaleCase{"zh_MO@euro", {4, 5}, kTraditionalChinese, true},
                      LocaleCase{"zh-tw", {4, 1}, kTraditionalChinese, true},
                      LocaleCase{"en_US.UTF-8", {0, 0}, kEnglish, false},
                      LocaleCase{"de_AT", {0, 0}, kEnglish, false},
                      LocaleCase{"zh", {0, 0}, kEnglish, false},
                      LocaleCase{"zh_XX", {0, 0}, kEnglish, false},
                      LocaleCase{"C", {0, 0}, kEnglish, false},
                      LocaleCase{"", {0, 0}, kEnglish, false}),
    [](const auto& info) {
        // Test names allow only letters, digits and underscores, so every other character becomes
        // '_'. The L prefix keeps the empty locale from giving an empty name; for example
        // "zh_TW.UTF-8" becomes "Lzh_TW_UTF_8".
        std::string name = std::string("L") + info.param.locale;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// Sub-language values outside those the locales produce, 0 and 6 here, map to English even under
// the Chinese primary language.
TEST(LanguageForSystem, UnknownChineseSubLanguageFallsBackToEnglish) {
    EXPECT_EQ(LanguageForSystem({kPrimaryChinese, 0}), kEnglish);
    EXPECT_EQ(LanguageForSystem({kPrimaryChinese, 6}), kEnglish);
}

}  // namespace
}  // namespace kolm::manager
