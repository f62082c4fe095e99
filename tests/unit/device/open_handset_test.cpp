/*
 * Tests how a handset is chosen and opened. ChooseHandset picks one of the attached USB audio
 * devices by accepted ids, and HandsetOpener runs inside OpenerRig over a fake USB tree, a fake
 * HID backend and a fake event loop on virtual time. RecordingParts stands in for all seven parts
 * the opener drives and logs every call as a string in one vector, so a test can compare the whole
 * ordered sequence with ElementsAreArray. The tests show that each open first runs the complete
 * take-down sequence in kDetachCalls, even when nothing was open, and only then attaches the found
 * handset. They also check the scan-mode-check timer, the problem text, and the autostart and
 * close steps of flash-device mode.
 */
#include "device/open_handset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "fake/fake_hid_backend.h"
#include "fake/fake_usb_lookup.h"
#include "handset_device_test_support.h"
#include "parts/quiet_parts.h"

namespace kolm::middleware {
namespace {

using platform::AudioDeviceNames;
using platform::HidDeviceInfo;
using platform::Message;
using platform::Milliseconds;
using platform::UsbAudioDevice;
using platform::fake::FakeEventLoop;
using platform::fake::FakeHidBackend;
using platform::fake::FakeUsbLookup;
using platform::fake::VirtualTime;
using handset_test::McuFirmware;
using handset_test::RecordingDecoder;
using handset_test::SteppedDeviceWaits;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The tests pair 0x1209 with AudioDevice's vendor argument and 0x4B4D and 0x4B4E with its product
// argument, so this accepts one vendor with two products.
constexpr AcceptedHandset kAccepted{0x1209, 0x4B4D, 0x4B4E};

// Every call the opener makes on the other parts, in order.
class RecordingParts final : public HandsetSteps,
                             public QuietPhone,
                             public QuietAudio,
                             public QuietAnsweringMachine,
                             public QuietPlugins,
                             public QuietSystemActions,
                             public QuietSkypeLink {
public:
    // Mutable because the const attached() must also log its call.
    mutable std::vector<std::string> calls;
    // Feeds both attached() and userOffline(), so the whole double is either online or offline; it
    // starts offline.
    bool online = false;

    // The same object is passed for every part, so calls to different parts land in one log in the
    // real order.
    HandsetOpenerParts parts() { return {*this, *this, *this, *this, *this, *this, *this}; }

    // Each override only appends a fixed label; the labels are the strings that kDetachCalls and
    // the expected vectors list.
    void deviceGone() override { calls.push_back("plugin device gone"); }
    void closeHandsetMixer() override { calls.push_back("close mixer"); }
    void releaseSoundPlayer() override { calls.push_back("release sound player"); }
    void stopDriverPlayer() override { calls.push_back("stop driver player"); }
    void releaseDriverInterface() override { calls.push_back("release driver interface"); }
    void resetState() override { calls.push_back("reset phone state"); }
    void clearMcuDescriptor() override { calls.push_back("clear MCU descriptor"); }
    void setOnlineLed(bool on) override { calls.push_back(on ? "online LED on" : "online LED off"); }
    void setVolumeLeds(bool on) override { calls.push_back(on ? "volume LEDs on" : "volume LEDs off"); }
    void useAudioDevices(const AudioDeviceNames& names) override {
        calls.push_back("audio uses " + names.playback + " / " + names.recording);
    }
    void findDriverInterface() override { calls.push_back("find driver interface"); }
    // The driver makes call devices named after the handset's.
    std::optional<AudioDeviceNames> attachDriverDevices(const AudioDeviceNames& handset) override {
        calls.push_back("driver attaches " + handset.playback + " / " + handset.recording);
        // The "call." prefix lets the expected log show that these returned names, and not the
        // handset's, reach useCallDevices.
        return AudioDeviceNames{"call." + handset.playback, "call." + handset.recording};
    }
    void detachDriverDevices() override { calls.push_back("driver detaches"); }
    void useCallDevices(const AudioDeviceNames& names) override {
        calls.push_back("Skype's call devices " + names.playback + " / " + names.recording);
    }
    // Only this query is logged; userOffline() is silent, so expected logs contain "is Skype
    // online" once per attached() call.
    bool attached() const override {
        calls.push_back("is Skype online");
        return online;
    }
    bool userOffline() const override { return !online; }
    void refreshStatus() override { calls.push_back("refresh status"); }
    void writeAutostart() override { calls.push_back("write autostart"); }
    void deleteAutostart() override { calls.push_back("delete autostart"); }
    void closeSkype() override { calls.push_back("close Skype"); }
};

// With the handset closed, the status refresh shows the disconnected state.
const std::vector<std::string> kDetachCalls = {
    "plugin device gone", "close mixer",          "release sound player", "stop driver player",
    "release driver interface", "driver detaches", "Skype's call devices  / ", "reset phone state", "clear MCU descriptor", "refresh status",
    "online LED off",     "volume LEDs on",
};

// Each case lists attached devices in order; the first device whose vendor and product both match
// wins. Case 3 shows order decides, because secondRevision comes before handset. A matching vendor
// with another product (sameVendorOther) or another vendor with a matching product (otherVendor)
// is never taken.
TEST(ChooseHandset, TakesTheFirstAttachedDeviceWithAnAcceptedId) {
    const UsbAudioDevice webcam = FakeUsbLookup::AudioDevice(0x046D, 0x0825);
    const UsbAudioDevice otherVendor = FakeUsbLookup::AudioDevice(0x1208, 0x4B4D);
    const UsbAudioDevice handset = FakeUsbLookup::AudioDevice(0x1209, 0x4B4D);
    const UsbAudioDevice secondRevision = FakeUsbLookup::AudioDevice(0x1209, 0x4B4E);
    const UsbAudioDevice sameVendorOther = FakeUsbLookup::AudioDevice(0x1209, 0x0001);
    struct Case {
        std::vector<UsbAudioDevice> attached;
        AcceptedHandset accepted;
        // nullopt means no device is chosen, as for an empty list or one with no match.
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        {{webcam, otherVendor, handset}, kAccepted, handset.idText},
        {{webcam, sameVendorOther, secondRevision}, kAccepted, secondRevision.idText},
        {{secondRevision, handset}, kAccepted, secondRevision.idText},
        {{webcam, otherVendor, sameVendorOther}, kAccepted, std::nullopt},
        {{}, kAccepted, std::nullopt},
        {{webcam, handset}, AcceptedHandset{}, webcam.idText},  // no ids configured: anything
    };
    for (const Case& c : cases) {
        const auto chosen = ChooseHandset(c.attached, c.accepted);
        // Only idText is compared, which is enough to tell the devices apart.
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen->idText) : std::nullopt, c.chosen);
    }
}

