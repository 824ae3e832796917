/*
 * Checks the persistence base layer: how errors keep the exception that caused them, class checks,
 * name lookup and removal in collections, the class registry and its factories, attribute
 * initialization and message formatting. The small classes in the anonymous namespace each isolate
 * one behaviour. AddItem creates and names items. A test class must go through RegisterPermaClass
 * before PermaClassInfo or GetClass can find it. Each test builds its own collections, so no state
 * passes between tests except the class registry.
 */
#include "PermaBase.h"
#include "PermaMessages.h"
#include "Reflection.h"

#include <QMetaProperty>
#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::ErrorOf;

namespace {

// The extra size field lets a test show that Assign between items copies the name and nothing
// else.
class TTestItem : public TPermaCollectionItem {
    Q_GADGET
    CORVIX_CLASS
public:
    int size = 0;
};

// Derives from TCollectionItem rather than the perma item, so it is the class that
// CheckObjectClass refuses and that the perma registry never holds.
class TPlainItem : public TCollectionItem {
    Q_GADGET
    CORVIX_CLASS
};

class TTestStreamable : public TPermaStreamable {
    Q_GADGET
    CORVIX_CLASS
};

// Counts Initialize calls and keeps the owner passed to StoreOwner, so a test can see which of
// Create, SetOwner and SetMetadata initialize the attribute again.
class TTestAttribute : public TPermaAbstractAttribute {
    Q_GADGET
    CORVIX_CLASS
public:
    int initialized = 0;
    TPermaAbstractObject* Owner() const override { return owner; }

protected:
    void Initialize() override { ++initialized; }
    void StoreOwner(TPermaAbstractObject* value) override { owner = value; }

private:
    TPermaAbstractObject* owner = nullptr;
};

class TTestObject : public TPermaAbstractObject {
    Q_GADGET
    CORVIX_CLASS
};

// Add returns the new item. It is fetched again through Items at its own Index, so the pointer
// returned is the one the collection holds and owns.
TPermaCollectionItem* AddItem(TPermaCollection& c, const QString& name)
{
    TPermaCollectionItem* item = c.Items(c.Add()->Index());
    item->SetName(name);
    return item;
}

}  // namespace

// An original exception is recorded only when the one passed in is the exception currently being
// handled. A constructed but never thrown exception, or an unrelated one, gives nullptr.
TEST(PermaErrorTest, OriginalExceptionOnlyFromTheRunningHandler)
{
    EConvertError notHandled(QStringLiteral("free"));
    EPermaError outside(QStringLiteral("x"), &notHandled);
    EXPECT_EQ(outside.OriginalException(), nullptr);
    EXPECT_EQ(notHandled.Message(), "free");  // still its creator's

    try {
        try {
            throw EConvertError(QStringLiteral("bad number"));
        } catch (const Exception& e) {
            // Inside the handler, `other` is still not the exception in flight, so it is not kept
            // either.
            EConvertError other(QStringLiteral("other"));
            EXPECT_EQ(EPermaStreamError(QStringLiteral("no"), &other).OriginalException(), nullptr);
            // Here `e` is the caught exception, so the new error keeps it and its class and
            // message are readable from the outer handler.
            throw EPermaStreamError(QStringLiteral("stream broken"), &e);
        }
    } catch (const EPermaError& error) {
        EXPECT_STREQ(error.ClassName(), "EPermaStreamError");
        EXPECT_TRUE(error.InheritsFrom("EPermaError"));
        EXPECT_TRUE(error.InheritsFrom("Exception"));
        ASSERT_NE(error.OriginalException(), nullptr);
        EXPECT_STREQ(error.OriginalException()->ClassName(), "EConvertError");
        EXPECT_EQ(error.OriginalException()->Message(), "bad number");
    }
    try {
        try {
            throw EConvertError(QStringLiteral("inner"));
        } catch (const Exception& e) {
            // The template's %s and %d are filled in order from the list: "FROM" and 12 give
            // "Token FROM alla posizione 12".
            throw EPermaOQLError(QStringLiteral("Token %s alla posizione %d"), &e, {QStringLiteral("FROM"), 12});
        }
    } catch (const EPermaError& error) {
        EXPECT_EQ(error.Message(), "Token FROM alla posizione 12");
        ASSERT_NE(error.OriginalException(), nullptr);
        EXPECT_EQ(error.OriginalException()->Message(), "inner");
    }
    // EVtLookupException sits under EPermaError on a branch beside EPermaStreamError, not under
    // it.
    EXPECT_FALSE(EVtLookupException().InheritsFrom("EPermaStreamError"));
    EXPECT_TRUE(EVtLookupException().InheritsFrom("EPermaError"));
}

