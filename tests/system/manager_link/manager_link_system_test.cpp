// The middleware's manager link: the real middleware against client programs (bus_peer) that play
// the manager's windows, on a private session bus. What the middleware did is read from its trace.
// Every wait is bounded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include "peer_process.h"

namespace kolm::systemtest {
namespace {

class ManagerLinkSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("kolm-manager-link-system-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        writeSettings();
        startHost();
    }
    // The settings file the middleware starts with; none by default.
    virtual void writeSettings() {}
    // The middleware on the folder; its window's handle in hostWindow_.
    void startHost() {
        // The trace goes to standard error; the shell hands it to the test with the output.
        host_ = std::make_unique<PeerProcess>(
            "/bin/sh", std::vector<std::string>{"-c", "exec \"$0\" --home \"$1\" --trace NOSKYPE 2>&1",
                                                KOLM_MIDDLEWARE, folder_.string()});
        ASSERT_TRUE(host_->running());
        const auto window = host_->waitFor(std::string(kWindowCreated));
        ASSERT_TRUE(window.has_value());
        hostWindow_ = window->substr(kWindowCreated.size(), window->find(' ', kWindowCreated.size()) -
                                                                kWindowCreated.size());
        ASSERT_TRUE(host_->waitFor("middleware: running").has_value());
    }
    void TearDown() override {
        for (const auto& client : clients_) {
            client->closeInput();
            EXPECT_EQ(client->waitForExit(), 0);
        }
        host_->terminate();
        EXPECT_EQ(host_->waitForExit(), 0);
        std::filesystem::remove_all(folder_);
    }

    // A client program with a window that knows the three message names; returns its handle.
    std::string startClient(PeerProcess*& out, const std::string& title) {
        auto& client = *clients_.emplace_back(std::make_unique<PeerProcess>(KOLM_BUS_PEER, std::vector<std::string>{}));
        EXPECT_EQ(client.waitFor("ready"), "ready");
        for (const char* name : {"VMSetting_Discover", "VMSetting_Attach", "VMSetting_Changing"}) {
            EXPECT_TRUE(client.ask(std::string("register ") + name, "registered").has_value());
        }
        out = &client;
        return client.ask("publish KolmManagerClient " + title + " 0", "window").value_or("0");
    }

    void post(PeerProcess& client, const std::string& name, const std::string& wParam, const std::string& lParam) {
        EXPECT_EQ(client.ask("post " + hostWindow_ + " " + name + " " + wParam + " " + lParam, "post"), "1");
    }
    // The middleware's trace line about a manager window.
    std::optional<std::string> traced(const std::string& window, const std::string& what) {
        return host_->waitFor("middleware: manager link: window " + window + " " + what);
    }

    static constexpr std::string_view kWindowCreated = "middleware: window ";

