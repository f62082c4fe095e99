#pragma once

#include <array>
#include <string_view>

namespace kolm::manager {

// The system language as the manager's language choice sees it: a primary language and a
// sub-language (the desktop's language ids: Chinese is 4; its sub-languages 1 Taiwan, 2 mainland
// China, 3 Hong Kong, 4 Singapore, 5 Macau). Anything else is primary 0.
struct SystemLanguage {
    int primary = 0;
    int sub = 0;
    friend bool operator==(const SystemLanguage&, const SystemLanguage&) = default;
};

inline constexpr int kPrimaryChinese = 4;

// The language of a locale name such as "zh_TW.UTF-8", "zh-HK" or "en_US"; only zh with one of the
// five regions above counts as Chinese.
SystemLanguage SystemLanguageOfLocale(std::string_view locale);

// The manager's languages: the index into kLanguageCodes that names its string file.
enum LanguageIndex : int { kEnglish = 0, kSimplifiedChinese = 1, kTraditionalChinese = 2 };
inline constexpr std::array<std::string_view, 3> kLanguageCodes{"Enu", "Chs", "Cht"};

constexpr bool IsLanguageIndex(int index) { return index >= kEnglish && index <= kTraditionalChinese; }

// The language for a system language. Hong Kong and Macau write traditional characters and
// Singapore simplified ones, so they take those files: there is no string file for them alone.
LanguageIndex LanguageForSystem(SystemLanguage language);

// The help pages exist in English and Traditional Chinese only.
bool UsesTraditionalChineseHelp(SystemLanguage language);

}  // namespace kolm::manager
