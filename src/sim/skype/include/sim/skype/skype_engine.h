#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sim/skype/skype_world.h"

namespace kolm::sim::skype {

enum class OutputKind {
    Reply,         // the answer to the command being handled
    Notification,  // a change Skype reports on its own
};

// Where the engine's lines go (to the attached client and the transcript).
using EngineOutput = std::function<void(OutputKind kind, const std::string& line)>;

// What the far end of a call (or the user at Skype's own window) does.
enum class FarEndAction {
    Answer,   // a ringing call is picked up (the callee of an outgoing call, or the user in Skype)
    Hangup,   // the other side ends the call (a ringing outgoing call is refused)
    GiveUp,   // the caller of a ringing incoming call stops calling: the call is missed
    Busy,     // the callee of an outgoing call is busy
    Fail,     // the call fails (network, gateway)
    Hold,     // the other side puts the call on hold
    Resume,   // ... and takes it back
};

// Either the id of the object created or why nothing was done.
struct Outcome {
    int id = 0;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The stand-in Skype itself: answers the desktop API's commands as Skype does and reports the
// world's changes (a call rings, a friend comes online, a voicemail arrives) as Skype's
// notifications. It knows nothing of the transport: every line goes to the output.
//
// Replies come before the notifications a command causes; a command sent with a "#id " prefix gets
// its reply with the same prefix, notifications never carry one. Errors are "ERROR <n> <text>" with
// Skype's own numbers.
class SkypeEngine {
public:
    // `unixClock`: seconds since 1970, for time stamps. Starts signed in as `handle`.
    SkypeEngine(std::function<std::int64_t()> unixClock, EngineOutput output, std::string handle = "kolmuser");

    // One command from the client, without the terminating zero.
    void handleCommand(std::string_view line);
    // The status lines Skype sends a client right after it attached.
    void greetClient();

    // The world. Each returns an error text, empty when done.
    std::string login(const std::string& handle);
    std::string logout();
    std::string addFriend(Friend added);
    std::string removeFriend(std::string_view handle);
    // A friend's online status, or the own user status when `handle` is the signed-in user.
    std::string setOnlineStatus(std::string_view handle, std::string_view word);
    Outcome ringIncoming(std::string_view from, bool pstn);
    // An outgoing call as "CALL <target>" places it (also used by Skype's own call button).
    Outcome placeCall(std::string_view target);
    // On `callId`, or when none is given on the newest call the action fits.
    std::string farEnd(FarEndAction action, std::optional<int> callId);
    Outcome receiveVoicemail(std::string_view from, int seconds);
    std::string setBalance(std::int64_t hundredths, std::string_view currency);
    Outcome receiveChatMessage(std::string_view from, std::string_view body);
    // Sends any line as a notification (tests of the client's parser).
    void sendRaw(const std::string& line);

    const SkypeWorld& world() const { return world_; }
    bool loggedIn() const { return world_.account.loggedIn; }

private:
    struct ApiError {
        int code;
        std::string_view text;
    };

    // Command families (skype_commands.cpp).
    void dispatch(std::string_view command);
    void handleGet(std::string_view rest);
    void handleSet(std::string_view rest);
    void handleSearch(std::string_view rest);
    void handleCallCommand(std::string_view rest);
    void handleAlter(std::string_view rest);
    void handleClear(std::string_view rest);
    void handleOpen(std::string_view command, std::string_view rest);
    void handleButton(std::string_view command, std::string_view key);
    void getUser(std::string_view rest);
    void setUser(std::string_view rest);
    void getCall(std::string_view rest);
    void setCall(std::string_view rest);
    void getProfile(std::string_view property);
    void setProfile(std::string_view rest);
    void getVoicemail(std::string_view rest);
    void alterVoicemail(std::string_view rest, std::string_view command);
    void getChatMessage(std::string_view object, std::string_view rest);
    void setChatMessage(std::string_view object, std::string_view rest);
    void getDevice(std::string_view object);
    void setDevice(std::string_view object, std::string_view value);
    void getRingtone(std::string_view rest);
    void setRingtone(std::string_view rest);
    void setMute(std::string_view value);
    void setUserStatus(std::string_view value);
    void setWindowState(std::string_view value);
    void alterCall(std::string_view rest, std::string_view command);
    // The call named by an id word, or the error it deserves (19/20 for SET, 11/12 for GET).
    Call* callFor(std::string_view idWord, ApiError invalid, ApiError unknown);

    // Call state (skype_engine.cpp).
    void changeStatus(Call& call, std::string status);
    std::string shownStatus(const Call& call) const;
    enum class LocalAction { Answer, Hold, Resume, Hangup };
    // The status the user's action at this end gives the call; empty when it does not apply.
    static std::string localTransition(const Call& call, LocalAction action);
    std::optional<ApiError> sendDtmf(Call& call, std::string_view tone);
    // Replies with `replyLine(conference id)` before the notifications the join causes.
    std::optional<ApiError> joinConference(Call& joining, int masterId,
                                           const std::function<std::string(int confId)>& replyLine);
    // Checks the target and adds the call in ROUTING without telling anyone; the error is the
    // API's "ERROR <n> <text>" line.
    Outcome createOutgoingCall(std::string_view target);
    // Reports the new call's way to the callee: ROUTING, then RINGING or a failure.
    void progressOutgoing(Call& call);
    Call& newCall(CallDirection direction, std::string_view partner, bool pstn);
    Call* newestCall(const std::function<bool(const Call&)>& fits);
    void muteOffWithoutCalls();
    std::string displayNameOf(std::string_view handle);

    void reply(const std::string& line);
    void fail(ApiError error);
    void notify(const std::string& line);

    std::function<std::int64_t()> unixClock_;
    EngineOutput output_;
    SkypeWorld world_;
    std::string replyTag_;  // "#id " of the command being handled
};

}  // namespace kolm::sim::skype
