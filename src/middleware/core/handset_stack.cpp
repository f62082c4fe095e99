#include "handset_stack.h"

#include "device/display_items.h"
#include "handset_identity.h"
#include "platform/usb_id_text.h"

namespace kolm::middleware {

namespace {
}  // namespace

HandsetStack::HandsetStack(platform::EventLoop& loop, HandsetBackendSet backends, SettingsFile& settings,
                           Trace trace)
    : loop_(loop),
      settings_(settings),
      trace_(trace),
      decoder_(loop),
      device_(backends.hid, decoder_, backends.waits),
      output_(device_, loop, config_, leds_),
      driver_(backends.driver),
      opener_(device_, backends.usb, loop, *this,
              AcceptedHandset{kHandsetIdentity.vendorId, kHandsetIdentity.productId, kSecondProductId}) {}

HandsetStack::~HandsetStack() {
    if (buzzerStarted_) device_.stopBuzzerThread();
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
    window.setDestroyHook(DestroyStep::CloseHandset, [this] { device_.close(); });
}

void HandsetStack::loadConfig() {
    LoadDeviceConfig(settings_, config_);
    // The settings may name other ids; this program drives its own handset only.
    config_.vendorId = kHandsetIdentity.vendorId;
    config_.productId = kHandsetIdentity.productId;
}

void HandsetStack::openHandset() {
    if (opener_.openHandset(config_)) {
        trace_.line("handset " + platform::UsbIdText({device_.vendorId(), device_.productId()}) + " opened, " +
                    (device_.hostScanning() ? "keypad scanned by the host"
                                            : device_.mcuAnswered() ? "controller answered"
                                                                    : "controller did not answer"));
    } else {
        trace_.line(opener_.problem());
    }
}

void HandsetStack::openHandset(ScanMode mode) {
    config_.scanMode = mode;
    openHandset();
}

void HandsetStack::useAudioDevices(const platform::AudioDeviceNames& names) {
    if (!names.playback.empty()) trace_.line("handset sound devices: " + names.playback + ", " + names.recording);
}

void HandsetStack::tellHandsetProgramEnds() {
    // Back to the idle screen, Skype disconnected, the line-dial mode off.
    output_.sendMcuItem(item::kStartScreen, 0);
    output_.sendMcuItem(item::kConnectionState, kConnectionDisconnected);
    output_.sendMcuItem(item::kLineDialMode, 0);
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
