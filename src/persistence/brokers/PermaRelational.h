#pragma once

// The relational layer between the abstract broker and a storage: a broker that works one
// storage map at a time through resolvers, connectors bound to a connection, the relational
// query (translated to SQL whenever its command changes), the broker catalog, connection
// definitions and the statement cache.

#include "PermaConnector.h"
#include "PermaUtils.h"

#include "StringList.h"

#include <functional>
#include <memory>

namespace corvix {

class TDataSet;
class TParam;
class TCustomConnection;
class TPermaCustomResolver;
class TPermaRelationalConnector;
class TPermaRelationalTranslator;
class TPermaStatementCache;

// What a resolver reports for one storage map.
struct TPermaOperationInfo {
    bool Success = false;
    bool Conflict = false;
};
using PPermaOperationInfo = TPermaOperationInfo*;

using TPermaAssignParamValueEvent = std::function<void(TObject* sender, TParam* param)>;

// Stores, retrieves and disposes an object one storage map at a time, through the resolver of
// each map.
class TPermaCustomRelationalBroker : public TPermaBroker {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaCustomRelationalBroker(TPermaConnector* connector);
    ~TPermaCustomRelationalBroker() override;

    // The connector as a relational connector; another class raises EInvalidCast.
    TPermaRelationalConnector* Connector() const;
    QString DBMSName() const { return GetDBMSName(); }
    QString SQLDelimiters() const { return GetSQLDelimiters(); }
    QChar SQLQuote() const { return GetSQLQuote(); }
    QString SQLWildcard() const { return GetSQLWildcard(); }
    int StatementCacheCapacity() const { return statementCacheCapacity_; }
    void SetStatementCacheCapacity(int value);
    TPermaStatementCache* StatementCache() const { return statementCache_.get(); }
    // The object data of the retrieve in progress (null outside one).
    TPermaAbstractObjectData* ObjectData() const { return objectData_; }

    // Executes nothing here: 0.
    virtual int Execute(const QString& statement, TParams* params,
                        const TPermaAssignParamValueEvent& onAssignParamValue);

protected:
    // A broker that builds no storage structure raises EPermaError naming its class, so that a
    // build never reports success without a table.
    void InternalBuildDatabase(TPermaScheme* scheme) override;
    bool InternalDisposeObject(TPermaObject* object, TPermaConflictAction conflictAction) override;
    bool InternalRetrieveObject(TPermaObject* object, const QString& objectId, TPermaConflictAction conflictAction,
                                TPermaAbstractObjectData* objectData) override;
    bool InternalStoreObject(TPermaObject* object, TPermaConflictAction conflictAction) override;

    // The resolver of a storage map; the broker keeps it.
    virtual TPermaCustomResolver* GetResolver(TPermaAttributeMap* map) = 0;
    virtual QString GetDBMSName() const { return {}; }
    virtual QString GetSQLDelimiters() const { return {}; }
    // The quote SQL reads as a string literal.
    virtual QChar GetSQLQuote() const { return u'\''; }
    virtual QString GetSQLWildcard() const { return QStringLiteral("%"); }
    // Gives the cache to a descendant that keeps prepared datasets.
    void CreateStatementCache();

private:
    using TMapAccess = std::function<void(TPermaAttributeMap* map, PPermaOperationInfo info)>;
    // Runs access for the root map, then for every other map that needs it; true only when every
    // map accessed succeeded.
    bool AccessStorageMaps(TPermaObject* object, TPermaOperationType operationType, const TMapAccess& access);

    std::unique_ptr<TPermaStatementCache> statementCache_;
    int statementCacheCapacity_ = 0;
    TPermaAbstractObjectData* objectData_ = nullptr;
};

// Reads and writes the part of an object that one storage map holds.
class TPermaCustomResolver : public TPermaStreamable {
    Q_GADGET
    CORVIX_CLASS
public:
    // A null broker raises EPermaError "Broker non assegnato".
    explicit TPermaCustomResolver(TPermaCustomRelationalBroker* broker);

    TPermaCustomRelationalBroker* Broker() const { return broker_; }

