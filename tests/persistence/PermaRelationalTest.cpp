/*
 * Tests the relational persistence layer through a logging test broker: which attribute maps a
 * store, retrieve or dispose visits, how a failing or conflicting map decides the result, how the
 * statement cache owns its datasets, connection-based connectors over a real database, connection
 * definitions, and queries over a list of persons held in memory. Each test goes through the
 * fixture's connector and compares the broker's Log with the expected list of "<operation> <map>"
 * entries. An entry ends in "!" when the operation was given caFail. The fixture registers the SQL
 * test model and the extra class once per process, before any test body runs.
 */
#include "PermaRelationalTestBroker.h"

#include "FreeWatcher.h"
#include "MemDataSet.h"
#include "PermaCache.h"
#include "PermaObject.h"
#include "PermaTranslation.h"
#include "TestDatabase.h"
#include "TestUtils.h"
#include "VtMessageTranslator.h"
#include "db/CustomConnection.h"
#include "db/DataSet.h"
#include "db/Params.h"
#include "db/Provider.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// A persistent class whose objects are not stored.
class TSqlLoose : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
};

// A connection-based connector over the logging broker.
class TSqlConnectionConnector : public TPermaConnectionBasedConnector {
    Q_OBJECT
    CORVIX_QCLASS
public:
    using TPermaConnectionBasedConnector::TPermaConnectionBasedConnector;
    // Records "before" and "after" in the order the connection-change hooks run; tests compare the
    // whole list, so an extra or missing hook call shows up as a mismatch.
    QStringList log;

protected:
    // Builds the logging broker, so a connector over a real connection still resolves maps through
    // TSqlTestResolver.
    std::unique_ptr<TPermaBroker> CreateBroker() override { return std::make_unique<TSqlTestBroker>(this); }
    void BeforeConnectionChange() override { log << "before"; }
    void AfterConnectionChange() override { log << "after"; }
};

class PermaRelationalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSqlTestModel();
        // SetUp runs before every test, but AddSqlClass appends a new class entry on each call, so
        // this registration is guarded by a static that runs its lambda once per process.
        static const bool done = [] {
            PermaRegisterClassOf<TSqlLoose>();
            // Embedded persistence means objects of this class are never stored on their own, so
            // StoreObject on one raises.
            AddSqlClass(QStringLiteral("TSqlLoose"), peEmbedded);
            return true;
        }();
        (void)done;
    }

    // The cast inside TestBroker holds because the fixture's connector always creates a
    // TSqlTestBroker.
    TSqlTestBroker* Broker() { return connector_.TestBroker(); }

    TSqlTestConnector connector_;
};

}  // namespace

TEST_F(PermaRelationalTest, StoresVisitTheMapsThatNeedIt)
{
    auto employee = NewPermaObject<TTestEmployee>(&connector_);
    employee->SetId("e1");
    // Not yet persistent: every map.
    employee->Store(caFail);
    // A new object visits every map, the root map TestEmployee before Persons, and each entry
    // carries "!" because caFail was passed.
    EXPECT_EQ(Broker()->Log, QStringList({"store TestEmployee!", "store Persons!"}));
    ASSERT_TRUE(employee->IsPersistent());

    // Persistent: the root map, and another map only when one of its attributes changed.
    Broker()->Log.clear();
    // The expected logs show that Name is kept in the Persons map and Badge in the root map, so
    // changing Name visits both maps while changing Badge visits only the root.
    employee->Name_->SetValue("Rossi");
    employee->Store(caIgnore);
    EXPECT_EQ(Broker()->Log, QStringList({"store TestEmployee", "store Persons"}));
    Broker()->Log.clear();
    employee->Badge_->SetValue("B7");
    employee->Store(caIgnore);
    EXPECT_EQ(Broker()->Log, QStringList({"store TestEmployee"}));

    // A conflict on the root map visits every map.
    Broker()->Log.clear();
    // With a conflict reported on the root map, the store visits Persons even though no attribute
    // changed; caIgnore lets it still return true.
    Broker()->ConflictingMaps = QStringList{"TestEmployee"};
    EXPECT_TRUE(Broker()->StoreObject(employee.Get(), caIgnore));
    EXPECT_EQ(Broker()->Log, QStringList({"store TestEmployee", "store Persons"}));
    Broker()->ConflictingMaps.clear();

    // Retrieve and dispose visit every map.
    Broker()->Log.clear();
    // Retrieve with caIgnore logs without "!", while dispose with caFail logs with it, so each
    // entry shows which conflict action reached the map.
    EXPECT_TRUE(Broker()->RetrieveObject(employee.Get(), "e1", caIgnore, nullptr));
    EXPECT_TRUE(Broker()->DisposeObject(employee.Get(), caFail));
    EXPECT_EQ(Broker()->Log,
              QStringList({"retrieve TestEmployee", "retrieve Persons", "dispose TestEmployee!", "dispose Persons!"}));
}

