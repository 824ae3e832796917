/*
 * Tests TPermaCache, a red-black tree of persistent objects ordered by PersistentId, together with
 * its in-order enumerator and the object stores that sit on it and register with a connector. The
 * fixture hands out keyed TTestPerson objects and keeps them alive in objects_. The static
 * checkers walk the tree from Root down to the shared Leaf sentinel to confirm the red-black rules
 * and the parent links. They also confirm that Items(i) agrees with the in-order position. The
 * last test drives TPermaObjectStores lookup by class on its own.
 */
#include "PermaCache.h"

#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

class PermaCacheTest : public ::testing::Test {
protected:
    // The persistent test model is registered before each test so that Keyed can create
    // TTestPerson objects.
    void SetUp() override { RegisterPermaTestModel(); }

    // A person standing under the key (its PersistentId).
    TTestPerson* Keyed(const QString& key)
    {
        // objects_ holds a count on each person for the whole test, so the raw pointers handed to
        // the cache stay valid.
        objects_.push_back(NewPermaObject<TTestPerson>(&connector_));
        objects_.back()->SetPersistentId(key);
        return objects_.back().Get();
    }

    // The keys in enumeration order.
    static QStringList Keys(const TPermaCache& cache)
    {
        QStringList keys;
        // The enumerator walks in order, so on a valid tree the list comes out sorted by key;
        // node->Item is the cached object.
        TPermaCacheEnumerator enumerator(&cache);
        while (TPermaCacheNode* node = enumerator.Next())
            keys << node->Item->PersistentId();
        return keys;
    }

    // The black height of the subtree, or -1 when a red node has a red child, the black heights
    // of two paths differ or a parent link is wrong.
    static int BlackHeight(const TPermaCache& cache, TPermaCacheNode* node)
    {
        // The sentinel leaf counts as one black node, so an empty subtree has height 1 and a lone
        // black node over two leaves has height 2.
        if (node == cache.Leaf())
            return 1;
        // Each child's back link and the red-red rule are checked before recursing; the shared
        // leaf is exempt from the parent check.
        for (TPermaCacheNode* child : {node->Left, node->Right}) {
            if (child != cache.Leaf() && child->Parent != node)
                return -1;
            if (node->Color == ncRed && child->Color == ncRed)
                return -1;
        }
        const int left = BlackHeight(cache, node->Left);
        const int right = BlackHeight(cache, node->Right);
        // Testing only left < 0 is enough: a -1 on the right alone differs from any non-negative
        // left and fails left != right.
        if (left < 0 || left != right)
            return -1;
        // Red nodes add nothing. For example, a black node with two red children over leaves gets
        // 1 from each child and returns 2.
        return left + (node->Color == ncBlack ? 1 : 0);
    }

    static bool IsValid(const TPermaCache& cache)
    {
        // A red-black tree also needs a black root; any positive height means no check below
        // failed.
        return cache.Root()->Color == ncBlack && BlackHeight(cache, cache.Root()) > 0;
    }

    // Items(index) gives the objects in key order.
    static bool IndexesFollowKeys(const TPermaCache& cache)
    {
        // Checks position-indexed access against enumeration order, so Items(0) must be the
        // smallest key and Items(Count-1) the largest.
        const QStringList keys = Keys(cache);
        for (int i = 0; i < keys.size(); ++i)
            if (cache.Items(i)->PersistentId() != keys[i])
                return false;
        return true;
    }

    TPermaTestConnector connector_;
    // Keeps each keyed person alive for the test's lifetime, since the cache only receives raw
    // pointers.
    std::vector<TPermaHolder<TTestPerson>> objects_;
};

}  // namespace

