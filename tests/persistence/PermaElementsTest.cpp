/*
 * Checks the three element kinds of the persistence layer on the test model: the free-standing
 * TPermaObjectReference, the owned TPermaPart and the counted TPermaReference, plus the blob form
 * they share. Each test builds objects on the fixture's test connector. Some are kept in memory
 * through a holder from StoredPerson; others are stored away so that only the broker can bring
 * them back. The tests then compare reference counts, RefBy lists, signatures of the form
 * ClassName.Id, change flags and the exact bytes written. SetUp registers the test model before
 * every test, because a class name that is not registered cannot be resolved.
 */
#include "PermaElements.h"
#include "PermaXml.h"

#include "PermaComplexTestModel.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// Class name passed to ReferenceObject and Equals; it must match the registered TTestPerson class.
const QString Person = QStringLiteral("TTestPerson");

// Writes only the reference's attribute form, without a class header. The writer lives in its own
// block, so it is destroyed before Memory() is read and any bytes it holds back have reached the
// stream.
QByteArray WrittenAsObject(TPermaObjectReference& reference)
{
    TMemoryStream stream;
    {
        TPermaWriter writer(&stream);
        reference.WriteAsObject(&writer);
    }
    return stream.Memory();
}

// Fixture whose connector_ is created fresh for each test, so the broker's RetrieveCount starts
// again from the test's own retrieves.
class PermaElementsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterComplexTestModel(); }

    TPermaTestConnector* Connector() { return connector_.Get(); }
    // A TTestPerson stored and no longer in memory.
    void StoreAway(const QString& id, const QString& name = {}) { StoredPerson(Connector(), id, name); }

    TDefaultTestConnector connector_;
};

// --- TPermaObjectReference -------------------------------------------------------------------

TEST_F(PermaElementsTest, OwningReferenceHoldsOneCountAndListsItsOwnerInRefBy)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"));
    auto master = NewPermaObject<TTestMaster>(Connector());
    {
        // An owning reference takes one count on top of the holder's (1 + 1 = 2) and enters its
        // owner attribute, Friends_, in the person's RefBy list.
        TPermaObjectReference reference(person.Get(), true, master->Friends_);
        EXPECT_EQ(person->RefCount(), 2);
        ASSERT_EQ(person->RefByCount(), 1);
        EXPECT_EQ(person->RefBy(0), master->Friends_);

        // Switching ownership off gives back both the count and the RefBy entry but keeps the
        // pointer. Switching it on again takes the count back.
        reference.SetOwnsInstance(false);
        EXPECT_EQ(person->RefCount(), 1);
        EXPECT_EQ(person->RefByCount(), 0);
        EXPECT_EQ(reference.Instance(), person.Get());

        reference.SetOwnsInstance(true);
        EXPECT_EQ(person->RefCount(), 2);
    }
    // Leaving the block destroys the owning reference, which releases its count and its RefBy
    // entry.
    EXPECT_EQ(person->RefCount(), 1);
    EXPECT_EQ(person->RefByCount(), 0);
}

TEST_F(PermaElementsTest, GivingUpTheLastCountKeepsClassNameAndIdInPlaceOfThePointer)
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(Connector());
    person->SetId(QStringLiteral("P1"));
    TPermaObjectReference reference(person.Get(), true, nullptr);
    // From here the reference holds the only count, so the next call frees the object.
    person.Reset();  // the reference now holds the only count

    // Dropping the last count frees the person. The reference then falls back to the class name
    // and Id it read before, so Signature still answers.
    reference.SetOwnsInstance(false);

    EXPECT_FALSE(reference.HasInstance());
    EXPECT_EQ(reference.Signature(), QStringLiteral("TTestPerson.P1"));
}

