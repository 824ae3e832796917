/*
 * Tests the object containers of persistent classes, TPermaParts and TPermaReferences on a
 * TTestMaster, together with TPermaObjectReferenceList. Each test gets a fresh master on the
 * fixture's connector. NewDetail returns a detail whose count the caller owns, and StoreAway
 * stores a person and drops it from memory, so later access must load it. The tests follow the
 * list operations and the before and after notifications the master records in ContentChanges.
 * They also check reference counts and owners as objects enter and leave, and parts kept as
 * references. The remaining cases are references that load on demand, Assign, and the binary and
 * XML stream and blob forms.
 */
#include "PermaContainers.h"
#include "PermaQuery.h"

#include "PermaComplexTestModel.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// The class name passed to AddReference for persons.
const QString Person = QStringLiteral("TTestPerson");

// Reading Items can load an unloaded entry, so collecting ids may fetch objects as a side effect.
QStringList IdsOf(TPermaContainer* container)
{
    QStringList ids;
    for (int i = 0; i < container->Count(); ++i)
        ids << container->Items(i)->Id();
    return ids;
}

class PermaContainersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterComplexTestModel();
        // A new master per test, so ContentChanges starts empty and the master unchanged.
        master_ = NewPermaObject<TTestMaster>(Connector());
    }

    TPermaTestConnector* Connector() { return connector_.Get(); }
    TTestMaster* Master() { return master_.Get(); }
    // A new detail named name; the count goes to the caller.
    TTestDetail* NewDetail(const QString& name)
    {
        TPermaHolder<TTestDetail> detail = NewPermaObject<TTestDetail>(Connector());
        detail->SetId(name);
        detail->Name_->SetValue(name);
        // Release hands the creation count to the caller; a container's Add takes that count over.
        return detail.Release();
    }
    // A TTestPerson stored and no longer in memory.
    void StoreAway(const QString& id, const QString& name = {}) { StoredPerson(Connector(), id, name); }

    TDefaultTestConnector connector_;
    // Some tests reset this to destroy the master and see the counts it held come back.
    TPermaHolder<TTestMaster> master_;
};

// --- the list operations ---------------------------------------------------------------------

TEST_F(PermaContainersTest, AddTellsTheOwnerBeforeAndAfterAndMarksItChanged)
{
    TPermaParts* details = Master()->Details_;
    EXPECT_EQ(details->Add(NewDetail(QStringLiteral("D1"))), 0);
    details->Insert(0, NewDetail(QStringLiteral("D0")));

    EXPECT_EQ(IdsOf(details), QStringList({QStringLiteral("D0"), QStringLiteral("D1")}));
    // Add reports index -1 before the item has a position and the real index after; Insert knows
    // its index both times.
    EXPECT_EQ(Master()->ContentChanges,
              QStringList({QStringLiteral("Before Details ctAdd -1 D1"), QStringLiteral("After Details ctAdd 0 D1"),
                           QStringLiteral("Before Details ctAdd 0 D0"), QStringLiteral("After Details ctAdd 0 D0")}));
    EXPECT_TRUE(details->IsChanged());
    EXPECT_TRUE(Master()->IsChanged());
    // An added part takes the master as owner and the container as its owner attribute.
    EXPECT_EQ(details->Items(0)->Owner(), Master());
    EXPECT_EQ(details->Items(0)->OwnerAttribute(), details);
}

