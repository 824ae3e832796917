// The dictionary's errors and name rules, the class operations, the lookup classes, the modules,
// stored procedures, views and scripts, and the unit's routines.
#include "MDictionary.h"

#include "DictionaryObjects.h"
#include "Files.h"
#include "Formats.h"
#include "PermaModel.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaXMLBroker.h"
#include "VtDB.h"
#include "VtDbLib.h"
#include "dbx/FirebirdDatabase.h"

#include <algorithm>
#include <array>

namespace corvix {

using namespace dictionary;

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A letter or "_" first, then letters, digits or "_".
bool IsIdentifier(const QString& name)
{
    // Unicode letters and digits pass here (QChar::isLetter, isLetterOrNumber); an empty name
    // fails.
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

// The walk of UnderscoredStorageName and SpacedDescription.
QString SeparatedName(const QString& name, QChar separator, bool upper)
{
    QString result;
    // At most one separator is added per character, so twice the length is enough.
    result.reserve(name.size() * 2);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Each character after the first that equals its own upper case gets a separator first.
        // That covers capitals but also digits and "_". So "CodCliente" gives "COD_CLIENTE" or
        // "Cod Cliente", and "Art2" gives "ART_2".
        if (i > 0 && c.toUpper() == c)
            result += separator;
        result += upper ? c.toUpper() : c;
    }
    return result;
}

}  // namespace

void RaiseDictionaryError(const QString& message)
{
    throw EDictionaryError(message);
}

void RaiseDictionaryErrorFmt(const QString& format, const QVariantList& args)
{
    throw EDictionaryError(Format(format, args));
}

bool IsSqlReservedWord(const QString& name)
{
    // The build writes names unquoted: none may be a reserved word of the database it runs on.
    return IsFirebirdReservedWord(name);
}

void CheckSqlName(const QString& name)
{
    // Validity is tested before the reserved-word list, so a name that fails both reports as
    // invalid. An empty name passes the first test.
    if (!IsValidObjectName(name))
        RaiseDictionaryError(WexgGlobal::MsgErrNomeNonValido()(name));
    if (IsSqlReservedWord(name))
        RaiseDictionaryError(WexgGlobal::MsgErrNomeRiservatoSql()(name));
}

bool IsValidObjectName(const QString& name)
{
    // An empty name counts as valid; CheckObjectName then skips the duplicate search for it.
    if (name.isEmpty())
        return true;
    // The first character must be an ASCII letter, and "_" and "$" may only follow it: "A$B"
    // passes, "_AB" fails.
    if (!IsAsciiLetter(name[0]))
        return false;
    for (QChar c : name)
        if (!(IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'$'))
            return false;
    return true;
}

void ValidateClassName(const QString& className)
{
    // An empty class name is accepted with no check. Otherwise the order below decides which
    // message is raised: prefix, identifier, object name, then length.
    if (className.isEmpty())
        return;
    if (!className.startsWith(ClassNamePrefix))
        RaiseDictionaryError(WexgGlobal::MsgErrNomeNonT());
    if (!IsIdentifier(className))
        RaiseDictionaryError(WexgGlobal::MsgErrNomeNonDelphi());
    if (!IsValidObjectName(className))
        RaiseDictionaryError(WexgGlobal::MsgErrNomeNonValido()(className));
    // The build gives the CLASS column the persistent class name as its default, and the objects
    // of the class write it there.
    const qsizetype prefixLength = WexgGlobal::ChildClassName(className).size() - className.size();
    // prefixLength is how many characters ChildClassName adds. With 2 added and a ClassColumnSize
    // of 40, a 39-character name fails and the message gives 38. The reported limit is clamped at
    // 0.
    if (className.size() + prefixLength > ClassColumnSize)
        RaiseDictionaryError(WexgGlobal::MsgErrNomeClasseTroppoLungo()(
            className, int(std::max<qsizetype>(ClassColumnSize - prefixLength, 0))));
}

QString UnderscoredStorageName(const QString& logicalName)
{
    return SeparatedName(logicalName, u'_', true);
}

QString SpacedDescription(const QString& logicalName)
{
    return SeparatedName(logicalName, u' ', false);
}

bool IsAllowedFieldKind(int code)
{
    // Only codes 0 and 1 get a field-kind lookup; CreateDictLookupObjects tries 0 to 4.
    return code == 0 || code == 1;
}

