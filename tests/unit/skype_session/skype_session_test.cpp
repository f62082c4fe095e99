// The middleware's Skype side against the Skype simulator, both in one process on virtual time:
// attach, the initial queries, an incoming call from ringing to the history, and the manager's
// requests that Skype carries out.
#include "skype/skype_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../shared/temp_folder.h"
#include "../skype_model/skype_test_support.h"
#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"
#include "fake/no_skype_windows.h"
#include "shared/profile_files.h"
#include "shared/settings_keys.h"
#include "sim/skype/skype_simulator.h"

namespace kolm::middleware {
namespace {

namespace ini = shared::ini;
using platform::Milliseconds;
using shared::ChangeCode;
using testing::Journal;
using testing::RecordingHandset;
using testing::RecordingPhoneState;

// Collects change codes as plain numbers, with no journal lines.
class NoticeCounter final : public ManagerLinkPort {
public:
    void openManager(bool) override {}
    // Codes are kept in arrival order, with duplicates kept.
    void notifyManager(ChangeCode code) override { codes.push_back(static_cast<int>(code)); }
    std::vector<int> codes;
};

class SkypeSessionTest : public ::testing::Test {
protected:
    // Starts the simulator and builds a session whose unrecorded ports come from QuietParts. Then
    // it installs the window proc and starts the session with its window, the discover message id
    // and the attach id.
    void SetUp() override {
        // The simulator has to be running before the session tries to discover it.
        ASSERT_TRUE(skype_.start());
        session_ = std::make_unique<SkypeSession>(
            loop_, *bus_, automation_, settings_,
            SkypeSessionParts{handset_, phone_, quiet_.answeringMachine, quiet_.audio, quiet_.plugins, quiet_.audio,
                              quiet_.audio, quiet_.systemActions},
            std::filesystem::path());
        loop_.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            // Attach replies arrive under the registered attach id and go to onAttachMessage.
            if (message.id == attachId_) {
                session_->onAttachMessage(message);
            } else if (!session_->handle(message) && message.id == platform::msg::kTimer) {
                session_->onTimer(static_cast<std::uint32_t>(message.wParam));
            }
            return 0;
        });
        // Registering "SkypeControlAPIDiscover" here gives the id that the discover broadcast
        // uses.
        session_->start(window_, bus_->registerMessage("SkypeControlAPIDiscover"), attachId_, SkypeSessionOptions{});
    }

