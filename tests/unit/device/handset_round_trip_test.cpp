// The device layer against the virtual handset, in one process: keys pressed on the handset arrive
// as the window's messages, and what the program shows appears on the handset's display.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/device_messages.h"
#include "device/handset_device.h"
#include "device/phone_input_decoder.h"
#include "device/phone_output.h"
#include "fake/fake_event_loop.h"
#include "fake/fake_hid_backend.h"
#include "sim/virtual_handset.h"

namespace kolm::middleware {
namespace {

using platform::Message;
using platform::Milliseconds;

class HandsetRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string problem;
        sim::HandsetConfig handsetConfig;
        handsetConfig.model = sim::HandsetModel::Mcu129;
        handset_ = sim::VirtualHandset::Create(handsetConfig, problem);
        ASSERT_NE(handset_, nullptr) << problem;

        auto& device = hid_.addDevice({"fake:handset", 0x1209, 0x4B4D, "Orvane Pavrin USB Phone"}, 5, 5);
        fakeDevice_ = &device;
        // The handset's firmware answers each output report on the spot, like the real controller.
        device.setFirmware([this](std::span<const std::uint8_t> report) { return handset_->onOutputReport(report); });

        loop_.setWindowProc([this](const Message& message) {
            received_.push_back(message);
            if (message.id == platform::msg::kTimer && message.wParam == device_timer::kOutputPacing) {
                output_.onPacingTimer();
            }
            return 0;
        });
        device_.configure(config_);
        ASSERT_TRUE(device_.open(0x1209, 0x4B4D, 1));
    }

    void TearDown() override { device_.close(); }

    // The reader thread posts from its own thread; keep handing its messages to the window (for at
    // most a second) until `count` messages with `id` have arrived.
    void runUntilReceived(platform::MessageId id, std::size_t count) {
        for (int i = 0; i < 500; ++i) {
            time_.runPending();
            if (messagesWithId(id).size() >= count) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void sendToHost(const std::vector<sim::Report>& reports) {
        for (const auto& report : reports) fakeDevice_->injectInput(report);
    }

    std::vector<Message> messagesWithId(platform::MessageId id) const {
        std::vector<Message> found;
        for (const Message& message : received_) {
            if (message.id == id) found.push_back(message);
        }
        return found;
    }

    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    platform::fake::FakeHidBackend hid_;
    platform::fake::FakeHidDevice* fakeDevice_ = nullptr;
    std::unique_ptr<sim::VirtualHandset> handset_;
    DeviceConfig config_;  // controller mode, the template's defaults
    LedMasks leds_;
    PhoneInputDecoder decoder_{loop_};
    RealTimeDeviceWaits waits_;
    HandsetDevice device_{hid_, decoder_, waits_};
    PhoneOutput output_{device_, loop_, config_, leds_};
    std::vector<Message> received_;
};

TEST_F(HandsetRoundTripTest, TheControllerAnswersTheOpeningQuery) {
    runUntilReceived(wm::kMcuInformation, 1);
    const auto information = messagesWithId(wm::kMcuInformation);
    ASSERT_EQ(information.size(), 1u);
    EXPECT_EQ(information[0].wParam, 129u);
    EXPECT_EQ(information[0].lParam, sim::kDefaultMcuVersion);
    EXPECT_TRUE(device_.mcuAnswered());
}

TEST_F(HandsetRoundTripTest, KeysArriveAsTheirMessages) {
    runUntilReceived(wm::kMcuInformation, 1);
    received_.clear();
    sendToHost(handset_->press(6));        // digit 0
    sendToHost(handset_->hold(6, 2));      // two repeat codes
    sendToHost(handset_->request(0xC2, 3)); // phonebook entry 3
    sendToHost(handset_->digit(0xA5));
    // The digit is the last report sent; the reader hands reports over in order.
    runUntilReceived(wm::kMcuDigit, 1);

    const auto keys = messagesWithId(wm::kMcuKey);
    ASSERT_EQ(keys.size(), 3u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].wParam, 6u);
        EXPECT_EQ(keys[i].lParam, static_cast<platform::LParam>(i));
    }
    const auto requests = messagesWithId(wm::kMcuRequest);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].wParam, 0xC2u);
    EXPECT_EQ(requests[0].lParam, 3);
    const auto digits = messagesWithId(wm::kMcuDigit);
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_EQ(digits[0].wParam, 0xA5u);
    EXPECT_EQ(messagesWithId(wm::kMcuMessage).size(), 5u);
}

TEST_F(HandsetRoundTripTest, TextsAndItemsAppearOnTheDisplayAtTheControllersPace) {
    const platform::LoopTime start = loop_.now();
    output_.sendMcuText("Orvane Pavrin", 23);
    output_.sendMcuText("Caf\xC3\xA9", 24);  // "Café": shown through the display's code page
    output_.sendMcuItem(25, 1);
    // The output waits on the window's timer; the loop runs until it is done.
    for (int guard = 0; output_.outputPending() && guard < 10'000; ++guard) time_.advance(Milliseconds(1));

    const auto& display = handset_->display();
    ASSERT_TRUE(display.text(23).has_value());
    EXPECT_EQ(display.text(23)->utf8, "Orvane Pavrin");
    ASSERT_TRUE(display.text(24).has_value());
    EXPECT_EQ(display.text(24)->utf8, "Caf\xC3\xA9");
    EXPECT_EQ(display.value(25), 1);
    EXPECT_EQ(display.rejectedTexts(), 0);

    // 100 ms before each of the three commands, and 5 ms after each string report: 8 for the
    // 13 bytes of the first text (6 pairs, the last byte, the checksum), 4 for the second.
    EXPECT_EQ(loop_.now() - start, Milliseconds(3 * 100 + 12 * 5));
}

}  // namespace
}  // namespace kolm::middleware