bool IsAllowedFieldType(int code)
{
    // The field-type codes that get a lookup; CreateDictLookupObjects walks 0 to 51 and keeps only
    // these.
    static constexpr std::array allowed{1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15, 16, 17, 25, 27, 28, 29, 30, 31, 39};
    return std::find(allowed.begin(), allowed.end(), code) != allowed.end();
}

void dictionary::CheckObjectName(TPermaObject* object, const QString& name)
{
    // An invalid or reserved name raises before the duplicate search runs.
    CheckSqlName(name);
    // An empty name is no name: two unnamed objects do not collide.
    if (!name.isEmpty())
        TDictTable::VerificaDuplicazioneNome(object->Connector(), name, object);
}

void dictionary::CheckLoadedName(TPermaObject* object, const QString& field, const QString& name)
{
    try {
        // Any failure is raised again with the object's file and the field, so a bad name read
        // from disk points at the file to edit.
        CheckSqlName(name);
    } catch (const EDictionaryError& e) {
        RaiseDictionaryError(WexgGlobal::MsgErrNomeNelFile()(ObjectFileName(object), field, e.Message()));
    }
}

// --- class operations ----------------------------------------------------------------------------

TPermaAbstractObject* TDictObjectInfo::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                                TComponent* connector, TPermaAbstractObjectData* objectData) const
{
    // An object in memory under the Id as given is answered as the general retrieval answers it,
    // from one look into the store.
    if (!refresh && !objectId.isEmpty() && ReformatID(objectId) == objectId) {
        // Only an Id already in the form ReformatID gives is looked up directly; any other
        // spelling goes the general way.
        TPermaObjectStore* store = ResolveObjectConnector(connector)->EnsureObjectStore(ClassType());
        // The caller gets one count on the object: Share takes it and Release does not drop it.
        if (TPermaObject* inMemory = store->Find(objectId))
            return TPermaHolder<TPermaObject>::Share(inMemory).Release();
    }
    // Otherwise the Id is first respelled as stored, so a retrieve in another case finds the
    // stored spelling.
    return TVtPermaObjectInfo::Retrieve(StoredIdSpelling(objectId, connector), createIfMissing, refresh, connector,
                                        objectData);
}

QString TDictObjectInfo::StoredIdSpelling(const QString& objectId, TComponent* connector) const
{
    if (objectId.isEmpty())
        return objectId;
    TPermaConnector* resolved = ResolveObjectConnector(connector);
    TPermaObjectStore* store = resolved->EnsureObjectStore(ClassType());
    if (store->Find(objectId))
        return objectId;
    auto* xml = qobject_cast<TPermaXMLConnector*>(resolved);
    const QString storageName = Metadata()->StorageName();
    if (!xml || !xml->HasConnection() || storageName.isEmpty())
        return objectId;
    TXMLFilesAccessor* accessor = xml->Accessor();
    const QString fileName = accessor->GetObjectFileName(storageName, ClassName(), objectId);
    // The folder's listing tells the stored spelling; the file itself is not looked at here.
    const QString existing = accessor->ListedFileName(fileName);
    // A listed name equal to the asked one means the Id is already spelled as stored.
    if (existing == fileName)
        return objectId;
    // The Id parsed from the listed file's name is used only when it differs from the asked Id in
    // case alone. Asking "cliente" where "CLIENTE" is listed answers "CLIENTE".
    const QString stored = ParseObjectFileName(ExtractFileName(existing)).Id;
    return stored.compare(objectId, Qt::CaseInsensitive) == 0 ? stored : objectId;
}

// --- lookups -------------------------------------------------------------------------------------

TFieldKind TDictFieldKind::FieldKind() const
{
    // The Id holds the numeric code, as CreateDictLookupObjects writes it with QString::number.
    return static_cast<TFieldKind>(StrToInt(Id()));
}

QString TDictFieldKind::FieldKindStr() const
{
    return GetFieldKindName(FieldKind());
}

TFieldType TDictFieldType::FieldType() const
{
    // As for field kinds, the Id is the code written with QString::number.
    return static_cast<TFieldType>(StrToInt(Id()));
}

QString TDictFieldType::FieldTypeStr() const
{
    return GetDataTypeName(FieldType());
}

QString TDictObjectIdentifier::GetCaption() const
{
    // The caption is the description, a space, then the Id.
    return GetDescription() + u' ' + GetId();
}

