#pragma once

#include <string>
#include <string_view>

#include "../../skype_model/skype_test_support.h"
#include "skype/skype_model.h"
#include "skype/skype_ports.h"

namespace kolm::middleware::testing {

// Skype commands as journal lines: "cmd <text>" for a text the link converts from the program's
// code page, "utf8 <text>" for one sent as it is, and "front" for raising Skype's window.
class JournalCommands final : public SkypeCommands {
public:
    explicit JournalCommands(Journal& journal) : journal_(journal) {}
    void sendSkypeCommand(std::string_view text, bool convert) override {
        journal_.add((convert ? "cmd " : "utf8 ") + std::string(text));
    }
    bool bringSkypeToFront() override {
        journal_.add("front");
        return true;
    }

private:
    Journal& journal_;
};

// A contact as a test wants it: handle and display name, then only the fields the test cares about.
class NewContact {
public:
    NewContact(std::string handle, std::string displayName) {
        record_.handle = std::move(handle);
        record_.displayName = std::move(displayName);
        record_.statusCode = 2;
    }
    NewContact& online(bool on) { record_.online = on; return *this; }
    NewContact& status(int code) { record_.statusCode = code; return *this; }
    NewContact& speedCode(int code) { record_.speedCode = code; return *this; }
    NewContact& speedDial(std::string text) { record_.speedDial = std::move(text); return *this; }
    NewContact& fullName(std::string name) { record_.fullName = std::move(name); return *this; }
    NewContact& cellPhone(std::string number) { record_.cellPhone = std::move(number); return *this; }
    const ContactRecord& record() const { return record_; }

private:
    ContactRecord record_;
};

inline ContactRecord& AddContact(SkypeModel& model, const NewContact& wantedContact) {
    const ContactRecord& wanted = wantedContact.record();
    ContactRecord* contact = model.addContact(wanted.handle, wanted.displayName);
    const std::string handle = contact->handle;
    *contact = wanted;
    contact->handle = handle;
    return *contact;
}

}  // namespace kolm::middleware::testing