TEST_F(PermaContainersTest, IndexesOutsideTheListRaiseTheRangeError)
{
    TPermaParts* details = Master()->Details_;
    details->Insert(0, NewDetail(QStringLiteral("D0")));  // 0 is taken unchecked into an empty list
    TPermaHolder<TTestDetail> spare(NewDetail(QStringLiteral("D9")));

    // Insert checks its index against the existing items, so 1 fails on a one-item list.
    EXPECT_EQ(ErrorOf([&] { details->Insert(1, spare.Get()); }),
              QStringLiteral("EPermaRangeError: Indice fuori dai limiti (1)"));
    EXPECT_EQ(ErrorOf([&] { details->Items(-1); }), QStringLiteral("EPermaRangeError: Indice fuori dai limiti (-1)"));
    EXPECT_EQ(ErrorOf([&] { details->Delete(1); }), QStringLiteral("EPermaRangeError: Indice fuori dai limiti (1)"));
    EXPECT_EQ(ErrorOf([&] { details->SetItems(1, spare.Get()); }),
              QStringLiteral("EPermaRangeError: Indice fuori dai limiti (1)"));
    EXPECT_EQ(ErrorOf([&] { details->Exchange(0, 1); }),
              QStringLiteral("EPermaRangeError: Indice fuori dai limiti (1)"));
    // None of the failed calls changed the list or took a count from the spare.
    EXPECT_EQ(details->Count(), 1);
    EXPECT_EQ(spare->RefCount(), 1);
}

TEST_F(PermaContainersTest, RefusedObjectsLeaveTheContainerAndTheOwnerUntouched)
{
    TPermaHolder<TTestDetail> persistent(NewDetail(QStringLiteral("D1")));
    persistent->SetPersistentId(QStringLiteral("D1"));
    auto person = NewPermaObject<TTestPerson>(Connector());
    TPermaParts loose;
    loose.SetOwner(Master());
    // The master starts unchanged so the test can show that no refused call marks it.
    Master()->Unchanged();

    // In order, the cases are: a null object; a persistent object in embedded parts; a part of the
    // wrong class; an owner added to a container it owns; AddReference on embedded storage; a
    // reference of the wrong class; and an unregistered class. Each must raise before any
    // notification or count change.
    const struct {
        std::function<void()> call;
        QString error;
    } cases[] = {
        {[&] { Master()->Details_->Add(nullptr); },
         QStringLiteral("EPermaError: Oggetto non assegnato nell'attributo TPermaParts('Details')")},
        {[&] { Master()->Details_->Add(persistent.Get()); },
         QStringLiteral("EPermaValidationError: Oggetto persistente TTestDetail('D1') non permesso.")},
        {[&] { Master()->Details_->Add(person.Get()); },
         QStringLiteral("EPermaValidationError: Oggetto della classe TTestPerson non valido nell'attributo "
                        "TPermaParts('Details'). Richiesta classe TTestDetail")},
        {[&] { loose.Add(Master()); },
         QStringLiteral("EPermaError: Ricorsione del proprietario dell'oggetto TTestMaster('')")},
        {[&] { Master()->Details_->AddReference(QStringLiteral("TTestDetail"), QStringLiteral("D1")); },
         QStringLiteral("EPermaError: Operazione (AddReference) non supportata per l'attributo "
                        "TPermaParts('Details'). "
                        "Ragione: StorageKind = skEmbedded.")},
        {[&] { Master()->Friends_->AddReference(QStringLiteral("TTestDetail"), QStringLiteral("D1")); },
         QStringLiteral("EPermaValidationError: Oggetto della classe TTestDetail non valido nell'attributo "
                        "TPermaReferences('Friends'). Richiesta classe TTestPerson")},
        {[&] { Master()->Friends_->AddReference(QStringLiteral("TNoSuchClass"), QStringLiteral("X")); },
         QStringLiteral("EPermaError: Classe TNoSuchClass non registrata")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.call), c.error);

    EXPECT_EQ(Master()->Details_->Count(), 0);
    EXPECT_EQ(Master()->Friends_->Count(), 0);
    EXPECT_TRUE(Master()->ContentChanges.isEmpty());
    EXPECT_FALSE(Master()->IsChanged());
    // Refused objects keep only the test's own count.
    EXPECT_EQ(persistent->RefCount(), 1);
    EXPECT_EQ(person->RefCount(), 1);
}

