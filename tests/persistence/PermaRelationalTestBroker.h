/*
 * Test doubles for relational persistence. A broker gives each attribute map its own resolver.
 * Each resolver adds "<operation> <map>" to the broker's Log and sets the operation's success and
 * conflict flags from the broker's FailingMaps and ConflictingMaps. A query takes its results from
 * a Source callback, and a connector only flips a flag on connect. Helpers add classes and
 * attributes to the global class model. The broker owns its resolvers, creates them on first use
 * per map name and keeps them for its lifetime.
 */
#pragma once

// A relational test broker whose resolvers log every storage-map access, its connector, a
// relational query over a list of result objects, and a small model of stored classes for SQL
// translation.

#include "PermaRelational.h"
#include "PermaTestBroker.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace permatest {

using namespace corvix;

// Declared ahead because the resolver keeps a pointer to the broker before the broker's
// definition.
class TSqlTestBroker;

// Logs "<operation> <map>" and reports what the broker sets for the map.
class TSqlTestResolver : public TPermaCustomResolver {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TSqlTestResolver(TSqlTestBroker* broker);

protected:
    void DoDisposeMap(TPermaObject*, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                      PPermaOperationInfo info) override
    {
        Access(QStringLiteral("dispose"), map, conflictAction, info);
    }
    void DoRetrieveMap(TPermaObject*, const QString&, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                       PPermaOperationInfo info, TPermaAbstractObjectData*) override
    {
        Access(QStringLiteral("retrieve"), map, conflictAction, info);
    }
    void DoStoreMap(TPermaObject*, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                    PPermaOperationInfo info) override
    {
        Access(QStringLiteral("store"), map, conflictAction, info);
    }

private:
    void Access(const QString& operation, TPermaAttributeMap* map, TPermaConflictAction conflictAction,
                PPermaOperationInfo info);
    // Kept as the concrete broker type so Access can reach Log, FailingMaps and ConflictingMaps
    // without a cast.
    TSqlTestBroker* testBroker_;
};

class TSqlTestBroker : public TPermaCustomRelationalBroker {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaCustomRelationalBroker::TPermaCustomRelationalBroker;

    QStringList Log;
    QStringList FailingMaps;      // maps whose access reports no success
    QStringList ConflictingMaps;  // maps whose access reports a conflict
    // Returned unchanged by the SQL getters below, so a test can change how statements are
    // delimited, quoted and matched.
    QString Delimiters;
    // The single-quote default is why the translated statement reads t1.Class = 'TTestPerson'.
    QChar Quote = u'\'';
    QString Wildcard = QStringLiteral("%");

protected:
    TPermaCustomResolver* GetResolver(TPermaAttributeMap* map) override
    {
        // operator[] inserts an empty pointer for a new map name, so each name gets one resolver,
        // built on first access and reused afterwards.
        auto& resolver = resolvers_[map->GetName()];
        if (!resolver)
            resolver = std::make_unique<TSqlTestResolver>(this);
        return resolver.get();
    }
    QString GetSQLDelimiters() const override { return Delimiters; }
    QChar GetSQLQuote() const override { return Quote; }
    QString GetSQLWildcard() const override { return Wildcard; }

private:
    std::map<QString, std::unique_ptr<TSqlTestResolver>> resolvers_;
};

// Defined after TSqlTestBroker is complete, because passing the broker to the base constructor
// needs the conversion to its base class.
inline TSqlTestResolver::TSqlTestResolver(TSqlTestBroker* broker) : TPermaCustomResolver(broker), testBroker_(broker) {}

inline void TSqlTestResolver::Access(const QString& operation, TPermaAttributeMap* map,
                                     TPermaConflictAction conflictAction, PPermaOperationInfo info)
{
    // "!" marks caFail; for example a store of the Persons map with caFail logs "store Persons!".
    testBroker_->Log << operation + QLatin1Char(' ') + map->GetName() + (conflictAction == caFail ? "!" : "");
    // Success is set on every call, so any map not in FailingMaps reports success; Conflict is
    // only ever set to true here, never cleared.
    info->Success = !testBroker_->FailingMaps.contains(map->GetName());
    if (testBroker_->ConflictingMaps.contains(map->GetName()))
        info->Conflict = true;
}

// A relational query whose result is what Source gives when it opens.
class TSqlTestQuery : public TPermaCustomRelationalQuery {
    Q_OBJECT
    CORVIX_QCLASS
public:
    using TPermaCustomRelationalQuery::TPermaCustomRelationalQuery;

    // May be left empty, in which case opening gives an empty result.
    std::function<QList<TObject*>()> Source;
    QList<TObject*> Result;
    // Counts calls to DoSetStatement, the hook through which each translated statement arrives;
    // Opens counts InternalOpen calls.
    int Translations = 0;
    int Opens = 0;
    bool Opened = false;

protected:
    QString GetStatement() const override { return statement_; }
    void DoSetStatement(const QString& value) override
    {
        statement_ = value;
        ++Translations;
    }
    bool GetActive() const override { return Opened; }
    void InternalOpen() override
    {
        ++Opens;
        Opened = true;
        Result = Source ? Source() : QList<TObject*>();
    }
    void InternalClose() override
    {
        Opened = false;
        Result.clear();
    }
    int InternalGetObjectCount() override { return static_cast<int>(Result.size()); }
    // QList::value returns nullptr for an index out of range instead of asserting.
    TObject* InternalGetObjects(int index) override { return Result.value(index); }
    int InternalAddObject(TObject* object) override
    {
        Result.append(object);
        // Returns the index of the object just appended, which is the old size.
        return static_cast<int>(Result.size()) - 1;
    }
    int InternalIndexOfObject(TObject* object) override { return static_cast<int>(Result.indexOf(object)); }
    void InternalInsertObject(int index, TObject* object) override { Result.insert(index, object); }
    int InternalRemoveObject(TObject* object) override
    {
        // Returns -1 and leaves the list as it is when the object is absent.
        const int index = static_cast<int>(Result.indexOf(object));
        if (index >= 0)
            Result.removeAt(index);
        return index;
    }
    void CollectObjectRefs(TPermaObjectReferenceList* list) override
    {
        // Only results that are persistent objects are collected; others are skipped.
        for (TObject* object : Result)
            if (auto* permaObject = dynamic_cast<TPermaObject*>(object))
                list->Add(permaObject);
    }

private:
    QString statement_;
};