// The opener with a fake USB tree, a fake HID backend and a device layer over it.
struct OpenerRig {
    // Records the id of each message sent to the window, so tests can check that opening posts
    // nothing or, in flash mode, kClose.
    OpenerRig() {
        window.setWindowProc([this](const Message& message) {
            posted.push_back(message.id);
            return 0;
        });
    }

    // A handset whose USB device and HID interface both appear, with sound devices.
    platform::fake::FakeHidDevice& plugHandset(std::uint16_t productId) {
        // The USB device, its sound devices and the HID interface all carry the same vendor and
        // product, which is what lets the opener tie them together.
        usb.addDevice(0x1209, productId);
        const std::string idText = FakeUsbLookup::AudioDevice(0x1209, productId).idText;
        // The names embed the id text, e.g. "sink.VID_1209&PID_4B4E", so the expected log shows
        // which device the audio part was given.
        usb.setAudioDeviceNames(idText, AudioDeviceNames{"sink." + idText, "source." + idText});
        auto& interface = hid.addDevice(HidDeviceInfo{"/dev/hidraw7", 0x1209, productId, "Phone"}, 5, 5);
        interface.setFirmware(McuFirmware(5));
        waits.watch(interface);
        return interface;
    }

    // Runs pending virtual-time work after the call, so timers and posted messages the open starts
    // have settled before the test asserts.
    bool openHandset() {
        const bool opened = opener.openHandset(config);
        time.runPending();
        return opened;
    }

