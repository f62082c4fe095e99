// The middleware's end of Skype's desktop API against a scripted Skype on the in-process bus.
#include "skype/skype_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"

namespace kolm::middleware {
namespace {

using platform::Message;
using platform::WindowHandle;
using platform::fake::FakeEventLoop;
using platform::fake::InProcessBus;
using platform::fake::VirtualTime;

// Test double for the window port: it records the API window the link chooses, counts how often
// the link drops its windows, and lets a test decide whether Skype's main window exists or is
// already in front. The other calls do nothing.
class RecordingWindows final : public SkypeWindowPort {
public:
    void setSkypeApiWindow(WindowHandle window) override { apiWindow = window; }
    void locateSkypeWindows() override {}
    void forgetWindows() override { ++forgotten; }
    bool mainWindowExists() override { return mainExists; }
    bool mainWindowInFront() override { return inFront; }
    void clearFailedCall() override {}

    // Stays 0 until the link accepts an attach, so tests compare it with 0 to prove that no forged
    // or ignored answer attached anything.
    WindowHandle apiWindow = 0;
    // After one failed send followed by a failed PING probe, this becomes 1.
    int forgotten = 0;
    bool mainExists = true;
    bool inFront = false;
};

// A program on the bus that plays Skype: it records every data copy and answers with `answer`.
struct ScriptedSkype {
    // Joins the shared hub as its own peer, with its own loop on the same virtual clock, so its
    // window's owner differs from the tested program's. The handler captures this, so the object
    // must stay where it was built.
    explicit ScriptedSkype(InProcessBus& hub, VirtualTime& time) : loop(time), bus(hub.connect()) {
        window = bus->publishWindow(loop, {"tSkypeAPI", "Skype"}, false);
        bus->setCopyDataHandler(window, [this](const platform::CopyData& copy) {
            // The payload is kept byte for byte, terminating zero included, so tests can tell a
            // zero-terminated command from the bare "PING" probe.
            received.emplace_back(copy.bytes.begin(), copy.bytes.end());
            return answer;
        });
    }
    // Adds the zero that Skype puts after each text, then hands the bytes to `to` as a data copy
    // from Skype's window with a 1000 ms timeout, and returns what the receiver answered.
    std::optional<std::int64_t> say(WindowHandle to, std::string text) {
        text.push_back('\0');
        return bus->copyData(window, to, 0, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                             platform::Milliseconds(1000));
    }
    // Skype's answer to a discovery, posted as Skype does.
    void answerAttach(WindowHandle to, std::int64_t status) {
        // The status travels as the message value and Skype's own window as its window parameter,
        // the same shape attachAnswer builds by hand.
        bus->post(to, bus->registerMessage("SkypeControlAPIAttach"), window, status);
    }

    FakeEventLoop loop;
    std::unique_ptr<platform::DesktopBus> bus;
    WindowHandle window = 0;
    // The handler returns this for every data copy. Tests set it to 0 to make the link's sends
    // fail.
    std::int64_t answer = 1;
    std::vector<std::string> received;
};

class SkypeLinkTest : public ::testing::Test {
protected:
    // Every test starts with default options. A test that needs others calls start again, and that
    // replaces link_.
    void SetUp() override { start({}); }

    void start(SkypeLinkOptions options) {
        // The message ids are registered by name on the shared hub, so they match the ids that
        // Skype's and the bystander's peers register for the same names.
        link_ = std::make_unique<SkypeLink>(loop_, *bus_, windows_, options);
        link_->start(own_, bus_->registerMessage("SkypeControlAPIDiscover"),
                     bus_->registerMessage("SkypeControlAPIAttach"));
    }

    // Builds the message the window procedure would receive: the attach id, the window it names,
    // the status, and the peer that sent it.
    Message attachAnswer(std::int64_t status, WindowHandle window, platform::PeerId sender) {
        return {attachId_, window, status, sender};
    }
    platform::PeerId skypePeer() { return bus_->ownerOf(skype_.window); }
    // Status 0 from the owner of Skype's window is the one answer that attaches. The first test
    // shows statuses 1, 2, 3 and 0x8001 being reported without attaching.
    void attach() { ASSERT_TRUE(link_->onAttachMessage(attachAnswer(0, skype_.window, skypePeer()))); }

    // Discover broadcasts seen by a bystander program.
    int discoveries() {
        // bystanderMessages_ fills only after SetUpBystander, and only when time_.runPending
        // delivers posted messages. Without both, the count is 0.
        int count = 0;
        for (const auto& message : bystanderMessages_) count += message.id == bystanderDiscover_ ? 1 : 0;
        return count;
    }