TEST_F(PermaElementsTest, DestroyInstanceKeepsTheNameResetForgetsIt)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"));
    TPermaObjectReference reference(person.Get(), true, nullptr);

    // DestroyInstance releases only the reference's own count (2 → 1) and keeps the name. Equals
    // then works on names alone.
    reference.DestroyInstance();
    EXPECT_FALSE(reference.HasInstance());
    EXPECT_EQ(person->RefCount(), 1);
    EXPECT_EQ(reference.Signature(), QStringLiteral("TTestPerson.P1"));
    EXPECT_TRUE(reference.Equals(person.Get()));  // by class name and persistent Id

    // Reset, unlike DestroyInstance, also clears the name, and Signature becomes an empty string.
    reference.Reset();
    EXPECT_FALSE(reference.HasReference());
    EXPECT_EQ(reference.Signature(), QString());
}

TEST_F(PermaElementsTest, EqualsComparesInstancesByIdentityAndNamesByPersistentSignature)
{
    auto stored = StoredPerson(Connector(), QStringLiteral("P1"));
    TPermaHolder<TTestPerson> unsaved = NewPermaObject<TTestPerson>(Connector());
    unsaved->SetId(QStringLiteral("P1"));
    TPermaObjectReference empty;
    TPermaObjectReference named;
    // named holds only a class name and an Id, with no instance.
    named.ReferenceObject(Person, QStringLiteral("P1"));
    TPermaObjectReference holding(stored.Get(), false, nullptr);

    EXPECT_TRUE(empty.Equals(nullptr));
    EXPECT_FALSE(named.Equals(nullptr));
    EXPECT_TRUE(named.Equals(stored.Get()));
    // unsaved has the same Id but no persistent Id, so a comparison by name cannot match it.
    EXPECT_FALSE(named.Equals(unsaved.Get()));  // not persistent
    EXPECT_TRUE(holding.Equals(stored.Get()));
    EXPECT_FALSE(holding.Equals(unsaved.Get()));
    // Class names compare without regard to case, but Ids compare exactly, so "p1" does not match
    // "P1".
    EXPECT_TRUE(named.Equals(QStringLiteral("ttestperson"), QStringLiteral("P1")));
    EXPECT_FALSE(named.Equals(Person, QStringLiteral("p1")));
}

TEST_F(PermaElementsTest, DereferenceLoadsOnceAndKeepsOnlyItsOwnCount)
{
    // Stored away, so only the broker can bring P1 back into memory.
    StoreAway(QStringLiteral("P1"), QStringLiteral("Ann"));
    TPermaObjectReference reference;
    reference.ReferenceObject(Person, QStringLiteral("P1"));

    auto* person = static_cast<TTestPerson*>(reference.Dereference(Connector(), true));

    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->Name_->Value(), QStringLiteral("Ann"));
    // The freshly retrieved person carries the reference's count only. The broker keeps none.
    EXPECT_EQ(person->RefCount(), 1);
    // The second Dereference returns the kept pointer. RetrieveCount stays at 1, which shows that
    // no second load happens.
    EXPECT_EQ(reference.Dereference(Connector(), true), person);
    EXPECT_EQ(Connector()->TestBroker()->RetrieveCount, 1);
}

TEST_F(PermaElementsTest, MissingObjectMakesTheReferenceBrokenAndDereferenceTriesAgain)
{
    TPermaObjectReference reference;
    reference.ReferenceObject(Person, QStringLiteral("P9"));

    // A lookup that finds nothing leaves the reference broken but keeps its name, so a later call
    // can retry.
    EXPECT_EQ(reference.Dereference(Connector(), true), nullptr);
    EXPECT_TRUE(reference.IsBroken());
    EXPECT_EQ(reference.Signature(), QStringLiteral("TTestPerson.P9"));

    StoreAway(QStringLiteral("P9"));
    // A broken reference does not block Dereference; it asks the broker again and clears IsBroken
    // once the object exists.
    TPermaObject* found = reference.Dereference(Connector(), true);
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(reference.IsBroken());
    EXPECT_EQ(found->RefCount(), 1);
}