    void DisposeMap(TPermaObject* object, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                    PPermaOperationInfo info)
    {
        DoDisposeMap(object, map, conflictAction, info);
    }
    void RetrieveMap(TPermaObject* object, const QString& objectId, TPermaAttributeMap* map,
                     TPermaConflictAction conflictAction, PPermaOperationInfo info,
                     TPermaAbstractObjectData* objectData)
    {
        DoRetrieveMap(object, objectId, map, conflictAction, info, objectData);
    }
    void StoreMap(TPermaObject* object, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                  PPermaOperationInfo info)
    {
        DoStoreMap(object, map, conflictAction, info);
    }
    // Through the object store of the object's class on its connector; conflict asks the store
    // to check for conflicts.
    bool DisposeObject(TPermaObject* object, bool conflict);
    void StoreObject(TPermaObject* object, bool conflict);

protected:
    virtual void DoDisposeMap(TPermaObject* object, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                              PPermaOperationInfo info)
    {}
    virtual void DoRetrieveMap(TPermaObject* object, const QString& objectId, TPermaAttributeMap* map,
                               TPermaConflictAction conflictAction, PPermaOperationInfo info,
                               TPermaAbstractObjectData* objectData)
    {}
    virtual void DoStoreMap(TPermaObject* object, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                            PPermaOperationInfo info)
    {}

private:
    TPermaCustomRelationalBroker* broker_;
};

using TPermaGetDataSetEvent = std::function<void(TObject* sender, const QString& commandText, TDataSet*& dataSet)>;
using TPermaInitDataSetEvent = std::function<void(TObject* sender, const QString& commandText, TDataSet* dataSet)>;

// A connector whose broker is relational.
class TPermaRelationalConnector : public TPermaConnector {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_DEFAULT(bool, ReadObjectListWithNoLock, "False")
public:
    explicit TPermaRelationalConnector(TComponent* owner = nullptr) : TPermaConnector(owner) {}

    bool ReadObjectListWithNoLock() const { return readObjectListWithNoLock_; }
    void SetReadObjectListWithNoLock(bool value) { readObjectListWithNoLock_ = value; }
    TPermaSQLEngine SQLEngine() const { return sqlEngine_; }
    void SetSQLEngine(TPermaSQLEngine value) { sqlEngine_ = value; }
    TPermaCustomRelationalBroker* RelationalBroker();
    QString DBMSName() { return GetDBMSName(); }

    // Kept for descendants; nothing here raises them.
    TPermaGetDataSetEvent OnGetDataSet;
    TPermaInitDataSetEvent OnInitDataSet;

protected:
    // A scheme with the connector's Id type, Id size and blob format over a model catalog.
    std::unique_ptr<TPermaScheme> InternalCreateScheme(TPermaModel* model) override;
    virtual QString GetDBMSName();

private:
    bool readObjectListWithNoLock_ = false;
    TPermaSQLEngine sqlEngine_ = TPermaSQLEngine::seGenericSQL;
};

// A relational connector over an SQL connection that it does not own.
class TPermaConnectionBasedConnector : public TPermaRelationalConnector {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_DEFAULT(bool, LoginPrompt, "True")
public:
    explicit TPermaConnectionBasedConnector(TComponent* owner = nullptr);
    ~TPermaConnectionBasedConnector() override;

    // EPermaError "Connessione non assegnata" without one.
    TCustomConnection* Connection();
    // Another connection disconnects first; the connector hears when it is freed.
    void SetConnection(TCustomConnection* value);
    bool HasConnection() const { return connection_ != nullptr; }
    // Read back from the connection when there is one.
    bool LoginPrompt() const;
    void SetLoginPrompt(bool value);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    bool GetConnected() const override;
    void InternalConnect() override;
    void InternalDisconnect() override;
    virtual void ApplyLoginPrompt();
    virtual void AfterConnectionChange() {}
    virtual void BeforeConnectionChange() {}

private:
    void CheckConnection() const;