    // Members are built in declaration order and destroyed in reverse. The clock and hub therefore
    // exist before every loop and bus that uses them, and link_ is torn down first.
    VirtualTime time_;
    InProcessBus hub_;
    FakeEventLoop loop_{time_};
    std::unique_ptr<platform::DesktopBus> bus_ = hub_.connect();
    WindowHandle own_ = bus_->publishWindow(loop_, {"Kolm", "Kolm"}, false);
    platform::MessageId attachId_ = bus_->registerMessage("SkypeControlAPIAttach");
    ScriptedSkype skype_{hub_, time_};
    FakeEventLoop bystanderLoop_{time_};
    // A third program on the hub. It serves both as a forger of Skype's messages and as a witness
    // of discovery broadcasts.
    std::unique_ptr<platform::DesktopBus> bystander_ = hub_.connect();
    platform::MessageId bystanderDiscover_ = bystander_->registerMessage("SkypeControlAPIDiscover");
    WindowHandle bystanderWindow_ = bystander_->publishWindow(bystanderLoop_, {"Other", "Other"}, false);
    std::vector<Message> bystanderMessages_;
    RecordingWindows windows_;
    std::unique_ptr<SkypeLink> link_;

    // The window's part: attach answers go to the link, each notification message takes one text.
    std::vector<std::string>& handNotificationsOver() {
        // Installs this program's window procedure. Attach messages go to the link, and each
        // notification message takes at most one queued text. Texts appear in handed_ only while
        // time_.runPending delivers those posts.
        loop_.setWindowProc([this](const Message& message) {
            if (message.id == attachId_) link_->onAttachMessage(message);
            if (message.id == wm::kSkypeNotification) {
                if (auto text = link_->takeNotification()) handed_.push_back(*text);
            }
            return 0;
        });
        return handed_;
    }
    std::vector<std::string> handed_;

