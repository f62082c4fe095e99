#pragma once

#include <ostream>
#include <string_view>

namespace kolm::middleware {

// Milestones for whoever debugs the program. Silent unless switched on (--trace or KOLM_TRACE=1):
// the middleware keeps no log of its own.
class Trace {
public:
    Trace() = default;
    Trace(bool enabled, std::ostream& out) : enabled_(enabled), out_(&out) {}

    bool enabled() const { return enabled_ && out_ != nullptr; }
    void line(std::string_view text) const {
        if (enabled()) *out_ << "middleware: " << text << std::endl;
    }

private:
    bool enabled_ = false;
    std::ostream* out_ = nullptr;
};

}  // namespace kolm::middleware
