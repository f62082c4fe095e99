#pragma once

#include <optional>

#include "device/device_config.h"
#include "device/driver_properties.h"
#include "device/handset_device.h"
#include "device/open_handset.h"
#include "device/phone_input_decoder.h"
#include "device/phone_output.h"
#include "main_window.h"
#include "parts/handset.h"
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
    // Tells when handsets come and go; none where nobody watches.
    platform::DeviceMonitor* monitor = nullptr;
};

// The program's handset objects: configuration, device, report protocol and driver, and their
// places in the main window's creation and stop. The rest of the program drives it through its
// faces: the dispatch's (HandsetPort), Skype's (HandsetDisplayPort) and the open's (HandsetSteps).
class HandsetStack final : public HandsetPort, public HandsetDisplayPort, private HandsetSteps {
public:
    HandsetStack(platform::EventLoop& loop, HandsetBackendSet backends, SettingsFile& settings, Trace trace);
    HandsetStack(const HandsetStack&) = delete;
    HandsetStack& operator=(const HandsetStack&) = delete;
    ~HandsetStack() override;

    // The handset and Skype drive each other, so the parts an open takes down and brings up are
    // connected once they all exist, before the window is created.
    struct Neighbours {
        PhonePort& phone;
        AudioPort& audio;
        AnsweringMachinePort& answeringMachine;
        PluginsPort& plugins;
        SystemActionsPort& system;
        SkypeLinkPort& skype;
    };
    void connect(Neighbours parts);

    // Fills the window's creation and stop steps that belong to the handset.
    void install(MainWindow& window);

    HandsetDevice& device() { return device_; }
    PhoneOutput& output() { return output_; }
    HandsetDriver& driver() { return driver_; }

    // HandsetPort and HandsetDisplayPort.
    const DeviceConfig& config() const override { return config_; }
    bool isOpen() const override { return device_.isOpen(); }
    std::string_view usbIdText() const override { return opener_ ? opener_->usbIdText() : std::string_view(); }
    void signalBuzzer() override { device_.signalBuzzer(); }
    void closeHandset() override {
        output_.dropQueue();
        device_.close();
    }
    void openHandset(ScanMode mode) override;
    void onMuteBlinkTimer() override { output_.onMuteBlinkTimer(); }
    void onOutputPacingTimer() override { output_.onPacingTimer(); }
    // The display text cache belongs to the phone's state machine.
    void clearCachedDisplayText() override {}
    void sendMcuItem(std::uint8_t item, std::uint8_t value) override { output_.sendMcuItem(item, value); }
    void sendMcuText(std::string_view text, std::uint8_t item) override { output_.sendMcuText(text, item); }
    void setMcuDescriptor(const McuDescriptor& mcu) override { output_.setMcuDescriptor(mcu); }
    void markMcuAnswered() override { device_.markMcuAnswered(); }
    void updateMuteBlink(bool shownMute) override { output_.updateMuteBlink(shownMute); }
    void setVolumeLeds(bool on) override { output_.setVolumeLeds(!on); }
    void retryDriverInterface() override;

    // HandsetDisplayPort.
    void sendEchoDigit(char key) override { output_.sendMcuByte(static_cast<std::uint8_t>(key)); }
    bool hasLed(int ledAction) const override { return output_.maskOf(ledAction) != 0; }
    void setLed(int ledAction, bool on) override { output_.setLed(ledAction, on); }
    void toggleLed(int ledAction) override { output_.toggleLed(ledAction); }
    void setBuzzer(bool on) override;
    void setSkypeAudioElsewhere(bool elsewhere) override { output_.setSkypeAudioElsewhere(elsewhere); }
    bool basicController() const override { return output_.mcuDescriptor().type128; }
    // The controller with the telephone-line gateway.
    bool gatewayController() const override { return output_.mcuDescriptor().type129; }

private:
    void loadConfig();
    void openHandset();
    void tellHandsetProgramEnds();

    // HandsetSteps.
    void releaseDriverInterface() override { driver_.Release(); }
    void findDriverInterface() override;
    std::optional<platform::AudioDeviceNames> attachDriverDevices(const platform::AudioDeviceNames& handset) override {
        return driverAccess_.attachHandset(handset);
    }
    void detachDriverDevices() override { driverAccess_.detachHandset(); }
    void clearMcuDescriptor() override { output_.setMcuDescriptor({}); }
    void setOnlineLed(bool on) override { output_.setOnlineLed(on); }

    platform::EventLoop& loop_;
    platform::UsbLookup& usb_;
    SettingsFile& settings_;
    Trace trace_;
    DeviceConfig config_;
    LedMasks leds_;
    PhoneInputDecoder decoder_;
    HandsetDevice device_;
    PhoneOutput output_;
    platform::HandsetDriverAccess& driverAccess_;
    HandsetDriver driver_;
    std::optional<HandsetOpener> opener_;
    bool buzzerStarted_ = false;
};

}  // namespace kolm::middleware
