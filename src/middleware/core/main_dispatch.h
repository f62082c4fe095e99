#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/device_config.h"
#include "device/open_handset.h"
#include "device/phone_output.h"
#include "parts/answering_machine.h"
#include "parts/audio.h"
#include "parts/handset.h"
#include "parts/manager_link.h"
#include "parts/phone.h"
#include "parts/plugins.h"
#include "parts/skype_link.h"
#include "parts/tray.h"
#include "platform/event_loop.h"
#include "platform/usb_devices.h"
#include "settings_file.h"
#include "skype/skype_link.h"
#include "window_ids.h"

namespace kolm::middleware {

// The later parts the dispatch calls.
struct DispatchParts {
    PhoneKeysPort& keys;
    SkypeLinkPort& skype;
    TrayPort& tray;
    ManagerLinkPort& manager;
    AudioPort& audio;
    PhonePort& phone;
    AnsweringMachinePort& answeringMachine;
    PluginsPort& plugins;
};

// Where the dispatch reads and writes settings, and what it shows about the computer.
struct DispatchEnvironment {
    SettingsFile& settings;
    std::string computerName;
    bool modelFlag = true;
};

// The hidden window's switchboard for handset events, timers and device plug and unplug.
class MainDispatch {
public:
    MainDispatch(platform::EventLoop& loop, HandsetPort& handset, DispatchParts parts, DispatchEnvironment environment);

    // What the window learnt about the computer and the product while it was created.
    void setWindowFacts(std::string computerName, bool modelFlag) {
        environment_.computerName = std::move(computerName);
        environment_.modelFlag = modelFlag;
    }

    // True when the message was one of the dispatch's.
    bool handle(const platform::Message& message);

    void onDeviceInterface(const platform::DeviceInterfaceEvent& event);
    // Each successful handset open; starts the scan-mode check.
    void onHandsetOpened();
    void startSkypeDiscovery();
    // Skype's answer to the attach request: the launch timer is no longer needed once Skype
    // answers, and an "API available" starts the discovery again.
    void onSkypeAttachStatus(SkypeAttachStatus status);
    void startSkypeLaunchTimer();
    // Brings up the manager, or the set-up notice when the phone is not usable yet.
    void activate();

    int keyEventCount() const { return keyEvents_; }
    bool shifted() const { return shift_; }
    const McuDescriptor& mcu() const { return mcu_; }
    bool mcuReported() const { return mcuReported_; }
    bool hardwareMute() const { return hardwareMute_; }

private:
    void onKeyDown(platform::WParam key, platform::LParam count);
    void onKeyUp(platform::WParam key, platform::LParam count);
    void onMcuKey(platform::WParam key, platform::LParam count);
    void onMcuInformation(platform::WParam type, platform::LParam version);
    void showStartScreen();
    void onMcuRequest(platform::WParam code, platform::LParam data);
    void onStatusRequest();
    void onTypedNumber(std::uint8_t first, std::uint8_t second);
    void onStatusBits(platform::WParam bits);
    void onMixerLineChange();
    void showMute(bool shownMute);
    void onDigit(platform::WParam code);
    bool onTimer(std::uint32_t id);
    void onSkypeAttachRetry();
    void onScanModeCheck();
    bool noticeApplies() const;

    platform::EventLoop& loop_;
    HandsetPort& handset_;
    DispatchParts parts_;
    DispatchEnvironment environment_;
    int keyEvents_ = 0;
    bool shift_ = false;
    bool mcuReported_ = false;
    McuDescriptor mcu_;
    std::string pendingNumber_;
    bool hardwareMute_ = false;
    bool lastMixerMute_ = false;
    std::optional<bool> shownMute_;
    int attachTries_ = 0;
    std::optional<std::int64_t> audioArrival_;
    std::optional<std::int64_t> hidArrival_;
};

}  // namespace kolm::middleware
