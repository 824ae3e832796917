#pragma once

// The connector (one storage, its broker, object stores, transactions, Id generation, query
// factory and database build), the broker base, the database-build commands and the connection
// definitions.

#include "Component.h"
#include "PermaCache.h"
#include "PermaQuery.h"
#include "PermaScheme.h"
#include "Published.h"

#include <QList>

#include <functional>
#include <initializer_list>
#include <memory>

namespace corvix {

class TPermaBroker;
class TPermaConnectionDef;
class TPermaDBBuildCommand;

using TPermaSchemeEvent = std::function<void(TObject* sender, TPermaScheme* scheme)>;
using TPermaGenerateIdEvent = std::function<void(TObject* sender, TPermaObject* object, QString& id)>;

enum TPermaDBBuildCommandType {
    ctAddTable,
    ctDropTable,
    ctAddField,
    ctAlterField,
    ctDropField,
    ctAddIndex,
    ctAlterIndex,
    ctDropIndex
};

// The application's handle on one storage.
class TPermaConnector : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_DEFAULT(bool, UseTransactions, "True")
    CORVIX_PUBLISHED_DEFAULT(int, IdSize, "32")
    CORVIX_PUBLISHED_DEFAULT(corvix::TPermaEnums::TPermaDataType, IdDataType, "dtString")
    CORVIX_PUBLISHED_GET(bool, UseUnicode)
    CORVIX_DEFAULT(UseUnicode, "False")
    CORVIX_PUBLISHED_DEFAULT(int, DefaultStatementCacheCapacity, "0")
    CORVIX_PUBLISHED(bool, Connected, STORED false)
    CORVIX_PUBLISHED_DEFAULT(bool, IsDefault, "False")
public:
    explicit TPermaConnector(TComponent* owner = nullptr);
    ~TPermaConnector() override;

    bool UseTransactions() const { return useTransactions_; }
    void SetUseTransactions(bool value) { useTransactions_ = value; }
    TPermaStreamFormat BlobStreamFormat() const { return blobStreamFormat_; }
    void SetBlobStreamFormat(TPermaStreamFormat value) { blobStreamFormat_ = value; }
    int IdSize() const { return idSize_; }
    void SetIdSize(int value) { idSize_ = value; }
    TPermaDataType IdDataType() const { return idDataType_; }
    void SetIdDataType(TPermaDataType value) { idDataType_ = value; }
    bool UseUnicode() const { return GetUseUnicode(); }
    virtual bool GetUseUnicode() const { return useUnicode_; }
    void SetUseUnicode(bool value) { useUnicode_ = value; }
    int DefaultStatementCacheCapacity() const { return defaultStatementCacheCapacity_; }
    void SetDefaultStatementCacheCapacity(int value) { defaultStatementCacheCapacity_ = value; }

    bool Connected() const { return GetConnected(); }
    void SetConnected(bool value);
    void Connect() { InternalConnect(); }
    void Disconnect() { InternalDisconnect(); }
    // Whether this connector is the process default; true makes it so, false drops it.
    bool IsDefault() const;
    void SetIsDefault(bool value);

    TPermaBroker* Broker();
    bool DatabaseExists() const { return GetDatabaseExists(); }
    QString DatabaseName() { return GetDatabaseName(); }
    bool DDLTransactionSupported() const { return GetDDLTransactionSupported(); }

    void CreateDatabase();
    // "Funzionalità non supportata" when the connector makes no queries. The caller owns it.
    std::unique_ptr<TPermaQuery> CreateQuery();
    std::unique_ptr<TPermaScheme> CreateScheme(TPermaModel* model);
    // Model null: the process model.
    void BuildDatabase(TPermaModel* model = nullptr);
    void BuildDatabase(std::initializer_list<TPermaObjectClass> classes);