TEST_F(PermaElementsTest, NonOwningDereferenceKeepsNoPointer)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"));
    TPermaObjectReference reference;
    reference.ReferenceObject(Person, QStringLiteral("P1"));

    // With owning false, Dereference only returns the object. It keeps no pointer and takes no
    // count, so the person stays at the holder's single count.
    EXPECT_EQ(reference.Dereference(Connector(), false), person.Get());

    EXPECT_FALSE(reference.HasInstance());
    EXPECT_EQ(reference.Signature(), QStringLiteral("TTestPerson.P1"));
    EXPECT_EQ(person->RefCount(), 1);
}

TEST_F(PermaElementsTest, CloneOwnsAsAskedAndObjectDataBuildsTheObject)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"));
    TPermaObjectReference source(person.Get(), false, nullptr);
    // The source owns nothing, but Clone is asked to own, so the clone adds one count (1 → 2).
    const std::unique_ptr<TPermaObjectReference> clone = TPermaObjectReference::Clone(&source, true, nullptr);
    EXPECT_EQ(clone->Instance(), person.Get());
    EXPECT_EQ(person->RefCount(), 2);

    TPermaObjectReference withData;
    withData.ReferenceObject(Person, QStringLiteral("P1"), std::make_unique<TPermaAbstractObjectData>());
    // With object data attached, retrieval finds the person already in memory and takes another
    // count (2 → 3).
    withData.RetrieveObjectFromObjectData(Connector());
    EXPECT_EQ(withData.Instance(), person.Get());
    EXPECT_EQ(person->RefCount(), 3);

    // Re-pointing to a missing Id releases the count held for P1 (3 → 2), and the retrieval that
    // follows marks the reference broken.
    withData.ReferenceObject(Person, QStringLiteral("P404"), std::make_unique<TPermaAbstractObjectData>());
    withData.RetrieveObjectFromObjectData(Connector());
    EXPECT_TRUE(withData.IsBroken());
    EXPECT_EQ(person->RefCount(), 2);
}

TEST_F(PermaElementsTest, DereferenceOfAnUnregisteredClassRaises)
{
    TPermaObjectReference reference;
    reference.ReferenceObject(QStringLiteral("TNoSuchClass"), QStringLiteral("X"));
    // An unregistered class name raises an error instead of leaving the reference merely broken.
    EXPECT_EQ(ErrorOf([&] { reference.Dereference(Connector(), true); }),
              QStringLiteral("EPermaError: Classe TNoSuchClass non registrata"));
}

TEST_F(PermaElementsTest, AttributeFormIsTwoShortStringsAndTwoNullMarkers)
{
    TPermaObjectReference reference;
    reference.ReferenceObject(Person, QStringLiteral("P1"));
    const QByteArray bytes = WrittenAsObject(reference);
    // The explicit size is needed because the literal holds NUL bytes. It adds up as 1 length byte
    // + 11 for TTestPerson + 1 + 2 for P1 + 2 zero bytes = 17.
    EXPECT_EQ(bytes, QByteArray("\x0bTTestPerson\x02P1\x00\x00", 17));

    TBytesStream stream(bytes);
    TPermaReader reader(&stream);
    TPermaObjectReference read;
    read.ReadAsObject(&reader);
    EXPECT_EQ(read.Signature(), QStringLiteral("TTestPerson.P1"));

    // Same length as the good form, but the last byte is non-zero where a zero is expected, so
    // ReadAsObject must raise.
    TBytesStream truncated(QByteArray("\x0bTTestPerson\x02P1\x00\x07", 17));
    TPermaReader badReader(&truncated);
    EXPECT_NE(ErrorOf([&] { read.ReadAsObject(&badReader); }), QStringLiteral("no error"));
}