    void SetUpBystander() {
        // Keeps every message that reaches the bystander's window, whatever its id.
        bystanderLoop_.setWindowProc([this](const Message& message) {
            bystanderMessages_.push_back(message);
            return 0;
        });
    }
};

TEST_F(SkypeLinkTest, AttachAnswersAreTakenOnlyFromTheOwnerOfTheNamedWindow) {
    const platform::PeerId someoneElse = bystander_->ownerOf(bystanderWindow_);
    EXPECT_FALSE(link_->onAttachMessage(attachAnswer(0, skype_.window, someoneElse)));
    EXPECT_FALSE(link_->attached());
    // Status 7 is not one the link knows, so even the real Skype gets no status back.
    EXPECT_FALSE(link_->onAttachMessage(attachAnswer(7, skype_.window, skypePeer())));

    const struct {
        std::int64_t value;
        SkypeAttachStatus status;
    } answers[] = {{1, SkypeAttachStatus::PendingAuthorization},
                   {2, SkypeAttachStatus::Refused},
                   {3, SkypeAttachStatus::NotAvailable},
                   {0x8001, SkypeAttachStatus::ApiAvailable}};
    // Each known status other than 0 is reported as its enum value but leaves the link detached.
    // The streamed value names the failing row.
    for (const auto& answer : answers) {
        EXPECT_EQ(link_->onAttachMessage(attachAnswer(answer.value, skype_.window, skypePeer())), answer.status);
        EXPECT_FALSE(link_->attached()) << answer.value;
    }

    attach();
    EXPECT_TRUE(link_->attached());
    EXPECT_EQ(windows_.apiWindow, skype_.window);
}

TEST_F(SkypeLinkTest, AnAttachAnswerOfAnyStatusNamingAWindowNotTheSendersIsForged) {
    const platform::PeerId bystander = bystander_->ownerOf(bystanderWindow_);
    struct Case {
        const char* what;
        WindowHandle named;
        platform::PeerId sender;
    };
    const Case forgeries[] = {
        {"Skype's window, from another program", skype_.window, bystander},
        {"Skype's window, from this program", skype_.window, bus_->ownerOf(own_)},
        {"Skype's window, posted here", skype_.window, 0},
        {"this program's window, from Skype", own_, skypePeer()},
        {"another program's window, from Skype", bystanderWindow_, skypePeer()},
        {"no window, from Skype", 0, skypePeer()},
    };
    // All six pairings break one rule: the sender must own the window it names, and that window
    // must be Skype's. Sender 0 and window 0 are refused too.
    for (const Case& c : forgeries) {
        // The status does not matter: even 0, which attaches when it is genuine, gives no result
        // here.
        for (const std::int64_t status : {0, 1, 2, 3, 0x8001}) {
            EXPECT_EQ(link_->onAttachMessage(attachAnswer(status, c.named, c.sender)), std::nullopt)
                << c.what << ", status " << status;
        }
    }
    EXPECT_FALSE(link_->attached());
    EXPECT_EQ(windows_.apiWindow, 0u);
}

// The command sent before attaching never arrives, and neither does the empty command. That is why
// exactly three payloads are expected.
TEST_F(SkypeLinkTest, CommandsTravelAsUtf8WithTheirTerminatingZero) {
    link_->sendSkypeCommand("GET CALL 12 STATUS");
    attach();
    link_->sendSkypeCommand("GET CALL 12 STATUS");
    link_->sendSkypeCommand("");
    link_->sendSkypeCommand("SET USER caf\xC3\xA9 X\xFF");
    link_->sendSkypeCommand("NAME \xFF", /*convert=*/false);
    ASSERT_EQ(skype_.received.size(), 3u);
    // 18 characters plus the terminating zero give 19 bytes.
    EXPECT_EQ(skype_.received[0], std::string("GET CALL 12 STATUS\0", 19));
    // With conversion on, the valid two-byte é passes unchanged and the invalid byte \xFF becomes
    // '?'. 16 characters plus the zero give 18 bytes.
    EXPECT_EQ(skype_.received[1], std::string("SET USER caf\xC3\xA9 X?\0", 18));
    // With convert false, the raw byte is sent as it is.
    EXPECT_EQ(skype_.received[2], std::string("NAME \xFF\0", 7));
}

TEST_F(SkypeLinkTest, ACommandLongerThanTheBufferIsRefusedWhole) {
    attach();
    link_->sendSkypeCommand("CALL " + std::string(250, '1'));  // 255 bytes: fits
    link_->sendSkypeCommand("CALL " + std::string(251, '1'));  // 256 bytes: would be cut
    ASSERT_EQ(skype_.received.size(), 1u);
    // The one payload that arrived is 256 bytes, so the limit counts the terminating zero. The
    // 257-byte command was not cut to fit; it was dropped entirely.
    EXPECT_EQ(skype_.received[0].size(), 256u);
}

TEST_F(SkypeLinkTest, AFailedSendProbesWithPingThenForgetsSkypeAndDiscoversAgain) {
    SetUpBystander();
    attach();
    // From here on, every data copy is refused. The command fails, and so does the PING probe the
    // link sends after it.
    skype_.answer = 0;
    link_->sendSkypeCommand("GET MUTE");
    ASSERT_EQ(skype_.received.size(), 2u);
    EXPECT_EQ(skype_.received[1], "PING");  // no terminating zero for the probe
    EXPECT_FALSE(link_->attached());
    EXPECT_EQ(windows_.forgotten, 1);
    // The new discovery is posted, not sent directly, so the bystander sees it only after pending
    // work runs.
    time_.runPending();
    EXPECT_EQ(discoveries(), 1);

    // The failed command is not repeated after the next attach.
    skype_.answer = 1;
    attach();
    link_->sendSkypeCommand("GET USERSTATUS");
    ASSERT_EQ(skype_.received.size(), 3u);
    EXPECT_EQ(skype_.received[2], std::string("GET USERSTATUS\0", 15));
}

TEST_F(SkypeLinkTest, ABusySkypeThatAnswersThePingStaysAttached) {
    attach();
    int copies = 0;
    // This replaces the recording handler, so received stays as it was. The first copy (the
    // command) is refused and the second (the probe) accepted. Two copies in all means the command
    // was not sent a second time.
    skype_.bus->setCopyDataHandler(skype_.window, [&](const platform::CopyData&) { return ++copies == 1 ? 0 : 1; });
    link_->sendSkypeCommand("GET MUTE");
    EXPECT_EQ(copies, 2);
    EXPECT_TRUE(link_->attached());
}

TEST_F(SkypeLinkTest, ASkypeThatExitedIsNoLongerAttachedAndGetsNothing) {
    attach();
    // Closing Skype's bus connection takes its peer off the hub. The link notices without any
    // send, and the later command goes nowhere.
    skype_.bus.reset();
    EXPECT_FALSE(link_->attached());
    link_->sendSkypeCommand("GET MUTE");
    EXPECT_TRUE(skype_.received.empty());
}

TEST_F(SkypeLinkTest, NoSkypeKeepsAwayFromSkypeEntirely) {
    SetUpBystander();
    // With commands suppressed, the link stays fully passive even though it is enabled.
    start({.linkEnabled = true, .commandsSuppressed = true, .dontPopUpSkype = false});
    const auto& handed = handNotificationsOver();
    // Skype's answers, even unasked, attach nothing and start no discovery.
    for (const std::int64_t status : {0, 0x8001}) {
        EXPECT_EQ(link_->onAttachMessage(attachAnswer(status, skype_.window, skypePeer())), std::nullopt) << status;
    }
    // The real Skype's posted answer and its data copy are ignored too. The data copy is still
    // answered 1, as a refused text always is.
    skype_.answerAttach(own_, 0);
    EXPECT_EQ(skype_.say(own_, "USERSTATUS ONLINE"), 1);
    link_->discover();
    link_->sendSkypeCommand("GET MUTE");
    link_->bringSkypeToFront();
    time_.runPending();
    EXPECT_FALSE(link_->attached());
    EXPECT_EQ(windows_.apiWindow, 0u);
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(discoveries(), 0);
    EXPECT_TRUE(skype_.received.empty());
}

TEST_F(SkypeLinkTest, WithTheLinkSwitchOffNothingIsDiscoveredOrSent) {
    SetUpBystander();
    // With the link switched off, an attach answer is still taken, since attach() asserts a
    // result. Discovery and sending stay off all the same.
    start({.linkEnabled = false, .commandsSuppressed = false, .dontPopUpSkype = false});
    link_->discover();
    attach();
    link_->sendSkypeCommand("GET MUTE");
    time_.runPending();
    EXPECT_EQ(discoveries(), 0);
    EXPECT_TRUE(skype_.received.empty());
}

TEST_F(SkypeLinkTest, NotificationsAreQueuedInOrderOnlyFromTheAttachedSkypeWindow) {
    const auto& handed = handNotificationsOver();
    const std::string forged("CALL 6 STATUS RINGING");
    // These copies carry no terminating zero and come from another peer's connection. The window
    // they claim to come from is chosen by the caller.
    const auto copyFrom = [&](platform::DesktopBus& bus, WindowHandle named) {
        return bus.copyData(named, own_, 0, {reinterpret_cast<const std::uint8_t*>(forged.data()), forged.size()},
                            platform::Milliseconds(1000));
    };
    // Refused, but answered 1: 0 would tell the sender that this program is gone.
    EXPECT_EQ(skype_.say(own_, "USERSTATUS ONLINE"), 1) << "not attached yet";
    attach();
    EXPECT_EQ(skype_.say(own_, "CALL 5 STATUS RINGING"), 1);
    // The bus lets a program claim another program's window as the source. The link refuses the
    // text but still answers 1.
    EXPECT_EQ(copyFrom(*bystander_, skype_.window), 1) << "a program naming Skype's window";
    EXPECT_EQ(copyFrom(*bystander_, bystanderWindow_), 1) << "another program's own window";
    EXPECT_EQ(skype_.say(own_, "MUTE OFF"), 1);

    // Accepted texts wait in the link's queue until their notification posts run. They come out in
    // arrival order, and forged or early texts are missing.
    time_.runPending();
    EXPECT_EQ(handed, (std::vector<std::string>{"CALL 5 STATUS RINGING", "MUTE OFF"}));
}

TEST_F(SkypeLinkTest, SkypesFirstLinesRightAfterItsAttachAnswerAreKeptInOrder) {
    // Skype talks at once after its answer, before the window has read the answer: the lines are
    // kept only when the answer came from Skype itself and said "attached".
    const std::vector<std::string> first = {"CONNSTATUS ONLINE", "CURRENTUSERHANDLE kolmuser", "USERSTATUS ONLINE"};
    const struct {
        const char* what;
        bool fromSkype;
        std::int64_t status;
        bool kept;
    } cases[] = {
        {"attached", true, 0, true},
        {"pending authorisation", true, 1, false},
        {"API available", true, 0x8001, false},
        {"another program naming Skype's window", false, 0, false},
    };
    // Each case builds a fresh link and clears handed_. handNotificationsOver then reinstalls the
    // procedure so that it reaches the new link_.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start({});
        handed_.clear();
        const auto& handed = handNotificationsOver();
        if (c.fromSkype) {
            skype_.answerAttach(own_, c.status);
        } else {
            // An attach message that names Skype's window but is posted by the bystander.
            bystander_->post(own_, bystander_->registerMessage("SkypeControlAPIAttach"), skype_.window, c.status);
        }
        // Data copies are delivered at once, while the posted answer waits for runPending. The
        // link therefore has to hold these lines before it has read any answer.
        for (const auto& line : first) EXPECT_EQ(skype_.say(own_, line), 1) << line;
        time_.runPending();
        EXPECT_EQ(link_->attached(), c.kept);
        EXPECT_EQ(handed, c.kept ? first : std::vector<std::string>{});
        // Once attached, later lines follow the first ones.
        if (c.kept) {
            skype_.say(own_, "MUTE OFF");
            time_.runPending();
            EXPECT_EQ(handed.back(), "MUTE OFF");
        }
    }
}

TEST_F(SkypeLinkTest, TheQueueIsBoundedInBytesAndTheTraceSaysWhatWasDropped) {
    std::ostringstream out;
    // The trace is enabled and writes into out, so the test can read what was logged.
    const shared::Trace trace("middleware", true, out);
    link_->setTrace(trace);
    attach();
    // Each text is as long as a data copy can carry (with its terminating zero).
    const std::size_t longest = platform::kMaxCopyDataBytes - 1;
    // How many maximal texts fit in the byte bound, rounded down. If the bound held two and a half
    // texts, fitting would be 2 and the tail would stay unused.
    const std::size_t fitting = SkypeLink::kMaxQueuedNotificationBytes / longest;
    ASSERT_GE(fitting, 2u);
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < fitting; ++i) {
        kept.emplace_back(longest, static_cast<char>('a' + i));
        ASSERT_EQ(skype_.say(own_, kept.back()), 1);
    }
    // Over the bound: refused whole (answered 1), not cut and not put out of order.
    EXPECT_EQ(skype_.say(own_, "MUTE OFF"), 1);
    EXPECT_EQ(skype_.say(own_, std::string(longest, 'z')), 1);
    // Dropping writes nothing at the moment it happens. The count is reported only once the window
    // takes texts again.
    EXPECT_EQ(out.str(), "");

