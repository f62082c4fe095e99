// The handset's keys as the middleware handles them, on the road a key takes in the program: the
// virtual handset's input report, the input decoder, the window's dispatch with the default handset's
// key map (data/_KolmSetup.dll), the key handling and the call actions, the phone's lists on the
// Skype model, and Skype's commands at the end. Everything runs on one fake loop without moving the
// clock; the handset's display and Skype are counting stand-ins.
//
// BM_DtmfKey: a digit key during a call in progress, from the report to "SET CALL <id> DTMF 1";
// the time is per key. Reported: "commands" sent per key (1).
//
// BM_BrowseContacts/<filter>: the contact list of 5,000 friends opened with the handset's list key
// and stepped with the down key from the first entry past the last one (PHONELISTCIRCLE on, so the
// last step wraps to the first). Filter 255 lists every contact; filter 1 the online ones, every
// 50th. Reported: "per_step" (time per key), "steps", "max_looked_at" (the most contacts one step
// looked at), "looked_at" (all steps together) and "scan_ok": 1 when no step looked at more contacts
// than the list holds, that is went round the list at most once (the run fails otherwise).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/main_dispatch.h"
#include "core/settings_file.h"
#include "device/device_config.h"
#include "device/key_actions.h"
#include "device/phone_input_decoder.h"
#include "fake/fake_event_loop.h"
#include "parts/quiet_parts.h"
#include "phone/call_actions.h"
#include "phone/deferred_steps.h"
#include "phone/key_handler.h"
#include "phone/phone_lists.h"
#include "phone/phone_ports.h"
#include "shared/settings_path.h"
#include "sim/handset_config.h"
#include "sim/virtual_handset.h"
#include "skype/skype_model.h"
#include "skype/skype_ports.h"
#include "window_ids.h"

namespace {

using namespace kolm;
using namespace kolm::middleware;

constexpr int kFriends = 5000;
constexpr int kOnlineEvery = 50;

class BenchHandset final : public HandsetPort {
public:
    const DeviceConfig& config() const override { return config_; }
    bool isOpen() const override { return true; }
    std::string_view usbIdText() const override { return "VID_1209&PID_4B4D"; }
    void signalBuzzer() override {}
    void closeHandset() override {}
    void openHandset(ScanMode) override {}
    void setVolumeLeds(bool) override {}
    void onMuteBlinkTimer() override {}
    void onOutputPacingTimer() override {}
    void clearCachedDisplayText() override {}
    void sendMcuItem(std::uint8_t, std::uint8_t) override {}
    void sendMcuText(std::string_view, std::uint8_t) override {}
    void setMcuDescriptor(const McuDescriptor&) override {}
    void markMcuAnswered() override {}
    void updateMuteBlink(bool) override {}
    void retryDriverInterface() override {}

