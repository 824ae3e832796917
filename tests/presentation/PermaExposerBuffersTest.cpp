/*
 * Tests the record buffer and the content buffer that record edits, inserts and deletes so they
 * can be undone. A TPermaRecordBuffer captures the published property named by each registered
 * field, and UndoChanges writes those values back. A TPermaContentBuffer collects record buffers
 * and registrations of inserted, deleted or modified objects, then RevertChanges replays them
 * through an IPermaRevertTarget. Here TFriendsTarget plays that target over a master's Friends
 * container. The fixture stores a master M with friends P1, P2 and P3, each named "old", so tests
 * can compare broker data before and after a revert.
 */
#include "PermaAccessors.h"
#include "PermaExposerBuffers.h"
#include "PresentationLibrary.h"

#include "Variants.h"
#include "db/Fields.h"

#include "PermaComplexTestModel.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

// Plain published properties (no attributes) whose writes are logged.
class TLoggedThing : public TObject {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(QString First READ First WRITE SetFirst)
    Q_PROPERTY(QString Second READ Second WRITE SetSecond)
    Q_PROPERTY(QVariant Loose READ Loose WRITE SetLoose)
public:
    QString First() const { return first; }
    // The comma operator assigns, then logs, so the log shows which setters ran and in what order.
    void SetFirst(const QString& value) { first = value, log << QStringLiteral("First=") + value; }
    QString Second() const { return second; }
    void SetSecond(const QString& value) { second = value, log << QStringLiteral("Second=") + value; }
    QVariant Loose() const { return loose; }
    void SetLoose(const QVariant& value) { loose = value, log << QStringLiteral("Loose"); }

    QString first, second;
    QVariant loose;
    QStringList log;
};

// A string field is enough for every property here: undo writes the property whose name the field
// carries, whatever its type, as the log shows.
std::unique_ptr<TField> FieldNamed(const QString& name)
{
    auto field = std::make_unique<TStringField>();
    field->SetFieldName(name);
    return field;
}

TEST(PermaRecordBuffer, UndoPutsRecordedValuesBackLastFirstAndSkipsNoValue)
{
    TLoggedThing thing;
    thing.first = QStringLiteral("f");
    thing.second = QStringLiteral("s");
    // A Null recorded for Loose counts as no value, so undo leaves the later 7 in place.
    thing.loose = Null();
    auto first = FieldNamed(QStringLiteral("First"));
    auto second = FieldNamed(QStringLiteral("Second"));
    auto loose = FieldNamed(QStringLiteral("Loose"));
    TPermaRecordBuffer buffer(&thing, nullptr);
    EXPECT_FALSE(buffer.IsChanged());
    // First is registered twice but gets one buffer, hence a count of 3.
    for (TField* field : {first.get(), second.get(), loose.get(), first.get()})
        buffer.RegisterField(field);
    EXPECT_EQ(buffer.FieldBufferCount(), 3);
    // Registering a field alone already marks the record as modified.
    EXPECT_EQ(buffer.UpdateStatus(), usModified);
    thing.SetFirst(QStringLiteral("F"));
    thing.SetSecond(QStringLiteral("S"));
    thing.SetLoose(7);
    // Cleared so the log holds only the writes made by the undo.
    thing.log.clear();
    buffer.UndoChanges();
    // Writes come in reverse order of registration, Second before First, and nothing is logged for
    // Loose.
    EXPECT_EQ(thing.log, (QStringList{QStringLiteral("Second=s"), QStringLiteral("First=f")}));
    EXPECT_EQ(thing.loose, QVariant(7));
    // Undo also drops the buffers and resets the status, which is why a second undo writes
    // nothing.
    EXPECT_EQ(buffer.FieldBufferCount(), 0);
    EXPECT_EQ(buffer.UpdateStatus(), usUnmodified);
    // Nothing recorded: nothing written.
    thing.log.clear();
    buffer.UndoChanges();
    EXPECT_TRUE(thing.log.isEmpty());
}

