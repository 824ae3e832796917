/*
 * Tests TPermaConnector through the test connector. The areas covered are nested transactions and
 * their enlisted objects, the default connector, id generation, queries, stores and clients, the
 * test broker's storage, database building and build commands, and connection definitions. The
 * helper classes supply the hooks under test. TStatefulObject counts the state steps a transaction
 * runs, TNoQueryConnector yields no query, and TTestConnectionDef names the test connector as its
 * connector class. The fixture gives each test its own connector, whose Storage counters and
 * FailCommit flag the tests read and set.
 */
#include "PermaConnector.h"
#include "PermaStreams.h"

#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// Counts the state steps that the connector's transactions run on it.
class TStatefulObject : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // applied counts ApplyState calls and restored counts RestoreState calls; the tests expect a
    // commit to apply and a rollback to restore.
    int applied = 0;
    int restored = 0;
    void ApplyState() override { ++applied; }
    void RestoreState() override { ++restored; }
};

// A connector whose broker makes no queries.
class TNoQueryConnector : public TPermaTestConnector {
    Q_OBJECT
    CORVIX_QCLASS
protected:
    // Returning null here is what makes CreateQuery raise the unsupported-feature error checked
    // below.
    std::unique_ptr<TPermaQuery> InternalCreateQuery() override { return nullptr; }
};

class TTestConnectionDef : public TPermaConnectionDef {
    Q_GADGET
    CORVIX_CLASS
public:
    QString ConnectionTypeName() const override { return QStringLiteral("Test"); }
    // Names the test connector as the class this definition stands for.
    TClass ConnectorClass() const override { return &TPermaTestConnector::staticMetaObject; }
    bool Edit() override { return false; }
};

class PermaConnectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPermaTestModel();
        // SetUp runs before every test, so the static flag limits these registrations to once per
        // process.
        static const bool registered = [] {
            PermaRegisterClassOf<TStatefulObject>();
            RegisterPermaClass<TTestConnectionDef>();
            return true;
        }();
        (void)registered;
    }

    // A fresh connector per test, so the storage counters start at zero each time.
    TPermaTestConnector connector;
};

}  // namespace

TEST_F(PermaConnectorTest, NestedTransactionsReachTheStorageOnceAndApplyTheEnlistedStates)
{
    TPermaHolder<TStatefulObject> object = NewPermaObject<TStatefulObject>(&connector);
    connector.StartTransaction();
    connector.StartTransaction();
    connector.StartTransaction();
    // Only the outermost start reaches the storage; the inner two only raise the level to 3.
    EXPECT_EQ(connector.StorageStarts, 1);
    EXPECT_EQ(connector.TransactionLevel(), 3);
    connector.AddTransactedObject(object.Get());
    // A null object is tolerated; the commit below still applies only the real one.
    connector.AddTransactedObject(nullptr);
    connector.CommitTransaction();
    connector.CommitTransaction();
    // Committing levels 3 and 2 only lowers the level: nothing reaches the storage and no state is
    // applied yet.
    EXPECT_EQ(connector.StorageCommits, 0);
    EXPECT_EQ(object->applied, 0);
    connector.CommitTransaction();
    // The outermost commit reaches the storage once, applies each enlisted object's state and
    // empties the enlisted list.
    EXPECT_EQ(connector.StorageCommits, 1);
    EXPECT_EQ(object->applied, 1);
    EXPECT_FALSE(connector.InTransaction());
    EXPECT_EQ(connector.TransactedObjectCount(), 0);
    connector.CommitTransaction();  // none running: nothing
    EXPECT_EQ(connector.StorageCommits, 1);

    connector.StartTransaction();
    connector.AddTransactedObject(object.Get());
    // A rollback restores the enlisted objects instead of applying them, so applied stays at 1.
    connector.RollbackTransaction();
    EXPECT_EQ(connector.StorageRollbacks, 1);
    EXPECT_EQ(object->restored, 1);
    EXPECT_EQ(object->applied, 1);
}

