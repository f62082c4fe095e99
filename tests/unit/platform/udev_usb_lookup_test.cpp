/*
 * Exercises the pure decisions of the USB and sound-device look-up, and then the full look-up
 * against an absent server and against a silent one. The look-up must give no names in both cases.
 */
#include "linux/udev_usb_lookup.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/pulse_device_query.h"

// The parts of the USB and sound-device look-up that decide something, fed with what sysfs and the
// sound server could show; nothing here reads the machine's own devices.
namespace kolm::platform::linux_backend {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;

TEST(UsbIdTextTest, ParsesEitherCaseAndRefusesEverythingElse) {
    // Hex digits may be either case, but each id needs exactly four, in VID-then-PID order with
    // nothing around them. A sign such as '+' is refused.
    const struct {
        std::string_view text;
        std::optional<UsbIds> ids;
    } cases[] = {
        {"VID_1209&PID_4B4D", UsbIds{0x1209, 0x4B4D}},
        {"vid_0e0f&pid_beef", UsbIds{0x0E0F, 0xBEEF}},
        {"VID_FFFF&PID_0000", UsbIds{0xFFFF, 0x0000}},
        {"VID_1209&PID_4B4", std::nullopt},
        {"VID_1209&PID_4B4DX", std::nullopt},
        {"VID_12G9&PID_4B4D", std::nullopt},
        {"VID_+209&PID_4B4D", std::nullopt},
        {"VID_1209_PID_4B4D", std::nullopt},
        {"PID_4B4D&VID_1209", std::nullopt},
        {"USB\\VID_1209&PID_4B4D", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseUsbIdText(c.text), c.ids) << '"' << c.text << '"';
    }
    // Printing pads to four digits in upper case, so 0x0E0F gives 0E0F.
    EXPECT_EQ(UsbIdText({0x0E0F, 0xBEEF}), "VID_0E0F&PID_BEEF");
}

TEST(UsbAudioDevicesTest, OnlyDevicesWithWellFormedIdsAndAnAudioInterfaceAreListed) {
    // A device is listed when both ids are four hex digits and one of its interface classes reads
    // 01, the USB audio class. Line ends kept from sysfs are stripped first.
    const std::vector<UsbDeviceRecord> records = {
        {"1209", "4b4d", {"03", "01", "01"}},  // the handset: HID + audio control + audio streaming
        {"1d6b", "0002", {"09"}},              // a hub
        {"046d", "c52b", {"03", "03"}},        // a receiver with the same kind of ids but no audio
        {"12x9", "0001", {"01"}},              // unreadable vendor id
        {"12345", "0001", {"01"}},             // too long
        {"abcd", "0002", {"1", "001", "x1"}},  // no well-formed class
        {"0d8c\n", "0014\n", {"01\n"}},        // attributes with their line end
        {"abcd", "0003", {}},
    };
    // Order follows the records, and the handset appears once even though it has two audio
    // interfaces.
    EXPECT_THAT(AudioDevicesFromRecords(records),
                ElementsAre(Field(&UsbAudioDevice::idText, "VID_1209&PID_4B4D"),
                            Field(&UsbAudioDevice::idText, "VID_0D8C&PID_0014")));
    const auto devices = AudioDevicesFromRecords(records);
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices[0].vendorId, 0x1209);
    EXPECT_EQ(devices[0].productId, 0x4B4D);
}

TEST(SoundCardTest, CardNumbersAndTheCardOfAUsbDevice) {
    // Only "card" followed by digits names a card. card1234, a sign, a trailing letter and an
    // upper-case C are all refused.
    const struct {
        std::string_view sysname;
        std::optional<int> number;
    } names[] = {
        {"card0", 0},           {"card12", 12},           {"card", std::nullopt},  {"card-1", std::nullopt},
        {"card1a", std::nullopt}, {"card1234", std::nullopt}, {"Card1", std::nullopt}, {"pcmC0D0p", std::nullopt},
    };
    for (const auto& n : names) {
        EXPECT_EQ(SoundCardNumber(n.sysname), n.number) << n.sysname;
    }

    const std::vector<SoundCardRecord> cards = {
        {"card0", "8086", "a170"},
        {"cardX", "1209", "4b4d"},
        {"card2", "1209", "4b4d"},
        {"card3", "1209", "4b4d"},
    };
    // cardX is skipped, and with several matching cards the first valid one wins, which gives 2
    // rather than 3.
    EXPECT_EQ(FindSoundCard(cards, {0x1209, 0x4B4D}), 2);
    EXPECT_EQ(FindSoundCard(cards, {0x1209, 0x4B4E}), std::nullopt);
}