    DeviceConfig config_;
};

class CountingCommands final : public SkypeCommands {
public:
    void sendSkypeCommand(std::string_view text, bool) override {
        ++sent;
        last.assign(text);
    }
    bool bringSkypeToFront() override { return false; }  // Skype is in front already
    std::uint64_t sent = 0;
    std::string last;
};

class CountingDisplay final : public QuietHandsetDisplay {
public:
    bool isOpen() const override { return true; }
    void sendMcuItem(std::uint8_t, std::uint8_t) override { ++shown; }
    void sendMcuText(std::string_view, std::uint8_t) override { ++shown; }
    std::uint64_t shown = 0;
};

class AttachedLink final : public QuietSkypeLink {
public:
    bool attached() const override { return true; }
    bool userOffline() const override { return false; }
};

class StillWindows final : public PhoneWindowsPort {
public:
    bool mainWindowExists() override { return true; }
    bool addressBarExists() override { return true; }
    std::string addressText() override { return {}; }
    void clearAddressBar() override {}
    void showCallTab() override {}
    void postCharacterToAddressBar(char) override {}
    void typeIntoAddressBar(char) override {}
    void postKeyToAddressBar(std::uint16_t) override {}
    void pressKey(std::uint16_t) override {}
    void pageTabs(bool) override {}
    void pressSkypeButton() override {}
    void minimiseMainWindow() override {}
    void closeMainWindow() override {}
    void toggleMainWindow() override {}
    bool contactListUnderItsCentre() override { return false; }
};

class BenchSettings final : public PhoneSettingsPort {
public:
    explicit BenchSettings(const DeviceConfig& config) : config_(config) {}
    const DeviceConfig& config() const override { return config_; }
    McuDescriptor controller() const override { return {}; }
    PhoneKeySettings keySettings() const override { return {}; }
    bool skypeLinkOn() const override { return true; }
    bool handsetDialModeActive() const override { return false; }
    void leaveHandsetDialMode() override {}

private:
    const DeviceConfig& config_;
};

// The middleware's side of one handset with its settings file made from the installation template,
// in a folder of its own that goes with it.
struct KeyRoad {
    static std::unique_ptr<KeyRoad> Make(std::string& problem) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kolm-bench-keys-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            problem = "no temporary folder";
            return nullptr;
        }
        auto road = std::unique_ptr<KeyRoad>(new KeyRoad(pattern));
        std::error_code error;
        std::filesystem::copy_file(KOLM_SETUP_TEMPLATE, shared::GetSettingsPath(road->folder), error);
        if (error || !LoadDeviceConfig(road->settings, road->handset.config_)) {
            problem = "the settings template could not be loaded";
            return nullptr;
        }
        road->decoder.reset(road->handset.config_);
        std::string handsetProblem;
        road->virtualHandset = sim::VirtualHandset::Create(sim::HandsetConfig{}, handsetProblem);
        if (!road->virtualHandset) {
            problem = "no virtual handset: " + handsetProblem;
            return nullptr;
        }
        return road;
    }

    ~KeyRoad() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The input report the handset sends when the key is pressed.
    sim::Report reportOf(int keyIndex) {
        std::vector<sim::Report> reports = virtualHandset->press(keyIndex);
        virtualHandset->release(keyIndex);
        return reports.empty() ? sim::Report{} : reports.front();
    }
    // As the reader thread hands a report to the decoder, then the window handles what it posted.
    void deliver(const sim::Report& report) {
        decoder.decode(report);
        time.runPending();
    }

    std::filesystem::path folder;
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    SettingsFile settings{loop, folder};
    BenchHandset handset;
    PhoneInputDecoder decoder{loop};
    std::unique_ptr<sim::VirtualHandset> virtualHandset;

    SkypeModel model;
    CountingCommands commands;
    CountingDisplay display;
    AttachedLink link;
    StillWindows windows;
    BenchSettings phoneSettings{handset.config_};
    QuietParts quiet;
    DeferredSteps steps{loop, phone_timer::kCallActionPause};
    CallActions calls{steps, model, commands, display, quiet.answeringMachine};
    PhoneLists lists{model, display, commands, handset.config_, quiet.audio};
    KeyHandler keys{loop, steps, calls,
                    KeyHandlerParts{model, commands, link, windows, display, lists, phoneSettings,
                                    quiet.answeringMachine, quiet.audio, quiet.plugins, quiet.audio, quiet.managerLink}};
    MainDispatch dispatch{loop, handset,
                          DispatchParts{keys, link, quiet.tray, quiet.managerLink, quiet.audio, quiet.phone,
                                        quiet.answeringMachine, quiet.plugins},
                          DispatchEnvironment{settings, "BENCH", true}};

private:
    explicit KeyRoad(std::filesystem::path where) : folder(std::move(where)) {
        loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            if (dispatch.handle(message)) return 0;
            if (message.id == platform::msg::kTimer) keys.onTimer(static_cast<std::uint32_t>(message.wParam));
            return 0;
        });
    }
};