// --- stored procedures, views, scripts -----------------------------------------------------------

namespace {

// The name setter shared by stored procedures, views and scripts.
template <class T>
void SetObjectName(T* object, TVtPermaString* attribute, const QString& value)
{
    // The comparison is with the stored value, which StorageCase may have upper-cased. The same
    // name in other case still goes through the checks and the Id update.
    if (value == attribute->Value())
        return;
    CheckObjectName(object, value);
    // The attribute gets the storage case, while the Id keeps the spelling as given.
    attribute->SetValue(StorageCase(value));
    object->SetId(value);
}

// The highest help number among the stored objects of T.
template <class T>
int LastHelpNumber(TPermaConnector* connector)
{
    // Starts at 0, so with no stored object, or none numbered, the answer is 0.
    int last = 0;
    ForEachStored<T>(connector, [&](T* object) {
        last = std::max(last, object->GetId_Help());
        return false;
    });
    return last;
}

template <class T>
void NextHelpNumber(T* object, int base)
{
    const int last = LastHelpNumber<T>(object->Connector());
    // With no numbered object the first number is base+1, e.g. 99990001 for a procedure. Otherwise
    // it is one past the highest found.
    object->SetId_Help(last == 0 ? base + 1 : last + 1);
}

// Numbers the objects of T from the highest number (0 with azzera; base when that is 0) in query
// order: those without a number, or every one with azzera.
template <class T>
void NumberAll(TPermaConnector* connector, bool azzera, int base)
{
    // With azzera every object is renumbered from base. Without it, numbering goes on after the
    // highest number, so with 99990007 highest, two unnumbered objects get 99990008 and 99990009.
    int running = azzera ? 0 : LastHelpNumber<T>(connector);
    if (running == 0)
        running = base;
    ForEachStored<T>(connector, [&](T* object) {
        if (azzera || object->GetId_Help() == 0) {
            object->SetId_Help(++running);
            // Each numbered object is stored as the walk reaches it, not after the walk.
            object->Store(caFail);
        }
        return false;
    });
}

// Procedures and views number their help in separate ranges, the first of each being base+1.
constexpr int ProcedureHelpBase = 99990000;
constexpr int ViewHelpBase = 99980000;

}  // namespace

// --- module members ------------------------------------------------------------------------------

void TDictModuleMember::BeforeCreateAttributes()
{
    // Here the inherited step runs before this class makes its own attributes; TDictModule does
    // the reverse.
    TVtPermaObject::BeforeCreateAttributes();
    MakeOwnAttributes();
}

void TDictModuleMember::BeforeStore()
{
    TVtPermaObject::BeforeStore();
    SetUpdateTimeStamp(0);
    ModuleMemberBeforeStore(this);
}

void TDictModuleMember::AfterRetrieve()
{
    TVtPermaObject::AfterRetrieve();
    // Names read from a file are checked before the object is registered live, so an object whose
    // name fails raises before it enters the registry.
    CheckLoadedNames();
    NoteLive(this);
}

void TDictModuleMember::AfterStore()
{
    TVtPermaObject::AfterStore();
    // NoteLive registers only a persistent object, so it runs after the inherited store.
    NoteLive(this);
    ModuleMemberAfterStore(this);
}

void TDictModuleMember::BeforeDispose()
{
    TVtPermaObject::BeforeDispose();
    ModuleMemberBeforeDispose(this);
}

void TDictModuleMember::AfterDispose()
{
    TVtPermaObject::AfterDispose();
    // The object leaves the registry, but Complete is left as it was.
    NoteDisposed(this);
    ModuleMemberAfterDispose(this);
}

void TDictModuleMember::RestoreState()
{
    TVtPermaObject::RestoreState();
    // After the inherited restore, the module upkeep learns the change failed.
    ModuleMemberChangeFailed(this);
}

void TDictModuleMember::Finalize()
{
    // NoteGone reads the object's connector and state, so it runs before the inherited Finalize.
    NoteGone(this);
    TVtPermaObject::Finalize();
}

void TDictModuleMember::SetModuleName(const QString& value)
{
    // Module names are held upper-cased, matching TDictModule::SetModName, which upper-cases the
    // module's Id.
    ModuleNameAttribute()->SetValue(value.toUpper());
}

// --- the names procedures and views are made under ------------------------------------------

