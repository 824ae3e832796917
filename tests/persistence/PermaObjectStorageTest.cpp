/*
 * Tests the storage path of persistent objects through a per-class object store, a test connector
 * and a recording test broker. It covers retrieving from the cache or the storage, creating on
 * demand, storing, disposing, refreshing, error actions, transactions, and what happens to objects
 * when their connector goes. Each test makes TStoredThing objects through the fixture's connector.
 * The broker counts operations and can throw before one through BeforeOperation, while the class's
 * static verdict and onHook let a test refuse an operation or make a hook fail. SetUp clears those
 * statics for every test and registers the class and its stored metadata once per process.
 */
#include "PermaCache.h"
#include "PermaNotifiers.h"

#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <vector>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// A stored person that records its hooks and answers VerifyOperation as told.
class TStoredThing : public TTestPerson {
    Q_GADGET
    CORVIX_CLASS
public:
    // Shared by every instance and cleared in SetUp; when empty every operation gets 0 and runs.
    // In VerifyOperationSkipsAbortsOrRefuses, 1 skips the operation silently, 2 aborts with EAbort
    // and 3 refuses with an EPermaError.
    static inline std::function<int(TPermaOperationType)> verdict;
    // Called with each hook's name; may raise.
    static inline std::function<void(const QString&)> onHook;
    // Names of the hooks run on this instance, in order. Tests compare slices of it: mid(3) skips
    // the AfterCreate, BeforeStore and AfterStore of a first store.
    QStringList hooks;

protected:
    int VerifyOperation(TPermaOperationType operationType) override { return verdict ? verdict(operationType) : 0; }
    void AfterCreate() override { Hook("AfterCreate"); }
    void AfterRetrieve() override { Hook("AfterRetrieve"); }
    void BeforeStore() override { Hook("BeforeStore"); }
    void AfterStore() override { Hook("AfterStore"); }
    void BeforeDispose() override { Hook("BeforeDispose"); }
    void AfterDispose() override { Hook("AfterDispose"); }
    void BeforeRefresh() override { Hook("BeforeRefresh"); }
    void AfterRefresh() override { Hook("AfterRefresh"); }

private:
    // Records the name before calling onHook, so a hook that throws still shows up in hooks.
    void Hook(const QString& name)
    {
        hooks << name;
        if (onHook)
            onHook(name);
    }
};

using Thing = TPermaHolder<TStoredThing>;

// The three values that a skipped, refused or rolled-back operation must leave as they were;
// compared whole with the defaulted ==.
struct State {
    bool changed;
    QString persistentId;
    int updateCount;
    friend bool operator==(const State&, const State&) = default;
};

State StateOf(TPermaObject* object)
{
    return {object->IsChanged(), object->PersistentId(), object->UpdateCount()};
}

class PermaObjectStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPermaTestModel();
        // A function-local static runs this lambda only on the first SetUp, so later tests do not
        // add a second TStoredThing metadata to the shared class model.
        static const bool registered = [] {
            PermaRegisterClassOf<TStoredThing>();
            TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Add();
            cls->SetName(QStringLiteral("TStoredThing"));
            cls->SetParentName(QStringLiteral("TTestPerson"));
            // peStored is what makes objects of this class go to the broker; the embedded-class
            // check at the end of StoreOperationsWrapForeignErrorsAndNeedABroker shows the other
            // side.
            cls->SetPersistence(peStored);
            return true;
        }();
        (void)registered;
        // The statics outlive each test; clearing them keeps one test's verdict or throwing hook
        // from reaching the next.
        TStoredThing::verdict = {};
        TStoredThing::onHook = {};
    }

    TPermaTestBroker* Broker() { return connector.TestBroker(); }
    // The fixture connector's store for TStoredThing; tests read its cache with Find, for stored
    // objects, and FindCreated, for objects made on demand.
    TPermaObjectStore* Store() { return connector.EnsureObjectStore(&TStoredThing::staticMetaObject); }

    // An empty id leaves the Id unset, so a later Store generates one, as
    // StoreWritesChangedOrNewObjectsOnly checks.
    Thing New(const QString& id = {}, const QString& name = {})
    {
        Thing thing = NewPermaObject<TStoredThing>(&connector);
        if (!id.isEmpty())
            thing->SetId(id);
        thing->Name_->SetValue(name);
        return thing;
    }

    // A stored object with that Id and name, known only to the storage.
    void PutInStorage(const QString& id, const QString& name)
    {
        Thing thing = New(id, name);
        thing->Store();
        // Dropping the object from the cache and clearing its persistent id leaves the record only
        // in the broker. A later Retrieve must then load it, and this local instance, released on
        // return, no longer answers for that Id.
        Store()->RemoveFromCache(thing.Get());
        thing->SetPersistentId(QString());
    }

    Thing Retrieve(const QString& id, bool createIfMissing = false, bool refresh = false)
    {
        // createIfMissing makes a new object when neither the cache nor the storage has the Id.
        // refresh reloads a cached instance from the storage.
        TPermaAbstractObject* found = PermaObjectInfo(&TStoredThing::staticMetaObject)
                                          .Retrieve(id, createIfMissing, refresh, &connector, nullptr);
        // The holder takes over the reference Retrieve returns: after a cached hit RefCount is 2,
        // one for the first holder and one for this.
        return Thing(static_cast<TStoredThing*>(found));
    }

    TPermaTestConnector connector;
};

}  // namespace

