#include "page_table.h"

#include <array>

namespace kolm::manager {

namespace {
// The normal image of the phonebook button is spelled in lower case, its other images are not: skin
// folders are case-sensitive here, so the names are kept as the skins ship them.
constexpr std::array<PageEntry, 6> kPages = {{
    {PageKind::Phonebook, 3002, "Phonebookmain_n.bmp", "PhonebookMain", "IDS_PHONEBOOK_MANAGEMENT", 3013},
    {PageKind::CallHistory, 3003, "CallHistoryMain_n.bmp", "CallHistoryMain", "IDS_CALLRECORD", 3036},
    {PageKind::Dial, 3004, "DialMain_n.bmp", "DialMain", "IDS_VOIPDIAL", 3037},
    {PageKind::Voicemail, 3005, "VMMain_n.bmp", "VMMain", "IDS_VOICEMAIL", 3038},
    {PageKind::RecordedMessages, 3006, "ReserveMain_n.bmp", "ReserveMain", "IDS_MESSAGE_MANAGEMENT", 3039},
    {PageKind::Settings, 8109, "Setting_n.bmp", "Setting", "IDS_MAINSET", 3001},
}};
}  // namespace

const PageEntry& PageEntryOf(PageKind kind) {
    for (const PageEntry& entry : kPages) {
        if (entry.kind == kind) return entry;
    }
    return kPages.front();
}

}  // namespace kolm::manager