// The revert target: the Friends of a master, over the object accessor.
class TFriendsTarget : public IPermaRevertTarget {
public:
    explicit TFriendsTarget(TTestMaster* master) : accessor_(master)
    {
        accessor_.SetContainerName(QStringLiteral("Friends"));
        accessor_.SetMode(amContent);
    }
    TPermaAccessor* Accessor() override { return &accessor_; }
    TObject* RevertSubject() override { return accessor_.Subject(); }
    int ObjectCount() override { return accessor_.ObjectCount(); }
    int DoRemoveObject(TObject* object) override { return accessor_.RemoveObject(object); }
    // Record numbers start at 1 and accessor indices at 0: record number 2 inserts at index 1.
    int InsertObjectAtRecNo(int recNo, TObject* object) override { return accessor_.InsertObject(recNo - 1, object); }
    // Counts calls only, so a test can check that a revert asked for exactly one resync.
    void Resync() override { ++resyncs; }
    bool IsSelector() const override { return selector; }

    bool selector = false;
    int resyncs = 0;

private:
    TPermaObjectAccessor accessor_;
};

class PermaContentBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterComplexTestModel();
        master = NewPermaObject<TTestMaster>(connector.Get());
        master->SetId(QStringLiteral("M"));
        for (const char* id : {"P1", "P2", "P3"}) {
            TPermaHolder<TTestPerson> person =
                StoredPerson(connector.Get(), QString::fromLatin1(id), QStringLiteral("old"));
            master->Friends_->Add(person.Get());
        }
        master->Store();
        name = FieldNamed(QStringLiteral("Name"));
    }
    TTestPerson* Friend(int index) { return static_cast<TTestPerson*>(master->Friends_->Items(index)); }
    QString Ids()
    {
        QString ids;
        for (int i = 0; i < master->Friends_->Count(); ++i)
            ids += Friend(i)->Id();
        return ids;
    }
    // An edit of the name, posted: the record buffer goes to the content buffer.
    void PostedEdit(TPermaContentBuffer& content, TTestPerson* person, const QString& value)
    {
        // Registered before SetValue, so the buffer captures the name as it was before the edit.
        auto* record = new TPermaRecordBuffer(person, nullptr);
        record->RegisterField(name.get());
        person->Name_->SetValue(value);
        content.AddRecordBuffer(record);
        content.RegisterAsModified(person, false);
        // Under automatic apply a post stores at once, so the revert must also write the old data
        // back to the broker.
        if (content.AutoApplyChanges())
            person->Store();
    }
    TPermaTestBroker* Broker() { return connector->TestBroker(); }

    TDefaultTestConnector connector;
    TPermaHolder<TTestMaster> master;
    std::unique_ptr<TField> name;
};

TEST_F(PermaContentBufferTest, InsertedThenDeletedLeavesNoTrace)
{
    TFriendsTarget target(master.Get());
    TPermaContentBuffer content(true);
    TPermaHolder<TTestPerson> added = NewPermaObject<TTestPerson>(connector.Get());
    content.RegisterAsInserted(added.Get());
    // An insert then deleted cancels out: no record buffer remains, and the revert neither inserts
    // nor disposes anything.
    content.RegisterAsDeleted(added.Get(), 4, true);
    EXPECT_EQ(content.RecordBufferCount(), 0);
    const int disposals = Broker()->DisposeCount;
    content.RevertChanges(&target);
    EXPECT_EQ(Ids(), QStringLiteral("P1P2P3"));
    EXPECT_EQ(Broker()->DisposeCount, disposals);
}

TEST_F(PermaContentBufferTest, RevertOfAutoAppliedEditsRestoresAndStoresTheFirstValues)
{
    TFriendsTarget target(master.Get());
    TPermaContentBuffer content(true);
    TTestPerson* p2 = Friend(1);
    // The broker's bytes for P2 before the edits, compared after the revert.
    const QByteArray stored = Broker()->Data(QStringLiteral("TTestPerson"), QStringLiteral("P2"));
    // Two posted edits of one object: one buffer, the value recorded first wins.
    PostedEdit(content, p2, QStringLiteral("mid"));
    PostedEdit(content, p2, QStringLiteral("new"));
    // Both posts of P2 share one buffer, and "old", recorded first, is the value the revert
    // restores.
    EXPECT_EQ(content.RecordBufferCount(), 1);
    content.RevertChanges(&target);
    EXPECT_EQ(p2->Name_->Value(), QStringLiteral("old"));
    EXPECT_FALSE(p2->IsChanged());
    EXPECT_EQ(Broker()->Data(QStringLiteral("TTestPerson"), QStringLiteral("P2")), stored);
    EXPECT_EQ(content.RecordBufferCount(), 0);
}

