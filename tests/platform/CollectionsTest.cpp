/*
 * Tests of the pointer list TList, the owning TObjectList and the item collection TCollection.
 * LoggingList and LoggingCollection override the notification and update hooks and record each
 * call, so a test can compare the exact order of callbacks. Tracked and TNamedItem count their own
 * destructions, which shows which container frees what. TNamedItem's Assign copies the name with
 * an apostrophe appended, so items recreated by a collection Assign can be told apart from their
 * source. AddNamed and Names hide the casts from TCollectionItem back to TNamedItem.
 */
#include "Collections.h"
#include "Exceptions.h"
#include "Lists.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Records every notification as "<value><a|x|d>".
class LoggingList : public TList {
public:
    // Clearing here sends the remaining items' notifications to this override while log still
    // exists. Once the base destructor runs, virtual calls no longer reach it.
    ~LoggingList() override { Clear(); }
    QStringList log;

protected:
    // The codes are looked up by the notification's integer value, so their order must match the
    // enum. The dereference relies on null items never being notified, as the first list test
    // checks.
    void Notify(void* item, TListNotification action) override
    {
        static const char* codes[] = {"a", "x", "d"};
        log << QString::number(*static_cast<int*>(item)) + QLatin1String(codes[int(action)]);
    }
};

// The sign of a plain subtraction is enough for the small values used here.
int CompareInts(void* a, void* b)
{
    return *static_cast<int*>(a) - *static_cast<int*>(b);
}

// A null slot reads as 0, so lists that hold nulls after Add(nullptr) or SetCount can still be
// compared.
QList<int> Values(const TList& list)
{
    QList<int> values;
    for (int i = 0; i < list.Count(); ++i)
        values << (list.Items(i) ? *static_cast<int*>(list.Items(i)) : 0);
    return values;
}

// Counts its own destructions.
class Tracked : public TObject {
public:
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }

private:
    int* deaths_;
};

class TNamedItem : public TCollectionItem {
    Q_GADGET
    CORVIX_CLASS
public:
    ~TNamedItem() override { ++deaths; }
    QString name;
    // Static, so it counts across every collection; the test that checks it resets it first.
    static inline int deaths = 0;
    // Any source that is not a TNamedItem goes to the base class.
    void Assign(const TPersistent* source) override
    {
        if (auto* other = dynamic_cast<const TNamedItem*>(source))
            name = other->name + QLatin1String("'");
        else
            TCollectionItem::Assign(source);
    }

protected:
    QString GetDisplayName() const override { return name; }
    // The name is stored before the base runs, so the update it triggers already logs the new
    // name, as "update:A" shows.
    void DoSetDisplayName(const QString& value) override
    {
        name = value;
        TCollectionItem::DoSetDisplayName(value);
    }
};

class TOtherItem : public TCollectionItem {
    Q_GADGET
    CORVIX_CLASS
};

// A collection that logs its notifications and updates.
class LoggingCollection : public TCollection {
public:
    LoggingCollection() : TCollection(CollectionItemClass<TNamedItem>()) {}
    ~LoggingCollection() override { Clear(); }
    QStringList log;

protected:
    void Update(TCollectionItem* item) override
    {
        // A null item stands for a change to the whole collection and is logged as "all".
        log << QStringLiteral("update:") + (item ? item->DisplayName() : QStringLiteral("all"));
    }
    void Notify(TCollectionItem* item, TCollectionNotification action) override
    {
        static const char* codes[] = {"added", "extracting", "deleting"};
        log << QLatin1String(codes[int(action)]) + QLatin1Char(':') + item->DisplayName();
    }
};

TNamedItem* AddNamed(TCollection& c, const QString& name)
{
    // Add creates an item of the collection's item class, so this cast is only valid for
    // TNamedItem collections.
    auto* item = static_cast<TNamedItem*>(c.Add());
    item->name = name;
    return item;
}

QStringList Names(const TCollection& c)
{
    QStringList names;
    for (int i = 0; i < c.Count(); ++i)
        names << c.Items(i)->DisplayName();
    return names;
}

}  // namespace

// The log stays silent for the null item on Add and again when SetItems replaces it. When SetItems
// replaces a filled slot, the old item is deleted ("2d") before the new one is added ("1a"). After
// the extract the list is {2, null, 3}, so Remove reports index 2 the first time and -1 once the
// item is gone.
TEST(ListTest, EditingNotifiesNonNullItems)
{
    int v[] = {0, 1, 2, 3, 4};
    LoggingList list;
    EXPECT_EQ(list.Add(&v[1]), 0);
    list.Add(nullptr);
    list.Insert(0, &v[2]);
    list.Insert(3, &v[3]);
    EXPECT_EQ(Values(list), (QList<int>{2, 1, 0, 3}));
    EXPECT_EQ(list.Extract(&v[1]), &v[1]);
    EXPECT_EQ(list.Extract(&v[4]), nullptr);
    EXPECT_EQ(list.Remove(&v[3]), 2);
    EXPECT_EQ(list.Remove(&v[3]), -1);
    list.SetItems(1, &v[4]);  // replaces the null item
    list.SetItems(0, &v[1]);
    EXPECT_EQ(list.log, (QStringList{"1a", "2a", "3a", "1x", "3d", "4a", "2d", "1a"}));
    list.log.clear();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.log, (QStringList{"4d", "1d"}));
}

