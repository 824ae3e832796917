#include "DBGrids.h"
#include "PermaExposer.h"
#include "PermaPresentationMessages.h"
#include "PresentationLibrary.h"

#include "ExposerTestModel.h"
#include "PermaTestBroker.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "Variants.h"
#include "VtMultiLanguage.h"
#include "db/DataSource.h"

#include <QPointer>
#include <QScrollBar>
#include <QVariantList>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

// A master thing whose Items (parts) hold things coded A, B, C.
class PermaExposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterPermaTestModel();
        RegisterExposerTestModel();
        master = NewPermaObject<TExpoThing>(connector.Get());
        master->SetCode(QStringLiteral("M"));
        for (const char* code : {"A", "B", "C"})
            AddThing(QString::fromLatin1(code), code[0] - 'A' + 1);
        ds.SetName(QStringLiteral("Things"));
    }
    TExpoThing* AddThing(const QString& code, int quantity)
    {
        TPermaHolder<TExpoThing> thing = NewPermaObject<TExpoThing>(connector.Get());
        thing->SetCode(code);
        thing->SetQuantity(quantity);
        master->Items_->Add(thing.Release());
        return static_cast<TExpoThing*>(master->Items_->Items(master->Items_->Count() - 1));
    }
    // Items: parts, stored with their owner. Links: references to things stored on their own.
    void Open(const char* container = "Items")
    {
        name = QString::fromLatin1(container);
        if (name == QLatin1String("Links"))
            for (const char* code : {"A", "B", "C"}) {
                TPermaHolder<TExpoThing> thing = NewPermaObject<TExpoThing>(connector.Get());
                thing->SetCode(QString::fromLatin1(code));
                thing->SetQuantity(code[0] - 'A' + 1);
                master->Links_->Add(thing.Get());
            }
        ds.SetMode(amContent);
        ds.SetContainerName(name);
        ds.SetSubject(master.Get());
    }
    void OpenItems() { Open("Items"); }
    TPermaContainer* Shown() const { return master->ContainerByName(name); }
    TExpoThing* Item(int index) const { return static_cast<TExpoThing*>(Shown()->Items(index)); }
    QString Codes() const
    {
        QString codes;
        for (int i = 0; i < Shown()->Count(); ++i)
            codes += Item(i)->Code();
        return codes;
    }
    bool Stored(TPermaObject* object) { return connector->TestBroker()->Contains(object->ClassName(), object->Id()); }
    TField* F(const char* name) const { return ds.FieldByName(QString::fromLatin1(name)); }
    TExpoThing* Current() { return static_cast<TExpoThing*>(ds.CurrentObject()); }

    TDefaultTestConnector connector;
    TPermaHolder<TExpoThing> master;
    QString name = QStringLiteral("Items");
    TPermaExposer ds;
};

TEST_F(PermaExposerTest, FieldsWriteThroughAndCancelRestoresEveryType)
{
    Open("Links");
    Item(1)->SetCode(QStringLiteral("ABCDEFGHIJKL"));  // longer than the field
    ds.Refresh();
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(F("Code")->Size(), 10);
    EXPECT_EQ(F("Code")->DisplayLabel(), "Codice");
    EXPECT_TRUE(F("Total")->ReadOnly());
    EXPECT_TRUE(F("Born")->IsNull());  // a date of 0 is no value
    ds.Next();
    EXPECT_EQ(F("Code")->AsString(), "ABCDEFGHIJ");
    TExpoThing* b = Current();
    ASSERT_EQ(b, Item(1));
    ds.Edit();
    F("Quantity")->SetAsInteger(4);
    F("Weight")->SetAsFloat(2.5);
    EXPECT_EQ(b->Quantity(), 4);
    EXPECT_EQ(F("Total")->AsFloat(), 10.0);  // computed by the object, shown at once
    F("Price")->SetAsCurrency(Currency::FromDouble(1.25));
    F("Active")->SetAsBoolean(true);
    F("Born")->SetAsDateTime(45000.0);
    F("At")->SetAsDateTime(0.5);
    F("Stamp")->SetAsDateTime(45000.25);
    F("Kind")->SetAsInteger(2);
    EXPECT_EQ(b->Price(), Currency::FromDouble(1.25));
    EXPECT_TRUE(b->Active());
    EXPECT_EQ(b->Born(), 45000.0);
    EXPECT_EQ(b->At(), 0.5);
    EXPECT_EQ(b->Stamp(), 45000.25);
    EXPECT_EQ(b->Kind(), TExpoThing::ekLarge);
    ds.Cancel();
    EXPECT_EQ(b->Quantity(), 2);
    EXPECT_EQ(b->Weight(), 0.0);
    EXPECT_FALSE(b->Active());
    EXPECT_EQ(b->Born(), 0.0);
    EXPECT_EQ(b->Kind(), TExpoThing::ekSmall);
    EXPECT_EQ(b->Code(), "ABCDEFGHIJKL");
    // Posting writes back only the fields of this edit: the long code is not cut.
    ds.Edit();
    F("Quantity")->SetAsInteger(9);
    ds.Next();  // posts
    EXPECT_EQ(b->Quantity(), 9);
    EXPECT_EQ(b->Code(), "ABCDEFGHIJKL");
    EXPECT_TRUE(Stored(b));
}

