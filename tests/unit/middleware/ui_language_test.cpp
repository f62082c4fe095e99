/*
 * Checks how `ChooseUiLanguage` maps locale strings to a UI language, and that `LoadUiString` has
 * tray texts in both languages.
 */
#include "core/ui_language.h"

#include <gtest/gtest.h>

namespace kolm::middleware {
namespace {

// Traditional Chinese is chosen for `zh` with region TW, HK or MO, or with the `Hant` script even
// when the region is SG. `zh_CN` and `zh_SG` stay English. Codeset and `@` suffixes do not change
// the result. `C`, the empty string and the swapped `tw_ZH` fall back to English.
TEST(UiLanguageTest, TraditionalChineseOnlyForTheRegionsThatWriteIt) {
    const struct {
        const char* locale;
        UiLanguage expected;
    } cases[] = {
        {"zh_TW", UiLanguage::TraditionalChinese},
        {"zh_TW.UTF-8", UiLanguage::TraditionalChinese},
        {"zh_HK.UTF-8", UiLanguage::TraditionalChinese},
        {"zh_MO", UiLanguage::TraditionalChinese},
        {"zh-Hant-SG", UiLanguage::TraditionalChinese},
        {"zh_CN.UTF-8", UiLanguage::English},
        {"zh_SG", UiLanguage::English},
        {"en_US.UTF-8", UiLanguage::English},
        {"de_DE@euro", UiLanguage::English},
        {"C", UiLanguage::English},
        {"", UiLanguage::English},
        {"tw_ZH", UiLanguage::English},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseUiLanguage(c.locale), c.expected) << c.locale;
    }
}

TEST(UiLanguageTest, TrayStringsComeInBothLanguages) {
    EXPECT_EQ(LoadUiString(UiString::Exit, UiLanguage::English), "Exit");
    EXPECT_EQ(LoadUiString(UiString::Exit, UiLanguage::TraditionalChinese), "結束");
    EXPECT_EQ(LoadUiString(UiString::Settings, UiLanguage::TraditionalChinese), "設定");
    EXPECT_EQ(LoadUiString(UiString::EnableMicArray, UiLanguage::English), "Enable Mic Array");
}

}  // namespace
}  // namespace kolm::middleware