TEST_F(PermaObjectStorageTest, RetrieveFindsTheCachedInstanceLoadsStoredOnesAndMakesMissingOnes)
{
    Thing stored = New("P1", "Anna");
    stored->Store();
    ASSERT_TRUE(stored->IsPersistent());

    // A cached hit returns the same instance without asking the broker, so RetrieveCount stays 0.
    Thing again = Retrieve("P1");
    EXPECT_EQ(again.Get(), stored.Get());
    EXPECT_EQ(stored->RefCount(), 2);
    EXPECT_EQ(Broker()->RetrieveCount, 0);

    stored->Name_->SetValue("changed in memory");
    // refresh = true reloads even a cached instance, dropping the in-memory edit together with its
    // change mark.
    Thing refreshed = Retrieve("P1", false, true);
    EXPECT_EQ(refreshed.Get(), stored.Get());
    EXPECT_EQ(stored->Name_->Value(), "Anna");
    EXPECT_FALSE(stored->IsChanged());

    PutInStorage("P2", "Bruno");
    Thing loaded = Retrieve("P2");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Name_->Value(), "Bruno");
    EXPECT_EQ(loaded->PersistentId(), "P2");
    EXPECT_FALSE(loaded->IsChanged());
    // An object loaded from storage runs only AfterRetrieve, not AfterCreate.
    EXPECT_EQ(loaded->hooks, QStringList{"AfterRetrieve"});
    EXPECT_EQ(Store()->Find("P2"), loaded.Get());

    // An unknown Id without createIfMissing gives an empty holder and caches nothing.
    EXPECT_FALSE(Retrieve("none"));
    EXPECT_EQ(Store()->Find("none"), nullptr);
}

TEST_F(PermaObjectStorageTest, RetrieveWithCreateIfMissingGivesOneNewObjectPerId)
{
    QList<TPermaObjectNotification> heard;
    // The notifier listens to the whole class; the scope guard deletes it when the test ends.
    auto* notifier = new TPermaObjectNotifier(&TStoredThing::staticMetaObject);
    notifier->OnNotify = [&](TPermaObject*, TPermaObjectNotification n) { heard << n; };
    auto leave = qScopeGuard([notifier] { delete notifier; });

    Thing made = Retrieve("N1", true);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Id(), "N1");
    EXPECT_TRUE(made->IsChanged());
    EXPECT_FALSE(made->IsPersistent());
    // A created object reports onCreated but not onRetrieved, since nothing came from storage.
    EXPECT_TRUE(heard.contains(onCreated));
    EXPECT_FALSE(heard.contains(onRetrieved));

    // A second request for the same Id finds the created object instead of making another, and
    // adds a reference to it.
    Thing second = Retrieve("N1", true);
    EXPECT_EQ(second.Get(), made.Get());
    EXPECT_EQ(made->RefCount(), 2);
    EXPECT_FALSE(Retrieve("N1")) << "without CreateIfMissing only the storage counts";

    // Once stored, the object is found by a plain Retrieve. After every holder is released,
    // nothing is left under N1 among the created objects.
    made->Store();
    second.Reset();
    EXPECT_EQ(Retrieve("N1").Get(), made.Get());
    made.Reset();
    EXPECT_EQ(Store()->FindCreated("N1"), nullptr);
}

