/*
 * Checks whether a voicemail folder can be used, and lays out the folder row: a label above an
 * edit with Default and Browse buttons. Typing, Default and Browse all end in changed(), which
 * calls the owner's handler if one is set. setFolder never calls it, so folders loaded by the
 * program are not reported as changes.
 */
#include "voicemail_folder_row.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "settings/file_utility.h"

namespace kolm::manager {

namespace {
// The longest path the settings file keeps (texts are cut at 259 characters when read).
constexpr int kMaxFolderLength = 259;
}  // namespace

std::optional<QString> VoicemailFolderProblem(const QString& folder) {
    if (folder.isEmpty()) return QStringLiteral("Warning: Voice mail folder is missing! Please write it!");
    // Normalising first means a path such as /tmp/.. becomes / and is refused as the root.
    const std::filesystem::path path = std::filesystem::path(folder.toStdString()).lexically_normal();
    // Relative paths fail even when they exist.
    const bool usable = path.is_absolute() && path != path.root_path() && QFileInfo(folder).isDir();
    if (!usable) return QStringLiteral("Warning: Voice mail folder doesn't exist!");
    return std::nullopt;
}

CVoicemailFolderRow::CVoicemailFolderRow(SettingsServices& services, Ids ids, QWidget* parent)
    : QWidget(parent),
      services_(services),
      label_(new QLabel(services.pages.host.uiString(QStringLiteral("IDS_STATIC_VMPATH")), this)),
      edit_(new QLineEdit(this)),
      default_(new QPushButton(services.pages.host.uiString(QStringLiteral("IDS_DEFAULT")), this)),
      browse_(new QPushButton(services.pages.host.uiString(QStringLiteral("IDS_BROWSE")), this)) {
    // The object names carry ids the caller chooses, so its controls can be found by name.
    edit_->setObjectName(QStringLiteral("control%1").arg(ids.edit));
    default_->setObjectName(QStringLiteral("control%1").arg(ids.defaultButton));
    browse_->setObjectName(QStringLiteral("control%1").arg(ids.browseButton));
    // The edit and setFolder both cut the text to 259 characters.
    edit_->setMaxLength(kMaxFolderLength);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_, 0, 0, 1, 3);
    layout->addWidget(edit_, 1, 0);
    layout->addWidget(default_, 1, 1);
    layout->addWidget(browse_, 1, 2);
    layout->setColumnStretch(0, 1);
    // textEdited fires only for typing, not for setText, so a change made through setFolder is
    // reported only by takeDefault and browse.
    connect(edit_, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(default_, &QPushButton::clicked, this, [this] { takeDefault(); });
    connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
}

QString CVoicemailFolderRow::folder() const { return edit_->text(); }

void CVoicemailFolderRow::setFolder(const QString& folder) { edit_->setText(folder.left(kMaxFolderLength)); }

void CVoicemailFolderRow::changed() {
    if (changed_) changed_();
}

void CVoicemailFolderRow::takeDefault() {
    setFolder(services_.pages.store.DefaultVmFolder());
    changed();
}

void CVoicemailFolderRow::browse() {
    const std::optional<QString> chosen = CFileUtility::BrowseForFolder(services_.dialogs, this);
    // A cancelled browse, or a folder equal to the one shown apart from case, changes nothing and
    // reports nothing.
    if (!chosen || chosen->compare(folder(), Qt::CaseInsensitive) == 0) return;
    setFolder(*chosen);
    changed();
}

}  // namespace kolm::manager
