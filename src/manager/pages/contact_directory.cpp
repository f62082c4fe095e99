/*
 * Builds the signed-in user's friend list from the profile store, then looks entries up by handle
 * or drops them by row. load reads handles and display names, sorts them, and only then fetches
 * blocked flags, phone and speed dial in the sorted order. find and remove work on whatever the
 * last load left.
 */
#include "contact_directory.h"

#include "shared/settings_keys.h"

#include <algorithm>

namespace kolm::manager {

namespace ini = shared::ini;

void ContactDirectory::load(ProfileStore& store) {
    contacts_.clear();
    // Set before the early return, so a user with no friends still counts as loaded, with an empty
    // list.
    loaded_ = true;
    const QString user = store.GetCurrentUser();
    const QStringList handles = store.GetFriendHandles(user);
    if (handles.isEmpty()) return;
    const QStringList names = store.GetDisplayNames(user, handles);
    contacts_.reserve(static_cast<std::size_t>(handles.size()));
    for (qsizetype i = 0; i < handles.size(); ++i) {
        Contact contact;
        contact.handle = handles[i];
        // A names list shorter than the handles gives the extra contacts an empty name.
        contact.name = i < names.size() ? names[i] : QString();
        contact.status = store.GetOnlineStatus(user, contact.handle);
        contacts_.push_back(std::move(contact));
    }
    // Every status other than offline sorts ahead of offline. Within a group, names are compared
    // without case, and the stable sort keeps the store's order for equal names.
    std::stable_sort(contacts_.begin(), contacts_.end(), [](const Contact& a, const Contact& b) {
        const bool aOffline = a.status == StatusCode::kOffline;
        const bool bOffline = b.status == StatusCode::kOffline;
        if (aOffline != bOffline) return !aOffline;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    QStringList ordered;
    ordered.reserve(static_cast<qsizetype>(contacts_.size()));
    for (const Contact& contact : contacts_) ordered.push_back(contact.handle);
    // The flags are asked for in the sorted order, so index i matches contacts_[i]. Flags missing
    // at the end count as not blocked.
    const std::vector<bool> blocked = store.GetBlockedFlags(user, ordered);
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        Contact& contact = contacts_[i];
        contact.blocked = i < blocked.size() && blocked[i];
        contact.phone = store.GetContactValue(user, contact.handle, ini::section::kCellPhone).value_or(QString());
        contact.speedDial = store.GetContactValue(user, contact.handle, ini::section::kSpeedDial).value_or(QString());
    }
}

const Contact* ContactDirectory::find(const QString& handle) const {
    for (const Contact& contact : contacts_) {
        if (contact.handle.compare(handle, Qt::CaseInsensitive) == 0) return &contact;
    }
    return nullptr;
}

void ContactDirectory::remove(int row) {
    // A row outside the list is ignored.
    if (row >= 0 && row < static_cast<int>(contacts_.size())) contacts_.erase(contacts_.begin() + row);
}

}  // namespace kolm::manager