TEST_F(PermaObjectStorageTest, VerifyOperationSkipsAbortsOrRefuses)
{
    Thing thing = New("V1");
    thing->Store();
    // Each case lists the operation, the verdict for it and the error text expected. The
    // otRetrieve case targets V2, which only the storage holds.
    struct {
        TPermaOperationType operation;
        int verdict;
        QString expected;
    } cases[] = {
        {otStore, 1, "no error"},
        {otStore, 2, "EAbort: Operation aborted"},
        {otStore, 3, "EPermaError: Impossibile memorizzare l'oggetto TStoredThing('V1')"},
        {otDispose, 1, "no error"},
        {otDispose, 3, "EPermaError: Impossibile cancellare l'oggetto TStoredThing('V1')"},
        {otRefresh, 2, "EAbort: Operation aborted"},
        {otRefresh, 3, "EPermaError: Impossibile recuperare i dati per l'oggetto TStoredThing('V1')"},
        {otRetrieve, 3, "EPermaError: Impossibile recuperare l'oggetto TStoredThing('V2')"},
    };
    PutInStorage("V2", "stored");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Only the case's own operation gets the verdict; every other check answers 0.
        TStoredThing::verdict = [&](TPermaOperationType t) { return t == c.operation ? c.verdict : 0; };
        // Each round edits the name first, so a store has something to write. A skipped or refused
        // store must leave that change mark in place.
        thing->Name_->SetValue(thing->Name_->Value() + "x");
        const int stores = Broker()->StoreCount;
        const int disposes = Broker()->DisposeCount;
        const State before = StateOf(thing.Get());
        QString error;
        switch (c.operation) {
        case otStore: error = ErrorOf([&] { thing->Store(); }); break;
        case otDispose: error = ErrorOf([&] { thing->Dispose(); }); break;
        case otRefresh: error = ErrorOf([&] { thing->Refresh(); }); break;
        default: error = ErrorOf([&] { Retrieve("V2"); }); break;
        }
        EXPECT_EQ(error, c.expected);
        // Whatever the verdict, the broker is not called and the object's state stays as it was.
        EXPECT_EQ(Broker()->StoreCount, stores);
        EXPECT_EQ(Broker()->DisposeCount, disposes);
        EXPECT_EQ(StateOf(thing.Get()), before);
    }
    // Verdict 1 on retrieve skips loading: the result is empty.
    TStoredThing::verdict = [](TPermaOperationType t) { return t == otRetrieve ? 1 : 0; };
    EXPECT_FALSE(Retrieve("V2"));
    EXPECT_EQ(Store()->Find("V2"), nullptr) << "a skipped retrieve leaves nothing cached";
}

TEST_F(PermaObjectStorageTest, StoreWritesChangedOrNewObjectsOnly)
{
    Thing thing = New({}, "Carla");
    thing->Store();
    // An empty Id gets a generated one on the first store: 32 upper-case hex digits.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(thing->Id()).hasMatch()) << thing->Id().toStdString();
    EXPECT_EQ(thing->PersistentId(), thing->Id());
    // UpdateCount is 1 after the first store and back to 0 after a dispose (see the dispose test).
    EXPECT_EQ(thing->UpdateCount(), 1);
    EXPECT_FALSE(thing->IsChanged());
    EXPECT_EQ(thing->ChangeCount(), 0);
    EXPECT_EQ(thing->hooks, (QStringList{"AfterCreate", "BeforeStore", "AfterStore"}));
    EXPECT_EQ(Store()->Find(thing->Id()), thing.Get());
    // With its first stored object the store counts as a client of the connector; after the
    // dispose in the dispose test the count is 0.
    EXPECT_EQ(connector.ClientCount(), 1);

    thing->hooks.clear();
    // Storing an unchanged object skips the broker and every hook.
    thing->Store();
    EXPECT_EQ(Broker()->StoreCount, 1);
    EXPECT_TRUE(thing->hooks.isEmpty());

    // An Id made only of blanks is refused before anything is written, and the object keeps its
    // change mark.
    Thing blank = New("  ");
    EXPECT_EQ(ErrorOf([&] { blank->Store(); }),
              "EPermaError: Id non valido ('  ') per l'oggetto della classe TStoredThing");
    EXPECT_FALSE(blank->IsPersistent());
    EXPECT_TRUE(blank->IsChanged());
}

