/*
 * Connects the middleware with the manager's client windows over the desktop bus. A client
 * announces itself with a discover message, gets an attach back, and is kept in a bounded list;
 * the client whose discover carried the manager kind also becomes the manager window. Change
 * notices from a program that owns a listed client are routed by their code to ManagerRequests,
 * which HandsetManagerActions carries out on the handset, settings, Skype session, phone and
 * answering machine. Notices go back out to every client still on the bus, and goodbyes that
 * cannot be checked at once are rechecked on a timer. OpenManager asks a running manager to come
 * forward or starts the manager program with tags from ManagerTags, quoted by QuoteArgument.
 */
#include "manager_link.h"

#include <algorithm>
#include <system_error>

#include "device/display_items.h"
#include "shared/settings_keys.h"
#include "window_ids.h"

namespace kolm::middleware {

namespace ini = shared::ini;
using shared::ChangeCode;

namespace {

// How often, and how many times, a goodbye that could not be checked is looked at again.
constexpr platform::Milliseconds kGoodbyeRecheckPeriod{250};
// Twelve looks 250 ms apart watch a goodbye for about three seconds after the latest
// recheckGoodbye call.
constexpr int kGoodbyeLooks = 12;

enum class Route { Ignore, Reload, ClientClosing, Brightness, VoiceEffect, DriverProperty, Skype, Phone };

// Groups the codes by the request they turn into; a code not listed here falls to Ignore.
Route RouteOf(ChangeCode code) {
    switch (code) {
    case ChangeCode::kSettingsChanged: return Route::Reload;
    case ChangeCode::kClientClosing: return Route::ClientClosing;
    case ChangeCode::kDisplayBrightnessChanged: return Route::Brightness;
    case ChangeCode::kVoiceEffectChanged: return Route::VoiceEffect;
    case ChangeCode::kEchoCancellationChanged:
    case ChangeCode::kMicArrayChanged: return Route::DriverProperty;
    case ChangeCode::kMakeCall:
    case ChangeCode::kContactsChanged:
    case ChangeCode::kFinishAllCalls:
    case ChangeCode::kOpenSkypeSearch:
    case ChangeCode::kOpenSkypeAddFriend:
    case ChangeCode::kAnswerCall:
    case ChangeCode::kOpenSkypeConference:
    case ChangeCode::kDeleteFriend:
    case ChangeCode::kChangeFriendName:
    case ChangeCode::kRingTonesChanged:
    case ChangeCode::kConnectStatusChanged:
    case ChangeCode::kMuteChanged:
    case ChangeCode::kOpenSkypeBlockedUsers:
    case ChangeCode::kShowFriend:
    case ChangeCode::kClearCallHistory:
    case ChangeCode::kSendDtmf:
    case ChangeCode::kCallForwardChanged:
    case ChangeCode::kVoicemailEnableChanged:
    case ChangeCode::kOpenSkypeCallHistory:
    case ChangeCode::kOpenSkypeOwnStatus: return Route::Skype;
    case ChangeCode::kRecordedMessagesReviewed:
    case ChangeCode::kStopRespondingTone:
    case ChangeCode::kToggleHold:
    case ChangeCode::kLineDialMode:
    case ChangeCode::kPlayDeviceChanged:
    case ChangeCode::kRingerTest:
    case ChangeCode::kPowerSchemeChanged: return Route::Phone;
    // Notices the middleware itself sends; a client ringing with them asks for nothing.
    case ChangeCode::kCallRecordingSwitched:
    case ChangeCode::kCallRecordingSaved:
    case ChangeCode::kRecordedMessagesChanged:
    case ChangeCode::kCallHistoryChanged:
    case ChangeCode::kBalanceChanged:
    case ChangeCode::kCallActiveChanged: return Route::Ignore;
    }
    return Route::Ignore;
}

}  // namespace

// Tags are concatenated with no separator beyond their own "#". For example, a set
// driverPlayRecord, version 7, a set model flag and the tray form, with every other fact false,
// give "#WITHTA#WITHVOICEMAIL#WITHINFO#MCUVERSION_7_#ORVANEVER#SETTINGPAGE".
std::string ManagerTags(const ManagerLaunchFacts& facts, bool modelFlag, ManagerForm form) {
    std::string tags;
    if (facts.mcuType129) tags += "#WITHGBOX";
    if (facts.mcuType130) tags += "#WITHTA";
    tags += "#WITHTA";
    if (facts.driverPlayRecord) tags += "#WITHVOICEMAIL";
    tags += "#WITHINFO";
    tags += "#MCUVERSION_" + std::to_string(facts.mcuVersion) + "_";
    if (modelFlag) tags += "#ORVANEVER";
    if (modelFlag && form == ManagerForm::Tray) tags += "#SETTINGPAGE";
    if (facts.micArrayReadable) tags += "#WITHMICARRAY";
    if (facts.echoCancellationReadable) tags += "#WITHAEC";
    return tags;
}

std::string QuoteArgument(std::string_view argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled, and the quote escaped.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote the run must be doubled, or it would escape that quote.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

ManagerLink::ManagerLink(platform::EventLoop& loop, platform::DesktopBus& bus, SettingsFile& settings,
                         platform::SystemServices& system, ManagerRequests& requests, ManagerHost& host, Trace trace)
    : loop_(loop), bus_(bus), settings_(settings), system_(system), requests_(requests), host_(host), trace_(trace) {}

// Forgets every client, the manager window and any pending goodbye, so after a restart each client
// has to discover again.
void ManagerLink::start(const Endpoint& endpoint) {
    endpoint_ = endpoint;
    clients_.clear();
    managerWindow_ = 0;
    pendingGoodbyes_.clear();
    loop_.killTimer(link_timer::kGoodbyeRecheck);
}

// A window is queued only once, but each call resets the look count to twelve and sets the timer
// again.
void ManagerLink::recheckGoodbye(platform::WindowHandle window) {
    if (std::find(pendingGoodbyes_.begin(), pendingGoodbyes_.end(), window) == pendingGoodbyes_.end()) {
        pendingGoodbyes_.push_back(window);
    }
    goodbyeLooksLeft_ = kGoodbyeLooks;
    loop_.setTimer(link_timer::kGoodbyeRecheck, kGoodbyeRecheckPeriod);
}

bool ManagerLink::onTimer(std::uint32_t id) {
    if (id != link_timer::kGoodbyeRecheck) return false;
    // On each look a window no longer listed as a client is dropped from the queue, one still on
    // the bus stays queued, and one the bus no longer knows is removed as a client.
    std::erase_if(pendingGoodbyes_, [&](platform::WindowHandle window) {
        if (std::find(clients_.begin(), clients_.end(), window) == clients_.end()) return true;
        if (!clientIsGone(window)) return false;
        removeClient(window);
        trace_.line("manager link: window " + std::to_string(window) + " left");
        return true;
    });
    // A window still there after the last look was not saying goodbye itself: it stays a client.
    if (pendingGoodbyes_.empty() || --goodbyeLooksLeft_ <= 0) {
        pendingGoodbyes_.clear();
        loop_.killTimer(link_timer::kGoodbyeRecheck);
    }
    return true;
}

void ManagerLink::onDiscover(const platform::Message& message) {
    const platform::WindowHandle client = message.wParam;
    // A program may only announce its own windows: anything else would let it redirect our notices.
    if (!bus_.sentBy(message.sender, client)) {
        trace_.line("manager link: discover for a window not owned by its sender ignored");
        return;
    }
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
        // The limit applies only to new windows: a client already listed is attached again even
        // when the list is full.
        if (clients_.size() >= kMaxClients) {
            trace_.line("manager link: client list full, discover ignored");
            return;
        }
        clients_.push_back(client);
    }
    // Even a client that was already listed gets a fresh attach, which names the middleware's
    // window in wParam.
    if (message.lParam == shared::kManagerClientKind) managerWindow_ = client;
    bus_.post(client, endpoint_.attach, endpoint_.window, 0);
    trace_.line("manager link: window " + std::to_string(client) + " discovered the middleware: attach sent");
}

bool ManagerLink::sentByClient(platform::PeerId sender) {
    return std::any_of(clients_.begin(), clients_.end(),
                       [&](platform::WindowHandle client) { return bus_.sentBy(sender, client); });
}

// A zero handle and any window not in the list never count as gone; only a listed window the bus
// no longer knows does.
bool ManagerLink::clientIsGone(platform::WindowHandle window) {
    return window != 0 && std::find(clients_.begin(), clients_.end(), window) != clients_.end() &&
           !bus_.isWindow(window);
}

void ManagerLink::onChanging(const platform::Message& message) {
    const auto code = shared::ChangeCodeFromWParam(message.wParam);
    if (!code) return;
    // A client that says goodbye and ends at once may have left the bus before this is read, so
    // that its program can no longer be told apart; a client window that is gone may be dropped on
    // anyone's word.
    if (*code == ChangeCode::kClientClosing && clientIsGone(static_cast<platform::WindowHandle>(message.lParam))) {
        removeClient(static_cast<platform::WindowHandle>(message.lParam));
        trace_.line("manager link: window " + std::to_string(message.lParam) + " left");
        return;
    }
    // A notice names no window of its sender: it counts when its program owns an attached client.
    if (!sentByClient(message.sender)) {
        const auto window = static_cast<platform::WindowHandle>(message.lParam);
        if (*code == ChangeCode::kClientClosing && std::find(clients_.begin(), clients_.end(), window) != clients_.end()) {
            // Its program may have left the bus a moment before its window is seen to go.
            recheckGoodbye(window);
        }
        trace_.line("manager link: notice " + std::to_string(message.wParam) +
                    " ignored: its program has no window that discovered the middleware");
        return;
    }
    trace_.line("manager link: notice " + std::to_string(message.wParam) + " from the manager");
    switch (RouteOf(*code)) {
    case Route::Ignore: return;
    case Route::Reload:
        requests_.reloadSettings();
        // Besides the reload, the model build echoes kSettingsChanged to every client, including
        // the sender.
        if (endpoint_.modelFlag) NotifyManager(ChangeCode::kSettingsChanged);
        return;
    case Route::ClientClosing: {
        const auto window = static_cast<platform::WindowHandle>(message.lParam);
        // The window is removed when the sender owns it or it is already gone; a listed window
        // that is still present is rechecked, and an unlisted one is ignored.
        if (message.lParam > 0 && (bus_.sentBy(message.sender, window) || clientIsGone(window))) {
            removeClient(window);
            trace_.line("manager link: window " + std::to_string(window) + " left");
        } else if (std::find(clients_.begin(), clients_.end(), window) != clients_.end()) {
            // The bus may be telling of the window's end just now: looked at again.
            recheckGoodbye(window);
        }
        return;
    }
    case Route::Brightness: requests_.displayBrightnessChanged(); return;
    case Route::VoiceEffect: requests_.voiceEffectChanged(); return;
    case Route::DriverProperty: requests_.driverPropertyChanged(*code); return;
    case Route::Skype: requests_.skypeRequest(*code, message.lParam); return;
    case Route::Phone: requests_.phoneRequest(*code, message.lParam); return;
    }
}

void ManagerLink::notifyManager(ChangeCode code) {
    // While the settings file has pending writes the notice is handed to it instead of being
    // posted now.
    if (settings_.pending()) {
        settings_.notifyManager(code);
    } else {
        NotifyManager(code);
    }
}

void ManagerLink::NotifyManager(ChangeCode code, platform::LParam argument) {
    const auto wParam = static_cast<platform::WParam>(code);
    // Walking from the back lets removeClient erase the current entry without shifting an entry
    // that has not been visited yet.
    for (auto index = clients_.size(); index-- > 0;) {
        const platform::WindowHandle client = clients_[index];
        if (bus_.isWindow(client)) {
            bus_.post(client, endpoint_.changing, wParam, argument);
        } else {
            removeClient(client);
            trace_.line("manager link: window " + std::to_string(client) + " is gone: dropped");
        }
    }
}

bool ManagerLink::OpenManager(bool show, ManagerForm form) {
    const ManagerLaunchFacts facts = host_.launchFacts();
    // The voicemail flag is written on every call, before the program check, so it is updated even
    // when no manager can be started.
    settings_.writeString(ini::section::kVm, ini::key::kHasVoicemail, facts.driverPlayRecord ? "1" : "0");
    std::error_code error;
    if (!std::filesystem::is_regular_file(managerProgram(), error)) {
        trace_.line("manager link: no manager program");
        return false;
    }
    // When show is false, a closing notice goes to every client and the call reports success
    // without starting anything.
    if (!show) {
        NotifyManager(ChangeCode::kClientClosing);
        return true;
    }
    bool started = true;
    if (managerWindow_ != 0 && bus_.isWindow(managerWindow_)) {
        // The desktop bus has no foreground of its own: the manager raises its window on request.
        bus_.post(managerWindow_, shared::kRaiseManagerWindow, 0, 0);
        trace_.line("manager link: window " + std::to_string(managerWindow_) + " is running: asked to come forward");
    } else {
        started = startManager(facts, form);
    }
    // The call-history query runs after a raise and also after a start that failed; it does not
    // run when the program is missing or when nothing was shown.
    if (endpoint_.modelFlag) host_.startCallHistoryQuery();
    return started;
}

bool ManagerLink::startManager(const ManagerLaunchFacts& facts, ManagerForm form) {
    const std::string program = managerProgram().string();
    // The program is read with quotes only, so a quote inside its path cannot be expressed.
    if (program.find('"') != std::string::npos) {
        trace_.line("manager link: manager path holds a quote, not started");
        return false;
    }
    // The program path is wrapped in plain quotes, which the check above makes unambiguous, while
    // the tags go through QuoteArgument.
    const std::string commandLine = "\"" + program + "\" " + QuoteArgument(ManagerTags(facts, endpoint_.modelFlag, form));
    trace_.line("manager link: starting " + commandLine);
    // Since nothing is waited for, the result reports only whether the program was started.
    return system_.runProgram(commandLine, /*wait=*/false);
}

std::filesystem::path ManagerLink::managerProgram() const {
    return settings_.installFolder() / kManagerProgramName;
}

// Removing the manager's window also clears managerWindow_, so OpenManager starts a new manager
// rather than posting to a stale handle.
void ManagerLink::removeClient(platform::WindowHandle window) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), window), clients_.end());
    if (managerWindow_ == window) managerWindow_ = 0;
}