TEST_F(PermaElementsTest, NameOrIdBeyond255BytesRaisesInsteadOfBeingCut)
{
    TPermaObjectReference reference;
    reference.ReferenceObject(Person, QString(256, QLatin1Char('x')));
    // Each string carries a one-byte length, so 256 bytes cannot be written. The writer raises
    // rather than cutting the string.
    EXPECT_TRUE(ErrorOf([&] { WrittenAsObject(reference); }).startsWith(QStringLiteral("EWriteError")));

    reference.ReferenceObject(Person, QString(255, QLatin1Char('x')));
    // 255 still fits: 1 + 11 for the class name, 1 + 255 for the Id, then the 2 zero bytes = 270.
    EXPECT_EQ(WrittenAsObject(reference).size(), 1 + 11 + 1 + 255 + 2);
}

TEST_F(PermaElementsTest, ReferenceAsAnObjectOfItsOwnStream)
{
    TPermaObjectReference reference;
    reference.ReferenceObject(Person, QStringLiteral("P1"));
    TMemoryStream stream;
    WriteObjectToStream(&stream, &reference);
    // As a stream of its own, the reference is written with its own length-prefixed class name (1
    // + 21 bytes) and two zero bytes before the content. The whole comes to 40 bytes.
    EXPECT_EQ(stream.Memory(), QByteArray("\x15TPermaObjectReference\x00\x00\x0bTTestPerson\x02P1\x00", 40));

    stream.SetPosition(0);
    // ReadObjectFromStream builds the object from the class name in the stream, so the result must
    // be cast back. The caller owns it.
    std::unique_ptr<TPersistent> read(ReadObjectFromStream(&stream));
    auto* readReference = dynamic_cast<TPermaObjectReference*>(read.get());
    ASSERT_NE(readReference, nullptr);
    EXPECT_EQ(readReference->Signature(), QStringLiteral("TTestPerson.P1"));
    // Ownership is not part of the stream, so a reference read this way owns nothing.
    EXPECT_FALSE(readReference->OwnsInstance());
}

// --- TPermaPart ------------------------------------------------------------------------------

TEST_F(PermaElementsTest, PartIsMadeOnFirstReadOwnedByTheOwnerAndItsChangesMarkTheOwner)
{
    auto master = NewPermaObject<TTestMaster>(Connector());
    // A part starts default and empty. Nothing is created until the first read.
    EXPECT_TRUE(master->Part_->IsDefault());
    EXPECT_FALSE(master->Part_->HasValue());

    // Value() creates a TTestDetail on demand, with master as its owner and Part_ as its owner
    // attribute. Creating it alone does not end IsDefault.
    auto* detail = static_cast<TTestDetail*>(master->Part_->Value());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->ClassName(), QStringLiteral("TTestDetail"));
    EXPECT_EQ(detail->Owner(), master.Get());
    EXPECT_EQ(detail->OwnerAttribute(), master->Part_);
    EXPECT_TRUE(master->Part_->IsDefault());

    // Clearing the change flags first shows that only the detail's own change marks the part and
    // its owner.
    master->Unchanged();
    detail->Name_->SetValue(QStringLiteral("x"));
    EXPECT_TRUE(master->IsChanged());
    EXPECT_TRUE(master->Part_->IsChanged());
    EXPECT_FALSE(master->Part_->IsDefault());

    // kept holds a second count, so the detail outlives Reset. Afterwards that count is the only
    // one left, and the detail no longer has an owner.
    const auto kept = TPermaHolder<TPermaObject>::Share(detail);
    master->Part_->Reset();
    EXPECT_FALSE(master->Part_->HasValue());
    EXPECT_EQ(kept->RefCount(), 1);
    EXPECT_EQ(kept->Owner(), nullptr);
}