TEST_F(PermaObjectStorageTest, StoringANewIdMovesTheCacheEntry)
{
    Thing thing = New("OLD");
    thing->Store();
    // Changing the Id of a stored object marks IsIdChanged until the next store.
    thing->SetId("NEW");
    EXPECT_TRUE(thing->IsIdChanged());
    thing->Store();
    EXPECT_FALSE(thing->IsIdChanged());
    EXPECT_EQ(thing->PersistentId(), "NEW");
    // That store moves the object to the new key in both the cache and the broker, and the old key
    // is gone from each.
    EXPECT_EQ(Store()->Find("OLD"), nullptr);
    EXPECT_EQ(Store()->Find("NEW"), thing.Get());
    EXPECT_FALSE(Broker()->Contains("TStoredThing", "OLD"));
    EXPECT_TRUE(Broker()->Contains("TStoredThing", "NEW"));
}

TEST_F(PermaObjectStorageTest, ASecondInstanceOfACachedIdIsRefused)
{
    Thing first = New("D1", "first");
    first->Store();
    // Same Id as an instance already cached: the store is refused before it reaches the broker, so
    // StoreCount stays at 1.
    Thing second = New("D1", "second");
    EXPECT_EQ(ErrorOf([&] { second->Store(); }),
              "EPermaError: Un'altra istanza dell'oggetto TStoredThing('D1') è già in memoria");
    EXPECT_EQ(Broker()->StoreCount, 1);
    EXPECT_FALSE(second->IsPersistent());
    EXPECT_EQ(Store()->Find("D1"), first.Get());

    // Removing by key takes out only the instance cached under it.
    second->SetPersistentId("D1");
    Store()->RemoveFromCache(second.Get());
    EXPECT_EQ(Store()->Find("D1"), first.Get());
    second->SetPersistentId(QString());
}

TEST_F(PermaObjectStorageTest, DisposeRemovesStoredObjectsAndReportsTheBrokersResult)
{
    Thing fresh = New("F1");
    // Disposing an object that was never stored does not call the broker.
    fresh->Dispose();
    EXPECT_EQ(Broker()->DisposeCount, 0);

    Thing thing = New("X1");
    thing->Store();
    thing->Dispose();
    EXPECT_FALSE(thing->IsPersistent());
    EXPECT_EQ(thing->UpdateCount(), 0);
    EXPECT_EQ(Store()->Find("X1"), nullptr);
    EXPECT_FALSE(Broker()->Contains("TStoredThing", "X1"));
    // mid(3) skips the three hooks of the first store.
    EXPECT_EQ(thing->hooks.mid(3), (QStringList{"BeforeDispose", "AfterDispose"}));
    EXPECT_EQ(connector.ClientCount(), 0);

    thing->Store();
    // Erase removes the record behind the object's back. With caIgnore the dispose then reports
    // false instead of raising, and the object stops being persistent anyway.
    Broker()->Erase("TStoredThing", "X1");
    EXPECT_FALSE(Store()->DisposeObject(thing.Get(), caIgnore));
    EXPECT_FALSE(thing->IsPersistent());
}

