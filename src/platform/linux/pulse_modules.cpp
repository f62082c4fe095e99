/*
 * Blocking helpers that load, unload and find sound-server modules, plus quoting for module
 * argument values. Each call starts a libpulse request. Its callback fills an answer kept on the
 * caller's stack, marks it finished and wakes the connection, while the caller waits on the
 * connection for that flag. A request still unanswered when the wait ends is cancelled before the
 * function returns, so its callback can no longer write into the answer once the frame is gone.
 */
#include "pulse_modules.h"

#include <string_view>

#include "linux/pulse_operations.h"

namespace kolm::platform::linux_backend {

std::optional<std::uint32_t> LoadPulseModule(const PulseConnection& connection, const std::string& name,
                                             const std::string& arguments) {
    pa_context* context = connection.context();
    // Without a connected context nothing is asked of the server.
    if (context == nullptr) return std::nullopt;
    struct Answer {
        const PulseConnection* connection;
        bool finished = false;
        std::uint32_t index = PA_INVALID_INDEX;
    } answer{&connection, false, PA_INVALID_INDEX};
    // The server passes PA_INVALID_INDEX as the index when it refused the load; finished is set in
    // both cases so the wait ends either way.
    const auto loaded = [](pa_context*, std::uint32_t index, void* data) {
        auto& told = *static_cast<Answer*>(data);
        told.finished = true;
        told.index = index;
        told.connection->wake();
    };
    pa_operation* operation = pa_context_load_module(context, name.c_str(), arguments.c_str(), loaded, &answer);
    if (operation == nullptr) return std::nullopt;
    const bool done = connection.waitFor([&] { return answer.finished; });
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (!done || answer.index == PA_INVALID_INDEX) return std::nullopt;
    return answer.index;
}

bool UnloadPulseModule(const PulseConnection& connection, std::uint32_t index) {
    // Success or failure comes from the server's success callback, which RunPulseOperation waits
    // for.
    return RunPulseOperation(connection, [index](pa_context* context, pa_context_success_cb_t done, void* data) {
        return pa_context_unload_module(context, index, done, data);
    });
}

std::optional<std::vector<std::uint32_t>> FindPulseModules(const PulseConnection& connection, const std::string& text) {
    pa_context* context = connection.context();
    if (context == nullptr) return std::nullopt;
    struct Answer {
        const PulseConnection* connection;
        const std::string* text;
        bool finished = false;
        bool failed = false;
        std::vector<std::uint32_t> found;
    } answer{&connection, &text, false, false, {}};
    const auto listed = [](pa_context*, const pa_module_info* info, int eol, void* data) {
        auto& told = *static_cast<Answer*>(data);
        // A negative eol is an error and a positive one the end of the list; either ends the wait,
        // but only the error turns the result into nothing.
        if (eol != 0 || info == nullptr) {
            told.finished = true;
            told.failed = eol < 0;
            told.connection->wake();
            return;
        }
        // A plain substring test on the argument string: text kolm_call_mix matches a module
        // loaded with sink_name=kolm_call_mix, and also any other module whose arguments contain
        // those characters.
        if (info->argument != nullptr && std::string_view(info->argument).find(*told.text) != std::string_view::npos) {
            told.found.push_back(info->index);
        }
    };
    pa_operation* operation = pa_context_get_module_info_list(context, listed, &answer);
    if (operation == nullptr) return std::nullopt;
    const bool done = connection.waitFor([&] { return answer.finished; });
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (!done || answer.failed) return std::nullopt;
    return answer.found;
}

std::string PulseModuleValue(const std::string& text) {
    // The server's argument parser takes a double-quoted value with backslash escapes.
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

}  // namespace kolm::platform::linux_backend
