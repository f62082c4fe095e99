#pragma once

#include <functional>

namespace kolm::manager {

// Makes sure one manager runs per desktop session: the first start owns a name, a later start asks
// the owner to show its main window and ends.
class SingleInstance {
public:
    enum class Claim {
        Owner,          // this program is the one instance now
        HeldByAnother,  // another manager runs
        Unavailable,    // the session offers no way to tell: run without the guarantee
    };

    virtual ~SingleInstance() = default;
    virtual Claim claim() = 0;
    // Asks the running instance to raise and activate its main window; false when nobody answered.
    virtual bool activateOwner() = 0;
    // What the owner does when a later start asks it to show itself; runs on the UI thread. Until
    // one is set, such requests are answered and otherwise ignored.
    virtual void setRaiseHandler(std::function<void()> raise) = 0;
};

}  // namespace kolm::manager