// Each error action of a failing store, and the state the object keeps afterwards.
TEST_F(PermaObjectStorageTest, ErrorActionsOfAFailingStore)
{
    struct {
        TPermaErrorAction action;
        // attempts is how many store calls the broker sees. eaRetry with 2 failures makes 3
        // attempts and succeeds; with 100 failures it gives up after 10 and raises.
        int failures;  // how many attempts the storage refuses
        bool raises;
        int attempts;
    } cases[] = {
        {eaError, 1, true, 1},    {eaCancel, 1, false, 1}, {eaRetry, 2, false, 3},
        {eaRetry, 100, true, 10}, {eaRevert, 1, false, 1},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.action));
        // A fresh key per case keeps the objects cached by earlier cases from clashing with this
        // one.
        const QString key = QString::number(++id);
        Thing thing = New(key, "stored");
        thing->Store();
        // Changing the Id before the failing store lets each case check which cache key the object
        // ends under.
        thing->SetId(key + "b");
        thing->Name_->SetValue("edited");
        const State before = StateOf(thing.Get());
        const QString message =
            QString("Errore durante la memorizzazione dell'oggetto TStoredThing('%1b'): \"disk full\"").arg(key);
        int attempts = 0;
        // Throws only for store calls, and only for the first c.failures of them.
        Broker()->BeforeOperation = [&](const QString& operation, TPermaObject*) {
            if (operation == "store" && ++attempts <= c.failures)
                throw EInOutError("disk full");
        };
        int handled = 0;
        // OnError is always offered eaError and the wrapped message; the case's action is the
        // answer.
        thing->OnError = [&](TObject*, TPermaOperationType type, const Exception& e, TPermaErrorAction& action) {
            ++handled;
            EXPECT_EQ(type, otStore);
            EXPECT_EQ(action, eaError);
            EXPECT_EQ(e.Message(), message);
            action = c.action;
        };
        EXPECT_EQ(ErrorOf([&] { thing->Store(); }), c.raises ? "EPermaError: " + message : "no error");
        Broker()->BeforeOperation = {};
        EXPECT_EQ(attempts, c.attempts);
        // OnError runs once per failed attempt: 3 attempts with 2 failures give 2 calls, and 10
        // attempts with 100 failures give 10.
        EXPECT_EQ(handled, std::min(c.attempts, c.failures));
        // A retry that succeeds stores the object under its new Id.
        if (c.action == eaRetry && !c.raises) {
            EXPECT_EQ(thing->PersistentId(), key + "b");
            EXPECT_FALSE(thing->IsChanged());
        } else if (c.action == eaRevert) {
            EXPECT_EQ(thing->Id(), key);
            EXPECT_EQ(thing->Name_->Value(), "stored");
            EXPECT_FALSE(thing->IsChanged());
        } else {
            EXPECT_EQ(StateOf(thing.Get()), before);
            EXPECT_EQ(thing->Id(), key + "b");
            EXPECT_EQ(Store()->Find(key), thing.Get());
            EXPECT_EQ(Store()->Find(key + "b"), nullptr);
        }
    }
}

TEST_F(PermaObjectStorageTest, IgnoringAnErrorRetriesWithTheConflictIgnored)
{
    Thing thing = New("G1");
    thing->Store();
    // With the record erased, the dispose meets an EPermaConflict. Answering eaIgnore retries with
    // the conflict ignored, so OnError runs exactly once and the list ends empty.
    Broker()->Erase("TStoredThing", "G1");
    QList<TPermaErrorAction> answers{eaIgnore};
    thing->OnError = [&](TObject*, TPermaOperationType type, const Exception& e, TPermaErrorAction& action) {
        EXPECT_EQ(type, otDispose);
        EXPECT_STREQ(e.ClassName(), "EPermaConflict");
        action = answers.takeFirst();
    };
    thing->Dispose(caFail);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_FALSE(thing->IsPersistent());
    EXPECT_EQ(Store()->Find("G1"), nullptr);
}

