#include "PermaAccessors.h"
#include "PermaBase.h"
#include "PresentationLibrary.h"

#include "Collections.h"
#include "Component.h"
#include "Exceptions.h"
#include "Lists.h"

#include "PermaComplexTestModel.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;
using test::ErrorOf;

class TQueryDescendant : public TPermaQuery {
    Q_OBJECT
    CORVIX_QCLASS
public:
    using TPermaQuery::TPermaQuery;
};

class TNamedItem : public TCollectionItem {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Size MEMBER Size)
public:
    QString Name;
    int Size = 0;
};

TEST(PermaAccessorRegistry, SubjectsFindTheAccessorOfTheirNearestRegisteredAncestor)
{
    InitializePresentation();
    const std::pair<TClass, TClass> cases[] = {
        {&TQueryDescendant::staticMetaObject, &TPermaQueryAccessor::staticMetaObject},
        {&TPermaQuery::staticMetaObject, &TPermaQueryAccessor::staticMetaObject},
        {&TTestEmployee::staticMetaObject, &TPermaObjectAccessor::staticMetaObject},
        {&TObjectList::staticMetaObject, &TPermaListAccessor::staticMetaObject},
        {&TCollection::staticMetaObject, &TPermaCollectionAccessor::staticMetaObject},
        {&TComponent::staticMetaObject, &TPermaAccessor::staticMetaObject},
        {&TCollectionItem::staticMetaObject, &TPermaAccessor::staticMetaObject},
    };
    for (const auto& [subject, accessor] : cases)
        EXPECT_EQ(AccessorClassFor(subject), accessor) << ClassNameOf(subject).toStdString();
    EXPECT_EQ(FindAccessorClass(nullptr), nullptr);
    EXPECT_EQ(ErrorOf([] { AccessorClassFor(nullptr); }),
              QStringLiteral("EPermaError: Classe di accesso non trovata per la classe  "));
}

class PermaAccessorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterComplexTestModel();
        master = NewPermaObject<TTestMaster>(connector.Get());
        for (const char* name : {"d", "b", "a", "c", "b"}) {
            TPermaHolder<TTestDetail> detail = NewPermaObject<TTestDetail>(connector.Get());
            detail->Name_->SetValue(QString::fromLatin1(name));
            master->Details_->Add(detail.Release());
        }
    }
    std::unique_ptr<TPermaAccessor> Details()
    {
        auto accessor = std::make_unique<TPermaObjectAccessor>(master.Get());
        accessor->SetContainerName(QStringLiteral("Details"));
        accessor->SetMode(amContent);
        return accessor;
    }
    static QString Names(TPermaAccessor* accessor)
    {
        QString names;
        for (int i = 0; i < accessor->ObjectCount(); ++i)
            names += static_cast<TTestDetail*>(accessor->Objects(i))->Name_->Value();
        return names;
    }

    TDefaultTestConnector connector;
    TPermaHolder<TTestMaster> master;
};

TEST_F(PermaAccessorsTest, ModesDecideWhatTheRecordsAre)
{
    // An object accessor in object mode is its subject alone and refuses content changes.
    TPermaObjectAccessor single(master.Get());
    EXPECT_EQ(single.ObjectCount(), 1);
    EXPECT_EQ(single.Objects(0), master.Get());
    EXPECT_EQ(single.ObjectClass(), &TTestMaster::staticMetaObject);
    TPermaHolder<TTestDetail> extra = NewPermaObject<TTestDetail>(connector.Get());
    EXPECT_EQ(single.AddObject(extra.Get()), -1);
    EXPECT_EQ(single.InsertObject(0, extra.Get()), -1);
    EXPECT_EQ(single.RemoveObject(master.Get()), -1);

    std::unique_ptr<TPermaAccessor> details = Details();
    EXPECT_EQ(details->ObjectCount(), 5);
    EXPECT_EQ(details->ObjectClass(), &TTestDetail::staticMetaObject);
    EXPECT_EQ(Names(details.get()), QStringLiteral("dbacb"));

    // A list in object mode is the list itself.
    TObjectList list(false);
    list.Add(master.Get());
    TPermaListAccessor listAccessor(&list);
    EXPECT_EQ(listAccessor.ObjectCount(), 1);
    EXPECT_EQ(listAccessor.Objects(0), &list);
    listAccessor.SetMode(amContent);
    EXPECT_EQ(listAccessor.Objects(0), master.Get());

    // A collection shows its items in either mode; a query is always in content mode.
    TCollection collection(CollectionItemClass<TNamedItem>());
    collection.Add();
    collection.Add();
    TPermaCollectionAccessor items(&collection);
    EXPECT_EQ(items.ObjectCount(), 2);
    // Outside content mode the class of the records is the subject's.
    EXPECT_EQ(items.ObjectClass(), &TCollection::staticMetaObject);
    items.SetMode(amContent);
    EXPECT_EQ(items.ObjectClass(), &TNamedItem::staticMetaObject);
    TObject* made = items.CreateObject();
    EXPECT_EQ(items.ObjectCount(), 3);
    EXPECT_EQ(items.IndexOfObject(made), 2);
    EXPECT_EQ(items.RemoveObject(made), 2);
    EXPECT_EQ(collection.Count(), 2);
    std::unique_ptr<TPermaQuery> query = connector->CreateQuery();
    TPermaQueryAccessor queryAccessor(query.get());
    queryAccessor.SetMode(amObject);
    EXPECT_TRUE(queryAccessor.InContent());
}

