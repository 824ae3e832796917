/*
 * Holds the translation engine's process-wide state in one EngineState, reached through Engine(),
 * which runs InitializeMultiLanguage on its first call. Changing the current language or the
 * repository folder empties the message translator's cache through the callback stored by
 * SetMessageCacheEmptier. The translatable-property list is made, released and finalised only
 * through the hooks stored by SetTrxPropListHooks, so InitTranslator makes a list only if the
 * Create hook was stored before it is called. Language-code conversion, per-user registry settings
 * and data-language checks share this state.
 */
#include "VtMultiLanguage.h"

#include "Files.h"
#include "Registry.h"
#include "VtMultiLanguageMessages.h"

#include <utility>

namespace corvix {

namespace {

struct EngineState {
    TAppLanguage originalLanguage = mlItalian;
    TAppLanguage currentLanguage = mlItalian;
    TAppLanguage baseDataLanguage = mlItalian;
    QString repositoryPath;
    bool updateMode = false;
    TCDSTrxPropList* trxPropList = nullptr;
    QString dataLanguages;
    QString extraDataLanguages;
    std::function<void()> messageCacheEmptier;
    TTrxPropListHooks trxHooks;
};

// The state is a function-local static, built on its first call whatever the order of static
// initialisation. Unlike Engine(), it never starts initialisation, so InitializeMultiLanguage and
// EmptyMessageCache use it directly.
EngineState& State()
{
    static EngineState state;
    return state;
}

// InitializeMultiLanguage sets this before it calls setters that go through Engine(), so the first
// Engine() call initialises once instead of recursing.
bool initialized = false;

// The state, initialised on first use like the engine's unit.
EngineState& Engine()
{
    if (!initialized)
        InitializeMultiLanguage();
    return State();
}

// Drops the property list and frees it through the hook.
void FreePropList(EngineState& state)
{
    TCDSTrxPropList* list = std::exchange(state.trxPropList, nullptr);
    if (list && state.trxHooks.Free)
        state.trxHooks.Free(list);
}

void EmptyMessageCache()
{
    if (State().messageCacheEmptier)
        State().messageCacheEmptier();
}

QString SettingsKey(const QString& company, const QString& product)
{
    // For company "C" and product "P" this gives "\Software\C\P".
    return QStringLiteral("\\Software\\%1\\%2").arg(company, product);
}

// Opens the key with creation; a key that cannot be opened leaves the root open.
void OpenSettingsKey(TRegistry& registry, const QString& company, const QString& product)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    registry.OpenKey(SettingsKey(company, product), true);
}

}  // namespace

void InitializeMultiLanguage()
{
    initialized = true;
    EngineState& state = State();
    state.repositoryPath.clear();
    state.originalLanguage = mlItalian;
    // On the first run the stored language is already Italian, so this returns without emptying
    // the cache; a later run from another language empties it.
    SetCurrentLanguage(mlItalian);
    SetBaseDataLanguage(state.originalLanguage);
    FreePropList(state);
    state.updateMode = false;
}

void FinalizeMultiLanguage()
{
    EngineState& state = Engine();
    // Finalize receives the list, and the pointer is cleared even without that hook. The list is
    // handled before the repositories are freed.
    if (state.trxPropList) {
        if (state.trxHooks.Finalize)
            state.trxHooks.Finalize(state.trxPropList);
        state.trxPropList = nullptr;
    }
    if (state.trxHooks.FreeRepositories)
        state.trxHooks.FreeRepositories();
    // The current, source and base data languages and the update switch are kept; only the texts
    // are emptied.
    EmptyMessageCache();
    state.repositoryPath.clear();
    state.dataLanguages.clear();
    state.extraDataLanguages.clear();
}

TAppLanguage GetOriginalLanguage()
{
    return Engine().originalLanguage;
}
TAppLanguage GetCurrentLanguage()
{
    return Engine().currentLanguage;
}

void SetCurrentLanguage(TAppLanguage language)
{
    EngineState& state = Engine();
    // Setting the same language again leaves the cache as it is.
    if (state.currentLanguage == language)
        return;
    state.currentLanguage = language;
    EmptyMessageCache();
}

const QString& RepositoryPath()
{
    return Engine().repositoryPath;
}

void SetRepositoryPath(const QString& folder)
{
    EngineState& state = Engine();
    // The comparison is with the stored form, which ends in a delimiter. A folder given without
    // one therefore differs, so it is stored again and the cache is emptied.
    if (state.repositoryPath == folder)
        return;
    // An empty folder stays empty: a lone delimiter would switch translation on. A folder set
    // with "\\" (made on Windows) is kept with "/".
    state.repositoryPath = folder.isEmpty() ? folder : IncludeTrailingPathDelimiter(ToNativePath(folder));
    EmptyMessageCache();
}

bool UpdateMode()
{
    return Engine().updateMode;
}

bool IsTranslationActive()
{
    const EngineState& state = Engine();
    return state.originalLanguage != state.currentLanguage && !state.repositoryPath.isEmpty();
}

