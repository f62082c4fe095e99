#pragma once

#include <memory>

#include "platform/desktop_bus.h"

namespace kolm::platform::fake {

// The desktop bus of one unit test: several simulated programs, each with its own connection, in
// one process.
//
//     InProcessBus hub;
//     std::unique_ptr<DesktopBus> middleware = hub.connect();
//     std::unique_ptr<DesktopBus> skype = hub.connect();
//
// Each connection is one program: it has its own PeerId and its own table of registered message
// names, and destroying it is that program's exit (its windows vanish). Posts land in the target
// window's EventLoop (unregistered ids from another program only when the window admitted them);
// data copies call the target's handler at once, on the caller's thread, so nothing waits and
// time-outs never expire. Window handles are never 0, never equal to a PeerId and
// never reused within a hub. Connections may outlive the hub object.
//
// Meant for tests on virtual time. Any thread may call it (the tables are locked); a window's loop
// must outlive its publication.
class InProcessBus {
public:
    InProcessBus();
    ~InProcessBus();
    InProcessBus(const InProcessBus&) = delete;
    InProcessBus& operator=(const InProcessBus&) = delete;

    std::unique_ptr<DesktopBus> connect();

private:
    struct Hub;
    class Connection;

    std::shared_ptr<Hub> hub_;
};

}  // namespace kolm::platform::fake
