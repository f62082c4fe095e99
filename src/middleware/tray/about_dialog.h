#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "core/settings_file.h"
#include "core/ui_language.h"

class QLabel;

namespace kolm::middleware {

// What the About dialog shows besides its fixed texts, as the settings give it.
struct AboutDialogSettings {
    std::string product;          // the tray tooltip text
    std::string version;          // the program's version
    std::string connectIconFile;  // empty: the program's own icon
    // Present lines replace the dialog's own text for that line.
    std::optional<std::string> line1;
    std::optional<std::string> line2;
    std::optional<std::string> line3;
};

struct AboutLines {
    std::string line1;
    std::string line2;
    std::string line3;

    bool operator==(const AboutLines&) const = default;
};

// Reads the icon file and the line overrides from the settings' CUSTOMER section; a key that is
// missing leaves its line to the dialog, a key that is present but empty blanks it.
AboutDialogSettings ReadAboutDialogSettings(SettingsFile& settings, std::string product, std::string version);

// Line 1 is the version line with the product name put in; the settings' lines win over all three.
AboutLines ComposeAboutLines(const AboutDialogSettings& settings, UiLanguage language);

// The modal About box of the tray menu: an icon, three lines and OK.
class AboutDialog : public QDialog {
public:
    AboutDialog(const AboutDialogSettings& settings, UiLanguage language, QWidget* parent = nullptr);

    // True when the icon came from the configured file rather than the built-in one.
    bool showsIconFile() const { return showsIconFile_; }

private:
    bool showsIconFile_ = false;
};

}  // namespace kolm::middleware