HandsetManagerActions::HandsetManagerActions(HandsetStack& handset, SettingsFile& settings, SkypeSession& skype,
                                             PhonePort& phone, AnsweringMachinePort& answeringMachine, Trace trace)
    : handset_(handset),
      settings_(settings),
      skype_(skype),
      phone_(phone),
      answeringMachine_(answeringMachine),
      trace_(trace) {
    // The voice modes are loaded with the list cleared first only here; later reloads pass false.
    LoadVoiceModes(settings_, voiceModes_, /*clearFirst=*/true);
}

void HandsetManagerActions::reloadSettings() { answeringMachine_.reloadSettings(); }

void HandsetManagerActions::displayBrightnessChanged() {
    const int brightness =
        settings_.readInt(ini::section::kLcmSetting, ini::key::kLcmBrightness, handset_.config().lcmBrightness);
    // The configured brightness is the default, and the value read is clamped to a byte, e.g. 300
    // is sent as 255 and -5 as 0.
    handset_.output().sendMcuItem(item::kBrightness, static_cast<std::uint8_t>(std::clamp(brightness, 0, 255)));
}

void HandsetManagerActions::voiceEffectChanged() {
    LoadVoiceModes(settings_, voiceModes_, /*clearFirst=*/false);
    const int type = VoiceEffectType(voiceModes_);
    handset_.driver().SetVoiceEffect(type != 0, type);
}