// A failure after the storage took the object (here a hook) restores the state and the cache
// place it had, for a new object as for a stored one, and rolls the transaction back.
TEST_F(PermaObjectStorageTest, FailuresAfterTheStorageStepRestoreStateAndCache)
{
    // AfterStore and AfterDispose run after the broker took the object, so a throw there tests
    // undoing a step that was already done.
    TStoredThing::onHook = [](const QString& hook) {
        if (hook == "AfterStore" || hook == "AfterDispose")
            throw EPermaError("hook failed");
    };
    Thing fresh = New("R1");
    EXPECT_EQ(ErrorOf([&] { fresh->Store(); }), "EPermaError: hook failed");
    EXPECT_FALSE(fresh->IsPersistent());
    EXPECT_TRUE(fresh->IsChanged());
    EXPECT_EQ(Store()->Find("R1"), nullptr);
    // One rollback and no commit: the store's own transaction is undone.
    EXPECT_EQ(connector.StorageRollbacks, 1);
    EXPECT_EQ(connector.StorageCommits, 0);

    TStoredThing::onHook = {};
    fresh->Store();
    EXPECT_EQ(connector.StorageCommits, 1);
    const State stored = StateOf(fresh.Get());
    TStoredThing::onHook = [](const QString& hook) {
        if (hook == "AfterDispose")
            throw EPermaError("hook failed");
    };
    EXPECT_EQ(ErrorOf([&] { fresh->Dispose(); }), "EPermaError: hook failed");
    // The failed dispose leaves the stored state and the cache entry untouched, and no object is
    // left in the transaction.
    EXPECT_EQ(StateOf(fresh.Get()), stored);
    EXPECT_EQ(Store()->Find("R1"), fresh.Get());
    EXPECT_EQ(connector.TransactedObjectCount(), 0);
}

TEST_F(PermaObjectStorageTest, AFailingCommitRestoresTheStateOfTheObjectsOfTheTransaction)
{
    Thing thing = New("T1", "stored");
    thing->Store();
    thing->Name_->SetValue("edited");
    const State before = StateOf(thing.Get());
    // FailCommit makes the connector's commit throw. The edit and change mark survive, and
    // UpdateCount stays at the 1 of the first store.
    connector.FailCommit = true;
    EXPECT_EQ(ErrorOf([&] { thing->Store(); }), "EPermaError: commit failed");
    connector.FailCommit = false;
    EXPECT_EQ(StateOf(thing.Get()), before);
    EXPECT_EQ(thing->UpdateCount(), 1);

    // Inside an outer transaction the object waits for the outer commit.
    connector.StartTransaction();
    thing->Store();
    // The object stays in the outer transaction until it ends. The rollback then restores the
    // state from before this store.
    EXPECT_EQ(connector.TransactedObjectCount(), 1);
    connector.RollbackTransaction();
    EXPECT_EQ(StateOf(thing.Get()), before);
}

TEST_F(PermaObjectStorageTest, RefreshReloadsOrTurnsAVanishedObjectIntoANewOne)
{
    Thing thing = New("S1", "stored");
    thing->Store();
    thing->Name_->SetValue("edited");
    thing->Refresh();
    EXPECT_EQ(thing->Name_->Value(), "stored");
    EXPECT_FALSE(thing->IsChanged());
    EXPECT_EQ(thing->hooks.mid(3), (QStringList{"BeforeRefresh", "AfterRefresh"}));

    thing->SetId("S2");
    thing->Refresh();
    EXPECT_EQ(thing->Id(), "S1") << "a refresh puts the Id back";

    // With the record erased, a refresh finds nothing. The object becomes a new one, its
    // attributes reset (Age back to 0), and it leaves the cache.
    Broker()->Erase("TStoredThing", "S1");
    thing->Age_->SetValue(7);
    thing->Refresh();
    EXPECT_FALSE(thing->IsPersistent());
    EXPECT_EQ(thing->Age_->Value(), 0);
    EXPECT_EQ(Store()->Find("S1"), nullptr);
}

TEST_F(PermaObjectStorageTest, RefreshErrorsGoThroughTheErrorActions)
{
    Thing thing = New("E1", "stored");
    thing->Store();
    int failures = 0;
    // failures-- > 0 throws while failures is positive and still decrements it. So failures = 2
    // throws twice, the third call succeeds, and failures ends at -1.
    Broker()->BeforeOperation = [&](const QString&, TPermaObject*) {
        if (failures-- > 0)
            throw EPermaError("busy");
    };
    TPermaErrorAction answer = eaRetry;
    thing->OnError = [&](TObject*, TPermaOperationType, const Exception&, TPermaErrorAction& action) {
        action = answer;
    };
    failures = 2;
    thing->Refresh();
    EXPECT_EQ(failures, -1);
    // eaIgnore and eaCancel both swallow the refresh error.
    for (TPermaErrorAction quiet : {eaIgnore, eaCancel}) {
        answer = quiet;
        failures = 1;
        EXPECT_EQ(ErrorOf([&] { thing->Refresh(); }), "no error");
    }
    answer = eaRetry;
    // With endless failures the retry gives up after 10 attempts, leaving 1000 - 10. The error is
    // raised and the object stays persistent.
    failures = 1000;
    EXPECT_EQ(ErrorOf([&] { thing->Refresh(); }), "EPermaError: busy");
    EXPECT_EQ(failures, 1000 - 10);
    EXPECT_TRUE(thing->IsPersistent());
}

