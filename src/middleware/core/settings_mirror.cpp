/*
 * SettingsMirror queues each write as a change applied only if the key still holds what the file
 * had when it was queued, and keeps the queued values in an overlay so reads see them. A read uses
 * the overlay only while the file still holds that expected value; otherwise the other writer's
 * value wins and the queued write is dropped. commit() applies the live writes in one go and then
 * rings the queued manager notices. The commit timer's delay doubles while commits follow each
 * other closely.
 */
#include "core/settings_mirror.h"

#include <algorithm>
#include <optional>

#include "parts/manager_link.h"

namespace kolm::middleware {

namespace {

// Sections and keys match without regard to ASCII case; a line break is in neither.
std::string WriteIndexKey(std::string_view section, std::string_view key) {
    // Lowercased and joined with a newline, so section "VM" key "Foo" gives "vm\nfoo", and
    // ("ab","c") never meets ("a","bc").
    std::string text;
    text.reserve(section.size() + 1 + key.size());
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const char c : section) text.push_back(lower(c));
    text.push_back('\n');
    for (const char c : key) text.push_back(lower(c));
    return text;
}

}  // namespace

SettingsMirror::SettingsMirror(platform::EventLoop& loop, std::function<std::filesystem::path()> settingsPath,
                               ManagerLinkPort* manager)
    : loop_(loop), settingsPath_(std::move(settingsPath)), manager_(manager) {}

// A refused change leaves the queue untouched; a repeated key reuses its slot, taking the new
// value, refreshing the expected file value and making the write live again.
bool SettingsMirror::write(std::string_view section, std::string_view key, std::string_view value) {
    if (!shared::IsWritableChange(shared::IniChange::write(section, key, value))) return false;
    // What the file holds now: the write is later than any change the file has so far.
    std::optional<std::string> inFile = store_.findWhole(settingsPath_(), section, key);
    // The slot stored is writes_.size(), which is the index the new entry gets from the push_back
    // just below.
    const auto [entry, added] = writeIndex_.try_emplace(WriteIndexKey(section, key), writes_.size());
    if (added) {
        writes_.push_back({shared::IniChange::writeIfUnchanged(section, key, std::move(inFile), value)});
    } else {
        PendingWrite& pending = writes_[entry->second];
        pending.change.value = value;
        pending.change.expected = std::move(inFile);
        pending.live = true;
    }
    overlay_.write(section, key, value);
    scheduleCommit();
    return true;
}

// Null when the key has no overlay value or no queued write; a write whose expected value no
// longer matches the file is also marked dead here, so commit() skips it.
SettingsMirror::PendingWrite* SettingsMirror::livePending(const std::filesystem::path& file,
                                                                    std::string_view section, std::string_view key) {
    if (!overlay_.find(section, key)) return nullptr;
    const auto entry = writeIndex_.find(WriteIndexKey(section, key));
    if (entry == writeIndex_.end()) return nullptr;
    PendingWrite& pending = writes_[entry->second];
    if (store_.findWhole(file, section, key) != pending.change.expected) {
        // Another writer changed the key after it was queued: its value is the later one.
        pending.live = false;
        overlay_.deleteKey(section, key);
        return nullptr;
    }
    return &pending;
}

// A running timer is left as it is; otherwise, if the last commit was less than the current delay
// ago, the delay doubles up to kMaxCommitDelay (d, 2d, 4d...), and it falls back to kCommitDelay
// once writes slow down.
void SettingsMirror::scheduleCommit() {
    if (loop_.timerActive(skype_timer::kSettingsCommit)) return;
    const bool trickling = commits_ > 0 && loop_.now() - lastCommit_ < delay_;
    delay_ = trickling ? std::min(delay_ * 2, kMaxCommitDelay) : kCommitDelay;
    loop_.setTimer(skype_timer::kSettingsCommit, delay_);
}

// With nothing pending the manager is rung at once; otherwise the code is queued once, however
// often it is asked for, until the next commit. With no manager set, the notice is dropped.
void SettingsMirror::notifyManager(shared::ChangeCode code) {
    if (!pending()) {
        if (manager_ != nullptr) manager_->notifyManager(code);
        return;
    }
    if (std::find(notices_.begin(), notices_.end(), code) == notices_.end()) notices_.push_back(code);
    scheduleCommit();
}

std::string SettingsMirror::readText(std::string_view section, std::string_view key, std::string_view fallback) {
    const std::filesystem::path file = settingsPath_();
    if (livePending(file, section, key)) return overlay_.readText(section, key, fallback);
    return store_.readText(file, section, key, fallback);
}

int SettingsMirror::readInt(std::string_view section, std::string_view key, int fallback) {
    const std::filesystem::path file = settingsPath_();
    if (livePending(file, section, key)) return overlay_.readInt(section, key, fallback);
    return store_.readInt(file, section, key, fallback);
}

// Notices are rung even when the write failed, and nothing is retried; the queue, index and
// overlay are cleared either way.
bool SettingsMirror::commit() {
    loop_.killTimer(skype_timer::kSettingsCommit);
    bool written = true;
    if (!writes_.empty()) {
        std::vector<shared::IniChange> changes;
        changes.reserve(writes_.size());
        for (PendingWrite& pending : writes_) {
            if (pending.live) changes.push_back(std::move(pending.change));
        }
        // A failed write is not retried: the next change writes its own key again. A write whose key
        // another writer changed meanwhile is skipped under the file's lock.
        if (!changes.empty()) {
            written = store_.apply(settingsPath_(), changes);
            if (written) ++commits_;
        }
        // Set even when no write was live, which feeds scheduleCommit's trickling test; commits_
        // only counts writes that succeeded.
        lastCommit_ = loop_.now();
        writes_.clear();
        writeIndex_.clear();
        overlay_ = shared::IniDocument();
    }
    std::vector<shared::ChangeCode> notices;
    // Swapping empties notices_ before any ringing, so a notice queued while the loop runs waits
    // for the next commit instead of changing the list being walked.
    notices.swap(notices_);
    for (const shared::ChangeCode code : notices) {
        if (manager_ != nullptr) manager_->notifyManager(code);
    }
    return written;
}

// Any other timer id is left to the caller.
bool SettingsMirror::onTimer(std::uint32_t id) {
    if (id != skype_timer::kSettingsCommit) return false;
    commit();
    return true;
}

}  // namespace kolm::middleware