    const auto& handed = handNotificationsOver();
    time_.runPending();
    EXPECT_EQ(handed, kept);
    // The two dropped texts are "MUTE OFF" and the long run of z.
    EXPECT_NE(out.str().find("dropped 2 of Skype's notifications"), std::string::npos) << out.str();

    // Room again once the window took the texts.
    EXPECT_EQ(skype_.say(own_, "MUTE ON"), 1);
    time_.runPending();
    ASSERT_EQ(handed.size(), kept.size() + 1);
    EXPECT_EQ(handed.back(), "MUTE ON");
}

TEST_F(SkypeLinkTest, BringingSkypeToFrontSendsFocusAndWaitsHalfASecond) {
    attach();
    // The half-second wait runs on the virtual clock, so the test measures it exactly and never
    // sleeps.
    const auto start = loop_.now();
    EXPECT_TRUE(link_->bringSkypeToFront());
    EXPECT_EQ(loop_.now() - start, platform::Milliseconds(500));
    ASSERT_EQ(skype_.received.size(), 1u);
    EXPECT_EQ(skype_.received[0], std::string("FOCUS\0", 6));

    // When the main window is already in front, or missing, the call returns false and sends no
    // FOCUS.
    windows_.inFront = true;
    EXPECT_FALSE(link_->bringSkypeToFront());
    windows_.mainExists = false;
    EXPECT_FALSE(link_->bringSkypeToFront());
    EXPECT_EQ(skype_.received.size(), 1u);
}

TEST_F(SkypeLinkTest, WithDontPopUpSkypeFocusIsNeverSent) {
    start({.linkEnabled = true, .commandsSuppressed = false, .dontPopUpSkype = true});
    attach();
    // With this option the call still reports true, but FOCUS is never sent.
    EXPECT_TRUE(link_->bringSkypeToFront());
    EXPECT_TRUE(skype_.received.empty());
}

TEST_F(SkypeLinkTest, DiscoverReachesEveryWindowWithTheOwnHandle) {
    SetUpBystander();
    // Discovery is a broadcast, so a window unrelated to Skype receives it too. Its window
    // parameter carries this program's window, so Skype knows where to answer.
    link_->discover();
    time_.runPending();
    ASSERT_EQ(discoveries(), 1);
    EXPECT_EQ(bystanderMessages_[0].wParam, own_);
}

}  // namespace
}  // namespace kolm::middleware
