#pragma once

#include <QString>
#include <QWidget>

#include "data/profile_store.h"
#include "frame/window/main_window_host.h"

class QLabel;

namespace kolm::manager {

class CStaticLink;

// The last page of the settings sheet: the logo, the program and handset firmware versions, the
// rights notice, a link to the vendor's web site and a picture of the handset.
class CInfoPage : public QWidget {
public:
    static constexpr std::string_view kVendorAddress = "https://www.kolm.example/";
    // The version the Pavrin product shows whatever the settings file holds.
    static constexpr std::string_view kPavrinVersion = "1.0.0.17";

    struct Options {
        bool settingsOnly = false;        // the manager runs as its settings sheet alone
        bool replacesProductName = true;  // the Pavrin product
    };

    CInfoPage(MainWindowHost& host, ProfileStore& store, Options options, QWidget* parent);

    QString programVersionText() const;
    QString firmwareVersionText() const;
    CStaticLink* link() const { return link_; }

private:
    QLabel* row(const QString& text, int top);

    QLabel* program_ = nullptr;
    QLabel* firmware_ = nullptr;
    CStaticLink* link_ = nullptr;
};

}  // namespace kolm::manager
