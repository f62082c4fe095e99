/*
 * Exercises ManagerLink, the middleware's side of the link to manager programs: client discovery,
 * attach replies, change-code notices in both directions, goodbyes, and starting the manager
 * program with its tag line. The fixture builds a virtual-time event loop, a settings file in a
 * folder named after the running test, a bus wrapper that records where posts go, and one
 * recording object that serves as both the requests sink and the host. Its window procedure routes
 * discover, changing and timer messages to the link. Each Client is another program with its own
 * loop and bus connection. Helpers post and then run all pending work, so every check after them
 * sees settled state.
 */
#include "core/manager_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"
#include "fake/recording_system_services.h"
#include "shared/profile_files.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {
namespace {

namespace ini = shared::ini;
using platform::Message;
using platform::WindowHandle;
using platform::fake::FakeEventLoop;
using platform::fake::InProcessBus;
using platform::fake::RecordingSystemServices;
using platform::fake::VirtualTime;
using shared::ChangeCode;

// The kind names which method was called, and the code is stored as an int. The defaulted == lets
// a whole vector of requests be compared at once.
struct RecordedRequest {
    std::string kind;
    int code = 0;
    platform::LParam argument = 0;
    bool operator==(const RecordedRequest&) const = default;
};

// The fixture passes this one object as both ManagerRequests and ManagerHost. reload, brightness
// and voice record a fixed code for their method. driver, skype and phone record the code they
// were given, so a test can see both where a code went and which code it was.
class RecordingManagerSide final : public ManagerRequests, public ManagerHost {
public:
    void reloadSettings() override { record("reload", ChangeCode::kSettingsChanged, 0); }
    void displayBrightnessChanged() override { record("brightness", ChangeCode::kDisplayBrightnessChanged, 0); }
    void voiceEffectChanged() override { record("voice", ChangeCode::kVoiceEffectChanged, 0); }
    void driverPropertyChanged(ChangeCode code) override { record("driver", code, 0); }
    void skypeRequest(ChangeCode code, platform::LParam argument) override { record("skype", code, argument); }
    void phoneRequest(ChangeCode code, platform::LParam argument) override { record("phone", code, argument); }
    // launchFacts hands back whatever the test stored in facts, which is how tests control the
    // tags built for a manager start.
    ManagerLaunchFacts launchFacts() override { return facts; }
    // Call-history queries are only counted, so a test can check that a manager start asked for
    // one.
    void startCallHistoryQuery() override { ++historyQueries; }

    std::vector<RecordedRequest> requests;
    ManagerLaunchFacts facts;
    int historyQueries = 0;

private:
    void record(std::string kind, ChangeCode code, platform::LParam argument) {
        requests.push_back({std::move(kind), static_cast<int>(code), argument});
    }
};

// The middleware's bus connection, keeping the windows it posted to in order (the fake loops of
// several programs run in their own order, not in the order of the posts).
class PostRecordingBus final : public platform::DesktopBus {
public:
    explicit PostRecordingBus(std::unique_ptr<platform::DesktopBus> inner) : inner_(std::move(inner)) {}
    platform::MessageId registerMessage(std::string_view name) override { return inner_->registerMessage(name); }
    WindowHandle publishWindow(platform::EventLoop& loop, const platform::WindowIdentity& identity,
                               bool exclusive) override {
        return inner_->publishWindow(loop, identity, exclusive);
    }
    void withdrawWindow(WindowHandle window) override { inner_->withdrawWindow(window); }
    void setCopyDataHandler(WindowHandle window, platform::CopyDataHandler handler) override {
        inner_->setCopyDataHandler(window, std::move(handler));
    }
    void admitFromOtherPrograms(WindowHandle window, platform::MessageId id) override {
        inner_->admitFromOtherPrograms(window, id);
    }
    void watchArrivals(WindowHandle window, platform::MessageId id, platform::ArrivalWatcher watcher) override {
        inner_->watchArrivals(window, id, std::move(watcher));
    }
    WindowHandle findWindow(const platform::WindowIdentity& identity) override { return inner_->findWindow(identity); }
    bool isWindow(WindowHandle window) override { return inner_->isWindow(window); }
    bool broadcast(platform::MessageId id, platform::WParam w, platform::LParam l, platform::Milliseconds t) override {
        return inner_->broadcast(id, w, l, t);
    }
    bool post(WindowHandle to, platform::MessageId id, platform::WParam w, platform::LParam l) override {
        // The target is recorded before forwarding, so postedTo shows the order of the
        // middleware's post calls even when the inner bus refuses a post.
        postedTo.push_back(to);
        return inner_->post(to, id, w, l);
    }
    std::optional<std::int64_t> copyData(WindowHandle from, WindowHandle to, std::uint64_t tag,
                                         std::span<const std::uint8_t> bytes, platform::Milliseconds t) override {
        return inner_->copyData(from, to, tag, bytes, t);
    }
    platform::PeerId ownerOf(WindowHandle window) override { return inner_->ownerOf(window); }

