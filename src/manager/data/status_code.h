#pragma once

#include <QStringView>

namespace kolm::manager {

// How the manager's pages number the user and contact status words of the settings file
// (SKYPEINFO/CONNECTSTATUS, ONLINESTATUS). The numbers pick icons and menu entries.
enum class StatusCode : int {
    kOffline = 1,
    kOnline = 2,
    kAway = 3,
    kNa = 4,
    kDnd = 5,
    kSkypeOut = 6,
    kSkypeMe = 7,
    kInvisible = 8,
    kLoggedOut = 9,
};

// The code of a status word as Skype spells it ("ONLINE", "NA", ...); any other word, "UNKNOWN"
// and the empty text among them, counts as kOffline.
StatusCode StatusCodeOf(QStringView word);

}  // namespace kolm::manager
