#pragma once

// The designer's start-up over the widgets: the visual style stored for the program and the
// translation repository of its windows.

#include "Exceptions.h"
#include "VtMultiLanguage.h"

#include <QString>

namespace corvix {

// A visual style the program does not have.
CORVIX_EXCEPTION_CLASS(EStyleEngineException, Exception)

namespace WexgGlobal {

// Applies the visual style stored for the program (the default style when the stored one is
// unknown here) and reads the program's version (AppVersion). Answers why the stored style was
// not applied, empty when it was.
QString InitApplicationGlobals();
// Applies a style by name (without regard to case) when the process shows widgets; otherwise
// does nothing. Raises EStyleEngineException "Style '%s' not found" for a style it has not.
void SetVclStyle(const QString& styleName);
// Reads the stored user-interface language and, for any but Italian, points the translation
// engine at the program's translation repository. A stored value that is no language code
// gives English; answers that cause, empty when there was none.
QString SetupLanguage();
// Points the translation engine at the program's repository for a language and registers the
// class names its definition list uses.
void InitTranslationRepository(TAppLanguage language);
// Gives Qt's own dialogs and controls (font, file and print dialogs, standard buttons, edit
// menus) the texts of a language from Qt's translations, in place of those given before; English
// is Qt's own. A language whose translations are not installed keeps English.
void InstallQtTranslations(TAppLanguage language);
// The language last given to InstallQtTranslations; English before.
TAppLanguage QtTranslationsLanguage();

}  // namespace WexgGlobal

}  // namespace corvix
