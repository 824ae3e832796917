#pragma once

// The datasets of the translation repository: translation files (message units and form
// levels), the list of translatable properties and the repositories of translated strings,
// each a client dataset saved as a UTF-8 XML data packet with one tag per line and a statistics
// comment, guarded by a lock file while it is being changed.

#include "VtFields.h"
#include "VtMultiLanguage.h"
#include "VtTrxFiles.h"
#include "db/DBClient.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvix {

class TComponent;

// A set of TAppTrxStatus.
class TTrxStatusSet {
public:
    TTrxStatusSet() = default;
    TTrxStatusSet(std::initializer_list<TAppTrxStatus> members)
    {
        for (TAppTrxStatus s : members)
            Include(s);
    }
    bool Contains(TAppTrxStatus s) const { return (bits_ >> int(s)) & 1u; }
    void Include(TAppTrxStatus s) { bits_ |= 1u << int(s); }
    void Exclude(TAppTrxStatus s) { bits_ &= ~(1u << int(s)); }
    bool IsEmpty() const { return bits_ == 0; }
    bool operator==(const TTrxStatusSet& other) const = default;

private:
    unsigned bits_ = 0;
};

// Status of a repository record; letters "!", "?", "*", "@".
enum TReposTrxStatus : int { rsDaTradurre, rsDaVerificare, rsTradotto, rsAutoTradotto };

// The three repositories of a language: "Forms", "Units", "General".
enum TReposType : int { rtForms, rtUnits, rtGeneral };

struct TDictFilterSpec {
    bool ShowUntranslated = false;
    bool ShowAutoTranslated = false;
    QString FromValue;
    QString ToValue;
    bool operator==(const TDictFilterSpec& other) const = default;
};

// Status letters, in enumeration order (AppTrxStatusLetter is VtTrxFiles').
QString ReposTrxStatusLetter(TReposTrxStatus status);
// "Forms", "Units", "General".
QString ReposTypeName(TReposType type);
// Record types of a translation file: "F" a form property, "M" a message. The engine knows
// the letters "D", "A", "F", "M", "P", "C".
inline const char* const TrxRecordTypes = "DAFMPC";

// A lock file that another session holds.
class ETranslatorLockException : public EMultiLanguageException {
public:
    using EMultiLanguageException::EMultiLanguageException;
    // Stores the lock file's name; the message is the format with its arguments (%1, %2...),
    // replaced in one pass.
    template <class... Args>
    static ETranslatorLockException CreateLckFmt(const QString& lockFileName, const QString& format,
                                                 const Args&... args)
    {
        ETranslatorLockException e(format.arg(args...));
        e.lockFileName_ = lockFileName;
        return e;
    }
    const QString& LockFileName() const { return lockFileName_; }
    const char* ClassName() const override { return "ETranslatorLockException"; }
    bool InheritsFrom(const char* name) const override
    {
        return qstrcmp(name, "ETranslatorLockException") == 0 || EMultiLanguageException::InheritsFrom(name);
    }
    [[noreturn]] void Raise() const override { throw *this; }
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<ETranslatorLockException>(*this); }

private:
    QString lockFileName_;
};

// Memo column of a translation file: shows line breaks as " | " and at most 250 characters.
// Serves wide memos and the 8-bit text memos of older files.
class TTrxMemoField : public TVtWideMemoField {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TTrxMemoField(corvix::TComponent* owner = nullptr);
    void GetText(QString& text, bool displayText) const override;
    bool IsWideText() const override { return DataType() != ftMemo; }
};

// ---- the base of the repository's datasets ------------------------------------------------------

