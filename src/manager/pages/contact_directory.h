#pragma once

#include <QString>
#include <vector>

#include "data/profile_store.h"

namespace kolm::manager {

// One friend of the signed-in user as the phonebook lists it.
struct Contact {
    QString handle;
    QString name;
    StatusCode status = StatusCode::kOffline;
    bool blocked = false;
    QString phone;      // CELLPHONE
    QString speedDial;  // SPEEDDIAL
};

// The signed-in user's friends in the phonebook's order: reachable contacts first, then the offline
// ones, each group by name without regard to case. The phonebook fills it; the call history and the
// held-calls dialog look names up in it.
class ContactDirectory {
public:
    void load(ProfileStore& store);
    const std::vector<Contact>& contacts() const { return contacts_; }
    std::vector<Contact>& contacts() { return contacts_; }
    bool loaded() const { return loaded_; }
    // The contact whose handle equals `handle` without regard to case; null when none does.
    const Contact* find(const QString& handle) const;
    void remove(int row);

private:
    std::vector<Contact> contacts_;
    bool loaded_ = false;
};

}  // namespace kolm::manager
