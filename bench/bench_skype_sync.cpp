// The initial sync after an attach: a friend list of N names (USERS, then DISPLAYNAME, FULLNAME,
// ONLINESTATUS, SPEEDDIAL and ISBLOCKED per friend) and a call history of N calls, fed into the
// notification handler with a real settings file in a temporary folder. Skype delivers in bursts;
// between bursts the window's queue drains and virtual time moves on, as it would on the desk.
// Reported per size: the time and the number of file rewrites ("rewrites").

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

constexpr std::size_t kBurst = 200;
constexpr platform::Milliseconds kBetweenBursts{10};

std::vector<std::string> SyncNotifications(int size) {
    std::vector<std::string> lines = {"CURRENTUSERHANDLE bench.user", "USERSTATUS ONLINE"};
    std::string users = "USERS ";
    for (int i = 0; i < size; ++i) users += "friend." + std::to_string(i) + (i + 1 < size ? ", " : "");
    lines.push_back(users);
    for (int i = 0; i < size; ++i) {
        const std::string user = "USER friend." + std::to_string(i) + " ";
        lines.push_back(user + "DISPLAYNAME Friend Number " + std::to_string(i));
        lines.push_back(user + "FULLNAME Full Name " + std::to_string(i));
        lines.push_back(user + (i % 3 == 0 ? "ONLINESTATUS ONLINE" : "ONLINESTATUS OFFLINE"));
        lines.push_back(user + "SPEEDDIAL " + std::to_string(i % 100));
        lines.push_back(user + "ISBLOCKED FALSE");
    }
    std::string calls = "CALLS ";
    for (int i = 0; i < size; ++i) calls += std::to_string(1000 + i) + (i + 1 < size ? ", " : "");
    lines.push_back(calls);
    lines.push_back("CALLS ");
    for (int i = 0; i < size; ++i) {
        const std::string call = "CALL " + std::to_string(1000 + i) + " ";
        lines.push_back(call + "TIMESTAMP " + std::to_string(1300000000 + i));
        lines.push_back(call + (i % 2 == 0 ? "TYPE INCOMING_P2P" : "TYPE OUTGOING_P2P"));
        lines.push_back(call + "PARTNER_HANDLE friend." + std::to_string(i % size));
        lines.push_back(call + (i % 4 == 0 ? "STATUS MISSED" : "STATUS FINISHED"));
    }
    return lines;
}

void BM_InitialSync(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::vector<std::string> lines = SyncNotifications(size);
    std::uint64_t rewrites = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string pattern = (std::filesystem::temp_directory_path() / "kolm-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::filesystem::path folder = pattern;
        {
            platform::fake::VirtualTime time;
            platform::fake::FakeEventLoop loop(time);
            QuietSkypeCommands commands;
            QuietSkypeWindows windows;
            QuietParts quiet;
            SkypeRinger ringer(quiet.audio, quiet.handsetDisplay, false);
            const SkypeRingSoundReader ringSounds(folder / "skype");
            SkypeModel model;
            SettingsMirror mirror(loop, [&folder] { return folder / "KolmSkype.ini"; }, quiet.managerLink);
            SkypeNotificationHandler handler(
                model, loop, mirror,
                SkypeNotificationParts{commands, windows, quiet.handsetDisplay, quiet.phone, quiet.answeringMachine,
                                       quiet.audio, quiet.plugins, quiet.audio, ringer, ringSounds},
                SkypeNotificationOptions{});
            loop.setWindowProc([&handler](const platform::Message& message) -> std::int64_t {
                if (message.id == platform::msg::kTimer) handler.onTimer(static_cast<std::uint32_t>(message.wParam));
                return 0;
            });
            state.ResumeTiming();

            for (std::size_t i = 0; i < lines.size(); ++i) {
                handler.handleSkypeNotification(lines[i]);
                if ((i + 1) % kBurst == 0) time.advance(kBetweenBursts);
            }
            time.advance(SettingsMirror::kMaxCommitDelay);

            state.PauseTiming();
            rewrites = mirror.commitCount();
            if (mirror.pending()) state.SkipWithError("writes left uncommitted");
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        state.ResumeTiming();
    }
    state.counters["rewrites"] = static_cast<double>(rewrites);
    state.counters["notifications"] = static_cast<double>(lines.size());
}

BENCHMARK(BM_InitialSync)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
