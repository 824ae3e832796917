/*
 * Implements the relational broker layer: a broker that splits each store, retrieve or dispose
 * into per-map resolver calls, connectors that open and close a shared connection, a query
 * refresh, and a cache of prepared datasets keyed by statement text. Store, retrieve and dispose
 * all go through AccessStorageMaps, which hands the root map to the resolver first and lets its
 * outcome decide which other maps follow. The connection-based connector and the statement cache
 * both register for free notifications, so they learn when a connection or dataset is destroyed
 * and drop their pointers to it. The connector keeps its login prompt setting in step with its
 * connection, which it pushes onto the connection on each access.
 */
#include "PermaRelational.h"

#include "PermaAttributes.h"
#include "PermaMessages.h"
#include "PermaObject.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "db/CustomConnection.h"
#include "db/DataSet.h"

#include <QScopeGuard>

namespace corvix {

namespace {

// Shared by the resolver constructor and the catalog's Broker(), so both report a missing broker
// with the same message.
[[noreturn]] void BrokerNotAssigned()
{
    throw EPermaError(PermaMessage(permamsg::SBrokerNotAssigned));
}

// A map of a persistent object is stored when it holds a mandatory or changed attribute.
bool MapNeedsStore(TPermaObject* object, TPermaAttributeMap* map)
{
    // Only attributes the object actually has count; a map entry whose name matches no attribute
    // never makes the map need storing.
    for (int i = 0; i < map->Count(); ++i) {
        TPermaAttribute* attribute = object->FindAttribute(map->Items(i)->GetName());
        if (attribute && (attribute->IsMandatory() || attribute->IsChanged()))
            return true;
    }
    return false;
}

}  // namespace

// TPermaCustomRelationalBroker

TPermaCustomRelationalBroker::TPermaCustomRelationalBroker(TPermaConnector* connector) : TPermaBroker(connector)
{
    // With no connector the capacity stays as initialized.
    if (connector)
        SetStatementCacheCapacity(connector->DefaultStatementCacheCapacity());
}

TPermaCustomRelationalBroker::~TPermaCustomRelationalBroker() = default;

TPermaRelationalConnector* TPermaCustomRelationalBroker::Connector() const
{
    return CheckedCast<TPermaRelationalConnector>(TPermaBroker::Connector());
}

void TPermaCustomRelationalBroker::SetStatementCacheCapacity(int value)
{
    // An unchanged value returns early, so an existing cache keeps its entries.
    if (value == statementCacheCapacity_)
        return;
    statementCacheCapacity_ = value;
    // Capacity 0 turns caching off by dropping the cache. Any other value only resizes an existing
    // cache; CreateStatementCache applies it when it builds one later.
    if (value == 0)
        statementCache_.reset();
    else if (statementCache_)
        statementCache_->SetCapacity(value);
}

void TPermaCustomRelationalBroker::CreateStatementCache()
{
    // Built lazily; repeated calls keep the existing cache and its statements.
    if (!statementCache_) {
        statementCache_ = std::make_unique<TPermaStatementCache>();
        statementCache_->SetCapacity(statementCacheCapacity_);
    }
}

// The base implementation runs nothing and reports 0.
int TPermaCustomRelationalBroker::Execute(const QString&, TParams*, const TPermaAssignParamValueEvent&)
{
    return 0;
}

void TPermaCustomRelationalBroker::InternalBuildDatabase(TPermaScheme*)
{
    // ClassName names the concrete broker in the message.
    throw EPermaError(PermaMessage(permamsg::SBrokerCannotBuild, ClassName()));
}

bool TPermaCustomRelationalBroker::AccessStorageMaps(TPermaObject* object, TPermaOperationType operationType,
                                                     const TMapAccess& access)
{
    // A class with no metadata, no storage maps or no root map cannot be stored and raises.
    TPermaClassMetadata* metadata = object->Metadata();
    TPermaAttributeMaps* maps = metadata ? metadata->StorageMaps() : nullptr;
    TPermaAttributeMap* rootMap = maps ? maps->RootMap() : nullptr;
    if (!rootMap)
        throw EPermaError(PermaMessage(permamsg::SClassNotStorable, object->ClassName()));
    // The root map is always accessed first; its info decides whether the remaining maps are
    // visited and whether they may be skipped.
    TPermaOperationInfo info;
    access(rootMap, &info);
    if (!info.Success)
        return false;
    // Retrieve and dispose touch every map, and so does storing an object that is not yet
    // persistent. Only storing a persistent object may skip a map. Example: when the root access
    // reports no conflict and the only changed, non-mandatory attribute lies in the root map, no
    // other map is accessed.
    const bool storeAll = operationType != otStore || !object->IsPersistent();
    for (int i = 0; i < maps->Count(); ++i) {
        TPermaAttributeMap* map = maps->Items(i);
        if (map == rootMap)
            continue;
        // A conflict reported on the root map forces every other map to be accessed as well.
        if (!info.Conflict && !storeAll && !MapNeedsStore(object, map))
            continue;
        // Every map accessed must succeed for the operation to be done.
        info.Success = false;
        access(map, &info);
        if (!info.Success)
            return false;
    }
    return true;
}

bool TPermaCustomRelationalBroker::InternalStoreObject(TPermaObject* object, TPermaConflictAction conflictAction)
{
    return AccessStorageMaps(object, otStore, [&](TPermaAttributeMap* map, PPermaOperationInfo info) {
        GetResolver(map)->StoreMap(object, map, conflictAction, info);
    });
}

bool TPermaCustomRelationalBroker::InternalRetrieveObject(TPermaObject* object, const QString& objectId,
                                                          TPermaConflictAction conflictAction,
                                                          TPermaAbstractObjectData* objectData)
{
    // objectData_ is set only while the retrieval runs; the scope guard resets it even when a
    // resolver throws.
    objectData_ = objectData;
    const auto clear = qScopeGuard([this] { objectData_ = nullptr; });
    return AccessStorageMaps(object, otRetrieve, [&](TPermaAttributeMap* map, PPermaOperationInfo info) {
        GetResolver(map)->RetrieveMap(object, objectId, map, conflictAction, info, objectData);
    });
}

bool TPermaCustomRelationalBroker::InternalDisposeObject(TPermaObject* object, TPermaConflictAction conflictAction)
{
    return AccessStorageMaps(object, otDispose, [&](TPermaAttributeMap* map, PPermaOperationInfo info) {
        GetResolver(map)->DisposeMap(object, map, conflictAction, info);
    });
}

// TPermaCustomResolver

TPermaCustomResolver::TPermaCustomResolver(TPermaCustomRelationalBroker* broker) : broker_(broker)
{
    if (!broker_)
        BrokerNotAssigned();
}

// Goes through the object's own connector and the store for its class, not through this resolver's
// broker; conflict selects caFail over caIgnore.
bool TPermaCustomResolver::DisposeObject(TPermaObject* object, bool conflict)
{
    return object->Connector()
        ->EnsureObjectStore(object->ClassType())
        ->DisposeObject(object, conflict ? caFail : caIgnore);
}

void TPermaCustomResolver::StoreObject(TPermaObject* object, bool conflict)
{
    object->Connector()->EnsureObjectStore(object->ClassType())->StoreObject(object, conflict ? caFail : caIgnore);
}

// TPermaRelationalConnector

TPermaCustomRelationalBroker* TPermaRelationalConnector::RelationalBroker()
{
    return CheckedCast<TPermaCustomRelationalBroker>(Broker());
}

QString TPermaRelationalConnector::GetDBMSName()
{
    return RelationalBroker()->DBMSName();
}

std::unique_ptr<TPermaScheme> TPermaRelationalConnector::InternalCreateScheme(TPermaModel* model)
{
    // The scheme copies the connector's id type, id size and blob format, and gets a catalog built
    // over the new scheme and the model.
    auto scheme = std::make_unique<TPermaScheme>();
    scheme->SetIdDataType(IdDataType());
    scheme->SetIdSize(IdSize());
    scheme->SetBlobStreamFormat(BlobStreamFormat());
    scheme->SetCatalog(std::make_unique<TPermaModelCatalog>(scheme.get(), model));
    return scheme;
}

// TPermaConnectionBasedConnector

TPermaConnectionBasedConnector::TPermaConnectionBasedConnector(TComponent* owner) : TPermaRelationalConnector(owner)
{
    // The login prompt starts on until a connection or SetLoginPrompt changes it.
    SetLoginPrompt(true);
}

TPermaConnectionBasedConnector::~TPermaConnectionBasedConnector()
{
    // Unregisters so the connection cannot later notify a destroyed connector.
    if (connection_)
        connection_->RemoveFreeNotification(this);
}

void TPermaConnectionBasedConnector::CheckConnection() const
{
    if (!connection_)
        throw EPermaError(PermaMessage(permamsg::SConnectionNotAssigned));
}

TCustomConnection* TPermaConnectionBasedConnector::Connection()
{
    // Each access pushes loginPrompt_ onto the connection. Since LoginPrompt() copies the
    // connection's own value back, a change made directly on the connection survives only if
    // LoginPrompt() was read first.
    CheckConnection();
    ApplyLoginPrompt();
    return connection_;
}

void TPermaConnectionBasedConnector::SetConnection(TCustomConnection* value)
{
    if (value == connection_)
        return;
    // The old connection is disconnected first. Finally then runs BeforeConnectionChange and
    // unregisters from the old connection even when Disconnect throws.
    if (connection_) {
        const auto forget = Finally([this] {
            BeforeConnectionChange();
            connection_->RemoveFreeNotification(this);
        });
        Disconnect();
    }
    // The new connection takes the connector's stored prompt. AfterConnectionChange runs even when
    // the connection is cleared to null.
    connection_ = value;
    ApplyLoginPrompt();
    if (connection_)
        connection_->FreeNotification(this);
    AfterConnectionChange();
}

bool TPermaConnectionBasedConnector::LoginPrompt() const
{
    // With a connection, its setting wins and is cached in loginPrompt_, which this const getter
    // writes.
    if (connection_)
        loginPrompt_ = connection_->LoginPrompt();
    return loginPrompt_;
}

void TPermaConnectionBasedConnector::SetLoginPrompt(bool value)
{
    loginPrompt_ = value;
    ApplyLoginPrompt();
}

void TPermaConnectionBasedConnector::ApplyLoginPrompt()
{
    if (connection_)
        connection_->SetLoginPrompt(loginPrompt_);
}

void TPermaConnectionBasedConnector::Notification(TComponent* component, TOperation operation)
{
    TPermaRelationalConnector::Notification(component, operation);
    // The connection is past its own destructor (and closed): it is only forgotten, since no
    // virtual operation of it may run any more.
    if (operation == TOperation::opRemove && component == connection_)
        connection_ = nullptr;
}

bool TPermaConnectionBasedConnector::GetConnected() const
{
    // Without a connection, the connected state falls back to the base connector.
    return connection_ ? connection_->Connected() : TPermaRelationalConnector::GetConnected();
}

void TPermaConnectionBasedConnector::InternalConnect()
{
    // Connecting without a connection raises, while disconnecting without one does nothing.
    CheckConnection();
    connection_->Open();
}

void TPermaConnectionBasedConnector::InternalDisconnect()
{
    if (connection_)
        connection_->Close();
}

// TPermaConnectionBasedConnectionDef

void TPermaConnectionBasedConnectionDef::InitConnector(TPermaConnector* connector)
{
    TPermaRelationalConnectionDef::InitConnector(connector);
    // The connector must be connection-based. SetLoginPrompt runs after SetConnection, so the
    // def's prompt replaces the value SetConnection pushed onto the new connection.
    auto* target = CheckedCast<TPermaConnectionBasedConnector>(connector);
    std::unique_ptr<TCustomConnection> connection = CreateConnection(connector);
    target->SetConnection(connection.get());
    target->SetLoginPrompt(loginPrompt_);
    target->SetReadObjectListWithNoLock(readObjectListWithNoLock_);
    // The connector owns its connection from here on.
    connector->InsertComponent(connection.release());
}

// TPermaBrokerCatalog

TPermaBroker* TPermaBrokerCatalog::Broker() const
{
    if (!broker_)
        BrokerNotAssigned();
    return broker_;
}

// TPermaCustomRelationalQuery

TPermaRelationalConnector* TPermaCustomRelationalQuery::RelationalConnector() const
{
    // A connector that is not relational gives null here rather than going through CheckedCast.
    return dynamic_cast<TPermaRelationalConnector*>(Connector());
}

void TPermaCustomRelationalQuery::InternalRefreshObjects()
{
    TPermaConnector* connector = Connector();
    // References are collected before Close so they outlive the reopen.
    TPermaObjectReferenceList list(false, connector, nullptr);
    CollectObjectRefs(&list);
    Close();
    // Walks backwards so Delete does not shift entries still to be checked. A reference is kept
    // only when its class is registered and the connector's store for that class still finds its
    // id.
    for (int i = list.Count() - 1; i >= 0; --i) {
        TPermaObjectReference* reference = list.GetRefItems(i);
        const TClass cls = FindPermaObjectClass(reference->ObjectClassName());
        TPermaObjectStore* store = cls && connector ? connector->ObjectStores()->FindObjectStore(cls) : nullptr;
        if (!store || !store->Find(reference->ObjectId()))
            list.Delete(i);
    }
    // After reopening, each surviving object is refreshed in list order.
    Open();
    for (int i = 0; i < list.Count(); ++i)
        list.GetItems(i)->Refresh();
}

// TPermaStatement

TPermaStatement::TPermaStatement(TDataSet* statementDataSet) : statementDataSet_(statementDataSet) {}

TPermaStatement::~TPermaStatement()
{
    // A pointer cleared by the cache makes this delete do nothing.
    delete statementDataSet_;
}

// TPermaStatementCache

TPermaStatementCache::TPermaStatementCache(TComponent* owner) : TComponent(owner), statements_(true)
{
    // The keys are sorted and case-sensitive, and dupError makes adding the same text twice raise,
    // which AddStatement catches to hand the dataset back.
    statements_.SetCaseSensitive(true);
    statements_.SetSorted(true);
    statements_.SetDuplicates(TDuplicates::dupError);
}

TPermaStatementCache::~TPermaStatementCache()
{
    // Every dataset is unregistered before clearing, so none later notifies the destroyed cache.
    Destroying();
    for (int i = 0; i < statements_.Count(); ++i)
        GetStatementByIndex(i)->StatementDataSet()->RemoveFreeNotification(this);
    statements_.Clear();
}

int TPermaStatementCache::AddStatement(const QString& statementText, TDataSet* statementDataSet)
{
    // A null dataset is not cached and gives -1.
    if (!statementDataSet)
        return -1;
    auto statement = std::make_unique<TPermaStatement>(statementDataSet);
    int index = -1;
    try {
        index = statements_.AddObject(statementText, statement.get());
    } catch (...) {
        statement->statementDataSet_ = nullptr;  // the caller keeps its dataset
        throw;
    }
    // The list takes ownership only after AddObject succeeds; from then on the cache watches the
    // dataset in case it is freed elsewhere.
    statement.release();
    statementDataSet->FreeNotification(this);
    return index;
}

TPermaStatement* TPermaStatementCache::GetStatement(const QString& statementText)
{
    const int index = statements_.IndexOf(statementText);
    if (index < 0)
        return nullptr;
    TPermaStatement* statement = GetStatementByIndex(index);
    // Each hit adds a reference on the dataset; a miss gives null and takes no reference.
    statement->AddDataSetRef();
    return statement;
}

TPermaStatement* TPermaStatementCache::GetStatementByIndex(int index) const
{
    return static_cast<TPermaStatement*>(statements_.Objects(index));
}

int TPermaStatementCache::IndexOfStatementDataSet(TDataSet* statementDataSet) const
{
    // Linear scan, because the list is sorted by text, not by dataset.
    for (int i = 0; i < statements_.Count(); ++i)
        if (GetStatementByIndex(i)->StatementDataSet() == statementDataSet)
            return i;
    return -1;
}

bool TPermaStatementCache::RemoveStatement(const QString& statementText)
{
    const int index = statements_.IndexOf(statementText);
    if (index < 0)
        return false;
    // Unregisters before Delete so the removed dataset no longer notifies this cache.
    GetStatementByIndex(index)->StatementDataSet()->RemoveFreeNotification(this);
    statements_.Delete(index);
    return true;
}

void TPermaStatementCache::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    // Walks backwards so deleting keeps lower indices valid; every entry holding the freed dataset
    // is removed.
    for (int i = statements_.Count() - 1; i >= 0; --i) {
        TPermaStatement* statement = GetStatementByIndex(i);
        if (statement->StatementDataSet() == component) {
            statement->statementDataSet_ = nullptr;  // being freed elsewhere
            statements_.Delete(i);
        }
    }
}

}  // namespace corvix