TEST_F(PermaElementsTest, PartTakesOverTheCountAndFreesTheObjectItReplaces)
{
    auto master = NewPermaObject<TTestMaster>(Connector());
    TPermaHolder<TTestDetail> first = NewPermaObject<TTestDetail>(Connector());
    const auto watch = TPermaHolder<TTestDetail>::Share(first.Get());
    // Release hands first's count to the part. The part keeps it, so with watch the count is 2.
    master->Part_->SetValue(first.Release());
    EXPECT_EQ(watch->RefCount(), 2);

    // Replacing the value gives back the count of the old detail and clears its owner; only watch
    // still holds it.
    master->Part_->SetValue(NewPermaObject<TTestDetail>(Connector()).Release());

    EXPECT_EQ(watch->RefCount(), 1);
    EXPECT_EQ(watch->Owner(), nullptr);
    EXPECT_EQ(master->Part_->Value()->Owner(), master.Get());
}

TEST_F(PermaElementsTest, PartRefusesObjectsItCannotOwn)
{
    auto master = NewPermaObject<TTestMaster>(Connector());
    auto persistent = NewPermaObject<TTestDetail>(Connector());
    persistent->SetPersistentId(QStringLiteral("D1"));
    auto person = NewPermaObject<TTestPerson>(Connector());
    TPermaTestConnector other;
    auto foreign = NewPermaObject<TTestDetail>(&other);
    TPermaPart loosePart;
    loosePart.SetOwner(master.Get());

    // The four refused cases are: an object that already has a persistent Id, a class other than
    // TTestDetail, an object on another connector, and the owner itself (loosePart is owned by
    // master, so master would own itself).
    EXPECT_EQ(ErrorOf([&] { master->Part_->SetValue(persistent.Get()); }),
              QStringLiteral("EPermaValidationError: Oggetto persistente TTestDetail('D1') non permesso."));
    EXPECT_EQ(ErrorOf([&] { master->Part_->SetValue(person.Get()); }),
              QStringLiteral("EPermaValidationError: Oggetto della classe TTestPerson non valido nell'attributo "
                             "TPermaPart('Part'). Richiesta classe TTestDetail"));
    EXPECT_EQ(ErrorOf([&] { master->Part_->SetValue(foreign.Get()); }),
              QStringLiteral("EPermaValidationError: Connettore non valido per l'oggetto TTestDetail('') "
                             "nell'attributo TPermaPart('Part')"));
    EXPECT_EQ(ErrorOf([&] { loosePart.SetValue(master.Get()); }),
              QStringLiteral("EPermaValidationError: Ricorsione del proprietario dell'oggetto TTestMaster('')"));

    // Every refusal leaves the part empty, the owner unchanged and each object's count at 1, so a
    // failed SetValue takes no count.
    EXPECT_FALSE(master->Part_->HasValue());
    EXPECT_FALSE(master->IsChanged());
    for (TPermaObject* object : {static_cast<TPermaObject*>(persistent.Get()), static_cast<TPermaObject*>(person.Get()),
                                 static_cast<TPermaObject*>(foreign.Get())})
        EXPECT_EQ(object->RefCount(), 1);
}

TEST_F(PermaElementsTest, PartAssignClonesOnItsOwnConnectorAndStreamsInFull)
{
    auto master = NewPermaObject<TTestMaster>(Connector());
    // Reading Value() creates the detail, so a name can be set on it straight away.
    static_cast<TTestDetail*>(master->Part_->Value())->Name_->SetValue(QStringLiteral("x"));
    TPermaTestConnector other;
    auto copy = NewPermaObject<TTestMaster>(&other);

    // Assign across connectors builds a new detail on copy's connector, owned by copy, with the
    // same attribute values.
    copy->Part_->Assign(master->Part_);
    TPermaObject* clone = copy->Part_->Value();
    EXPECT_NE(clone, master->Part_->Value());
    EXPECT_EQ(clone->Connector(), &other);
    EXPECT_EQ(clone->Owner(), copy.Get());
    EXPECT_EQ(static_cast<TTestDetail*>(clone)->Name_->Value(), QStringLiteral("x"));

    for (TPermaStreamFormat format : {sfBinary, sfXML}) {
        // A part is streamed in full, so the detail read back carries its own name and is owned by
        // the object read.
        const auto read = ThroughStream(master.Get(), format);
        auto* detail = static_cast<TTestDetail*>(read->Part_->Value());
        EXPECT_EQ(detail->Name_->Value(), QStringLiteral("x")) << format;
        EXPECT_EQ(detail->Owner(), read.Get());
        EXPECT_EQ(detail->RefCount(), 1);
    }
}

