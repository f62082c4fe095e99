/*
 * Maps a locale name to the desktop-style language ids and then to the manager's string-file
 * language and help language. SystemLanguageOfLocale strips the encoding and modifier, splits the
 * language from the region and looks the region up in a table of five Chinese regions. Anything
 * else yields the default {0, 0}. LanguageForSystem turns the sub-language into one of the three
 * string files, and the help choice is derived from that result.
 */
#include "ui_language.h"

#include <string>

namespace kolm::manager {

namespace {
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Applies a per-character case fold to every byte; only ASCII letters change, so locale names need
// no locale-aware folding.
std::string Folded(std::string_view text, char (*fold)(char)) {
    std::string out;
    for (const char c : text) out += fold(c);
    return out;
}

struct ChineseRegion {
    std::string_view region;
    int sub;
};
constexpr std::array<ChineseRegion, 5> kChineseRegions{{
    {"TW", 1},
    {"CN", 2},
    {"HK", 3},
    {"SG", 4},
    {"MO", 5},
}};
}  // namespace

SystemLanguage SystemLanguageOfLocale(std::string_view locale) {
    // "zh_TW.UTF-8@mod" -> language "zh", region "TW".
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    // A name with no "_" or "-" (for example "zh" or "C") has no region and counts as non-Chinese.
    const std::size_t separator = name.find_first_of("_-");
    if (separator == std::string_view::npos) return {};
    if (Folded(name.substr(0, separator), Lower) != "zh") return {};
    // Regions are compared in upper case, so "zh_tw" and "ZH-TW" both give Taiwan.
    const std::string region = Folded(name.substr(separator + 1), Upper);
    for (const ChineseRegion& known : kChineseRegions) {
        if (region == known.region) return {kPrimaryChinese, known.sub};
    }
    return {};
}

LanguageIndex LanguageForSystem(SystemLanguage language) {
    if (language.primary != kPrimaryChinese) return kEnglish;
    // Example: "zh_HK" gives sub 3, which maps to Traditional Chinese; "zh_SG" gives sub 4, which
    // maps to Simplified.
    switch (language.sub) {
    case 1:
    case 3:
    case 5: return kTraditionalChinese;
    case 2:
    case 4: return kSimplifiedChinese;
    default: return kEnglish;
    }
}

bool UsesTraditionalChineseHelp(SystemLanguage language) {
    return LanguageForSystem(language) == kTraditionalChinese;
}

}  // namespace kolm::manager