    // Tests clear this between steps and compare it against the expected order of target windows.
    std::vector<WindowHandle> postedTo;

private:
    std::unique_ptr<platform::DesktopBus> inner_;
};

// Another program of the session with one window that keeps what it receives.
struct Client {
    // The client registers the same message names as the middleware, so its ids match the ones the
    // middleware's handlers compare against. Its window is published non-exclusive, and the window
    // procedure stores every message it receives.
    Client(VirtualTime& time, InProcessBus& hub, const std::string& title) : loop(time), bus(hub.connect()) {
        discover = bus->registerMessage(shared::message::kDiscover);
        attach = bus->registerMessage(shared::message::kAttach);
        changing = bus->registerMessage(shared::message::kChanging);
        window = bus->publishWindow(loop, {"client", title}, false);
        loop.setWindowProc([this](const Message& m) {
            received.push_back(m);
            return 0;
        });
    }
    // Returns the stored messages with the given id, in the order they arrived.
    std::vector<Message> receivedOf(platform::MessageId id) const {
        std::vector<Message> out;
        std::copy_if(received.begin(), received.end(), std::back_inserter(out),
                     [id](const Message& m) { return m.id == id; });
        return out;
    }
    FakeEventLoop loop;
    std::unique_ptr<platform::DesktopBus> bus;
    platform::MessageId discover = 0, attach = 0, changing = 0;
    WindowHandle window = 0;
    std::vector<Message> received;
};

class ManagerLinkTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so folder_ exists before settings_. The comma
    // expression creates the directory before SettingsFile receives the path. Naming the folder
    // after the current test keeps each test's files apart.
    ManagerLinkTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("kolm-manager-link-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          loop_(time_),
          settings_(loop_, (std::filesystem::create_directories(folder_), folder_)),
          bus_(std::make_unique<PostRecordingBus>(hub_.connect())),
          link_(loop_, *bus_, settings_, system_, side_, side_, Trace()) {
        // The endpoint is filled with the window and the attach and changing ids before start()
        // receives it. Tests that change modelFlag later call start() again with the updated
        // endpoint.
        endpoint_.window = bus_->publishWindow(loop_, {"middleware", "test"}, true);
        endpoint_.attach = bus_->registerMessage(shared::message::kAttach);
        endpoint_.changing = bus_->registerMessage(shared::message::kChanging);
        discoverId_ = bus_->registerMessage(shared::message::kDiscover);
        link_.start(endpoint_);
        // Every timer message goes both to the link and to the settings file, with the timer id
        // taken from wParam. This lets the goodbye recheck and the settings commit delay both run
        // on virtual time.
        loop_.setWindowProc([this](const Message& m) {
            if (m.id == discoverId_) link_.onDiscover(m);
            if (m.id == endpoint_.changing) link_.onChanging(m);
            if (m.id == platform::msg::kTimer) link_.onTimer(static_cast<std::uint32_t>(m.wParam));
            if (m.id == platform::msg::kTimer) settings_.onTimer(static_cast<std::uint32_t>(m.wParam));
            return 0;
        });
    }
    // Deletes the per-test folder, including any manager program file a test installed.
    ~ManagerLinkTest() override { std::filesystem::remove_all(folder_); }

    // The client posts discover with wParam set to the window it claims as its own (its real one
    // unless named is given) and lParam set to the kind. runPending then delivers both the
    // discovery and the middleware's attach reply.
    void discover(Client& client, platform::LParam kind = 0, WindowHandle named = 0) {
        client.bus->post(endpoint_.window, client.discover, named != 0 ? named : client.window, kind);
        time_.runPending();
    }
    // A notice from a client carries the change code in wParam and its argument in lParam, the
    // same layout onChanging reads.
    void ring(Client& client, ChangeCode code, platform::LParam argument = 0) {
        client.bus->post(endpoint_.window, client.changing, static_cast<platform::WParam>(code), argument);
        time_.runPending();
    }
    void notify(ChangeCode code) {
        link_.NotifyManager(code);
        time_.runPending();
    }
    // Places a file with the manager program's name in the folder. OpenManager reports false until
    // this file exists.
    void installManagerProgram() { std::ofstream(folder_ / "KolmVMail") << "program"; }
    std::string hasVoicemail() {
        return shared::ProfileFiles().readText(settings_.path(), ini::section::kVm, ini::key::kHasVoicemail, "<none>");
    }

    std::filesystem::path folder_;
    VirtualTime time_;
    InProcessBus hub_;
    FakeEventLoop loop_;
    SettingsFile settings_;
    std::unique_ptr<PostRecordingBus> bus_;
    RecordingSystemServices system_;
    RecordingManagerSide side_;
    ManagerLink link_;
    ManagerLink::Endpoint endpoint_;
    platform::MessageId discoverId_ = 0;
};

// The second discovery from the same window leaves the client list at one entry. It still produces
// a second attach, and its manager kind makes this window the manager window.
TEST_F(ManagerLinkTest, DiscoveringTwiceAddsOnceAndAttachesTwice) {
    Client client(time_, hub_, "a");
    discover(client);
    discover(client, shared::kManagerClientKind);
    EXPECT_EQ(link_.clients(), std::vector<WindowHandle>{client.window});
    EXPECT_EQ(link_.managerWindow(), client.window);
    const auto attaches = client.receivedOf(client.attach);
    ASSERT_EQ(attaches.size(), 2u);
    for (const Message& m : attaches) EXPECT_EQ(m.wParam, endpoint_.window);
}

// The first discovery names a window that belongs to a different program, and the second names a
// handle no window has. Neither adds a client, and the named victim receives no attach.
TEST_F(ManagerLinkTest, DiscoverNamingAnotherProgramsWindowIsIgnored) {
    Client victim(time_, hub_, "victim");
    Client forger(time_, hub_, "forger");
    discover(forger, shared::kManagerClientKind, victim.window);
    discover(forger, 0, 0xDEAD);  // no window at all
    EXPECT_TRUE(link_.clients().empty());
    EXPECT_EQ(link_.managerWindow(), 0u);
    EXPECT_TRUE(victim.received.empty());
}

// Attaches go out in discovery order, but notices go newest client first. A client whose program
// has left gets no post and is dropped from clients(), which stays oldest first.
TEST_F(ManagerLinkTest, NoticesGoNewestFirstAndDeadClientsAreDropped) {
    notify(ChangeCode::kMuteChanged);
    EXPECT_TRUE(bus_->postedTo.empty());  // an empty list posts nothing

    Client first(time_, hub_, "first");
    auto second = std::make_unique<Client>(time_, hub_, "second");
    Client third(time_, hub_, "third");
    for (Client* c : {&first, second.get(), &third}) discover(*c);
    EXPECT_EQ(bus_->postedTo, (std::vector<WindowHandle>{first.window, second->window, third.window}));  // attaches

    bus_->postedTo.clear();
    notify(ChangeCode::kMuteChanged);
    EXPECT_EQ(bus_->postedTo, (std::vector<WindowHandle>{third.window, second->window, first.window}));
    EXPECT_EQ(second->receivedOf(second->changing).size(), 1u);

    second.reset();  // that program ended
    bus_->postedTo.clear();
    notify(ChangeCode::kMuteChanged);
    EXPECT_EQ(bus_->postedTo, (std::vector<WindowHandle>{third.window, first.window}));
    EXPECT_EQ(link_.clients(), (std::vector<WindowHandle>{first.window, third.window}));
}

TEST_F(ManagerLinkTest, ANoticeWaitsForTheSettingsWritesBeforeIt) {
    // With the link's ringer as the settings file's notice sink, a notice is held back until the
    // batched writes before it are committed.
    settings_.setNoticeSink(&link_.ringer());
    Client manager(time_, hub_, "manager");
    discover(manager);
    std::vector<std::string> muteAtNotice;
    manager.loop.setWindowProc([&](const Message& m) {
        if (m.id == manager.changing) {
            muteAtNotice.push_back(
                shared::ProfileFiles().readText(settings_.path(), ini::section::kSkypeInfo, ini::key::kMute, "<none>"));
        }
        return 0;
    });

    // The mute write sits in the pending batch, so the notice below has to wait for the commit
    // delay.
    settings_.batch().write(ini::section::kSkypeInfo, ini::key::kMute, "1");
    link_.notifyManager(ChangeCode::kMuteChanged);
    time_.runPending();
    EXPECT_TRUE(muteAtNotice.empty()) << "rung before the write it announces is in the file";
    time_.advance(SettingsMirror::kMaxCommitDelay);
    EXPECT_EQ(muteAtNotice, std::vector<std::string>{"1"});

    link_.notifyManager(ChangeCode::kMuteChanged);  // nothing pending: at once
    time_.runPending();
    EXPECT_EQ(muteAtNotice.size(), 2u);
    // settings_ is declared before link_, so it outlives the link. Clearing the sink stops it from
    // holding a pointer into the destroyed link.
    settings_.setNoticeSink(nullptr);
}

TEST_F(ManagerLinkTest, ClosingClientIsRemovedOnlyByItsOwnProgram) {
    Client manager(time_, hub_, "manager");
    Client other(time_, hub_, "other");
    discover(manager, shared::kManagerClientKind);
    discover(other);
    // The other program names the manager's window in its goodbye. The window is not its own, so
    // both clients stay.
    ring(other, ChangeCode::kClientClosing, static_cast<platform::LParam>(manager.window));
    EXPECT_EQ(link_.clients().size(), 2u);
    ring(manager, ChangeCode::kClientClosing, static_cast<platform::LParam>(manager.window));
    EXPECT_EQ(link_.clients(), std::vector<WindowHandle>{other.window});
    EXPECT_EQ(link_.managerWindow(), 0u);
}

TEST_F(ManagerLinkTest, AGoodbyeReadAfterItsProgramLeftTheBusStillRemovesTheClient) {
    auto manager = std::make_unique<Client>(time_, hub_, "manager");
    discover(*manager, shared::kManagerClientKind);
    // The goodbye is queued on the bus before the manager's program disconnects, and it is only
    // read after that.
    manager->bus->post(endpoint_.window, manager->changing, static_cast<platform::WParam>(ChangeCode::kClientClosing),
                       static_cast<platform::LParam>(manager->window));
    manager.reset();  // the manager ends before the middleware reads its goodbye
    time_.runPending();
    EXPECT_TRUE(link_.clients().empty());
    EXPECT_EQ(link_.managerWindow(), 0u);
}

TEST_F(ManagerLinkTest, AGoodbyeThatCannotBeCheckedYetCountsOnceItsWindowIsGoneAndOnlyThen) {
    // Over a real bus a program that says goodbye and ends may be gone before its window is seen to
    // go: its goodbye arrives from no program that owns a client. It is looked at again a while.
    auto manager = std::make_unique<Client>(time_, hub_, "manager");
    discover(*manager, shared::kManagerClientKind);
    Client stranger(time_, hub_, "stranger");
    // The sender owns no client, so this goodbye cannot be checked against the window's owner. The
    // link keeps the client and looks again later on its recheck timer.
    ring(stranger, ChangeCode::kClientClosing, static_cast<platform::LParam>(manager->window));
    ASSERT_EQ(link_.clients(), std::vector<WindowHandle>{manager->window}) << "not on an unchecked word";
    manager.reset();
    // By 300 virtual ms a recheck has found the manager's window gone and removed the client.
    time_.advance(platform::Milliseconds(300));
    EXPECT_TRUE(link_.clients().empty());

    // A goodbye forged for a window that stays is forgotten after the last look.
    Client staying(time_, hub_, "staying");
    discover(staying, shared::kManagerClientKind);
    ring(stranger, ChangeCode::kClientClosing, static_cast<platform::LParam>(staying.window));
    // After 5000 ms the staying window is still there, so the forged goodbye is dropped and the
    // recheck timer is no longer armed.
    time_.advance(platform::Milliseconds(5000));
    EXPECT_EQ(link_.clients(), std::vector<WindowHandle>{staying.window});
    EXPECT_FALSE(loop_.timerActive(link_timer::kGoodbyeRecheck));
}

TEST_F(ManagerLinkTest, NoticesAreTakenOnlyFromAProgramThatOwnsAClient) {
    Client manager(time_, hub_, "manager");
    discover(manager, shared::kManagerClientKind);
    Client stranger(time_, hub_, "stranger");  // never discovered the middleware
    Client forger(time_, hub_, "forger");       // names the manager's window as its own
    // The forged discovery is not run here. The runPending inside the next discover handles it,
    // and the link ignores it because the window belongs to another program.
    forger.bus->post(endpoint_.window, forger.discover, manager.window, 0);
    Client leaver(time_, hub_, "leaver");
    discover(leaver);
    ring(leaver, ChangeCode::kClientClosing, static_cast<platform::LParam>(leaver.window));
    ASSERT_EQ(link_.clients(), std::vector<WindowHandle>{manager.window});

    struct Case {
        const char* what;
        Client* from;
        bool taken;
    };
    const Case cases[] = {
        {"a program that never discovered", &stranger, false},
        {"a program that named another's window", &forger, false},
        {"a program whose window left", &leaver, false},
        {"the program of a client", &manager, true},
    };
    // Each source rings three codes that would each produce one request. So the count is 3 when
    // the sender owns a client and 0 otherwise.
    for (const Case& c : cases) {
        side_.requests.clear();
        ring(*c.from, ChangeCode::kFinishAllCalls);
        ring(*c.from, ChangeCode::kAnswerCall, 101);
        ring(*c.from, ChangeCode::kSettingsChanged);
        EXPECT_EQ(side_.requests.size(), c.taken ? 3u : 0u) << c.what;
    }
}

TEST_F(ManagerLinkTest, ChangeCodesReachTheirOwnerAndSettingsReloadIsEchoedWithTheModelFlag) {
    Client client(time_, hub_, "manager");
    discover(client);
    const struct {
        ChangeCode code;
        platform::LParam argument;
        RecordedRequest expected;
    } cases[] = {
        {ChangeCode::kDisplayBrightnessChanged, 0, {"brightness", 1832, 0}},
        {ChangeCode::kVoiceEffectChanged, 0, {"voice", 1845, 0}},
        {ChangeCode::kMicArrayChanged, 0, {"driver", 1863, 0}},
        {ChangeCode::kAnswerCall, 42, {"skype", 1840, 42}},
        {ChangeCode::kLineDialMode, 1, {"phone", 1848, 1}},
    };
    // Each table row expects exactly one request. For brightness and voice the expected code is
    // the fixed one their method records. For the other rows it is the code that was rung.
    for (const auto& c : cases) {
        side_.requests.clear();
        ring(client, c.code, c.argument);
        EXPECT_EQ(side_.requests, std::vector<RecordedRequest>{c.expected}) << static_cast<int>(c.code);
    }
    side_.requests.clear();
    // The call-history notice and the raw code posted next are accepted from a client but produce
    // no request.
    ring(client, ChangeCode::kCallHistoryChanged);  // the middleware's own notice asks for nothing
    client.bus->post(endpoint_.window, client.changing, 1853, 0);
    time_.runPending();
    EXPECT_TRUE(side_.requests.empty());

    // Calling start() again with the new modelFlag, and then discovering again, sets up the link
    // for each flag value. A settings-changed notice is sent back to the client only when the flag
    // is set.
    for (const bool modelFlag : {false, true}) {
        endpoint_.modelFlag = modelFlag;
        link_.start(endpoint_);
        discover(client);
        client.received.clear();
        ring(client, ChangeCode::kSettingsChanged);
        EXPECT_EQ(client.receivedOf(client.changing).size(), modelFlag ? 1u : 0u);
    }
}

TEST(ManagerTagsTest, TaIsAlwaysThereAndTwiceForType130) {
    // Each search starts one character after the last match, so every occurrence of the tag is
    // counted.
    const auto countTa = [](const std::string& tags) {
        int n = 0;
        for (auto at = tags.find("#WITHTA"); at != std::string::npos; at = tags.find("#WITHTA", at + 1)) ++n;
        return n;
    };
    ManagerLaunchFacts facts;
    // Default facts give the minimal tag line with MCU version 0. The second argument is false, so
    // the settings sheet's tag is absent.
    EXPECT_EQ(ManagerTags(facts, false), "#WITHTA#WITHINFO#MCUVERSION_0_");
    facts.mcuType130 = true;
    EXPECT_EQ(countTa(ManagerTags(facts, false)), 2);
    const ManagerLaunchFacts all{true, true, false, 517, true, true};
    EXPECT_EQ(ManagerTags(all, true),
              "#WITHGBOX#WITHTA#WITHVOICEMAIL#WITHINFO#MCUVERSION_517_#ORVANEVER#SETTINGPAGE#WITHMICARRAY#WITHAEC");
    // The main window is asked for by leaving out the settings sheet's tag alone.
    EXPECT_EQ(ManagerTags(all, true, ManagerForm::MainWindow),
              "#WITHGBOX#WITHTA#WITHVOICEMAIL#WITHINFO#MCUVERSION_517_#ORVANEVER#WITHMICARRAY#WITHAEC");
    // Without the settings-sheet tag in the first place, the main-window form gives the same line
    // as the default form.
    EXPECT_EQ(ManagerTags(facts, false, ManagerForm::MainWindow), ManagerTags(facts, false));
}

TEST(QuoteArgumentTest, SplittingGivesTheArgumentBack) {
    // The cases cover spaces, embedded quotes, a backslash before a quote, a trailing backslash, a
    // double backslash and the empty string. Each must come back as exactly one second word after
    // splitting.
    for (const std::string text : {"#WITHTA#WITHINFO", "a b", R"(say "hi")", R"(x\"y)", R"(trail\)", R"(a\\b)", ""}) {
        const auto words = platform::SplitCommandLine("\"/p\" " + QuoteArgument(text));
        ASSERT_EQ(words.size(), 2u) << text;
        EXPECT_EQ(words[1], text);
    }
}

TEST_F(ManagerLinkTest, OpenManagerStartsRaisesOrClosesIt) {
    // OpenManager reads the launch facts even when it cannot start anything, and the test checks
    // it wrote HASVOICEMAIL from driverPlayRecord.
    side_.facts.driverPlayRecord = true;
    EXPECT_FALSE(link_.OpenManager(true));  // no manager program installed
    EXPECT_EQ(hasVoicemail(), "1");
    EXPECT_TRUE(system_.programRuns().empty());

    installManagerProgram();
    endpoint_.modelFlag = true;
    // start() is called again so that the new modelFlag is used. The expected tag line below is
    // built with true to match it.
    link_.start(endpoint_);
    side_.facts.driverPlayRecord = false;
    EXPECT_TRUE(link_.OpenManager(true));
    EXPECT_EQ(hasVoicemail(), "0");
    ASSERT_EQ(system_.programRuns().size(), 1u);
    const auto words = platform::SplitCommandLine(system_.programRuns()[0].commandLine);
    // The program is started with exactly two words: the full path to the manager program file and
    // the tag line.
    EXPECT_EQ(words, (std::vector<std::string>{(folder_ / "KolmVMail").string(),
                                                ManagerTags(side_.facts, true)}));
    EXPECT_EQ(side_.historyQueries, 1);
    // The desktop menu's request starts the main window while no manager runs.
    link_.openManagerMainWindow();
    ASSERT_EQ(system_.programRuns().size(), 2u);
    EXPECT_EQ(platform::SplitCommandLine(system_.programRuns()[1].commandLine)[1],
              ManagerTags(side_.facts, true, ManagerForm::MainWindow));

    Client manager(time_, hub_, "manager");
    // The manager's window must admit this message from other programs, or the raise post from the
    // middleware would not reach it.
    manager.bus->admitFromOtherPrograms(manager.window, shared::kRaiseManagerWindow);
    discover(manager, shared::kManagerClientKind);
    manager.received.clear();
    EXPECT_TRUE(link_.OpenManager(true));
    time_.runPending();
    // The running manager is asked to come forward, not started again.
    EXPECT_EQ(manager.receivedOf(shared::kRaiseManagerWindow).size(), 1u);
    EXPECT_EQ(system_.programRuns().size(), 2u);

    manager.received.clear();
    // OpenManager(false) with a running manager sends it a client-closing notice instead of
    // starting or raising anything.
    EXPECT_TRUE(link_.OpenManager(false));
    time_.runPending();
    const auto notices = manager.receivedOf(manager.changing);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, static_cast<platform::WParam>(ChangeCode::kClientClosing));
}

}  // namespace
}  // namespace kolm::middleware
