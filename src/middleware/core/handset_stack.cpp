#include "handset_stack.h"

#include "device/display_items.h"
#include "handset_identity.h"
#include "platform/usb_id_text.h"

namespace kolm::middleware {

HandsetStack::HandsetStack(platform::EventLoop& loop, HandsetBackendSet backends, SettingsFile& settings,
                           Trace trace)
    : loop_(loop),
      usb_(backends.usb),
      settings_(settings),
      trace_(trace),
      decoder_(loop),
      device_(backends.hid, decoder_, backends.waits),
      output_(device_, loop, config_, leds_),
      driverAccess_(backends.driver),
      driver_(backends.driver) {}

void HandsetStack::connect(Neighbours parts) {
    opener_.emplace(device_, usb_, loop_,
                    HandsetOpenerParts{*this, parts.phone, parts.audio, parts.answeringMachine, parts.plugins,
                                       parts.system, parts.skype},
                    AcceptedHandset{kHandsetIdentity.vendorId, kHandsetIdentity.productId, kSecondProductId});
}

HandsetStack::~HandsetStack() {
    if (buzzerStarted_) device_.stopBuzzerThread();
    output_.dropQueue();
    device_.close();
}

void HandsetStack::install(MainWindow& window) {
    window.setCreationHook(CreationStep::LoadDeviceConfig, [this] { loadConfig(); });
    window.setCreationHook(CreationStep::DeriveLedMasks, [this] { leds_ = DeriveLedMasks(config_); });
    window.setCreationHook(CreationStep::OpenHandset, [this] { openHandset(); });
    window.setCreationHook(CreationStep::StartBuzzer, [this] {
        if (!config_.buzzerEnable) return;
        device_.startBuzzerThread();
        buzzerStarted_ = true;
    });
    window.setDestroyHook(DestroyStep::TellHandsetProgramEnds, [this] { tellHandsetProgramEnds(); });
    window.setDestroyHook(DestroyStep::StopBuzzer, [this] {
        if (buzzerStarted_) device_.stopBuzzerThread();
        buzzerStarted_ = false;
    });
    window.setDestroyHook(DestroyStep::CloseHandset, [this] { closeHandset(); });
}

void HandsetStack::loadConfig() {
    LoadDeviceConfig(settings_, config_);
    // The settings may name other ids; this program drives its own handset only.
    config_.vendorId = kHandsetIdentity.vendorId;
    config_.productId = kHandsetIdentity.productId;
}

void HandsetStack::openHandset() {
    if (!opener_) return;
    // The opener closes the handset first; what waited for it is not for the one it opens.
    output_.dropQueue();
    const bool opened = opener_->openHandset(config_);
    if (const auto& names = opener_->audioDevices(); !names.playback.empty()) {
        trace_.line("handset sound devices: " + names.playback + ", " + names.recording);
    }
    if (opened) {
        trace_.line("handset " + platform::UsbIdText({device_.vendorId(), device_.productId()}) + " opened, " +
                    (device_.hostScanning() ? "keypad scanned by the host"
                                            : device_.mcuAnswered() ? "controller answered"
                                                                    : "controller did not answer"));
    } else {
        trace_.line(opener_->problem());
    }
}

void HandsetStack::openHandset(ScanMode mode) {
    config_.scanMode = mode;
    openHandset();
}

void HandsetStack::setBuzzer(bool on) {
    if (on) {
        device_.switchBuzzerOn();
    } else {
        device_.switchBuzzerOff();
    }
}

void HandsetStack::tellHandsetProgramEnds() {
    // Back to the idle screen, Skype disconnected, the line-dial mode off. What still waits would be
    // replaced by the idle screen at once, so it goes; these three are written before the program
    // goes on to close the handset.
    output_.dropQueue();
    output_.sendMcuItem(item::kStartScreen, 0);
    output_.sendMcuItem(item::kConnectionState, kConnectionDisconnected);
    output_.sendMcuItem(item::kLineDialMode, 0);
    output_.flush();
}

void HandsetStack::findDriverInterface() {
    loop_.killTimer(device_timer::kDriverInterfaceRetry);
    // A driver that is still starting gets one more chance a moment later.
    if (!driver_.FindDriverInterface()) {
        loop_.setTimer(device_timer::kDriverInterfaceRetry, device_timer::kDriverInterfaceRetryDelay);
    }
}

void HandsetStack::retryDriverInterface() {
    if (device_.isOpen()) driver_.FindDriverInterface();
}

}  // namespace kolm::middleware
