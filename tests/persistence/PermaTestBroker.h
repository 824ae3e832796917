#pragma once

// The in-memory test broker and connector, and persistent test classes with their class model,
// shared by the tests of objects, stores, storage operations and queries.

#include "PermaAttributes.h"
#include "PermaConnector.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaStreams.h"
#include "PermaXMLBroker.h"
#include "PermaXml.h"
#include "Streams.h"

#include <QMap>

#include <functional>
#include <memory>

namespace permatest {

using namespace corvix;

// Keeps every stored object as its binary object stream, by class name and Id.
class TPermaTestBroker : public TPermaBroker {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaBroker::TPermaBroker;

    // Called before every storage step with "store", "retrieve" or "dispose"; may raise.
    std::function<void(const QString& operation, TPermaObject* object)> BeforeOperation;
    int StoreCount = 0;
    int RetrieveCount = 0;
    int DisposeCount = 0;

    static QString Key(const QString& className, const QString& id) { return className + QLatin1Char('.') + id; }
    bool Contains(const QString& className, const QString& id) const { return data_.contains(Key(className, id)); }
    QByteArray Data(const QString& className, const QString& id) const { return data_.value(Key(className, id)); }
    // Drops a stored object behind the objects' backs (as another session would).
    void Erase(const QString& className, const QString& id) { data_.remove(Key(className, id)); }
    int StoredCount() const { return static_cast<int>(data_.size()); }

protected:
    bool InternalStoreObject(TPermaObject* object, TPermaConflictAction) override
    {
        Before(QStringLiteral("store"), object);
        ++StoreCount;
        if (object->IsPersistent() && object->IsIdChanged())
            data_.remove(Key(object->ClassName(), object->PersistentId()));
        TMemoryStream stream;
        WriteObjectToStream(&stream, object);
        data_.insert(Key(object->ClassName(), object->Id()), stream.Memory());
        SetObjectUpdateCount(object, object->UpdateCount() + 1);
        return true;
    }

    bool InternalRetrieveObject(TPermaObject* object, const QString& objectId, TPermaConflictAction,
                                TPermaAbstractObjectData*) override
    {
        Before(QStringLiteral("retrieve"), object);
        ++RetrieveCount;
        auto it = data_.constFind(Key(object->ClassName(), objectId));
        if (it == data_.constEnd())
            return false;
        TBytesStream stream(it.value());
        ReadObjectFromStream(&stream, object);
        SetObjectUpdateCount(object, 1);
        return true;
    }

    bool InternalDisposeObject(TPermaObject* object, TPermaConflictAction conflictAction) override
    {
        Before(QStringLiteral("dispose"), object);
        ++DisposeCount;
        const bool found = data_.remove(Key(object->ClassName(), object->PersistentId())) > 0;
        if (!found && conflictAction == caFail)
            throw EPermaConflict(QStringLiteral("L'oggetto %1('%2') è stato disposto da un'altra sessione")
                                     .arg(object->ClassName(), object->PersistentId()));
        return found;
    }

private:
    void Before(const QString& operation, TPermaObject* object)
    {
        if (BeforeOperation)
            BeforeOperation(operation, object);
    }

    QMap<QString, QByteArray> data_;
};

// A connector over the test broker that counts the transaction steps reaching the storage.
class TPermaTestConnector : public TPermaConnector {
    Q_OBJECT
    CORVIX_QCLASS
public:
    explicit TPermaTestConnector(TComponent* owner = nullptr) : TPermaConnector(owner) {}

    TPermaTestBroker* TestBroker() { return static_cast<TPermaTestBroker*>(Broker()); }

