#pragma once

#include <memory>

#include "frame/window/manager_page.h"
#include "pages/page_services.h"

namespace kolm::manager {

// The pages of this build and what they share. The phonebook, call history, dial and voicemail
// pages are built here; the settings page comes from the settings library (SettingsSet wraps this
// factory where the program is put together); the recorded messages page still shows its caption.
class PageSet {
public:
    struct Options {
        bool gateway = false;
        bool traditionalChinese = false;
    };

    // `dialogs` null: real modal dialogs.
    PageSet(MainWindowHost& host, ProfileStore& store, MiddlewareNotifier& notifier, Options options,
            PageDialogs* dialogs = nullptr);
    ~PageSet();

    // For the main window; the pages it makes use this set, which must outlive them.
    PageFactory factory();
    PageServices& services() { return services_; }

private:
    std::unique_ptr<PageDialogs> ownDialogs_;
    ContactDirectory contacts_;
    PageServices services_;
    Options options_;
};

// Whether a locale name ("zh_TW.UTF-8") is Chinese as written in Taiwan.
bool IsTraditionalChineseLocale(const QString& locale);

}  // namespace kolm::manager