    VirtualTime time;
    FakeEventLoop window{time};
    std::vector<platform::MessageId> posted;
    FakeUsbLookup usb;
    FakeHidBackend hid;
    RecordingDecoder decoder;
    SteppedDeviceWaits waits;
    DeviceConfig config;
    RecordingParts parts;
    // Members are built in declaration order, so device and opener come after the fakes and parts
    // they take references to.
    HandsetDevice device{hid, decoder, waits};
    HandsetOpener opener{device, usb, window, parts.parts(), kAccepted};
};

TEST(HandsetOpener, AttachesAnAcceptedHandsetAndStartsTheScanModeCheck) {
    OpenerRig rig;
    rig.usb.addDevice(0x046D, 0x0825);
    rig.plugHandset(0x4B4E);  // the second product id
    rig.parts.online = true;

    // A webcam is attached first, so this also checks that a non-matching device ahead of the
    // handset is skipped.
    EXPECT_TRUE(rig.openHandset());

    EXPECT_TRUE(rig.device.isOpen());
    EXPECT_EQ(rig.device.productId(), 0x4B4E);
    // The id text has the form "VID_<vendor>&PID_<product>" in upper-case hex.
    EXPECT_EQ(rig.opener.usbIdText(), "VID_1209&PID_4B4E");
    // A successful open starts this timer with a 1000 ms period.
    EXPECT_EQ(rig.window.timerPeriod(device_timer::kScanModeCheck), Milliseconds{1000});
    std::vector<std::string> expected = kDetachCalls;
    // After the take-down comes the attach: the handset's sounds, the driver's call devices, the
    // driver interface and the volume LEDs. Because online is true, the online query is followed
    // by a status refresh and the online LED.
    expected.insert(expected.end(), {
                                        "audio uses sink.VID_1209&PID_4B4E / source.VID_1209&PID_4B4E",
                                        "driver attaches sink.VID_1209&PID_4B4E / source.VID_1209&PID_4B4E",
                                        "Skype's call devices call.sink.VID_1209&PID_4B4E / call.source.VID_1209&PID_4B4E",
                                        "find driver interface",
                                        "volume LEDs on",
                                        "is Skype online",
                                        "refresh status",
                                        "online LED on",
                                    });
    EXPECT_THAT(rig.parts.calls, ElementsAreArray(expected));
    EXPECT_THAT(rig.posted, IsEmpty());
}

TEST(HandsetOpener, AnOfflineSkypeLeavesTheStatusAndOnlineLedAlone) {
    OpenerRig rig;
    rig.plugHandset(0x4B4D);
    EXPECT_TRUE(rig.openHandset());
    // With the online flag false, the log ends at the query: no status refresh and no online LED.
    EXPECT_EQ(rig.parts.calls.back(), "is Skype online");
}

TEST(HandsetOpener, WithoutAHandsetOnlyTheOldOneIsTakenDown) {
    OpenerRig rig;
    rig.plugHandset(0x4B4D);
    ASSERT_TRUE(rig.openHandset());
    // The timer is killed first, so the later check proves the failed open did not start it again.
    rig.window.killTimer(device_timer::kScanModeCheck);
    // Clearing the log leaves only the second open's calls to compare.
    rig.parts.calls.clear();
    // Replacing the USB tree with just a webcam leaves the HID interface with nothing to match.
    rig.usb.setDevices({FakeUsbLookup::AudioDevice(0x046D, 0x0825)});

    EXPECT_FALSE(rig.openHandset());

    EXPECT_FALSE(rig.device.isOpen());
    EXPECT_EQ(rig.opener.usbIdText(), "");
    EXPECT_FALSE(rig.window.timerActive(device_timer::kScanModeCheck));
    // The failed open still runs the full take-down and nothing more.
    EXPECT_THAT(rig.parts.calls, ElementsAreArray(kDetachCalls));
    EXPECT_THAT(rig.posted, IsEmpty());
}

