#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "linux/pulse_connection.h"

namespace kolm::platform::linux_backend {

// Under the connection's lock, off its thread, each waiting for the server at most the connection's
// time-out.

// Loads `name` with `arguments` into the server; its module index, or nothing when the server
// refused it, did not answer or is gone.
std::optional<std::uint32_t> LoadPulseModule(const PulseConnection& connection, const std::string& name,
                                             const std::string& arguments);
// Unloads the module `index`; false when the server refused or did not answer.
bool UnloadPulseModule(const PulseConnection& connection, std::uint32_t index);

// The modules loaded in the server whose arguments contain `text`: their indexes; nothing when the
// server did not answer.
std::optional<std::vector<std::uint32_t>> FindPulseModules(const PulseConnection& connection, const std::string& text);

// A value for a module argument, quoted so that spaces and quotes in it survive.
std::string PulseModuleValue(const std::string& text);

}  // namespace kolm::platform::linux_backend