// --- TPermaReference -------------------------------------------------------------------------

TEST_F(PermaElementsTest, ReferenceLoadsItsObjectOnDemandAndCountsIt)
{
    StoreAway(QStringLiteral("P1"), QStringLiteral("Ann"));
    auto master = NewPermaObject<TTestMaster>(Connector());
    // Naming an object marks the attribute changed at once but loads nothing until the first
    // Value().
    master->Leader_->ReferenceObject(Person, QStringLiteral("P1"));
    EXPECT_TRUE(master->Leader_->IsChanged());
    EXPECT_FALSE(master->Leader_->HasValue());

    auto* person = static_cast<TTestPerson*>(master->Leader_->Value());

    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->Name_->Value(), QStringLiteral("Ann"));
    // The reference's count is the only one. Its RefBy entry is the Leader_ attribute, not the
    // master object.
    EXPECT_EQ(person->RefCount(), 1);
    ASSERT_EQ(person->RefByCount(), 1);
    EXPECT_EQ(person->RefBy(0), master->Leader_);

    const auto kept = TPermaHolder<TTestPerson>::Share(person);
    // DestroyObject lets go of the instance and its RefBy entry but keeps the Id, so the object
    // can be loaded again.
    master->Leader_->DestroyObject();
    EXPECT_EQ(kept->RefCount(), 1);
    EXPECT_EQ(kept->RefByCount(), 0);
    EXPECT_EQ(master->Leader_->ObjectId(), QStringLiteral("P1"));
}

TEST_F(PermaElementsTest, BrokenReferenceAnswersNilUntilItIsGivenAnotherObject)
{
    auto master = NewPermaObject<TTestMaster>(Connector());
    master->Leader_->ReferenceObject(Person, QStringLiteral("P9"));

    EXPECT_EQ(master->Leader_->Value(), nullptr);
    EXPECT_TRUE(master->Leader_->IsBroken());
    EXPECT_EQ(master->Leader_->ObjectClassName(), Person);
    EXPECT_EQ(master->Leader_->ObjectId(), QStringLiteral("P9"));

    StoreAway(QStringLiteral("P9"));
    // Value() does not retry a broken reference. RetrieveCount stays 1 although P9 now exists.
    // Only RetrieveObject asks the broker again.
    EXPECT_EQ(master->Leader_->Value(), nullptr);
    EXPECT_EQ(Connector()->TestBroker()->RetrieveCount, 1);
    EXPECT_NE(master->Leader_->RetrieveObject(), nullptr);
    EXPECT_FALSE(master->Leader_->IsBroken());
}

TEST_F(PermaElementsTest, SettingTheObjectAlreadyReferencedChangesNothing)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"));
    auto master = NewPermaObject<TTestMaster>(Connector());
    // The holder's count plus the reference's count makes 2.
    master->Leader_->SetValue(person.Get());
    EXPECT_EQ(person->RefCount(), 2);
    master->Leader_->DestroyObject();
    master->Unchanged();

    TPermaTestConnector other;
    auto twin = NewPermaObject<TTestPerson>(&other);
    twin->SetPersistentId(QStringLiteral("P1"));
    // twin has the same class and persistent Id as the named P1, so the attribute treats it as the
    // object already referenced. Neither call marks anything changed, and twin gains no count.
    master->Leader_->SetValue(twin.Get());
    master->Leader_->SetValue(person.Get());

    EXPECT_FALSE(master->Leader_->IsChanged());
    EXPECT_FALSE(master->IsChanged());
    EXPECT_EQ(twin->RefCount(), 1);
}

