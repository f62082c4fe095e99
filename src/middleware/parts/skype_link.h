#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "shared/message_codes.h"

// Skype as the rest of the program asks about it and talks to it.
namespace kolm::middleware {

class SkypeLinkPort {
public:
    virtual ~SkypeLinkPort() = default;
    // A Skype window is attached and still exists.
    virtual bool attached() const = 0;
    virtual bool userOffline() const = 0;
    // Attached, and its user is not offline.
    bool online() const { return attached() && !userOffline(); }
    virtual void sendCommand(std::string_view command) = 0;
    virtual void broadcastDiscover() = 0;
    virtual void startSkype() = 0;
    // The connection state as the handset shows it (display item 25).
    virtual std::uint8_t connectionState() const = 0;
    virtual std::string userHandle() const = 0;
    // The status name for the handset's status index; empty for an index without a status.
    virtual std::string statusName(int index) const = 0;
};

// Carries out a manager's request for Skype (finish calls, open Skype's windows, answer, user
// status, mute, call forwarding, ...): true when it did, false for a request that is not Skype's.
class SkypeRequestsPort {
public:
    virtual ~SkypeRequestsPort() = default;
    virtual bool onManagerRequest(shared::ChangeCode code, platform::LParam argument) = 0;
};

// No Skype: never attached, its user offline, commands go nowhere.
class QuietSkypeLink : public SkypeLinkPort {
public:
    bool attached() const override { return false; }
    bool userOffline() const override { return true; }
    void sendCommand(std::string_view) override {}
    void broadcastDiscover() override {}
    void startSkype() override {}
    std::uint8_t connectionState() const override { return 2; }
    std::string userHandle() const override { return {}; }
    std::string statusName(int) const override { return {}; }
};

}  // namespace kolm::middleware
