#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/settings_mirror.h"
#include "platform/event_loop.h"
#include "shared/message_codes.h"

namespace kolm::middleware {

class ManagerLinkPort;

// The middleware's shared settings file: the program's one object for it, so that every part's
// writes and the change notices behind them take one road. The path is worked out again before
// every access, so a file deleted while the program runs is re-created from the template on the
// next access.
//
// writeString() is written through: the caller's write (and whatever the batch held before it) is
// in the file when it returns. Skype's bursts write through batch(), which commits on a loop timer.
// Reads see a pending value first unless the manager has written the key since.
class SettingsFile {
public:
    SettingsFile(platform::EventLoop& loop, std::filesystem::path installFolder);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::filesystem::path& installFolder() const { return installFolder_; }
    std::filesystem::path path();

    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue);
    int readInt(std::string_view section, std::string_view key, int defaultValue);
    // False when the change would break the file's structure or the file could not be written.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);

    // The batched road, for writers that come in bursts.
    SettingsMirror& batch() { return mirror_; }
    bool pending() const { return mirror_.pending(); }
    // Rings the manager once the pending writes are in the file (at once when none are).
    void notifyManager(shared::ChangeCode code) { mirror_.notifyManager(code); }
    void commit() { mirror_.commit(); }
    // The window's timer tick; true when it was the commit timer.
    bool onTimer(std::uint32_t id) { return mirror_.onTimer(id); }
    // Who rings the manager; none until the manager link exists.
    void setNoticeSink(ManagerLinkPort* manager) { mirror_.setManager(manager); }

private:
    std::filesystem::path installFolder_;
    SettingsMirror mirror_;
};

}  // namespace kolm::middleware