TEST_F(PermaRelationalTest, AnOperationIsDoneOnlyWhenEveryMapSucceeded)
{
    auto employee = NewPermaObject<TTestEmployee>(&connector_);
    employee->SetId("e2");
    // The root map fails: nothing else is touched.
    Broker()->FailingMaps = QStringList{"TestEmployee"};
    // The failing root map makes StoreObject return false, and the log stops there: Persons is
    // never visited.
    EXPECT_FALSE(Broker()->StoreObject(employee.Get(), caFail));
    EXPECT_EQ(Broker()->Log, QStringList({"store TestEmployee!"}));
    // A later map fails: the operation is not done either.
    Broker()->Log.clear();
    Broker()->FailingMaps = QStringList{"Persons"};
    // A failure in the last map still makes the whole retrieve return false, after both maps have
    // been visited.
    EXPECT_FALSE(Broker()->RetrieveObject(employee.Get(), "e2", caIgnore, nullptr));
    EXPECT_EQ(Broker()->Log, QStringList({"retrieve TestEmployee", "retrieve Persons"}));

    // A class that is not stored has no maps to visit.
    auto loose = NewPermaObject<TSqlLoose>(&connector_);
    EXPECT_EQ(ErrorOf([&] { Broker()->StoreObject(loose.Get(), caFail); }),
              "EPermaError: La classe TSqlLoose non è memorizzabile");
}

TEST_F(PermaRelationalTest, ResolversStoreThroughTheObjectStoreWithTheConflictCheckAsked)
{
    auto person = NewPermaObject<TTestPerson>(&connector_);
    person->SetId("p1");
    TSqlTestResolver resolver(Broker());
    // The boolean maps to the conflict action: true logs "store Persons!" (caFail) and false logs
    // "store Persons" (caIgnore).
    resolver.StoreObject(person.Get(), true);
    resolver.StoreObject(person.Get(), false);
    EXPECT_TRUE(resolver.DisposeObject(person.Get(), true));
    EXPECT_EQ(Broker()->Log, QStringList({"store Persons!", "store Persons", "dispose Persons!"}));
    // A resolver raises as soon as it is built without a broker, while the catalog below raises
    // only when its Broker() is read.
    EXPECT_EQ(ErrorOf([] { TSqlTestResolver(nullptr); }), "EPermaError: Broker non assegnato");
    struct TCatalog : TPermaBrokerCatalog {
        using TPermaBrokerCatalog::TPermaBrokerCatalog;
        void InitTableMetadatas(TPermaTableMetadatas*) override {}
    };
    EXPECT_EQ(ErrorOf([] { TCatalog(nullptr, nullptr).Broker(); }), "EPermaError: Broker non assegnato");
}

