// Arbitrary text as Skype's notifications: the handler must never crash, every command it sends
// must fit Skype's buffer, the model's lists stay within their bounds and every text field within
// its 260-byte buffer.
//
// Input: lines separated by '\n', each handed over as one notification. A few fixed lines first
// sign a user in, make friends and a ringing call, so that the fuzzer starts from a populated model.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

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

// A folder that is never created: reads give their defaults, and the mirror's writes stay in memory
// because the loop never runs its commit, so runs stay fast and independent.
std::filesystem::path SettingsFolder() { return std::filesystem::temp_directory_path() / "kolm-fuzz-absent"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop(time);
    CheckingCommands commands;
    QuietSkypeWindows windows;
    QuietParts quiet;
    SkypeRinger ringer(quiet.audio, quiet.handsetDisplay, false);
    const SkypeRingSoundReader ringSounds(SettingsFolder() / "skype");
    SkypeModel model;
    SettingsMirror mirror(loop, [] { return SettingsFolder() / "KolmSkype.ini"; }, quiet.managerLink);
    SkypeNotificationHandler handler(model, loop, mirror,
                                     SkypeNotificationParts{commands, windows, quiet.handsetDisplay, quiet.phone, quiet.answeringMachine,
                                       quiet.audio, quiet.plugins, quiet.audio, ringer, ringSounds},
                                     SkypeNotificationOptions{});

    for (const char* line : {"CURRENTUSERHANDLE me", "USERS a, b", "USER a DISPLAYNAME A", "CALL 1 TIMESTAMP 5",
                             "CALL 1 TYPE INCOMING_P2P", "CALL 1 PARTNER_HANDLE a", "CALL 1 STATUS RINGING"}) {
        handler.handleSkypeNotification(line);
    }
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        handler.handleSkypeNotification(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    RequireFieldsBounded(model);
    return 0;
}