// CheckObjectClass(actual, expected) passes when actual is expected or derives from it, or when
// either is null. Otherwise it throws EPermaError naming both classes. A collection built with a
// non-perma item class fails the same check.
TEST(PermaBaseTest, CheckObjectClass)
{
    const TClass item = &TPermaCollectionItem::staticMetaObject;
    EXPECT_NO_THROW(CheckObjectClass(&TTestItem::staticMetaObject, item));
    EXPECT_NO_THROW(CheckObjectClass(item, item));
    EXPECT_NO_THROW(CheckObjectClass(nullptr, item));
    EXPECT_NO_THROW(CheckObjectClass(item, nullptr));
    EXPECT_EQ(ErrorOf([&] { CheckObjectClass(item, &TTestItem::staticMetaObject); }),
              "EPermaError: Classe TPermaCollectionItem non valida. Attesa TTestItem");
    EXPECT_EQ(ErrorOf([] { TPermaCollection c(&TPlainItem::staticMetaObject); }),
              "EPermaError: Classe TPlainItem non valida. Attesa TPermaCollectionItem");
}

// Find and IndexOf compare whole names, folding case only for A-Z, and return the first match in
// index order.
TEST(PermaCollectionTest, FindByNameFoldsOnlyAsciiLetters)
{
    TPermaCollection c(&TPermaCollectionItem::staticMetaObject);
    TPermaCollectionItem* name = AddItem(c, "Name");
    TPermaCollectionItem* empty = AddItem(c, "");
    TPermaCollectionItem* accented = AddItem(c, QString::fromUtf8("Città"));
    AddItem(c, "name");  // a later duplicate is not found first

    EXPECT_EQ(c.Find("NAME"), name);
    EXPECT_EQ(c.Find("name"), name);
    EXPECT_EQ(c.IndexOf(QStringLiteral("nAmE")), 0);
    EXPECT_EQ(c.Find(""), empty);
    // "CITTà" matches "Città" because the two ASCII letters fold and à is equal on both sides.
    // "CITTÀ" fails because À and à are not folded.
    EXPECT_EQ(c.Find(QString::fromUtf8("CITTà")), accented);
    EXPECT_EQ(c.Find(QString::fromUtf8("CITTÀ")), nullptr);  // only A-Z fold
    EXPECT_EQ(c.Find("Nam"), nullptr);
    EXPECT_EQ(c.IndexOf(QStringLiteral("missing")), -1);
}

// GetItemNames drops the list's old entries, adds non-empty names in item order, and raises
// OnChange only once for the whole fill.
TEST(PermaCollectionTest, GetItemNamesSkipsEmptyNamesAndReplacesTheList)
{
    TPermaCollection c(&TPermaCollectionItem::staticMetaObject);
    AddItem(c, "First");
    AddItem(c, "");
    AddItem(c, "Third");
    TStringList list;
    list.Add("stale");
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    c.GetItemNames(&list);
    EXPECT_EQ(list.ToStringList(), (QStringList{"First", "Third"}));
    EXPECT_EQ(changes, 1);  // one update for the whole fill
}

// IndexOf and Remove give -1 for an item of another collection or for nullptr, and leave both
// collections untouched. Remove otherwise returns the index the item had.
TEST(PermaCollectionTest, IndexOfAndRemoveOnlyForOwnItems)
{
    TPermaCollection one(&TPermaCollectionItem::staticMetaObject);
    TPermaCollection two(&TPermaCollectionItem::staticMetaObject);
    AddItem(one, "a");
    TPermaCollectionItem* b = AddItem(one, "b");
    TPermaCollectionItem* foreign = AddItem(two, "c");

    EXPECT_EQ(one.IndexOf(b), 1);
    EXPECT_EQ(one.IndexOf(foreign), -1);
    EXPECT_EQ(one.IndexOf(static_cast<TCollectionItem*>(nullptr)), -1);
    EXPECT_EQ(one.Remove(foreign), -1);
    EXPECT_EQ(one.Count(), 2);
    EXPECT_EQ(two.Count(), 1);
    EXPECT_EQ(one.Remove(b), 1);
    EXPECT_EQ(one.Count(), 1);
    EXPECT_EQ(one.Remove(nullptr), -1);
}