// The name a procedure or view is made under in the database passes the setter's checks when read
// from a file; a script's name is no object of the database.
void TDictStoredProc::CheckLoadedNames()
{
    CheckLoadedName(this, QStringLiteral("SpLgName"), GetSpLgName());
}

void TDictView::CheckLoadedNames()
{
    CheckLoadedName(this, QStringLiteral("ViLgName"), GetViLgName());
}

void TDictStoredProc::SetSpLgName(const QString& value)
{
    SetObjectName(this, SpLgName_, value);
}

void TDictStoredProc::CalcIdHelp()
{
    NextHelpNumber(this, ProcedureHelpBase);
}

void TDictStoredProc::AfterCreate()
{
    TDictModuleMember::AfterCreate();
    // Only an object still without a help number gets the next one of its range.
    if (GetId_Help() == 0)
        CalcIdHelp();
}

int TDictStoredProc::GetLastIDHelp(TPermaConnector* connector)
{
    return LastHelpNumber<TDictStoredProc>(connector);
}

void TDictStoredProc::CalcTuttiIdHelp(TPermaConnector* connector, bool azzera)
{
    NumberAll<TDictStoredProc>(connector, azzera, ProcedureHelpBase);
}

int TDictStoredProc::GetStoredProcCount(TPermaConnector* connector)
{
    return StoredCount<TDictStoredProc>(connector);
}

void TDictStoredProc::CheckValues(TStringList* errorList)
{
    TVtPermaObject::CheckValues(errorList);
    CheckAttributeValues(this, errorList);
}

void TDictStoredProc::AfterCreateAttributes()
{
    TVtPermaObject::AfterCreateAttributes();
    // A procedure needs its module name and its name; a view needs only its name.
    ModuleName_->SetRequired(true);
    SpLgName_->SetRequired(true);
}

QString TDictStoredProc::GetCaption() const
{
    // Captions of procedures, views and scripts are the name, "|", then the description.
    return GetSpLgName() + u'|' + GetDescription();
}

void TDictView::SetViLgName(const QString& value)
{
    SetObjectName(this, ViLgName_, value);
}

void TDictView::CalcIdHelp()
{
    NextHelpNumber(this, ViewHelpBase);
}

void TDictView::AfterCreate()
{
    TDictModuleMember::AfterCreate();
    if (GetId_Help() == 0)
        CalcIdHelp();
}

int TDictView::GetLastIDHelp(TPermaConnector* connector)
{
    return LastHelpNumber<TDictView>(connector);
}

void TDictView::CalcTuttiIdHelp(TPermaConnector* connector, bool azzera)
{
    NumberAll<TDictView>(connector, azzera, ViewHelpBase);
}

int TDictView::GetViewsCount(TPermaConnector* connector)
{
    return StoredCount<TDictView>(connector);
}

void TDictView::CheckValues(TStringList* errorList)
{
    TVtPermaObject::CheckValues(errorList);
    CheckAttributeValues(this, errorList);
}

void TDictView::AfterCreateAttributes()
{
    TVtPermaObject::AfterCreateAttributes();
    ViLgName_->SetRequired(true);
}

QString TDictView::GetCaption() const
{
    return GetViLgName() + u'|' + GetDescription();
}

void TDictScript::SetScLgName(const QString& value)
{
    SetObjectName(this, ScLgName_, value);
}

TDictScriptType* TDictScript::GetScriptType() const
{
    return static_cast<TDictScriptType*>(ScriptType_->Value());
}

int TDictScript::GetLastId_Help(TPermaConnector* connector)
{
    return LastHelpNumber<TDictScript>(connector);
}

int TDictScript::GetScriptsCount(TPermaConnector* connector)
{
    return StoredCount<TDictScript>(connector);
}

void TDictScript::CheckValues(TStringList* errorList)
{
    TVtPermaObject::CheckValues(errorList);
    CheckAttributeValues(this, errorList);
}

void TDictScript::AfterCreate()
{
    TVtPermaObject::AfterCreate();
    // Scripts have no base range: the first gets 10 (0 + 10), and a later one gets 10 past the
    // highest, e.g. 30 after 20.
    if (GetId_Help() == 0)
        SetId_Help(GetLastId_Help(Connector()) + 10);
}

void TDictScript::AfterCreateAttributes()
{
    TVtPermaObject::AfterCreateAttributes();
    ScLgName_->SetRequired(true);
}