// A client dataset on one repository file. Closing discards the records and never writes the
// file; SaveReformatXMLUTF8 writes it. With SessionUserName set, the first edit, insert or
// delete takes the file's lock file ("<name>.lck"), and a save, a cancel of the updates, a close
// or the destruction releases it.
class TTrxClientDataSet : public TClientDataSet {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, SessionUserName)
public:
    Q_INVOKABLE explicit TTrxClientDataSet(corvix::TComponent* owner = nullptr);
    ~TTrxClientDataSet() override;

    // The lock owner; empty means no locking.
    QString SessionUserName() const { return sessionUserName_; }
    void SetSessionUserName(const QString& value) { sessionUserName_ = value; }
    // True while this instance holds the lock file.
    bool LockedFile() const { return lockedFile_; }
    QString LockFileName() const;

    // Fills the counters from the text of a statistics block.
    virtual void LoadStatText(const QString& statText);
    // Recounts from the packet being saved and inserts the statistics block into its file text.
    virtual void StoreStatText(QByteArray& fileText, const TDataPacket& packet);
    // Opens the dataset on its file: an existing file is loaded, a missing one gives an empty
    // dataset with the class's columns.
    virtual void OpenCDS();
    // Writes the file when forced or when it holds logged changes, then releases the lock.
    virtual void SaveReformatXMLUTF8(bool force);
    // Closes, reads the statistics of the file, opens again.
    virtual void ReloadData();
    // Counters of the statistics block, from the file while the dataset is closed.
    void ReadStatistics();
    // Cancels every logged change, then releases the lock.
    void CancelUpdates();
    // Opens an empty dataset with the class's columns, without reading any file.
    void CreateEmpty();

    // The statistics text between "<!--stat:" and ":stat-->" in the first 21 lines of a file;
    // false when the file has no block.
    static bool ReadStatBlock(const QString& fileName, QString& statText);
    // The file text reformatted with one tag per line and CR LF line ends.
    static QByteArray ReformatXml(const QByteArray& text);
    // Inserts "<!--stat:" + lines + ":stat-->" after the first "?>"; a text without it is kept.
    static void InsertStatBlock(QByteArray& fileText, const QStringList& lines);

protected:
    // The class's columns, defined on a missing file.
    virtual void DefineFields() {}
    // Called when the columns have been created or loaded, and before they are destroyed.
    virtual void FieldsCreated() {}
    virtual void FieldsDestroyed() {}
    // Runs before the file is written.
    virtual void BeforeSave() {}
    // The current records as the file will hold them: the change log merged.
    TDataPacket MergedPacket() const;
    // Value of a column in a packet row; null when the packet has no such column.
    static QVariant RowValue(const TDataPacket& packet, const TPacketRow& row, const QString& column);

    void AcquireLock();
    void ReleaseLock();
    // Releases the lock and closes, ignoring a failing close: what every destructor does
    // (a descendant runs it in its own destructor, where its overrides still apply).
    void ReleaseAndClose();

    void InternalOpen() override;
    void InternalClose() override;
    void DoSetActive(bool value) override;
    void DoSaveOnClose() override {}
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoBeforeDelete() override;

private:
    bool lockedFile_ = false;
    QByteArray lockContent_;  // what this instance wrote into its lock file
    QString sessionUserName_;
};

// ---- translation files ----------------------------------------------------------------------------

class TCDSTrxRepository;

// A translation file: the messages of one message unit, or the properties of one form level.
class TCDSTranslator : public TTrxClientDataSet {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TCDSTranslator(corvix::TComponent* owner = nullptr);
    static std::unique_ptr<TCDSTranslator> CreateCDSTranslator(TComponent* owner, const QString& fileName,
                                                               TAppLanguage language);
    ~TCDSTranslator() override;

    TAppLanguage TranslateLang() const { return translateLang_; }
    void SetTranslateLang(TAppLanguage value) { translateLang_ = value; }

    TField* TrxField() const { return trxField_; }
    TField* OrigValueField() const { return origValueField_; }
    TField* TypeField() const { return typeField_; }
    TField* StatusField() const { return statusField_; }
    TField* CompNameField() const { return compNameField_; }
    TField* PropNameField() const { return propNameField_; }
    TField* DeletedField() const { return deletedField_; }
    TField* ClassNameField() const { return classNameField_; }
    TField* OrigStrField() const { return origStrField_; }
    TField* TrxStrField() const { return trxStrField_; }
    // The dataset of the next ancestor form level, or none.
    TCDSTranslator* InheritedTranslator() const { return inheritedTranslator_; }
    void SetInheritedTranslator(TCDSTranslator* value) { inheritedTranslator_ = value; }

