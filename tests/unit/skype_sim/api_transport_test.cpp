// Skype's end of the desktop API over the in-process bus, with a fake client program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"
#include "sim/skype/skype_simulator.h"

namespace kolm::sim::skype {
namespace {

using namespace kolm::platform;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A client program: one window that collects attach answers and the texts Skype copies to it.
struct Client {
    // The client gets its own event loop on the shared virtual time and its own hub connection, so
    // everything it sends passes through the hub the way another program's would. The window
    // procedure keeps only messages whose id equals the registered attach id. Each entry in
    // answers therefore pairs the wParam with the lParam of one attach message, and the tests
    // expect these to be Skype's API window and the result code.
    explicit Client(fake::InProcessBus& hub, fake::VirtualTime& time) : loop(time), bus(hub.connect()) {
        discover = bus->registerMessage("SkypeControlAPIDiscover");
        attach = bus->registerMessage("SkypeControlAPIAttach");
        loop.setWindowProc([this](const Message& message) {
            if (message.id == attach) answers.push_back({message.wParam, message.lParam});
            return std::int64_t{0};
        });
        window = bus->publishWindow(loop, {"ClientClass", "Client"}, false);
        // Every copied text is kept byte for byte, including the terminating zero, which is why
        // the tests compare against Z(...); the handler returns 1 for each copy.
        bus->setCopyDataHandler(window, [this](const CopyData& copy) {
            received.emplace_back(copy.bytes.begin(), copy.bytes.end());
            return std::int64_t{1};
        });
    }
    // Broadcasts the discovery with the client's own window as wParam and a 60 ms time-out. Skype
    // answers with an attach message on that window, but only after the test runs the pending work
    // on virtual time.
    void discoverSkype() { bus->broadcast(discover, window, 0, Milliseconds(60)); }
    std::optional<std::int64_t> command(WindowHandle skype, std::string text, bool withZero = true) {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        if (withZero) bytes.push_back(0);
        return bus->copyData(window, skype, 0, bytes, Milliseconds(1000));
    }

    fake::FakeEventLoop loop;
    std::unique_ptr<DesktopBus> bus;
    MessageId discover = 0;
    MessageId attach = 0;
    WindowHandle window = 0;
    // One entry per attach message received, in arrival order; the tests clear it before each
    // discovery they check.
    std::vector<std::pair<WParam, LParam>> answers;
    std::vector<std::string> received;  // with the terminating zero
};

class TransportTest : public ::testing::Test {
protected:
    // The members are built in declaration order, not in this list's order. time_ and hub_ are
    // declared before the loops, the buses and client_ that take them; moving them below those
    // members would hand unbuilt objects to those constructors.
    TransportTest() : skypeLoop_(time_), skypeBus_(hub_.connect()), client_(hub_, time_) {}

    // The simulator signs in as "kolmuser" and answers discoveries with the given result.
    // ASSERT_TRUE inside a void helper only leaves the helper; the test itself goes on.
    void startSimulator(AttachResult result, SkypeSimulator::Io io = {}) {
        simulator_ = std::make_unique<SkypeSimulator>(skypeLoop_, *skypeBus_,
                                                      SkypeSimulator::Settings{"kolmuser", result}, std::move(io));
        ASSERT_TRUE(simulator_->start());
    }
    // Empties client_.received while returning it, so each check sees only the texts that arrived
    // since the last take.
    std::vector<std::string> takeReceived() { return std::exchange(client_.received, {}); }
    // Valid only after startSimulator has created simulator_.
    WindowHandle skypeWindow() const { return simulator_->transport().apiWindow(); }

