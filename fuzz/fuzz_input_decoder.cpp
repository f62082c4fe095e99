// Arbitrary bytes as the handset's input reports: decoding must never crash, every message that
// reaches the window must be one of the reader's with its arguments in range, and the key messages
// must pair up (a key goes down before it repeats or goes up).
//
// Input: byte 0 chooses the configuration (bits 0..2 scan mode, bit 3 pull-high, bit 4 host
// scanning, bit 5 a response expected, for the request code in byte 1); then reports, each a
// length byte (taken modulo 65) followed by that many bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "device/device_messages.h"
#include "device/phone_input_decoder.h"

namespace {

using namespace kolm;
using middleware::ScanMode;

void Require(bool condition) {
    if (!condition) std::abort();
}

// A window that checks each posted message as it arrives instead of queueing it.
class CheckingWindow final : public platform::EventLoop {
public:
    explicit CheckingWindow(ScanMode mode) : mode_(mode) {}

    bool post(const platform::Message& m) override {
        switch (m.id) {
        case middleware::wm::kKeyDown:
        case middleware::wm::kKeyUp:
            checkKey(m);
            break;
        case middleware::wm::kScan2x2Special:
            Require(mode_ == ScanMode::Scan2x2);
            break;
        case middleware::wm::kMcuKey:
            Require(m.wParam < 64 && m.lParam >= 0 && m.lParam <= 255);
            break;
        case middleware::wm::kStatusBits:
            Require(m.wParam >= 1 && m.wParam <= 15);
            break;
        case middleware::wm::kMcuInformation:
            Require(m.wParam >= 0x80 && m.wParam <= 0x9F && m.lParam >= 0 && m.lParam <= 0xFFFF);
            ++informationPosts;
            break;
        case middleware::wm::kMcuMessage:
            Require(m.wParam <= 0xFFFFFF);
            break;
        case middleware::wm::kMcuRequest:
            Require(m.wParam >= 0xC0 && m.wParam <= 0xCF && m.lParam >= 0 && m.lParam <= 0xFFFF);
            break;
        case middleware::wm::kMcuDigit:
            Require(m.wParam >= 0xA0 && m.wParam <= 0xBF);
            break;
        default:
            std::abort();
        }
        return true;
    }

    int informationPosts = 0;

    // The rest of the loop is not the decoder's business.
    void setWindowProc(platform::WindowProc) override { std::abort(); }
    std::int64_t send(const platform::Message&) override { std::abort(); }
    void setTimer(std::uint32_t, platform::Milliseconds) override { std::abort(); }
    void killTimer(std::uint32_t) override { std::abort(); }
    bool timerActive(std::uint32_t) const override { std::abort(); }
    void wait(platform::Milliseconds) override { std::abort(); }
    platform::LoopTime now() const override { std::abort(); }
    std::int64_t unixTime() const override { std::abort(); }
    int run() override { std::abort(); }
    void quit(int) override { std::abort(); }

private:
    void checkKey(const platform::Message& m) {
        Require(m.wParam < held_.size() && m.lParam >= 0 && m.lParam <= 255);
        // SCAN_2X2's speaker key 0 only ever goes down.
        if (mode_ == ScanMode::Scan2x2 && m.wParam == 0) {
            Require(m.id == middleware::wm::kKeyDown && m.lParam == 0);
            return;
        }
        bool& held = held_[m.wParam];
        if (m.id == middleware::wm::kKeyDown) {
            Require(held == (m.lParam != 0));
            held = true;
        } else {
            Require(held);
            held = false;
        }
    }

    ScanMode mode_;
    std::array<bool, 20> held_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    middleware::DeviceConfig config;
    config.scanMode = static_cast<ScanMode>(data[0] % 7 + 1);
    config.gpioPullHigh = (data[0] & 0x08) != 0;
    const bool expecting = (data[0] & 0x20) != 0;

    CheckingWindow window(config.scanMode);
    middleware::PhoneInputDecoder decoder(window);
    decoder.reset(config);
    decoder.setScanning((data[0] & 0x10) != 0);
    decoder.expectResponse(expecting ? std::optional<std::uint8_t>(data[1] & 0x3F) : std::nullopt);

    std::span<const std::uint8_t> rest(data + 2, size - 2);
    while (!rest.empty()) {
        const std::size_t length = std::min<std::size_t>(rest.front() % 65, rest.size() - 1);
        const auto report = rest.subspan(1, length);
        rest = rest.subspan(1 + length);

        const int informationBefore = window.informationPosts;
        const middleware::DecodeOutcome outcome = decoder.decode(report);
        Require(outcome.mcuInformation == (window.informationPosts == informationBefore + 1));
        Require(!outcome.response || expecting);
    }
    return 0;
}