TEST_F(PermaExposerTest, InsertAppendDeferAndCountsOfNewObjects)
{
    OpenItems();
    ds.Next();
    ds.Insert();
    F("Code")->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(Codes(), "AXBC");  // in the subject at once
    ds.Cancel();
    EXPECT_EQ(Codes(), "ABC");
    EXPECT_EQ(F("Code")->AsString(), "B");
    ds.Append();
    F("Code")->SetAsString(QStringLiteral("Z"));
    ds.Post();
    EXPECT_EQ(Codes(), "ABCZ");
    EXPECT_THROW(ds.SetOptions(eoAutoApply), EPermaError);

    TPermaExposer deferred;
    deferred.SetOptions(TPermaExposerOptions(eoAutoApply) | eoDeferInsert);
    deferred.SetMode(amContent);
    deferred.SetContainerName(QStringLiteral("Items"));
    deferred.SetSubject(master.Get());
    deferred.Insert();
    deferred.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("D"));
    auto* pending = static_cast<TExpoThing*>(deferred.CurrentObject());
    EXPECT_EQ(pending->Code(), "D");
    EXPECT_EQ(Codes(), "ABCZ");  // not yet in the subject
    deferred.Post();
    EXPECT_EQ(Codes(), "DABCZ");
    deferred.Append();
    deferred.Cancel();  // released without touching the subject
    EXPECT_EQ(Codes(), "DABCZ");
}

TEST_F(PermaExposerTest, SortedPostMovesTheRecordAndLocateFindsByPaths)
{
    OpenItems();
    ds.SetOnCompare([](TObject*, TObject* a, TObject* b, int& compare) {
        compare = static_cast<TExpoThing*>(a)->Code().compare(static_cast<TExpoThing*>(b)->Code());
    });
    ds.SetSorted(true);
    ds.First();
    ds.Edit();
    F("Code")->SetAsString(QStringLiteral("D"));
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(F("Code")->AsString(), "D");
    ds.First();
    EXPECT_EQ(F("Code")->AsString(), "B");

    EXPECT_TRUE(ds.Locate(QStringLiteral("Code;Quantity"), QVariantList{QStringLiteral("c"), 3}, loCaseInsensitive));
    EXPECT_EQ(F("Code")->AsString(), "C");
    const TBookmark c = ds.Bookmark();
    EXPECT_FALSE(ds.Locate(QStringLiteral("Code;Quantity"), QVariantList{QStringLiteral("C"), 4}, {}));
    ds.First();
    EXPECT_EQ(ds.Lookup(QStringLiteral("Quantity"), 1, QStringLiteral("Code")).toString(), "D");
    EXPECT_EQ(F("Code")->AsString(), "D");  // the cursor stays on the found record
    ds.GotoBookmark(c);
    EXPECT_EQ(F("Code")->AsString(), "C");
}

TEST_F(PermaExposerTest, NestedExposersFollowTheirMaster)
{
    TPermaHolder<TExpoThing> child = NewPermaObject<TExpoThing>(connector.Get());
    child->SetCode(QStringLiteral("N"));
    Item(0)->Items_->Add(child.Release());
    OpenItems();
    auto* itemsField = qobject_cast<TDataSetField*>(F("Items"));
    ASSERT_NE(itemsField, nullptr);
    auto* nested = qobject_cast<TPermaExposer*>(itemsField->NestedDataSet());
    ASSERT_NE(nested, nullptr);
    nested->Open();
    EXPECT_EQ(nested->RecordCount(), 1);
    EXPECT_EQ(nested->FieldByName(QStringLiteral("Code"))->AsString(), "N");
    EXPECT_EQ(nested->FindField(QStringLiteral("Items")), nullptr);  // no containers without recursion
    ds.Next();  // B has no items: the nested dataset still has the fields of the element class
    EXPECT_EQ(nested->RecordCount(), 0);
    EXPECT_NE(nested->FindField(QStringLiteral("Code")), nullptr);
}

