#pragma once

#include <QString>

// Qt's own texts (the file dialogs' "Look in" and "File name", the standard buttons, the
// print dialog) in the program's language, from the translations the desktop installs
// with Qt. English needs none; a language whose file is missing leaves Qt's English.
namespace QtTranslations {

// The code of Qt's translation files for a program language ("de", "fr" ...); empty for
// English and unknown numbers.
QString qtLanguageCode(int language);
// Replaces the installed Qt translation by the one of this language; needs the
// application object. Answers whether a translation is installed afterwards.
bool apply(int language);

} // namespace QtTranslations
