#pragma once

#include <string_view>

#include "frame/window/manager_page.h"

namespace kolm::manager {

// A page with its main-menu button: the button's command id, its skin images ("Menu/" + base +
// "_n.bmp", "_d.bmp", "_o.bmp") and its tooltip, and the page's child id.
struct PageEntry {
    PageKind kind;
    int buttonId;
    std::string_view normalFile;
    std::string_view imageBase;  // of the pressed and over images
    std::string_view tooltipKey;
    int pageId;
};

const PageEntry& PageEntryOf(PageKind kind);

// The voicemail button while unheard messages wait.
inline constexpr std::string_view kUnheardVoicemailBase = "VMMainNoHeard";

}  // namespace kolm::manager
