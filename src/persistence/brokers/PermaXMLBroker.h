#pragma once

// The XML file broker: a connector over a TXMLFilesAccessor, its broker and per-storage
// resolvers, the query that answers object queries by listing files, its translator, the
// database-build steps, the catalog of storage folders and the connection definition.

#include "PermaRelational.h"
#include "PermaTranslation.h"
#include "PermaXMLFiles.h"

#include "StringList.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace corvix {

class TPermaOQLEvaluator;
class TPermaXMLBroker;

// Single stores run without a transaction (UseTransactions is off by default); a transaction, when
// used, journals the files it changes (TXMLFilesAccessor::StartJournal), so that a rollback puts
// every file back as it was.
class TPermaXMLConnector : public TPermaConnectionBasedConnector {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_DEFAULT(UseTransactions, "False")
    CORVIX_DEFAULT(LoginPrompt, "False")
public:
    Q_INVOKABLE explicit TPermaXMLConnector(corvix::TComponent* owner = nullptr);

    // The connection as an accessor; EPermaError "Connessione non assegnata" without one,
    // EInvalidCast for another kind of connection.
    TXMLFilesAccessor* Accessor();
    static TClass ConnectionDefClass();

protected:
    std::unique_ptr<TPermaBroker> CreateBroker() override;
    QString GetDatabaseName() override;
    // Makes the root folder (with its parents); storage folders come with their first object.
    void InternalBuildDatabase(TPermaScheme* scheme) override;
    std::unique_ptr<TPermaQuery> InternalCreateQuery() override;
    void InternalStartTransaction() override;
    void InternalCommitTransaction() override;
    void InternalRollbackTransaction() override;
};

// One storage name's files. An object lives in the folder of its own class's table only: the
// maps of stored ancestors count as present without a file.
class TPermaXMLResolver : public TPermaCustomResolver {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaXMLResolver(TPermaCustomRelationalBroker* broker, const QString& storageName);

    QString StorageName() const { return storageName_; }
    bool LocateObject(TPermaObject* object, const QString& objectId);

protected:
    void DoDisposeMap(TPermaObject* object, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                      PPermaOperationInfo info) override;
    void DoRetrieveMap(TPermaObject* object, const QString& objectId, TPermaAttributeMap* map,
                       TPermaConflictAction conflictAction, PPermaOperationInfo info,
                       TPermaAbstractObjectData* objectData) override;
    void DoStoreMap(TPermaObject* object, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                    PPermaOperationInfo info) override;

private:
    // The storage is not the object's own table: no file.
    bool IsForeignStorage(TPermaObject* object) const;
    TXMLFilesAccessor* Accessor() const;

    QString storageName_;
};

class TPermaXMLBroker : public TPermaCustomRelationalBroker {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaXMLBroker(TPermaConnector* connector);
    ~TPermaXMLBroker() override;

    TPermaXMLConnector* XMLConnector() const;
    // The connector's accessor: found once for each store, retrieve or dispose in progress.
    TXMLFilesAccessor* Accessor() const;
    std::unique_ptr<TPermaDBBuildCommand> CreateDBBuildCommand(TPermaDBBuildCommandType commandType) override;

protected:
    std::unique_ptr<TPermaCatalog> CreateCatalog(TPermaScheme* scheme) override;
    TClass CatalogClass() const override;
    // The resolver of the map's name (ignoring case), made on first use.
    TPermaCustomResolver* GetResolver(TPermaAttributeMap* map) override;
    bool InternalStoreObject(TPermaObject* object, TPermaConflictAction conflictAction) override;
    bool InternalRetrieveObject(TPermaObject* object, const QString& objectId, TPermaConflictAction conflictAction,
                                TPermaAbstractObjectData* objectData) override;
    bool InternalDisposeObject(TPermaObject* object, TPermaConflictAction conflictAction) override;

private:
    // Runs one object's operation with the accessor found once for all its maps.
    template <class Operation>
    bool WithAccessor(Operation&& operation);

    TXMLFilesAccessor* accessor_ = nullptr;  // while an operation is in progress
    // By the case-folded storage name.
    std::unordered_map<QString, std::unique_ptr<TPermaXMLResolver>> resolvers_;
};

// Translates like the relational query and takes from the command its storage folders and
// classes.
class TPermaXMLTranslator : public TPermaRelationalTranslator {
public:
    using TPermaRelationalTranslator::TPermaRelationalTranslator;

protected:
    bool TranslateClassRef(TPermaOQLClassRef* classRef, TPermaOQLWriter* writer) override;
};

// Answers a command by listing the files of its class (with ANY, of its subclasses too),
// keeping those its WHERE condition holds for, sorted by its ORDER BY.
class TPermaXMLQuery : public TPermaCustomRelationalQuery {
    Q_OBJECT
    CORVIX_QCLASS
public:
    explicit TPermaXMLQuery(TPermaConnector* connector);
    ~TPermaXMLQuery() override;

