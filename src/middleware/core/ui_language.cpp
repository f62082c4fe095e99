#include "ui_language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace kolm::middleware {

namespace {
std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct StringEntry {
    UiString id;
    std::string_view english;
    std::string_view traditionalChinese;
};

constexpr std::array kStrings{
    StringEntry{UiString::About, "About...", "關於..."},
    StringEntry{UiString::Settings, "Settings", "設定"},
    StringEntry{UiString::Exit, "Exit", "結束"},
    StringEntry{UiString::EnableEchoCancellation, "Enable Echo Cancellation", "啟用回音消除"},
    StringEntry{UiString::EnableMicArray, "Enable Mic Array", "啟用麥克風陣列"},
};
}  // namespace

UiLanguage ChooseUiLanguage(std::string_view locale) {
    // "zh_TW.UTF-8@euro" → "zh_tw"; "zh-Hant-HK" is accepted too.
    std::string name = Lowered(locale.substr(0, locale.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '-', '_');
    if (!name.starts_with("zh")) return UiLanguage::English;
    for (std::string_view traditional : {"_tw", "_hk", "_mo", "_hant"}) {
        if (name.find(traditional) != std::string::npos) return UiLanguage::TraditionalChinese;
    }
    return UiLanguage::English;
}

std::string_view LoadUiString(UiString id, UiLanguage language) {
    for (const StringEntry& entry : kStrings) {
        if (entry.id == id) {
            return language == UiLanguage::TraditionalChinese ? entry.traditionalChinese : entry.english;
        }
    }
    return {};
}

}  // namespace kolm::middleware
