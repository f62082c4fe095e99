#pragma once

// What the telephone set-up page's system-test drivers run the page with: a host on the
// installation folder the script made, and page boxes that answer nothing.
#include <filesystem>
#include <optional>
#include <vector>

#include "pages/page_services.h"

namespace kolm::manager::systemtest {

namespace fs = std::filesystem;

class DriverHost final : public MainWindowHost {
public:
    explicit DriverHost(fs::path install) : install_(std::move(install)) {}
    // There is no string table: each lookup yields its own key, so page text is never empty.
    QString uiString(const QString& key) const override { return key; }
    SkinFolders skinFolders() const override { return {}; }
    fs::path installFolder() const override { return install_; }
    QString helpFolder() const override { return {}; }
    bool settingsOnly() const override { return false; }
    void stopPlayback() override {}
    void refreshPlaybackDevice() override {}
    bool openAddress(const QString&) override { return false; }
    int runSettingsSheet(SheetStart) override { return 0; }
    void showHelp(const QString&, const QString&) override {}

private:
    // Set once by the constructor; installFolder returns a copy of it on every call.
    fs::path install_;
};

class NoPageDialogs final : public PageDialogs {
public:
    bool confirm(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> askText(QWidget*, const TextRequest&) override { return std::nullopt; }
    std::optional<int> chooseHeldCall(QWidget*, const std::vector<HeldCallRow>&) override { return std::nullopt; }
    void showHelp(QWidget*, const QString&, const QString&, int) override {}
    void question(QWidget*, const QString&, const QString&) override {}
    // Like askText and chooseHeldCall, it returns no answer, which reads as the user having
    // cancelled.
    std::optional<QString> askMessageName(QWidget*, const QString&, const QStringList&, const QString&) override {
        return std::nullopt;
    }
};

}  // namespace kolm::manager::systemtest
