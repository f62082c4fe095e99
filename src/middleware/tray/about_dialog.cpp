/*
 * Turns the customer settings into what the About box shows, then builds that box.
 * ReadAboutDialogSettings collects the icon file and three optional line overrides.
 * ComposeAboutLines, called from the constructor, merges those overrides with the language's own
 * texts. The constructor then lays out the icon, the three lines and an OK button.
 */
#include "tray/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/device_config.h"
#include "shared/settings_keys.h"
#include "tray/tray_icons.h"

namespace kolm::middleware {

namespace {
// The version-line template marks the product's place with this text; only its first occurrence is
// replaced.
constexpr std::string_view kProductPlaceholder = "Kolm Middleware";
constexpr int kBuiltInIconSize = 32;

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// A line break cannot be part of a settings value, so it tells a missing key from an empty one.
constexpr std::string_view kMissing = "\n";

// readString returns kMissing only when the key is absent, which becomes nullopt. A present key,
// even an empty one, comes back as its value and later replaces the dialog's text.
std::optional<std::string> ReadOptional(SettingsFile& settings, std::string_view key) {
    std::string value = settings.readString(shared::ini::section::kCustomer, key, kMissing);
    if (value == kMissing) return std::nullopt;
    return value;
}
}  // namespace

AboutDialogSettings ReadAboutDialogSettings(SettingsFile& settings, std::string product, std::string version) {
    namespace key = shared::ini::key;
    AboutDialogSettings about;
    about.product = std::move(product);
    about.version = std::move(version);
    about.connectIconFile =
        IconFilePath(settings.installFolder(), settings.readString(shared::ini::section::kCustomer, key::kConnectIcon, ""))
            .string();
    about.line1 = ReadOptional(settings, key::kAboutLine1);
    about.line2 = ReadOptional(settings, key::kAboutLine2);
    about.line3 = ReadOptional(settings, key::kAboutLine3);
    return about;
}

AboutLines ComposeAboutLines(const AboutDialogSettings& settings, UiLanguage language) {
    std::string versionLine(LoadUiString(UiString::AboutVersionLine, language));
    // Example: the template "Kolm Middleware version", product "Acme" and version "2.1" become
    // "Acme version" here and "Acme version 2.1" once the blank is added. A template without the
    // placeholder is used as it is.
    if (std::size_t at = versionLine.find(kProductPlaceholder); at != std::string::npos) {
        versionLine.replace(at, kProductPlaceholder.size(), settings.product);
    }
    // The template's text already ends in the blank before the version.
    if (versionLine.empty() || versionLine.back() != ' ') versionLine += ' ';
    versionLine += settings.version;

    AboutLines lines{versionLine, std::string(LoadUiString(UiString::AboutCopyrightLine, language)), ""};
    if (settings.line1) lines.line1 = *settings.line1;
    if (settings.line2) lines.line2 = *settings.line2;
    if (settings.line3) lines.line3 = *settings.line3;
    return lines;
}

AboutDialog::AboutDialog(const AboutDialogSettings& settings, UiLanguage language, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(LoadUiString(UiString::AboutTitle, language)));
    setModal(true);

    QPixmap iconPixmap = LoadIconFileAtOwnSize(settings.connectIconFile);
    // This is taken before the fallback replaces the pixmap, so showsIconFile() can tell a loaded
    // file from the built-in icon.
    showsIconFile_ = !iconPixmap.isNull();
    if (!showsIconFile_) iconPixmap = BuiltInTrayIcon(TrayIconKind::Connected, kBuiltInIconSize);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap);
    icon->setAlignment(Qt::AlignTop);

    const AboutLines lines = ComposeAboutLines(settings, language);
    auto* texts = new QVBoxLayout;
    // Every line gets a label, empty ones too, so the dialog always has three rows.
    for (const std::string* line : {&lines.line1, &lines.line2, &lines.line3}) {
        auto* label = new QLabel(ToQt(*line), this);
        label->setTextFormat(Qt::PlainText);  // settings text is shown as written, never as markup
        texts->addWidget(label);
    }

    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(LoadUiString(UiString::Ok, language)));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
}

}  // namespace kolm::middleware
