#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "device/phone_output.h"
#include "platform/library_loader.h"

namespace kolm::middleware {

// The notification plug-in `DadeVor.dll`: it sees everything the program shows on the handset's
// display (and, while loaded, takes that output over), hears when the handset comes and goes, and
// can hand in reports as if the handset had sent them. Without the library or one of its three
// required entry points it is off.
//
// The library's C entry points. The report callback carries a context pointer, so that no global
// state is needed to find the program's side; the plug-in hands it back unchanged.
//   void NotifyReportCallbackFunction(ReportCallback* callback, void* context)  (null, null: none)
//   void NotifyAction(int code, int value, const char* text)   text UTF-8, null for none
//   void NotifyDevicePlugState(int state)                       1 arrived, 0 gone
//   void NotifyMCUVersion(int version)                          optional
class NotifyPlugin final : public NotificationPlugin {
public:
    static constexpr std::string_view kLibraryName = "DadeVor.dll";
    // What the echo of a typed digit goes as.
    static constexpr int kDigitCode = 0x90;

    using ReportCallback = int(void* context, int a, int b, int c, int d);
    using SetCallbackFunction = void(ReportCallback* callback, void* context);
    using ActionFunction = void(int code, int value, const char* text);
    using PlugStateFunction = void(int state);
    using McuVersionFunction = void(int version);

    // The four values of a report, in the order of the handset's report after its id byte.
    using Report = std::array<std::uint8_t, 4>;
    // Takes the plug-in's reports; called on the plug-in's thread, one report at a time.
    using ReportSink = std::function<void(const Report&)>;

    NotifyPlugin(platform::LibraryLoader* loader, ReportSink sink) : loader_(loader), sink_(std::move(sink)) {}
    NotifyPlugin(const NotifyPlugin&) = delete;
    NotifyPlugin& operator=(const NotifyPlugin&) = delete;
    ~NotifyPlugin() override { UnloadNotifyPlugin(); }

    void LoadNotifyPlugin();
    void UnloadNotifyPlugin();
    bool loaded() const { return library_ != nullptr; }

    void devicePlugState(bool present);
    void mcuVersion(std::uint16_t version);

    // NotificationPlugin: the display output.
    bool active() const override { return loaded(); }
    void forward(std::uint8_t itemCode, std::uint8_t value, std::string_view text) override;

private:
    static int OnReport(void* context, int a, int b, int c, int d);

    platform::LibraryLoader* loader_;
    ReportSink sink_;
    std::mutex sinkMutex_;
    std::unique_ptr<platform::LoadedLibrary> library_;
    SetCallbackFunction* setCallback_ = nullptr;
    ActionFunction* action_ = nullptr;
    PlugStateFunction* plugState_ = nullptr;
    McuVersionFunction* mcuVersion_ = nullptr;
};

}  // namespace kolm::middleware