TEST_F(PermaContainersTest, AddReferenceRefusedByTheStorageKindSendsNoChange)
{
    Master()->Unchanged();
    // Virtual parts refuse AddReference by returning -1 rather than raising, and no After
    // notification follows.
    EXPECT_EQ(Master()->Virtuals_->AddReference(Person, QStringLiteral("P1")), -1);

    EXPECT_EQ(Master()->Virtuals_->Count(), 0);
    EXPECT_FALSE(Master()->Virtuals_->IsChanged());
    EXPECT_FALSE(Master()->ContentChanges.join(QLatin1Char('\n')).contains(QStringLiteral("After")));
}

TEST_F(PermaContainersTest, DeleteRemoveAndClearGiveEveryCountBack)
{
    TPermaParts* details = Master()->Details_;
    std::vector<TPermaHolder<TTestDetail>> watched;
    for (const char* name : {"D0", "D1", "D2", "D3"}) {
        TTestDetail* detail = NewDetail(QLatin1String(name));
        // Each watch shares a count, so a detail in the list has two and drops back to one once it
        // leaves.
        watched.push_back(TPermaHolder<TTestDetail>::Share(detail));
        details->Add(detail);
        EXPECT_EQ(detail->RefCount(), 2);
    }
    Master()->ContentChanges.clear();

    details->Delete(1);
    // After Delete(1) the list is D0, D2, D3, so Remove returns index 1 for D2. D1 is already
    // gone, so its Remove gives -1.
    EXPECT_EQ(details->Remove(watched[2].Get()), 1);
    EXPECT_EQ(details->Remove(watched[1].Get()), -1);
    // Clear sends one notification pair for the whole list, with index -1 and no object.
    details->Clear();

    EXPECT_EQ(
        Master()->ContentChanges,
        QStringList({QStringLiteral("Before Details ctRemove 1 D1"), QStringLiteral("After Details ctRemove 1 D1"),
                     QStringLiteral("Before Details ctRemove 1 D2"), QStringLiteral("After Details ctRemove 1 D2"),
                     QStringLiteral("Before Details ctClear -1 nil"), QStringLiteral("After Details ctClear -1 nil")}));
    // Every detail has left with its owner cleared and only the watch's count remaining.
    for (const auto& detail : watched) {
        EXPECT_EQ(detail->RefCount(), 1);
        EXPECT_EQ(detail->Owner(), nullptr);
    }
}

TEST_F(PermaContainersTest, PartPutInThroughItemsGetsItsOwnerAndTheOldOneIsFreed)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"));
    StoreAway(QStringLiteral("P2"));
    // Runs once with embedded details and once with persons kept as references in Members.
    for (TPermaParts* parts : {Master()->Details_, Master()->Members_}) {
        const bool embedded = parts == Master()->Details_;
        TPermaObject* first = embedded ? static_cast<TPermaObject*>(NewDetail(QStringLiteral("D1"))) : person.Get();
        if (!embedded)
            first->AddRef();  // the count handed in
        parts->Add(first);
        // old keeps the replaced object alive so it can be checked after SetItems.
        const auto old = TPermaHolder<TPermaObject>::Share(parts->Items(0));
        // For Members the replacement is a new, unstored person made through Create.
        TPermaObject* next = embedded ? static_cast<TPermaObject*>(NewDetail(QStringLiteral("D2")))
                                      : TPermaObject::Create(&TTestPerson::staticMetaObject, Connector());
        const auto watch = TPermaHolder<TPermaObject>::Share(next);

        parts->SetItems(0, next);

        EXPECT_EQ(parts->Items(0), next);
        EXPECT_EQ(next->Owner(), Master());
        EXPECT_EQ(next->OwnerAttribute(), parts);
        // Two counts on the replacement: the creation count taken over by the container, and the
        // watch's.
        EXPECT_EQ(next->RefCount(), 2);
        EXPECT_EQ(old->Owner(), nullptr);
        EXPECT_EQ(old->RefCount(), embedded ? 1 : 2);  // a stored person is also held by the test
        EXPECT_EQ(Master()->ContentChanges.last(),
                  QStringLiteral("After %1 ctReplace 0 %2").arg(parts->Name(), next->Id()));
    }
}

