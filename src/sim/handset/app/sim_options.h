#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/handset_config.h"

namespace kolm::sim {

// The handset-sim command line.
struct SimOptions {
    HandsetConfig handset;
    // The USB identity the handset reports: the middleware's fixed handset by default.
    std::uint16_t vendorId = 0x1209;
    std::uint16_t productId = 0x4B4D;
    std::string product = "Orvane Pavrin USB Phone";
    // Its sound devices on the sound server, as the middleware's audio look-up reports them.
    std::string audioSink;
    std::string audioSource;
    // The sink whose sound the handset's microphone picks up (the microphone records its monitor):
    // where speak plays.
    std::string audioFeed;
    // The settings file whose KEYn lines name the keys by action; empty: the installed one beside
    // the program, when there is one.
    std::string keyMapFile;

    bool headless = false;
    std::string scriptFile;      // empty: stdin in headless mode, no script otherwise
    std::string transcriptFile;  // empty: stdout in headless mode, the window's pane otherwise
    std::string screenshotFile;  // non-empty: render the window to this PNG and end
    bool startUnplugged = false;
    std::chrono::milliseconds expectWait{5000};
    bool help = false;
};

struct ParsedOptions {
    std::optional<SimOptions> options;
    std::string error;
};

// Arguments without the program name. Refuses unknown options, missing or malformed values.
ParsedOptions ParseSimOptions(const std::vector<std::string>& arguments);

std::string SimHelpText();

}  // namespace kolm::sim
