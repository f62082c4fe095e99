/*
 * Builds the call buttons from the kBarButtons table and lays them out in a row on each resize.
 * Each click leads to a store call, a change code sent through services_.notifier, or both. The
 * mute look and the enabled state are read from the store whenever the page asks for a refresh.
 * The call target comes from the page through selection_, which is read only at click time.
 */
#include "call_control_bar.h"

#include <array>

#include "frame/skin/skin_button.h"
#include "pages/page_skin.h"

namespace kolm::manager {

using shared::ChangeCode;

namespace {

// One row of kBarButtons: command id, image base name under Phonebook/, the withDisabled flag
// passed to MakeSkinButton (true only for the three buttons refreshEnabled can disable), and a
// tooltip string key.
struct BarButton {
    int id;
    const char* base;
    bool withDisabled;
    const char* tipKey;
};

// In the order they are made and laid out.
constexpr std::array<BarButton, 6> kBarButtons = {{
    {CCallControlBar::kCallId, "openskype", false, "IDS_SKYPE"},
    {CCallControlBar::kHangUpId, "closeskype", false, "IDS_HANGUP"},
    {CCallControlBar::kConferenceId, "multiComm", false, "IDS_CONFERENCECALL"},
    {CCallControlBar::kMuteId, "mute", true, "IDS_MUTE"},
    {CCallControlBar::kHoldId, "hold", true, "IDS_HOLDCALL"},
    {CCallControlBar::kResumeId, "resume", true, "IDS_RESUMECALL"},
}};

constexpr int kButtonGap = 12;
const QString kSubFolder = QStringLiteral("Phonebook/");

}  // namespace

CCallControlBar::CCallControlBar(PageServices& services, Selection selection, QWidget* parent)
    : QWidget(parent), services_(services), selection_(std::move(selection)) {
    setObjectName(QStringLiteral("control3022"));
    setMinimumHeight(kHeight);
    const SkinFolders folders = services_.host.skinFolders();
    for (const BarButton& entry : kBarButtons) {
        CSkinButton* button =
            MakeSkinButton(this, folders, {kSubFolder, QString::fromLatin1(entry.base), entry.withDisabled},
                           services_.host.uiString(QString::fromLatin1(entry.tipKey)), entry.id, kPageButtonSize);
        // Keyed by id; the later lookups through kMuteId and the others depend on each of those
        // ids being in kBarButtons, and button() returns null for any other id.
        buttons_[entry.id] = button;
    }
    // While selected, the mute button shows mute_d.bmp, and setMuteLook switches to that look when
    // the store reports muted.
    buttons_[kMuteId]->SetSelectedImage(SkinFile(folders, kSubFolder, QStringLiteral("mute_d.bmp")));
    connect(buttons_[kCallId], &QAbstractButton::clicked, this, [this] { callSelection(); });
    connect(buttons_[kHangUpId], &QAbstractButton::clicked, this, [this] { notify(ChangeCode::kFinishAllCalls); });
    connect(buttons_[kConferenceId], &QAbstractButton::clicked, this,
            [this] { notify(ChangeCode::kOpenSkypeConference); });
    connect(buttons_[kMuteId], &QAbstractButton::clicked, this, [this] { toggleMute(); });
    connect(buttons_[kHoldId], &QAbstractButton::clicked, this, [this] { notify(ChangeCode::kToggleHold); });
    connect(buttons_[kResumeId], &QAbstractButton::clicked, this, [this] { resumeHeldCall(); });
    // The initial state is read from the store once; later changes arrive through the page's calls
    // to refreshMute and refreshEnabled.
    refreshEnabled();
    refreshMute();
}

CSkinButton* CCallControlBar::button(int id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

void CCallControlBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Buttons are centred vertically; x moves on by the button size plus the 12-pixel gap, so
    // button n sits at 12 + n * (kPageButtonSize + 12).
    const int top = (height() - kPageButtonSize) / 2;
    int x = kButtonGap;
    for (const BarButton& entry : kBarButtons) {
        buttons_[entry.id]->move(x, top);
        x += kPageButtonSize + kButtonGap;
    }
}

void CCallControlBar::notify(ChangeCode code, platform::LParam value) {
    services_.notifier.NotifyMiddleware(code, value);
}

void CCallControlBar::callSelection() {
    const QString target = selection_ ? selection_() : QString();
    // With no selection nothing is written to the store and the middleware is not rung.
    if (target.isEmpty()) return;
    // The target goes into the store first, then kMakeCall rings the middleware to act on it.
    services_.store.MakeACall(target);
    notify(ChangeCode::kMakeCall);
}

void CCallControlBar::setMuteLook(int muted) {
    CSkinButton* mute = buttons_[kMuteId];
    mute->SetButtonTip(services_.host.uiString(muted != 0 ? QStringLiteral("IDS_UNMUTE") : QStringLiteral("IDS_MUTE")));
    // The tooltip is set on every call, but a repaint happens only when the selected flag actually
    // changes.
    if ((muted != 0) != mute->selectedFlag()) {
        mute->setSelectedFlag(muted != 0);
        mute->update();
    }
}

void CCallControlBar::toggleMute() {
    // The store decides the new mute value from the true flag and the current look (0 or 1); the
    // bar shows whatever value is returned, not the click, and then rings kMuteChanged.
    const int muted = services_.store.ToggleMuteSetting(true, buttons_[kMuteId]->selectedFlag() ? 1 : 0);
    setMuteLook(muted);
    notify(ChangeCode::kMuteChanged);
}

void CCallControlBar::refreshMute() {
    // The same store call with false; the look follows the returned value, and no change code is
    // sent.
    setMuteLook(services_.store.ToggleMuteSetting(false, buttons_[kMuteId]->selectedFlag() ? 1 : 0));
}

void CCallControlBar::refreshEnabled() {
    const bool active = services_.store.IsCallActive();
    // Only mute, hold and resume depend on an active call; call, hang up and conference stay as
    // they are.
    for (const int id : {kMuteId, kHoldId, kResumeId}) buttons_[id]->setEnabled(active);
}

void CCallControlBar::resumeHeldCall() {
    std::vector<HeldCallRow> rows;
    // Each held call gets the contact's name when its handle is among the contacts; otherwise the
    // name is left empty.
    for (const HeldCall& call : services_.store.GetHoldCalls()) {
        const Contact* contact = services_.contacts.find(call.handle);
        rows.push_back({call.callId, contact != nullptr ? contact->name : QString(), call.handle});
    }
    const std::optional<int> chosen = services_.dialogs.chooseHeldCall(this, rows);
    // A cancelled dialog, or an index outside the rows, ends here.
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(rows.size())) return;
    bool numeric = false;
    // For example, the call id "57" parses to 57 and is sent as the lParam of kAnswerCall, while
    // "abc" or "0" sends nothing.
    const qlonglong callId = rows[static_cast<std::size_t>(*chosen)].callId.toLongLong(&numeric);
    // The middleware resumes a call by its number; a stored id that is none names no call.
    if (!numeric || callId <= 0) return;
    notify(ChangeCode::kAnswerCall, static_cast<platform::LParam>(callId));
}

}  // namespace kolm::manager
