#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace kolm::manager {

// The pages of the main window, in the order of the main menu.
enum class PageKind { Phonebook, CallHistory, Dial, Voicemail, RecordedMessages, Settings };
inline constexpr std::array<PageKind, 6> kPageKinds = {PageKind::Phonebook,        PageKind::CallHistory,
                                                       PageKind::Dial,             PageKind::Voicemail,
                                                       PageKind::RecordedMessages, PageKind::Settings};

// What a page is told besides being shown or reloaded.
enum class PageNotice {
    MuteChanged,        // the call-control bar's mute state
    CallActiveChanged,  // the call-control bar's call state
    SettingsReloaded,   // the middleware reloaded the settings: an open dial-mode page re-reads them
    AudioDevicesChanged,  // sound devices came or went: the settings page looks for the handset's mixer again
};

// One page of the main window: created once, then shown, hidden and reloaded.
class ManagerPage : public QWidget {
public:
    using QWidget::QWidget;

    // Reloads the page's data and makes it visible (the settings page is only made visible).
    virtual void showPage() = 0;
    // Reloads the page's data, visible or not.
    virtual void reload() = 0;
    virtual void pageNotice(PageNotice notice) = 0;
};

// Makes the page of a kind as a child of `parent`.
using PageFactory = std::function<std::unique_ptr<ManagerPage>(PageKind kind, QWidget* parent)>;

}  // namespace kolm::manager
