#pragma once

#include "parts/answering_machine.h"
#include "parts/audio.h"
#include "parts/handset.h"
#include "parts/manager_link.h"
#include "parts/phone.h"
#include "parts/plugins.h"
#include "parts/skype_link.h"
#include "parts/system_actions.h"
#include "parts/tray.h"

namespace kolm::middleware {

// One quiet stand-in for every part, for tests, benchmarks and fuzz targets that drive one piece of
// the program and need the others to be there and do nothing.
struct QuietParts {
    QuietPhone phone;
    QuietAnsweringMachine answeringMachine;
    QuietAudio audio;
    QuietPlugins plugins;
    QuietSystemActions systemActions;
    QuietTray tray;
    QuietManagerLink managerLink;
    QuietSkypeLink skypeLink;
    QuietHandsetDisplay handsetDisplay;
};

}  // namespace kolm::middleware