bool IsCurrentLanguageItalian()
{
    return GetCurrentLanguage() == mlItalian;
}
bool IsCurrentLanguageEnglish()
{
    return GetCurrentLanguage() == mlEnglish;
}

void InitTranslator(const QString& repositoryPath, TAppLanguage currentLanguage, bool updateMode,
                    TAppLanguage originalLanguage)
{
    EngineState& state = Engine();
    state.originalLanguage = originalLanguage;
    SetCurrentLanguage(currentLanguage);
    SetRepositoryPath(repositoryPath);
    state.updateMode = updateMode;
    // The old list is released before the new one is asked for. The file name is the normalised
    // folder plus the name: "/rep" becomes "/rep/TrxDefine.xml", and an empty folder gives just
    // "TrxDefine.xml".
    FreePropList(state);
    if (state.trxHooks.Create)
        state.trxPropList = state.trxHooks.Create(state.repositoryPath + QStringLiteral("TrxDefine.xml"));
}

TCDSTrxPropList* GetTrxPropList()
{
    return Engine().trxPropList;
}

void SetMessageCacheEmptier(std::function<void()> emptier)
{
    Engine().messageCacheEmptier = std::move(emptier);
}
void SetTrxPropListHooks(TTrxPropListHooks hooks)
{
    // If this is the engine's first use, InitializeMultiLanguage runs before the hooks are stored,
    // so its list release finds no hook.
    Engine().trxHooks = std::move(hooks);
}
std::function<void()> MessageCacheEmptier()
{
    return Engine().messageCacheEmptier;
}
TTrxPropListHooks TrxPropListHooks()
{
    return Engine().trxHooks;
}

TAppLanguage StrToAppLanguage(const QString& code)
{
    if (code.isEmpty())
        return mlEnglish;
    // Codes match exactly, case included: "DEU" gives index 2, mlGerman, while "deu" raises the
    // exception below.
    for (int i = 0; i < AppLanguageCount; ++i)
        if (code == QLatin1String(AppLanguageCodes[std::size_t(i)]))
            return TAppLanguage(i);
    throw EMultiLanguageException(
        QStringLiteral("Translator Error! Language corresponding to %1 not allowed.").arg(code));
}

QString AppLanguageToStr(TAppLanguage language)
{
    if (language < 0 || language >= AppLanguageCount)
        return {};
    return QString::fromLatin1(AppLanguageCodes[std::size_t(language)]);
}

QString GetAppLanguageName(TAppLanguage language)
{
    using namespace VtMultiLanguageMessages;
    // Names come from the message unit, so they follow the current language rather than the
    // AppLanguageNames table.
    switch (language) {
    case mlItalian: return STR_ITA();
    case mlEnglish: return STR_ENG();
    case mlGerman: return STR_DEU();
    case mlSpanish: return STR_ESP();
    case mlFrench: return STR_FRA();
    case mlPortuguese: return STR_PTG();
    }
    return {};
}

TAppLanguage ReadLanguageSetting(const QString& company, const QString& product)
{
    TRegistry registry;
    OpenSettingsKey(registry, company, product);
    const QString code = registry.ReadString(QStringLiteral("Language"));
    // A missing or empty value gives the current language. A stored code outside the table raises
    // EMultiLanguageException through StrToAppLanguage.
    return code.isEmpty() ? GetCurrentLanguage() : StrToAppLanguage(code);
}

void WriteLanguageSetting(const QString& company, const QString& product, TAppLanguage language)
{
    TRegistry registry;
    OpenSettingsKey(registry, company, product);
    registry.WriteString(QStringLiteral("Language"), AppLanguageToStr(language));
}

QString ReadAppStyleName(const QString& company, const QString& product)
{
    TRegistry registry;
    OpenSettingsKey(registry, company, product);
    const QString style = registry.ReadString(QStringLiteral("AppStyle"));
    return style.isEmpty() ? QStringLiteral("Windows") : style;
}

void WriteAppStyleName(const QString& company, const QString& product, const QString& style)
{
    TRegistry registry;
    OpenSettingsKey(registry, company, product);
    registry.WriteString(QStringLiteral("AppStyle"), style);
}

TAppLanguage BaseDataLanguage()
{
    return Engine().baseDataLanguage;
}
void SetBaseDataLanguage(TAppLanguage language)
{
    Engine().baseDataLanguage = language;
}
QString& DataLanguages()
{
    return Engine().dataLanguages;
}
QString& ExtraDataLanguages()
{
    return Engine().extraDataLanguages;
}

bool HasManyDataLanguages()
{
    // True when at least one ';' is present: "DEU;FRA" gives true, "DEU" gives false.
    return ExtraDataLanguages().contains(QLatin1Char(';'));
}

bool IsDataLanguageCode(const QString& code)
{
    // The code is searched as a substring of the ';'-separated list, so "FRA" is found in
    // "DEU;FRA". Otherwise only the base data language's code matches.
    if (!code.isEmpty() && ExtraDataLanguages().contains(code))
        return true;
    return code == AppLanguageToStr(BaseDataLanguage());
}

bool IsDataLanguage(TAppLanguage language)
{
    return IsDataLanguageCode(AppLanguageToStr(language));
}

}  // namespace corvix