// With recursive nesting a nested dataset has containers of its own; a close visits the nested
// datasets there are and makes none.
TEST_F(PermaExposerTest, ClosingWithRecursiveNestingMakesNoNestedDatasets)
{
    ds.SetFieldOptions(TPermaExposerFieldOptions(foRecurseNesting));
    OpenItems();
    const QPointer<TPermaExposer> nested =
        qobject_cast<TPermaExposer*>(qobject_cast<TDataSetField*>(F("Items"))->NestedDataSet());
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->FindField(QStringLiteral("Items")), nullptr);
    ds.Close();
    EXPECT_FALSE(nested && nested->Active());
}

// The money field keeps the precision of its definition; an insert without a subject has nowhere
// to go and ends silently.
TEST_F(PermaExposerTest, MoneyPrecisionAndInsertsWithoutSubject)
{
    OpenItems();
    auto* price = qobject_cast<TBCDField*>(F("Price"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->Precision(), 18);
    EXPECT_EQ(price->Size(), 4);

    TPermaExposer empty;
    empty.SetObjectClass(&TExpoThing::staticMetaObject);
    empty.Open();
    EXPECT_EQ(empty.CurrentObject(), nullptr);
    for (void (TDataSet::*insert)() : {&TDataSet::Insert, &TDataSet::Append}) {
        EXPECT_THROW((empty.*insert)(), EAbort);
        EXPECT_EQ(empty.State(), dsBrowse);
        EXPECT_EQ(empty.RecordCount(), 0);
    }
}

TEST_F(PermaExposerTest, DeletingAReferenceWithNotDisposeOnlyRemovesIt)
{
    for (int i = 0; i < 3; ++i)
        master->Links_->Add(Item(i));
    ds.SetOptions(TPermaExposerOptions(eoAutoApply) | eoNotDisposeReferences);
    ds.SetMode(amContent);
    ds.SetContainerName(QStringLiteral("Links"));
    ds.SetSubject(master.Get());
    ds.Delete();
    EXPECT_EQ(master->Links_->Count(), 2);
    EXPECT_EQ(master->Items_->Count(), 3);
    EXPECT_EQ(connector->TestBroker()->DisposeCount, 0);
}

// The record undo buffer and the revert buffer under automatic apply, and the mends of their
// order: a failed store or dispose loses nothing.
TEST_F(PermaExposerTest, FailedStoreOrDisposeKeepsTheEditAndTheObjects)
{
    Open("Links");
    for (int i = 0; i < 3; ++i)
        Item(i)->Store();
    ds.Next();
    TPermaTestBroker* broker = connector->TestBroker();
    broker->BeforeOperation = [](const QString& operation, TPermaObject*) {
        if (operation != QLatin1String("retrieve"))
            throw EPermaError(QStringLiteral("refused"));
    };
    ds.Edit();
    F("Quantity")->SetAsInteger(8);
    EXPECT_THROW(ds.Post(), EPermaError);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_EQ(Item(1)->Quantity(), 2);
    EXPECT_THROW(ds.Delete(), EPermaError);
    EXPECT_EQ(Codes(), "ABC");
    broker->BeforeOperation = nullptr;
    ds.Revert();
    EXPECT_EQ(Codes(), "ABC");  // the failed delete was never recorded
}

TEST_F(PermaExposerTest, RevertUndoesEditsInsertsAndDeletesUnderAutoApply)
{
    Open("Links");
    ds.Next();
    TExpoThing* b = Current();
    const QString bId = b->Id();
    b->Store();
    // Edited twice, then deleted: it comes back once with its first values.
    ds.Edit();
    F("Quantity")->SetAsInteger(5);
    ds.Post();
    ds.Edit();
    F("Weight")->SetAsFloat(3);
    F("Quantity")->SetAsInteger(6);
    ds.Post();
    ds.Delete();
    EXPECT_EQ(Codes(), "AC");
    EXPECT_FALSE(connector->TestBroker()->Contains(QStringLiteral("TExpoThing"), bId));
    EXPECT_EQ(master->Items_->Count(), 3);
    // An inserted object is stored, and goes again with the revert.
    ds.Append();
    F("Code")->SetAsString(QStringLiteral("N"));
    ds.Post();
    const QString newId = Current()->Id();
    EXPECT_TRUE(connector->TestBroker()->Contains(QStringLiteral("TExpoThing"), newId));
    EXPECT_TRUE(ds.IsChanged());
    ds.Revert();
    EXPECT_EQ(Codes(), "ABC");
    EXPECT_EQ(Item(1)->Quantity(), 2);
    EXPECT_EQ(Item(1)->Weight(), 0.0);
    EXPECT_FALSE(connector->TestBroker()->Contains(QStringLiteral("TExpoThing"), newId));
    EXPECT_FALSE(ds.IsChanged());
}

TEST_F(PermaExposerTest, BadInputGetsItsMessage)
{
    auto messageOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    TPermaExposer unknown;
    unknown.SetObjectClassName(QStringLiteral("TNoSuchThing"));
    EXPECT_EQ(messageOf([&] { unknown.SetSubject(master.Get()); }), "Classe TNoSuchThing non registrata");

    TObjectList list(false);
    list.Add(master.Get());
    list.Add(&list);
    TPermaExposer mixed;
    mixed.SetObjectClass(&TExpoThing::staticMetaObject);
    mixed.SetMode(amContent);
    EXPECT_EQ(messageOf([&] {
                  mixed.SetSubject(&list);
                  mixed.Next();
              }),
              "Classe TObjectList inattesa. Prevista classe TExpoThing");

    OpenItems();
    TDataSource source;
    source.SetDataSet(&ds);
    TPermaExposer detail;
    detail.SetMasterProperty(QStringLiteral("Code"));
    EXPECT_EQ(messageOf([&] { detail.SetMasterSource(&source); }), "Code non è una proprietà pubblicata dell'oggetto");
    detail.MasterLink()->SetDataSource(nullptr);
    {
        test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
        TPermaExposer english;
        english.SetMasterProperty(QStringLiteral("Code"));
        EXPECT_EQ(messageOf([&] { english.SetMasterSource(&source); }),
                  "Code is not a published property of the object");
        english.MasterLink()->SetDataSource(nullptr);
    }

    // A setter that refuses the value: the wrapped message, naming the field by its label, the
    // object unchanged, still editing.
    ds.Edit();
    const QString refused = messageOf([&] { F("Code")->SetAsString(QStringLiteral("a1")); });
    EXPECT_TRUE(
        refused.startsWith(presmsg::MsgErrScritturaCampo()(QStringLiteral("a1"), F("Code")->DisplayLabel(), {})))
        << refused.toStdString();
    EXPECT_EQ(Item(0)->Code(), "A");
    EXPECT_EQ(F("Code")->AsString(), "A");
    EXPECT_EQ(ds.State(), dsEdit);
}

TEST_F(PermaExposerTest, AnObjectFieldTakesOnlyALiveObjectOfItsClass)
{
    ds.SetFieldOptions(TPermaExposerFieldOptions(foObjects) | foThorough);
    OpenItems();
    ASSERT_EQ(F("Owner")->DataType(), ftLargeint);
    ASSERT_EQ(F("Self")->DataType(), ftLargeint);
    // The whole reference travels: the record's own object, and an owner picked by its number.
    EXPECT_EQ(NumberedObject(F("Self")->AsLargeInt()), Item(0));
    ds.Edit();
    F("Owner")->SetAsLargeInt(F("Self")->AsLargeInt());
    EXPECT_EQ(Item(0)->Owner(), Item(0));
    EXPECT_EQ(F("Owner.Code")->AsString(), "A");

    qint64 dangling = 0;
    {
        TPermaHolder<TExpoThing> gone = NewPermaObject<TExpoThing>(connector.Get());
        dangling = ObjectNumber(gone.Get());
    }
    // The allocator gives a freed object's place to the next object of its size: the number of
    // the object destroyed there must not find the one that took its place, numbered in turn.
    qint64 replaced = 0;
    std::vector<TPermaHolder<TExpoThing>> successors;
    {
        TPermaHolder<TExpoThing> gone = NewPermaObject<TExpoThing>(connector.Get());
        const TObject* place = gone.Get();
        replaced = ObjectNumber(gone.Get());
        gone.Reset();
        for (int i = 0; i < 100 && (successors.empty() || successors.back().Get() != place); ++i)
            successors.push_back(NewPermaObject<TExpoThing>(connector.Get()));
        ObjectNumber(successors.back().Get());
    }
    const double foreign = 0;
    TObjectList otherClass(false);
    const struct {
        const char* what;
        qint64 number;
    } cases[] = {{"a plain number", 12345},
                 {"an object destroyed since", dangling},
                 {"an object destroyed since, another of its class in its place", replaced},
                 {"memory that holds no object", qint64(reinterpret_cast<quintptr>(&foreign))},
                 {"an object of another class", ObjectNumber(&otherClass)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString owner = F("Owner")->AsString();
        QString message;
        try {
            F("Owner")->SetAsLargeInt(c.number);
        } catch (const EPermaError& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, presmsg::MsgErrScritturaCampo()(QString::number(c.number), F("Owner")->DisplayLabel(),
                                                           presmsg::MsgErrNessunOggetto()("TExpoThing")));
        EXPECT_EQ(Item(0)->Owner(), Item(0));
        EXPECT_EQ(F("Owner")->AsString(), owner);
        EXPECT_EQ(ds.State(), dsEdit);
    }
    ds.Cancel();
    EXPECT_EQ(Item(0)->Owner(), nullptr);
}

TEST_F(PermaExposerTest, NewObjectsLiveWhileHeldAndGoWhenRemoved)
{
    OpenItems();
    const int live = TExpoThing::Live;
    ds.Insert();
    EXPECT_EQ(TExpoThing::Live, live + 1);
    ds.Cancel();
    EXPECT_EQ(TExpoThing::Live, live);
    ds.Append();
    ds.Post();
    EXPECT_EQ(TExpoThing::Live, live + 1);
    ds.Delete();  // inserted and deleted since Remember: no trace
    EXPECT_EQ(TExpoThing::Live, live);
    // The revert buffer keeps a deleted object, and the copy it restores under automatic apply,
    // until the changes are applied.
    ds.First();
    ds.Delete();
    EXPECT_EQ(TExpoThing::Live, live + 1);
    ds.ApplyChanges();
    EXPECT_EQ(TExpoThing::Live, live - 1);
}

TEST_F(PermaExposerTest, ViewsAndSyncEdit)
{
    OpenItems();
    int calls = 0;
    ds.SetOnProgress([&](TObject*, int count, bool& goOn) {
        ++calls;
        goOn = count < 3;
    });
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.TotalCount(), 3);
    ds.SetOnProgress(nullptr);
    ds.SetOnLimit([](TObject*, TObject* object, bool& accept) {
        accept = static_cast<TExpoThing*>(object)->Code() != QLatin1String("B");
    });
    ds.SetLimited(true);
    ds.First();
    ds.Next();
    EXPECT_EQ(F("Code")->AsString(), "C");
    ds.SetLimited(false);

    // A change of the object being edited shows in the record only with eoSyncEdit.
    ds.First();
    ds.Edit();
    Item(0)->SetQuantity(40);
    EXPECT_EQ(F("Quantity")->AsInteger(), 1);
    ds.Cancel();
    TPermaExposer synced;
    synced.SetOptions(TPermaExposerOptions(eoAutoApply) | eoSyncEdit);
    synced.SetMode(amContent);
    synced.SetContainerName(QStringLiteral("Items"));
    synced.SetSubject(master.Get());
    synced.Edit();
    Item(0)->SetQuantity(41);
    EXPECT_EQ(synced.FieldByName(QStringLiteral("Quantity"))->AsInteger(), 41);
    EXPECT_TRUE(synced.Modified());
    synced.Cancel();
}

// A filter counts only the records it lets through; the walk, the bookmarks and the objects
// behind the records are those of the whole subject.
TEST_F(PermaExposerTest, RecordCountFollowsTheFilter)
{
    AddThing(QStringLiteral("D"), 4);
    OpenItems();
    ds.OnFilterRecord = [this](TDataSet*, bool& accept) { accept = F("Quantity")->AsInteger() % 2 == 0; };
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.ObjectCount(), 4);
    QString walked;
    for (ds.First(); !ds.Eof(); ds.Next())
        walked += F("Code")->AsString();
    EXPECT_EQ(walked, "BD");
    ds.Last();
    EXPECT_EQ(Current(), Item(3));
    EXPECT_EQ(ds.RecNo(), 4);
    // A record edited out of the filter leaves the count.
    ds.Edit();
    F("Quantity")->SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 4);
}

