#include "device/phone_output.h"

#include <algorithm>
#include <array>

#include "device/device_messages.h"
#include "device/mcu_text_encoding.h"

namespace kolm::middleware {

namespace {

using namespace std::chrono_literals;

// While Skype's audio plays elsewhere, the handset is not told about a ringing call.
constexpr std::uint8_t kRingingItem = 5;
// Text item 6 becomes 7 on handsets configured to take only the end code.
constexpr std::uint8_t kEndTextItem = 6;
constexpr std::uint8_t kOnlyEndTextItem = 7;
// Item 12 takes back the last typed character; these items leave the typed-text echo alone.
constexpr std::uint8_t kEchoBackspaceItem = 12;
constexpr std::array<std::uint8_t, 3> kItemsKeepingEcho = {2, 25, 30};

constexpr platform::Milliseconds kMutingBlink = 200ms;
constexpr platform::Milliseconds kVolMutingBlink = 500ms;

std::uint8_t LowByte(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

PhoneOutput::PhoneOutput(ReportWriter& writer, platform::EventLoop& window, const DeviceConfig& config,
                         const LedMasks& leds)
    : writer_(writer), window_(window), config_(config), leds_(leds) {}

void PhoneOutput::sendMcuItem(std::uint8_t item, std::uint8_t value) {
    if (!mcuMode()) return;
    if (skypeAudioElsewhere_ && (displayPaused() || item == kRingingItem)) return;
    if (!mcu_.knowsItem(item)) return;
    updateTextEcho(item);
    const auto code = static_cast<std::uint8_t>(item | kMcuItemBit);
    if (pluginActive()) {
        plugin_->forward(code, value, {});
        return;
    }
    sendPacedCommand(code, value);
}

void PhoneOutput::updateTextEcho(std::uint8_t item) {
    if (echo_ == nullptr || !echo_->pending()) return;
    if (item == kEchoBackspaceItem) {
        echo_->removeLastChar();
    } else if (std::find(kItemsKeepingEcho.begin(), kItemsKeepingEcho.end(), item) == kItemsKeepingEcho.end()) {
        echo_->end();
    }
}

void PhoneOutput::sendMcuText(std::string_view utf8, std::uint8_t item) {
    if (!mcuMode() || displayPaused()) return;
    if (echo_ != nullptr && echo_->pending()) echo_->end();
    if (utf8.empty() || !writer_.isOpen()) return;
    if (item == kEndTextItem && config_.onlyEndCode) item = kOnlyEndTextItem;
    const auto code = static_cast<std::uint8_t>(item | kMcuItemBit);
    if (!pluginActive()) {
        window_.wait(platform::Milliseconds(config_.mcuCodeInterval));
        const std::string_view encoding = config_.sendUnicodeToMcu ? kMcuUnicodeEncoding
                                                                   : std::string_view(config_.mcuCodePage);
        sendString(code, EncodeMcuText(utf8, encoding));
    }
    if (plugin_ != nullptr) plugin_->forward(code, 0, utf8);
}

void PhoneOutput::sendString(std::uint8_t code, std::string_view bytes) {
    const platform::Milliseconds interval(config_.mcuStringInterval);
    auto send = [&](std::uint8_t first, std::uint8_t second) {
        write(kMcuCommand, code, first, second);
        window_.wait(interval);
    };
    auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };

    std::uint8_t checksum = 0;
    for (const char c : bytes) checksum = static_cast<std::uint8_t>(checksum + static_cast<std::uint8_t>(c));

    const std::size_t pairs = bytes.size() / 2;
    for (std::size_t i = 0; i < pairs; ++i) send(byteAt(2 * i), byteAt(2 * i + 1));
    // The terminator carries the odd byte out, if any.
    send(bytes.size() % 2 != 0 ? byteAt(bytes.size() - 1) : 0, 0);
    send(checksum, 0);
}

void PhoneOutput::sendMcuByte(std::uint8_t value) {
    if (!mcuMode() || displayPaused()) return;
    if (!pluginActive()) sendPacedCommand(kMcuByteCode, value);
    if (plugin_ != nullptr) plugin_->forward(kMcuByteCode, value, {});
}

void PhoneOutput::sendMcuQuery() { write(kMcuCommand, kMcuQueryCode, 0, 0); }

void PhoneOutput::sendPacedCommand(std::uint8_t code, std::uint8_t value) {
    // No handset: nothing to pace for.
    if (!writer_.isOpen()) return;
    window_.wait(platform::Milliseconds(config_.mcuCodeInterval));
    write(kMcuCommand, code, value, 0);
}

void PhoneOutput::writeOutputs(std::uint16_t value, std::uint16_t mask) {
    write(kGpioWriteCommand, LowByte(value), LowByte(mask), 0);
}

std::uint16_t PhoneOutput::maskOf(int ledAction) const {
    switch (ledAction) {
    case action::kLedCalling: return leds_.calling;
    case action::kLedMuting: return leds_.muting;
    case action::kLedUsbOn: return leds_.usbOn;
    case action::kLedCallState: return leds_.callState;
    case action::kLedVolUpDown: return leds_.volUpDown;
    case action::kLedVolMuting: return leds_.volMuting;
    default: return 0;
    }
}

void PhoneOutput::setLed(int ledAction, bool on) {
    const std::uint16_t mask = maskOf(ledAction);
    outputWord_ = static_cast<std::uint16_t>(on ? outputWord_ | mask : outputWord_ & ~mask);
    writeLeds();
}

void PhoneOutput::toggleLed(int ledAction) {
    outputWord_ = static_cast<std::uint16_t>(outputWord_ ^ maskOf(ledAction));
    writeLeds();
}

void PhoneOutput::setVolumeLeds(bool off) {
    setLed(action::kLedVolUpDown, !off);
    setLed(action::kLedVolMuting, !off);
}

void PhoneOutput::updateMuteBlink(bool shownMute) {
    const std::uint16_t blinking = leds_.muting | leds_.volMuting;
    if (shownMute) {
        // One timer serves both LEDs; the slower LED_VOLMUTING period wins when both exist.
        if (leds_.muting != 0) window_.setTimer(device_timer::kMuteBlink, kMutingBlink);
        if (leds_.volMuting != 0) window_.setTimer(device_timer::kMuteBlink, kVolMutingBlink);
        outputWord_ = static_cast<std::uint16_t>(outputWord_ | blinking);
    } else {
        window_.killTimer(device_timer::kMuteBlink);
        outputWord_ = static_cast<std::uint16_t>(outputWord_ & ~blinking);
    }
    writeLeds();
}

void PhoneOutput::onMuteBlinkTimer() {
    toggleLed(leds_.volMuting != 0 ? action::kLedVolMuting : action::kLedMuting);
}

void PhoneOutput::writeLeds() { writeOutputs(outputWord_, leds_.all()); }

void PhoneOutput::write(std::uint8_t command, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    if (!writer_.isOpen()) return;
    const auto b1 = static_cast<std::uint8_t>(command | (writer_.buzzerOn() ? kBuzzerBit : 0));
    writer_.writeReport(b1, b2, b3, b4);
}

}  // namespace kolm::middleware
