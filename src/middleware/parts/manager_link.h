#pragma once

#include "shared/message_codes.h"

// The messages to the manager program.
namespace kolm::middleware {

class ManagerLinkPort {
public:
    virtual ~ManagerLinkPort() = default;
    // Starts the manager, or brings it up (show) / closes it (!show) when it runs.
    virtual void openManager(bool show) = 0;
    // Starts the manager with its main window rather than its settings sheet, or brings it up.
    virtual void openManagerMainWindow() { openManager(/*show=*/true); }
    // Rings every attached manager window with a change notice.
    virtual void notifyManager(shared::ChangeCode code) = 0;
};

class QuietManagerLink : public ManagerLinkPort {
public:
    void openManager(bool) override {}
    void notifyManager(shared::ChangeCode) override {}
};

}  // namespace kolm::middleware