// Of a record the filter leaves out only the fields the filter reads are read from the object,
// whether a walk, the count or the search for a record beside puts it to the filter; a record it
// lets through shows every field.
TEST_F(PermaExposerTest, ARecordTheFilterLeavesOutIsReadOnlyAsFarAsTheFilterReads)
{
    AddThing(QStringLiteral("D"), 4);
    OpenItems();
    ds.OnFilterRecord = [this](TDataSet*, bool& accept) { accept = F("Quantity")->AsInteger() % 2 == 0; };
    ds.SetFiltered(true);
    QStringList codesRead;
    ds.OnTranslate = [&](TPermaCustomExposer*, TField* field, QVariant& value, bool write) {
        if (!write && field->FieldName() == QLatin1String("Code"))
            codesRead << value.toString();
    };
    QString walked;
    for (ds.First(); !ds.Eof(); ds.Next())
        walked += F("Code")->AsString() + F("Quantity")->AsString();
    EXPECT_EQ(walked, "B2D4");
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_TRUE(ds.HasRecordBeside(false));
    codesRead.removeDuplicates();
    codesRead.sort();
    EXPECT_EQ(codesRead, QStringList({"B", "D"}));
}

// A record before or after the current one is one the filter lets through: those it leaves out
// between do not count, and an empty list has none.
TEST_F(PermaExposerTest, TheRecordsBesideAreThoseTheFilterLetsThrough)
{
    AddThing(QStringLiteral("D"), 4);
    AddThing(QStringLiteral("E"), 5);
    OpenItems();
    int divisor = 1;
    ds.OnFilterRecord = [&](TDataSet*, bool& accept) { accept = F("Quantity")->AsInteger() % divisor == 0; };
    ds.SetFiltered(true);
    struct Case {
        int divisor;
        const char* code;  // null: none shown
        bool before;
        bool after;
    };
    const Case cases[] = {{1, "A", false, true},     {1, "C", true, true},  {1, "E", true, false},
                          {2, "B", false, true},     {2, "D", true, false}, {3, "C", false, false},
                          {7, nullptr, false, false}};
    for (const Case& c : cases) {
        divisor = c.divisor;
        ds.Refresh();
        if (c.code) {
            ASSERT_TRUE(ds.Locate(QStringLiteral("Code"), QString::fromLatin1(c.code), {})) << c.code;
        } else {
            EXPECT_TRUE(ds.IsEmpty());
        }
        EXPECT_EQ(ds.HasRecordBeside(true), c.before) << c.divisor << " " << (c.code ? c.code : "");
        EXPECT_EQ(ds.HasRecordBeside(false), c.after) << c.divisor << " " << (c.code ? c.code : "");
    }
}