TEST_F(PermaCacheTest, StaysABalancedTreeThroughAThousandAddsAndRandomRemovals)
{
    TPermaCache cache;
    std::vector<TTestPerson*> added;
    for (int i = 0; i < 1000; ++i) {
        // Keys are zero-padded to four digits (7 becomes "0007"), so string order equals numeric
        // order and every insert lands at the right end of the tree.
        added.push_back(Keyed(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(cache.Add(added.back()));
    }
    ASSERT_TRUE(IsValid(cache));
    EXPECT_EQ(cache.Count(), 1000);
    const QStringList keys = Keys(cache);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.size(), 1000);
    EXPECT_TRUE(IndexesFollowKeys(cache));

    // A fixed seed keeps the removal order reproducible from run to run.
    std::shuffle(added.begin(), added.end(), std::mt19937(7));
    for (size_t i = 0; i < added.size(); ++i) {
        cache.Remove(added[i]);
        ASSERT_EQ(cache.Find(added[i]->PersistentId()), nullptr);
        ASSERT_EQ(cache.Count(), int(added.size() - i - 1));
        // A full validation every 50 removals, starting with the first, keeps the test quick while
        // still catching a tree broken partway through.
        if (i % 50 == 0) {
            ASSERT_TRUE(IsValid(cache)) << i;
            ASSERT_TRUE(IndexesFollowKeys(cache)) << i;
        }
    }
    // After all 1000 removals the root must be the sentinel leaf again.
    EXPECT_EQ(cache.Root(), cache.Leaf());
}

TEST_F(PermaCacheTest, KeysCompareOrdinallyAndOneKeyHoldsOneInstance)
{
    TPermaCache cache;
    TTestPerson* lower = Keyed("a");
    TTestPerson* upperB = Keyed("B");
    TTestPerson* upperA = Keyed("A");
    for (TTestPerson* object : {lower, upperB, upperA})
        cache.Add(object);
    // Keys compare by code unit, so both uppercase keys sort before "a".
    EXPECT_EQ(Keys(cache), (QStringList{"A", "B", "a"}));
    EXPECT_EQ(cache.Find("a"), lower);
    EXPECT_EQ(cache.Find("A"), upperA);
    // Index 1 is the middle key, which is "B".
    EXPECT_EQ(cache.Items(1), upperB);

    TTestPerson* twin = Keyed("B");
    // A different instance under a key that is already taken is refused, while re-adding the
    // cached instance succeeds without growing Count.
    EXPECT_FALSE(cache.Add(twin));
    EXPECT_TRUE(cache.Add(upperB)) << "the same instance again is no conflict";
    EXPECT_EQ(cache.Count(), 3);
    // The twin is not the instance cached under "B", so removing it leaves upperB in place and
    // Count at 3.
    cache.Remove(twin);
    EXPECT_EQ(cache.Find("B"), upperB);
    EXPECT_EQ(cache.Count(), 3);

    // Valid indexes run from 0 to Count-1, so 3 is one past the end.
    EXPECT_EQ(ErrorOf([&] { cache.Items(3); }), "EPermaError: Indice fuori dai limiti (3)");
    QStringList visited;
    cache.ForEach([&](TPermaObject* object) { visited << object->PersistentId(); });
    // An empty callback is accepted and visits nothing.
    cache.ForEach({});
    EXPECT_EQ(visited, Keys(cache));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Find("a"), nullptr);
}

// A lookup answers what the tree holds through removals and a change of key (an object taken out
// under its old key and cached again under its new one).
TEST_F(PermaCacheTest, LookupsFollowTheTreeThroughRemovalsAndNewKeys)
{
    TPermaCache cache;
    std::vector<TTestPerson*> added;
    for (int i = 0; i < 200; ++i) {
        added.push_back(Keyed(QStringLiteral("K%1").arg(i)));
        cache.Add(added.back());
    }
    // Removes K0, K3, K6 and so on, every third key starting at 0.
    for (int i = 0; i < 200; i += 3)
        cache.Remove(added[i]);
    // Each i with i % 3 == 1 is rekeyed. It is taken out under its old key first, because its
    // place in the tree depends on the key it had when added.
    for (int i = 1; i < 200; i += 3) {
        const QString old = added[i]->PersistentId();
        cache.Remove(added[i]);
        added[i]->SetPersistentId(QStringLiteral("R%1").arg(i));
        ASSERT_TRUE(cache.Add(added[i]));
        ASSERT_EQ(cache.Find(old), nullptr);
    }
    // Every position must be findable by its own key, which checks Find and Items against each
    // other after the mixed updates.
    for (int i = 0; i < cache.Count(); ++i)
        ASSERT_EQ(cache.Find(cache.Items(i)->PersistentId()), cache.Items(i)) << i;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(cache.Find(added[i]->PersistentId()), i % 3 == 0 ? nullptr : added[i]) << i;
    ASSERT_TRUE(IsValid(cache));
}

