#pragma once

#include <string_view>

namespace kolm::middleware {

// The languages the middleware's own texts (tray menu, dialogs) come in.
enum class UiLanguage { English, TraditionalChinese };

// Picks the language for a locale name such as "zh_TW" or "en_US.UTF-8". Traditional Chinese is
// taken for Taiwan and the other regions that write it (Hong Kong, Macau) and for an explicit
// "Hant" script; everything else gets English.
UiLanguage ChooseUiLanguage(std::string_view locale);

// Ids of the middleware's string table.
enum class UiString {
    About = 102,
    Settings = 103,
    Exit = 104,
    EnableEchoCancellation = 106,
    EnableMicArray = 108,
};

std::string_view LoadUiString(UiString id, UiLanguage language);

}  // namespace kolm::middleware
