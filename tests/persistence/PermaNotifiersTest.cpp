/*
 * Tests for the notifier list that relays object notifications to notifiers. They check the order
 * in which each notifier's generic hook, assignable events and overridable methods are called, the
 * filtering by class and owned objects, and changes to the list while a notification runs. They
 * also cover nested disabling, extraction without freeing, a list that refuses notifiers and an
 * out-of-range index. The fixture registers the test model and supplies a connector for creating
 * test persons.
 */
#include "PermaNotifiers.h"

#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace permatest;

namespace {

class PermaNotifiersTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterPermaTestModel(); }

    TPermaTestConnector connector;
};

// Records what it hears, with its hooks after its events.
class TRecordingNotifier : public TPermaObjectNotifier {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaObjectNotifier::TPermaObjectNotifier;
    // Each hook or event that fires appends its name here, in call order.
    QStringList heard;

protected:
    void ObjectChanged(TPermaObject*) override { heard << "ObjectChanged"; }
    void ObjectCreated(TPermaObject*) override { heard << "ObjectCreated"; }
    void ObjectDisposed(TPermaObject*) override { heard << "ObjectDisposed"; }
    void ObjectRefreshed(TPermaObject*) override { heard << "ObjectRefreshed"; }
    void ObjectRetrieved(TPermaObject*) override { heard << "ObjectRetrieved"; }
    void ObjectStored(TPermaObject*) override { heard << "ObjectStored"; }
};

}  // namespace

// For each notification, OnNotify runs first with the notification's number. For onStored, the
// assigned OnObjectStored event runs before the overridden ObjectStored method. Passing the list
// to the constructor adds the notifier to it and makes the list its owner.
TEST_F(PermaNotifiersTest, EachNotificationReachesItsEventThenItsHook)
{
    TPermaObjectNotifiers list;
    auto* notifier = new TRecordingNotifier(nullptr, false, &list);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(notifier->Owner(), &list);
    notifier->OnNotify = [&](TPermaObject*, TPermaObjectNotification n) {
        notifier->heard << "Notify " + QString::number(n);
    };
    notifier->OnObjectStored = [&](TPermaObject*) { notifier->heard << "OnObjectStored"; };
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    const TPermaObjectNotification all[] = {onChanged, onCreated, onDisposed, onRefreshed, onRetrieved, onStored};
    for (TPermaObjectNotification n : all)
        list.Notify(person.Get(), n);
    EXPECT_EQ(notifier->heard, QStringList({"Notify 0", "ObjectChanged", "Notify 1", "ObjectCreated", "Notify 2",
                                            "ObjectDisposed", "Notify 3", "ObjectRefreshed", "Notify 4",
                                            "ObjectRetrieved", "Notify 5", "OnObjectStored", "ObjectStored"}));
}

// Objects report to the process-wide list: creation and changes.
TEST_F(PermaNotifiersTest, OwnedObjectsOnlyWithIncludeOwned)
{
    // A notifier built without a list joins the process-wide list. The second argument filters by
    // class, and the third says whether owned objects are reported.
    TRecordingNotifier freeOnly(nullptr, false);
    TRecordingNotifier withOwned(&TTestPerson::staticMetaObject, true);
    TRecordingNotifier employeesOnly(&TTestEmployee::staticMetaObject, true);
    EXPECT_EQ(freeOnly.Owner(), PermaObjectNotifiers());

    TPermaHolder<TTestPerson> owner = NewPermaObject<TTestPerson>(&connector);
    TPermaHolder<TTestPerson> part = NewPermaObject<TTestPerson>(&connector);
    part->SetOwnerLink(owner.Get(), nullptr);
    // Clears what the creation of both persons delivered.
    freeOnly.heard.clear();
    withOwned.heard.clear();
    part->Age_->SetValue(1);  // the part and then its owner change
    EXPECT_EQ(freeOnly.heard, QStringList({"ObjectChanged"}));
    // The part's change reaches only the notifier that includes owned objects. The owner's change
    // reaches both. No TTestEmployee changed, so the employee notifier hears nothing.
    EXPECT_EQ(withOwned.heard, QStringList({"ObjectChanged", "ObjectChanged"}));
    EXPECT_TRUE(employeesOnly.heard.isEmpty());
}

