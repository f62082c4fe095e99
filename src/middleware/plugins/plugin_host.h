#pragma once

#include "device/device_config.h"
#include "device/phone_input_decoder.h"
#include "parts/plugins.h"
#include "platform/event_loop.h"
#include "platform/library_loader.h"
#include "plugins/media_control.h"
#include "plugins/notify_plugin.h"

namespace kolm::middleware {

// The optional libraries the program loads at the window's creation and releases at its end: the
// notification plug-in and the media-player control. Each one that is missing leaves its feature off.
class PluginHost final : public PluginsPort {
public:
    // `window` gets the messages of the reports the plug-in hands in, decoded as the handset's are
    // with `config` (which outlives the host).
    PluginHost(platform::LibraryLoader* loader, platform::EventLoop& window, const DeviceConfig& config);

    MediaControl& mediaPlayer() { return media_; }
    NotifyPlugin& notifyPlugin() { return notify_; }

    void start() override;
    void stop() override;
    void devicePresent(std::uint16_t mcuVersion) override;
    void deviceGone() override { notify_.devicePlugState(false); }

private:
    const DeviceConfig& config_;
    // The plug-in's reports have a decoder of their own: the handset's belongs to its reader thread.
    PhoneInputDecoder decoder_;
    MediaControl media_;
    NotifyPlugin notify_;
};

}  // namespace kolm::middleware