TEST_F(PermaContainersTest, ExchangeMoveAndSortMarkTheContainerWithoutContentNotification)
{
    TPermaParts* details = Master()->Details_;
    for (const char* name : {"C", "A", "D", "B"})
        details->Add(NewDetail(QLatin1String(name)));
    Master()->ContentChanges.clear();
    details->Unchanged();

    // C,A,D,B becomes B,A,D,C after Exchange(0,3). Move(0,2) then takes B out and puts it at index
    // 2, giving A,D,B,C.
    details->Exchange(0, 3);
    details->Move(0, 2);
    EXPECT_EQ(IdsOf(details),
              QStringList({QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("C")}));
    // Calling the TPermaAttribute base reads only the container's own flag, not the changes of its
    // parts.
    EXPECT_TRUE(details->TPermaAttribute::GetIsChanged());

    TPermaObject* holder = nullptr;
    // The comparator receives the owning object first and returns negative, zero or positive, like
    // QString::compare.
    details->Sort([&](TPermaObject* owner, TPermaObject* a, TPermaObject* b) {
        holder = owner;
        return a->Id().compare(b->Id());
    });
    EXPECT_EQ(IdsOf(details),
              QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(holder, Master());
    // Reordering marks the container but sends no content notification.
    EXPECT_TRUE(Master()->ContentChanges.isEmpty());
}

TEST_F(PermaContainersTest, SortingEqualObjectsKeepsThemAll)
{
    TPermaParts* details = Master()->Details_;
    for (const char* name : {"X", "Y", "Z"})
        details->Add(NewDetail(QLatin1String(name)));
    details->Unchanged();

    // With every pair equal, the order after sorting is left open, so only the set of ids is
    // checked; the container is still marked changed.
    details->Sort([](TPermaObject*, TPermaObject*, TPermaObject*) { return 0; });

    QStringList ids = IdsOf(details);
    ids.sort();
    EXPECT_EQ(ids, QStringList({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}));
    EXPECT_TRUE(details->TPermaAttribute::GetIsChanged());
}

TEST_F(PermaContainersTest, ChangedPartsMarkTheContainerAndAreCounted)
{
    TPermaParts* details = Master()->Details_;
    for (const char* name : {"D0", "D1", "D2"})
        details->Add(NewDetail(QLatin1String(name)));
    details->Unchanged();
    EXPECT_FALSE(details->IsChanged());
    EXPECT_EQ(details->ChangeCount(), 0);

    // Changing one part's attribute makes the container report a change, counts one changed part
    // and reaches the master.
    static_cast<TTestDetail*>(details->Items(1))->Name_->SetValue(QStringLiteral("new"));
    EXPECT_TRUE(details->IsChanged());
    EXPECT_EQ(details->ChangeCount(), 1);
    EXPECT_TRUE(Master()->IsChanged());
}

// --- parts kept as references ----------------------------------------------------------------

TEST_F(PermaContainersTest, ExternalPartsLoadOnDemandAndNotifyUnloadedDeletesWithNil)
{
    StoreAway(QStringLiteral("P1"), QStringLiteral("Ann"));
    StoreAway(QStringLiteral("P2"), QStringLiteral("Bob"));
    TPermaParts* members = Master()->Members_;
    // AddReference returns the new index and leaves the entry unloaded until it is read.
    EXPECT_EQ(members->AddReference(Person, QStringLiteral("P1")), 0);
    EXPECT_EQ(members->AddReference(Person, QStringLiteral("P2")), 1);
    EXPECT_FALSE(members->HasItem(0));

    // Reading loads P1 from storage; the loaded part is owned by the master and held only by the
    // container.
    auto* ann = static_cast<TTestPerson*>(members->Items(0));
    EXPECT_EQ(ann->Name_->Value(), QStringLiteral("Ann"));
    EXPECT_EQ(ann->Owner(), Master());
    EXPECT_EQ(ann->RefCount(), 1);
    EXPECT_TRUE(members->HasItem(0));
    EXPECT_EQ(members->IndexOfInstance(ann), 0);

    Master()->ContentChanges.clear();
    // The deleted entry was never loaded, so both notifications carry nil as the object.
    members->Delete(1);
    EXPECT_EQ(Master()->ContentChanges, QStringList({QStringLiteral("Before Members ctRemove 1 nil"),
                                                     QStringLiteral("After Members ctRemove 1 nil")}));

    const auto kept = TPermaHolder<TPermaObject>::Share(ann);
    // DestroyObject drops the loaded instance but keeps the entry as a reference; the test's share
    // becomes the only count and the owner is cleared.
    EXPECT_TRUE(members->DestroyObject(ann));
    EXPECT_FALSE(members->HasItem(0));
    EXPECT_EQ(kept->RefCount(), 1);
    EXPECT_EQ(kept->Owner(), nullptr);
    EXPECT_EQ(members->IndexOf(kept.Get()), 0);  // by class name and persistent Id
    EXPECT_EQ(members->IndexOfInstance(kept.Get()), -1);
}

TEST_F(PermaContainersTest, ExternalPartsTakeOverTheCountHandedIn)
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(Connector());
    const auto watch = TPermaHolder<TTestPerson>::Share(person.Get());
    // Release passes the creation count into Add, and the watch holds the second count.
    Master()->Members_->Add(person.Release());

    EXPECT_EQ(watch->RefCount(), 2);
    EXPECT_EQ(watch->Owner(), Master());
    EXPECT_EQ(Master()->Members_->IndexOfInstance(watch.Get()), 0);
    // Destroying the master gives the container's count back and clears the owner.
    master_.Reset();
    EXPECT_EQ(watch->RefCount(), 1);
    EXPECT_EQ(watch->Owner(), nullptr);
}

