#pragma once

#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include "frame/app/ui_language.h"

namespace kolm::manager {

// The base name of Qt's translation of its own texts (standard buttons, ...) for a manager
// language: "qtbase_zh_CN", "qtbase_zh_TW"; empty for English, the language Qt is written in.
QString QtTranslationName(LanguageIndex language);

// Loads Qt's translation for `language` from `folder` into `translator` and installs it in the
// application, so Qt's own buttons speak the language of the UI texts. False when there is
// nothing to load (English) or the file is missing (Qt's texts then stay English). Needs a
// QCoreApplication; `translator` must outlive its use.
bool InstallQtTranslation(LanguageIndex language, QTranslator& translator,
                          const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

}  // namespace kolm::manager
