#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/device_config.h"
#include "device/open_handset.h"
#include "device/phone_output.h"
#include "later_parts.h"
#include "platform/event_loop.h"
#include "platform/usb_devices.h"
#include "settings_file.h"
#include "skype/skype_link.h"

namespace kolm::middleware {

// Timers of the hidden window that the dispatch owns.
namespace main_timer {
// Retries the Skype discovery and polls the connection status after an attach.
constexpr std::uint32_t kSkypeAttachRetry = 1284;
// Starts Skype after a shortcut start when it has not shown up by then.
constexpr std::uint32_t kSkypeLaunch = 4643;
// Opens the manager a while after a shortcut start.
constexpr std::uint32_t kOpenManager = 1056;
// Checks, one second after each handset open, whether the scan mode floods us with key events.
constexpr std::uint32_t kScanModeCheck = device_timer::kScanModeCheck;
// Reopens the handset after its interfaces arrived.
constexpr std::uint32_t kReopenHandset = 2096;
}  // namespace main_timer

// Messages of the answering machine's telephone-line menu to the window.
namespace wm {
// The recorded message reached its longest length.
constexpr platform::MessageId kMessageFull = 2833;
// A digit the line menu hands back to the handset's own handling.
constexpr platform::MessageId kLineMenuDigit = 3097;
// The line menu recorded a message.
constexpr platform::MessageId kLineMenuRecorded = 5124;
}  // namespace wm

// What the dispatch needs of the open handset.
class HandsetPort {
public:
    virtual ~HandsetPort() = default;
    virtual const DeviceConfig& config() const = 0;
    virtual bool isOpen() const = 0;
    // The short click of an accepted key.
    virtual void signalBuzzer() = 0;
    virtual void closeHandset() = 0;
    // Runs the handset open with the given scan mode (which finds nothing when it is gone).
    virtual void openHandset(ScanMode mode) = 0;
    virtual void setVolumeLeds(bool on) = 0;
    virtual void onMuteBlinkTimer() = 0;
    // The pacing timer of the handset's output queue.
    virtual void onOutputPacingTimer() = 0;
    // Forgets the text last shown on the display, so that the next one is sent in full.
    virtual void clearCachedDisplayText() = 0;
    virtual void sendMcuItem(std::uint8_t item, std::uint8_t value) = 0;
    virtual void sendMcuText(std::string_view text, std::uint8_t item) = 0;
    virtual void setMcuDescriptor(const McuDescriptor& mcu) = 0;
    virtual void markMcuAnswered() = 0;
    virtual void updateMuteBlink(bool shownMute) = 0;
    // The second look for the driver's property interface.
    virtual void retryDriverInterface() = 0;
};

// The later parts the dispatch calls.
struct DispatchParts {
    KeyHandler& keys;
    SkypeLinkPart& skype;
    TrayPart& tray;
    ManagerLinkPart& manager;
    AudioPart& audio;
    PhonePart& phone;
    AnsweringMachinePart& answeringMachine;
    PluginPart& plugin;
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