// On an empty list, First reports index 0 and Last reports Count() - 1, which is -1. With one
// item, Insert at 2 fails because Insert accepts at most Count(). Move to 1 fails as well.
// Capacity 0 is refused because it is below the count.
TEST(ListTest, IndexErrorsNameTheIndex)
{
    int v = 7;
    TList list;
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const EListError& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(message([&] { list.First(); }), "List index out of bounds (0)");
    EXPECT_EQ(message([&] { list.Last(); }), "List index out of bounds (-1)");
    list.Add(&v);
    EXPECT_EQ(message([&] { list.Items(1); }), "List index out of bounds (1)");
    EXPECT_EQ(message([&] { list.Insert(2, &v); }), "List index out of bounds (2)");
    EXPECT_EQ(message([&] { list.Delete(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(message([&] { list.Exchange(0, 3); }), "List index out of bounds (3)");
    EXPECT_EQ(message([&] { list.Move(0, 1); }), "List index out of bounds (1)");
    EXPECT_EQ(message([&] { list.SetCount(-2); }), "List count out of bounds (-2)");
    EXPECT_EQ(message([&] { list.SetCapacity(0); }), "List capacity out of bounds (0)");
    EXPECT_EQ(list.First(), &v);
    EXPECT_EQ(list.Last(), &v);
}

// Move(0, 3) takes out the 5 and puts it last. SetCount(6) appends two nulls, and SetItems makes a
// third; Pack removes all three, leaving {1, 5, 9}.
TEST(ListTest, OrderingSortAndPack)
{
    int v[] = {5, 3, 9, 1};
    TList list;
    for (int& x : v)
        list.Add(&x);
    list.Move(0, 3);
    EXPECT_EQ(Values(list), (QList<int>{3, 9, 1, 5}));
    list.Exchange(0, 2);
    EXPECT_EQ(Values(list), (QList<int>{1, 9, 3, 5}));
    list.Sort(CompareInts);
    EXPECT_EQ(Values(list), (QList<int>{1, 3, 5, 9}));
    list.SetCount(6);
    list.SetItems(1, nullptr);
    EXPECT_EQ(list.Count(), 6);
    list.Pack();
    EXPECT_EQ(Values(list), (QList<int>{1, 5, 9}));
    list.SetCapacity(20);
    EXPECT_GE(list.Capacity(), 20);
    EXPECT_EQ(list.IndexOf(&v[2]), 2);
}

// Delete and SetItems free the object they displace, so deaths goes from 1 to 2. Leaving the scope
// frees the remaining two, giving 4. Extract hands kept back unfreed, and a list built with false
// frees nothing on Clear.
TEST(ObjectListTest, FreesOwnedObjectsButNotExtractedOnes)
{
    int deaths = 0;
    Tracked* kept = new Tracked(&deaths);
    {
        TObjectList list;
        list.Add(new Tracked(&deaths));
        list.Add(new Tracked(&deaths));
        list.Add(kept);
        list.Delete(0);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(list.Extract(kept), kept);
        list.Add(new Tracked(&deaths));
        list.SetItems(1, new Tracked(&deaths));
        EXPECT_EQ(deaths, 2);
    }
    EXPECT_EQ(deaths, 4);
    {
        TObjectList list(false);
        list.Add(kept);
        list.Clear();
    }
    EXPECT_EQ(deaths, 4);
    delete kept;
}

// IDs follow creation order, not position, so the item inserted at 0 gets ID 2. The failed
// Insert(4) raises yet still raises deaths to 2, so an item was created and destroyed. The three
// left die with the collection, giving 5.
TEST(CollectionTest, AddInsertDeleteAndIds)
{
    TNamedItem::deaths = 0;
    {
        TCollection c(CollectionItemClass<TNamedItem>());
        EXPECT_EQ(c.ItemClass(), &TNamedItem::staticMetaObject);
        AddNamed(c, "a");
        AddNamed(c, "b");
        auto* inserted = static_cast<TNamedItem*>(c.Insert(0));
        inserted->name = "c";
        EXPECT_EQ(Names(c), (QStringList{"c", "a", "b"}));
        EXPECT_EQ(inserted->ID(), 2);
        EXPECT_EQ(inserted->Index(), 0);
        EXPECT_EQ(c.FindItemID(1), c.Items(2));
        EXPECT_EQ(c.FindItemID(7), nullptr);
        c.Delete(1);
        EXPECT_EQ(TNamedItem::deaths, 1);
        EXPECT_EQ(AddNamed(c, "d")->ID(), 3);  // ids are never reused
        EXPECT_THROW(c.Insert(4), EListError);
        EXPECT_EQ(c.Count(), 3);
        EXPECT_EQ(TNamedItem::deaths, 2);
        EXPECT_THROW(c.Items(3), EListError);
        EXPECT_THROW(c.Delete(3), EListError);
        EXPECT_EQ(c.Items(0)->GetOwner(), &c);
    }
    EXPECT_EQ(TNamedItem::deaths, 5);
}

TEST(CollectionTest, IndexAndCollectionMoveItems)
{
    TCollection one(CollectionItemClass<TNamedItem>());
    TCollection two(CollectionItemClass<TNamedItem>());
    AddNamed(one, "a");
    TNamedItem* b = AddNamed(one, "b");
    AddNamed(one, "c");
    // SetIndex reorders the item within its collection. SetCollection moves it to the end of the
    // other collection. A target whose item class differs raises and leaves the item where it was.
    b->SetIndex(2);
    EXPECT_EQ(Names(one), (QStringList{"a", "c", "b"}));
    EXPECT_THROW(b->SetIndex(3), EListError);
    b->SetCollection(&two);
    EXPECT_EQ(Names(one), (QStringList{"a", "c"}));
    EXPECT_EQ(b->Collection(), &two);
    EXPECT_EQ(b->Index(), 0);

    TCollection others(CollectionItemClass<TOtherItem>());
    EXPECT_THROW(b->SetCollection(&others), EListError);
    EXPECT_EQ(b->Collection(), &two);

    b->SetCollection(nullptr);  // out of any collection: ours to free
    EXPECT_EQ(two.Count(), 0);
    EXPECT_EQ(b->Index(), -1);
    delete b;
}

// Each Add notifies before the name is set, hence "added:" with an empty name, and then updates
// all. Between BeginUpdate and EndUpdate the add notification still arrives, but the updates from
// SetIndex and SetDisplayName are held back and EndUpdate issues a single "update:all". Delete
// sends "deleting" before "extracting".
TEST(CollectionTest, NotificationsAndUpdates)
{
    LoggingCollection c;
    TNamedItem* a = AddNamed(c, "a");
    a->SetDisplayName("A");
    c.BeginUpdate();
    AddNamed(c, "b")->SetIndex(0);
    a->SetDisplayName("A2");
    c.EndUpdate();
    c.Delete(0);
    EXPECT_EQ(c.log, (QStringList{"added:", "update:all", "update:A", "added:", "update:all", "deleting:b",
                                  "extracting:b", "update:all"}));
    c.log.clear();
    c.Clear();
    EXPECT_EQ(c.log, (QStringList{"deleting:A2", "extracting:A2", "update:all"}));
}

TEST(CollectionTest, AssignRecreatesItemsOfTheOwnItemClass)
{
    TCollection source(CollectionItemClass<TNamedItem>());
    AddNamed(source, "x");
    AddNamed(source, "y");
    TCollection dest(CollectionItemClass<TNamedItem>());
    AddNamed(dest, "old");
    // Assign drops dest's own "old" item and recreates each source item with dest's item class,
    // assigning it from the source item.
    dest.Assign(&source);
    EXPECT_EQ(Names(dest), (QStringList{"x'", "y'"}));
    EXPECT_EQ(Names(source), (QStringList{"x", "y"}));

    TCollection others(CollectionItemClass<TOtherItem>());
    others.Add();
    EXPECT_THROW(dest.Assign(&others), EConvertError);  // items cannot take one another
    EXPECT_THROW(dest.Assign(source.Items(0)), EConvertError);
}

TEST(CollectionTest, NamePaths)
{
    TCollection c(CollectionItemClass<TNamedItem>());
    AddNamed(c, "a");
    AddNamed(c, "b");
    // A collection's path is its class name; an item appends its index; an item outside any
    // collection gives only its class name.
    EXPECT_EQ(c.GetNamePath(), "TCollection");
    EXPECT_EQ(c.Items(1)->GetNamePath(), "TCollection[1]");
    TNamedItem loose;
    EXPECT_EQ(loose.GetNamePath(), "TNamedItem");
}

TEST(CollectionTest, ItemClassWithoutFactoryCannotAdd)
{
    // With no factory for this item class, Add raises. The second constructor's factory decides
    // the objects created, here a TOtherItem under the TCollectionItem class.
    TCollection c(&TCollectionItem::staticMetaObject);
    EXPECT_THROW(c.Add(), EListError);
    TCollection made(&TCollectionItem::staticMetaObject, [] { return std::make_unique<TOtherItem>(); });
    EXPECT_EQ(made.Add()->ClassName(), "TOtherItem");
}

#include "CollectionsTest.moc"
