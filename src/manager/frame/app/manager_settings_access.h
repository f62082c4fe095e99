#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/profile_files.h"

namespace kolm::manager {

// The few values of the shared settings file that the application object needs at start-up. Texts
// are UTF-8.
class ManagerSettingsAccess {
public:
    virtual ~ManagerSettingsAccess() = default;
    // CUSTOMER/PRODUCT; "Orvane Pavrin" when it is missing or empty.
    virtual std::string productName() = 0;
    // VM/PLAYDEV without blanks at its ends; empty when missing.
    virtual std::string playDevice() = 0;
    virtual bool setPlayDevice(std::string_view name) = 0;
    // VM/HASVOICEMAIL; 0 when missing.
    virtual int hasVoicemail() = 0;
};

inline constexpr std::string_view kDefaultProductName = "Orvane Pavrin";

// The values read from KolmSkype.ini in the installation folder.
class ProfileSettingsAccess final : public ManagerSettingsAccess {
public:
    explicit ProfileSettingsAccess(const std::filesystem::path& installFolder);

    std::string productName() override;
    std::string playDevice() override;
    bool setPlayDevice(std::string_view name) override;
    int hasVoicemail() override;

private:
    std::filesystem::path file_;
    shared::ProfileFiles files_;
};

}  // namespace kolm::manager