TEST_F(PermaConnectorTest, AFailingCommitStillEndsTheTransaction)
{
    TPermaHolder<TStatefulObject> object = NewPermaObject<TStatefulObject>(&connector);
    connector.FailCommit = true;
    connector.StartTransaction();
    connector.AddTransactedObject(object.Get());
    // The storage commit throws, yet the transaction is ended and the list cleared, with no state
    // applied.
    EXPECT_EQ(ErrorOf([&] { connector.CommitTransaction(); }), "EPermaError: commit failed");
    EXPECT_FALSE(connector.InTransaction());
    EXPECT_EQ(connector.TransactedObjectCount(), 0);
    EXPECT_EQ(object->applied, 0);

    // With transactions off, StartTransaction neither opens a transaction nor reaches the storage;
    // StorageStarts stays at 1 from the earlier start.
    connector.SetUseTransactions(false);
    connector.StartTransaction();
    EXPECT_FALSE(connector.InTransaction());
    EXPECT_EQ(connector.StorageStarts, 1);
}

TEST_F(PermaConnectorTest, ObjectsLeaveTheTransactionWhenDestroyed)
{
    connector.StartTransaction();
    TPermaHolder<TStatefulObject> object = NewPermaObject<TStatefulObject>(&connector);
    connector.AddTransactedObject(object.Get());
    // Releasing the only count destroys the object, which takes it out of the transaction, so the
    // commit has nothing left to apply.
    object.Reset();
    EXPECT_EQ(connector.TransactedObjectCount(), 0);
    connector.CommitTransaction();
}

TEST_F(PermaConnectorTest, OneDefaultConnectorAtATime)
{
    // The fixture's connector is not the default, so no default exists when the test begins.
    EXPECT_EQ(GetDefaultConnector(), nullptr);
    auto first = std::make_unique<TPermaTestConnector>();
    TPermaTestConnector second;
    first->SetIsDefault(true);
    EXPECT_EQ(GetDefaultConnector(), first.get());
    second.SetIsDefault(false);  // not the default: nothing changes
    EXPECT_TRUE(first->IsDefault());
    second.SetIsDefault(true);
    EXPECT_FALSE(first->IsDefault());
    // ResolveConnector falls back to the default for null and returns any given connector
    // unchanged.
    EXPECT_EQ(ResolveConnector(nullptr), &second);
    EXPECT_EQ(ResolveConnector(first.get()), first.get());
    // first becomes the default again and is then destroyed, which clears the default. Creating an
    // object with no connector then raises.
    first->SetIsDefault(true);
    first.reset();
    EXPECT_EQ(GetDefaultConnector(), nullptr);
    EXPECT_EQ(ErrorOf([] { NewPermaObject<TTestPerson>(); }), "EPermaError: Connettore non assegnato");
}

TEST_F(PermaConnectorTest, IdsAreGuidTextsOrWhatTheHandlerGives)
{
    const QString id = connector.GenerateId(nullptr);
    // 32 uppercase hex digits, a GUID's 16 bytes written without braces or dashes; a second call
    // gives a different id.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(id).hasMatch()) << id.toStdString();
    EXPECT_NE(connector.GenerateId(nullptr), id);
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    TPermaObject* asked = nullptr;
    // The handler receives the connector as sender and an empty string to fill; whatever it writes
    // is what GenerateId returns.
    connector.OnGenerateId = [&](TObject* sender, TPermaObject* object, QString& generated) {
        EXPECT_EQ(sender, &connector);
        EXPECT_TRUE(generated.isEmpty());
        asked = object;
        generated = "X1";
    };
    EXPECT_EQ(connector.GenerateId(person.Get()), "X1");
    EXPECT_EQ(asked, person.Get());
}

