#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "settings/settings_services.h"

class QLabel;

namespace kolm::manager {

class CSkinButton;
class CSkinCheckBox;

// One switch of a quick panel: an indicator (on, off, unavailable), a label and the skinned toggle
// whose pressed look is the value; the toggle says what a click does ("Off" while on).
class CQuickSwitchRow : public QWidget {
public:
    enum class Indicator { kOn, kOff, kUnavailable };

    CQuickSwitchRow(const SettingsServices& services, int id, const char* labelKey, QWidget* parent = nullptr);

    // Shows `on`, and whether the switch can be used now.
    void showValue(bool on, bool enabled);
    Indicator indicator() const { return indicator_; }
    CSkinButton* toggle() const { return toggle_; }
    QLabel* label() const { return label_; }
    void setClickHandler(std::function<void()> handler) { clicked_ = std::move(handler); }

private:
    const SettingsServices& services_;
    QLabel* light_;
    QLabel* label_;
    CSkinButton* toggle_;
    Indicator indicator_ = Indicator::kOff;
    std::function<void()> clicked_;
};

// The call-service switches of the standard handset's main settings page: PC voicemail, Skype call
// forwarding and Skype voicemail. Each click takes effect at once: the panel writes its values and
// rings the middleware.
class CQuickServicePanel : public QWidget {
public:
    static constexpr int kPcVoicemailId = 3007;
    static constexpr int kSkypeForwardId = 3118;
    static constexpr int kSkypeVoicemailId = 3119;

    explicit CQuickServicePanel(SettingsServices& services, QWidget* parent = nullptr);

    // Reads the values from the settings file.
    void Load();
    // Shows the values.
    void Refresh();

    CQuickSwitchRow* row(int id) const;

private:
    void togglePcVoicemail();
    void toggleSkypeForward();
    void toggleSkypeVoicemail();
    bool haveForwardNumber();
    void saveAndRefresh();

    SettingsServices& services_;
    bool pcVoicemail_ = false;
    bool skypeForward_ = false;
    QString forwardNumber_;
    bool skypeVoicemail_ = false;
    bool hasSkypeOut_ = false;
    bool hasSkypeVoicemail_ = false;
    bool skypeService_ = false;

    CQuickSwitchRow* pcVoicemailRow_;
    QLabel* skypeHeading_;
    CQuickSwitchRow* skypeForwardRow_;
    CQuickSwitchRow* skypeVoicemailRow_;
};

// The call-diversion switches of the gateway handset's main settings page: Skype calls to the PC
// voicemail or onward to a SkypeOut number, telephone-line calls to the PC voicemail or onward with
// the answering machine's password. Both kinds of calls share the PC voicemail switch of the file.
class CQuickDivertPanel : public QWidget {
public:
    static constexpr int kVoipGroupId = 3111;
    static constexpr int kVoipVoicemailId = 3007;
    static constexpr int kVoipCallOutId = 3009;
    static constexpr int kPstnGroupId = 3112;
    static constexpr int kPstnVoicemailId = 3008;
    static constexpr int kPasswordId = 3010;

    explicit CQuickDivertPanel(SettingsServices& services, QWidget* parent = nullptr);

    void Load();
    void Refresh();

    CQuickSwitchRow* row(int id) const;
    CSkinCheckBox* voipGroup() const { return voipGroup_; }
    CSkinCheckBox* pstnGroup() const { return pstnGroup_; }

private:
    void voipGroupClicked();
    void pstnGroupClicked();
    void toggleVoipVoicemail();
    void toggleVoipCallOut();
    void togglePstnVoicemail();
    void togglePassword();
    bool haveCallOutNumber();
    bool havePassword();
    void saveAndRefresh();

    SettingsServices& services_;
    bool voipOn_ = false;
    bool pstnOn_ = false;
    bool voipVoicemail_ = false;
    bool voipCallOut_ = false;
    bool pstnVoicemail_ = false;
    bool passwordOn_ = false;
    int password_ = 0;

    CSkinCheckBox* voipGroup_;
    CQuickSwitchRow* voipVoicemailRow_;
    CQuickSwitchRow* voipCallOutRow_;
    CSkinCheckBox* pstnGroup_;
    CQuickSwitchRow* pstnVoicemailRow_;
    CQuickSwitchRow* passwordRow_;
};

}  // namespace kolm::manager
