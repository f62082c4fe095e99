/*
 * Loads the notification plug-in, registers this object for its reports, and passes display
 * output, plug state and controller version to it. The library and its pointers are kept only when
 * all three required entry points resolve, while NotifyMCUVersion may be absent. Reports come back
 * through the static OnReport, which finds this object from the context handed over at load and
 * passes byte-range values to the sink under a mutex.
 */
#include "plugins/notify_plugin.h"

#include <string>

namespace kolm::middleware {

void NotifyPlugin::LoadNotifyPlugin() {
    UnloadNotifyPlugin();
    if (loader_ == nullptr) return;
    auto library = loader_->load(kLibraryName);
    if (!library) return;
    auto* setCallback = library->entry<SetCallbackFunction>("NotifyReportCallbackFunction");
    auto* action = library->entry<ActionFunction>("NotifyAction");
    auto* plugState = library->entry<PlugStateFunction>("NotifyDevicePlugState");
    // Returning here lets the local library go out of scope, so a partly usable library is
    // released and loaded() stays false.
    if (setCallback == nullptr || action == nullptr || plugState == nullptr) return;
    library_ = std::move(library);
    setCallback_ = setCallback;
    action_ = action;
    plugState_ = plugState;
    mcuVersion_ = library_->entry<McuVersionFunction>("NotifyMCUVersion");
    // Registration comes after every pointer is set, so a report or call that follows finds the
    // object complete.
    setCallback_(&NotifyPlugin::OnReport, this);
}

void NotifyPlugin::UnloadNotifyPlugin() {
    if (!library_) return;
    // The plug-in lets go of the callback before its code (and this object) may go away.
    setCallback_(nullptr, nullptr);
    setCallback_ = nullptr;
    action_ = nullptr;
    plugState_ = nullptr;
    mcuVersion_ = nullptr;
    library_.reset();
}

void NotifyPlugin::devicePlugState(bool present) {
    if (loaded()) plugState_(present ? 1 : 0);
}

void NotifyPlugin::mcuVersion(std::uint16_t version) {
    if (loaded() && mcuVersion_ != nullptr) mcuVersion_(version);
}

void NotifyPlugin::forward(std::uint8_t itemCode, std::uint8_t value, std::string_view text) {
    if (!loaded()) return;
    // Empty text goes as a null pointer with the caller's value. Text is copied to get a
    // terminating null and is sent with the value 0.
    if (text.empty()) {
        action_(itemCode, value, nullptr);
        return;
    }
    const std::string terminated(text);
    action_(itemCode, 0, terminated.c_str());
}

int NotifyPlugin::OnReport(void* context, int a, int b, int c, int d) {
    auto* self = static_cast<NotifyPlugin*>(context);
    // A report's values are bytes; anything else is not a report and is refused.
    for (const int value : {a, b, c, d}) {
        if (value < 0 || value > 0xFF) return 0;
    }
    if (self == nullptr || !self->sink_) return 0;
    const Report report{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
                        static_cast<std::uint8_t>(d)};
    // The lock keeps sink calls one at a time even if reports arrive on more than one thread.
    std::lock_guard lock(self->sinkMutex_);
    self->sink_(report);
    return 1;
}

}  // namespace kolm::middleware