TEST(HandsetOpener, SaysWhetherNoHandsetIsAttachedOrWhyItsInterfaceDidNotOpen) {
    using platform::HidOpenError;
    using platform::HidOpenFailure;
    struct Case {
        const char* name;
        bool attached;
        std::optional<HidOpenFailure> refusal;
        // Each listed fragment must appear in the problem text.
        std::vector<std::string> problemParts;  // empty: no problem
    };
    const Case cases[] = {
        {"nothing attached", false, std::nullopt, {"no handset attached"}},
        {"node the user may not open", true,
         HidOpenFailure{HidOpenError::PermissionDenied, "open(/dev/hidraw7, read-only): Permission denied"},
         {"VID_1209&PID_4B4D attached", "permission denied", "open(/dev/hidraw7, read-only): Permission denied",
          "udev rule"}},
        {"node busy", true, HidOpenFailure{HidOpenError::Busy, "open(/dev/hidraw7, read-only): Device or resource busy"},
         {"VID_1209&PID_4B4D attached", "busy", "Device or resource busy"}},
        {"opened", true, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenerRig rig;
        // A nullopt refusal makes the HID open succeed.
        if (c.attached) rig.plugHandset(0x4B4D).setOpenFailure(c.refusal);

        // The open reports success exactly when no problem is expected.
        EXPECT_EQ(rig.openHandset(), c.problemParts.empty());

        const std::string& problem = rig.opener.problem();
        if (c.problemParts.empty()) {
            EXPECT_EQ(problem, "");
        }
        // Streaming the problem shows the whole text when a fragment is missing.
        for (const std::string& part : c.problemParts) EXPECT_NE(problem.find(part), std::string::npos) << problem;
        // Only the refused permission asks for the udev rule; only a missing handset says so.
        EXPECT_EQ(problem.find("udev rule") != std::string::npos,
                  c.refusal && c.refusal->error == HidOpenError::PermissionDenied);
        EXPECT_EQ(problem.find("no handset attached") != std::string::npos, !c.attached);
    }
}

// In flash-device mode, a found handset makes the opener write autostart after the attach. Without
// a handset it deletes autostart and posts kClose to the window, and with invokeSkypeHere set it
// also calls closeSkype last.
TEST(HandsetOpener, FlashDeviceModeMakesAutostartAndTheProgramFollowTheHandset) {
    struct Case {
        bool handset;
        bool invokeSkypeHere;
        std::vector<std::string> lastCalls;
        std::vector<platform::MessageId> posted;
    };
    const Case cases[] = {
        {true, true, {"is Skype online", "write autostart"}, {}},
        {false, false, {"volume LEDs on", "delete autostart"}, {platform::msg::kClose}},
        {false, true, {"volume LEDs on", "delete autostart", "close Skype"}, {platform::msg::kClose}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "handset " << c.handset << ", invoke Skype here " << c.invokeSkypeHere);
        OpenerRig rig;
        if (c.handset) rig.plugHandset(0x4B4D);
        rig.config.flashDevice = true;
        rig.config.invokeSkypeHere = c.invokeSkypeHere;

        rig.openHandset();

        // Guards the iterator arithmetic on the next line against a log shorter than the expected
        // tail.
        ASSERT_GE(rig.parts.calls.size(), c.lastCalls.size());
        const std::vector<std::string> tail(rig.parts.calls.end() - static_cast<std::ptrdiff_t>(c.lastCalls.size()),
                                            rig.parts.calls.end());
        EXPECT_EQ(tail, c.lastCalls);
        EXPECT_EQ(rig.posted, c.posted);
    }
}

}  // namespace
}  // namespace kolm::middleware
