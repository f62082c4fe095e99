#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>

#include "pages/page_services.h"

namespace kolm::manager {

class CSkinButton;

// The strip of call buttons along the bottom of the phonebook, call history and dial pages. It
// keeps no call state of its own: each button writes what the middleware needs into the settings
// file (when anything) and rings it with the matching change code.
class CCallControlBar : public QWidget {
public:
    static constexpr int kCallId = 3024;
    static constexpr int kHangUpId = 3025;
    static constexpr int kConferenceId = 3026;
    static constexpr int kMuteId = 3023;
    static constexpr int kHoldId = 3027;
    static constexpr int kResumeId = 3028;
    static constexpr int kHeight = 50;

    // The page's selection to call: a handle or number, empty when there is none.
    using Selection = std::function<QString()>;

    CCallControlBar(PageServices& services, Selection selection, QWidget* parent);

    // The mute button follows SKYPEINFO/MUTE (the page was shown, or the middleware changed it).
    void refreshMute();
    // Mute, hold and resume work only while a call is active.
    void refreshEnabled();

    CSkinButton* button(int id) const;

    void callSelection();
    void toggleMute();
    void resumeHeldCall();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void notify(shared::ChangeCode code, platform::LParam value = 0);
    void setMuteLook(int muted);

    PageServices& services_;
    Selection selection_;
    std::map<int, CSkinButton*> buttons_;
};

}  // namespace kolm::manager