// --- references ------------------------------------------------------------------------------

TEST_F(PermaContainersTest, ReferencesTakeACountOfTheirOwnAndListTheContainerInRefBy)
{
    auto ann = StoredPerson(Connector(), QStringLiteral("P1"));
    auto bob = StoredPerson(Connector(), QStringLiteral("P2"));
    TPermaReferences* friends = Master()->Friends_;
    friends->Add(ann.Get());
    friends->Add(bob.Get());
    friends->Add(ann.Get());

    // Each Add takes a count of its own, so ann has the test's count plus two from friends. Each
    // reference adds a RefBy entry, so friends is listed twice.
    EXPECT_EQ(ann->RefCount(), 3);
    EXPECT_EQ(ann->RefByCount(), 2);
    EXPECT_EQ(ann->RefBy(0), friends);
    // References never take ownership.
    EXPECT_EQ(ann->Owner(), nullptr);

    friends->Delete(2);
    EXPECT_EQ(ann->RefCount(), 2);
    // Replacing entry 0 moves one count from ann to bob.
    friends->SetItems(0, bob.Get());
    EXPECT_EQ(ann->RefCount(), 1);
    EXPECT_EQ(bob->RefCount(), 3);
    // DestroyObject releases the instance count but keeps the reference, so IndexOf still finds
    // bob at 0.
    EXPECT_TRUE(friends->DestroyObject(bob.Get()));
    EXPECT_EQ(bob->RefCount(), 2);
    EXPECT_EQ(friends->IndexOf(bob.Get()), 0);

    // Destroying the master releases every reference count and every RefBy entry.
    master_.Reset();
    EXPECT_EQ(ann->RefCount(), 1);
    EXPECT_EQ(bob->RefCount(), 1);
    EXPECT_EQ(ann->RefByCount(), 0);
    EXPECT_EQ(bob->RefByCount(), 0);
}