TEST_F(PermaAccessorsTest, ViewsSortLimitAndStopAsTheirHandlersSay)
{
    std::unique_ptr<TPermaAccessor> details = Details();
    auto name = [](TObject* object) { return static_cast<TTestDetail*>(object)->Name_->Value(); };
    // Without handlers the flags change nothing.
    details->SetSorted(true);
    details->SetLimited(true);
    EXPECT_EQ(Names(details.get()), QStringLiteral("dbacb"));

    int changes = 0;
    details->SetOnChange([&](TObject*, TPermaChangeType type) { changes += type == ctData; });
    TPermaCompareObjectsEvent byName = [&](TObject*, TObject* a, TObject* b, int& compare) {
        compare = name(a).compare(name(b));
    };
    details->SetOnCompare(byName);
    EXPECT_EQ(changes, 1);
    // The same handler again is no change.
    details->SetOnCompare(byName);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Names(details.get()), QStringLiteral("abbcd"));
    details->SetOnLimit([&](TObject*, TObject* object, bool& accept) { accept = name(object) != QLatin1String("c"); });
    EXPECT_EQ(Names(details.get()), QStringLiteral("abbd"));
    EXPECT_EQ(details->TotalCount(), 5);

    // A changed key: the object moves to its place.
    auto* d = static_cast<TTestDetail*>(details->Objects(3));
    d->Name_->SetValue(QStringLiteral("0"));
    EXPECT_EQ(details->RepositionObject(d), 0);
    EXPECT_EQ(Names(details.get()), QStringLiteral("0abb"));
    EXPECT_EQ(details->IndexOfObject(d), 0);

    // Progress stopped on its third call leaves two objects.
    details->SetLimited(false);
    details->SetSorted(false);
    int calls = 0;
    details->SetOnProgress([&](TObject*, int count, bool& goOn) {
        ++calls;
        goOn = count < 3;
    });
    EXPECT_EQ(details->ObjectCount(), 2);
    EXPECT_EQ(details->TotalCount(), 5);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Names(details.get()), QStringLiteral("0b"));
}

TEST_F(PermaAccessorsTest, ContentChangesGoToTheContainer)
{
    std::unique_ptr<TPermaAccessor> details = Details();
    TPermaHolder<TTestDetail> added = NewPermaObject<TTestDetail>(connector.Get());
    added->Name_->SetValue(QStringLiteral("e"));
    // The caller keeps its count, and the object lives in the container without it.
    EXPECT_EQ(details->InsertObject(1, added.Get()), 1);
    TTestDetail* inserted = added.Get();
    EXPECT_EQ(inserted->RefCount(), 2);
    added.Reset();
    EXPECT_EQ(master->Details_->Items(1), inserted);
    EXPECT_EQ(inserted->Name_->Value(), QStringLiteral("e"));
    EXPECT_EQ(details->RemoveObject(details->Objects(0)), 0);
    EXPECT_EQ(master->Details_->Count(), 5);
    details->Clear();
    EXPECT_EQ(details->ObjectCount(), 0);
}

TEST(PermaAccessor, LocateMatchesEveryKeyPathWithItsValue)
{
    TCollection collection(CollectionItemClass<TNamedItem>());
    const std::pair<const char*, int> items[] = {{"ann", 1}, {"bob", 2}, {"Ann", 3}, {"ann", 3}};
    for (const auto& [name, size] : items) {
        auto* item = static_cast<TNamedItem*>(collection.Add());
        item->Name = QString::fromLatin1(name);
        item->Size = size;
    }
    TPermaCollectionAccessor accessor(&collection);
    const struct {
        QString fields;
        QVariant values;
        TLocateOptions options;
        int expected;
    } cases[] = {
        {QStringLiteral("Name"), QStringLiteral("Ann"), {}, 2},
        {QStringLiteral("Name"), QStringLiteral("ANN"), loCaseInsensitive, 0},
        {QStringLiteral("Name"), QStringLiteral("bo"), loPartialKey, 1},
        {QStringLiteral("Name"), QStringLiteral("bo"), {}, -1},
        {QStringLiteral(" Name ; Size "), QVariantList{QStringLiteral("ann"), 3}, {}, 3},
        {QStringLiteral("Name;Size"), QVariantList{QStringLiteral("bob"), 3}, {}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accessor.FindObject(c.fields, c.values, c.options), c.expected) << c.fields.toStdString();
}

TEST_F(PermaAccessorsTest, BadSettingsAndSubjectsGiveTheirErrors)
{
    std::unique_ptr<TPermaAccessor> details = Details();
    details->SetObjectClassName(QStringLiteral("TNowhere"));
    EXPECT_EQ(ErrorOf([&] { details->ObjectClass(); }), QStringLiteral("EPermaError: Classe TNowhere non registrata"));
    details->SetObjectClassName({});
    EXPECT_EQ(details->ObjectClass(), &TTestDetail::staticMetaObject);

    TPermaAccessor none(nullptr);
    EXPECT_EQ(ErrorOf([&] { none.Subject(); }), QStringLiteral("Exception: Subject unassigned"));
    TObjectList list;
    TPermaQueryAccessor wrong(&list);
    EXPECT_THROW(wrong.ObjectCount(), EInvalidCast);
}

}  // namespace
}  // namespace corvix

#include "PermaAccessorsTest.moc"
