/*
 * Owns the two optional libraries and routes the plug-in's reports through a decoder of its own to
 * the window. start resets that decoder with the configuration before loading the plug-in, so
 * reports decode with the current settings. stop unloads both libraries.
 */
#include "plugins/plugin_host.h"

namespace kolm::middleware {

PluginHost::PluginHost(platform::LibraryLoader* loader, platform::EventLoop& window, const DeviceConfig& config)
    : config_(config),
      decoder_(window),
      media_(loader),
      notify_(loader, [this](const NotifyPlugin::Report& values) {
          // As the handset sends it: the report id byte, then the four values.
          const std::array<std::uint8_t, 5> report{0, values[0], values[1], values[2], values[3]};
          decoder_.decode(report);
      }) {}

void PluginHost::start() {
    decoder_.reset(config_);
    notify_.LoadNotifyPlugin();
    media_.LoadMediaControl();
}

void PluginHost::stop() {
    notify_.UnloadNotifyPlugin();
    media_.UnloadMediaControl();
}

void PluginHost::devicePresent(std::uint16_t mcuVersion) {
    notify_.devicePlugState(true);
    notify_.mcuVersion(mcuVersion);
}

}  // namespace kolm::middleware