    std::filesystem::path folder_;
    std::unique_ptr<PeerProcess> host_;
    std::string hostWindow_;
    std::vector<std::unique_ptr<PeerProcess>> clients_;
};

TEST_F(ManagerLinkSystemTest, ClientsAttachGetNoticesAndLeaveByClosingOrDying) {
    PeerProcess* manager = nullptr;
    PeerProcess* doomed = nullptr;
    const std::string managerWindow = startClient(manager, "manager");
    const std::string doomedWindow = startClient(doomed, "doomed");

    post(*manager, "VMSetting_Discover", managerWindow, "290");
    EXPECT_TRUE(traced(managerWindow, "discovered").has_value());
    EXPECT_TRUE(manager->waitFor("got VMSetting_Attach " + hostWindow_ + " 0").has_value());
    post(*doomed, "VMSetting_Discover", doomedWindow, "0");
    EXPECT_TRUE(traced(doomedWindow, "discovered").has_value());
    EXPECT_TRUE(doomed->waitFor("got VMSetting_Attach " + hostWindow_ + " 0").has_value());

    // A settings reload is echoed to every client.
    post(*manager, "VMSetting_Changing", "1824", "0");
    EXPECT_TRUE(manager->waitFor("got VMSetting_Changing 1824 0").has_value());
    EXPECT_TRUE(doomed->waitFor("got VMSetting_Changing 1824 0").has_value());

    // A client that ends without saying so is dropped by the next notice.
    doomed->send("exit 0");
    EXPECT_EQ(doomed->waitForExit(), 0);
    clients_.erase(clients_.begin() + 1);
    bool dropped = false;
    for (int round = 0; round < 50 && !dropped; ++round) {  // the daemon notices the exit a moment later
        post(*manager, "VMSetting_Changing", "1824", "0");
        EXPECT_TRUE(manager->waitFor("got VMSetting_Changing 1824 0").has_value());
        dropped = traced(doomedWindow, "is gone").has_value() || dropped;
    }
    EXPECT_TRUE(dropped);

    // The manager says goodbye with its own window; it gets no notices after that.
    post(*manager, "VMSetting_Changing", "1826", managerWindow);
    EXPECT_TRUE(traced(managerWindow, "left").has_value());
    post(*manager, "VMSetting_Changing", "1824", "0");
    EXPECT_TRUE(host_->waitFor("middleware: manager link: notice 1824").has_value());
    EXPECT_FALSE(manager->waitFor("got VMSetting_Changing", std::chrono::milliseconds(500)).has_value());
}

// The real manager (offscreen) beside the middleware.
class ManagerRaiseSystemTest : public ManagerLinkSystemTest {
protected:
    // Without the model flag an activation opens the manager whatever the handset does.
    void writeSettings() override { std::ofstream(folder_ / "KolmSkype.ini") << "[CUSTOMER]\nORVANEMODEL=0\n"; }
};

TEST_F(ManagerRaiseSystemTest, RunningManagerIsRaisedInsteadOfStartedAgainAndSaysGoodbye) {
    // The installed program the middleware would start; the manager already runs, so it never is.
    std::filesystem::copy_file(KOLM_LANGUAGE_FILE, folder_ / "ORVANELindrelResEnu.dll");
    std::filesystem::create_directory(folder_ / "Skin");  // no pictures, but no warning box either
    { std::ofstream(folder_ / "KolmVMail") << "not to be started"; }
    PeerProcess manager("/bin/sh",
                        {"-c", "XDG_CACHE_HOME=\"$1/cache\" exec \"$0\" --home \"$1\" --trace '#WITHTA#WITHINFO#MCUVERSION_0_' 2>&1",
                         KOLM_MANAGER, folder_.string()});
    ASSERT_TRUE(manager.running());
    const std::string prefix = "middleware: manager link: window ";
    const auto discovered = host_->waitFor(prefix, std::chrono::seconds(15));
    ASSERT_TRUE(discovered.has_value());
    const std::string window = discovered->substr(prefix.size(), discovered->find(' ', prefix.size()) - prefix.size());
    ASSERT_NE(discovered->find("discovered the middleware"), std::string::npos) << *discovered;

    // A second start of the middleware opens the manager: the running one is asked to come forward.
    PeerProcess second("/bin/sh", {"-c", "exec \"$0\" --home \"$1\" 2>&1", KOLM_MIDDLEWARE, folder_.string()});
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0);
    EXPECT_TRUE(traced(window, "is running: asked to come forward").has_value());
    EXPECT_FALSE(host_->waitFor("middleware: manager link: starting", std::chrono::milliseconds(200)).has_value());
    EXPECT_TRUE(manager.waitFor("KolmVMail: the middleware asks for the window: brought to the front").has_value());

    // Stopped by the session, the manager says goodbye with its window.
    manager.terminate();
    EXPECT_TRUE(traced(window, "left").has_value());
    EXPECT_EQ(manager.waitForExit(), 0);
}

}  // namespace
}  // namespace kolm::systemtest