    int StorageStarts = 0;
    int StorageCommits = 0;
    int StorageRollbacks = 0;
    bool FailCommit = false;

protected:
    std::unique_ptr<TPermaBroker> CreateBroker() override { return std::make_unique<TPermaTestBroker>(this); }
    bool GetConnected() const override { return connected_; }
    void InternalConnect() override { connected_ = true; }
    void InternalDisconnect() override { connected_ = false; }
    std::unique_ptr<TPermaScheme> InternalCreateScheme(TPermaModel* model) override
    {
        auto scheme = std::make_unique<TPermaScheme>();
        scheme->SetCatalog(std::make_unique<TPermaModelCatalog>(scheme.get(), model));
        return scheme;
    }
    void InternalStartTransaction() override { ++StorageStarts; }
    void InternalCommitTransaction() override
    {
        ++StorageCommits;
        if (FailCommit)
            throw EPermaError(QStringLiteral("commit failed"));
    }
    void InternalRollbackTransaction() override { ++StorageRollbacks; }

private:
    bool connected_ = false;
};

// A persistent class with one attribute of every simple kind.
class TTestPerson : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TTestPerson, (TPermaString, Name), (TPermaInteger, Age), (TPermaFloat, Weight),
                      (TPermaCurrency, Salary), (TPermaBoolean, Active), (TPermaEnum, Kind))
};

// A descendant with one attribute more.
class TTestEmployee : public TTestPerson {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TTestEmployee, (TPermaString, Badge))
};

inline TPermaAttributeMetadata* AddTestAttribute(TPermaClassMetadata* cls, const QString& name,
                                                 TPermaAttributeType type, const QString& defaultValue = {})
{
    TPermaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetDefaultValue(defaultValue);
    return attribute;
}

// Registers the framework and the test classes (once) and puts their metadata into the process
// model (again whenever another test replaced the model): TTestPerson (stored in "Persons")
// with Name, Age, Weight, Salary, Active (default "TRUE"), Kind; TTestEmployee adds Badge.
inline void RegisterPermaTestModel()
{
    static const bool registered = [] {
        InitializePermaObjects();
        InitializePermaXMLBroker();
        PermaRegisterClassOf<TTestPerson>();
        PermaRegisterClassOf<TTestEmployee>();
        RegisterClassOf<TPermaTestConnector>();
        return true;
    }();
    (void)registered;
    if (PermaAttributeClass(atString) != &TPermaString::staticMetaObject)
        RegisterPermaAttributeClasses();
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    if (classes->Find(QStringLiteral("TTestPerson")))
        return;
    TPermaClassMetadata* person = classes->Add();
    person->SetName(QStringLiteral("TTestPerson"));
    person->SetPersistence(peStored);
    person->SetStorageName(QStringLiteral("Persons"));
    AddTestAttribute(person, QStringLiteral("Name"), atString);
    AddTestAttribute(person, QStringLiteral("Age"), atInteger);
    AddTestAttribute(person, QStringLiteral("Weight"), atFloat);
    AddTestAttribute(person, QStringLiteral("Salary"), atCurrency);
    AddTestAttribute(person, QStringLiteral("Active"), atBoolean, QStringLiteral("TRUE"));
    AddTestAttribute(person, QStringLiteral("Kind"), atEnum);
    TPermaClassMetadata* employee = classes->Add();
    employee->SetName(QStringLiteral("TTestEmployee"));
    employee->SetParentName(QStringLiteral("TTestPerson"));
    employee->SetPersistence(peStored);
    AddTestAttribute(employee, QStringLiteral("Badge"), atString);
}

// Sets the classes of the process model aside for the object's life and then puts the same
// class objects back, so a test may empty or replace the model.
class TKeptClassModel {
public:
    TKeptClassModel() { kept_.ReplaceClassMetadatas(GetClassModel()->ClassMetadatas()); }
    ~TKeptClassModel() { GetClassModel()->ReplaceClassMetadatas(kept_.ClassMetadatas()); }
    TKeptClassModel(const TKeptClassModel&) = delete;
    TKeptClassModel& operator=(const TKeptClassModel&) = delete;

private:
    TPermaModel kept_;
};

// A test connector that is the process default while the object lives.
class TDefaultTestConnector {
public:
    TDefaultTestConnector() { connector_.SetIsDefault(true); }
    TPermaTestConnector* operator->() { return &connector_; }
    TPermaTestConnector* Get() { return &connector_; }

private:
    TPermaTestConnector connector_;
};

// The object's XML object stream.
inline QByteArray XmlOf(TPermaObject* object)
{
    TMemoryStream stream;
    WriteObjectInFormat(&stream, sfXML, object);
    return stream.Memory();
}

}  // namespace permatest
