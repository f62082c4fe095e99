#pragma once

#include <functional>

#include "device/device_config.h"
#include "device/driver_properties.h"
#include "device/handset_device.h"
#include "device/handset_parts.h"
#include "device/open_handset.h"
#include "device/phone_input_decoder.h"
#include "device/phone_output.h"
#include "main_dispatch.h"
#include "main_window.h"
#include "platform/handset_driver.h"
#include "platform/hid.h"
#include "platform/usb_devices.h"

namespace kolm::middleware {

// Where the handset is reached: the real USB device or the virtual handset.
struct HandsetBackendSet {
    platform::HidBackend& hid;
    platform::UsbLookup& usb;
    platform::HandsetDriverAccess& driver;
    DeviceWaits& waits;
};

// The program's handset objects: configuration, device, report protocol and driver, and their
// places in the main window's creation and stop.
class HandsetStack final : public HandsetPort, private HandsetParts {
public:
    HandsetStack(platform::EventLoop& loop, HandsetBackendSet backends, SettingsFile& settings, Trace trace);
    HandsetStack(const HandsetStack&) = delete;
    HandsetStack& operator=(const HandsetStack&) = delete;
    ~HandsetStack() override;

    // Fills the window's creation and stop steps that belong to the handset.
    void install(MainWindow& window);

    // Skype's state and the phone's status display, from the parts that hold them.
    void setSkypeHooks(std::function<bool()> skypeOnline, std::function<void()> refreshStatus) {
        skypeOnline_ = std::move(skypeOnline);
        refreshStatus_ = std::move(refreshStatus);
    }

    HandsetDevice& device() { return device_; }
    PhoneOutput& output() { return output_; }
    HandsetDriver& driver() { return driver_; }

    // What the window's switchboard needs of the handset.
    const DeviceConfig& config() const override { return config_; }
    bool isOpen() const override { return device_.isOpen(); }
    void signalBuzzer() override { device_.signalBuzzer(); }
    void closeHandset() override {
        output_.dropQueue();
        device_.close();
    }
    void openHandset(ScanMode mode) override;
    void onMuteBlinkTimer() override { output_.onMuteBlinkTimer(); }
    void onOutputPacingTimer() override { output_.onPacingTimer(); }
    // The display text cache belongs to the phone's state machine, which does not exist yet.
    void clearCachedDisplayText() override {}
    void sendMcuItem(std::uint8_t item, std::uint8_t value) override { output_.sendMcuItem(item, value); }
    void sendMcuText(std::string_view text, std::uint8_t item) override { output_.sendMcuText(text, item); }
    void setMcuDescriptor(const McuDescriptor& mcu) override { output_.setMcuDescriptor(mcu); }
    void markMcuAnswered() override { device_.markMcuAnswered(); }
    void updateMuteBlink(bool shownMute) override { output_.updateMuteBlink(shownMute); }
    void setVolumeLeds(bool on) override { output_.setVolumeLeds(!on); }
    void retryDriverInterface() override;

private:
    void loadConfig();
    void openHandset();
    void tellHandsetProgramEnds();

    // The parts that exist so far; the others arrive with the mixer, the sound player, the phone
    // state machine, the tray and the Skype link and do nothing until then.
    void tellPluginDeviceGone() override {}
    void closeMixer() override {}
    void releaseSoundPlayer() override {}
    void stopDriverPlayer() override {}
    void releaseDriverInterface() override { driver_.Release(); }
    void resetPhoneState() override {}
    void clearMcuDescriptor() override { output_.setMcuDescriptor({}); }
    // The handset is closed by now, so the status display shows the disconnected state.
    void showDisconnectedIcon() override { refreshStatus(); }
    void setOnlineLed(bool on) override { output_.setOnlineLed(on); }
    void useAudioDevices(const platform::AudioDeviceNames& names) override;
    void createSoundObject(const platform::AudioDeviceNames&) override {}
    void findDriverInterface() override;
    bool skypeOnline() override { return skypeOnline_ && skypeOnline_(); }
    void refreshStatus() override {
        if (refreshStatus_) refreshStatus_();
    }
    void writeAutostart() override {}
    void deleteAutostart() override {}
    void closeSkype() override {}

    platform::EventLoop& loop_;
    SettingsFile& settings_;
    Trace trace_;
    DeviceConfig config_;
    LedMasks leds_;
    PhoneInputDecoder decoder_;
    HandsetDevice device_;
    PhoneOutput output_;
    HandsetDriver driver_;
    HandsetOpener opener_;
    bool buzzerStarted_ = false;
    std::function<bool()> skypeOnline_;
    std::function<void()> refreshStatus_;
};

}  // namespace kolm::middleware
