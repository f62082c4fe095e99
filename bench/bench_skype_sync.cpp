// The initial sync after an attach: a friend list of N names (USERS, then DISPLAYNAME, FULLNAME,
// ONLINESTATUS, SPEEDDIAL and ISBLOCKED per friend) and a call history of N calls, fed into the
// notification handler with a real settings file in a temporary folder. Skype delivers in bursts;
// between bursts the window's queue drains and virtual time moves on, as it would on the desk.
// Reported per size: the time and the number of file rewrites ("rewrites").
//
// The voicemail and call-history syncs run alone at up to the model's 20,000 entries, so that a
// cost per item growing with the list shows ("per_item": the time per voicemail or call).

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

// The handler with its parts and a settings file in a temporary folder of its own.
class SyncBench {
public:
    explicit SyncBench(const std::filesystem::path& folder)
        : loop(time),
          ringer(quiet.audio, quiet.handsetDisplay, false),
          ringSounds(folder / "skype"),
          mirror(loop, [folder] { return folder / "KolmSkype.ini"; }, quiet.managerLink),
          handler(model, loop, mirror,
                  SkypeNotificationParts{commands, windows, quiet.handsetDisplay, quiet.phone, quiet.answeringMachine,
                                         quiet.audio, quiet.plugins, quiet.audio, ringer, ringSounds},
                  SkypeNotificationOptions{}) {
        loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            if (message.id == platform::msg::kTimer) handler.onTimer(static_cast<std::uint32_t>(message.wParam));
            return 0;
        });
    }

    // Feeds the lines in bursts and lets every delayed write commit.
    void feed(const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            handler.handleSkypeNotification(lines[i]);
            if ((i + 1) % kBurst == 0) time.advance(kBetweenBursts);
        }
        time.advance(SettingsMirror::kMaxCommitDelay);
    }

    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop;
    QuietSkypeCommands commands;
    QuietSkypeWindows windows;
    QuietParts quiet;
    SkypeRinger ringer;
    const SkypeRingSoundReader ringSounds;
    SkypeModel model;
    SettingsMirror mirror;
    SkypeNotificationHandler handler;
};

// Runs `lines` through a fresh handler per iteration; only the feeding is timed.
template <typename Check>
void RunSync(benchmark::State& state, const std::vector<std::string>& lines, std::size_t items, Check check) {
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
            SyncBench bench(folder);
            state.ResumeTiming();
            bench.feed(lines);
            state.PauseTiming();
            rewrites = bench.mirror.commitCount();
            if (bench.mirror.pending()) state.SkipWithError("writes left uncommitted");
            if (!check(bench.model)) state.SkipWithError("the model does not hold what was fed");
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        state.ResumeTiming();
    }
    state.counters["rewrites"] = static_cast<double>(rewrites);
    state.counters["notifications"] = static_cast<double>(lines.size());
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(items),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_InitialSync(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    RunSync(state, SyncNotifications(size), static_cast<std::size_t>(size),
            [size](const SkypeModel& model) { return model.calls().size() == static_cast<std::size_t>(size); });
}

// Voicemails: the VOICEMAILS answer with half of them and the details Skype sends for each, then
// the other half announced one by one by status lines of ids the list did not have yet (each new
// one goes to the front), with their details after.
std::vector<std::string> VoicemailNotifications(int size) {
    std::vector<std::string> lines = {"CURRENTUSERHANDLE bench.user", "USERSTATUS ONLINE"};
    const int listed = size / 2;
    std::string answer = "VOICEMAILS ";
    for (int i = 0; i < listed; ++i) answer += std::to_string(5000 + i) + (i + 1 < listed ? ", " : "");
    lines.push_back(answer);
    const auto details = [&lines](int i) {
        const std::string voicemail = "VOICEMAIL " + std::to_string(5000 + i) + " ";
        lines.push_back(voicemail + "TYPE DEFAULT_GREETING");
        lines.push_back(voicemail + "PARTNER_HANDLE friend." + std::to_string(i));
        lines.push_back(voicemail + "PARTNER_DISPNAME Friend Number " + std::to_string(i));
        lines.push_back(voicemail + "TIMESTAMP " + std::to_string(1300000000 + i));
        lines.push_back(voicemail + "DURATION " + std::to_string(i % 60));
    };
    for (int i = 0; i < listed; ++i) {
        lines.push_back("VOICEMAIL " + std::to_string(5000 + i) + (i % 3 == 0 ? " STATUS UNPLAYED" : " STATUS PLAYED"));
        details(i);
    }
    for (int i = listed; i < size; ++i) lines.push_back("VOICEMAIL " + std::to_string(5000 + i) + " STATUS UNPLAYED");
    for (int i = listed; i < size; ++i) details(i);
    return lines;
}

void BM_VoicemailSync(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    RunSync(state, VoicemailNotifications(size), static_cast<std::size_t>(size), [size](const SkypeModel& model) {
        return model.voicemails().size() == static_cast<std::size_t>(size);
    });
}

// A call-history search alone: the history's CALLS answer, the answer of SEARCH ACTIVECALLS naming
// a quarter of the calls again, then the time stamps oldest first (each call sorts to the front)
// with the details and status of every call.
std::vector<std::string> CallHistoryNotifications(int size) {
    std::vector<std::string> lines = {"CURRENTUSERHANDLE bench.user", "USERSTATUS ONLINE", "CALLHISTORYCHANGED"};
    std::string history = "CALLS ";
    for (int i = 0; i < size; ++i) history += std::to_string(1000 + i) + (i + 1 < size ? ", " : "");
    lines.push_back(history);
    std::string active = "CALLS ";
    for (int i = 0; i < size; i += 4) active += std::to_string(1000 + i) + (i + 4 < size ? ", " : "");
    lines.push_back(active);
    for (int i = 0; i < size; ++i) {
        const std::string call = "CALL " + std::to_string(1000 + i) + " ";
        lines.push_back(call + "TIMESTAMP " + std::to_string(1300000000 + i / 2));
        lines.push_back(call + (i % 2 == 0 ? "TYPE INCOMING_P2P" : "TYPE OUTGOING_P2P"));
        lines.push_back(call + "PARTNER_HANDLE friend." + std::to_string(i));
        lines.push_back(call + "SEEN TRUE");
        lines.push_back(call + (i % 4 == 0 ? "STATUS MISSED" : "STATUS FINISHED"));
    }
    return lines;
}

void BM_CallHistorySync(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    RunSync(state, CallHistoryNotifications(size), static_cast<std::size_t>(size), [size](const SkypeModel& model) {
        return model.calls().size() == static_cast<std::size_t>(size);
    });
}

BENCHMARK(BM_InitialSync)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VoicemailSync)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CallHistorySync)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