TEST_F(PermaConnectorTest, QueriesStoresClientsAndObjects)
{
    std::unique_ptr<TPermaQuery> query = connector.CreateQuery();
    ASSERT_TRUE(query);
    EXPECT_EQ(query->Connector(), &connector);
    TNoQueryConnector noQueries;
    // For a connector whose broker makes no query, CreateQuery turns the null into an error.
    EXPECT_EQ(ErrorOf([&] { noQueries.CreateQuery(); }), "EPermaError: Funzionalità non supportata");

    TPermaObjectStore* store = connector.EnsureObjectStore(&TTestPerson::staticMetaObject);
    EXPECT_EQ(store->Connector(), &connector);
    EXPECT_EQ(store->ObjectClass(), &TTestPerson::staticMetaObject);
    EXPECT_EQ(connector.EnsureObjectStore(&TTestPerson::staticMetaObject), store);
    EXPECT_NE(connector.EnsureObjectStore(&TTestEmployee::staticMetaObject), store);
    // One store for each of the two classes.
    EXPECT_EQ(connector.ObjectStores()->Count(), 2);
    EXPECT_EQ(connector.ObjectCount(), 0);
    // The connector holds no objects, so even index 0 is out of range.
    EXPECT_EQ(ErrorOf([&] { connector.GetObjects(0); }), "EPermaError: Indice fuori dai limiti (0)");

    EXPECT_FALSE(connector.InUse());
    // Any registered client marks the connector in use, and unregistering it empties the client
    // list.
    connector.RegisterClient(store);
    EXPECT_TRUE(connector.InUse());
    EXPECT_EQ(connector.Clients(0), store);
    connector.UnregisterClient(store);
    EXPECT_EQ(connector.ClientCount(), 0);

    connector.SetConnected(true);
    EXPECT_TRUE(connector.Connected());
    connector.SetConnected(false);
    EXPECT_FALSE(connector.Connected());
}

TEST_F(PermaConnectorTest, TheTestBrokerKeepsObjectsInTheirBinaryForm)
{
    TPermaTestBroker* broker = connector.TestBroker();
    EXPECT_EQ(broker->Connector(), &connector);
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    person->SetId("A");
    person->Name_->SetValue("Ann");
    // Storing with caFail succeeds and counts one update on the object.
    EXPECT_TRUE(broker->StoreObject(person.Get(), caFail));
    EXPECT_EQ(person->UpdateCount(), 1);
    EXPECT_TRUE(broker->Contains("TTestPerson", "A"));

    TPermaHolder<TTestPerson> copy = NewPermaObject<TTestPerson>(&connector);
    // Reading into a fresh object restores Id and Name from the stored form; an Id never stored
    // gives false.
    EXPECT_TRUE(broker->RetrieveObject(copy.Get(), "A", caFail, nullptr));
    EXPECT_EQ(copy->Id(), "A");
    EXPECT_EQ(copy->Name_->Value(), "Ann");
    EXPECT_FALSE(broker->RetrieveObject(copy.Get(), "B", caFail, nullptr));

    // DisposeObject addresses the stored object by the copy's persistent id.
    copy->SetPersistentId("A");
    EXPECT_TRUE(broker->DisposeObject(copy.Get(), caFail));
    // Once "A" is disposed, another dispose finds nothing: caIgnore returns false and caFail
    // raises a conflict.
    EXPECT_FALSE(broker->DisposeObject(copy.Get(), caIgnore));
    EXPECT_EQ(ErrorOf([&] { broker->DisposeObject(copy.Get(), caFail); }),
              "EPermaConflict: L'oggetto TTestPerson('A') è stato disposto da un'altra sessione");

    // A broker made on its own has no connector and raises when asked for one.
    TPermaTestBroker orphan;
    EXPECT_EQ(ErrorOf([&] { orphan.Connector(); }), "EPermaError: Connettore non assegnato");
}

TEST_F(PermaConnectorTest, BuildingADatabaseMakesTheSchemeOfTheModel)
{
    // The handler sees the scheme before it is built. With only TTestPerson listed, the single
    // table is Persons, and the null entry adds none.
    connector.SetIdSize(16);
    QStringList tables;
    connector.BeforeBuildDatabase = [&](TObject* sender, TPermaScheme* scheme) {
        EXPECT_EQ(sender, &connector);
        for (int i = 0; i < scheme->TableMetadataCount(); ++i)
            tables << scheme->TableMetadatas(i)->GetName();
    };
    connector.BuildDatabase({&TTestPerson::staticMetaObject, nullptr});
    EXPECT_EQ(tables, QStringList({"Persons"}));
    // Building the database does not leave the connector connected.
    EXPECT_FALSE(connector.Connected());

    // The test broker has no catalog, so reading the database scheme raises.
    EXPECT_FALSE(connector.Broker()->IsCatalogSupported());
    EXPECT_EQ(ErrorOf([&] { connector.Broker()->ReadDatabaseScheme({}); }),
              "Exception: Catalogo non definito per TPermaTestBroker");
}