TEST_F(PermaObjectStorageTest, RefreshAllReportsProgressAndStopsWhenAsked)
{
    std::vector<Thing> things;
    for (const char* id : {"A", "B", "C", "D"}) {
        things.push_back(New(id, "stored"));
        things.back()->Store();
        things.back()->Name_->SetValue("edited");
    }
    // C vanished, so its refresh turns it into a new object, yet it still counts as one step of
    // four.
    Broker()->Erase("TStoredThing", "C");
    QList<int> progress;
    // Progress is reported once per cached object, as a percentage: four objects give 25, 50, 75
    // and 100.
    PermaObjectInfo(&TStoredThing::staticMetaObject).RefreshAll(&connector, [&](TObject* sender, int p, bool&) {
        EXPECT_EQ(sender, Store());
        progress << p;
    });
    EXPECT_EQ(progress, (QList<int>{25, 50, 75, 100}));
    EXPECT_EQ(things[3]->Name_->Value(), "stored");
    EXPECT_FALSE(things[2]->IsPersistent());

    // C is no longer persistent, so three objects are cached: A, B and D.
    things[0]->Name_->SetValue("edited");
    things[1]->Name_->SetValue("edited");
    progress.clear();
    // Setting go to false after the first report stops the run. With 1 of 3 objects done, 33 is
    // reported; A is refreshed and B keeps its edit.
    PermaObjectInfo(&TStoredThing::staticMetaObject).RefreshAll(&connector, [&](TObject*, int p, bool& go) {
        progress << p;
        go = false;
    });
    EXPECT_EQ(progress, QList<int>{33});
    EXPECT_EQ(things[0]->Name_->Value(), "stored");
    EXPECT_EQ(things[1]->Name_->Value(), "edited");
}

TEST_F(PermaObjectStorageTest, StoreOperationsWrapForeignErrorsAndNeedABroker)
{
    Thing thing = New("W1");
    // A foreign exception from the broker is wrapped in an EPermaError that names the operation
    // and the object, and InUpdate is cleared afterwards.
    Broker()->BeforeOperation = [](const QString&, TPermaObject*) { throw EConvertError("bad"); };
    EXPECT_EQ(ErrorOf([&] { Store()->RetrieveObject("W1", thing.Get(), nullptr); }),
              "EPermaError: Errore nel recupero dell'oggetto TStoredThing('W1'): \"bad\"");
    EXPECT_EQ(ErrorOf([&] { thing->Store(); }),
              "EPermaError: Errore durante la memorizzazione dell'oggetto TStoredThing('W1'): \"bad\"");
    EXPECT_FALSE(thing->InUpdate());
    // EAbort passes through unwrapped.
    Broker()->BeforeOperation = [](const QString&, TPermaObject*) { Abort(); };
    EXPECT_EQ(ErrorOf([&] { thing->Store(); }), "EAbort: Operation aborted");
    Broker()->BeforeOperation = {};

    // A store made on its own has no broker and no connector: it refuses to store, and its
    // DisplayName is empty.
    TPermaObjectStore orphan;
    orphan.SetObjectClass(&TStoredThing::staticMetaObject);
    EXPECT_EQ(ErrorOf([&] { orphan.StoreObject(thing.Get(), caFail); }), "EPermaError: Broker non assegnato");
    EXPECT_EQ(orphan.DisplayName(), "");
    connector.SetName("Main");
    // DisplayName joins the connector's name and the class name.
    EXPECT_EQ(Store()->DisplayName(), "MainTStoredThing");

    // Objects of a class that is not stored never reach the broker.
    TPermaObjectStore* embedded = connector.EnsureObjectStore(&TPermaObject::staticMetaObject);
    auto plain = NewPermaObject<TPermaObject>(&connector);
    plain->SetId("P");
    // For such objects RetrieveObject answers false and StoreObject leaves the object not
    // persistent.
    EXPECT_FALSE(embedded->RetrieveObject("P", plain.Get(), nullptr));
    embedded->StoreObject(plain.Get(), caFail);
    EXPECT_FALSE(plain->IsPersistent());
    EXPECT_EQ(Broker()->StoreCount, 0);
}

