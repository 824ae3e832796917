#pragma once

// Translation files: the status letters of their records and where they stand under the
// repository folder. Both the message translator and the translation datasets use them.

#include "VtMultiLanguage.h"

#include <QString>

namespace corvix {

// Status of a record of a translation file; letters "!", "?", "*", "@", "0".
enum TAppTrxStatus : int { tsDaTradurre, tsDaVerificare, tsTradotto, tsAutoTradotto, tsDaIgnorare };

// Status letters of the records of a translation file, in enumeration order.
inline constexpr char AppTrxStatusLetters[] = "!?*@0";
QString AppTrxStatusLetter(TAppTrxStatus status);

// folder + language code + subFolder + fileName, with the folder's separator.
QString LanguageFolderFile(const QString& repositoryPath, TAppLanguage language, const QString& subFolder,
                           const QString& fileName);
// Creates the folder of a file with every missing parent; raises EMultiLanguageException when it
// cannot.
void ForceTrxFolder(const QString& fileName);
// True for a name that may name a file of the repository: not empty, no path separator or
// drive, not "." or "..", no control character.
bool IsTrxFileNamePart(const QString& name);
// The file of a message unit or form under the repository folder of a language:
// folder + CODE + "\" + "Units" or "Forms" + "\" + name + ".xml", with the folder's separator.
// Raises EMultiLanguageException for a name that would leave the folder.
QString TrxUnitFileName(const QString& repositoryPath, TAppLanguage language, const QString& unitName);
QString TrxFormFileName(const QString& repositoryPath, TAppLanguage language, const QString& formName);

}  // namespace corvix
