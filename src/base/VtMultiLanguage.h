#pragma once

#include "Exceptions.h"

#include <QString>

#include <array>
#include <functional>

namespace corvix {

// The user-interface and data languages.
enum TAppLanguage : int { mlItalian, mlEnglish, mlGerman, mlSpanish, mlFrench, mlPortuguese };

inline constexpr int AppLanguageCount = 6;
// Three-letter codes, in TAppLanguage order; upper case, compared exactly.
inline constexpr std::array<const char*, AppLanguageCount> AppLanguageCodes = {"ITA", "ENG", "DEU",
                                                                               "ESP", "FRA", "PTG"};
// Language names in TAppLanguage order, in Italian and then in English (index + AppLanguageCount).
inline constexpr std::array<const char*, 2 * AppLanguageCount> AppLanguageNames = {
    "Italiano", "Inglese", "Tedesco", "Spagnolo", "Francese", "Portoghese",
    "Italian",  "English", "German",  "Spanish",  "French",   "Portuguese"};

// Every error of the translation engine.
CORVIX_EXCEPTION_CLASS(EMultiLanguageException, Exception)

// The list of translatable properties, loaded from the repository's "TrxDefine.xml".
class TCDSTrxPropList;

// Engine state, process-wide, used from the user-interface thread only.
TAppLanguage GetOriginalLanguage();
TAppLanguage GetCurrentLanguage();
// Stores a different language and empties the message translator's cache.
void SetCurrentLanguage(TAppLanguage language);
// Folder of the translation repository: empty, or ending in a path delimiter.
const QString& RepositoryPath();
// Stores a different folder, adding the trailing delimiter, and empties the message cache.
void SetRepositoryPath(const QString& folder);
bool UpdateMode();
bool IsTranslationActive();
bool IsCurrentLanguageItalian();
bool IsCurrentLanguageEnglish();

// Sets the source language, the current language, the repository folder and the update switch,
// then replaces the translatable-property list with the one of the repository.
void InitTranslator(const QString& repositoryPath, TAppLanguage currentLanguage, bool updateMode,
                    TAppLanguage originalLanguage);
// The list made by the last InitTranslator; null before the first.
TCDSTrxPropList* GetTrxPropList();

// Hooks set by the parts built on the engine.
// Empties the message translator's cache; called when the language or the repository changes.
void SetMessageCacheEmptier(std::function<void()> emptier);
std::function<void()> MessageCacheEmptier();
struct TTrxPropListHooks {
    // Creates the list without owner for the file name and opens it (a missing file gives an
    // empty list). Without it InitTranslator makes no list.
    std::function<TCDSTrxPropList*(const QString& fileName)> Create;
    // Frees a list replaced by InitTranslator.
    std::function<void(TCDSTrxPropList*)> Free;
    // At finalisation: saves the list if it holds changes, closes and frees it.
    std::function<void(TCDSTrxPropList*)> Finalize;
    // At finalisation, after the list: frees the cached repositories of translated strings.
    std::function<void()> FreeRepositories;
};
void SetTrxPropListHooks(TTrxPropListHooks hooks);
TTrxPropListHooks TrxPropListHooks();

// The engine's initialisation: empty repository, Italian source and current language, the
// source language as base data language, no property list. Runs on first use of the engine.
void InitializeMultiLanguage();
// The engine's finalisation: finalises the property list and empties the text variables.
void FinalizeMultiLanguage();

// Language codes.
// An empty code gives mlEnglish; a code outside the table raises EMultiLanguageException.
TAppLanguage StrToAppLanguage(const QString& code);
QString AppLanguageToStr(TAppLanguage language);
// The language's name in the current language; empty for a value outside the table.
QString GetAppLanguageName(TAppLanguage language);

// Per-user settings under the key "\Software\<company>\<product>".
// The stored language; the current language when none is stored.
TAppLanguage ReadLanguageSetting(const QString& company, const QString& product);
void WriteLanguageSetting(const QString& company, const QString& product, TAppLanguage language);
// The stored visual-style name; "Windows" when none is stored.
QString ReadAppStyleName(const QString& company, const QString& product);
void WriteAppStyleName(const QString& company, const QString& product, const QString& style);

// Data languages.
TAppLanguage BaseDataLanguage();
void SetBaseDataLanguage(TAppLanguage language);
// Three-letter codes of the data languages separated by ";" (filled by the settings loader).
QString& DataLanguages();
// Further data-language codes separated by ";".
QString& ExtraDataLanguages();
bool HasManyDataLanguages();
bool IsDataLanguageCode(const QString& code);
bool IsDataLanguage(TAppLanguage language);

}  // namespace corvix
