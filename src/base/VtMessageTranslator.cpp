/*
 * Looks up message texts. GetTranslatedMessage returns the compiled Italian or English text, or
 * asks the process-wide TMessageTranslator. The translator caches one opened TMessageFile per unit
 * name, created by the registered opener. In update mode every lookup also posts the record back
 * with a status letter. Files can open only after SetMessageFileOpener has been called and a
 * repository path is set. The engine's cache emptier closes every cached file.
 */
#include "VtMessageTranslator.h"

#include "Files.h"
#include "StringList.h"
#include "VtStrUtils.h"
#include "VtTrxFiles.h"

namespace corvix {

namespace {

// These values become the type and component of each new record; the component together with the
// message key locates a record.
const QString kMessageType = QStringLiteral("M");
const QString kMessageComponent = QStringLiteral("Message");

// A function-local static, so the opener exists on first use, whatever order the units are
// initialised in.
TMessageFileOpener& Opener()
{
    static TMessageFileOpener opener;
    return opener;
}

// Plain pointer, so that the engine's emptier stays harmless during static destruction.
TMessageTranslator* instance = nullptr;

std::unique_ptr<TMessageTranslator>& Holder()
{
    static std::unique_ptr<TMessageTranslator> holder;
    return holder;
}

// Registered as the engine's emptier; does nothing once the translator is gone and instance is
// null.
void EmptyInstanceCache()
{
    if (instance)
        instance->EmptyCache();
}

}  // namespace

void SetMessageFileOpener(TMessageFileOpener opener)
{
    Opener() = std::move(opener);
}
TMessageFileOpener MessageFileOpener()
{
    return Opener();
}

TMessageTranslator::TMessageTranslator(TComponent* owner) : TComponent(owner) {}

TMessageTranslator::~TMessageTranslator()
{
    Destroying();
    EmptyCache();
    // Clears the global only when it points at this object, so freeing another translator leaves
    // the shared one reachable.
    if (instance == this)
        instance = nullptr;
}

TStringList* TMessageTranslator::CacheList()
{
    if (!cacheList_) {
        // Unit names match regardless of case. EmptyCache frees the stored files itself.
        cacheList_ = std::make_unique<TStringList>(false);
        cacheList_->SetCaseSensitive(false);
    }
    return cacheList_.get();
}

QString TMessageTranslator::GetRepositoryPath() const
{
    if (RepositoryPath().isEmpty())
        throw EMultiLanguageException(QStringLiteral("Translation Error! RepositoryPath not set!"));
    return RepositoryPath();
}

QString TMessageTranslator::GetPathOfCurrentLanguage() const
{
    return GetRepositoryPath() + AppLanguageToStr(CurrentLanguage());
}

QString TMessageTranslator::GetFullFileName(const QString& idFile) const
{
    return TrxUnitFileName(GetRepositoryPath(), CurrentLanguage(), idFile);
}

void TMessageTranslator::EmptyCache()
{
    if (!cacheList_)
        return;
    // From the end, each entry is removed from the list before its file is closed. The file is
    // freed even when Close throws, and the list never keeps a pointer to it.
    while (cacheList_->Count() > 0) {
        const int last = cacheList_->Count() - 1;
        std::unique_ptr<TMessageFile> file(static_cast<TMessageFile*>(cacheList_->Objects(last)));
        cacheList_->Delete(last);
        if (file)
            file->Close();
    }
}

TMessageFile* TMessageTranslator::GetUnitTranslator(const QString& idFile)
{
    // A cached unit returns its file at once, without checking the opener or the disk again.
    const int index = CacheList()->IndexOf(idFile);
    if (index >= 0)
        return static_cast<TMessageFile*>(cacheList_->Objects(index));
    // A unit name that would lead out of the repository folder names no message file.
    if (!Opener() || !IsTrxFileNamePart(idFile))
        return nullptr;
    const QString fileName = GetFullFileName(idFile);
    // Update mode creates the folder and lets a missing file open empty. Otherwise a missing file
    // gives null, which is not cached, so the next call checks again.
    if (UpdateMode())
        ForceTrxFolder(fileName);
    else if (!FileExists(fileName))
        return nullptr;
    // If the opener throws, nothing is cached.
    std::unique_ptr<TMessageFile> file = Opener()(fileName, CurrentLanguage());
    if (!file)
        return nullptr;
    // The list keeps a raw pointer, and release hands ownership to the cache until EmptyCache.
    cacheList_->AddObject(idFile, file.get());
    return file.release();
}

QString TMessageTranslator::TranslateMessage(const QString& idFile, const QString& idMessage,
                                             const QString& originalMessage, const QString& defaultTranslation)
{
    TMessageFile* file = GetUnitTranslator(idFile);
    // An empty original yields an empty result even when the file holds a translation.
    if (!file || originalMessage.isEmpty())
        return {};
    return FindMessage(*file, idMessage, originalMessage, defaultTranslation);
}

QString TMessageTranslator::FindMessage(TMessageFile& file, const QString& idMessage, const QString& originalMessage,
                                        const QString& defaultTranslation)
{
    TMessageRecord record;
    const bool found = file.FindRecord(kMessageComponent, idMessage, record);
    // Trailing blanks are cut off. Outside update mode the file is only read.
    QString result = found ? TrimRightText(record.Translation) : QString();
    if (!UpdateMode())
        return result;
    if (found) {
        record.Deleted = false;
        // The default replaces an empty translation or an automatic one. For example, an empty
        // translation with the default "Ora:" becomes "Ora:" with the automatic status, and "Ora:"
        // is returned.
        if (!defaultTranslation.isEmpty() &&
            (record.Translation.isEmpty() || record.Status == AppTrxStatusLetter(tsAutoTradotto))) {
            record.Translation = defaultTranslation;
            record.Status = AppTrxStatusLetter(tsAutoTradotto);
            result = defaultTranslation;
        }
        // A changed original marks the record for checking; this runs second, so it overrides an
        // automatic status set just above.
        if (originalMessage != record.OriginalValue) {
            record.OriginalValue = originalMessage;
            record.Status = AppTrxStatusLetter(tsDaVerificare);
        }
    } else {
        record.Type = kMessageType;
        record.ComponentName = kMessageComponent;
        record.PropertyName = idMessage;
        record.OriginalValue = originalMessage;
        record.Translation = defaultTranslation;
        // A new record returns the still-empty result, so the caller falls back to its compiled
        // text.
        record.Status = AppTrxStatusLetter(defaultTranslation.isEmpty() ? tsDaTradurre : tsAutoTradotto);
        record.Deleted = false;
    }
    // Only stored in the opened file; nothing is written to disk here.
    file.PostRecord(record);
    return result;
}

void InitializeMessageTranslator()
{
    if (!Holder()) {
        Holder() = std::make_unique<TMessageTranslator>();
        instance = Holder().get();
    }
    // Registered again on every call, even when the translator already exists.
    SetMessageCacheEmptier(&EmptyInstanceCache);
}

void FinalizeMessageTranslator()
{
    Holder().reset();
}

TMessageTranslator& MessageTranslator()
{
    if (!instance)
        InitializeMessageTranslator();
    return *instance;
}

namespace {

// Looks a message up in the repository when translation is active; otherwise keeps `result`.
void LookUp(QString& result, const QString& idFile, const QString& idMessage, const QString& original,
            const QString& defaultTranslation)
{
    if (RepositoryPath().isEmpty() || !IsTranslationActive())
        return;
    result = MessageTranslator().TranslateMessage(idFile, idMessage, original, defaultTranslation);
}

// The compiled text of the current language, or the other compiled text when it is empty and a
// repository is set.
QString CompiledText(const QString& idFile, const QString& idMessage, const QString& ownText, const QString& otherText)
{
    QString result = ownText;
    // For example, with Italian current, a non-empty Italian text and no update mode, that text is
    // returned without any lookup. With an empty Italian text, the file is searched using the
    // English text as the original, and the English text is returned when the file has nothing.
    if ((ownText.isEmpty() || UpdateMode()) && !RepositoryPath().isEmpty()) {
        LookUp(result, idFile, idMessage, otherText, ownText);
        if (result.isEmpty())
            result = otherText;
    }
    return result;
}

}  // namespace

QString GetTranslatedMessage(const QString& idFile, const QString& idMessage, const QString& italianText,
                             const QString& englishText)
{
    // For any other language, the text of the original language is the source: the file is
    // searched without a default, and the source text is returned when it finds nothing. An
    // original language other than Italian or English gives an empty result.
    switch (GetCurrentLanguage()) {
    case mlItalian: return CompiledText(idFile, idMessage, italianText, englishText);
    case mlEnglish: return CompiledText(idFile, idMessage, englishText, italianText);
    default: break;
    }
    QString source;
    switch (GetOriginalLanguage()) {
    case mlEnglish: source = englishText; break;
    case mlItalian: source = italianText; break;
    default: return {};
    }
    QString result;
    LookUp(result, idFile, idMessage, source, QString());
    return result.isEmpty() ? source : result;
}

QString TMessageUnit::operator()(const char16_t* idMessage, const char16_t* italianText,
                                 const char16_t* englishText) const
{
    // The four pointers must point to null-terminated UTF-16 text.
    return GetTranslatedMessage(QString::fromUtf16(idFile_), QString::fromUtf16(idMessage),
                                QString::fromUtf16(italianText), QString::fromUtf16(englishText));
}

}  // namespace corvix