TEST_F(PermaConnectorTest, BuildCommandsDescribeThemselves)
{
    std::unique_ptr<TPermaDBBuildCommand> add = connector.Broker()->CreateDBBuildCommand(ctAddTable);
    // Description gives the command's class, its type and the name of its metadata.
    EXPECT_TRUE(add->Enabled());
    EXPECT_EQ(add->Connector(), &connector);
    TPermaTableMetadatas tables(nullptr);
    TPermaTableMetadata* table = static_cast<TPermaTableMetadata*>(tables.Add());
    table->SetName("X");
    add->SetNewMetadata(table);
    EXPECT_EQ(add->Description(), "TPermaUnsupportedDBBuildCommand [ctAddTable, X]");
    // An enabled but unsupported step raises a build error on Execute, quoting its own
    // description.
    EXPECT_EQ(ErrorOf([&] { add->Execute(); }),
              "EPermaDBBuildError: Lo step \"TPermaUnsupportedDBBuildCommand [ctAddTable, X]\" di "
              "creazione del "
              "database non è supportato");
    // Every command type is enabled except dropping a table and dropping an index.
    const std::pair<TPermaDBBuildCommandType, bool> enabled[] = {
        {ctAddTable, true},  {ctDropTable, false}, {ctAddField, true},   {ctAlterField, true},
        {ctDropField, true}, {ctAddIndex, true},   {ctAlterIndex, true}, {ctDropIndex, false}};
    for (const auto& [type, on] : enabled)
        EXPECT_EQ(TPermaUnsupportedDBBuildCommand(type, nullptr).Enabled(), on) << type;
    TPermaUnsupportedDBBuildCommand drop(ctDropIndex, nullptr);
    // For a drop the name comes from the old metadata, since no new metadata is set.
    drop.SetOldMetadata(table);
    EXPECT_EQ(drop.Description(), "TPermaUnsupportedDBBuildCommand [ctDropIndex, X]");
}

TEST_F(PermaConnectorTest, ConnectionDefinitionsMakeConnectors)
{
    TPermaConnectionDefs defs(&TTestConnectionDef::staticMetaObject);
    auto* def = static_cast<TTestConnectionDef*>(defs.Add());
    // CreateConnector copies the id size, id type, Unicode flag and blob format onto the new
    // connector, which gets the given component as owner.
    def->SetIdSize(10);
    def->SetIdDataType(dtInteger);
    def->SetUseUnicode(true);
    def->SetBlobStreamFormat(sfXML);
    TComponent owner;
    TPermaConnector* made = def->CreateConnector(&owner);
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_EQ(made->IdSize(), 10);
    EXPECT_EQ(made->IdDataType(), dtInteger);
    EXPECT_TRUE(made->UseUnicode());
    EXPECT_EQ(made->BlobStreamFormat(), sfXML);
    EXPECT_NO_THROW(def->TestConnection());
    EXPECT_EQ(def->Caption(), "");

    TPermaConnector::RegisterConnectorClass(&TPermaTestConnector::staticMetaObject);
    // Registering the same class twice leaves one entry, and unregistering removes it.
    TPermaConnector::RegisterConnectorClass(&TPermaTestConnector::staticMetaObject);
    EXPECT_EQ(TPermaConnector::ConnectorClasses().count(&TPermaTestConnector::staticMetaObject), 1);
    TPermaConnector::UnregisterConnectorClass(&TPermaTestConnector::staticMetaObject);
    EXPECT_FALSE(TPermaConnector::ConnectorClasses().contains(&TPermaTestConnector::staticMetaObject));
}

#include "PermaConnectorTest.moc"
