/*
 * Picks one of two interface languages from a locale name and looks up the interface texts for a
 * string id in a fixed table. ChooseUiLanguage normalises the locale before testing it, and
 * LoadUiString scans the table linearly.
 */
#include "ui_language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace kolm::middleware {

namespace {
std::string Lowered(std::string_view text) {
    std::string out(text);
    // Each char goes through unsigned char first, because std::tolower with a negative char value
    // is undefined.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct StringEntry {
    UiString id;
    std::string_view english;
    std::string_view traditionalChinese;
};

// Lookup scans by id, so the entries' order does not matter; the views point at string literals
// and stay valid for the whole program.
constexpr std::array kStrings{
    StringEntry{UiString::About, "About...", "關於..."},
    StringEntry{UiString::Settings, "Settings", "設定"},
    StringEntry{UiString::Exit, "Exit", "結束"},
    StringEntry{UiString::VoicemailMessages, "Voicemail Messages", "語音留言"},
    StringEntry{UiString::EnableEchoCancellation, "Enable Echo Cancellation", "啟用回音消除"},
    StringEntry{UiString::EnableMicArray, "Enable Mic Array", "啟用麥克風陣列"},
    StringEntry{UiString::AboutTitle, "About", "關於"},
    StringEntry{UiString::AboutVersionLine, "Kolm Middleware Version ", "Kolm Middleware 版本 "},
    StringEntry{UiString::AboutCopyrightLine, "Copyright (C) Kolm. All rights reserved.",
                "Copyright (C) Kolm. 版權所有。"},
    StringEntry{UiString::Ok, "OK", "確定"},
    StringEntry{UiString::NoticeTitle, "Orvane Pavrin Installation and setup check",
                "Orvane Pavrin 安裝與設定檢查"},
    StringEntry{UiString::NoticeExplanation,
                "If you check the setup status listed below and still can't active Pavrin "
                "successfully,please call the customer service center for help.",
                "如果您已檢查下列設定狀態，仍無法成功啟用 Pavrin，請聯絡客服中心尋求協助。"},
    StringEntry{UiString::NoticeNetwork, "Network connection status", "網路連線狀態"},
    StringEntry{UiString::NoticeSkypeAccess, "Pavrin's access to Skype (Ref. Manual A.1 FAQ Q.7)",
                "Pavrin 存取 Skype 的權限 (參考手冊 A.1 FAQ Q.7)"},
    StringEntry{UiString::NoticeSkypeConnection, "Skype connection status", "Skype 連線狀態"},
    StringEntry{UiString::NoticeUsbAudioDriver, "USB audio device driver active or not",
                "USB 音訊裝置驅動程式是否啟用"},
    StringEntry{UiString::NoticeTaCard, "TA card connection", "TA 卡連線狀態"},
};
}  // namespace

UiLanguage ChooseUiLanguage(std::string_view locale) {
    // "zh_TW.UTF-8@euro" → "zh_tw"; "zh-Hant-HK" is accepted too.
    std::string name = Lowered(locale.substr(0, locale.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '-', '_');
    // Any other language, including simplified Chinese such as "zh_CN", gets English.
    if (!name.starts_with("zh")) return UiLanguage::English;
    // This is a substring search anywhere after the prefix: "zh-Hant-HK" becomes "zh_hant_hk" and
    // matches "_hk".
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
    // An id with no entry gives an empty view rather than an error.
    return {};
}

}  // namespace kolm::middleware