TEST_F(PermaRelationalTest, BrokerDefaultsAndStatementCacheCapacity)
{
    EXPECT_EQ(Broker()->DBMSName(), "");
    EXPECT_EQ(connector_.DBMSName(), "");
    // Execute returns 0 here.
    EXPECT_EQ(Broker()->Execute("DELETE FROM Person", nullptr, nullptr), 0);
    EXPECT_EQ(Broker()->StatementCache(), nullptr);
    Broker()->SetStatementCacheCapacity(5);
    EXPECT_EQ(Broker()->StatementCacheCapacity(), 5);
    // Setting a capacity is kept and read back, but no cache is created, so StatementCache() stays
    // null.
    EXPECT_EQ(Broker()->StatementCache(), nullptr);  // no broker here makes one

    // The connector's scheme has its Id settings and the tables of the model.
    connector_.SetIdDataType(dtInteger);
    connector_.SetIdSize(0);
    // The scheme takes the connector's Id settings and builds table metadata from the class model;
    // "Person" is the storage name that RegisterSqlTestModel gives TSqlPerson.
    std::unique_ptr<TPermaScheme> scheme = connector_.CreateScheme(GetClassModel());
    EXPECT_EQ(scheme->IdDataType(), dtInteger);
    EXPECT_NE(scheme->TableMetadataCollection()->Find("Person"), nullptr);

    // A relational broker needs a relational connector.
    TPermaTestConnector other;
    // Building a relational broker over a connector that is not relational succeeds; the invalid
    // cast is raised only when Connector() is asked for.
    TSqlTestBroker broker(&other);
    EXPECT_EQ(ErrorOf([&] { broker.Connector(); }), "EInvalidCast: Invalid class typecast");
}

// A relational broker that builds no tables says so instead of answering as if it had.
TEST_F(PermaRelationalTest, BuildingThroughABrokerThatBuildsNothingRaises)
{
    EXPECT_EQ(ErrorOf([&] { connector_.BuildDatabase(GetClassModel()); }),
              "EPermaError: Il broker TSqlTestBroker non sa costruire il database");
    // The failed build leaves the connector disconnected.
    EXPECT_FALSE(connector_.Connected());
}

