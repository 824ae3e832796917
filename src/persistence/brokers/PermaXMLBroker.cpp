/*
 * Stores persistent objects as files in per-storage folders under a root folder, reached through a
 * TXMLFilesAccessor connection. The connector maps transactions onto the accessor's journal and
 * creates the broker, queries and connection definition. The broker gives each attribute map a
 * resolver, cached by case-folded map name, which reads, writes or deletes an object's file only
 * when the map's name equals the class's table name. Queries run in memory: translating the root
 * class reference fills the storage and class name lists, opening lists the matching files, then
 * filters the references with an OQL evaluator and sorts them by their ORDER BY values. Build
 * commands make the root folder or empty and remove a table's folder, and the catalog reports each
 * subfolder of the root as a table.
 */
#include "PermaXMLBroker.h"

#include "Files.h"
#include "PermaMessages.h"
#include "PermaOQLEvaluator.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaUtils.h"
#include "db/Params.h"

#include <QDir>

#include <algorithm>

namespace corvix {

namespace {

// A sorted list that ignores duplicates, so adding the same storage or class name twice keeps one
// entry, for instance when two classes report the same TableName.
std::unique_ptr<TStringList> NewNameList()
{
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    list->SetDuplicates(TDuplicates::dupIgnore);
    return list;
}

// The accessor of a build step; EPropertyError without a connection.
TXMLFilesAccessor* AssignedAccessor(TPermaXMLConnector* connector)
{
    // Checked before Accessor so a missing connection raises the connection message instead of
    // reaching Accessor's cast.
    if (!connector->HasConnection())
        throw EPropertyError(PermaMessage(permamsg::SConnectionNotAssigned));
    return connector->Accessor();
}

// Makes the connector's root folder with its parents.
void ForceRootFolder(TPermaXMLConnector* connector)
{
    const QString root = AssignedAccessor(connector)->RootFolder();
    // ForceDirectories also creates the missing parents of the root; a false result becomes an
    // EInOutError naming the folder.
    if (!ForceDirectories(root))
        throw EInOutError(PermaMessage(permamsg::SCannotCreateDirectory, root));
}

// Values of one object's ORDER BY items.
struct TSortEntry {
    // One value per ORDER BY item, in the order of the items; a null QVariant for each item when
    // the object could not be loaded.
    QVariantList Keys;
    // The reference's position before sorting, which Sort uses to move the references into the
    // sorted order.
    int Index = 0;
};

}  // namespace

// --- TPermaXMLConnector --------------------------------------------------------------------

TPermaXMLConnector::TPermaXMLConnector(TComponent* owner) : TPermaConnectionBasedConnector(owner)
{
    // A file connection has no login, and transactions start switched off.
    SetLoginPrompt(false);
    SetUseTransactions(false);
}

void TPermaXMLConnector::InternalStartTransaction()
{
    // Transactions are carried by the accessor's journal: start, commit and rollback map one to
    // one.
    Accessor()->StartJournal();
}

void TPermaXMLConnector::InternalCommitTransaction()
{
    Accessor()->CommitJournal();
}

void TPermaXMLConnector::InternalRollbackTransaction()
{
    Accessor()->RollbackJournal();
}

TXMLFilesAccessor* TPermaXMLConnector::Accessor()
{
    // Asked on every look-up by name: told by the accessor's meta-object, where a dynamic cast
    // compares type names; anything else raises as the checked cast does.
    TCustomConnection* connection = Connection();
    if (auto* files = qobject_cast<TXMLFilesAccessor*>(connection))
        return files;
    return CheckedCast<TXMLFilesAccessor>(connection);
}

TClass TPermaXMLConnector::ConnectionDefClass()
{
    // Paired with TPermaXMLConnectionDef::ConnectorClass, which names this connector back.
    return &TPermaXMLConnectionDef::staticMetaObject;
}

std::unique_ptr<TPermaBroker> TPermaXMLConnector::CreateBroker()
{
    return std::make_unique<TPermaXMLBroker>(this);
}

QString TPermaXMLConnector::GetDatabaseName()
{
    // The database name is the root folder, which TPermaXMLCatalog lists for tables.
    return Accessor()->RootFolder();
}

void TPermaXMLConnector::InternalBuildDatabase(TPermaScheme*)
{
    // The scheme is not read; building only makes sure the root folder exists.
    ForceRootFolder(this);
}

std::unique_ptr<TPermaQuery> TPermaXMLConnector::InternalCreateQuery()
{
    return std::make_unique<TPermaXMLQuery>(this);
}

// --- TPermaXMLResolver ---------------------------------------------------------------------

TPermaXMLResolver::TPermaXMLResolver(TPermaCustomRelationalBroker* broker, const QString& storageName)
    : TPermaCustomResolver(broker), storageName_(storageName)
{}

TXMLFilesAccessor* TPermaXMLResolver::Accessor() const
{
    // The static cast holds because resolvers of this type are made only by
    // TPermaXMLBroker::GetResolver.
    return static_cast<TPermaXMLBroker*>(Broker())->Accessor();
}

bool TPermaXMLResolver::IsForeignStorage(TPermaObject* object) const
{
    TPermaClassMetadata* metadata = object->Metadata();
    // Foreign when the class has no metadata or the map's storage name differs exactly from the
    // class's table name; operations on foreign objects report success without touching any file.
    return !metadata || storageName_ != metadata->TableName();
}

bool TPermaXMLResolver::LocateObject(TPermaObject* object, const QString& objectId)
{
    // A foreign object counts as located, so DoDisposeMap treats it as present and deletes
    // nothing.
    return IsForeignStorage(object) || Accessor()->LocatePermaObject(storageName_, object->ClassName(), objectId);
}

void TPermaXMLResolver::DoStoreMap(TPermaObject* object, TPermaAttributeMap* map, TPermaConflictAction,
                                   PPermaOperationInfo info)
{
    // Starts at 1 and is passed to the accessor, which may change it.
    int updateCount = 1;
    // The conflict action is not consulted: a failed write is reported as a conflict.
    info->Success = IsForeignStorage(object) || Accessor()->WritePermaObject(object, storageName_, updateCount);
    info->Conflict = !info->Success;
    // Only the root map records the update count, so it is set once per object even when several
    // maps resolve.
    if (info->Success && map == object->Metadata()->StorageMaps()->RootMap())
        Broker()->SetObjectUpdateCount(object, updateCount);
}

void TPermaXMLResolver::DoRetrieveMap(TPermaObject* object, const QString& objectId, TPermaAttributeMap* map,
                                      TPermaConflictAction, PPermaOperationInfo info, TPermaAbstractObjectData*)
{
    // Same scheme as DoStoreMap: 1 unless the read reports another count, recorded only for the
    // root map.
    int updateCount = 1;
    // Reading finds a missing file itself, so the file is not located first.
    info->Success =
        IsForeignStorage(object) || Accessor()->ReadPermaObject(object, storageName_, objectId, updateCount);
    info->Conflict = !info->Success;
    if (info->Success && map == object->Metadata()->StorageMaps()->RootMap())
        Broker()->SetObjectUpdateCount(object, updateCount);
}

void TPermaXMLResolver::DoDisposeMap(TPermaObject* object, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                                     PPermaOperationInfo info)
{
    // A located or foreign object ends as a success; an own object's file is deleted first.
    if (LocateObject(object, object->PersistentId())) {
        if (!IsForeignStorage(object))
            Accessor()->DeletePermaObject(object, storageName_);
        info->Success = true;
        info->Conflict = false;
    } else if (map == object->Metadata()->StorageMaps()->RootMap() && conflictAction == caFail) {
        throw EPermaConflict(PermaMessage(permamsg::SDisposedElsewhere, object->ClassName(), object->PersistentId()));
    }
}

// --- TPermaXMLBroker -----------------------------------------------------------------------

TPermaXMLBroker::TPermaXMLBroker(TPermaConnector* connector) : TPermaCustomRelationalBroker(connector) {}

TPermaXMLBroker::~TPermaXMLBroker() = default;

TPermaXMLConnector* TPermaXMLBroker::XMLConnector() const
{
    // CheckedCast raises when the connector is not an XML connector.
    return CheckedCast<TPermaXMLConnector>(Connector());
}

TXMLFilesAccessor* TPermaXMLBroker::Accessor() const
{
    // Within WithAccessor the cached accessor is used; outside it the connector is asked on each
    // call.
    return accessor_ ? accessor_ : XMLConnector()->Accessor();
}

template <class Operation>
bool TPermaXMLBroker::WithAccessor(Operation&& operation)
{
    // A nested call, such as a retrieve during a store, reuses the outer accessor and leaves
    // clearing it to the outermost call.
    if (accessor_)
        return operation();
    accessor_ = XMLConnector()->Accessor();
    // The guard clears the cache even when the operation throws, so later calls ask the connector
    // again.
    const auto forget = qScopeGuard([this] { accessor_ = nullptr; });
    return operation();
}

bool TPermaXMLBroker::InternalStoreObject(TPermaObject* object, TPermaConflictAction conflictAction)
{
    // The base store reaches the resolvers, whose Accessor calls then get the cached accessor.
    return WithAccessor([&] { return TPermaCustomRelationalBroker::InternalStoreObject(object, conflictAction); });
}

bool TPermaXMLBroker::InternalRetrieveObject(TPermaObject* object, const QString& objectId,
                                             TPermaConflictAction conflictAction, TPermaAbstractObjectData* objectData)
{
    return WithAccessor([&] {
        return TPermaCustomRelationalBroker::InternalRetrieveObject(object, objectId, conflictAction, objectData);
    });
}

bool TPermaXMLBroker::InternalDisposeObject(TPermaObject* object, TPermaConflictAction conflictAction)
{
    return WithAccessor([&] { return TPermaCustomRelationalBroker::InternalDisposeObject(object, conflictAction); });
}

std::unique_ptr<TPermaCatalog> TPermaXMLBroker::CreateCatalog(TPermaScheme* scheme)
{
    return std::make_unique<TPermaXMLCatalog>(scheme, this);
}

TClass TPermaXMLBroker::CatalogClass() const
{
    return &TPermaXMLCatalog::staticMetaObject;
}

TPermaCustomResolver* TPermaXMLBroker::GetResolver(TPermaAttributeMap* map)
{
    const QString name = map->GetName();
    // Keyed case-folded, so "Orders" and "ORDERS" share one resolver that keeps the spelling of
    // the first request; resolvers are made lazily and owned by the broker.
    std::unique_ptr<TPermaXMLResolver>& resolver = resolvers_[CaseFoldedText(name)];
    if (!resolver)
        resolver = std::make_unique<TPermaXMLResolver>(this, name);
    return resolver.get();
}

std::unique_ptr<TPermaDBBuildCommand> TPermaXMLBroker::CreateDBBuildCommand(TPermaDBBuildCommandType commandType)
{
    // Adding and dropping tables get file commands; every other command type comes from the base
    // broker.
    if (commandType == ctAddTable)
        return std::make_unique<TPermaDBBuildXMLAddTableCommand>(commandType, Connector());
    if (commandType == ctDropTable)
        return std::make_unique<TPermaDBBuildXMLDropTableCommand>(commandType, Connector());
    return TPermaCustomRelationalBroker::CreateDBBuildCommand(commandType);
}

// --- TPermaXMLTranslator -------------------------------------------------------------------

void CollectXMLQueryClasses(const QString& className, bool any, TStrings* storageNames, TStrings* classNames)
{
    QList<TClass> classes;
    // With any, the classes CollectPermaObjectClasses gathers for the class are added after the
    // class itself.
    if (any)
        CollectPermaObjectClasses(&classes, GetPermaObjectClass(className));
    TPermaClassMetadata* own = GetModelClassMetadata(className);
    // The class's own storage and name are always added first.
    storageNames->Add(own->TableName());
    classNames->Add(own->GetName());
    for (TClass cls : classes) {
        TPermaClassMetadata* metadata = PermaObjectInfo(cls).Metadata();
        storageNames->Add(metadata->TableName());
        classNames->Add(metadata->GetName());
    }
}

bool TPermaXMLTranslator::TranslateClassRef(TPermaOQLClassRef* classRef, TPermaOQLWriter* writer)
{
    // The base translation always runs and its result is returned unchanged; only the root
    // statement's class reference refills the query's lists.
    const bool handled = TPermaRelationalTranslator::TranslateClassRef(classRef, writer);
    auto* query = dynamic_cast<TPermaXMLQuery*>(Query());
    if (!query || !Context() || classRef->Owner() != Context()->Statement())
        return handled;
    // Cleared first so a new translation keeps no names from the last one; with no table paths the
    // lists stay empty and opening finds no files.
    query->StorageNames()->Clear();
    query->ObjectClassNames()->Clear();
    // The class's own folder, not the ancestor table a path of the condition may start from.
    if (Context()->TablePathCount() > 0)
        CollectXMLQueryClasses(classRef->ObjectClassName(), classRef->Any(), query->StorageNames(),
                               query->ObjectClassNames());
    return handled;
}

// --- TPermaXMLQuery ------------------------------------------------------------------------

TPermaXMLQuery::TPermaXMLQuery(TPermaConnector* connector)
    : TPermaCustomRelationalQuery(connector),
      storageNames_(NewNameList()),
      objectClassNames_(NewNameList()),
      oqlCommand_(std::make_unique<TPermaQueryCommand>())
{}

TPermaXMLQuery::~TPermaXMLQuery() = default;

TPermaXMLConnector* TPermaXMLQuery::XMLConnector() const
{
    return CheckedCast<TPermaXMLConnector>(Connector());
}

void TPermaXMLQuery::SetStorageNames(const TStrings* value)
{
    // The receiving list stays sorted and ignores duplicates, so repeated names in value are kept
    // once.
    storageNames_->Clear();
    storageNames_->AddStrings(*value);
}

void TPermaXMLQuery::SetObjectClassNames(const TStrings* value)
{
    objectClassNames_->Clear();
    objectClassNames_->AddStrings(*value);
}

void TPermaXMLQuery::SetFilterWildCard(const QString& value)
{
    filterWildCard_ = value;
    // An open query is reopened so its objects follow the new wildcard; a closed one uses it on
    // the next Open.
    if (Active()) {
        Close();
        Open();
    }
}

TParams* TPermaXMLQuery::GetParams() const
{
    // Created on first use, so the query always has a parameter set to give the evaluator.
    if (!paramsObject_)
        paramsObject_ = std::make_unique<TParams>();
    return paramsObject_.get();
}

void TPermaXMLQuery::DoSetParams(TParams* value)
{
    // A null value empties the parameters instead of replacing them.
    if (value)
        GetParams()->Assign(value);
    else
        GetParams()->Clear();
}

std::unique_ptr<TPermaRelationalTranslator> TPermaXMLQuery::CreateTranslator()
{
    return std::make_unique<TPermaXMLTranslator>(this);
}

std::unique_ptr<TPermaObjectReferenceList> TPermaXMLQuery::ListObjects(const TStrings* storageNames,
                                                                       const TStrings* classNames)
{
    TXMLFilesAccessor* accessor = XMLConnector()->Accessor();
    // The accessor is opened before listing, and each query lists the files afresh.
    accessor->Open();
    TStringList files;
    accessor->LoadFileList(&files, storageNames, filterWildCard_);
    auto list = std::make_unique<TPermaObjectReferenceList>(true, Connector(), nullptr);
    for (int i = 0; i < files.Count(); ++i) {
        const TXMLObjectFileName name = ParseObjectFileName(files.Strings(i));
        // Each file name is parsed into class and id, and a file is kept only when its class is in
        // classNames; for example a file of class "TCustomer" with id "42" becomes a reference to
        // TCustomer 42, while a file of a class not listed is skipped.
        const int classIndex = classNames->IndexOf(name.ClassName);
        if (classIndex >= 0)
            list->Add()->ReferenceObject(classNames->Strings(classIndex), name.Id);
    }
    return list;
}

std::vector<TPermaHolder<TPermaObject>> TPermaXMLQuery::SubqueryObjects(TPermaOQLSubquery* subquery)
{
    std::unique_ptr<TStringList> storages = NewNameList();
    std::unique_ptr<TStringList> classes = NewNameList();
    // Each subquery gathers its own storages and classes, independent of the query's lists.
    CollectXMLQueryClasses(subquery->ClassRef()->ObjectClassName(), subquery->Any(), storages.get(), classes.get());
    std::unique_ptr<TPermaObjectReferenceList> list = ListObjects(storages.get(), classes.get());
    std::vector<TPermaHolder<TPermaObject>> objects;
    for (int i = 0; i < list->Count(); ++i)
        if (TPermaObject* object = list->GetItems(i))
            objects.push_back(TPermaHolder<TPermaObject>::Share(object));
    return objects;
}

void TPermaXMLQuery::InternalOpen()
{
    // The command text is parsed before the evaluator is built over the command.
    oqlCommand_->SetText(Command());
    std::unique_ptr<TPermaObjectReferenceList> list = ListObjects(storageNames_.get(), objectClassNames_.get());
    objectReferenceList_ = std::move(list);
    // If filtering or sorting throws, the list is dropped so the query holds no objects; on
    // success the guard is dismissed.
    auto closeOnFailure = qScopeGuard([this] { objectReferenceList_.reset(); });
    TPermaOQLEvaluator evaluator(oqlCommand_.get(), GetParams(),
                                 [this](TPermaOQLSubquery* subquery) { return SubqueryObjects(subquery); });
    if (evaluator.HasCondition())
        Filter(evaluator);
    if (oqlCommand_->Order())
        Sort(evaluator);
    closeOnFailure.dismiss();
}

void TPermaXMLQuery::Filter(TPermaOQLEvaluator& evaluator)
{
    objectReferenceList_->DeleteWhere([&](int index) {
        TPermaObject* object = objectReferenceList_->GetItems(index);
        // References whose object comes back null are removed together with those that fail the
        // condition.
        return !object || !evaluator.Matches(object);
    });
}

void TPermaXMLQuery::Sort(TPermaOQLEvaluator& evaluator)
{
    // Keys are evaluated once per object here, so the comparator only compares stored values.
    std::vector<TSortEntry> entries(objectReferenceList_->Count());
    for (int i = 0; i < objectReferenceList_->Count(); ++i) {
        entries[i].Index = i;
        TPermaObject* object = objectReferenceList_->GetItems(i);
        for (TPermaOQLOrder* order = oqlCommand_->Order(); order; order = order->NextOrder())
            entries[i].Keys.append(object ? evaluator.Value(order->OrderSpec()->Expression(), object) : QVariant());
    }
    // A stable sort keeps the file-list order among objects whose keys are all equal.
    std::stable_sort(entries.begin(), entries.end(), [this](const TSortEntry& a, const TSortEntry& b) {
        int k = 0;
        for (TPermaOQLOrder* order = oqlCommand_->Order(); order; order = order->NextOrder(), ++k) {
            const int c = CompareVariants(a.Keys[k], b.Keys[k]);
            if (c != 0)
                return order->OrderSpec()->OrderDirection() == odDesc ? c > 0 : c < 0;
        }
        return false;
    });
    // Swap the references into the sorted order, tracking where each original one now is.
    const int count = static_cast<int>(entries.size());
    std::vector<int> position(count);
    std::vector<int> original(count);
    for (int i = 0; i < count; ++i)
        position[i] = original[i] = i;
    // Slot p must hold the reference entries[p].Index; position finds where it is now and original
    // records what each slot holds. For sorted indexes [2,0,1]: p=0 swaps slots 0 and 2, giving
    // [2,1,0]; p=1 finds 0 at slot 2 and swaps, giving [2,0,1]; p=2 already holds 1.
    for (int p = 0; p < count; ++p) {
        const int wanted = entries[p].Index;
        const int q = position[wanted];
        if (q == p)
            continue;
        objectReferenceList_->Exchange(p, q);
        const int displaced = original[p];
        original[p] = wanted;
        original[q] = displaced;
        position[wanted] = p;
        position[displaced] = q;
    }
}

int TPermaXMLQuery::InternalGetObjectCount()
{
    // Before opening, or after a failed open, the query reports no objects.
    return objectReferenceList_ ? objectReferenceList_->Count() : 0;
}

TObject* TPermaXMLQuery::InternalGetObjects(int index)
{
    return objectReferenceList_ ? objectReferenceList_->GetItems(index) : nullptr;
}

bool TPermaXMLQuery::IsObjectLoaded(int index)
{
    // Loaded means the reference holds an instance.
    return objectReferenceList_ && objectReferenceList_->GetRefItems(index)->HasInstance();
}

int TPermaXMLQuery::InternalAddObject(TObject* object)
{
    // -1 when the query has no list.
    return objectReferenceList_ ? objectReferenceList_->Add(dynamic_cast<TPermaObject*>(object)) : -1;
}

void TPermaXMLQuery::InternalInsertObject(int index, TObject* object)
{
    if (objectReferenceList_)
        objectReferenceList_->Insert(index, dynamic_cast<TPermaObject*>(object));
}

int TPermaXMLQuery::InternalIndexOfObject(TObject* object)
{
    auto* permaObject = dynamic_cast<TPermaObject*>(object);
    return permaObject && objectReferenceList_ ? objectReferenceList_->IndexOf(permaObject, false) : -1;
}

int TPermaXMLQuery::InternalRemoveObject(TObject* object)
{
    auto* permaObject = dynamic_cast<TPermaObject*>(object);
    return permaObject && objectReferenceList_ ? objectReferenceList_->Remove(permaObject) : -1;
}

void TPermaXMLQuery::InternalReleaseObject(TObject* object)
{
    const int index = InternalIndexOfObject(object);
    // The instance is destroyed but its reference stays, so the object keeps its index.
    if (index >= 0)
        objectReferenceList_->GetRefItems(index)->DestroyInstance();
}

QString TPermaXMLQuery::InternalGetObjectReferenceId(int index)
{
    QString text = TPermaQuery::InternalGetObjectReferenceId(index);
    if (objectReferenceList_ && index >= 0 && index < objectReferenceList_->Count())
        text += u'[' + objectReferenceList_->GetRefItems(index)->ObjectId() + u']';
    return text;
}

void TPermaXMLQuery::CollectObjectRefs(TPermaObjectReferenceList* list)
{
    if (!objectReferenceList_)
        return;
    // Only references that already hold an instance are added.
    for (int i = 0; i < objectReferenceList_->Count(); ++i)
        if (TPermaObject* object = objectReferenceList_->GetRefItems(i)->Instance())
            list->Add(object);
}

// --- build commands ------------------------------------------------------------------------

TPermaXMLConnector* TPermaDBBuildXMLCommand::XMLConnector() const
{
    return CheckedCast<TPermaXMLConnector>(Connector());
}

QString TPermaDBBuildXMLCommand::Statements(int index) const
{
    // No statements are produced: an out-of-range index raises, and any valid one gives an empty
    // string.
    if (index < 0 || index >= StatementCount())
        throw EPermaDBBuildError(PermaMessage(permamsg::SCommandIndexOutOfBounds));
    return {};
}

void TPermaDBBuildXMLAddTableCommand::InternalExecute()
{
    // Adding a table only makes sure the root folder exists.
    ForceRootFolder(XMLConnector());
}

void TPermaDBBuildXMLDropTableCommand::InternalExecute()
{
    // Fetched first, so a missing connection raises even when there is nothing to drop.
    TXMLFilesAccessor* accessor = AssignedAccessor(XMLConnector());
    const QString tableName = OldMetadata() ? OldMetadata()->GetName() : QString();
    // Without old metadata the name is empty and nothing is dropped.
    if (tableName.isEmpty())
        return;
    // The name is checked before it is joined into a folder path.
    TXMLFilesAccessor::CheckStorageName(tableName);
    const QString folder = IncludeTrailingPathDelimiter(accessor->RootFolder() + tableName);
    if (!DirectoryExists(folder))
        return;
    // The files go first because rmdir removes only an empty directory.
    for (const QString& file : FindFiles(folder, QStringLiteral("*")))
        DeleteFile(folder + file);
    QDir().rmdir(ToNativePath(folder));
}

// --- TPermaXMLCatalog ----------------------------------------------------------------------

void TPermaXMLCatalog::InitTableMetadatas(TPermaTableMetadatas* tableMetadatas)
{
    tableMetadatas->Clear();
    const QString root = Broker()->Connector()->DatabaseName();
    // Each subfolder of the root becomes one table metadata named after the folder.
    for (const QString& folder : FindFiles(root, QStringLiteral("*"), TFindKind::Directories))
        tableMetadatas->Add()->SetName(folder);
}

// --- TPermaXMLConnectionDef ----------------------------------------------------------------

TClass TPermaXMLConnectionDef::ConnectorClass() const
{
    return &TPermaXMLConnector::staticMetaObject;
}

// Empty until a handler is assigned, and then Edit returns false.
TPermaXMLConnectionDef::TEditor TPermaXMLConnectionDef::Editor;

bool TPermaXMLConnectionDef::Edit()
{
    return Editor && Editor(this);
}

std::unique_ptr<TCustomConnection> TPermaXMLConnectionDef::CreateConnection(TPermaConnector*)
{
    // Each connection is a new accessor set up from this definition's root folder and file format;
    // the connector argument is not used.
    auto accessor = std::make_unique<TXMLFilesAccessor>();
    accessor->SetRootFolder(rootFolder_);
    accessor->SetXMLFileFormat(xmlFileFormat_);
    return accessor;
}

void InitializePermaXMLBroker()
{
    // Registers the accessor classes, the connector and the connection definition, then enrols the
    // connector class with TPermaConnector.
    RegisterClassOf<TXMLFilesAccessor>();
    RegisterClassOf<TVtXMLFilesAccessor>();
    RegisterClassOf<TPermaXMLConnector>();
    RegisterPermaClass<TPermaXMLConnectionDef>();
    TPermaConnector::RegisterConnectorClass(&TPermaXMLConnector::staticMetaObject);
}

}  // namespace corvix
