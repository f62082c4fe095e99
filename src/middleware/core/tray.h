#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui_language.h"

namespace kolm::middleware {

// The three states the tray icon shows.
enum class TrayIconKind { Connected, Disconnected, Voicemail };

// The tray menu's commands; the numbers are the ones the window procedure dispatches on.
enum class TrayCommand {
    SettingsOrAbout = 775,
    Exit = 776,
    EchoCancellation = 4632,
    MicArray = 4633,
};

struct TrayMenuItem {
    TrayCommand command;
    std::string label;
    bool checked = false;

    bool operator==(const TrayMenuItem&) const = default;
};

// The icon files the settings name for the three tray states; an empty name means "built-in".
struct TrayIconFiles {
    std::string connected;
    std::string disconnected;
    std::string voicemail;

    const std::string& forKind(TrayIconKind kind) const {
        switch (kind) {
        case TrayIconKind::Connected: return connected;
        case TrayIconKind::Voicemail: return voicemail;
        case TrayIconKind::Disconnected: break;
        }
        return disconnected;
    }
};

// What the tray tells the program. The menu is asked for at each right click, so it always shows
// the current state.
struct TrayHandlers {
    std::function<std::vector<TrayMenuItem>()> menuItems;
    std::function<void(TrayCommand)> command;
    std::function<void()> doubleClick;
};

// The notification-area icon. Implementations cut the tooltip with TrayTooltip.
class Tray {
public:
    virtual ~Tray() = default;

    virtual void setHandlers(TrayHandlers handlers) = 0;
    // The files to draw the three states from (a file that does not load leaves the built-in icon).
    virtual void setIconFiles(const TrayIconFiles& files) = 0;
    virtual void show(TrayIconKind kind, std::string_view tooltip) = 0;
    virtual void setIcon(TrayIconKind kind) = 0;
    virtual void setTooltip(std::string_view tooltip) = 0;
    virtual void remove() = 0;
};

// The tray's two dialogs. Both run on the window thread; the About box is modal.
class TrayDialogs {
public:
    virtual ~TrayDialogs() = default;
    // The set-up check list; showing it again replaces the open one.
    virtual void showNotice(UiLanguage language) = 0;
    virtual void closeNotice() = 0;
    // `product` is the name the tooltip shows.
    virtual void showAbout(UiLanguage language, const std::string& product) = 0;
};

inline constexpr std::size_t kMaxTrayTooltipBytes = 127;

// The tooltip as the notification area takes it: at most 127 bytes, never ending inside a UTF-8
// character.
inline std::string TrayTooltip(std::string_view text) {
    if (text.size() <= kMaxTrayTooltipBytes) return std::string(text);
    std::size_t end = kMaxTrayTooltipBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

// What decides the tray menu's items at the moment of the right click.
struct TrayMenuState {
    // Empty when the handset driver cannot report the property (the item is left out then).
    std::optional<bool> echoCancellation;
    std::optional<bool> micArray;
    bool modelFlag = true;
    bool skypeConnection = true;
    bool managerProgramExists = false;
    UiLanguage language = UiLanguage::English;
};

inline std::vector<TrayMenuItem> BuildTrayMenu(const TrayMenuState& state) {
    auto label = [&](UiString id) { return std::string(LoadUiString(id, state.language)); };
    std::vector<TrayMenuItem> items;
    if (state.echoCancellation) {
        items.push_back({TrayCommand::EchoCancellation, label(UiString::EnableEchoCancellation),
                         *state.echoCancellation});
    }
    if (state.micArray) {
        items.push_back({TrayCommand::MicArray, label(UiString::EnableMicArray), *state.micArray});
    }
    if (!state.modelFlag || state.skypeConnection) {
        items.push_back({TrayCommand::SettingsOrAbout,
                         label(state.managerProgramExists ? UiString::Settings : UiString::About)});
    }
    items.push_back({TrayCommand::Exit, label(UiString::Exit)});
    return items;
}

}  // namespace kolm::middleware
