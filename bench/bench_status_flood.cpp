// A flood of friend status changes: 1,000 ONLINESTATUS notifications for 20 friends, each posted to
// the window as Skype's notifications are, handled by the notification handler with the handset's
// output attached (the report protocol into the virtual handset's display, in process, on virtual
// time). Each change shows the friend on the handset: a came-online or went-offline text, the
// entry's speed code, speed dial and status, and its handle.
// Reported (virtual time, from the first notification): "key_ms", when a key message posted right
// after the flood is handled (how long the window is busy); "settled_ms", when the handset got its
// last report; "items", the display values and texts that reached the handset; "reports".

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/device_config.h"
#include "device/device_messages.h"
#include "device/phone_output.h"
#include "device/report_writer.h"
#include "fake/fake_event_loop.h"
#include "sim/handset_display.h"
#include "skype/skype_model.h"
#include "parts/quiet_parts.h"
#include "skype/skype_notification.h"
#include "skype/skype_ports.h"
#include "skype/skype_ringer.h"
#include "core/settings_mirror.h"

namespace {

using namespace kolm;
using namespace kolm::middleware;

constexpr int kFriends = 20;
constexpr int kChanges = 1000;
constexpr platform::MessageId kNotification = 0x8001;
constexpr platform::MessageId kKey = 0x8002;

// The handset: its display decodes every MCU command; GPIO writes are counted as reports only.
class DisplayWriter final : public ReportWriter {
public:
    DisplayWriter(const platform::fake::VirtualTime& time, sim::HandsetDisplay& display)
        : time_(time), display_(display) {}
    int writeReport(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) override {
        ++reports;
        last = time_.now();
        if ((b1 & kMcuCommand) == 0) return 0;
        const std::string shown = display_.onCommand(b2, b3, b4);
        if (shown.find(" = ") != std::string::npos || shown.find("text \"") != std::string::npos ||
            shown.starts_with("MCU byte")) {
            ++items;
        }
        return 0;
    }
    bool isOpen() const override { return true; }
    bool buzzerOn() const override { return false; }

    std::uint64_t reports = 0;
    std::uint64_t items = 0;
    platform::LoopTime last{};

private:
    const platform::fake::VirtualTime& time_;
    sim::HandsetDisplay& display_;
};

// The Skype side's handset port, straight into the output.
class OutputHandset final : public HandsetDisplayPort {
public:
    explicit OutputHandset(PhoneOutput& output) : output_(output) {}
    bool isOpen() const override { return true; }
    void sendMcuItem(std::uint8_t item, std::uint8_t value) override { output_.sendMcuItem(item, value); }
    void sendMcuText(std::string_view utf8, std::uint8_t item) override { output_.sendMcuText(utf8, item); }
    void sendEchoDigit(char key) override { output_.sendMcuByte(static_cast<std::uint8_t>(key)); }
    bool hasLed(int ledAction) const override { return output_.maskOf(ledAction) != 0; }
    void setLed(int ledAction, bool on) override { output_.setLed(ledAction, on); }
    void toggleLed(int ledAction) override { output_.toggleLed(ledAction); }
    void setBuzzer(bool) override {}
    void setSkypeAudioElsewhere(bool elsewhere) override { output_.setSkypeAudioElsewhere(elsewhere); }
    bool basicController() const override { return false; }
    bool gatewayController() const override { return false; }

private:
    PhoneOutput& output_;
};

std::string Friend(int i) { return "friend." + std::to_string(i % kFriends); }

void BM_StatusFlood(benchmark::State& state) {
    std::vector<std::string> setup = {"CURRENTUSERHANDLE bench.user", "USERSTATUS ONLINE"};
    std::string users = "USERS ";
    for (int i = 0; i < kFriends; ++i) users += Friend(i) + (i + 1 < kFriends ? ", " : "");
    setup.push_back(users);
    for (int i = 0; i < kFriends; ++i) {
        setup.push_back("USER " + Friend(i) + " DISPLAYNAME Friend Number " + std::to_string(i));
        setup.push_back("USER " + Friend(i) + " SPEEDDIAL " + std::to_string(10 + i));
        setup.push_back("USER " + Friend(i) + " ONLINESTATUS OFFLINE");
    }
    std::vector<std::string> flood;
    for (int i = 0; i < kChanges; ++i) {
        flood.push_back("USER " + Friend(i) + ((i / kFriends) % 2 == 0 ? " ONLINESTATUS ONLINE" : " ONLINESTATUS OFFLINE"));
    }

    double keyMs = 0;
    double settledMs = 0;
    std::uint64_t items = 0;
    std::uint64_t reports = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string pattern = (std::filesystem::temp_directory_path() / "kolm-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::filesystem::path folder = pattern;
        {
            auto codec = sim::TextCodec::Open("WINDOWS-1252");
            if (!codec) {
                state.SkipWithError("no code page");
                return;
            }
            sim::HandsetDisplay display(std::move(*codec));
            platform::fake::VirtualTime time;
            platform::fake::FakeEventLoop loop(time);
            DisplayWriter writer(time, display);
            DeviceConfig config;  // the controller's handset, 100 ms before a command, 5 ms after a text report
            LedMasks leds;
            PhoneOutput output(writer, loop, config, leds);
            OutputHandset handset(output);
            QuietSkypeCommands commands;
            QuietSkypeWindows windows;
            QuietParts quiet;
            SkypeRinger ringer(quiet.audio, handset, false);
            const SkypeRingSoundReader ringSounds(folder / "skype");
            SkypeModel model;
            SettingsMirror mirror(loop, [&folder] { return folder / "KolmSkype.ini"; }, quiet.managerLink);
            SkypeNotificationHandler handler(
                model, loop, mirror,
                SkypeNotificationParts{commands, windows, handset, quiet.phone, quiet.answeringMachine, quiet.audio,
                                       quiet.plugins, quiet.audio, ringer, ringSounds},
                SkypeNotificationOptions{});
            std::optional<platform::LoopTime> keyHandled;
            loop.setWindowProc([&](const platform::Message& message) -> std::int64_t {
                if (message.id == kNotification) handler.handleSkypeNotification(flood[message.wParam]);
                if (message.id == kKey) keyHandled = time.now();
                if (message.id != platform::msg::kTimer) return 0;
                const auto id = static_cast<std::uint32_t>(message.wParam);
                if (id == device_timer::kOutputPacing) output.onPacingTimer();  // bench: new output only
                handler.onTimer(id);
                return 0;
            });
            for (const std::string& line : setup) handler.handleSkypeNotification(line);
            loop.run();
            writer.items = 0;
            writer.reports = 0;
            const platform::LoopTime start = time.now();
            state.ResumeTiming();

            for (int i = 0; i < kChanges; ++i) loop.post(kNotification, static_cast<platform::WParam>(i));
            loop.post(kKey);
            loop.run();

            state.PauseTiming();
            const auto since = [start](platform::LoopTime t) {
                return static_cast<double>(std::chrono::duration_cast<platform::Milliseconds>(t - start).count());
            };
            keyMs = keyHandled ? since(*keyHandled) : -1;
            settledMs = since(writer.last);
            items = writer.items;
            reports = writer.reports;
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        state.ResumeTiming();
    }
    state.counters["key_ms"] = keyMs;
    state.counters["settled_ms"] = settledMs;
    state.counters["items"] = static_cast<double>(items);
    state.counters["reports"] = static_cast<double>(reports);
}

BENCHMARK(BM_StatusFlood)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
