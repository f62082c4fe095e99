#pragma once

#include <ostream>
#include <string_view>

namespace kolm::manager {

// Start-up milestones for whoever debugs the manager. Silent unless switched on (--trace or
// KOLM_TRACE=1): the manager writes no log.
class TraceSink {
public:
    TraceSink() = default;
    TraceSink(bool enabled, std::ostream& out) : enabled_(enabled), out_(&out) {}

    bool enabled() const { return enabled_ && out_ != nullptr; }
    void milestone(std::string_view text) const {
        if (enabled()) *out_ << "KolmVMail: " << text << std::endl;
    }

private:
    bool enabled_ = false;
    std::ostream* out_ = nullptr;
};

}  // namespace kolm::manager