// The records a walk from the first to the last sees.
int Walked(TDataSet& dataSet)
{
    int count = 0;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        ++count;
    return count;
}

// Under a filter the count is what a walk sees, whatever changed: through the dataset, by others,
// unheard (a store writing with the changes off, a plain member, a change while a record is read)
// or outside the dataset (what a filter event reads). The grid's scroll bar numbers the records
// (0 to 3) only while no filter is on, else it stands for the first, a middle and the last place
// (0 to 2).
TEST_F(PermaExposerTest, AFilteredCountIsWhatAWalkSeesAfterEveryChange)
{
    AddThing(QStringLiteral("D"), 4);
    OpenItems();
    int divisor = 2;
    const TFilterRecordEvent divisible = [&](TDataSet*, bool& accept) {
        accept = F("Quantity")->AsInteger() % divisor == 0 && F("Note")->AsString() != QLatin1String("out");
    };
    ds.OnFilterRecord = divisible;
    ds.SetFiltered(true);
    bool armed = false;  // the next value read changes B
    ds.OnTranslate = [&](TPermaCustomExposer*, TField*, QVariant&, bool write) {
        if (!write && std::exchange(armed, false))
            Item(1)->SetQuantity(6);
    };
    TDataSource source;
    source.SetDataSet(&ds);
    TDBGrid grid;
    grid.resize(300, 160);
    grid.SetDataSource(&source);
    grid.show();
    const auto edit = [&](const char* code, int quantity) {
        ASSERT_TRUE(ds.Locate(QStringLiteral("Code"), QString::fromLatin1(code), {}));
        ds.Edit();
        F("Quantity")->SetAsInteger(quantity);
    };
    struct Case {
        const char* change;
        std::function<void()> make;
        int count;
        int barMaximum;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, 2, 2},  // B2 D4
        {"filter text", [&] { ds.SetFilter(QStringLiteral("Code <> 'B'")); }, 1, 2},
        {"filter text cleared", [&] { ds.SetFilter(QString()); }, 2, 2},
        {"filtering off", [&] { ds.SetFiltered(false); }, 4, 3},
        {"filtering on", [&] { ds.SetFiltered(true); }, 2, 2},
        {"event replaced",
         [&] {
             ds.OnFilterRecord = [&](TDataSet*, bool& accept) { accept = F("Quantity")->AsInteger() == 4; };
             ds.First();
         },
         1, 2},
        {"event set again",
         [&] {
             ds.OnFilterRecord = divisible;
             ds.First();
         },
         2, 2},
        {"appended",
         [&] {
             ds.Append();
             F("Code")->SetAsString(QStringLiteral("E"));
             F("Quantity")->SetAsInteger(6);
             ds.Post();
         },
         3, 2},  // B2 D4 E6
        {"posted out of the filter",
         [&] {
             edit("B", 5);
             ds.Post();
         },
         2, 2},
        {"written, not posted", [&] { edit("D", 7); }, 1, 2},  // E6
        {"written and cancelled",
         [&] {
             edit("E", 7);
             ds.Cancel();
         },
         1, 2},
        {"changed by others", [&] { Item(0)->SetQuantity(8); }, 2, 2},  // A8 E6
        {"deleted",
         [&] {
             ASSERT_TRUE(ds.Locate(QStringLiteral("Code"), QStringLiteral("E"), {}));
             ds.Delete();
         },
         1, 2},
        {"written by a store, changes off",
         [&] {
             ds.DisableChanges();
             Item(2)->SetQuantity(4);
             ds.EnableChanges();
         },
         2, 2},  // A8 C4
        {"a plain member changed", [&] { Item(0)->SetNote(QStringLiteral("out")); }, 1, 2},
        {"changed while a record is read",
         [&] {
             armed = true;
             ds.First();
         },
         2, 2},                                                               // B6 C4
        {"what the filter event reads outside", [&] { divisor = 3; }, 1, 2},  // B6
        {"reloaded",
         [&] {
             divisor = 4;
             ds.Close();
             ds.Open();
         },
         1, 2},  // C4
        {"refreshed",
         [&] {
             divisor = 2;
             ds.Refresh();
         },
         2, 2},
    };
    for (const Case& c : cases) {
        c.make();
        EXPECT_EQ(ds.RecordCount(), c.count) << c.change;  // a written value is the object's at once
        EXPECT_EQ(grid.verticalScrollBar()->maximum(), c.barMaximum) << c.change;
        const int seen = Walked(ds);
        EXPECT_EQ(ds.RecordCount(), seen) << c.change;
    }
    corvix::test::SaveScreenshot(&grid, QStringLiteral("exposer_filtered_grid"));
}

