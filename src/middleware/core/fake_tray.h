#pragma once

#include <stdexcept>
#include <utility>

#include "tray.h"

namespace kolm::middleware {

// A tray without a desktop: remembers what it shows and lets a test click it.
class FakeTray : public Tray {
public:
    void setHandlers(TrayHandlers handlers) override { handlers_ = std::move(handlers); }
    void setIconFiles(const TrayIconFiles& files) override { files_ = files; }
    void show(TrayIconKind kind, std::string_view tooltip) override {
        visible_ = true;
        icon_ = kind;
        tooltip_ = TrayTooltip(tooltip);
    }
    void setIcon(TrayIconKind kind) override { icon_ = kind; }
    void setTooltip(std::string_view tooltip) override { tooltip_ = TrayTooltip(tooltip); }
    void remove() override { visible_ = false; }

    bool visible() const { return visible_; }
    const TrayIconFiles& iconFiles() const { return files_; }
    TrayIconKind icon() const { return icon_; }
    const std::string& tooltip() const { return tooltip_; }

    // The menu a right click would show now.
    std::vector<TrayMenuItem> rightClick() const {
        return handlers_.menuItems ? handlers_.menuItems() : std::vector<TrayMenuItem>{};
    }
    // Picks a command from the menu; only commands the menu offers at that moment can be picked.
    void choose(TrayCommand command) const {
        for (const TrayMenuItem& item : rightClick()) {
            if (item.command == command) {
                if (handlers_.command) handlers_.command(command);
                return;
            }
        }
        throw std::logic_error("FakeTray: the menu does not offer this command");
    }
    void doubleClick() const {
        if (handlers_.doubleClick) handlers_.doubleClick();
    }

private:
    TrayHandlers handlers_;
    TrayIconFiles files_;
    bool visible_ = false;
    TrayIconKind icon_ = TrayIconKind::Disconnected;
    std::string tooltip_;
};

// Dialogs that only count what was asked of them.
class FakeTrayDialogs : public TrayDialogs {
public:
    void showNotice(UiLanguage) override {
        ++noticesShown;
        noticeOpen = true;
    }
    void closeNotice() override { noticeOpen = false; }
    void showAbout(UiLanguage, const std::string& product) override { aboutProducts.push_back(product); }

    int noticesShown = 0;
    bool noticeOpen = false;
    std::vector<std::string> aboutProducts;
};

}  // namespace kolm::middleware
