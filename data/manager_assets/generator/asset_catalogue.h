#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every image the manager loads from its installation folder: the checklist that the generator
// paints from and the tests check against. Plain data, no Qt, so the tests can read it too.
namespace kolm::assets {

// What the picture shows. Each glyph is drawn once, as vector paths, at any size.
enum class Glyph : std::uint8_t {
    kNone,
    kPhonebook,
    kHistory,
    kDialPad,
    kVoicemail,
    kVoicemailUnheard,
    kRecordings,
    kSettings,
    kNewEvent,
    kInformation,
    kHelp,
    kSearch,
    kAddContact,
    kDelete,
    kDeleteAll,
    kBlock,
    kCallStart,
    kCallEnd,
    kConference,
    kMute,
    kHold,
    kResume,
    kReceived,
    kDialled,
    kMissed,
    kAllCalls,
    kSave,
    kPlay,
    kStop,
    kRecord,
    kPausePlay,
    kPauseRecord,
    kKey0,
    kKey1,
    kKey2,
    kKey3,
    kKey4,
    kKey5,
    kKey6,
    kKey7,
    kKey8,
    kKey9,
    kKeyStar,
    kKeySharp,
    kRing,
    kPresenceOnline,
    kPresenceAway,
    kPresenceNotAvailable,
    kPresenceDoNotDisturb,
    kPresenceInvisible,
    kPresenceOffline,
    kPresenceSkypeMe,
    kPresenceUnknown,
    kBrandHandset,
    kPerson,
};

// The shape of a control face.
enum class Face : std::uint8_t {
    kMenuTile,    // main-menu column: quiet at rest, solid accent when pressed or selected
    kIconButton,  // small square tool button with a glyph
    kTextButton,  // caption button, stretched with 10-pixel end caps; the caption is the control's
    kKey,         // dial-pad key with its digit and letters
    kRadioBox,    // option box image, round
    kCheckBox,    // option box image, square
};

// What lies around the rounded face: the colour of the surface the control sits on (the images
// have no alpha, so the corners take it).
enum class Backdrop : std::uint8_t {
    kWindow,  // the main window and its pages, RGB(225, 225, 225)
    kWhite,   // settings pages
};

// One state image of a button, with the suffix its file name ends in.
enum class State : std::uint8_t { kNormal, kPressed, kOver, kDisabled, kNormalOnWhite };

struct StateFile {
    State state;
    std::string_view suffix;
};

inline constexpr std::array<StateFile, 5> kStateFiles{{
    {State::kNormal, "_n.bmp"},
    {State::kPressed, "_d.bmp"},
    {State::kOver, "_o.bmp"},
    {State::kDisabled, "_disable.bmp"},
    {State::kNormalOnWhite, "_n_w.bmp"},
}};

inline constexpr unsigned StateBit(State state) { return 1u << static_cast<unsigned>(state); }

inline constexpr unsigned kNormalPressedOver =
    StateBit(State::kNormal) | StateBit(State::kPressed) | StateBit(State::kOver);
inline constexpr unsigned kWithDisabled = kNormalPressedOver | StateBit(State::kDisabled);
// Option boxes: "_n" unchecked, "_o" checked, "_disable".
inline constexpr unsigned kOptionBox =
    StateBit(State::kNormal) | StateBit(State::kOver) | StateBit(State::kDisabled);

// One skinned button image set: <skin>/<folder>/<base><suffix>.
struct SkinImage {
    std::string_view folder;
    std::string_view base;
    int width;
    int height;
    Face face;
    Glyph glyph;
    unsigned states;
    Backdrop backdrop;
    // The normal image's file name when its spelling differs from base + "_n.bmp".
    std::string_view normalFileOverride = {};
};

// Default skin, "Skin/" in the installation folder.
inline constexpr std::string_view kSkinFolder = "Skin";

// Sizes: the main window is 560 x 462 with a 60 x 392 menu column (six 60 x 64 tiles); tool buttons
// are 26 x 26 as the pages place them; the caption button is stretched by its control.
inline constexpr SkinImage kSkinImages[] = {
    // Main menu.
    {"Menu", "PhonebookMain", 60, 64, Face::kMenuTile, Glyph::kPhonebook, kNormalPressedOver,
     Backdrop::kWindow, "Phonebookmain_n.bmp"},
    {"Menu", "CallHistoryMain", 60, 64, Face::kMenuTile, Glyph::kHistory, kNormalPressedOver, Backdrop::kWindow},
    {"Menu", "DialMain", 60, 64, Face::kMenuTile, Glyph::kDialPad, kNormalPressedOver, Backdrop::kWindow},
    {"Menu", "VMMain", 60, 64, Face::kMenuTile, Glyph::kVoicemail, kNormalPressedOver, Backdrop::kWindow},
    {"Menu", "VMMainNoHeard", 60, 64, Face::kMenuTile, Glyph::kVoicemailUnheard, kNormalPressedOver,
     Backdrop::kWindow},
    {"Menu", "ReserveMain", 60, 64, Face::kMenuTile, Glyph::kRecordings, kNormalPressedOver, Backdrop::kWindow},
    {"Menu", "Setting", 60, 64, Face::kMenuTile, Glyph::kSettings, kNormalPressedOver, Backdrop::kWindow},
    // Main window strip, dial page, text input dialog, quick service panel, settings.
    {"Common", "button002", 90, 24, Face::kTextButton, Glyph::kNone, kWithDisabled, Backdrop::kWindow},
    {"Common", "event", 26, 26, Face::kIconButton, Glyph::kNewEvent, kNormalPressedOver, Backdrop::kWindow},
    {"Common", "information", 26, 26, Face::kIconButton, Glyph::kInformation, kNormalPressedOver, Backdrop::kWindow},
    {"Common", "help hint", 26, 26, Face::kIconButton, Glyph::kHelp,
     kNormalPressedOver | StateBit(State::kNormalOnWhite), Backdrop::kWindow},
    // Phonebook page, call control bar, ring-list dialog, voicemail and recorded messages pages.
    {"Phonebook", "search-big", 26, 26, Face::kIconButton, Glyph::kSearch, kNormalPressedOver, Backdrop::kWindow},
    {"Phonebook", "add-new", 26, 26, Face::kIconButton, Glyph::kAddContact, kNormalPressedOver, Backdrop::kWindow},
    {"Phonebook", "delete", 26, 26, Face::kIconButton, Glyph::kDelete, kWithDisabled, Backdrop::kWindow},
    {"Phonebook", "block", 26, 26, Face::kIconButton, Glyph::kBlock, kNormalPressedOver, Backdrop::kWindow},
    {"Phonebook", "search-small", 20, 20, Face::kIconButton, Glyph::kSearch, kNormalPressedOver, Backdrop::kWindow},
    {"Phonebook", "openskype", 26, 26, Face::kIconButton, Glyph::kCallStart, kNormalPressedOver, Backdrop::kWindow},
    {"Phonebook", "closeskype", 26, 26, Face::kIconButton, Glyph::kCallEnd, kNormalPressedOver, Backdrop::kWindow},
    {"Phonebook", "multiComm", 26, 26, Face::kIconButton, Glyph::kConference, kNormalPressedOver, Backdrop::kWindow},
    {"Phonebook", "mute", 26, 26, Face::kIconButton, Glyph::kMute, kWithDisabled, Backdrop::kWindow},
    {"Phonebook", "hold", 26, 26, Face::kIconButton, Glyph::kHold, kWithDisabled, Backdrop::kWindow},
    {"Phonebook", "resume", 26, 26, Face::kIconButton, Glyph::kResume, kWithDisabled, Backdrop::kWindow},
    // Call history filters.
    {"CallHistory", "received", 26, 26, Face::kIconButton, Glyph::kReceived, kNormalPressedOver, Backdrop::kWindow},
    {"CallHistory", "dialled", 26, 26, Face::kIconButton, Glyph::kDialled, kNormalPressedOver, Backdrop::kWindow},
    {"CallHistory", "missed", 26, 26, Face::kIconButton, Glyph::kMissed, kNormalPressedOver, Backdrop::kWindow},
    {"CallHistory", "all", 26, 26, Face::kIconButton, Glyph::kAllCalls, kNormalPressedOver, Backdrop::kWindow},
    // Voicemail page.
    {"VoiceMail", "delete_all", 26, 26, Face::kIconButton, Glyph::kDeleteAll, kNormalPressedOver, Backdrop::kWindow},
    {"VoiceMail", "save", 26, 26, Face::kIconButton, Glyph::kSave, kNormalPressedOver, Backdrop::kWindow},
    {"VoiceMail", "play", 26, 26, Face::kIconButton, Glyph::kPlay, kNormalPressedOver, Backdrop::kWindow},
    {"VoiceMail", "stop", 26, 26, Face::kIconButton, Glyph::kStop, kNormalPressedOver, Backdrop::kWindow},
    // Dial pad.
    {"Dial", "1", 56, 38, Face::kKey, Glyph::kKey1, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "2", 56, 38, Face::kKey, Glyph::kKey2, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "3", 56, 38, Face::kKey, Glyph::kKey3, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "4", 56, 38, Face::kKey, Glyph::kKey4, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "5", 56, 38, Face::kKey, Glyph::kKey5, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "6", 56, 38, Face::kKey, Glyph::kKey6, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "7", 56, 38, Face::kKey, Glyph::kKey7, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "8", 56, 38, Face::kKey, Glyph::kKey8, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "9", 56, 38, Face::kKey, Glyph::kKey9, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "0", 56, 38, Face::kKey, Glyph::kKey0, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "star", 56, 38, Face::kKey, Glyph::kKeyStar, kNormalPressedOver, Backdrop::kWindow},
    {"Dial", "sharp", 56, 38, Face::kKey, Glyph::kKeySharp, kNormalPressedOver, Backdrop::kWindow},
    // Settings pages (white).
    {"Setting", "chack_box01", 16, 16, Face::kRadioBox, Glyph::kNone, kOptionBox, Backdrop::kWhite},
    {"Setting", "chack_box02", 16, 16, Face::kCheckBox, Glyph::kNone, kOptionBox, Backdrop::kWhite},
    {"Setting", "play", 26, 26, Face::kIconButton, Glyph::kPlay, kNormalPressedOver, Backdrop::kWhite},
    {"Setting", "stop", 26, 26, Face::kIconButton, Glyph::kStop, kNormalPressedOver, Backdrop::kWhite},
    {"Setting", "record", 26, 26, Face::kIconButton, Glyph::kRecord, kNormalPressedOver, Backdrop::kWhite},
    {"Setting", "pause_play", 26, 26, Face::kIconButton, Glyph::kPausePlay, kNormalPressedOver, Backdrop::kWhite},
    {"Setting", "pause_record", 26, 26, Face::kIconButton, Glyph::kPauseRecord, StateBit(State::kNormal),
     Backdrop::kWhite},
};

// The file name of one state image of `image`.
inline std::string SkinFileName(const SkinImage& image, const StateFile& file) {
    if (file.state == State::kNormal && !image.normalFileOverride.empty()) {
        return std::string(image.normalFileOverride);
    }
    return std::string(image.base) + std::string(file.suffix);
}

// Every state file of `image`, relative to the installation folder ("Skin/Menu/DialMain_n.bmp").
inline std::vector<std::string> SkinFilePaths(const SkinImage& image) {
    std::vector<std::string> paths;
    for (const StateFile& file : kStateFiles) {
        if ((image.states & StateBit(file.state)) != 0) {
            paths.push_back(std::string(kSkinFolder) + "/" + std::string(image.folder) + "/" +
                            SkinFileName(image, file));
        }
    }
    return paths;
}

// Pictures the program names by resource number (and a few it names by role), installed as
// "Res/bitmap<id>.bmp" or "Res/<name>.bmp".
enum class Art : std::uint8_t {
    kRowIcon,           // list row image; black is the list's mask colour
    kNumberRowIcon,     // the same for a call with a telephone number: a dial-pad mark is added
    kTabNormal,         // settings sheet tab, three-slice with 3-pixel caps
    kTabSelected,
    kSliderThumb,
    kSliderTrack,
    kVolumeWedge,
    kLogo,
    kHandsetPicture,
    kPhoneModePicture,  // handset on the computer only
    kBothLinesPicture,  // handset on the computer and the telephone line
    kIndicatorOn,
    kIndicatorOff,
    kIndicatorUnavailable,
};

struct ResourceImage {
    std::string_view fileName;  // below "Res/"
    int width;
    int height;
    Art art;
    Glyph glyph;
};

inline constexpr std::string_view kResourceFolder = "Res";

inline constexpr ResourceImage kResourceImages[] = {
    // Call history rows, by call kind.
    {"bitmap144.bmp", 16, 16, Art::kRowIcon, Glyph::kReceived},
    {"bitmap143.bmp", 16, 16, Art::kRowIcon, Glyph::kDialled},
    {"bitmap142.bmp", 16, 16, Art::kRowIcon, Glyph::kMissed},
    {"bitmap169.bmp", 16, 16, Art::kNumberRowIcon, Glyph::kReceived},
    {"bitmap170.bmp", 16, 16, Art::kNumberRowIcon, Glyph::kDialled},
    {"bitmap171.bmp", 16, 16, Art::kNumberRowIcon, Glyph::kMissed},
    // Voicemail rows (unheard, heard) and recorded-message rows (Skype caller, telephone line).
    {"bitmap183.bmp", 16, 16, Art::kRowIcon, Glyph::kVoicemailUnheard},
    {"bitmap174.bmp", 16, 16, Art::kRowIcon, Glyph::kVoicemail},
    {"bitmap173.bmp", 16, 16, Art::kRowIcon, Glyph::kPerson},
    // Settings sheet.
    {"bitmap155.bmp", 100, 24, Art::kTabNormal, Glyph::kNone},
    {"bitmap154.bmp", 100, 24, Art::kTabSelected, Glyph::kNone},
    {"bitmap179.bmp", 274, 176, Art::kPhoneModePicture, Glyph::kNone},
    {"bitmap180.bmp", 274, 176, Art::kBothLinesPicture, Glyph::kNone},
    // Volume and progress sliders.
    {"bitmap159.bmp", 10, 20, Art::kSliderThumb, Glyph::kNone},
    {"bitmap164.bmp", 170, 20, Art::kSliderTrack, Glyph::kNone},
    {"bitmap165.bmp", 170, 16, Art::kVolumeWedge, Glyph::kNone},
    // Information page: logo (main window, settings-only start) and the handset picture.
    {"bitmap162.bmp", 240, 64, Art::kLogo, Glyph::kBrandHandset},
    {"bitmap186.bmp", 240, 48, Art::kLogo, Glyph::kBrandHandset},
    {"bitmap181.bmp", 210, 230, Art::kHandsetPicture, Glyph::kNone},
    // Quick service panel switch indicators.
    {"indicator_on.bmp", 16, 16, Art::kIndicatorOn, Glyph::kNone},
    {"indicator_off.bmp", 16, 16, Art::kIndicatorOff, Glyph::kNone},
    {"indicator_unavailable.bmp", 16, 16, Art::kIndicatorUnavailable, Glyph::kNone},
};

// Window and status icons, installed as "Res/icon<id>.ico" (16, 24, 32 and 48 pixels) and
// "Res/icon<id>.png" (48 pixels).
struct IconImage {
    int id;
    Glyph glyph;
};

inline constexpr IconImage kIcons[] = {
    {128, Glyph::kBrandHandset},           // application
    {130, Glyph::kPresenceAway},
    {131, Glyph::kPresenceUnknown},
    {132, Glyph::kPresenceDoNotDisturb},
    {134, Glyph::kPresenceInvisible},
    {135, Glyph::kPresenceNotAvailable},
    {136, Glyph::kPresenceOffline},
    {137, Glyph::kPresenceOnline},
    {139, Glyph::kPresenceSkypeMe},
    {140, Glyph::kBrandHandset},           // help dialog, calls to telephone numbers
    {161, Glyph::kRing},                   // ring-tone list
};

inline constexpr std::array<int, 4> kIconSizes{16, 24, 32, 48};

inline std::string IconFileStem(const IconImage& icon) {
    return std::string(kResourceFolder) + "/icon" + std::to_string(icon.id);
}

}  // namespace kolm::assets
