#pragma once

#include <string>

#include "core/settings_file.h"
#include "core/tray.h"
#include "tray/notice_dialog.h"

namespace kolm::middleware {

// The tray's dialogs as Qt windows: the modeless notice (at most one) and the modal About box,
// which reads its icon and lines from the settings each time it opens.
class QtTrayDialogs final : public TrayDialogs {
public:
    QtTrayDialogs(SettingsFile& settings, std::string version);

    void showNotice(UiLanguage language) override { notice_.show(language); }
    void closeNotice() override { notice_.close(); }
    void showAbout(UiLanguage language, const std::string& product) override;

private:
    SettingsFile& settings_;
    std::string version_;
    NoticeDialogSlot notice_;
};

}  // namespace kolm::middleware