TEST(CardDeviceNamesTest, TheSinkAndNonMonitorSourceOfTheCard) {
    // The second field ties a device to its card. Card 1 has a sink, a monitor source and a real
    // input.
    const PulseDeviceList devices{
        .sinks = {{"alsa_output.pci-0000_00_1f.3.analog-stereo", "0", false, ""},
                  {"alsa_output.usb-Kolm_Phone-00.analog-stereo", "12", false, ""},
                  {"alsa_output.usb-Kolm_Phone-01.analog-stereo", "1", false, ""}},
        .sources = {{"alsa_output.usb-Kolm_Phone-01.analog-stereo.monitor", "1", true, ""},
                    {"alsa_input.usb-Kolm_Phone-01.mono-fallback", "1", false, ""},
                    {"alsa_input.pci-0000_00_1f.3.analog-stereo", "0", false, ""}},
    };
    const auto names = CardDeviceNames(devices, 1);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->playback, "alsa_output.usb-Kolm_Phone-01.analog-stereo");
    EXPECT_EQ(names->recording, "alsa_input.usb-Kolm_Phone-01.mono-fallback");

    EXPECT_EQ(CardDeviceNames(devices, 12), std::nullopt) << "a card with only a sink";
    EXPECT_EQ(CardDeviceNames(devices, 4), std::nullopt);
    const PulseDeviceList onlyMonitor{.sinks = devices.sinks, .sources = {devices.sources[0]}};
    // With only its monitor source, card 1 has nothing to record from, so no names are given.
    EXPECT_EQ(CardDeviceNames(onlyMonitor, 1), std::nullopt);
}

TEST(UdevUsbLookupTest, WithoutASoundServerOrAWellFormedIdThereAreNoNames) {
    const PulseDeviceQuery unreachable("unix:/nonexistent-kolm-test/native");
    EXPECT_EQ(unreachable.list(), std::nullopt);

    UdevUsbLookup lookup(unreachable);
    // An id text without a PID, or with anything after it, gives no names.
    EXPECT_EQ(lookup.findAudioDeviceNames("VID_1209"), std::nullopt);
    EXPECT_EQ(lookup.findAudioDeviceNames("VID_1209&PID_4B4D; rm"), std::nullopt);
}

TEST(UdevUsbLookupTest, ServerThatNeverAnswersGivesNoNamesWithinTheOpensBound) {
    // The handset's open asks with a bound well below the query's general one.
    const UdevUsbLookup lookup;
    EXPECT_LT(lookup.soundServerTimeout(), PulseDeviceQuery::kDefaultTimeout);
    EXPECT_LE(lookup.soundServerTimeout(), std::chrono::milliseconds(500));

    // A socket that takes the connection and says nothing, like a server that hangs.
    char folderPattern[] = "/tmp/kolm-pulse-XXXXXX";
    ASSERT_NE(::mkdtemp(folderPattern), nullptr);
    const std::string socketPath = std::string(folderPattern) + "/native";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The backlog lets the connection complete in the kernel without the test ever calling accept.
    // The query connects and then waits for an answer that never comes.
    ASSERT_EQ(::listen(listener, 4), 0);

    const PulseDeviceQuery hung("unix:" + socketPath, lookup.soundServerTimeout());
    EXPECT_EQ(hung.list(), std::nullopt);

    ::close(listener);
    ::unlink(socketPath.c_str());
    ::rmdir(folderPattern);
}

}  // namespace
}  // namespace kolm::platform::linux_backend