    void OpenCDS() override;
    void LoadStatText(const QString& statText) override;
    void StoreStatText(QByteArray& fileText, const TDataPacket& packet) override;

    // Position of the Status letter in "!?*@0"; 5 for any other letter.
    int RecordStatus() const;
    void SetRecordStatus(TAppTrxStatus status) { SetRecordValues(status); }
    TTrxStatusSet ActiveFilter() const { return activeFilter_; }
    void SetActiveFilter(const TTrxStatusSet& value);

    // Goes to the record of a component and property; an empty name finds a record whose name is
    // NULL as well (a packet keeps a NULL text NULL).
    bool FindRecord(const QString& componentName, const QString& propertyName);
    // The translation of a record, without trailing blanks and control characters.
    bool FindTranslation(const QString& componentName, const QString& propertyName, QString& translation);
    void SetRecordValues(TAppTrxStatus status, const std::optional<QString>& originalValue = {},
                         const std::optional<QString>& translation = {});
    void SetDeletedFlag(bool flag, const std::optional<QString>& className = {});
    void MarkAllDeleted();
    // Keeps OriginalStr and TranslationStr equal to the trimmed first 30 characters.
    void UpdateShortColumns();

    // Counters of the statistics block.
    int TotMessages = 0;
    int MsgTranslated = 0;
    int MsgAutoTranslated = 0;
    int MsgToVerify = 0;
    int MsgToIgnore = 0;
    int TotMsgTranslated() const { return MsgTranslated + MsgAutoTranslated + MsgToIgnore; }
    int TotMsgUntranslated() const { return TotMessages - TotMsgTranslated() - MsgToVerify; }
    double PercTranslated() const;

    void IgnoreAllUntranslated(bool saveData);
    void UntranslateAllIgnored(bool saveData);

    // Fills empty translations from the repository of the file's language.
    void GetStringsFromRepository(TReposType type);
    void LoadStringsFromRepository(TCDSTrxRepository* repository);
    // Stores the file's translations into the repository of the file's language.
    void PutStringsIntoRepository(TReposType type, bool all, bool noCapitalsNames, bool saveData);
    void SaveStringsIntoRepository(TCDSTrxRepository* repository, bool all, bool noCapitalsNames, bool saveData);

    // The text of an object's property of a translation kind (the definition list's
    // PropertyTrxKind); false when the object has no such property. The base class has none.
    virtual bool GetPropertyText(QObject* component, const QString& propertyName, int trxKind, QString& text);
    virtual void SetPropertyText(QObject* component, const QString& propertyName, int trxKind, const QString& text);

protected:
    // Whether the file must also have the columns that a form level writes (ClassName and the short
    // columns), which older message files lack.
    virtual bool NeedsFormColumns() const { return false; }
    void DefineFields() override;
    // A file without a column the translator needs is refused (the platform's field-not-found error).
    void FieldsCreated() override;
    void FieldsDestroyed() override;
    void BeforeSave() override;
    void DoBeforePost() override;
    TFieldClass GetFieldClass(TFieldType type) const override;

private:
    void TrxFieldChange(TField* field);
    void CountStatistics(const TDataPacket& packet);
    void SetAllStatus(const QString& fromLetter, TAppTrxStatus to, bool saveData);
    TCDSTrxRepository* RepositoryOfLanguage(TReposType type) const;

    TAppLanguage translateLang_ = mlItalian;
    TField* trxField_ = nullptr;
    TField* origValueField_ = nullptr;
    TField* typeField_ = nullptr;
    TField* statusField_ = nullptr;
    TField* compNameField_ = nullptr;
    TField* propNameField_ = nullptr;
    TField* deletedField_ = nullptr;
    TField* classNameField_ = nullptr;
    TField* trxStrField_ = nullptr;
    TField* origStrField_ = nullptr;
    TCDSTranslator* inheritedTranslator_ = nullptr;
    QStringList statStringList_;
    TTrxStatusSet activeFilter_;
};

// ---- the definition of translatable properties --------------------------------------------------