// Items of a plain list change without the dataset hearing of it: the count under a filter is
// still what a walk sees.
TEST_F(PermaExposerTest, AFilteredCountOverAPlainListIsWhatAWalkSees)
{
    TObjectList list(false);
    for (int i = 0; i < 3; ++i)
        list.Add(Item(i));  // A1 B2 C3
    TExpoThing* other = AddThing(QStringLiteral("D"), 4);
    TObject* outside = Item(1);  // B2, once removed
    TPermaExposer plain;
    plain.SetObjectClass(&TExpoThing::staticMetaObject);
    plain.SetMode(amContent);
    plain.SetSubject(&list);
    plain.SetFilter(QStringLiteral("Quantity > 1"));
    plain.SetFiltered(true);
    const struct {
        const char* change;
        std::function<void()> make;
        int count;
    } cases[] = {
        {"nothing", [] {}, 2},
        {"an item replaced",
         [&] {
             list.Delete(0);
             list.Insert(0, other);
         },
         3},  // D4 B2 C3
        {"an item added", [&] { list.Add(Item(0)); }, 3},
        {"an item removed", [&] { list.Remove(Item(1)); }, 2},  // D4 C3 A1
        // As many objects as before, so a count kept for that number would stay 2.
        {"an item exchanged for one outside the list",
         [&] {
             TObject* inside = list.Items(2);
             list.SetItems(2, outside);
             outside = inside;
         },
         3},                                                   // D4 C3 B2
        {"items exchanged", [&] { list.Exchange(0, 2); }, 3},  // B2 C3 D4
    };
    for (const auto& c : cases) {
        c.make();
        EXPECT_EQ(plain.RecordCount(), c.count) << c.change;
        EXPECT_EQ(Walked(plain), c.count) << c.change;
    }
}