    // Nested transactions: only the outermost level reaches the storage.
    void StartTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return GetInTransaction(); }
    bool GetInTransaction() const { return transactionLevel_ > 0; }
    int TransactionLevel() const { return transactionLevel_; }
    void AddTransactedObject(TPermaObject* object);
    void RemoveTransactedObject(TPermaObject* object);
    int TransactedObjectCount() const;

    QString GenerateId(TPermaObject* object) { return InternalGenerateId(object); }
    TPermaObjectStores* ObjectStores();
    TPermaObjectStore* EnsureObjectStore(TPermaObjectClass objectClass);

    void RegisterClient(TObject* client);
    void UnregisterClient(TObject* client);
    TObject* GetClient(int index) const;
    TObject* Clients(int index) const { return GetClient(index); }
    int ClientCount() const;
    bool InUse() const { return ClientCount() > 0; }

    // The cached objects of every store, store after store.
    TPermaObject* GetObjects(int index);
    TPermaObject* Objects(int index) { return GetObjects(index); }
    int ObjectCount();

    // The process list of connector classes.
    static void RegisterConnectorClass(TClass connectorClass);
    static void UnregisterConnectorClass(TClass connectorClass);
    static QList<TClass> ConnectorClasses();

    TPermaSchemeEvent BeforeBuildDatabase;
    TPermaGenerateIdEvent OnGenerateId;

protected:
    virtual std::unique_ptr<TPermaBroker> CreateBroker() = 0;
    virtual bool GetConnected() const { return false; }
    virtual bool GetDatabaseExists() const { return true; }
    virtual QString GetDatabaseName();
    virtual bool GetDDLTransactionSupported() const { return true; }
    virtual void InternalBuildDatabase(TPermaScheme* scheme);
    virtual void InternalConnect() = 0;
    virtual void InternalCommitTransaction() {}
    virtual void InternalCreateDatabase() {}
    virtual std::unique_ptr<TPermaQuery> InternalCreateQuery();
    virtual std::unique_ptr<TPermaScheme> InternalCreateScheme(TPermaModel* model) = 0;
    virtual void InternalDisconnect() = 0;
    virtual QString InternalGenerateId(TPermaObject* object);
    virtual void InternalRollbackTransaction() {}
    virtual void InternalStartTransaction() {}

private:
    // Ends a transaction level: the storage step and the state step of every enlisted object at
    // the outermost level; the list is emptied also when the storage step fails.
    void EndTransaction(void (TPermaConnector::*storageStep)(), void (TPermaObject::*stateStep)());

    std::unique_ptr<TPermaBroker> broker_;
    std::unique_ptr<TList> clientList_;
    std::unique_ptr<TPermaObjectStores> objectStores_;
    int transactionLevel_ = 0;
    std::unique_ptr<TList> transactedObjectList_;
    bool useTransactions_ = true;
    TPermaStreamFormat blobStreamFormat_ = sfBinary;
    int idSize_ = 32;
    TPermaDataType idDataType_ = dtString;
    bool useUnicode_ = false;
    int defaultStatementCacheCapacity_ = 0;
};

// The process default connector, or null.
TPermaConnector* GetDefaultConnector();
// connector, else the default connector; EPermaError "Connettore non assegnato" without either.
TPermaConnector* ResolveConnector(TPermaConnector* connector);

// The storage-specific back end behind a connector.
class TPermaBroker : public TPermaStreamable {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaBroker(TPermaConnector* connector = nullptr) : connector_(connector) {}

    // "Connettore non assegnato" when null.
    TPermaConnector* Connector() const;
    QString DatabaseName() { return GetDatabaseName(); }

    void BuildDatabase(TPermaScheme* scheme) { InternalBuildDatabase(scheme); }
    std::unique_ptr<TPermaQuery> CreateQuery() { return InternalCreateQuery(); }
    bool DisposeObject(TPermaObject* object, TPermaConflictAction conflictAction)
    {
        return InternalDisposeObject(object, conflictAction);
    }
    bool RetrieveObject(TPermaObject* object, const QString& objectId, TPermaConflictAction conflictAction,
                        TPermaAbstractObjectData* objectData)
    {
        return InternalRetrieveObject(object, objectId, conflictAction, objectData);
    }
    bool StoreObject(TPermaObject* object, TPermaConflictAction conflictAction)
    {
        return InternalStoreObject(object, conflictAction);
    }
    bool IsCatalogSupported();
    // A scheme read from the storage through the broker's catalog; the caller owns it.
    std::unique_ptr<TPermaScheme> ReadDatabaseScheme(const TPermaWarningEvent& warningEventHandler);
    void SetObjectUpdateCount(TPermaObject* object, int value);
    // The caller owns the command.
    virtual std::unique_ptr<TPermaDBBuildCommand> CreateDBBuildCommand(TPermaDBBuildCommandType commandType);

protected:
    // The catalog for scheme (null: none); the scheme takes it.
    virtual std::unique_ptr<TPermaCatalog> CreateCatalog(TPermaScheme* scheme);
    virtual TClass CatalogClass() const { return nullptr; }
    virtual QString GetDatabaseName() { return {}; }
    virtual void InternalBuildDatabase(TPermaScheme* scheme) {}
    virtual std::unique_ptr<TPermaQuery> InternalCreateQuery();
    virtual bool InternalDisposeObject(TPermaObject* object, TPermaConflictAction conflictAction) = 0;
    virtual bool InternalRetrieveObject(TPermaObject* object, const QString& objectId,
                                        TPermaConflictAction conflictAction, TPermaAbstractObjectData* objectData) = 0;
    virtual bool InternalStoreObject(TPermaObject* object, TPermaConflictAction conflictAction) = 0;

private:
    TPermaConnector* connector_;
};