    TCustomConnection* connection_ = nullptr;
    mutable bool loginPrompt_ = true;  // read back from the connection
};

class TPermaRelationalConnectionDef : public TPermaConnectionDef {
    Q_GADGET
    CORVIX_CLASS
};

// Describes a connection-based connector and makes its connection.
class TPermaConnectionBasedConnectionDef : public TPermaRelationalConnectionDef {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_DEFAULT(bool, LoginPrompt, "True")
    CORVIX_PUBLISHED_DEFAULT(bool, ReadObjectListWithNoLock, "False")
public:
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool value) { loginPrompt_ = value; }
    bool ReadObjectListWithNoLock() const { return readObjectListWithNoLock_; }
    void SetReadObjectListWithNoLock(bool value) { readObjectListWithNoLock_ = value; }

protected:
    // The inherited settings, then a new connection (owned by the connector) and the two flags;
    // a failure frees the connection.
    void InitConnector(TPermaConnector* connector) override;
    virtual std::unique_ptr<TCustomConnection> CreateConnection(TPermaConnector* connector) = 0;

private:
    bool loginPrompt_ = true;
    bool readObjectListWithNoLock_ = false;
};

// A catalog that reads through a broker.
class TPermaBrokerCatalog : public TPermaCatalog {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaBrokerCatalog(TPermaScheme* scheme, TPermaBroker* broker) : TPermaCatalog(scheme), broker_(broker) {}

    // EPermaError "Broker non assegnato" when null.
    TPermaBroker* Broker() const;

private:
    TPermaBroker* broker_;
};

// A query whose command is translated into an SQL statement whenever it changes.
class TPermaCustomRelationalQuery : public TPermaQuery {
    Q_OBJECT
    CORVIX_QCLASS
public:
    using TPermaQuery::TPermaQuery;

    QString Statement() const { return GetStatement(); }
    void SetStatement(const QString& value) { DoSetStatement(value); }
    // The connector as a relational connector, or null.
    TPermaRelationalConnector* RelationalConnector() const;

protected:
    // The statement of the command as the translator writes it (this and CreateTranslator are
    // defined with the translator, in PermaTranslation.cpp).
    void CommandChanged() override;
    // Drops the result objects no longer cached, reopens and refreshes the others.
    void InternalRefreshObjects() override;
    virtual QString GetStatement() const { return {}; }
    // Adds the loaded result objects to the list.
    virtual void CollectObjectRefs(TPermaObjectReferenceList* list) {}
    virtual void DoSetStatement(const QString& value) {}
    // The translator of the command (null: none).
    virtual std::unique_ptr<TPermaRelationalTranslator> CreateTranslator();
};

// A prepared dataset kept under its statement text.
class TPermaStatement : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaStatement(TDataSet* statementDataSet);
    ~TPermaStatement() override;
    TPermaStatement(const TPermaStatement&) = delete;
    TPermaStatement& operator=(const TPermaStatement&) = delete;

    TDataSet* StatementDataSet() const { return statementDataSet_; }
    int AddDataSetRef() { return ++dataSetRefCount_; }
    int ReleaseDataSetRef() { return --dataSetRefCount_; }
    int DataSetRefCount() const { return dataSetRefCount_; }

private:
    friend class TPermaStatementCache;
    TDataSet* statementDataSet_;  // owned unless forgotten
    int dataSetRefCount_ = 1;
};

// Statements by text; each owns its dataset.
class TPermaStatementCache : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    explicit TPermaStatementCache(TComponent* owner = nullptr);
    ~TPermaStatementCache() override;

    int Capacity() const { return capacity_; }
    void SetCapacity(int value) { capacity_ = value; }
    int Count() const { return statements_.Count(); }

    // -1 for a null dataset; a text already there raises EListError.
    int AddStatement(const QString& statementText, TDataSet* statementDataSet);
    // The statement with one more reference, or null.
    TPermaStatement* GetStatement(const QString& statementText);
    TPermaStatement* GetStatementByIndex(int index) const;
    int IndexOfStatementDataSet(TDataSet* statementDataSet) const;
    bool RemoveStatement(const QString& statementText);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Sorted, duplicates refused; the objects are the statements.
    TStringList statements_;
    int capacity_ = 0;
};

}  // namespace corvix
