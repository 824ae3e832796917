/*
 * Implements the connector's lifetime, default status, transactions, Id generation and database
 * build, plus the broker's defaults, the build commands and the connection definitions. The
 * broker, object stores, client list and transacted-object list are each made on first use and
 * owned by the connector. The process default connector and the list of connector classes live in
 * function-local statics shared by all connectors. Transactions are counted in transactionLevel_:
 * only the first start and the matching last commit or rollback reach the Internal* storage hooks,
 * and only then are the enlisted objects' states applied or restored. A connection definition
 * instantiates its ConnectorClass, checks it is a connector and copies its settings into it.
 */
#include "PermaConnector.h"

#include "PermaAttributes.h"
#include "PermaMessages.h"
#include "PermaNotifiers.h"
#include "PermaRegistry.h"
#include "PermaUtils.h"

#include <QScopeGuard>

#include <array>

namespace corvix {

namespace {

// A function-local static is made on first call, so it exists whatever the order of static
// initialisation; SetIsDefault is the only writer shown.
TPermaConnector*& DefaultConnector()
{
    static TPermaConnector* connector = nullptr;
    return connector;
}

QList<TClass>& ConnectorClassList()
{
    static QList<TClass> classes;
    return classes;
}

// Marked noreturn so that GetObjects can end on this call without a return statement.
[[noreturn]] void IndexOutOfBounds(int index)
{
    throw EPermaError(PermaMessage(permamsg::SIndexOutOfBounds, index));
}

QString CommandTypeName(TPermaDBBuildCommandType type)
{
    // Indexed by TPermaDBBuildCommandType, so the order must match the enum's eight values; at()
    // throws std::out_of_range for a value beyond them.
    static const std::array<const char*, 8> names = {"ctAddTable",  "ctDropTable", "ctAddField",   "ctAlterField",
                                                     "ctDropField", "ctAddIndex",  "ctAlterIndex", "ctDropIndex"};
    return QLatin1String(names.at(type));
}

}  // namespace

// TPermaConnector

TPermaConnector::TPermaConnector(TComponent* owner) : TComponent(owner) {}

TPermaConnector::~TPermaConnector()
{
    Destroying();
    // Stores leave the client list as their objects go.
    if (objectStores_)
        for (int i = 0; i < objectStores_->Count(); ++i)
            objectStores_->Items(i)->AbandonObjects();
    // Clears the process default only when it points here, so a destroyed default connector does
    // not leave a dangling default behind.
    SetIsDefault(false);
    clientList_.reset();
    broker_.reset();
    objectStores_.reset();
    transactedObjectList_.reset();
}

void TPermaConnector::SetConnected(bool value)
{
    if (value)
        Connect();
    else
        Disconnect();
}

bool TPermaConnector::IsDefault() const
{
    return DefaultConnector() == this;
}

void TPermaConnector::SetIsDefault(bool value)
{
    // Setting false on a connector that is not the default returns here and leaves another
    // connector's default in place; true replaces whichever connector was default.
    if (value == IsDefault())
        return;
    DefaultConnector() = value ? this : nullptr;
}

TPermaBroker* TPermaConnector::Broker()
{
    // Made once by the subclass's CreateBroker and kept until the connector is destroyed.
    if (!broker_)
        broker_ = CreateBroker();
    return broker_.get();
}

QString TPermaConnector::GetDatabaseName()
{
    return Broker()->DatabaseName();
}

void TPermaConnector::CreateDatabase()
{
    // Only while disconnected; the base GetDatabaseExists returns true, so without an override
    // nothing is created.
    if (!Connected() && !DatabaseExists())
        InternalCreateDatabase();
}

std::unique_ptr<TPermaQuery> TPermaConnector::CreateQuery()
{
    std::unique_ptr<TPermaQuery> query = InternalCreateQuery();
    if (!query)
        throw EPermaError(PermaMessage(permamsg::SNotSupported));
    return query;
}

std::unique_ptr<TPermaQuery> TPermaConnector::InternalCreateQuery()
{
    return Broker()->CreateQuery();
}

std::unique_ptr<TPermaScheme> TPermaConnector::CreateScheme(TPermaModel* model)
{
    return InternalCreateScheme(model);
}

void TPermaConnector::BuildDatabase(TPermaModel* model)
{
    CreateDatabase();
    Connect();
    // Disconnect runs when the scope ends, also when making the scheme, the event or the build
    // throws.
    auto disconnect = Finally([this] { Disconnect(); });
    std::unique_ptr<TPermaScheme> scheme = CreateScheme(model ? model : GetClassModel());
    if (BeforeBuildDatabase)
        BeforeBuildDatabase(this, scheme.get());
    InternalBuildDatabase(scheme.get());
}

void TPermaConnector::BuildDatabase(std::initializer_list<TPermaObjectClass> classes)
{
    TPermaModel model;
    // Null classes are skipped; each class's metadata is copied into a model that lives only for
    // this build.
    for (TPermaObjectClass cls : classes)
        if (cls)
            model.ClassMetadatas()->Add()->Assign(PermaObjectInfo(cls).Metadata());
    BuildDatabase(&model);
}

void TPermaConnector::InternalBuildDatabase(TPermaScheme* scheme)
{
    // The connector's blob, Id type and Id size settings are written into the scheme before the
    // broker builds from it.
    if (scheme) {
        scheme->SetBlobStreamFormat(blobStreamFormat_);
        scheme->SetIdDataType(idDataType_);
        scheme->SetIdSize(idSize_);
    }
    Broker()->BuildDatabase(scheme);
}

void TPermaConnector::StartTransaction()
{
    if (!useTransactions_)
        return;
    // A storage that could not start leaves no level open.
    if (transactionLevel_ == 0)
        InternalStartTransaction();
    ++transactionLevel_;
}

void TPermaConnector::CommitTransaction()
{
    EndTransaction(&TPermaConnector::InternalCommitTransaction, &TPermaObject::ApplyState);
}

void TPermaConnector::RollbackTransaction()
{
    EndTransaction(&TPermaConnector::InternalRollbackTransaction, &TPermaObject::RestoreState);
}

void TPermaConnector::EndTransaction(void (TPermaConnector::*storageStep)(), void (TPermaObject::*stateStep)())
{
    // A commit or rollback with no open transaction does nothing.
    if (!InTransaction())
        return;
    // Inner levels only count down: from 2 to 1 nothing reaches the storage or the objects.
    if (--transactionLevel_ > 0)
        return;
    // Declared before restoreStates, so it is destroyed after it: on rollback the states are
    // restored first and the list emptied afterwards.
    auto emptyList = qScopeGuard([this] {
        if (transactedObjectList_)
            transactedObjectList_->Clear();
    });
    const auto stepStates = [this, stateStep] {
        if (!transactedObjectList_)
            return;
        for (int i = 0; i < transactedObjectList_->Count(); ++i)
            (static_cast<TPermaObject*>(transactedObjectList_->Items(i))->*stateStep)();
    };
    // A rollback whose storage step fails still takes the objects back to their state before
    // the transaction (changed, not stored), so that a later run stores them again.
    if (stateStep == &TPermaObject::RestoreState) {
        // On commit there is no such guard: a failing InternalCommitTransaction skips ApplyState,
        // yet the level is already 0 and the list is still emptied.
        auto restoreStates = Finally(stepStates);
        (this->*storageStep)();
        return;
    }
    (this->*storageStep)();
    stepStates();
}

void TPermaConnector::AddTransactedObject(TPermaObject* object)
{
    // Null is ignored; the list is made on the first enlisted object.
    if (!object)
        return;
    if (!transactedObjectList_)
        transactedObjectList_ = std::make_unique<TList>();
    transactedObjectList_->Add(object);
}

void TPermaConnector::RemoveTransactedObject(TPermaObject* object)
{
    if (transactedObjectList_)
        transactedObjectList_->Remove(object);
}

int TPermaConnector::TransactedObjectCount() const
{
    return transactedObjectList_ ? transactedObjectList_->Count() : 0;
}

QString TPermaConnector::InternalGenerateId(TPermaObject* object)
{
    // Without a handler a GUID-based Id; with one, whatever the handler leaves in id, which starts
    // as an empty QString.
    if (!OnGenerateId)
        return NewObjectGuidId();
    QString id;
    OnGenerateId(this, object, id);
    return id;
}

TPermaObjectStores* TPermaConnector::ObjectStores()
{
    if (!objectStores_)
        objectStores_ = std::make_unique<TPermaObjectStores>();
    return objectStores_.get();
}

TPermaObjectStore* TPermaConnector::EnsureObjectStore(TPermaObjectClass objectClass)
{
    // Reuses the first store of exactly that class; otherwise a new store is added and bound to
    // this connector and the class.
    if (TPermaObjectStore* store = ObjectStores()->FindObjectStore(objectClass))
        return store;
    TPermaObjectStore* store = ObjectStores()->AddObjectStore();
    store->SetConnector(this);
    store->SetObjectClass(objectClass);
    return store;
}

void TPermaConnector::RegisterClient(TObject* client)
{
    if (!clientList_)
        clientList_ = std::make_unique<TList>();
    clientList_->Add(client);
}

void TPermaConnector::UnregisterClient(TObject* client)
{
    if (clientList_)
        clientList_->Remove(client);
}

TObject* TPermaConnector::GetClient(int index) const
{
    // With no client ever registered, any index raises EListError.
    if (!clientList_)
        throw EListError(PermaMessage(permamsg::SListIndexError, index));
    return static_cast<TObject*>(clientList_->Items(index));
}

int TPermaConnector::ClientCount() const
{
    return clientList_ ? clientList_->Count() : 0;
}

TPermaObject* TPermaConnector::GetObjects(int index)
{
    // The index runs across the stores in order. Example: stores of 3 and 5 objects, index 4 skips
    // the first (4 is not below 3) and gives item 1 of the second; index 8 falls through and
    // raises.
    if (index < 0)
        IndexOutOfBounds(index);
    int position = index;
    if (objectStores_)
        for (int i = 0; i < objectStores_->Count(); ++i) {
            TPermaObjectStore* store = objectStores_->Items(i);
            if (position < store->Count())
                return store->Items(position);
            position -= store->Count();
        }
    IndexOutOfBounds(index);
}

int TPermaConnector::ObjectCount()
{
    int count = 0;
    if (objectStores_)
        for (int i = 0; i < objectStores_->Count(); ++i)
            count += objectStores_->Items(i)->Count();
    return count;
}

void TPermaConnector::RegisterConnectorClass(TClass connectorClass)
{
    // Null and repeated registrations are ignored; removeOne drops the first match and does
    // nothing when absent.
    if (connectorClass && !ConnectorClassList().contains(connectorClass))
        ConnectorClassList().append(connectorClass);
}

void TPermaConnector::UnregisterConnectorClass(TClass connectorClass)
{
    ConnectorClassList().removeOne(connectorClass);
}

QList<TClass> TPermaConnector::ConnectorClasses()
{
    // The caller gets a copy of the list.
    return ConnectorClassList();
}

TPermaConnector* GetDefaultConnector()
{
    return DefaultConnector();
}

TPermaConnector* ResolveConnector(TPermaConnector* connector)
{
    // An explicit connector wins over the default.
    if (!connector)
        connector = GetDefaultConnector();
    if (!connector)
        throw EPermaError(PermaMessage(permamsg::SConnectorNotAssigned));
    return connector;
}

// TPermaBroker

TPermaConnector* TPermaBroker::Connector() const
{
    if (!connector_)
        throw EPermaError(PermaMessage(permamsg::SConnectorNotAssigned));
    return connector_;
}

std::unique_ptr<TPermaQuery> TPermaBroker::InternalCreateQuery()
{
    return std::make_unique<TPermaQuery>(Connector());
}

std::unique_ptr<TPermaCatalog> TPermaBroker::CreateCatalog(TPermaScheme*)
{
    return nullptr;
}

bool TPermaBroker::IsCatalogSupported()
{
    // Probes by asking for a catalog with no scheme; the base returns null, so false unless a
    // broker overrides CreateCatalog.
    return CreateCatalog(nullptr) != nullptr;
}

std::unique_ptr<TPermaScheme> TPermaBroker::ReadDatabaseScheme(const TPermaWarningEvent& warningEventHandler)
{
    auto scheme = std::make_unique<TPermaScheme>();
    scheme->OnWarning = warningEventHandler;
    // The catalog is made for this scheme and moved into it; the caller then owns the scheme with
    // its catalog.
    std::unique_ptr<TPermaCatalog> catalog = CreateCatalog(scheme.get());
    if (!catalog)
        throw Exception(PermaMessage(permamsg::SCatalogNotDefined, ClassName()));
    scheme->SetCatalog(std::move(catalog));
    return scheme;
}

void TPermaBroker::SetObjectUpdateCount(TPermaObject* object, int value)
{
    if (object)
        object->SetUpdateCount(value);
}

std::unique_ptr<TPermaDBBuildCommand> TPermaBroker::CreateDBBuildCommand(TPermaDBBuildCommandType commandType)
{
    // The base broker supports no build step: every command it makes raises when executed.
    return std::make_unique<TPermaUnsupportedDBBuildCommand>(commandType, Connector());
}

// Database-build commands

TPermaDBBuildCommand::TPermaDBBuildCommand(TPermaDBBuildCommandType commandType, TPermaConnector* connector)
    : enabled_(commandType != ctDropTable && commandType != ctDropIndex),
      commandType_(commandType),
      connector_(connector)
{}

TPermaConnector* TPermaDBBuildCommand::Connector() const
{
    // Resolved at each call, so it follows later changes of the default and can be null.
    return connector_ ? connector_ : GetDefaultConnector();
}

void TPermaDBBuildCommand::Execute()
{
    try {
        InternalExecute();
    } catch (const Exception& e) {
        // When the handler declines, the original exception is rethrown unchanged.
        if (!HandleExecuteException(e))
            throw;
    }
}

QString TPermaDBBuildCommand::GetDescription() const
{
    // Example: a command with only new metadata named Customer describes itself as its class name
    // followed by " [ctAddTable, Customer]".
    QString text = ClassName() + QStringLiteral(" [") + CommandTypeName(commandType_);
    if (oldMetadata_)
        text += QStringLiteral(", ") + oldMetadata_->GetName();
    if (newMetadata_)
        text += QStringLiteral(", ") + newMetadata_->GetName();
    return text + QStringLiteral("]");
}

void TPermaUnsupportedDBBuildCommand::InternalExecute()
{
    throw EPermaDBBuildError(PermaMessage(permamsg::SBuildStepNotSupported, Description()));
}

// Connection definitions

QString TPermaConnectionDef::GetCaption()
{
    // A temporary connector with no owner, freed on return.
    std::unique_ptr<TPermaConnector> connector(CreateConnector(nullptr));
    return connector ? connector->DatabaseName() : QString();
}

TPermaConnector* TPermaConnectionDef::CreateConnector(TComponent* owner)
{
    std::unique_ptr<TObject> made = CreateInstance(ConnectorClass());
    // Until the cast succeeds, made owns the instance, so a class that is not a connector is freed
    // before the error is raised.
    auto* connector = dynamic_cast<TPermaConnector*>(made.get());
    if (!connector)
        throw EPermaError(PermaMessage(permamsg::SClassNotValid, ClassNameOf(ConnectorClass())));
    made.release();
    // Ownership passes from made to guard, which frees the connector if InsertComponent or
    // InitConnector throws.
    std::unique_ptr<TPermaConnector> guard(connector);
    if (owner)
        owner->InsertComponent(connector);
    InitConnector(connector);
    return guard.release();
}

void TPermaConnectionDef::InitConnector(TPermaConnector* connector)
{
    // Copies the definition's settings over the connector's own defaults.
    connector->SetBlobStreamFormat(blobStreamFormat_);
    connector->SetIdDataType(idDataType_);
    connector->SetIdSize(idSize_);
    connector->SetUseUnicode(useUnicode_);
    connector->SetDefaultStatementCacheCapacity(defaultStatementCacheCapacity_);
}

void TPermaConnectionDef::TestConnection()
{
    std::unique_ptr<TPermaConnector> connector(CreateConnector(nullptr));
    // A failing Connect propagates and Disconnect is skipped; the connector is freed either way.
    connector->Connect();
    connector->Disconnect();
}

TPermaConnectionDefs::TPermaConnectionDefs(TClass itemClass) : TPermaCollection(itemClass) {}

// Start-up

void InitializePermaObjects()
{
    InitializePermaModel();
    RegisterPermaClass<TPermaConnectionDefs>();
    RegisterClassOf<TPermaConnectionDef>();
    RegisterPermaAttributeClasses();
    RegisterPermaObjectClasses();
    PermaObjectNotifiers();
}

}  // namespace corvix
