#include "skype/skype_settings_mirror.h"

#include <algorithm>

#include "parts/manager_link.h"

namespace kolm::middleware {

SkypeSettingsMirror::SkypeSettingsMirror(platform::EventLoop& loop,
                                         std::function<std::filesystem::path()> settingsPath,
                                         ManagerLinkPort& manager)
    : loop_(loop), settingsPath_(std::move(settingsPath)), manager_(manager) {}

void SkypeSettingsMirror::write(std::string_view section, std::string_view key, std::string_view value) {
    shared::IniChange change = shared::IniChange::write(section, key, value);
    if (!shared::IsWritableChange(change)) return;
    overlay_.apply(change);
    changes_.push_back(std::move(change));
    scheduleCommit();
}

void SkypeSettingsMirror::scheduleCommit() {
    if (loop_.timerActive(skype_timer::kSettingsCommit)) return;
    const bool trickling = commits_ > 0 && loop_.now() - lastCommit_ < delay_;
    delay_ = trickling ? std::min(delay_ * 2, kMaxCommitDelay) : kCommitDelay;
    loop_.setTimer(skype_timer::kSettingsCommit, delay_);
}

void SkypeSettingsMirror::notifyManager(shared::ChangeCode code) {
    if (!pending()) {
        manager_.notifyManager(code);
        return;
    }
    if (std::find(notices_.begin(), notices_.end(), code) == notices_.end()) notices_.push_back(code);
    scheduleCommit();
}

std::string SkypeSettingsMirror::readText(std::string_view section, std::string_view key, std::string_view fallback) {
    if (overlay_.find(section, key)) return overlay_.readText(section, key, fallback);
    return store_.readText(settingsPath_(), section, key, fallback);
}

int SkypeSettingsMirror::readInt(std::string_view section, std::string_view key, int fallback) {
    if (overlay_.find(section, key)) return overlay_.readInt(section, key, fallback);
    return store_.readInt(settingsPath_(), section, key, fallback);
}

void SkypeSettingsMirror::commit() {
    loop_.killTimer(skype_timer::kSettingsCommit);
    if (!changes_.empty()) {
        // A failed write is not retried: the next change writes its own key again.
        if (store_.apply(settingsPath_(), changes_)) ++commits_;
        lastCommit_ = loop_.now();
        changes_.clear();
        overlay_ = shared::IniDocument();
    }
    std::vector<shared::ChangeCode> notices;
    notices.swap(notices_);
    for (const shared::ChangeCode code : notices) manager_.notifyManager(code);
}

bool SkypeSettingsMirror::onTimer(std::uint32_t id) {
    if (id != skype_timer::kSettingsCommit) return false;
    commit();
    return true;
}

}  // namespace kolm::middleware
