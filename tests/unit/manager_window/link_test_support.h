/*
 * Lets a test act as a second program on the in-process bus. BusPeer connects its own bus,
 * registers the discover, attach and changing messages, publishes one window and stores every
 * message that window receives. Tests post to the manager with ring or bus->post and run the
 * virtual time. They then filter what came back with receivedOf or codesReceived.
 */
#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"
#include "platform/desktop_bus.h"
#include "shared/message_codes.h"

namespace kolm::manager::testing {

// Another program of the session (the middleware, or a stranger) with one window that keeps what
// it receives.
struct BusPeer {
    // Members start in declaration order, so loop exists before bus connects. The message ids are
    // set in the body because they need the connected bus. The window procedure captures this, so
    // the peer must stay at one address while its loop can still call it.
    BusPeer(platform::fake::VirtualTime& time, platform::fake::InProcessBus& hub, const std::string& title)
        : loop(time), bus(hub.connect()) {
        discover = bus->registerMessage(shared::message::kDiscover);
        attach = bus->registerMessage(shared::message::kAttach);
        changing = bus->registerMessage(shared::message::kChanging);
        window = bus->publishWindow(loop, {"peer", title}, false);
        // Stores each message and answers 0, so the peer never acts on anything it is sent.
        loop.setWindowProc([this](const platform::Message& m) {
            received.push_back(m);
            return 0;
        });
    }
    // Filters the stored messages by id and keeps their arrival order.
    std::vector<platform::Message> receivedOf(platform::MessageId id) const {
        std::vector<platform::Message> out;
        std::copy_if(received.begin(), received.end(), std::back_inserter(out),
                     [id](const platform::Message& m) { return m.id == id; });
        return out;
    }
    // The change codes this peer was rung with, in order.
    std::vector<int> codesReceived() const {
        std::vector<int> codes;
        for (const platform::Message& m : receivedOf(changing)) codes.push_back(static_cast<int>(m.wParam));
        return codes;
    }
    // Puts the change code in wParam of the shared changing message, the same field codesReceived
    // reads back.
    void ring(platform::WindowHandle to, shared::ChangeCode code, platform::LParam argument = 0) {
        bus->post(to, changing, static_cast<platform::WParam>(code), argument);
    }

    platform::fake::FakeEventLoop loop;
    std::unique_ptr<platform::DesktopBus> bus;
    platform::MessageId discover = 0, attach = 0, changing = 0;
    platform::WindowHandle window = 0;
    std::vector<platform::Message> received;
};

}  // namespace kolm::manager::testing
