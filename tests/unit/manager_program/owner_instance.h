#pragma once

#include <functional>

#include "frame/app/single_instance.h"

namespace kolm::manager {

// The program's single-instance check, as the first instance on the desktop.
class OwnerInstance final : public SingleInstance {
public:
    Claim claim() override { return Claim::Owner; }
    bool activateOwner() override { return false; }
    void setRaiseHandler(std::function<void()>) override {}
};

}  // namespace kolm::manager