TEST_F(PermaContainersTest, ReferencesLoadOnDemandFromTheirConnector)
{
    StoreAway(QStringLiteral("P1"), QStringLiteral("Ann"));
    TPermaReferences* friends = Master()->Friends_;
    friends->AddReference(Person, QStringLiteral("P1"));
    // A reference to an id that was never stored.
    friends->AddReference(Person, QStringLiteral("P404"));

    auto* ann = static_cast<TTestPerson*>(friends->Items(0));
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->Name_->Value(), QStringLiteral("Ann"));
    EXPECT_EQ(ann->RefCount(), 1);
    // Reading the missing entry gives null and marks its reference broken.
    EXPECT_EQ(friends->Items(1), nullptr);
    EXPECT_TRUE(friends->RefItems(1)->IsBroken());
    // Remove returns the removed index, 0, leaving only the broken reference.
    EXPECT_EQ(friends->Remove(ann), 0);
    EXPECT_EQ(friends->Count(), 1);
}

TEST_F(PermaContainersTest, AssignCopiesReferencesOnTheSameConnectorAndClonesPartsAlways)
{
    auto ann = StoredPerson(Connector(), QStringLiteral("P1"));
    Master()->Friends_->Add(ann.Get());
    Master()->Details_->Add(NewDetail(QStringLiteral("D1")));
    auto copy = NewPermaObject<TTestMaster>(Connector());

    // On the same connector the copy shares ann and takes a count of its own, while each part is
    // cloned and owned by the copy.
    copy->Friends_->Assign(Master()->Friends_);
    copy->Details_->Assign(Master()->Details_);

    EXPECT_EQ(copy->Friends_->Items(0), ann.Get());
    EXPECT_EQ(ann->RefCount(), 3);
    TPermaObject* clone = copy->Details_->Items(0);
    EXPECT_NE(clone, Master()->Details_->Items(0));
    EXPECT_EQ(clone->Owner(), copy.Get());
    EXPECT_EQ(clone->RefCount(), 1);

    TPermaTestConnector other;
    auto far = NewPermaObject<TTestMaster>(&other);
    // Across connectors the reference resolves to a different instance with a single count, and
    // ann's count stays at 3.
    far->Friends_->Assign(Master()->Friends_);
    EXPECT_NE(far->Friends_->Items(0), ann.Get());
    EXPECT_EQ(far->Friends_->Items(0)->RefCount(), 1);
    EXPECT_EQ(ann->RefCount(), 3);
}

// --- stream forms ----------------------------------------------------------------------------

TEST_F(PermaContainersTest, ContainersTravelInTheirOwnersStreamInBothForms)
{
    auto ann = StoredPerson(Connector(), QStringLiteral("P1"));
    Master()->Details_->Add(NewDetail(QStringLiteral("D1")));
    Master()->Details_->Add(NewDetail(QStringLiteral("D2")));
    Master()->Friends_->Add(ann.Get());
    // A reference to an employee that was never stored, to show unloaded references travel in the
    // stream.
    Master()->Friends_->AddReference(QStringLiteral("TTestEmployee"), QStringLiteral("E1"));

    TMemoryStream binary;
    WriteObjectToStream(&binary, Master());
    // The master's binary stream holds the Friends attribute in exactly this form.
    EXPECT_TRUE(
        binary.Memory().contains(QByteArray("\x07"
                                            "Friends\x0e\x0bTTestPerson\x02P1\x00\x00\x0dTTestEmployee\x02"
                                            "E1\x00\x00\x00",
                                            46)));

    // In both formats the details come back as copies owned by the read master. The first
    // reference comes back unloaded but resolves to the in-memory ann.
    for (TPermaStreamFormat format : {sfBinary, sfXML}) {
        const auto read = ThroughStream(Master(), format);

        EXPECT_EQ(IdsOf(read->Details_), QStringList({QStringLiteral("D1"), QStringLiteral("D2")})) << format;
        EXPECT_EQ(read->Details_->Items(1)->Owner(), read.Get());
        EXPECT_EQ(read->Details_->Items(1)->RefCount(), 1);
        ASSERT_EQ(read->Friends_->Count(), 2);
        EXPECT_FALSE(read->Friends_->HasItem(0));
        EXPECT_EQ(read->Friends_->RefItems(1)->Signature(), QStringLiteral("TTestEmployee.E1"));
        EXPECT_EQ(read->Friends_->Items(0), ann.Get());
    }
    // ann keeps the test's count and the master's; each read master released its own count when it
    // went out of scope.
    EXPECT_EQ(ann->RefCount(), 2);
}

