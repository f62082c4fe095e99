#pragma once

#include "parts/plugins.h"
#include "platform/library_loader.h"
#include "plugins/media_control.h"

namespace kolm::middleware {

// The optional libraries the program loads at the window's creation and releases at its end:
// the media-player control. Each one that is missing leaves its feature off.
class PluginHost final : public PluginsPort {
public:
    explicit PluginHost(platform::LibraryLoader* loader) : media_(loader) {}

    MediaControl& mediaPlayer() { return media_; }

    void start() override { media_.LoadMediaControl(); }
    void stop() override { media_.UnloadMediaControl(); }
    // The notification plug-in is not part of this program yet: nobody hears of the handset.
    void devicePresent(std::uint16_t) override {}
    void deviceGone() override {}

private:
    MediaControl media_;
};

}  // namespace kolm::middleware
