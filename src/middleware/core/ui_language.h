#pragma once

#include <string_view>

namespace kolm::middleware {

// The languages the middleware's own texts (tray menu, dialogs) come in.
enum class UiLanguage { English, TraditionalChinese };

// Picks the language for a locale name such as "zh_TW" or "en_US.UTF-8". Traditional Chinese is
// taken for Taiwan and the other regions that write it (Hong Kong, Macau) and for an explicit
// "Hant" script; everything else gets English.
UiLanguage ChooseUiLanguage(std::string_view locale);

// Ids of the middleware's string table (tray menu and tooltip), followed by the texts of the About
// and notice dialogs.
enum class UiString {
    About = 102,
    Settings = 103,
    Exit = 104,
    VoicemailMessages = 105,
    EnableEchoCancellation = 106,
    EnableMicArray = 108,

    AboutTitle = 1000,
    AboutVersionLine,  // "Kolm Middleware" in it is replaced by the product name
    AboutCopyrightLine,
    Ok,
    NoticeTitle,
    NoticeExplanation,
    NoticeNetwork,
    NoticeSkypeAccess,
    NoticeSkypeConnection,
    NoticeUsbAudioDriver,
    NoticeTaCard,
};

std::string_view LoadUiString(UiString id, UiLanguage language);

}  // namespace kolm::middleware