TEST_F(PermaContainersTest, ReferencesBlobInXmlHasItsExactBytes)
{
    Connector()->SetBlobStreamFormat(sfXML);
    TPermaReferences* friends = Master()->Friends_;
    TMemoryStream empty;
    // An empty list writes nothing, not even the root element.
    friends->SaveReferencesToStream(&empty);
    EXPECT_EQ(empty.Size(), 0);

    friends->AddReference(Person, QStringLiteral("P1"));
    friends->AddReference(QStringLiteral("TTestEmployee"), QStringLiteral("A&B"));
    TMemoryStream stream;
    friends->SaveReferencesToStream(&stream);
    // Special characters in ids are escaped, lines end with CR LF, and a blank line follows the
    // root.
    EXPECT_EQ(stream.Memory(), QByteArray("<TPermaReferences>\r\n"
                                          "  <TTestPerson>P1</TTestPerson>\r\n"
                                          "  <TTestEmployee>A&amp;B</TTestEmployee>\r\n"
                                          "</TPermaReferences>\r\n"
                                          "\r\n"));

    stream.SetPosition(0);
    auto read = NewPermaObject<TTestMaster>(Connector());
    read->Friends_->LoadReferencesFromStream(&stream);
    ASSERT_EQ(read->Friends_->Count(), 2);
    EXPECT_EQ(read->Friends_->RefItems(0)->Signature(), QStringLiteral("TTestPerson.P1"));
    EXPECT_EQ(read->Friends_->RefItems(1)->Signature(), QStringLiteral("TTestEmployee.A&B"));
    // Loading marks the container changed.
    EXPECT_TRUE(read->Friends_->IsChanged());
}

TEST_F(PermaContainersTest, ReferencesBlobUnderAnotherRootReadsNothing)
{
    Connector()->SetBlobStreamFormat(sfXML);
    TBytesStream stream(QByteArray("<TOtherReferences>\r\n  <TTestPerson>P1</TTestPerson>\r\n</TOtherReferences>\r\n"));
    Master()->Friends_->AddReference(Person, QStringLiteral("P1"));

    // The load clears the list first, and a root other than TPermaReferences adds nothing, so the
    // earlier P1 is gone.
    Master()->Friends_->LoadReferencesFromStream(&stream);

    EXPECT_EQ(Master()->Friends_->Count(), 0);
}

TEST_F(PermaContainersTest, ReferencesBlobInBinaryIsOneReferenceObjectEach)
{
    TPermaReferences* friends = Master()->Friends_;
    friends->AddReference(Person, QStringLiteral("P1"));
    TMemoryStream stream;
    friends->SaveReferencesToStream(&stream);
    // The exact bytes for one reference in the binary form.
    EXPECT_EQ(stream.Memory(), QByteArray("\x15TPermaObjectReference\x00\x00\x0bTTestPerson\x02P1\x00", 40));

    friends->AddReference(Person, QStringLiteral("P2"));
    TMemoryStream two;
    friends->SaveReferencesToStream(&two);
    two.SetPosition(0);
    auto read = NewPermaObject<TTestMaster>(Connector());
    read->Friends_->LoadReferencesFromStream(&two);
    ASSERT_EQ(read->Friends_->Count(), 2);
    EXPECT_EQ(read->Friends_->RefItems(1)->Signature(), QStringLiteral("TTestPerson.P2"));
}