QString TDictScript::GetCaption() const
{
    return GetScLgName() + u'|' + GetDescription();
}

// --- modules -------------------------------------------------------------------------------------

void TDictModule::SetModName(const QString& value)
{
    ModName_->SetValue(value);
    // The Id is the upper-cased name while ModName keeps the given spelling, so two names
    // differing only in case give one Id.
    SetId(value.toUpper());
}

void TDictModule::CheckValues(TStringList* errorList)
{
    TVtPermaObject::CheckValues(errorList);
    CheckAttributeValues(this, errorList);
}

void TDictModule::AfterCreate()
{
    TVtPermaObject::AfterCreate();
    // The defaults every new module starts with, the repository path empty.
    SetSourcePath(QStringLiteral("..\\src\\"));
    SetRepositoryPath(QString());
    SetChildUnitPrefix(QStringLiteral("M"));
}

void TDictModule::AfterCreateAttributes()
{
    TVtPermaObject::AfterCreateAttributes();
    ModName_->SetRequired(true);
    SourcePath_->SetRequired(true);
    ChildUnitPrefix_->SetRequired(true);
}

void TDictModule::BeforeCreateAttributes()
{
    // The module makes its attribute objects before the inherited step.
    MakeAttributeObjects();
    TVtPermaObject::BeforeCreateAttributes();
}

QString TDictModule::GetCaption() const
{
    return GetModName();
}

// --- routines ------------------------------------------------------------------------------------

namespace {

void EnsureDictionaryModel()
{
    // The resource model is merged only while no TDictTable metadata is present, so repeated calls
    // merge once. If the resource fails to load, nothing is merged and nothing is raised.
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    if (classes->Find(QStringLiteral("TDictTable")))
        return;
    TPermaModel resource;
    if (LoadModelResource(&resource))
        GetClassModel()->MergeFrom(resource.ClassMetadatas());
}

// Whether the lookup had to be made.
template <class T>
bool StoreLookup(TPermaConnector* connector, const QString& id, const QString& description)
{
    // The lookup is retrieved without regard to case. Found or made, it then takes this Id and
    // description and is stored, so an existing lookup is brought to this spelling and text.
    TPermaHolder<T> object = RetrieveStored<T>(connector, id);
    const bool made = !object;
    if (made)
        object = CreateNew<T>(connector);
    object->SetId(id);
    object->SetDescription(description);
    object->Store(caFail);
    return made;
}

// The same for each (Id, description); whether any had to be made.
template <class T>
bool StoreLookups(TPermaConnector* connector, std::initializer_list<std::pair<const char*, QString>> lookups)
{
    bool made = false;
    // The |= operator stores every lookup even after one was made, where || would stop early.
    for (const auto& [id, description] : lookups)
        made |= StoreLookup<T>(connector, QString::fromLatin1(id), description);
    return made;
}

template <class T>
void AppendStored(TPermaConnector* connector, TObjectList* list)
{
    ForEachStoredOrLive<T>(connector, [list](T* object) {
        // Each list entry holds its own count, which ClearDictObjectList gives back.
        object->AddRef();
        list->Add(object);
        return false;
    });
}

}  // namespace

void InitializeDictionary()
{
    // Settings and class registration run once per process, on the first call; the model check
    // below runs on every call.
    static const bool registered = [] {
        WexgGlobal::TProgramSettings& settings = WexgGlobal::ProgramSettings();
        // This setting makes StorageCase upper-case every name the setters store.
        settings.StorageUpperCase = true;
        settings.UseBlobStorageNames = false;
        settings.ForeignKeyFormat = QStringLiteral("%s_%s");
        settings.DetailForeignKeyFormat = QStringLiteral("%s_%s");
        PermaRegisterClassOf<TDictField>();
        PermaRegisterClassOf<TDictFieldKind>();
        PermaRegisterClassOf<TDictFieldType>();
        PermaRegisterClassOf<TDictIndex>();
        PermaRegisterClassOf<TDictLayout>();
        PermaRegisterClassOf<TDictModule>();
        PermaRegisterClassOf<TDictObjectIdentifier>();
        PermaRegisterClassOf<TDictRelation>();
        PermaRegisterClassOf<TDictStoredProc>();
        PermaRegisterClassOf<TDictTable>();
        PermaRegisterClassOf<TDictTrigger>();
        PermaRegisterClassOf<TDictTriggerType>();
        PermaRegisterClassOf<TDictView>();
        PermaRegisterClassOf<TDictScriptType>();
        PermaRegisterClassOf<TDictScript>();
        return true;
    }();
    (void)registered;
    EnsureDictionaryModel();
}