// Assign from another item copies only the name: size stays 0. DisplayName reads and writes that
// same name.
TEST(PermaCollectionTest, ItemsAssignNameAndShowItAsDisplayName)
{
    TPermaCollection c(RegisterPermaClass<TTestItem>());
    auto* source = static_cast<TTestItem*>(AddItem(c, "Source"));
    source->size = 9;
    auto* dest = static_cast<TTestItem*>(AddItem(c, "Dest"));
    dest->Assign(source);
    EXPECT_EQ(dest->GetName(), "Source");
    EXPECT_EQ(dest->size, 0);  // only the name is copied here
    EXPECT_EQ(dest->DisplayName(), "Source");
    dest->SetDisplayName("Shown");
    EXPECT_EQ(dest->GetName(), "Shown");

    // Name is the one published property of an item; it goes through the virtual accessors.
    QStringList published;
    // Only Name is published, so the loop yields exactly one entry.
    for (const TPropInfo* prop : GetPropList(&TPermaCollectionItem::staticMetaObject))
        published << prop->Name;
    EXPECT_EQ(published, QStringList{"Name"});
    const QMetaObject* meta = dest->ClassType();
    const QMetaProperty property = meta->property(meta->indexOfProperty("Name"));
    EXPECT_EQ(property.readOnGadget(dest).toString(), "Shown");
    // Writing the Qt property goes through SetName, as GetName shows right after.
    EXPECT_TRUE(property.writeOnGadget(dest, QStringLiteral("Written")));
    EXPECT_EQ(dest->GetName(), "Written");

    TTestStreamable streamable;
    // An item refuses a source that is not a collection item, with EConvertError.
    EXPECT_THROW(dest->Assign(&streamable), EConvertError);
}

// A streamable accepts another streamable. A collection item or nullptr makes it throw
// EConvertError.
TEST(PermaCollectionTest, StreamableAssignment)
{
    TTestStreamable a, b;
    EXPECT_NO_THROW(a.Assign(&b));
    TPermaCollection c(&TPermaCollectionItem::staticMetaObject);
    EXPECT_THROW(a.Assign(c.Add()), EConvertError);
    EXPECT_THROW(a.Assign(nullptr), EConvertError);
}

// Assign on an owned collection replaces its items, so "old" is gone, and takes the source's
// owner. A plain collection takes the items but keeps no owner.
TEST(PermaCollectionTest, OwnedCollectionAssignsItemsAndOwner)
{
    TTestStreamable owner;
    TPermaOwnedCollection source(&owner, &TPermaCollectionItem::staticMetaObject);
    AddItem(source, "x");
    AddItem(source, "y");
    TPermaOwnedCollection dest(nullptr, &TPermaCollectionItem::staticMetaObject);
    AddItem(dest, "old");
    dest.Assign(&source);
    EXPECT_EQ(dest.Owner(), &owner);
    ASSERT_EQ(dest.Count(), 2);
    EXPECT_EQ(dest.Items(0)->GetName(), "x");
    EXPECT_EQ(dest.Items(1)->GetName(), "y");

    TPermaCollection plain(&TPermaCollectionItem::staticMetaObject);
    plain.Assign(&dest);
    EXPECT_EQ(plain.Count(), 2);
    EXPECT_EQ(plain.GetOwner(), nullptr);
}

// For an item class, MakeInstance takes the collection as its argument and adds the new item
// there, so the collection counts it at index 0.
TEST(PermaClassInfoTest, ClassOperationsThroughTheClass)
{
    // Items are made inside the collection given as argument.
    const TClass itemClass = RegisterPermaClass<TTestItem>();
    TPermaCollection c(itemClass);
    TPersistent* item = PermaClassInfo(itemClass).MakeInstance(&c);
    EXPECT_EQ(item->ClassName(), "TTestItem");
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Items(0), item);

    // Collections take the item class from the argument, TPermaCollectionItem without one.
    const TPermaClassInfo* collectionInfo = FindPermaClassInfo(QStringLiteral("TPermaCollection"));
    ASSERT_NE(collectionInfo, nullptr);
    // A collection's factory reads its argument as the item class, so the class is passed through
    // const_cast.
    std::unique_ptr<TPersistent> made(collectionInfo->MakeInstance(const_cast<QMetaObject*>(itemClass)));
    EXPECT_EQ(static_cast<TPermaCollection*>(made.get())->ItemClass(), itemClass);
    // With a null argument the item class falls back to TPermaCollectionItem.
    made.reset(PermaClassInfo(&TPermaOwnedCollection::staticMetaObject).MakeInstance(nullptr));
    EXPECT_EQ(static_cast<TPermaCollection*>(made.get())->ItemClass(), &TPermaCollectionItem::staticMetaObject);
    EXPECT_EQ(made->ClassName(), "TPermaOwnedCollection");

    RegisterPermaClass<TTestStreamable>();
    made.reset(PermaClassInfo(&TTestStreamable::staticMetaObject).MakeInstance(nullptr));
    EXPECT_EQ(made->ClassName(), "TTestStreamable");

    // The same call registers the class by name, with its factory.
    EXPECT_EQ(GetClass(QStringLiteral("TTestStreamable")), &TTestStreamable::staticMetaObject);
    // CreateInstance works here only because RegisterPermaClass also stored a factory for the
    // class name.
    EXPECT_EQ(CreateInstance(&TTestStreamable::staticMetaObject)->ClassName(), "TTestStreamable");
    EXPECT_EQ(GetClass(QStringLiteral("TTestItem")), itemClass);

    // TPlainItem was never registered: FindPermaClassInfo returns nullptr, while PermaClassInfo
    // throws EClassNotFound.
    EXPECT_EQ(FindPermaClassInfo(&TPlainItem::staticMetaObject), nullptr);
    EXPECT_EQ(ErrorOf([] { PermaClassInfo(&TPlainItem::staticMetaObject); }),
              "EClassNotFound: Class TPlainItem not found");
}