TEST_F(PermaElementsTest, ReferenceRefusesOtherClassesAndUnregisteredNames)
{
    auto master = NewPermaObject<TTestMaster>(Connector());
    // A wrong class is refused against the attribute's required class, and an unknown name fails
    // the registry lookup. Either way nothing is stored or flagged.
    EXPECT_EQ(ErrorOf([&] { master->Leader_->ReferenceObject(QStringLiteral("TTestDetail"), QStringLiteral("D1")); }),
              QStringLiteral("EPermaValidationError: Oggetto della classe TTestDetail non valido nell'attributo "
                             "TPermaReference('Leader'). Richiesta classe TTestPerson"));
    EXPECT_EQ(ErrorOf([&] { master->Leader_->ReferenceObject(QStringLiteral("TNoSuchClass"), QStringLiteral("X")); }),
              QStringLiteral("EPermaError: Classe TNoSuchClass non registrata"));
    EXPECT_FALSE(master->Leader_->HasReference());
    EXPECT_FALSE(master->IsChanged());

    // A descendant of the required class is welcome.
    master->Leader_->ReferenceObject(QStringLiteral("TTestEmployee"), QStringLiteral("E1"));
    EXPECT_EQ(master->Leader_->ObjectClassName(), QStringLiteral("TTestEmployee"));
}

TEST_F(PermaElementsTest, ReferenceWithADefaultIdAnswersThatObject)
{
    // BOSS is stored away. Chief_ answers it without any ReferenceObject call.
    StoreAway(QStringLiteral("BOSS"), QStringLiteral("Boss"));
    StoreAway(QStringLiteral("P1"));
    auto team = NewPermaObject<TTestTeam>(Connector());

    auto* chief = static_cast<TTestPerson*>(team->Chief_->Value());
    ASSERT_NE(chief, nullptr);
    EXPECT_EQ(chief->Name_->Value(), QStringLiteral("Boss"));
    EXPECT_EQ(chief->RefCount(), 1);
    // Still default after loading, because the reference names the default class and Id.
    EXPECT_TRUE(team->Chief_->IsDefault());

    team->Chief_->ReferenceObject(Person, QStringLiteral("P1"));
    EXPECT_FALSE(team->Chief_->IsDefault());
    team->Chief_->ReferenceObject(QStringLiteral("TTestEmployee"), QStringLiteral("BOSS"));
    // IsDefault needs both the exact class and the default Id. The same Id with a descendant class
    // does not count.
    EXPECT_FALSE(team->Chief_->IsDefault());  // not exactly the required class
}

TEST_F(PermaElementsTest, ReferenceStreamsAsNameAndIdAndReadsBackUnloaded)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"));
    auto master = NewPermaObject<TTestMaster>(Connector());
    master->Leader_->SetValue(person.Get());
    TMemoryStream binary;
    WriteObjectToStream(&binary, master.Get());
    // In the binary form, the Leader property is followed by the attribute form of its reference,
    // the same class name, Id and zero bytes as when written alone.
    EXPECT_TRUE(binary.Memory().contains(QByteArray("\x06Leader\x07\x00\x0bTTestPerson\x02P1\x00\x00", 26)));

    for (TPermaStreamFormat format : {sfBinary, sfXML}) {
        const auto read = ThroughStream(master.Get(), format);
        // A reference read from a stream comes back as a name only and resolves on the first
        // Value().
        EXPECT_FALSE(read->Leader_->HasValue()) << format;
        EXPECT_EQ(read->Leader_->ObjectReference()->Signature(), QStringLiteral("TTestPerson.P1"));
        EXPECT_EQ(read->Leader_->Value(), person.Get());
        // Counts are the holder, master's Leader_ and this read's Leader_. Each read is destroyed
        // at the end of its pass, so the count falls back to 2 after the loop.
        EXPECT_EQ(person->RefCount(), 3);
    }
    EXPECT_EQ(person->RefCount(), 2);
}