// Where the default handset's key map puts an action (the first key index carrying it).
int KeyIndexOf(const DeviceConfig& config, int action) {
    const auto at = std::find(config.normalMap.begin(), config.normalMap.end(), action);
    return at == config.normalMap.end() ? -1 : static_cast<int>(at - config.normalMap.begin());
}

void BM_DtmfKey(benchmark::State& state) {
    std::string problem;
    auto road = KeyRoad::Make(problem);
    if (!road) {
        state.SkipWithError(problem.c_str());
        return;
    }
    CallRecord* call = road->model.addCall("1042", 1);
    call->partnerHandle = "echo123";
    call->type = call_type::kOutgoingP2p;
    call->status = call_status::kInProgress;
    road->model.setCurrentCall(call);
    const sim::Report report = road->reportOf(KeyIndexOf(road->handset.config_, NumberAction(1)));

    road->deliver(report);
    if (road->commands.last != "SET CALL 1042 DTMF 1") {
        state.SkipWithError(("the digit key sent \"" + road->commands.last + "\"").c_str());
        return;
    }
    road->commands.sent = 0;
    for (auto _ : state) road->deliver(report);
    state.counters["commands"] = benchmark::Counter(static_cast<double>(road->commands.sent),
                                                    benchmark::Counter::kAvgIterations);
}

void BM_BrowseContacts(benchmark::State& state) {
    const int filter = static_cast<int>(state.range(0));
    std::string problem;
    auto road = KeyRoad::Make(problem);
    if (!road) {
        state.SkipWithError(problem.c_str());
        return;
    }
    road->handset.config_.phoneListCircle = true;
    for (int i = 0; i < kFriends; ++i) {
        const std::string number = std::to_string(100000 + i).substr(1);
        ContactRecord* contact = road->model.addContact("friend." + number, "Friend " + number);
        contact->online = i % kOnlineEvery == 0;
        contact->statusCode = contact->online ? 1 : 2;
        // A third of them got a full name later, so the list is not in handle order.
        if (i % 3 == 0) road->model.setFullName(*contact, std::string(1, static_cast<char>('A' + i % 26)) + number);
    }
    const DeviceConfig& config = road->handset.config_;
    const int listAction = filter == kContactFilterAll ? action::kPhoneList : action::kPhoneListOnline;
    const sim::Report open = road->reportOf(KeyIndexOf(config, listAction));
    const sim::Report down = road->reportOf(KeyIndexOf(config, action::kDown));
    const sim::Report close = open;  // the same list key again closes the list
    const int listed = filter == kContactFilterAll ? kFriends : kFriends / kOnlineEvery;

    int maxLookedAt = 0;
    std::uint64_t lookedAt = 0;
    std::uint64_t steps = 0;
    bool wrapped = true;
    for (auto _ : state) {
        int first = -1;
        road->deliver(open);
        maxLookedAt = std::max(maxLookedAt, road->lists.contactsLookedAt());
        lookedAt += static_cast<std::uint64_t>(road->lists.contactsLookedAt());
        first = road->lists.contactPosition();
        for (int i = 0; i < listed; ++i) {
            road->deliver(down);
            maxLookedAt = std::max(maxLookedAt, road->lists.contactsLookedAt());
            lookedAt += static_cast<std::uint64_t>(road->lists.contactsLookedAt());
        }
        steps += static_cast<std::uint64_t>(listed) + 1;
        wrapped = wrapped && first >= 0 && road->lists.contactPosition() == first;
        road->deliver(close);
    }
    const bool scanOk = maxLookedAt <= kFriends;
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(steps),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    state.counters["max_looked_at"] = maxLookedAt;
    state.counters["looked_at"] = benchmark::Counter(static_cast<double>(lookedAt), benchmark::Counter::kAvgIterations);
    state.counters["scan_ok"] = scanOk ? 1 : 0;
    if (!scanOk) state.SkipWithError("a step went round the contact list more than once");
    if (!wrapped) state.SkipWithError("the browse did not come round to the first entry");
}

BENCHMARK(BM_DtmfKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseContacts)->Arg(kContactFilterAll)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