    fake::VirtualTime time_;
    fake::InProcessBus hub_;
    fake::FakeEventLoop skypeLoop_;
    std::unique_ptr<DesktopBus> skypeBus_;
    Client client_;
    std::unique_ptr<SkypeSimulator> simulator_;
};

// Appends one zero byte; for example, Z("PONG") is five bytes long and equals what the copy
// handler stores for the reply PONG.
std::string Z(const std::string& text) { return text + std::string(1, '\0'); }

TEST_F(TransportTest, AnnouncesTheApiAndAnswersDiscoveryWithTheConfiguredResult) {
    const AttachResult results[] = {AttachResult::Success, AttachResult::PendingAuthorization,
                                    AttachResult::Refused, AttachResult::NotAvailable};
    // Starting alone already sends the client an attach message: no discovery has been broadcast
    // before runPending.
    startSimulator(AttachResult::Success);
    time_.runPending();
    ASSERT_THAT(client_.answers, ElementsAre(std::make_pair(WParam{skypeWindow()}, LParam{0x8001})));
    for (const AttachResult result : results) {
        client_.answers.clear();
        // detach clears the attached client, so each result is tried on a client that is not
        // attached.
        simulator_->transport().detach();
        simulator_->transport().setAttachResult(result);
        client_.discoverSkype();
        time_.runPending();
        // The answer's lParam is expected to be the numeric value of the AttachResult itself;
        // streaming value names the failing case.
        const auto value = static_cast<LParam>(result);
        EXPECT_THAT(client_.answers, ElementsAre(std::make_pair(WParam{skypeWindow()}, value)));
        const bool attached = result == AttachResult::Success;
        EXPECT_EQ(simulator_->transport().client(), attached ? client_.window : 0) << value;
        // Only an attached client's commands are taken.
        EXPECT_EQ(client_.command(skypeWindow(), "PING"), attached ? 1 : 0) << value;
    }
}

TEST_F(TransportTest, FocusAndMinimizeMoveSkypesMainWindow) {
    std::vector<bool> requests;
    SkypeSimulator::Io io;
    io.mainWindowRequest = [&requests](bool front) { requests.push_back(front); };
    startSimulator(AttachResult::Success, std::move(io));
    client_.discoverSkype();
    // Advancing by the greeting delay lets the attach answer and the greeting go through before
    // the commands are sent.
    time_.advance(SkypeSimulator::kGreetingDelay);
    // Tagged or not, in any case; other commands leave the window alone.
    for (const char* command : {"FOCUS", "#7 minimize", "PING", "Focus", "FOCUSED"}) client_.command(skypeWindow(), command);
    time_.runPending();
    // Of the five commands, FOCUS and Focus ask for the front (true) and "#7 minimize" asks to
    // minimize (false). PING and FOCUSED ask for nothing, which gives true, false, true.
    EXPECT_THAT(requests, ElementsAre(true, false, true));
    // The reply keeps the "#7" tag and upper-cases the verb.
    EXPECT_THAT(takeReceived(), Contains(Z("#7 MINIMIZE")));
}

TEST_F(TransportTest, AttachedClientIsGreetedAndGetsRepliesAsZeroTerminatedCopies) {
    startSimulator(AttachResult::Success);
    client_.discoverSkype();
    // runPending delivers only what is due now: the attach answer, not the greeting.
    time_.runPending();
    // The greeting waits until the client has had time to read the attach answer.
    EXPECT_THAT(client_.received, IsEmpty());
    // After exactly the greeting delay, the three greeting lines arrive in this order.
    time_.advance(SkypeSimulator::kGreetingDelay);
    EXPECT_THAT(takeReceived(), ElementsAre(Z("CONNSTATUS ONLINE"), Z("CURRENTUSERHANDLE kolmuser"),
                                            Z("USERSTATUS ONLINE")));
    // The copy is accepted at once with 1, but the reply is queued.
    EXPECT_EQ(client_.command(skypeWindow(), "GET USERSTATUS"), 1);
    // The reply waits for the simulator's loop, never the copy handler.
    EXPECT_THAT(client_.received, IsEmpty());
    time_.runPending();
    EXPECT_THAT(takeReceived(), ElementsAre(Z("USERSTATUS ONLINE")));
    // The link's probe comes without the terminating zero.
    client_.command(skypeWindow(), "PING", false);
    time_.runPending();
    EXPECT_THAT(takeReceived(), ElementsAre(Z("PONG")));
}

TEST_F(TransportTest, RefusesForgedSendersAndForgetsAVanishedClient) {
    startSimulator(AttachResult::Success);
    client_.discoverSkype();
    time_.runPending();
    takeReceived();
    // Another program naming the client's window is not the client.
    fake::FakeEventLoop strangerLoop(time_);
    std::unique_ptr<DesktopBus> stranger = hub_.connect();
    const std::string text = "GET USERSTATUS";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The stranger passes the client's window as the sender, and the copy is answered with 0: the
    // simulator goes by the connection that sent it, not by the window it names.
    EXPECT_EQ(stranger->copyData(client_.window, skypeWindow(), 0, bytes, Milliseconds(100)), 0);
    // A discovery naming somebody else's window is not answered.
    const MessageId discover = stranger->registerMessage("SkypeControlAPIDiscover");
    client_.answers.clear();
    // The discovery names the client's window, but no attach answer reaches the client.
    stranger->broadcast(discover, client_.window, 0, Milliseconds(60));
    time_.runPending();
    EXPECT_THAT(client_.answers, IsEmpty());

    // With the client's window withdrawn, the ring's notifications find no client. The transport
    // forgets the client, and the transcript keeps the ringing line marked as not delivered.
    client_.bus->withdrawWindow(client_.window);
    EXPECT_EQ(simulator_->runLine("ring alice"), "");
    EXPECT_EQ(simulator_->transport().client(), 0u);
    const auto& entries = simulator_->transcript().entries();
    // Looks up the first transcript entry that carries the ringing status.
    const auto ringing = std::find_if(entries.begin(), entries.end(), [](const TranscriptEntry& entry) {
        return entry.text.find("STATUS RINGING") != std::string::npos;
    });
    ASSERT_NE(ringing, entries.end());
    EXPECT_FALSE(ringing->delivered);
    EXPECT_THAT(FormatTranscriptLine(*ringing), ::testing::EndsWith("(no client)"));
}

TEST_F(TransportTest, LogoutDetachesAndLoginAnnouncesTheApiAgain) {
    startSimulator(AttachResult::Success);
    client_.discoverSkype();
    time_.runPending();
    takeReceived();
    // Logout sends the two LOGGEDOUT notifications in this order to the attached client and then
    // detaches it.
    EXPECT_EQ(simulator_->runLine("logout"), "");
    EXPECT_THAT(takeReceived(), ElementsAre(Z("USERSTATUS LOGGEDOUT"), Z("CONNSTATUS LOGGEDOUT")));
    EXPECT_EQ(simulator_->transport().client(), 0u);
    client_.answers.clear();
    client_.discoverSkype();
    time_.runPending();
    // While logged out, a discovery is still answered, but with 3 and not with the result that
    // 0x8001 follows on start.
    EXPECT_THAT(client_.answers, ElementsAre(std::make_pair(WParam{skypeWindow()}, LParam{3})));

    client_.answers.clear();
    // Logging in announces the API again: the client gets 0x8001 without a discovery. After a new
    // discovery, the greeting names the new handle.
    EXPECT_EQ(simulator_->runLine("login second.user"), "");
    time_.runPending();
    EXPECT_THAT(client_.answers, ElementsAre(std::make_pair(WParam{skypeWindow()}, LParam{0x8001})));
    client_.discoverSkype();
    time_.advance(SkypeSimulator::kGreetingDelay);
    EXPECT_THAT(takeReceived(), Contains(Z("CURRENTUSERHANDLE second.user")));
}

}  // namespace
}  // namespace kolm::sim::skype