void HandsetManagerActions::driverPropertyChanged(ChangeCode code) {
    const bool echo = code == ChangeCode::kEchoCancellationChanged;
    // Both properties read the same enable key from their own section, and a missing key means
    // off.
    const bool on = settings_.readInt(echo ? ini::section::kAec : ini::section::kMicArray, ini::key::kEnableState,
                                      0) != 0;
    if (echo) {
        handset_.driver().SetEchoCancellation(on);
    } else {
        handset_.driver().SetMicArray(on);
    }
}

void HandsetManagerActions::skypeRequest(ChangeCode code, platform::LParam argument) {
    // The Skype session gets the first chance at the request, and the phone receives only what it
    // declines; phoneRequest does the same with the answering machine first.
    if (!skype_.onManagerRequest(code, argument)) phone_.onManagerRequest(code, argument);
}

void HandsetManagerActions::phoneRequest(ChangeCode code, platform::LParam argument) {
    if (!answeringMachine_.onManagerRequest(code, argument)) phone_.onManagerRequest(code, argument);
}

ManagerLaunchFacts HandsetManagerActions::launchFacts() {
    ManagerLaunchFacts facts;
    auto& driver = handset_.driver();
    facts.driverPlayRecord = driver.DriverAvailable();
    const McuDescriptor& mcu = handset_.output().mcuDescriptor();
    facts.mcuType129 = mcu.type129;
    facts.mcuType130 = mcu.type130;
    facts.mcuVersion = mcu.version;
    // A property counts as readable when the driver's getter returns a value, whatever that value
    // is.
    facts.micArrayReadable = driver.GetMicArray().has_value();
    facts.echoCancellationReadable = driver.GetEchoCancellation().has_value();
    return facts;
}

void HandsetManagerActions::startCallHistoryQuery() { phone_.queryCallHistory(); }

}  // namespace kolm::middleware