    TPermaXMLConnector* XMLConnector() const;
    // Sorted, duplicates ignored, compared without regard to case.
    TStringList* StorageNames() const { return storageNames_.get(); }
    void SetStorageNames(const TStrings* value);
    TStringList* ObjectClassNames() const { return objectClassNames_.get(); }
    void SetObjectClassNames(const TStrings* value);
    QString FilterWildCard() const { return filterWildCard_; }
    // Reopens an active query.
    void SetFilterWildCard(const QString& value);
    QString InternalGetObjectReferenceId(int index) override;

protected:
    bool GetActive() const override { return objectReferenceList_ != nullptr; }
    TParams* GetParams() const override;
    void DoSetParams(TParams* value) override;
    int InternalAddObject(TObject* object) override;
    void InternalClose() override { objectReferenceList_.reset(); }
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    int InternalIndexOfObject(TObject* object) override;
    void InternalInsertObject(int index, TObject* object) override;
    void InternalOpen() override;
    void InternalReleaseObject(TObject* object) override;
    int InternalRemoveObject(TObject* object) override;
    bool IsObjectLoaded(int index) override;
    QString GetStatement() const override { return statement_; }
    void DoSetStatement(const QString& value) override { statement_ = value; }
    void CollectObjectRefs(TPermaObjectReferenceList* list) override;
    std::unique_ptr<TPermaRelationalTranslator> CreateTranslator() override;

private:
    // The objects of the classes and storages given, listed as references owning their objects.
    std::unique_ptr<TPermaObjectReferenceList> ListObjects(const TStrings* storageNames, const TStrings* classNames);
    void Filter(TPermaOQLEvaluator& evaluator);
    void Sort(TPermaOQLEvaluator& evaluator);
    std::vector<TPermaHolder<TPermaObject>> SubqueryObjects(TPermaOQLSubquery* subquery);

    std::unique_ptr<TPermaObjectReferenceList> objectReferenceList_;
    QString statement_;
    mutable std::unique_ptr<TParams> paramsObject_;
    std::unique_ptr<TStringList> storageNames_;
    std::unique_ptr<TStringList> objectClassNames_;
    std::unique_ptr<TPermaQueryCommand> oqlCommand_;
    QString filterWildCard_;
};

// The storage and class lists of a class reference: the table of the class and, with ANY, of
// every registered class derived from it ("Classe %s non registrata" for an unknown class).
void CollectXMLQueryClasses(const QString& className, bool any, TStrings* storageNames, TStrings* classNames);

// The XML broker's build steps: one empty statement each.
class TPermaDBBuildXMLCommand : public TPermaDBBuildCommand {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaDBBuildCommand::TPermaDBBuildCommand;

    TPermaXMLConnector* XMLConnector() const;
    int StatementCount() const { return 1; }
    // EPermaDBBuildError "Command index out of bounds." outside 0 .. StatementCount - 1.
    QString Statements(int index) const;
};

// Makes sure the root folder exists.
class TPermaDBBuildXMLAddTableCommand : public TPermaDBBuildXMLCommand {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaDBBuildXMLCommand::TPermaDBBuildXMLCommand;

protected:
    void InternalExecute() override;
};

// Empties and removes the storage folder of the old table.
class TPermaDBBuildXMLDropTableCommand : public TPermaDBBuildXMLCommand {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaDBBuildXMLCommand::TPermaDBBuildXMLCommand;

protected:
    void InternalExecute() override;
};

// The tables of an XML repository: its storage folders.
class TPermaXMLCatalog : public TPermaBrokerCatalog {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaBrokerCatalog::TPermaBrokerCatalog;

    TPermaCatalogFeatures Features() const override { return cfReadTableInfo; }
    // One table per sub-folder of the root, by name; none when the root is missing.
    void InitTableMetadatas(TPermaTableMetadatas* tableMetadatas) override;
};

// Describes an XML connector: its root folder and file format.
class TPermaXMLConnectionDef : public TPermaConnectionBasedConnectionDef {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED(QString, RootFolder)
    CORVIX_PUBLISHED_DEFAULT(corvix::TXMLFilesEnums::TXMLFileFormat, XMLFileFormat, "xffUtf8")
public:
    QString RootFolder() const { return rootFolder_; }
    void SetRootFolder(const QString& value) { rootFolder_ = value; }
    TXMLFileFormat XMLFileFormat() const { return xmlFileFormat_; }
    void SetXMLFileFormat(TXMLFileFormat value) { xmlFileFormat_ = value; }

    QString ConnectionTypeName() const override { return QStringLiteral("XML"); }
    TClass ConnectorClass() const override;
    // Shows the edit dialog through Editor; true when it closed with OK (which saved the
    // settings). Without an editor nothing changes and the answer is false.
    bool Edit() override;

    // The edit dialog, set by the windows' start-up (RegisterPermaXMLConnectionDefEditForm).
    using TEditor = std::function<bool(TPermaXMLConnectionDef* connectionDef)>;
    static TEditor Editor;

protected:
    // A new accessor with the definition's root folder and format.
    std::unique_ptr<TCustomConnection> CreateConnection(TPermaConnector* connector) override;

private:
    QString rootFolder_;
    TXMLFileFormat xmlFileFormat_ = xffUtf8;
};

// Start-up of the XML broker, after the framework's (InitializePermaObjects): registers the XML
// connector class, the files accessors and the connection definition.
void InitializePermaXMLBroker();

}  // namespace corvix