TEST_F(PermaContentBufferTest, DeletedObjectsComeBackAtTheirRecordWithTheirValuesFromBeforeTheEdit)
{
    TFriendsTarget target(master.Get());
    TPermaContentBuffer content(false);
    TTestPerson* p2 = Friend(1);
    PostedEdit(content, p2, QStringLiteral("new"));
    // Record 2 is P2's place; registering the delete puts back the values from before the edit at
    // once.
    content.RegisterAsDeleted(p2, 2, true);
    EXPECT_EQ(p2->Name_->Value(), QStringLiteral("old"));
    // The buffer only records the delete, so the test takes P2 out of the container itself.
    master->Friends_->Remove(p2);
    EXPECT_EQ(Ids(), QStringLiteral("P1P3"));
    content.RevertChanges(&target);
    EXPECT_EQ(Ids(), QStringLiteral("P1P2P3"));
    // The revert puts back the same instance at its old place.
    EXPECT_EQ(Friend(1), p2);
    EXPECT_EQ(p2->Name_->Value(), QStringLiteral("old"));
}

TEST_F(PermaContentBufferTest, DisposedUnderAutoApplyASelectorStoresACopyAgainAppendedWhenShorter)
{
    TFriendsTarget target(master.Get());
    target.selector = true;
    TPermaContentBuffer content(true);
    // Share adds a reference, so P3 outlives its removal from the container.
    TPermaHolder<TTestPerson> p3 = TPermaHolder<TTestPerson>::Share(Friend(2));
    content.RegisterAsDeleted(p3.Get(), 3, true);
    // Under automatic apply the buffer keeps a separate copy of the deleted object.
    TPermaObject* copy = content.RecordBuffers(0)->DeletedObjectInstance();
    ASSERT_NE(copy, p3.Get());
    p3->Dispose();
    master->Friends_->Remove(p3.Get());
    // Leaves just P2: the list is now shorter than record 3, so the copy is appended, giving P2P3.
    master->Friends_->Delete(0);
    // Dispose took P3 from the broker; for a selector target the revert stores the copy again.
    EXPECT_FALSE(Broker()->Contains(QStringLiteral("TTestPerson"), QStringLiteral("P3")));
    content.RevertChanges(&target);
    EXPECT_EQ(Ids(), QStringLiteral("P2P3"));
    EXPECT_EQ(Friend(1), copy);
    EXPECT_TRUE(Broker()->Contains(QStringLiteral("TTestPerson"), QStringLiteral("P3")));
}

TEST_F(PermaContentBufferTest, RevertOfAStoredInsertDisposesItInAPlainDatasetToo)
{
    TFriendsTarget target(master.Get());
    TPermaContentBuffer content(true);
    TPermaHolder<TTestPerson> added = NewPermaObject<TTestPerson>(connector.Get());
    added->SetId(QStringLiteral("P4"));
    target.Accessor()->AddObject(added.Get());
    // Added through the accessor, registered with the flag set, then stored, so the revert must
    // take it out and dispose it.
    content.RegisterAsModified(added.Get(), true);
    added->Store();
    // The buffer keeps the object alive on its own.
    TTestPerson* object = added.Get();
    added.Reset();
    EXPECT_EQ(object->RefCount(), 2);
    content.RevertChanges(&target);
    EXPECT_EQ(Ids(), QStringLiteral("P1P2P3"));
    // A plain, non-selector target still gets exactly one resync from the revert.
    EXPECT_EQ(target.resyncs, 1);
    EXPECT_FALSE(Broker()->Contains(QStringLiteral("TTestPerson"), QStringLiteral("P4")));
}

}  // namespace
}  // namespace corvix

#include "PermaExposerBuffersTest.moc"