TEST(PermaClassInfoTest, ObjectsRetrieveAbstractlyAndAttributesInitializeOnMetadata)
{
    RegisterPermaClass<TTestObject>();
    auto& objectInfo = dynamic_cast<const TPermaAbstractObjectInfo&>(PermaClassInfo(&TTestObject::staticMetaObject));
    // Retrieve on the abstract object info is not implemented and throws EAbstractError.
    EXPECT_THROW(objectInfo.Retrieve("1", false, false, nullptr, nullptr), EAbstractError);

    RegisterPermaClass<TTestAttribute>();
    auto& attributeInfo =
        dynamic_cast<const TPermaAbstractAttributeInfo&>(PermaClassInfo(&TTestAttribute::staticMetaObject));
    TTestObject owner;
    TPermaCollection metadatas(&TPermaCollectionItem::staticMetaObject);
    TPermaCollectionItem* metadata = AddItem(metadatas, "Size");
    // Create stores the owner and metadata and runs Initialize once. SetOwner does not initialize
    // again. SetMetadata does, even when given nullptr, so the count reaches 2.
    std::unique_ptr<TPermaAbstractAttribute> attribute = attributeInfo.Create(&owner, metadata);
    auto* test = dynamic_cast<TTestAttribute*>(attribute.get());
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->Owner(), &owner);
    EXPECT_EQ(test->Metadata(), metadata);
    EXPECT_EQ(test->initialized, 1);
    test->SetOwner(nullptr);
    EXPECT_EQ(test->initialized, 1);
    test->SetMetadata(nullptr);
    EXPECT_EQ(test->initialized, 2);
}

TEST(PermaBaseTest, NamedListHasNoNameOfItsOwn)
{
    TPermaNamedList list;
    // A named list ignores SetName, and GetName stays empty. It still stores pointers like a plain
    // list.
    list.SetName("ignored");
    EXPECT_EQ(list.GetName(), "");
    int v = 1;
    list.Add(&v);
    EXPECT_EQ(list.Count(), 1);
}

// Messages take texts and integers; "%%" stays a "%". Wrong arguments do not compile.
TEST(PermaBaseTest, MessagesFillInTheirArguments)
{
    EXPECT_EQ(
        PermaMessage(permamsg::SAttributeAccess, QStringLiteral("TPermaString"), "Name", QLatin1String("Integer")),
        "Non è possibile accedere all'attributo TPermaString('Name') come tipo: Integer");
    // A QChar, an int and an empty QString fill the three slots. The empty valid-character set
    // shows as ''.
    EXPECT_EQ(PermaMessage(permamsg::SInvalidCharacter, QChar(u'è'), 232, QString()),
              "Carattere non valido 'è' (#232). Caratteri validi sono ''");
    EXPECT_EQ(PermaMessage(permamsg::SIndexOutOfBounds, -1), "Indice fuori dai limiti (-1)");
    EXPECT_EQ(PermaMessage(permamsg::SBrokerNotAssigned), "Broker non assegnato");
    static constexpr char16_t percent[] = u"%d%% di %s";
    // "%%" becomes "%". A "%s" passed as an argument is inserted literally and is not expanded
    // again.
    EXPECT_EQ(PermaMessage(percent, qint64(50), QStringLiteral("%s")), "50% di %s");
}

#include "PermaBaseTest.moc"