class TSqlTestConnector : public TPermaRelationalConnector {
    Q_OBJECT
    CORVIX_QCLASS
public:
    explicit TSqlTestConnector(TComponent* owner = nullptr) : TPermaRelationalConnector(owner) {}

    // The static_cast holds because CreateBroker always makes a TSqlTestBroker.
    TSqlTestBroker* TestBroker() { return static_cast<TSqlTestBroker*>(Broker()); }

protected:
    std::unique_ptr<TPermaBroker> CreateBroker() override { return std::make_unique<TSqlTestBroker>(this); }
    bool GetConnected() const override { return connected_; }
    // Connecting and disconnecting only flip the flag; no database is touched.
    void InternalConnect() override { connected_ = true; }
    void InternalDisconnect() override { connected_ = false; }
    std::unique_ptr<TPermaQuery> InternalCreateQuery() override { return std::make_unique<TSqlTestQuery>(this); }

private:
    bool connected_ = false;
};

// objectClass stays empty for plain attributes and names the target class for references, parts
// and containers.
inline TPermaAttributeMetadata* AddSqlAttribute(TPermaClassMetadata* cls, const QString& name, TPermaAttributeType type,
                                                const QString& objectClass = {})
{
    TPermaAttributeMetadata* attribute = AddTestAttribute(cls, name, type);
    attribute->SetObjectClassName(objectClass);
    return attribute;
}

// Each call appends a new class entry to the global model, so callers wrap it in a once-only
// static.
inline TPermaClassMetadata* AddSqlClass(const QString& name, TPermaPersistence persistence, const QString& parent = {})
{
    TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Add();
    cls->SetName(name);
    cls->SetPersistence(persistence);
    cls->SetParentName(parent);
    return cls;
}

// The model of the SQL tests (once): a person (table "Person") with a name, an age, a car
// (reference), a boss (required reference to a person), an embedded address and friends (an
// external container); a car (table "Car") with a plate and a maker (required reference); a maker; an
// employee (table "Employee") that derives from the person; an address embedded in its owner;
// a note, embedded, deriving from the person.
inline void RegisterSqlTestModel()
{
    // The base test model is registered on every call; the SQL classes below are added only on the
    // first.
    RegisterPermaTestModel();
    static const bool done = [] {
        TPermaClassMetadata* person = AddSqlClass(QStringLiteral("TSqlPerson"), peStored);
        person->SetStorageName(QStringLiteral("Person"));
        AddSqlAttribute(person, QStringLiteral("Name"), atString);
        // Age is kept in a field named "Years", not one named after the attribute.
        AddSqlAttribute(person, QStringLiteral("Age"), atInteger)->SetFieldName(QStringLiteral("Years"));
        AddSqlAttribute(person, QStringLiteral("Car"), atReference, QStringLiteral("TSqlCar"));
        AddSqlAttribute(person, QStringLiteral("Boss"), atReference, QStringLiteral("TSqlPerson"))->SetIsRequired(true);
        AddSqlAttribute(person, QStringLiteral("Address"), atPart, QStringLiteral("TSqlAddress"));
        // External storage keeps the Friends references outside the person's own table.
        AddSqlAttribute(person, QStringLiteral("Friends"), atReferences, QStringLiteral("TSqlPerson"))
            ->SetStorageKind(skExternal);
        TPermaClassMetadata* car = AddSqlClass(QStringLiteral("TSqlCar"), peStored);
        car->SetStorageName(QStringLiteral("Car"));
        AddSqlAttribute(car, QStringLiteral("Plate"), atString);
        AddSqlAttribute(car, QStringLiteral("Maker"), atReference, QStringLiteral("TSqlMaker"))->SetIsRequired(true);
        TPermaClassMetadata* maker = AddSqlClass(QStringLiteral("TSqlMaker"), peStored);
        maker->SetStorageName(QStringLiteral("Maker"));
        AddSqlAttribute(maker, QStringLiteral("Name"), atString);
        TPermaClassMetadata* employee =
            AddSqlClass(QStringLiteral("TSqlEmployee"), peStored, QStringLiteral("TSqlPerson"));
        employee->SetStorageName(QStringLiteral("Employee"));
        AddSqlAttribute(employee, QStringLiteral("Salary"), atCurrency);
        AddSqlAttribute(AddSqlClass(QStringLiteral("TSqlAddress"), peEmbedded), QStringLiteral("Street"), atString);
        // TSqlNote is embedded even though it derives from the stored TSqlPerson.
        AddSqlAttribute(AddSqlClass(QStringLiteral("TSqlNote"), peEmbedded, QStringLiteral("TSqlPerson")),
                        QStringLiteral("Text"), atString);
        return true;
    }();
    (void)done;
}

}  // namespace permatest