// One step of changing a storage's structure.
class TPermaDBBuildCommand : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaDBBuildCommand(TPermaDBBuildCommandType commandType, TPermaConnector* connector);

    TPermaDBBuildCommandType CommandType() const { return commandType_; }
    QString Description() const { return GetDescription(); }
    TPermaMetadata* OldMetadata() const { return oldMetadata_; }
    void SetOldMetadata(TPermaMetadata* value) { oldMetadata_ = value; }
    TPermaMetadata* NewMetadata() const { return newMetadata_; }
    void SetNewMetadata(TPermaMetadata* value) { newMetadata_ = value; }
    // Its own connector, else the default connector.
    TPermaConnector* Connector() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    // InternalExecute; an error passes on unless HandleExecuteException takes it.
    void Execute();

protected:
    virtual void InternalExecute() = 0;
    virtual QString GetDescription() const;
    virtual bool HandleExecuteException(const Exception& e) { return false; }

private:
    bool enabled_;
    TPermaDBBuildCommandType commandType_;
    TPermaMetadata* oldMetadata_ = nullptr;
    TPermaMetadata* newMetadata_ = nullptr;
    TPermaConnector* connector_;
};

// The step a broker cannot take: executing it raises EPermaDBBuildError.
class TPermaUnsupportedDBBuildCommand : public TPermaDBBuildCommand {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaDBBuildCommand::TPermaDBBuildCommand;

protected:
    void InternalExecute() override;
};

// Describes a connector to be created.
class TPermaConnectionDef : public TPermaCollectionItem {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PROPERTY(bool, IsBuilt, isBuilt_)
    CORVIX_PROPERTY_DEFAULT(int, IdSize, idSize_, 32)
    CORVIX_PROPERTY_DEFAULT(corvix::TPermaEnums::TPermaDataType, IdDataType, idDataType_, dtString)
    CORVIX_PROPERTY_DEFAULT(bool, UseUnicode, useUnicode_, false)
    CORVIX_PROPERTY_DEFAULT(int, DefaultStatementCacheCapacity, defaultStatementCacheCapacity_, 0)
public:
    TPermaStreamFormat BlobStreamFormat() const { return blobStreamFormat_; }
    void SetBlobStreamFormat(TPermaStreamFormat value) { blobStreamFormat_ = value; }

    QString Caption() { return GetCaption(); }
    // A connector of ConnectorClass made with owner and initialised from this definition; a
    // failure frees it. The caller (or owner) owns it.
    TPermaConnector* CreateConnector(TComponent* owner);
    void TestConnection();

    virtual QString ConnectionTypeName() const = 0;
    virtual TClass ConnectorClass() const = 0;
    virtual bool Edit() = 0;

protected:
    virtual QString GetCaption();
    virtual void InitConnector(TPermaConnector* connector);

private:
    TPermaStreamFormat blobStreamFormat_ = sfBinary;
};

class TPermaConnectionDefs : public TPermaCollection {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaConnectionDefs(TClass itemClass = &TPermaConnectionDef::staticMetaObject);
    TPermaConnectionDef* Items(int index) const
    {
        return static_cast<TPermaConnectionDef*>(TPermaCollection::Items(index));
    }
};

// Start-up of the object framework: registers the metadata, reference and connection-definition
// classes, the attribute classes and TPermaObject, loads the process model from the program's
// resource (a missing one leaves it empty) and makes the process-wide notifier list.
void InitializePermaObjects();

}  // namespace corvix
