/*
 * Maps a manager language to the base name of Qt's own translation file, then loads and installs
 * that file into the application.
 */
#include "qt_translations.h"

#include <QCoreApplication>

namespace kolm::manager {

QString QtTranslationName(LanguageIndex language) {
    switch (language) {
    case kSimplifiedChinese: return QStringLiteral("qtbase_zh_CN");
    case kTraditionalChinese: return QStringLiteral("qtbase_zh_TW");
    case kEnglish: break;
    }
    return {};
}

bool InstallQtTranslation(LanguageIndex language, QTranslator& translator, const QString& folder) {
    const QString name = QtTranslationName(language);
    // An empty name (English) stops before load, so no file is looked for.
    if (name.isEmpty() || !translator.load(name, folder)) return false;
    return QCoreApplication::installTranslator(&translator);
}

}  // namespace kolm::manager
