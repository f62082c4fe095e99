#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace kolm::shared {

// Milestones for whoever debugs a program, each line led by the program's name. Silent unless
// switched on (--trace or KOLM_TRACE=1): neither program keeps a log of its own.
class Trace {
public:
    Trace() = default;
    Trace(std::string_view program, bool enabled, std::ostream& out)
        : program_(program), enabled_(enabled), out_(&out) {}

    bool enabled() const { return enabled_ && out_ != nullptr; }
    void line(std::string_view text) const {
        if (enabled()) *out_ << program_ << ": " << text << std::endl;
    }

private:
    std::string program_;
    bool enabled_ = false;
    std::ostream* out_ = nullptr;
};

}  // namespace kolm::shared