// A class the definition list names: a Qt class, narrowed by a test where the class alone says too
// little (a form is a widget that is a window).
struct TTrxClass {
    TClass Class = nullptr;
    std::function<bool(const QObject*)> Accepts;
    // Whether an object is of the class.
    bool Matches(const QObject* object) const
    {
        return object->metaObject()->inherits(Class) && (!Accepts || Accepts(object));
    }
};

// "TrxDefine.xml": which property of which component class is translated, and how.
class TCDSTrxPropList : public TTrxClientDataSet {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TCDSTrxPropList(corvix::TComponent* owner = nullptr);
    ~TCDSTrxPropList() override;

    void OpenCDS() override;
    TField* FieldComponentClassName() const { return fieldComponentClassName_; }
    TField* FieldPropertyName() const { return fieldPropertyName_; }
    TField* FieldTrxKind() const { return fieldTrxKind_; }
    // Cache of class look-ups: upper-case class name to class.
    QMap<QString, TTrxClass>& RegisteredClassList() { return registeredClassList_; }

protected:
    void DefineFields() override;
    void FieldsCreated() override;
    void FieldsDestroyed() override;

private:
    TField* fieldComponentClassName_ = nullptr;
    TField* fieldPropertyName_ = nullptr;
    TField* fieldTrxKind_ = nullptr;
    QMap<QString, TTrxClass> registeredClassList_;
};

// ---- repositories of translated strings ---------------------------------------------------------

class TCDSTrxRepository : public TTrxClientDataSet {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TCDSTrxRepository(corvix::TComponent* owner = nullptr);
    ~TCDSTrxRepository() override;

    // The file of a repository type and language under a repository folder.
    void SetFileName(TReposType type, TAppLanguage language, const QString& repositoryPath);
    using TClientDataSet::SetFileName;
    QString RepositoryPath() const { return repositoryPath_; }
    TAppLanguage Language() const { return language_; }
    // A different language closes the dataset.
    void SetLanguage(TAppLanguage value);

    TField* StatusField() const { return statusField_; }
    TField* OrigValueField() const { return origValueField_; }
    TField* TrxField() const { return trxField_; }
    TField* CountField() const { return countField_; }

    void OpenCDS() override;
    void LoadStatText(const QString& statText) override;
    void StoreStatText(QByteArray& fileText, const TDataPacket& packet) override;

    // A usable translation of a text (found without regard to case, status "*" or "@").
    bool GetTranslatedValue(const QString& value, QString& translatedValue, TReposTrxStatus& translatedStatus);
    void SetTranslatedValue(const QString& translation, TReposTrxStatus status);
    // Stores the lines of a source text with the lines of its translation.
    void AddRepositoryText(const QString& source, const QString& translation, bool noCapitalsNames);

    // Position of the Status letter in "!?*@"; 4 for any other letter.
    int RecordStatus() const;
    void SetRecordStatus(TReposTrxStatus status) { SetTranslatedValue({}, status); }
    TDictFilterSpec FilterSpec() const { return filterSpec_; }
    void SetFilterSpec(const TDictFilterSpec& filter);
    void ResetFilterSpec();

    int TotMessages = 0;
    int MsgAutoTranslated = 0;
    int MsgTranslated = 0;
    double PercTranslated() const;
    int MsgUntranslated() const { return TotMessages - MsgTranslated; }

protected:
    void DefineFields() override;
    void FieldsCreated() override;
    void FieldsDestroyed() override;
    void DoBeforePost() override;

private:
    void CountStatistics(const TDataPacket& packet);

    QString repositoryPath_;
    TAppLanguage language_ = mlEnglish;
    TField* statusField_ = nullptr;
    TField* origValueField_ = nullptr;
    TField* trxField_ = nullptr;
    TField* countField_ = nullptr;
    QStringList statStringList_;
    TDictFilterSpec filterSpec_;
};

// ---- engine routines ------------------------------------------------------------------------------

// The cached repository of a type and language, opened on first use; none for the source
// language. The folder of later calls is not looked at.
TCDSTrxRepository* GetTrxRepository(TReposType type, TAppLanguage language, const QString& repositoryPath);
void FreeTrxRepositories();

// Makes the engine read message files and the definition list through these datasets.
void RegisterTrxDataSets();

}  // namespace corvix