TEST_F(PermaRelationalTest, StatementCacheOwnsItsDataSets)
{
    TPermaStatementCache cache;
    auto* first = new test::TMemDataSet();
    auto* second = new test::TMemDataSet();
    // AddStatement returns the position in a list sorted by text: "SELECT 2" lands at 0, then
    // "SELECT 1" is inserted at 0 ahead of it.
    EXPECT_EQ(cache.AddStatement("SELECT 2", second), 0);
    EXPECT_EQ(cache.AddStatement("SELECT 1", first), 0);  // sorted by text
    // A null dataset is refused with -1 and adds nothing.
    EXPECT_EQ(cache.AddStatement("SELECT 3", nullptr), -1);
    test::TMemDataSet third;
    // The duplicate text raises before the cache takes the stack dataset, so the cache never frees
    // it.
    EXPECT_EQ(ErrorOf([&] { cache.AddStatement("SELECT 1", &third); }),
              "EListError: String list does not allow duplicates");
    TPermaStatement* statement = cache.GetStatement("SELECT 1");
    ASSERT_NE(statement, nullptr);
    // After one add and one GetStatement the count is 2; ReleaseDataSetRef returns the count after
    // lowering it.
    EXPECT_EQ(statement->DataSetRefCount(), 2);
    EXPECT_EQ(statement->ReleaseDataSetRef(), 1);
    EXPECT_EQ(cache.GetStatement("SELECT 9"), nullptr);
    // "SELECT 2" sorts after "SELECT 1", so its dataset is at index 1.
    EXPECT_EQ(cache.IndexOfStatementDataSet(second), 1);
    // A dataset freed elsewhere leaves the cache.
    delete second;
    EXPECT_EQ(cache.Count(), 1);
    // The cache deletes the first dataset itself here, so the test must not delete it again.
    EXPECT_TRUE(cache.RemoveStatement("SELECT 1"));  // frees the first dataset
    EXPECT_FALSE(cache.RemoveStatement("SELECT 1"));
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(PermaRelationalTest, ConnectionBasedConnectorOverARealDatabase)
{
    test::TestDatabase db;
    TSqlConnectionConnector connector;
    // LoginPrompt starts out true, and without a connection both Connection() and Connect() raise.
    EXPECT_TRUE(connector.LoginPrompt());
    EXPECT_EQ(ErrorOf([&] { connector.Connection(); }), "EPermaError: Connessione non assegnata");
    EXPECT_EQ(ErrorOf([&] { connector.Connect(); }), "EPermaError: Connessione non assegnata");

    // The prompt setting is made before a connection is assigned, and SetConnection then passes it
    // to the connection (checked below).
    connector.SetLoginPrompt(false);
    connector.SetConnection(&db.Connection());
    EXPECT_FALSE(db.Connection().LoginPrompt());
    // Only "after" is logged because there was no earlier connection to leave.
    EXPECT_EQ(connector.log, QStringList({"after"}));
    connector.Connect();
    EXPECT_TRUE(connector.Connected());
    EXPECT_TRUE(db.Connection().Connected());
    db.Exec({"CREATE TABLE Person (Class VARCHAR(32), Id VARCHAR(32))"});

    // The same connection again changes nothing.
    connector.SetConnection(&db.Connection());
    EXPECT_TRUE(connector.Connected());
    EXPECT_EQ(connector.log, QStringList({"after"}));

    // Another connection disconnects from the first.
    TSQLConnection other;
    connector.SetConnection(&other);
    EXPECT_FALSE(db.Connection().Connected());
    // Switching connections disconnects the first one and wraps the change in "before" and
    // "after"; the connector's login-prompt setting is passed to the new connection.
    EXPECT_EQ(connector.log, QStringList({"after", "before", "after"}));
    EXPECT_FALSE(other.LoginPrompt());
    other.SetLoginPrompt(true);
    // LoginPrompt is read back from the current connection, so changing it on the connection
    // changes what the connector reports.
    EXPECT_TRUE(connector.LoginPrompt());  // read back from the connection
    connector.SetLoginPrompt(false);

    // A freed connection is forgotten.
    {
        // When the connection is deleted at the end of this block, the connector is notified and
        // drops it, so HasConnection and Connected are both false.
        auto gone = std::make_unique<TSQLConnection>();
        connector.SetConnection(gone.get());
    }
    EXPECT_FALSE(connector.HasConnection());
    EXPECT_FALSE(connector.Connected());
}

namespace {

// Makes connection-based connectors over a fresh connection.
class TSqlConnectionDef : public TPermaConnectionBasedConnectionDef {
    // Each connector it makes gets a new TSQLConnection; setting fail makes CreateConnection
    // throw, and CreateConnector passes that error on.
    Q_GADGET
    CORVIX_CLASS
public:
    bool fail = false;
    QString ConnectionTypeName() const override { return QStringLiteral("Test"); }
    // Names the connector class the definition builds, which the test registers before calling
    // CreateConnector.
    TClass ConnectorClass() const override { return &TSqlConnectionConnector::staticMetaObject; }
    bool Edit() override { return false; }

protected:
    std::unique_ptr<TCustomConnection> CreateConnection(TPermaConnector*) override
    {
        if (fail)
            throw EPermaError(QStringLiteral("no connection"));
        return std::make_unique<TSQLConnection>();
    }
};

}  // namespace

TEST_F(PermaRelationalTest, ConnectionDefinitionsHandTheirConnectionToTheConnector)
{
    // Registered once per process, like the fixture's own registrations, because the lambda runs
    // only on the first call.
    static const bool registered = [] {
        RegisterClassOf<TSqlConnectionConnector>();
        return true;
    }();
    (void)registered;
    TSqlConnectionDef def;
    // The definition's login prompt, no-lock reading and Id type are carried over to the connector
    // and its connection, as the checks below show.
    def.SetLoginPrompt(false);
    def.SetReadObjectListWithNoLock(true);
    def.SetIdDataType(dtInteger);
    std::unique_ptr<TPermaConnector> connector(def.CreateConnector(nullptr));
    auto* based = dynamic_cast<TSqlConnectionConnector*>(connector.get());
    ASSERT_NE(based, nullptr);
    EXPECT_TRUE(based->HasConnection());
    EXPECT_FALSE(based->Connection()->LoginPrompt());
    EXPECT_TRUE(based->ReadObjectListWithNoLock());
    EXPECT_EQ(based->IdDataType(), dtInteger);
    def.fail = true;
    EXPECT_EQ(ErrorOf([&] { def.CreateConnector(nullptr); }), "EPermaError: no connection");
}

// Queries

namespace {

// Adds 25 persons with Ids "0" to "24" and a Source that returns them in order on each open, so
// query index i is people_[i]. query_ is declared after people_, so it is destroyed first while
// the persons still exist.
class PermaQueryTest : public PermaRelationalTest {
protected:
    void SetUp() override
    {
        PermaRelationalTest::SetUp();
        query_ = std::make_unique<TSqlTestQuery>(&connector_);
        for (int i = 0; i < 25; ++i) {
            people_.push_back(NewPermaObject<TTestPerson>(&connector_));
            people_.back()->SetId(QString::number(i));
        }
        query_->Source = [this] {
            QList<TObject*> result;
            for (auto& person : people_)
                result.append(person.Get());
            return result;
        };
    }

    std::vector<TPermaHolder<TTestPerson>> people_;
    std::unique_ptr<TSqlTestQuery> query_;
};

}  // namespace

TEST_F(PermaQueryTest, OpenTranslatesAndCountsUpToMaxCount)
{
    query_->SetCommand("SELECT * FROM TTestPerson WHERE Age > :age");
    // Setting the same command again does not translate it again, so Translations stays at 1.
    EXPECT_EQ(query_->Translations, 1);
    query_->SetCommand("SELECT * FROM TTestPerson WHERE Age > :age");
    EXPECT_EQ(query_->Translations, 1);
    // The translation reads every column from the Persons table under alias t1 and adds a Class
    // filter, so only TTestPerson rows match.
    EXPECT_EQ(query_->Statement(),
              "SELECT t1.Class AS Class, t1.Id AS Id FROM Persons t1 WHERE (t1.Class = 'TTestPerson') AND "
              "(t1.Age > :age)");
    query_->SetActive(true);
    EXPECT_TRUE(query_->Active());
    // Opening translates once more, which brings the count to 2.
    EXPECT_EQ(query_->Translations, 2);
    EXPECT_EQ(query_->ObjectCount(), 25);
    query_->SetMaxCount(10);
    // MaxCount caps the count: 25 results with a cap of 10 report 10.
    EXPECT_EQ(query_->ObjectCount(), 10);
    EXPECT_EQ(query_->ObjectClassName(), "TTestPerson");
    EXPECT_EQ(query_->ObjectClass(), &TTestPerson::staticMetaObject);
    query_->SetActive(false);
    EXPECT_FALSE(query_->Active());

    // An empty command only opens.
    TSqlTestQuery empty(&connector_);
    empty.Open();
    EXPECT_EQ(empty.Opens, 1);
    // With an empty command, Open runs InternalOpen without any translation.
    EXPECT_EQ(empty.Translations, 0);

    // A class of the model that no code registered.
    query_->SetCommand("SELECT * FROM TSqlCar");
    // TSqlCar is in the class model, but its class was never registered, so resolving ObjectClass
    // raises.
    EXPECT_EQ(ErrorOf([&] { query_->ObjectClass(); }), "EClassNotFound: Class TSqlCar not found");
}

TEST_F(PermaQueryTest, ObjectsAreAccessedAddedRemovedAndApplied)
{
    query_->SetCommand("SELECT * FROM TTestPerson");
    query_->Open();
    EXPECT_EQ(query_->Objects(3), people_[3].Get());
    // Index 30 is past the 25 results, so the query raises an access error.
    EXPECT_EQ(ErrorOf([&] { query_->Objects(30); }),
              "EPermaAccessError: Errore nel recupero dell'oggetto TTestPerson('Query.Object[30]'): \"Oggetto "
              "non disponibile!\"");
    EXPECT_TRUE(query_->HasObject(people_[24].Get()));
    auto stranger = NewPermaObject<TTestPerson>(&connector_);
    EXPECT_FALSE(query_->HasObject(stranger.Get()));
    // AddObject appends, giving index 25 after the 25 people; RemoveObject returns the index the
    // object had.
    EXPECT_EQ(query_->AddObject(stranger.Get()), 25);
    EXPECT_EQ(query_->IndexOfObject(stranger.Get()), 25);
    EXPECT_EQ(query_->RemoveObject(stranger.Get()), 25);
    query_->InsertObject(0, stranger.Get());
    EXPECT_EQ(query_->IndexOfObject(stranger.Get()), 0);
    // After this removal the list is back to the 25 people, which GetObjectList then returns.
    query_->RemoveObject(stranger.Get());

    QList<TPermaObject*> list;
    query_->GetObjectList(list);
    EXPECT_EQ(list.size(), 25);

    // Only the changed objects are stored.
    for (auto& person : people_)
        person->Store(caFail);
    EXPECT_FALSE(query_->HasChangedObject());
    people_[7]->Name_->SetValue("x");
    EXPECT_TRUE(query_->HasChangedObject());
    Broker()->Log.clear();
    query_->ApplyChanges();
    // ApplyChanges stores just person 7, with caFail, through the Persons map.
    EXPECT_EQ(Broker()->Log, QStringList({"store Persons!"}));
    EXPECT_FALSE(query_->HasChangedObject());
}

TEST_F(PermaQueryTest, FetchParamsAddsEachParameterOnce)
{
    query_->SetCommand("SELECT * FROM TTestPerson WHERE Age > :age OR Name = :name OR Age < :age");
    TParams params;
    params.CreateParam(ftString, "name", ptInput)->SetValue("kept");
    // The existing "name" parameter keeps its place and value; "age" appears twice in the command
    // but is added only once, after it, with an unknown data type.
    query_->FetchParams({}, &params);
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0]->Name(), "name");
    EXPECT_EQ(params[0]->Value().toString(), "kept");
    EXPECT_EQ(params[1]->Name(), "age");
    EXPECT_EQ(params[1]->DataType(), ftUnknown);
    // A null list is accepted without raising.
    query_->FetchParams({}, nullptr);
}

