/*
 * Installs Qt's own translation for a program language. At most one translator is kept, in a
 * function-local static, so that it can be removed when the language changes.
 */
#include "ui/QtTranslations.h"

#include "base/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// The static outlives each apply call, as the installed QTranslator must, because Qt keeps only a
// pointer to it.
std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

namespace QtTranslations {

QString qtLanguageCode(int language)
{
    switch (language) {
    case Language::German:
        return QStringLiteral("de");
    case Language::Dutch:
        return QStringLiteral("nl");
    case Language::French:
        return QStringLiteral("fr");
    case Language::Spanish:
        return QStringLiteral("es");
    case Language::Italian:
        return QStringLiteral("it");
    case Language::Polish:
        return QStringLiteral("pl");
    default:
        return QString();
    }
}

bool apply(int language)
{
    // The old translator is removed first, so any false answer below leaves Qt's English texts in
    // place.
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    const QString code = qtLanguageCode(language);
    if (code.isEmpty() || !QCoreApplication::instance()) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    // Files are named qtbase_ plus the code, for example qtbase_de, and are looked up in Qt's
    // translations folder.
    if (!translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

} // namespace QtTranslations