bool CreateDictLookupObjects(TPermaConnector* connector)
{
    bool made = false;
    // The answer is true when any lookup had to be created rather than updated.
    for (int code = 0; code <= 4; ++code)
        if (IsAllowedFieldKind(code))
            made |= StoreLookup<TDictFieldKind>(connector, QString::number(code), GetFieldAccessText(quint8(code)));
    for (int code = 0; code <= 51; ++code)
        if (IsAllowedFieldType(code))
            made |= StoreLookup<TDictFieldType>(connector, QString::number(code),
                                                GetFieldTypeCaption(static_cast<TFieldType>(code)));
    using namespace WexgGlobal;
    // All four are stored on each call; |= keeps the result so far.
    made |= StoreLookups<TDictTriggerType>(connector, {{"GEN", MsgStrTrgGenerico()},
                                                       {"ACF", MsgStrTrgBiuAutoClassField()},
                                                       {"SSA", MsgStrTrgBiuServerSideAudit()},
                                                       {"AMC", MsgStrTrgAidAutoContainers()}});
    made |= StoreLookups<TDictScriptType>(connector, {{"BCD", MsgStrScriptBeforeCreateDb()},
                                                      {"ACD", MsgStrScriptAfterCreateDb()},
                                                      {"BCT", MsgStrScriptBeforeCreateTable()},
                                                      {"ACT", MsgStrScriptAfterCreateTable()}});
    return made;
}

void LoadDictionaryObjects(TPermaConnector* connector, TObjectList* list, bool withTables)
{
    // What the list held goes back first, or it would stay in the object store for good.
    ClearDictObjectList(list);
    // Modules, field types, field kinds, trigger types, tables when asked, then procedures, views
    // and scripts, in this order.
    AppendStored<TDictModule>(connector, list);
    AppendStored<TDictFieldType>(connector, list);
    AppendStored<TDictFieldKind>(connector, list);
    AppendStored<TDictTriggerType>(connector, list);
    if (withTables)
        AppendStored<TDictTable>(connector, list);
    AppendStored<TDictStoredProc>(connector, list);
    AppendStored<TDictView>(connector, list);
    AppendStored<TDictScript>(connector, list);
}

void ClearDictObjectList(TObjectList* list)
{
    // The entries are counted references, never owned objects.
    list->SetOwnsObjects(false);
    // The list is walked back to front. Each slot is emptied before its object is freed, so the
    // list never holds a freed pointer.
    for (int i = list->Count() - 1; i >= 0; --i) {
        auto* object = static_cast<TPermaObject*>(list->Items(i));
        list->SetItems(i, nullptr);
        if (object)
            object->Free();
    }
    list->Clear();
}

TDictTable* FindOrRetrieveDictTable(TPermaConnector* connector, TObjectList* list, QString& className)
{
    // The list is searched by logical table name, against the class name or its base name, without
    // regard to case. A match rewrites className to the table's spelling.
    const QString baseName = VtBaseClassName(className);
    for (int i = 0; i < list->Count(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(static_cast<TPermaObject*>(list->Items(i)));
        if (!table)
            continue;
        const QString name = table->GetTabLgName();
        if (SameName(name, className) || SameName(name, baseName)) {
            className = name;
            // The caller gets its own count in both paths.
            table->AddRef();
            return table;
        }
    }
    // On this path the table is looked up in storage by base name. When found, it is appended so
    // the next call finds it in the list, and className stays as given. The answer is null when no
    // such table is stored.
    TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(connector, baseName);
    if (table) {
        table->AddRef();
        list->Add(table.Get());
    }
    return table.Release();
}

bool GetDictTableInfo(TPermaConnector* connector, const QString& className, int& idHelp, QString& description,
                      QString& tabLgName, bool& tabCache)
{
    // Both strings are cleared first, so a failed lookup leaves them empty; idHelp and tabCache
    // are then left as they were.
    description.clear();
    tabLgName.clear();
    TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(connector, className);
    if (!table)
        return false;
    idHelp = table->GetId_help();
    description = table->GetDescription();
    tabLgName = table->GetTabLgName();
    tabCache = table->GetTabCache();
    return true;
}

}  // namespace corvix