TEST_F(PermaQueryTest, RefreshReopensAndRefreshesTheCachedObjects)
{
    // Shrinking to 3 frees persons 3 to 24; of the rest, only 0 and 2 are stored.
    people_.resize(3);
    people_[0]->Store(caFail);
    people_[2]->Store(caFail);
    query_->SetCommand("SELECT * FROM TTestPerson");
    query_->Open();
    Broker()->Log.clear();
    // RefreshObjects reopens the query (Opens becomes 2) and retrieves only the two stored
    // persons, each with caFail.
    query_->RefreshObjects();
    EXPECT_EQ(query_->Opens, 2);
    // Only the stored (cached) objects are read again.
    EXPECT_EQ(Broker()->Log, QStringList({"retrieve Persons!", "retrieve Persons!"}));
}

TEST(ComponentLifetime, NotifyingComponentsFreedDirectlyAreStillOfTheirClass)
{
    TSqlTestConnector connector;
    // For the two test subclasses the expected name is a library base class, not the test class
    // itself.
    const std::vector<std::pair<TComponent*, QString>> cases = {
        {new TCustomConnection(), "TCustomConnection"},
        {new TDataSetProvider(), "TDataSetProvider"},
        {new TMessageTranslator(), "TMessageTranslator"},
        {new TSqlTestConnector(), "TPermaConnector"},
        {new TSqlTestQuery(&connector), "TPermaQuery"},
        {new TPermaStatementCache(), "TPermaStatementCache"},
        {new TPermaAbstractObjectData(), "TPermaAbstractObjectData"},
    };
    test::TFreeWatcher watcher;
    QStringList expected;
    // Each component asks the watcher for free notification and is then deleted directly, so the
    // watcher records one class name per deletion, in order.
    for (const auto& [component, className] : cases) {
        watcher.FreeNotification(component);
        delete component;
        expected << className;
    }
    EXPECT_EQ(watcher.seen, expected);
}

#include "PermaRelationalTest.moc"
