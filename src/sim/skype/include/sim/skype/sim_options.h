#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "sim/skype/api_transport.h"

namespace kolm::sim::skype {

// The skype-sim command line.
struct SimOptions {
    std::string scriptFile;      // empty: standard input when headless, no script otherwise
    bool headless = false;
    std::string transcriptFile;  // empty: standard output
    AttachResult attachResult = AttachResult::Success;
    std::string handle = "kolmuser";
    // How long after the attach answer a new client gets Skype's status lines.
    std::chrono::milliseconds greetingDelay{200};
    // Calls in progress carry sound on the sound server; off, the machine's sound server is left alone.
    bool sound = false;
    bool help = false;
    // "/shutdown", as Skype takes it: the running skype-sim of this bus ends, this one starts none.
    bool shutdown = false;
};

struct ParsedSimOptions {
    std::optional<SimOptions> options;
    std::string error;
};

// Arguments without the program name; "--name value" and "--name=value" both work. Refuses unknown
// options and missing or malformed values.
ParsedSimOptions ParseSimOptions(const std::vector<std::string>& arguments);

std::string SimHelpText();

}  // namespace kolm::sim::skype
