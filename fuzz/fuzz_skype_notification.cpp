// Arbitrary text as Skype's notifications: the handler must never crash, every command it sends
// must fit Skype's buffer, the model's lists stay within their bounds and every text field within
// its 260-byte buffer.
//
// Input: a set-up line, then lines separated by '\n', each handed over as one notification. The
// set-up line chooses what settings switch on: its first byte the options and the controller
// (bit 0 model flag, bit 1 pausing the media player, bits 2..3 basic/gateway/other controller,
// bit 4 an open handset with LEDs, bit 5 a usable answering machine), its second byte the display's
// text length; the rest holds settings "SECTION/KEY=VALUE" separated by ';'. A line "~N" lets N
// milliseconds pass (at most a minute), so that the LED, answering-machine and commit timers run.
// A few fixed lines first sign a user in, make friends and a ringing call, so that the fuzzer
// starts from a populated model.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <charconv>

#include "fake/fake_event_loop.h"
#include "skype/skype_model.h"
#include "parts/quiet_parts.h"
#include "skype/skype_notification.h"
#include "skype/skype_ports.h"
#include "skype/skype_ringer.h"
#include "core/settings_mirror.h"

namespace {

using namespace kolm;
using namespace kolm::middleware;

void Require(bool condition) {
    if (!condition) std::abort();
}

class CheckingCommands final : public SkypeCommands {
public:
    void sendSkypeCommand(std::string_view text, bool) override { Require(!text.empty() && text.size() <= 255); }
    bool bringSkypeToFront() override { return true; }
};

void RequireFieldsBounded(const SkypeModel& model) {
    Require(model.calls().size() <= SkypeModel::kMaxEntries);
    Require(model.contacts().size() <= SkypeModel::kMaxEntries);
    Require(model.voicemails().size() <= SkypeModel::kMaxEntries);
    Require(model.userHandle.size() <= kSkypeFieldBytes);
    for (const auto& call : model.calls()) {
        Require(call->id.size() <= kSkypeFieldBytes && call->partnerDisplayName.size() <= kSkypeFieldBytes);
    }
    for (const auto& contact : model.contacts()) Require(contact->displayName.size() <= kSkypeFieldBytes);
}

// A handset whose controller and LEDs the input chooses.
class ChosenHandset final : public QuietHandsetDisplay {
public:
    bool open = false;
    bool basic = false;
    bool gateway = false;
    bool isOpen() const override { return open; }
    bool hasLed(int) const override { return open; }
    bool basicController() const override { return basic; }
    bool gatewayController() const override { return gateway; }
};

// An answering machine whose driver is there when the input says so, so that its timer runs.
class ChosenAnsweringMachine final : public QuietAnsweringMachine {
public:
    bool driver = false;
    bool usable() const override { return driver; }
};

std::string_view NextLine(std::string_view& input) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return line;
}

void ApplySettings(std::string_view text, SettingsMirror& mirror) {
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        const std::string_view entry = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t slash = entry.find('/');
        const std::size_t equals = entry.find('=');
        if (slash == std::string_view::npos || equals == std::string_view::npos || equals < slash) continue;
        mirror.write(entry.substr(0, slash), entry.substr(slash + 1, equals - slash - 1), entry.substr(equals + 1));
    }
}

constexpr int kMaxPause = 60000;

// A folder that is never created: reads give their defaults and the set-up line's values, and a
// commit fails without leaving a file behind, so runs stay independent.
std::filesystem::path SettingsFolder() { return std::filesystem::temp_directory_path() / "kolm-fuzz-absent"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop(time);
    CheckingCommands commands;
    QuietSkypeWindows windows;
    QuietParts quiet;
    ChosenHandset handset;
    ChosenAnsweringMachine answeringMachine;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view setup = NextLine(input);
    const std::uint8_t choice = setup.empty() ? 0 : static_cast<std::uint8_t>(setup[0]);
    SkypeNotificationOptions options;
    options.modelFlag = (choice & 0x01) != 0;
    options.incomingCallStopMediaPlayer = (choice & 0x02) != 0;
    handset.basic = ((choice >> 2) & 0x03) == 1;
    handset.gateway = ((choice >> 2) & 0x03) == 2;
    handset.open = (choice & 0x10) != 0;
    answeringMachine.driver = (choice & 0x20) != 0;
    options.mcuStringLen = setup.size() < 2 ? 28 : 1 + static_cast<std::uint8_t>(setup[1]) % 64;

    SkypeRinger ringer(quiet.audio, handset, false);
    const SkypeRingSoundReader ringSounds(SettingsFolder() / "skype");
    SkypeModel model;
    SettingsMirror mirror(loop, [] { return SettingsFolder() / "KolmSkype.ini"; }, quiet.managerLink);
    if (setup.size() > 2) ApplySettings(setup.substr(2), mirror);
    SkypeNotificationHandler handler(model, loop, mirror,
                                     SkypeNotificationParts{commands, windows, handset, quiet.phone, answeringMachine,
                                       quiet.audio, quiet.plugins, quiet.audio, ringer, ringSounds},
                                     options);
    loop.setWindowProc([&handler](const platform::Message& message) -> std::int64_t {
        if (message.id == platform::msg::kTimer) handler.onTimer(static_cast<std::uint32_t>(message.wParam));
        return 0;
    });

    for (const char* line : {"CURRENTUSERHANDLE me", "USERS a, b", "USER a DISPLAYNAME A", "CALL 1 TIMESTAMP 5",
                             "CALL 1 TYPE INCOMING_P2P", "CALL 1 PARTNER_HANDLE a", "CALL 1 STATUS RINGING"}) {
        handler.handleSkypeNotification(line);
    }
    while (!input.empty()) {
        const std::string_view line = NextLine(input);
        int pause = 0;
        if (line.size() > 1 && line[0] == '~' &&
            std::from_chars(line.data() + 1, line.data() + line.size(), pause).ec == std::errc() && pause >= 0) {
            time.advance(platform::Milliseconds(std::min(pause, kMaxPause)));
            continue;
        }
        handler.handleSkypeNotification(line);
    }
    RequireFieldsBounded(model);
    return 0;
}
