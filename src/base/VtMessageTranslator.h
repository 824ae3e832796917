#pragma once

#include "Component.h"
#include "FormatText.h"
#include "VtMultiLanguage.h"

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

namespace corvix {

class TStringList;

// One record of a message file.
struct TMessageRecord {
    QString Type;           // "M" for a message
    QString ComponentName;  // "Message"
    QString PropertyName;   // the message key
    QString OriginalValue;  // the text in the source language
    QString Translation;    // the text in the file's language
    QString Status;         // status letter: "!", "?", "*", "@" or "0"
    bool Deleted = false;
};

// An opened message file of one message unit and language.
class TMessageFile : public TObject {
public:
    // Locates the record of (componentName, propertyName); false when the file has none.
    virtual bool FindRecord(const QString& componentName, const QString& propertyName, TMessageRecord& record) = 0;
    // Stores the record over the one with the same component and property name, or appends it.
    // Nothing is written to disk.
    virtual void PostRecord(const TMessageRecord& record) = 0;
    // Closes the file, discarding what was not saved.
    virtual void Close() = 0;
};

// Creates and opens the message file of a name for a language: an existing file is loaded, a
// missing one gives an empty file. Errors pass to the caller.
using TMessageFileOpener = std::function<std::unique_ptr<TMessageFile>(const QString& fileName, TAppLanguage language)>;
// Registers the reader of message files; without one no translation is ever found.
void SetMessageFileOpener(TMessageFileOpener opener);
TMessageFileOpener MessageFileOpener();

// Translates the messages of the message units from the message files of the current language,
// keeping every file it opened until the language or the repository changes.
class TMessageTranslator : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    explicit TMessageTranslator(TComponent* owner = nullptr);
    ~TMessageTranslator() override;

    // The opened message files by message unit name (without case), created on first use.
    TStringList* CacheList();
    TAppLanguage CurrentLanguage() const { return GetCurrentLanguage(); }

    // The translation of a message from the message file of the current language; empty when
    // the file has none.
    QString TranslateMessage(const QString& idFile, const QString& idMessage, const QString& originalMessage,
                             const QString& defaultTranslation);
    // The repository folder; EMultiLanguageException when it is not set.
    QString GetRepositoryPath() const;
    // The repository folder followed by the current language's code.
    QString GetPathOfCurrentLanguage() const;
    // The message file of a message unit in the current language; EMultiLanguageException for a
    // name that would leave the repository folder.
    QString GetFullFileName(const QString& idFile) const;
    // Closes and frees every opened file, the last first.
    void EmptyCache();

private:
    TMessageFile* GetUnitTranslator(const QString& idFile);
    QString FindMessage(TMessageFile& file, const QString& idMessage, const QString& originalMessage,
                        const QString& defaultTranslation);

    std::unique_ptr<TStringList> cacheList_;
};

// The process-wide translator, created on first use and registered as the engine's message-cache
// emptier.
TMessageTranslator& MessageTranslator();
// Creates the translator (when missing) and registers it with the engine again.
void InitializeMessageTranslator();
// Frees the translator.
void FinalizeMessageTranslator();

// The text of a message of a message unit in the current language: the compiled Italian or
// English text, or the text of the message file of another language.
QString GetTranslatedMessage(const QString& idFile, const QString& idMessage, const QString& italianText,
                             const QString& englishText);

// The message lookup of one message unit; each unit declares one and its message functions call
// it:  constexpr TMessageUnit Message(u"VtLibMessages");
//      QString FILE_NOT_FOUND() { return Message(u"FILE_NOT_FOUND", u"...", u"..."); }
// A message with placeholders names its argument types, and both its texts are checked
// against them when compiled:
//      TMessageFormat<QString> MsgNotFound() { return Message.Format<QString>(u"NOT_FOUND", u"%s ...", u"%s ..."); }
class TMessageUnit {
public:
    constexpr explicit TMessageUnit(const char16_t* idFile) : idFile_(idFile) {}
    QString operator()(const char16_t* idMessage, const char16_t* italianText, const char16_t* englishText) const;
    template <class... Args>
    TMessageFormat<Args...> Format(const char16_t* idMessage, TFormatText<std::type_identity_t<Args>...> italianText,
                                   TFormatText<std::type_identity_t<Args>...> englishText) const
    {
        return TMessageFormat<Args...>((*this)(idMessage, italianText.Data(), englishText.Data()));
    }

private:
    const char16_t* idFile_;
};

}  // namespace corvix