// During delivery, the first notifier frees itself, removes a later one and adds a new one. The
// removed notifier is skipped, and the added one is not reached in the same pass. The emptied
// slots are compacted after the pass, so the next pass reaches last and then added.
TEST_F(PermaNotifiersTest, NotifiersMayGoWhileBeingNotified)
{
    TPermaObjectNotifiers list;
    QStringList heard;
    auto* selfFreeing = new TPermaObjectNotifier(nullptr, false, &list);
    auto* removed = new TPermaObjectNotifier(nullptr, false, &list);
    auto* last = new TPermaObjectNotifier(nullptr, false, &list);
    TPermaObjectNotifier* added = nullptr;
    selfFreeing->OnObjectChanged = [&](TPermaObject*) {
        heard << "first";
        delete selfFreeing;
        list.Remove(removed);
        added = new TPermaObjectNotifier(nullptr, false, &list);
        added->OnObjectChanged = [&](TPermaObject*) { heard << "added"; };
    };
    removed->OnObjectChanged = [&](TPermaObject*) { heard << "removed"; };
    last->OnObjectChanged = [&](TPermaObject*) { heard << "last"; };

    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    list.Notify(person.Get(), onChanged);
    EXPECT_EQ(heard, QStringList({"first", "last"}));
    EXPECT_EQ(list.Count(), 2);  // the empty entries went when the notification ended
    EXPECT_EQ(list.Items(0), last);
    heard.clear();
    list.Notify(person.Get(), onChanged);
    EXPECT_EQ(heard, QStringList({"last", "added"}));
}

TEST_F(PermaNotifiersTest, DisabledListsAndNotifiersDeliverNothing)
{
    TPermaObjectNotifiers list(&TTestPerson::staticMetaObject);
    int count = 0;
    auto* notifier = new TPermaObjectNotifier(nullptr, false, &list);
    notifier->OnObjectChanged = [&](TPermaObject*) { ++count; };
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);

    list.Disable();
    list.Notify(person.Get(), onChanged);
    list.Enable();
    // Enable and Disable calls are counted, and an Enable beyond the number of Disables leaves the
    // list enabled.
    list.Enable();  // one more than disabled: stays enabled
    EXPECT_FALSE(list.Disabled());
    notifier->Disable();
    list.Notify(person.Get(), onChanged);
    notifier->Enable();
    EXPECT_EQ(count, 0);
    list.Notify(person.Get(), onChanged);
    EXPECT_EQ(count, 1);

    // Extract takes the notifier out without freeing it, so the test deletes it afterwards. Remove
    // on a notifier not in the list returns -1.
    list.Extract(notifier);  // out of the list, not freed
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Remove(notifier), -1);
    delete notifier;
}

// A list that refuses every notifier.
class TRefusingNotifiers : public TPermaObjectNotifiers {
protected:
    // Refusing in AcceptItem keeps any notifier out of the list.
    bool AcceptItem(TPermaObjectNotifier*) override { return false; }
};

// A refused notifier holds nothing of the list, so it may outlive it.
TEST_F(PermaNotifiersTest, ARefusedNotifierOutlivesTheList)
{
    auto list = std::make_unique<TRefusingNotifiers>();
    // A refused notifier does not get the list as its owner.
    TPermaObjectNotifier refused(nullptr, false, list.get());
    EXPECT_EQ(list->Count(), 0);
    EXPECT_NE(refused.Owner(), list.get());
    list.reset();
}

#include "PermaNotifiersTest.moc"

TEST_F(PermaNotifiersTest, AnIndexOutsideTheListNamesTheIndex)
{
    TPermaObjectNotifiers list;
    // The message carries the offending index.
    EXPECT_EQ(corvix::test::ErrorOf([&] { list.Items(3); }), "EListError: List index out of bounds (3)");
}