    std::filesystem::path settingsPath() const { return folder_.path() / "KolmSkype.ini"; }
    std::string setting(std::string_view section, std::string_view key) {
        return shared::ProfileFiles().readText(settingsPath(), section, key, "<missing>");
    }
    void attach() {
        // Two seconds of virtual time lets both loops complete the discover and attach exchange
        // before attached() is checked.
        session_->broadcastDiscover();
        time_.advance(Milliseconds(2000));
        ASSERT_TRUE(session_->attached());
    }
    void world(std::string_view line) {
        // The simulator returns "" when it accepts the line; the second that follows lets both
        // sides handle the effects.
        ASSERT_EQ(skype_.runLine(line), "") << line;
        time_.advance(Milliseconds(1000));
    }
    // The commands Skype received, in order.
    std::vector<std::string> received() const {
        std::vector<std::string> commands;
        for (const auto& entry : skype_.transcript().entries()) {
            // Only what Skype received counts; what it sent back is skipped.
            if (entry.kind == sim::skype::TranscriptEntry::Kind::Received) commands.push_back(entry.text);
        }
        return commands;
    }
    bool skypeWasTold(std::string_view command) const {
        const auto commands = received();
        // True if the exact command text was received at any point.
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

    shared::testing::TempFolder folder_;
    platform::fake::VirtualTime time_;
    platform::fake::InProcessBus hub_;
    // The simulator and the session each have their own loop, but both run on the same virtual
    // clock, so one advance drives both.
    platform::fake::FakeEventLoop skypeLoop_{time_};
    // Both buses connect to the same in-process hub, which is how the session and the simulator
    // exchange messages.
    std::unique_ptr<platform::DesktopBus> skypeBus_ = hub_.connect();
    sim::skype::SkypeSimulator skype_{skypeLoop_, *skypeBus_, {}, {}};
    platform::fake::FakeEventLoop loop_{time_};
    std::unique_ptr<platform::DesktopBus> bus_ = hub_.connect();
    // The session's window, published on its bus, is where Skype's replies are addressed.
    platform::WindowHandle window_ = bus_->publishWindow(loop_, {"Kolm", "Kolm"}, false);
    platform::MessageId attachId_ = bus_->registerMessage("SkypeControlAPIAttach");
    platform::fake::NoSkypeWindows automation_;
    Journal journal_;
    RecordingHandset handset_{journal_};
    RecordingPhoneState phone_{journal_};
    QuietParts quiet_;
    NoticeCounter manager_;
    // Declared before session_, which takes it by reference and is therefore destroyed before it.
    SettingsMirror settings_{loop_, [this] { return settingsPath(); }, manager_};
    std::unique_ptr<SkypeSession> session_;
};

TEST_F(SkypeSessionTest, AttachRunsTheInitialQueriesAndFillsTheModel) {
    // The friend exists before attach, so the initial friend search and display name query find
    // alice.
    world("friend alice status=ONLINE Alice Smith");
    attach();
    time_.advance(Milliseconds(1000));

    const auto commands = received();
    // The first command sent is the protocol negotiation, followed by at least 13 more initial
    // queries.
    ASSERT_GE(commands.size(), 14u);
    EXPECT_EQ(commands[0], "PROTOCOL 10");
    EXPECT_TRUE(skypeWasTold("SEARCH FRIENDS"));
    EXPECT_TRUE(skypeWasTold("GET USER alice DISPLAYNAME"));
    EXPECT_EQ(session_->model().userHandle, "kolmuser");
    EXPECT_FALSE(session_->userOffline());
    ASSERT_NE(session_->model().findContact("alice"), nullptr);
    EXPECT_EQ(session_->model().findContact("alice")->displayName, "Alice Smith");
    // The login name appears in the settings file, so the mirror has committed by this point.
    EXPECT_EQ(setting(ini::section::kCurrentUser, ini::key::kLoginName), "kolmuser");
    EXPECT_TRUE(journal_.has("led " + std::to_string(action::kLedUsbOn) + " on"));
}

TEST_F(SkypeSessionTest, AnIncomingCallRingsIsAnsweredEndsAndIsWrittenToTheHistory) {
    world("friend alice status=ONLINE Alice Smith");
    attach();
    journal_.clear();

    // The simulator's first call gets id 101, which the session then queries.
    world("ring alice");
    EXPECT_TRUE(skypeWasTold("GET CALL 101 TIMESTAMP"));
    EXPECT_TRUE(journal_.has("text 5 Alice Smith"));
    EXPECT_TRUE(journal_.has("buzzer on"));
    // While the call is ringing, the mirror has already committed the active call flag to the
    // file.
    EXPECT_EQ(setting(ini::section::kSkypeInfo, ini::key::kCallActive), "ENABLE");

    world("answer");
    EXPECT_TRUE(journal_.has("text 4 Alice Smith"));
    EXPECT_TRUE(journal_.has("buzzer off"));

    world("hangup");
    EXPECT_EQ(setting(ini::section::kSkypeInfo, ini::key::kCallActive), "DISABLE");
    // History entries are keyed by the user handle plus an index, starting at 0 for this call.
    EXPECT_EQ(setting(ini::section::kCallHistory, "kolmuser_CALLHANDLE0"), "alice");
    EXPECT_EQ(setting(ini::section::kCallHistory, "kolmuser_CALLTYPE0"), "RECEIVED");
    EXPECT_FALSE(session_->model().currentCall());
}

TEST_F(SkypeSessionTest, ManagerRequestsBecomeSkypeCommands) {
    // The requests carry no values of their own; the session takes them from the settings file, so
    // the file is written first.
    attach();
    shared::ProfileFiles files;
    files.writeText(settingsPath(), ini::section::kSkypeInfo, ini::key::kMute, "1");
    files.writeText(settingsPath(), ini::section::kSkypeInfo, ini::key::kConnectStatus, "AWAY");
    files.writeText(settingsPath(), ini::section::kSkypeInfo, ini::key::kVoicemailEnable, "1");
    files.writeText(settingsPath(), ini::section::kSkypeInfo, "kolmuser_CALLFORWARDENABLE", "1");
    files.writeText(settingsPath(), ini::section::kSkypeInfo, "kolmuser_CALLFORWARDNAME", "+3312345");

    const struct {
        ChangeCode code;
        platform::LParam argument;
        std::vector<std::string> commands;
    } cases[] = {
        {ChangeCode::kClearCallHistory, 0, {"CLEAR CALLHISTORY ALL"}},
        {ChangeCode::kAnswerCall, 0, {}},
        {ChangeCode::kAnswerCall, 101, {"SET CALL 101 STATUS INPROGRESS"}},
        {ChangeCode::kMuteChanged, 0, {"SET MUTE ON"}},
        {ChangeCode::kConnectStatusChanged, 0, {"SET USERSTATUS AWAY"}},
        {ChangeCode::kVoicemailEnableChanged, 0, {"SET PROFILE CALL_SEND_TO_VM TRUE"}},
        {ChangeCode::kCallForwardChanged, 0,
         {"SET PROFILE CALL_APPLY_CF TRUE", "SET PROFILE CALL_FORWARD_RULES 0,60,+3312345"}},
        // Without Skype's main window nothing is raised first.
        {ChangeCode::kOpenSkypeSearch, 0, {"OPEN SEARCH"}},
        {ChangeCode::kOpenSkypeConference, 0, {"OPEN CONFERENCE"}},
    };
    for (const auto& c : cases) {
        // Only commands received after this count belong to the current request.
        const std::size_t before = received().size();
        EXPECT_TRUE(session_->onManagerRequest(c.code, c.argument)) << static_cast<int>(c.code);
        time_.advance(Milliseconds(100));
        const auto commands = received();
        std::vector<std::string> sent(commands.begin() + static_cast<std::ptrdiff_t>(before), commands.end());
        // What Skype's answers lead to afterwards (a history search after clearing it) is not the request's.
        if (!c.commands.empty() && sent.size() > c.commands.size()) sent.resize(c.commands.size());
        EXPECT_EQ(sent, c.commands) << static_cast<int>(c.code);
    }
    // Requests that are the phone's are left to it.
    EXPECT_FALSE(session_->onManagerRequest(ChangeCode::kMakeCall, 0));
}

}  // namespace
}  // namespace kolm::middleware