// A filter bounds a search as it bounds a walk: Locate and Lookup find only an object the filter
// lets through (the first such, though a hidden one matches before it), a failed Locate leaves
// the cursor where it was; by the filter event and by a filter text alike.
TEST_F(PermaExposerTest, LocateAndLookupFindOnlyWhatTheFilterLetsThrough)
{
    AddThing(QStringLiteral("D"), 4);
    AddThing(QStringLiteral("X"), 5);
    AddThing(QStringLiteral("X"), 6);
    OpenItems();
    struct Case {
        const char* fields;
        QVariant key;
        TLocateOptions options;
        const char* found;  // code and quantity found, empty for none
    };
    const Case cases[] = {
        {"Code", QStringLiteral("A"), {}, ""},
        {"Code", QStringLiteral("B"), {}, "B2"},
        {"Code", QStringLiteral("X"), {}, "X6"},
        {"Code", QStringLiteral("x"), TLocateOptions(loCaseInsensitive), "X6"},
        {"Code;Quantity", QVariantList{QStringLiteral("X"), 5}, {}, ""},
        {"Quantity", 3, {}, ""},
        {"Quantity", 4, {}, "D4"},
    };
    for (bool byEvent : {true, false}) {
        if (byEvent)
            ds.OnFilterRecord = [this](TDataSet*, bool& accept) { accept = F("Quantity")->AsInteger() % 2 == 0; };
        else
            ds.SetFilter(QStringLiteral("Quantity <> 1 and Quantity <> 3 and Quantity <> 5"));
        ds.SetFiltered(true);
        for (const Case& c : cases) {
            const std::string name =
                std::string(c.fields) + " " + c.key.toString().toStdString() + (byEvent ? " by event" : " by text");
            ds.First();
            const QString before = F("Code")->AsString() + F("Quantity")->AsString();
            const QString found = QString::fromLatin1(c.found);
            EXPECT_EQ(ds.Locate(QString::fromLatin1(c.fields), c.key, c.options), !found.isEmpty()) << name;
            EXPECT_EQ(F("Code")->AsString() + F("Quantity")->AsString(), found.isEmpty() ? before : found) << name;
            if (c.options == TLocateOptions()) {
                ds.First();
                const QVariant quantity = ds.Lookup(QString::fromLatin1(c.fields), c.key, QStringLiteral("Quantity"));
                EXPECT_EQ(quantity.isNull() ? QString() : quantity.toString(), found.mid(1)) << name;
            }
        }
        ds.SetFiltered(false);
        ds.OnFilterRecord = {};
        ds.SetFilter({});
    }
}