TEST_F(PermaObjectStorageTest, ObjectsOfADestroyedConnectorAreAbandoned)
{
    // A second connector, destroyed in the middle of the test, so that the objects it made become
    // abandoned.
    auto other = std::make_unique<TPermaTestConnector>();
    Thing cached = NewPermaObject<TStoredThing>(other.get());
    cached->SetId("K1");
    cached->Store();
    // K2 exists only as an object made on demand, never stored.
    Thing created(static_cast<TStoredThing*>(
        PermaObjectInfo(&TStoredThing::staticMetaObject).Retrieve("K2", true, false, other.get(), nullptr)));
    // The only object of its store: a store that is no client of the connector.
    TPermaHolder<TTestPerson> alone(static_cast<TTestPerson*>(
        PermaObjectInfo(&TTestPerson::staticMetaObject).Retrieve("K3", true, false, other.get(), nullptr)));
    // Destroying the connector marks each of its three objects abandoned: the stored one, the
    // created one and the lone one.
    other.reset();
    EXPECT_TRUE(alone->IsAbandoned());
    for (TStoredThing* thing : {cached.Get(), created.Get()}) {
        EXPECT_TRUE(thing->IsAbandoned());
        thing->hooks.clear();
        // Unchanged, there is nothing to store; changed, storing it would lose the change.
        if (thing->IsPersistent())
            thing->Store();
        thing->Name_->SetValue("edited");
        EXPECT_EQ(ErrorOf([&] { thing->Store(); }),
                  QStringLiteral("EPermaError: Impossibile memorizzare l'oggetto TStoredThing('%1'): connettore "
                                 "non assegnato")
                      .arg(thing->Id()));
        EXPECT_TRUE(thing->IsChanged());
        // Dispose and Refresh of an abandoned object run no hook.
        thing->Dispose();
        thing->Refresh();
        EXPECT_TRUE(thing->hooks.isEmpty());
    }
}

// An object whose connector is set to another one or to none leaves the old connector's store,
// so neither order of destruction finds a freed object in a cache.
TEST_F(PermaObjectStorageTest, AnObjectThatLeavesItsConnectorLeavesItsStore)
{
    for (const bool objectsFirst : {true, false}) {
        SCOPED_TRACE(objectsFirst ? "objects freed first" : "connector freed first");
        auto other = std::make_unique<TPermaTestConnector>();
        Thing cached = NewPermaObject<TStoredThing>(other.get());
        cached->SetId("K1");
        cached->Store();
        Thing created(static_cast<TStoredThing*>(
            PermaObjectInfo(&TStoredThing::staticMetaObject).Retrieve("K2", true, false, other.get(), nullptr)));
        Thing moved = NewPermaObject<TStoredThing>(other.get());
        moved->SetId("K3");
        moved->Store();
        TPermaObjectStore* store = other->EnsureObjectStore(&TStoredThing::staticMetaObject);
        // The count covers K1 and K3, which are stored; K2 is found only among the created
        // objects.
        EXPECT_EQ(store->Count(), 2);
        EXPECT_EQ(store->FindCreated("K2"), created.Get());

        // Setting a connector takes the object out of the old store, whether the new one is null
        // or another connector, and moved joins the fixture connector's store.
        cached->SetConnector(nullptr);
        created->SetConnector(nullptr);
        moved->SetConnector(&connector);
        EXPECT_EQ(store->Count(), 0);
        EXPECT_EQ(store->FindCreated("K2"), nullptr);
        // The emptied store is no longer a client of other.
        EXPECT_EQ(other->ClientCount(), 0);
        EXPECT_EQ(moved->GetObjectStore(), Store());
        if (objectsFirst) {
            cached.Reset();
            created.Reset();
            other.reset();
        } else {
            other.reset();
            cached.Reset();
            created.Reset();
        }
    }
}

#include "PermaObjectStorageTest.moc"
