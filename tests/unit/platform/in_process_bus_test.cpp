/*
 * Tests the in-process fake desktop bus, on which several simulated programs share one hub and one
 * VirtualTime. Each Program has its own FakeEventLoop whose window procedure records what it gets,
 * and its own DesktopBus connection from the hub. Posts and broadcasts are queued and reach window
 * procedures only when time_.runPending() runs the loops, while copyData answers and arrival
 * watchers run during the call itself. The tests cover per-program registered-message tables,
 * which ids may be posted and which a window takes in, broadcast reach, copy-data answers, sender
 * checks, windows ending with their program, and exclusive window identities.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"

namespace kolm::platform::fake {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr Milliseconds kTimeout{100};

// A message as comparable fields: id, wParam, lParam, sender.
using Fields = std::tuple<MessageId, WParam, LParam, PeerId>;

// Tuples let gmock's ElementsAre compare whole messages field by field.
std::vector<Fields> fieldsOf(const std::vector<Message>& messages) {
    std::vector<Fields> fields;
    for (const Message& m : messages) fields.emplace_back(m.id, m.wParam, m.lParam, m.sender);
    return fields;
}

// One simulated program: its loop, its connection to the hub and what its window procedure saw.
struct Program {
    // The window procedure answers 0 to everything and records each message its loop delivers.
    Program(VirtualTime& time, InProcessBus& hub) : loop(time), bus(hub.connect()) {
        loop.setWindowProc([this](const Message& message) -> std::int64_t {
            received.push_back(message);
            return 0;
        });
    }

    WindowHandle publish(const std::string& title, bool exclusive = false) {
        return bus->publishWindow(loop, WindowIdentity{"Test Class", title}, exclusive);
    }

    // The sender PeerId this program's messages carry, learnt from a window of its own.
    PeerId peerId() {
        // Each call publishes a new non-exclusive window, so repeated calls never clash over the
        // title.
        const WindowHandle probe = publish("peer probe");
        const PeerId id = bus->ownerOf(probe);
        bus->withdrawWindow(probe);
        return id;
    }

    FakeEventLoop loop;
    std::unique_ptr<DesktopBus> bus;
    std::vector<Message> received;
};

class InProcessBusTest : public ::testing::Test {
protected:
    VirtualTime time_;
    InProcessBus hub_;
    // Members are built in declaration order, so time_ and hub_ exist before the programs that
    // take references to them.
    Program a_{time_, hub_};
    Program b_{time_, hub_};
};

TEST_F(InProcessBusTest, RegisteredNamesGetStableIdsPerProgram) {
    const std::string longest(kMaxMessageNameLength, 'n');
    struct Case {
        std::string name;
        MessageId expected;
    };
    // Ids are handed out from kFirstRegistered in order of each name's first registration; a
    // repeat or a change of case gives the earlier id, while the empty and the overlong name give
    // 0 and use up no id, so the longest name gets kFirstRegistered + 2.
    const Case cases[] = {
        {"VMSetting_Discover", msg::kFirstRegistered},
        {"VMSetting_Attach", msg::kFirstRegistered + 1},
        {"VMSetting_Discover", msg::kFirstRegistered},
        {"vmsetting_discover", msg::kFirstRegistered},  // the desktop's names ignore case
        {"", 0},
        {longest + "n", 0},
        {longest, msg::kFirstRegistered + 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a_.bus->registerMessage(c.name), c.expected) << "name of " << c.name.size() << " chars";
    }
    // Another program's table is its own.
    EXPECT_EQ(b_.bus->registerMessage("VMSetting_Attach"), msg::kFirstRegistered);
}

TEST_F(InProcessBusTest, RegisteredMessagesArriveUnderTheReceiversOwnId) {
    const MessageId alphaOfA = a_.bus->registerMessage("Alpha");
    const MessageId betaOfA = a_.bus->registerMessage("Beta");
    const MessageId betaOfB = b_.bus->registerMessage("Beta");
    const MessageId alphaOfB = b_.bus->registerMessage("ALPHA");
    // a registered Alpha first and b registered it second, so the same name carries different
    // numbers in the two programs.
    ASSERT_NE(alphaOfA, alphaOfB);
    Program stranger(time_, hub_);  // never registers the names
    const WindowHandle windowA = a_.publish("a");
    const WindowHandle windowB = b_.publish("b");
    stranger.publish("stranger");
    const PeerId peerA = a_.peerId();

    // The broadcast reaches a's own window as well as b's, but not the stranger's, which never
    // registered Alpha.
    ASSERT_TRUE(a_.bus->broadcast(alphaOfA, windowA, 7, kTimeout));
    ASSERT_TRUE(a_.bus->post(windowB, betaOfA, 1, 2));
    // Nothing reaches a window procedure before the loops run.
    time_.runPending();

    // b sees a's Alpha and Beta under its own numbers, with the sender set to a's peer id.
    EXPECT_THAT(fieldsOf(b_.received),
                ElementsAre(Fields{alphaOfB, windowA, 7, peerA}, Fields{betaOfB, 1, 2, peerA}));
    EXPECT_THAT(fieldsOf(a_.received), ElementsAre(Fields{alphaOfA, windowA, 7, peerA}));
    EXPECT_THAT(stranger.received, IsEmpty());
}

TEST_F(InProcessBusTest, PostRefusesIdsThatMayNotTravel) {
    const MessageId registered = a_.bus->registerMessage("Known");
    const WindowHandle target = b_.publish("b");
    struct Case {
        MessageId id;
        bool accepted;
    };
    // 1570 passes because b admits it on target below; kQuit, 0, an id above the registered range
    // and a registered-range id a never registered are refused at the sender.
    const Case cases[] = {
        {1570, true},
        {registered, true},
        {msg::kQuit, false},
        {0, false},
        {msg::kLastRegistered + 1, false},
        {registered + 1, false},  // in the registered range, but not registered by the sender
    };
    b_.bus->admitFromOtherPrograms(target, 1570);
    for (const Case& c : cases) EXPECT_EQ(a_.bus->post(target, c.id, 0, 0), c.accepted) << c.id;
    // target + 1 names no window, so the post is refused.
    EXPECT_FALSE(a_.bus->post(target + 1, 1570, 0, 0));
    EXPECT_FALSE(a_.bus->broadcast(registered + 1, 0, 0, kTimeout));
    time_.runPending();
    // Of the two accepted posts only 1570 arrives; "Known" is accepted from a but dropped at b,
    // which has no entry for it.
    EXPECT_EQ(b_.received.size(), 1u);  // b never registered "Known"
}

TEST_F(InProcessBusTest, UnregisteredIdsReachAWindowFromItsOwnProgramOrWhenAdmitted) {
    constexpr MessageId kPrivate = 2080;     // admitted from other programs below
    constexpr MessageId kOtherPrivate = 976;  // not admitted
    const MessageId registered = a_.bus->registerMessage("Known");
    b_.bus->registerMessage("Known");
    const WindowHandle windowA = a_.publish("a");
    const WindowHandle windowB = b_.publish("b");
    Program third(time_, hub_);
    const WindowHandle windowThird = third.publish("third");
    b_.bus->admitFromOtherPrograms(windowB, kPrivate);
    // Ignored: the window is another program's, or the id is registered or may not travel.
    a_.bus->admitFromOtherPrograms(windowB, kOtherPrivate);
    b_.bus->admitFromOtherPrograms(windowThird, kOtherPrivate);
    b_.bus->admitFromOtherPrograms(windowB, msg::kQuit);
    b_.bus->admitFromOtherPrograms(windowB, registered);
    const PeerId peerA = a_.peerId();
    const PeerId peerB = b_.peerId();
    struct Case {
        const char* what;
        Program& from;
        MessageId id;
        bool heard;
    };
    // System ids such as creation, timer and device change are dropped when another program posts
    // them but pass from the window's own program, as do its unregistered ids.
    const Case cases[] = {
        {"another program's creation", a_, msg::kCreate, false},
        {"another program's destruction", a_, msg::kDestroy, false},
        {"another program's close", a_, msg::kClose, false},
        {"another program's timer", a_, msg::kTimer, false},
        {"another program's device change", a_, msg::kDeviceChange, false},
        {"a private id another program tried to admit", third, kOtherPrivate, false},
        {"a private id the window did not admit", a_, kOtherPrivate, false},
        {"a private id the window admitted", a_, kPrivate, true},
        {"a registered message", a_, registered, true},
        {"the window's own program's destruction", b_, msg::kDestroy, true},
        {"the window's own program's timer", b_, msg::kTimer, true},
        {"the window's own program's private id", b_, kOtherPrivate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b_.received.clear();
        // The sender cannot tell: a post to a window is taken even when the window drops it.
        EXPECT_TRUE(c.from.bus->post(windowB, c.id, 7, 0));
        time_.runPending();
        if (c.heard) {
            ASSERT_EQ(b_.received.size(), 1u);
            EXPECT_EQ(b_.received[0].wParam, 7u);
            // The sender field names whichever program made the post.
            EXPECT_EQ(b_.received[0].sender, &c.from == &a_ ? peerA : peerB);
        } else {
            EXPECT_THAT(b_.received, IsEmpty());
        }
    }
    // An admission opens its own window only, and only its owner can make it.
    EXPECT_TRUE(b_.bus->post(windowA, kPrivate, 0, 0));
    EXPECT_TRUE(a_.bus->post(windowThird, kOtherPrivate, 0, 0));
    time_.runPending();
    EXPECT_THAT(a_.received, IsEmpty());
    EXPECT_THAT(third.received, IsEmpty());
    // An admission ends with the window: a later window of the program admits nothing.
    b_.received.clear();
    // Withdrawing the window discards its admission along with it.
    b_.bus->withdrawWindow(windowB);
    const WindowHandle laterB = b_.publish("b again");
    EXPECT_TRUE(a_.bus->post(laterB, kPrivate, 0, 0));
    time_.runPending();
    // The new window has a different handle, so the kPrivate admission made on windowB does not
    // apply to it.
    EXPECT_THAT(b_.received, IsEmpty());
}

TEST_F(InProcessBusTest, BroadcastReachesEachPublishedWindowOnce) {
    const MessageId ping = a_.bus->registerMessage("Ping");
    b_.bus->registerMessage("Ping");
    Program unpublished(time_, hub_);
    unpublished.bus->registerMessage("Ping");
    Program withdrawn(time_, hub_);
    withdrawn.bus->registerMessage("Ping");
    // This program's only window is gone before the broadcast, and the one before has none, so
    // registering "Ping" alone brings neither a message.
    withdrawn.bus->withdrawWindow(withdrawn.publish("gone"));
    a_.publish("a");
    b_.publish("b");

    ASSERT_TRUE(a_.bus->broadcast(ping, 0, 0, kTimeout));
    time_.runPending();

    EXPECT_EQ(a_.received.size(), 1u);
    EXPECT_EQ(b_.received.size(), 1u);
    EXPECT_THAT(unpublished.received, IsEmpty());
    EXPECT_THAT(withdrawn.received, IsEmpty());
}

TEST_F(InProcessBusTest, CopyDataReachesTheHandlerAndReturnsItsAnswer) {
    const WindowHandle windowA = a_.publish("a");
    const WindowHandle windowB = b_.publish("b");
    std::vector<CopyData> copies;
    // The handler's answer, 1000 plus the byte count, is what copyData returns to the sender: 1005
    // for the 5-byte text.
    b_.bus->setCopyDataHandler(windowB, [&](const CopyData& copy) -> std::int64_t {
        copies.push_back(copy);
        return 1000 + static_cast<std::int64_t>(copy.bytes.size());
    });
    const std::vector<std::uint8_t> text{'P', 'I', 'N', 'G', 0};
    const std::vector<std::uint8_t> largest(kMaxCopyDataBytes, 'x');
    const std::vector<std::uint8_t> tooLarge(kMaxCopyDataBytes + 1, 'x');

    EXPECT_EQ(a_.bus->copyData(windowA, windowB, 9, text, kTimeout), 1005);
    EXPECT_EQ(a_.bus->copyData(windowA, windowB, 0, largest, kTimeout),
              1000 + std::int64_t{kMaxCopyDataBytes});
    // One byte past kMaxCopyDataBytes, or a handle naming no window, gives nullopt and the handler
    // is never called, so it sees only two copies.
    EXPECT_EQ(a_.bus->copyData(windowA, windowB, 0, tooLarge, kTimeout), std::nullopt);
    EXPECT_EQ(a_.bus->copyData(windowA, windowB + 1, 0, text, kTimeout), std::nullopt);
    // a's window has no handler, so the copy is taken but the answer is 0.
    EXPECT_EQ(b_.bus->copyData(windowB, windowA, 0, text, kTimeout), 0) << "a window without a handler";

    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].from, windowA);
    EXPECT_EQ(copies[0].sender, a_.peerId());
    EXPECT_EQ(copies[0].tag, 9u);
    EXPECT_EQ(copies[0].bytes, text);
}

TEST_F(InProcessBusTest, AWatcherSeesTheWatchedIdFromOtherProgramsAsItArrives) {
    const MessageId ping = a_.bus->registerMessage("Ping");
    a_.bus->registerMessage("Other");
    const MessageId pingOfB = b_.bus->registerMessage("Ping");
    const MessageId otherOfB = b_.bus->registerMessage("Other");
    const WindowHandle windowA = a_.publish("a");
    const WindowHandle windowB = b_.publish("b");
    std::vector<Message> watched;
    // The watcher is keyed by a's own number for "Ping"; b's attempt on a's window is ignored, so
    // its failing callback never runs.
    a_.bus->watchArrivals(windowA, ping, [&](const Message& message) { watched.push_back(message); });
    b_.bus->watchArrivals(windowA, ping, [&](const Message&) { ADD_FAILURE() << "not b's window"; });

    ASSERT_TRUE(b_.bus->post(windowA, pingOfB, windowB, 7));
    // Seen at once, before the window's loop ran.
    ASSERT_THAT(fieldsOf(watched), ElementsAre(Fields{ping, windowB, 7, b_.peerId()}));
    EXPECT_THAT(a_.received, IsEmpty());
    ASSERT_TRUE(b_.bus->broadcast(pingOfB, windowB, 8, kTimeout));
    ASSERT_TRUE(b_.bus->post(windowA, otherOfB, windowB, 9));
    ASSERT_TRUE(a_.bus->post(windowA, ping, windowA, 10)) << "the program's own post";
    // The broadcast counts as a second arrival; b's "Other" is not the watched id and a's own post
    // comes from the watcher's own program, so neither is seen.
    EXPECT_EQ(watched.size(), 2u);
    time_.runPending();
    // a's window procedure still gets all four: the watched post, the broadcast, "Other" and a's
    // own post.
    EXPECT_EQ(a_.received.size(), 4u) << "watched messages reach the loop too";

    // Passing nullptr removes the watcher, so the next ping is not recorded.
    a_.bus->watchArrivals(windowA, ping, nullptr);
    ASSERT_TRUE(b_.bus->post(windowA, pingOfB, windowB, 11));
    EXPECT_EQ(watched.size(), 2u);
}

TEST_F(InProcessBusTest, SentByTrustsOnlyHandlesOfTheRealSender) {
    Program third(time_, hub_);
    const WindowHandle windowA = a_.publish("a");
    const WindowHandle windowB = b_.publish("b");
    const WindowHandle windowThird = third.publish("third");
    struct Case {
        const char* what;
        WindowHandle named;
        bool trusted;
    };
    const Case cases[] = {
        {"its own window", windowB, true},
        {"the receiver's window", windowA, false},
        {"a third program's window", windowThird, false},
        {"an invented handle", windowB + 1, false},
        {"no window", 0, false},
    };
    a_.bus->admitFromOtherPrograms(windowA, 1570);
    // b sends every case under the admitted id 1570, naming a different handle in wParam each
    // time.
    for (const Case& c : cases) ASSERT_TRUE(b_.bus->post(windowA, 1570, c.named, 0));
    time_.runPending();

    ASSERT_EQ(a_.received.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Message& message = a_.received[i];
        // sentBy holds only when the handle in wParam is a live window owned by the peer that sent
        // the message.
        EXPECT_EQ(a_.bus->sentBy(message.sender, message.wParam), cases[i].trusted) << cases[i].what;
    }
}

TEST_F(InProcessBusTest, AProgramsExitEndsItsWindowsForGood) {
    const WindowHandle windowA = a_.publish("a");
    auto leaving = std::make_unique<Program>(time_, hub_);
    const WindowHandle gone = leaving->publish("leaving");
    const PeerId leavingPeer = leaving->peerId();
    ASSERT_NE(gone, 0u);
    ASSERT_NE(leavingPeer, 0u);
    ASSERT_TRUE(a_.bus->isWindow(gone));
    ASSERT_EQ(a_.bus->ownerOf(gone), leavingPeer);

    // Withdrawal by a program that does not own the window leaves it in place.
    a_.bus->withdrawWindow(gone);  // not a's window: ignored
    ASSERT_TRUE(a_.bus->isWindow(gone));
    // Destroying the Program drops its bus connection, which ends all its windows at once.
    leaving.reset();

    const std::vector<std::uint8_t> bytes{1};
    EXPECT_FALSE(a_.bus->isWindow(gone));
    EXPECT_EQ(a_.bus->ownerOf(gone), 0u);
    EXPECT_FALSE(a_.bus->post(gone, 1570, 0, 0));
    EXPECT_EQ(a_.bus->copyData(windowA, gone, 0, bytes, kTimeout), std::nullopt);
    // The identity is no longer found either, even though the window was never withdrawn.
    EXPECT_EQ(a_.bus->findWindow(WindowIdentity{"Test Class", "leaving"}), 0u);
    // A later window never gets a handle that once named another.
    Program next(time_, hub_);
    const WindowHandle later = next.publish("leaving");
    // Neither handles nor peer ids are reused, so stale values can never name the new program or
    // its window.
    EXPECT_NE(later, gone);
    EXPECT_NE(later, windowA);
    EXPECT_NE(later, 0u);
    EXPECT_NE(next.peerId(), leavingPeer);
}

TEST_F(InProcessBusTest, ExclusivePublishKeepsASingleOwnerOfAnIdentity) {
    const WindowHandle first = a_.publish("single", true);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(b_.publish("single", true), 0u);
    // An exclusive publish fails while the identity exists, even when its own program asks again.
    EXPECT_EQ(a_.publish("single", true), 0u) << "also within one program";
    EXPECT_EQ(b_.bus->findWindow(WindowIdentity{"Test Class", "single"}), first);
    // Unlike message names, identities match class and title with case kept.
    EXPECT_EQ(b_.bus->findWindow(WindowIdentity{"Test Class", "Single"}), 0u);
    EXPECT_EQ(b_.bus->findWindow(WindowIdentity{"Other Class", "single"}), 0u);
    // A class text one character past kMaxIdentityTextLength is refused with handle 0.
    EXPECT_EQ(b_.bus->publishWindow(b_.loop, WindowIdentity{std::string(kMaxIdentityTextLength + 1, 'c'), ""},
                                    false),
              0u);

    a_.bus->withdrawWindow(first);
    // Withdrawing the first window frees the identity for another program.
    const WindowHandle second = b_.publish("single", true);
    EXPECT_NE(second, 0u);
    EXPECT_EQ(a_.bus->findWindow(WindowIdentity{"Test Class", "single"}), second);
}

}  // namespace
}  // namespace kolm::platform::fake