TEST_F(PermaCacheTest, EnumeratorWalksInKeyOrderAndStaysAtTheEnd)
{
    TPermaCache cache;
    // An enumerator over an empty cache has nothing from the start, and Next gives null.
    TPermaCacheEnumerator empty(&cache);
    EXPECT_FALSE(empty.HasNext());
    EXPECT_EQ(empty.Next(), nullptr);

    for (const char* key : {"m", "c", "x"})
        cache.Add(Keyed(key));
    TPermaCacheEnumerator enumerator(&cache);
    QStringList keys;
    while (enumerator.HasNext())
        keys << enumerator.Next()->Item->PersistentId();
    EXPECT_EQ(keys, (QStringList{"c", "m", "x"}));
    // Past the end, Next keeps returning null rather than wrapping around.
    EXPECT_EQ(enumerator.Next(), nullptr);
    EXPECT_EQ(enumerator.Next(), nullptr);
    EXPECT_FALSE(enumerator.HasNext());
    // Reset restarts the walk at the smallest key.
    enumerator.Reset();
    EXPECT_EQ(enumerator.Next()->Item->PersistentId(), "c");
}

TEST_F(PermaCacheTest, StoresRegisterWithTheirConnectorWhileTheyHoldObjects)
{
    // EnsureObjectStore creates one store per class and returns that same store on later calls; no
    // store exists yet for TTestEmployee.
    TPermaObjectStore* store = connector_.EnsureObjectStore(&TTestPerson::staticMetaObject);
    EXPECT_EQ(connector_.EnsureObjectStore(&TTestPerson::staticMetaObject), store);
    EXPECT_EQ(connector_.ObjectStores()->FindObjectStore(&TTestEmployee::staticMetaObject), nullptr);
    TTestPerson* first = Keyed("1");
    TTestPerson* second = Keyed("2");
    store->AddToCache(first);
    store->AddToCache(second);
    // Holding objects makes the store one of the connector's clients, registered once however many
    // objects it holds.
    EXPECT_EQ(connector_.ClientCount(), 1);
    EXPECT_EQ(connector_.GetClient(0), store);
    EXPECT_EQ(store->Items(1), second);
    store->RemoveFromCache(first);
    // One object remains, so the store stays registered.
    EXPECT_EQ(connector_.ClientCount(), 1);
    // ObjectDestroyed drops the last object, and the emptied store is no longer a client.
    store->ObjectDestroyed(second);
    EXPECT_EQ(connector_.ClientCount(), 0);
    EXPECT_EQ(store->Count(), 0);
}

// Finding a store by class follows the list: the first store of a class answers, and a store
// added, given another class or deleted is seen at the next search.
TEST(PermaObjectStoresTest, FindingByClassFollowsTheList)
{
    TPermaObjectStores stores;
    const TPermaObjectClass person = &TTestPerson::staticMetaObject;
    const TPermaObjectClass employee = &TTestEmployee::staticMetaObject;
    EXPECT_EQ(stores.FindObjectStore(person), nullptr);
    TPermaObjectStore* first = stores.AddObjectStore();
    first->SetObjectClass(person);
    EXPECT_EQ(stores.FindObjectStore(person), first);
    TPermaObjectStore* second = stores.AddObjectStore();
    second->SetObjectClass(person);
    // A second store of the same class does not displace the first, because the search answers
    // with the earliest match in the list.
    EXPECT_EQ(stores.FindObjectStore(person), first);
    EXPECT_EQ(stores.FindObjectStore(employee), nullptr);
    first->SetObjectClass(employee);
    EXPECT_EQ(stores.FindObjectStore(person), second);
    EXPECT_EQ(stores.FindObjectStore(employee), first);
    // Deleting index 0 removes first, so no store of the employee class remains.
    stores.Delete(0);
    EXPECT_EQ(stores.FindObjectStore(employee), nullptr);
    EXPECT_EQ(stores.FindObjectStore(person), second);
}