TEST_F(PermaContainersTest, ObjectsBlobReadsBackInBothFormatsWithExactCounts)
{
    auto ann = StoredPerson(Connector(), QStringLiteral("P1"), QStringLiteral("Ann"));
    auto bob = StoredPerson(Connector(), QStringLiteral("P2"), QStringLiteral("Bob"));
    Master()->Friends_->Add(ann.Get());
    Master()->Friends_->Add(bob.Get());
    Master()->Details_->Add(NewDetail(QStringLiteral("D1")));
    Master()->Details_->Add(NewDetail(QStringLiteral("D2")));

    for (TPermaStreamFormat format : {sfBinary, sfXML}) {
        Connector()->SetBlobStreamFormat(format);
        TMemoryStream friends;
        TMemoryStream details;
        Master()->Friends_->SaveObjectsToStream(&friends);
        Master()->Details_->SaveObjectsToStream(&details);
        if (format == sfXML)
            details.WriteBuffer(QByteArray(" \r\n\t\r\n"));  // blanks after the last element
        friends.SetPosition(0);
        details.SetPosition(0);

        auto read = NewPermaObject<TTestMaster>(Connector());
        read->Friends_->LoadObjectsFromStream(&friends);
        read->Details_->LoadObjectsFromStream(&details);

        ASSERT_EQ(read->Friends_->Count(), 2) << format;
        auto* second = static_cast<TTestPerson*>(read->Friends_->Items(1));
        EXPECT_EQ(second->Name_->Value(), QStringLiteral("Bob"));
        EXPECT_EQ(second->RefCount(), 1);  // the reference's own count only
        EXPECT_EQ(IdsOf(read->Details_), QStringList({QStringLiteral("D1"), QStringLiteral("D2")}));
        EXPECT_EQ(read->Details_->Items(0)->RefCount(), 1);
        EXPECT_EQ(read->Details_->Items(0)->Owner(), read.Get());
    }
}

// --- the object reference list ---------------------------------------------------------------

TEST_F(PermaContainersTest, ReferenceListOwningOrOnlyNaming)
{
    auto ann = StoredPerson(Connector(), QStringLiteral("P1"));
    {
        // The first argument decides whether the list holds instances: owning keeps ann with a
        // count, while naming keeps only its class and id.
        TPermaObjectReferenceList owning(true, Connector(), nullptr);
        TPermaObjectReferenceList naming(false, Connector(), nullptr);
        owning.Add(ann.Get());
        naming.Add(ann.Get());
        // A null is added as an empty reference at index 1.
        EXPECT_EQ(naming.Add(nullptr), 1);

        EXPECT_EQ(ann->RefCount(), 2);
        EXPECT_TRUE(owning.RefItems(0)->HasInstance());
        EXPECT_FALSE(naming.RefItems(0)->HasInstance());
        EXPECT_EQ(naming.RefItems(0)->Signature(), QStringLiteral("TTestPerson.P1"));
        EXPECT_FALSE(naming.RefItems(1)->HasReference());

        // Items on the naming list resolves ann without taking a count.
        EXPECT_EQ(naming.Items(0), ann.Get());
        EXPECT_EQ(ann->RefCount(), 2);
        EXPECT_EQ(naming.IndexOf(ann.Get(), false), 0);
        // IndexOfInstance only finds held instances, so the naming list gives -1 and the owning
        // list 0.
        EXPECT_EQ(naming.IndexOfInstance(ann.Get()), -1);
        EXPECT_EQ(owning.IndexOfInstance(ann.Get()), 0);
        EXPECT_EQ(naming.IndexOfReference(naming.RefItems(1)), 1);
        EXPECT_EQ(naming.Remove(ann.Get()), 0);
        EXPECT_EQ(naming.Count(), 1);
    }
    // The owning list gave its count back when it went out of scope.
    EXPECT_EQ(ann->RefCount(), 1);
}

}  // namespace
