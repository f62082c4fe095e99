#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/event_loop.h"
#include "shared/ini_document.h"
#include "shared/message_codes.h"
#include "shared/profile_files.h"
#include "window_ids.h"

namespace kolm::middleware {

class ManagerLinkPort;

// The middleware's one road to the shared settings file: every part reads and writes through it,
// and change notices to the manager wait behind the writes they announce.
//
// Skype's initial sync is a burst: thousands of notifications, each of which writes a key or two.
// Writing each key on its own would rewrite the whole file every time (quadratic in the contact
// count), so writes are collected and committed together:
//
// - write() records the change in a pending batch and starts a short one-shot loop timer. The loop
//   delivers a timer only when no posted message waits, so the burst that is queued is handled
//   first and the commit comes when the queue has drained. commit() applies the whole batch in one
//   ProfileFiles::apply: one locked, atomic file replacement, as the other program expects of
//   every write.
// - While a peer trickles (a write soon after each commit), the delay doubles up to
//   kMaxCommitDelay, so the number of rewrites of a long sync is bounded by its duration instead
//   of growing with the number of notifications; a quiet spell resets it to kCommitDelay.
// - notifyManager() queues a change notice behind the pending writes and sends it only after they
//   are committed, so the manager never reads a key before its new value is in the file. A notice
//   with nothing pending goes out at once; a code already queued is not queued twice (a notice is
//   a doorbell: "re-read").
// - The manager writes the same file, some keys too (mute, status, voicemail, call forwarding, a
//   friend's name, speed dial, blocking). The later write wins, as with single writes: each pending
//   write remembers the key's value in the file when it was queued and is committed only if the
//   file still holds that value (IniChange::writeIfUnchanged, checked under the file's lock). A
//   pending write whose key the file changed under it is dropped, at the commit or at a read.
// - Reads see the pending values first, so the middleware reads back what it wrote, unless the
//   file has since overridden it: then the read gives the file's value.
//
// Changes that would break the file's structure (a handle with '=' as a key, a value with a line
// break) are dropped one by one instead of failing the whole batch.
class SettingsMirror {
public:
    static constexpr platform::Milliseconds kCommitDelay{20};
    static constexpr platform::Milliseconds kMaxCommitDelay{640};

    // `settingsPath` is asked before every commit and every read from the file (the path may
    // re-create the file from its template). All references must outlive the mirror. Notices go
    // to `manager`; without one (setManager()) they are dropped.
    SettingsMirror(platform::EventLoop& loop, std::function<std::filesystem::path()> settingsPath,
                   ManagerLinkPort* manager = nullptr);
    SettingsMirror(platform::EventLoop& loop, std::function<std::filesystem::path()> settingsPath,
                   ManagerLinkPort& manager)
        : SettingsMirror(loop, std::move(settingsPath), &manager) {}

    // Who rings the manager: it exists after the settings do.
    void setManager(ManagerLinkPort* manager) { manager_ = manager; }

    // Queues a write; false when the change would break the file's structure (dropped).
    bool write(std::string_view section, std::string_view key, std::string_view value);
    void notifyManager(shared::ChangeCode code);
    std::string readText(std::string_view section, std::string_view key, std::string_view fallback);
    int readInt(std::string_view section, std::string_view key, int fallback);

    // Commits the pending writes and sends the notices queued behind them. False when the file
    // could not be written.
    bool commit();
    // The window's timer tick; true when it was the mirror's timer.
    bool onTimer(std::uint32_t id);

    bool pending() const { return !writes_.empty() || !notices_.empty(); }
    // How many file replacements the mirror made; the sync benchmark and tests watch it.
    std::uint64_t commitCount() const { return commits_; }

private:
    struct PendingWrite {
        // A writeIfUnchanged change: `expected` is the key's value in the file at queue time.
        shared::IniChange change;
        // False once the file changed under it: it is not read back nor committed.
        bool live = true;
    };

    void scheduleCommit();
    // The live pending write of a key, or nullptr; drops the write when the file overrode it.
    PendingWrite* livePending(const std::filesystem::path& file, std::string_view section, std::string_view key);

    platform::EventLoop& loop_;
    std::function<std::filesystem::path()> settingsPath_;
    ManagerLinkPort* manager_;
    shared::ProfileFiles store_;
    // One write per key, in the order the keys were first queued.
    std::vector<PendingWrite> writes_;
    // writes_ by section and key, without regard to ASCII case.
    std::unordered_map<std::string, std::size_t> writeIndex_;
    // The live pending values, for reads.
    shared::IniDocument overlay_;
    std::vector<shared::ChangeCode> notices_;
    std::uint64_t commits_ = 0;
    platform::Milliseconds delay_ = kCommitDelay;
    platform::LoopTime lastCommit_{};
};

}  // namespace kolm::middleware