TEST_F(PermaExposerTest, DetailsFollowTheirMasterAndNestedOnesRebindWhileClosed)
{
    TPermaHolder<TExpoThing> child = NewPermaObject<TExpoThing>(connector.Get());
    child->SetCode(QStringLiteral("N"));
    Item(1)->Items_->Add(child.Release());
    OpenItems();
    TDataSource source;
    source.SetDataSet(&ds);
    TPermaExposer detail;
    detail.SetMode(amContent);
    detail.SetContainerName(QStringLiteral("Items"));
    detail.SetObjectClass(&TExpoThing::staticMetaObject);
    detail.SetMasterSource(&source);
    EXPECT_EQ(detail.RecordCount(), 0);
    ds.Next();
    EXPECT_EQ(detail.Subject(), Item(1));
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName(QStringLiteral("Code"))->AsString(), "N");
    // An edit of the detail is undone with the master's.
    detail.Edit();
    detail.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("M"));
    ds.UndoRecordBuffer();
    EXPECT_EQ(static_cast<TExpoThing*>(Item(1)->Items_->Items(0))->Code(), "N");
    detail.Cancel();
    detail.MasterLink()->SetDataSource(nullptr);

    // A closed nested dataset hears its parent scroll and binds itself again.
    auto* nested = qobject_cast<TPermaExposer*>(qobject_cast<TDataSetField*>(F("Items"))->NestedDataSet());
    ASSERT_NE(nested, nullptr);
    nested->Close();
    ds.First();
    EXPECT_TRUE(nested->Active());
    EXPECT_EQ(nested->Subject(), Item(0));
    EXPECT_EQ(nested->RecordCount(), 0);
    nested->Close();
    ds.Next();
    EXPECT_EQ(nested->RecordCount(), 1);
}

}  // namespace
}  // namespace corvix