TEST_F(PermaElementsTest, ReferenceAssignSharesOnTheSameConnectorAndClonesOnAnother)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"));
    auto master = NewPermaObject<TTestMaster>(Connector());
    master->Leader_->SetValue(person.Get());

    auto same = NewPermaObject<TTestMaster>(Connector());
    same->Leader_->Assign(master->Leader_);
    // On the same connector Assign shares the instance and adds one count (2 → 3).
    EXPECT_EQ(same->Leader_->Value(), person.Get());
    EXPECT_EQ(person->RefCount(), 3);

    TPermaTestConnector other;
    auto far = NewPermaObject<TTestMaster>(&other);
    far->Leader_->SetConnector(&other);
    // On another connector Assign builds a clone there. The clone's only count is far's reference.
    far->Leader_->Assign(master->Leader_);
    TPermaObject* clone = far->Leader_->Value();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, person.Get());
    EXPECT_EQ(clone->Connector(), &other);
    EXPECT_EQ(clone->RefCount(), 1);
}

TEST_F(PermaElementsTest, AttachAndDetachSetAndClearTheValue)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"));
    auto master = NewPermaObject<TTestMaster>(Connector());
    EXPECT_TRUE(master->Leader_->AttachObject(person.Get()));
    EXPECT_EQ(master->Leader_->AsObject(), person.Get());
    // DetachObject answers false and changes nothing when given an object other than the one held.
    EXPECT_FALSE(master->Leader_->DetachObject(master.Get()));
    EXPECT_TRUE(master->Leader_->DetachObject(person.Get()));
    EXPECT_FALSE(master->Leader_->HasReference());
    EXPECT_EQ(person->RefCount(), 1);

    // The same calls on the Friends_ list add and remove one entry. A second detach finds nothing
    // to remove.
    EXPECT_TRUE(master->Friends_->AttachObject(person.Get()));
    EXPECT_TRUE(master->Friends_->DetachObject(person.Get()));
    EXPECT_FALSE(master->Friends_->DetachObject(person.Get()));
    EXPECT_EQ(person->RefCount(), 1);
}

// --- objects in blob columns ----------------------------------------------------------------

TEST_F(PermaElementsTest, ElementsKeepTheirObjectInABlobInBothFormats)
{
    auto person = StoredPerson(Connector(), QStringLiteral("P1"), QStringLiteral("Ann"));
    auto master = NewPermaObject<TTestMaster>(Connector());
    static_cast<TTestDetail*>(master->Part_->Value())->Name_->SetValue(QStringLiteral("x"));
    master->Leader_->SetValue(person.Get());

    for (TPermaStreamFormat format : {sfBinary, sfXML}) {
        // The connector's blob format decides how SaveObjectToStream writes and
        // LoadObjectFromStream reads, so each pass checks one format.
        Connector()->SetBlobStreamFormat(format);
        TMemoryStream part;
        TMemoryStream leader;
        master->Part_->SaveObjectToStream(&part);
        master->Leader_->SaveObjectToStream(&leader);
        // Both streams must be rewound before loading, or the reads would start at the end.
        part.SetPosition(0);
        leader.SetPosition(0);

        auto read = NewPermaObject<TTestMaster>(Connector());
        read->Part_->LoadObjectFromStream(&part);
        read->Leader_->LoadObjectFromStream(&leader);

        auto* detail = static_cast<TTestDetail*>(read->Part_->Value());
        EXPECT_EQ(detail->Name_->Value(), QStringLiteral("x")) << format;
        EXPECT_EQ(detail->Owner(), read.Get());
        EXPECT_EQ(detail->RefCount(), 1);
        // loaded's count of 1 shows it is not the in-memory person, which the holder and master
        // already count.
        auto* loaded = static_cast<TTestPerson*>(read->Leader_->Value());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Name_->Value(), QStringLiteral("Ann"));
        EXPECT_EQ(loaded->RefCount(), 1);  // the reference's own count only
    }
}

}  // namespace
