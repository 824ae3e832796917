/*
 * Runs one set of typed gtest cases over every dataset class and checks each class against the
 * same fixed answers: event order, cursor moves, edits reaching the records, bookmarks, and what
 * data links and data sources receive. Each fixture gets the three people through DataSetKind<T>,
 * which builds a closed dataset. Every dataset event is logged by name into a shared list. SetUp
 * names the dataset, builds it and hooks the log. Each test then opens the dataset itself, and
 * usually clears the log just before the step it checks.
 */
#pragma once

// The dataset protocol (event order, cursor, bookmarks, data links) as a suite that every dataset
// class runs: each class gets the same people and must answer every test alike. A test program
// gives each of its classes a DataSetKind<T> (how the class gets the people and shows them) and
// instantiates the suite over its classes:
//
//     INSTANTIATE_TYPED_TEST_SUITE_P(Platform, DataSetProtocolTest, ::testing::Types<...>);

#include "MemDataSet.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace corvix::test {

// Id (integer), Name (string 10), Status (string 1).
inline std::vector<QVariantList> People()
{
    // Anna is first, Bruno second and Carla last; the tests rely on this order and on there being
    // exactly three rows.
    return {{1, QStringLiteral("Anna"), QStringLiteral("A")},
            {2, QStringLiteral("Bruno"), QStringLiteral("B")},
            {3, QStringLiteral("Carla"), QStringLiteral("C")}};
}

// How each dataset class is given its records and shows them (one per test, kept while the
// dataset lives).
template <class T>
struct DataSetKind;

// The people, closed; the log records every dataset event by name.
template <class T>
class DataSetProtocolTest : public ::testing::Test {
protected:
    // The log is hooked only after the records are made, so each test starts with an empty log and
    // a closed dataset.
    void SetUp() override
    {
        ds.SetName(QStringLiteral("People"));
        Remake(People());
        LogEvents(ds, log);
    }

    // nameRequired is passed through to the kind; the required-fields test sets it and then
    // expects Post to refuse a record that has no Name.
    void Remake(const std::vector<QVariantList>& rows, bool nameRequired = false) { kind.Make(ds, rows, nameRequired); }
    // The names come from the kind rather than from the cursor, so a test can check whether a
    // post, cancel or delete actually reached the stored records.
    QStringList Names() const { return kind.Names(ds); }
    void SetReadOnly() { kind.SetReadOnly(ds); }
    QString Name() const { return ds.FieldByName(QStringLiteral("Name"))->AsString(); }
    // The result is dereferenced without a null check, so each name passed must be a field the
    // dataset really has.
    TField* F(const char* name) const { return ds.FieldByName(QString::fromLatin1(name)); }

    QStringList log;  // declared first: the dataset logs while it closes on destruction
    // Declared before ds so that it is destroyed after ds; the records it provides must outlive
    // the dataset.
    DataSetKind<T> kind;
    T ds;
};

// The suite is declared here and filled with TYPED_TEST_P cases; it runs only over the classes
// that a test program passes to the instantiation.
TYPED_TEST_SUITE_P(DataSetProtocolTest);

// Opening moves to the first record, so the log ends with AfterScroll and the cursor sits at Bof
// on Anna.
TYPED_TEST_P(DataSetProtocolTest, OpenNavigateAndClose)
{
    this->ds.Open();
    EXPECT_EQ(this->log, (QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"}));
    EXPECT_EQ(this->ds.State(), dsBrowse);
    EXPECT_EQ(this->ds.FieldCount(), 3);
    EXPECT_TRUE(this->ds.DefaultFields());
    EXPECT_TRUE(this->ds.Bof());
    EXPECT_FALSE(this->ds.Eof());
    EXPECT_EQ(this->Name(), "Anna");
    EXPECT_EQ(this->ds.RecNo(), 1);

    this->ds.Next();
    EXPECT_EQ(this->Name(), "Bruno");
    EXPECT_FALSE(this->ds.Bof());
    // From Bruno only one step is possible, so MoveBy(5) returns 1, stops on Carla and sets Eof.
    EXPECT_EQ(this->ds.MoveBy(5), 1);
    EXPECT_TRUE(this->ds.Eof());
    EXPECT_EQ(this->Name(), "Carla");
    // From Carla back to Anna is two steps, so MoveBy(-5) returns -2 and sets Bof.
    EXPECT_EQ(this->ds.MoveBy(-5), -2);
    EXPECT_TRUE(this->ds.Bof());
    EXPECT_EQ(this->Name(), "Anna");
    this->ds.Last();
    EXPECT_TRUE(this->ds.Eof());
    EXPECT_EQ(this->Name(), "Carla");
    this->ds.Prior();
    EXPECT_EQ(this->Name(), "Bruno");
    this->ds.SetRecNo(1);
    EXPECT_EQ(this->Name(), "Anna");

    this->log.clear();
    this->ds.Close();
    EXPECT_EQ(this->log, (QStringList{"BeforeClose", "AfterClose"}));
    EXPECT_EQ(this->ds.State(), dsInactive);
    EXPECT_EQ(this->ds.FieldCount(), 0);  // default fields go with the cursor
}

// With no rows, opening fires no AfterScroll and Bof and Eof are both true. Delete fails, and
// writing a field fails because browsing is not editing.
TYPED_TEST_P(DataSetProtocolTest, EmptyDataSet)
{
    this->Remake({});
    this->ds.Open();
    EXPECT_EQ(this->log, (QStringList{"BeforeOpen", "AfterOpen"}));
    EXPECT_TRUE(this->ds.IsEmpty());
    EXPECT_TRUE(this->ds.Bof());
    EXPECT_TRUE(this->ds.Eof());
    EXPECT_TRUE(this->F("Name")->IsNull());
    EXPECT_THROW(this->ds.Delete(), EDatabaseError);
    EXPECT_THROW(this->F("Name")->SetAsString(QStringLiteral("x")), EDatabaseError);  // not editing
}

TYPED_TEST_P(DataSetProtocolTest, EditingEventOrder)
{
    // Each case is a name, an action on the open dataset and the exact event list that action must
    // produce.
    struct Case {
        const char* name;
        std::function<void(TDataSet&)> action;
        QStringList expected;
    };
    auto setName = [](TDataSet& d) { d.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Zed")); };
    // An edit that moves the cursor is posted if it was modified and cancelled if not. Delete
    // while inserting cancels the insert. Prior on the first record fires BeforeScroll but no
    // AfterScroll, because the cursor does not move.
    const std::vector<Case> cases = {
        {"edit post",
         [&](TDataSet& d) {
             d.Edit();
             setName(d);
             d.Post();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
        {"edit cancel",
         [&](TDataSet& d) {
             d.Edit();
             setName(d);
             d.Cancel();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
        {"insert post",
         [&](TDataSet& d) {
             d.Insert();
             setName(d);
             d.Post();
         },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost"}},
        {"append cancel",
         [&](TDataSet& d) {
             d.Append();
             d.Cancel();
         },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforeCancel", "AfterCancel"}},
        {"modified edit posts on scroll",
         [&](TDataSet& d) {
             d.Edit();
             setName(d);
             d.Next();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"unmodified edit cancels on scroll",
         [&](TDataSet& d) {
             d.Edit();
             d.Next();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
        {"delete", [&](TDataSet& d) { d.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"delete while inserting cancels",
         [&](TDataSet& d) {
             d.Insert();
             d.Delete();
         },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforeCancel", "AfterCancel"}},
        {"refresh", [&](TDataSet& d) { d.Refresh(); }, {"BeforeRefresh", "AfterRefresh"}},
        {"next", [&](TDataSet& d) { d.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"prior at first scrolls nowhere", [&](TDataSet& d) { d.Prior(); }, {"BeforeScroll"}},
        {"first", [&](TDataSet& d) { d.First(); }, {"BeforeScroll", "AfterScroll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing and reopening puts the cursor back on the first record in browse state for every
        // case. Posts and deletes from earlier cases stay in the records, and the expected events
        // do not depend on the names.
        this->ds.Close();
        this->ds.Open();
        // The log is cleared after Open, so only the action's own events are compared.
        this->log.clear();
        c.action(this->ds);
        EXPECT_EQ(this->log, c.expected);
        EXPECT_EQ(this->ds.State(), dsBrowse);
    }
}

// Bruno is renamed to Bea and a cancelled rename leaves Bea. Insert puts Ivo before Bea: Anna,
// Ivo, Bea, Carla. Append adds Zoe at the end, giving five rows. Deleting Anna makes Ivo current,
// deleting Zoe makes Carla current, and three rows remain.
TYPED_TEST_P(DataSetProtocolTest, EditsReachTheRecords)
{
    this->ds.Open();
    this->ds.Next();
    this->ds.Edit();
    this->F("Name")->SetAsString(QStringLiteral("Bea"));
    EXPECT_TRUE(this->ds.Modified());
    this->ds.Post();
    EXPECT_EQ(this->Names(), (QStringList{"Anna", "Bea", "Carla"}));
    EXPECT_EQ(this->Name(), "Bea");

    this->ds.Edit();
    this->F("Name")->SetAsString(QStringLiteral("Xx"));
    this->ds.Cancel();
    EXPECT_EQ(this->Name(), "Bea");

    this->ds.Insert();  // before Bea
    this->F("Id")->SetAsInteger(9);
    this->F("Name")->SetAsString(QStringLiteral("Ivo"));
    this->ds.Post();
    EXPECT_EQ(this->Names(), (QStringList{"Anna", "Ivo", "Bea", "Carla"}));
    EXPECT_EQ(this->Name(), "Ivo");

    this->ds.Append();
    this->F("Name")->SetAsString(QStringLiteral("Zoe"));
    this->ds.Post();
    EXPECT_EQ(this->Names().last(), "Zoe");
    EXPECT_EQ(this->Name(), "Zoe");

    this->ds.First();
    this->ds.Delete();
    EXPECT_EQ(this->Name(), "Ivo");
    this->ds.Last();
    this->ds.Delete();
    EXPECT_EQ(this->Name(), "Carla");  // the last record is deleted: the new last becomes current
    EXPECT_EQ(this->ds.RecordCount(), 3);
}

// InsertRecord and AppendRecord post at once. Ugo goes before Bruno, Vera goes last and becomes
// current, and the dataset ends in browse.
TYPED_TEST_P(DataSetProtocolTest, AppendAndInsertRecordWithValues)
{
    this->ds.Open();
    this->ds.Next();
    this->ds.InsertRecord({7, QStringLiteral("Ugo"), QStringLiteral("A")});
    this->ds.AppendRecord({8, QStringLiteral("Vera"), QStringLiteral("B")});
    EXPECT_EQ(this->Names(), (QStringList{"Anna", "Ugo", "Bruno", "Carla", "Vera"}));
    EXPECT_EQ(this->Name(), "Vera");
    EXPECT_EQ(this->ds.State(), dsBrowse);
}

// Abort raises EAbort out of BeforeInsert. Insert and Append then leave no new record and do not
// move the cursor, and the state stays browse.
TYPED_TEST_P(DataSetProtocolTest, BeforeInsertMayAbortSilently)
{
    this->ds.Open();
    this->ds.BeforeInsert = [](TDataSet*) { Abort(); };
    EXPECT_THROW(this->ds.Insert(), EAbort);
    EXPECT_THROW(this->ds.Append(), EAbort);
    EXPECT_EQ(this->ds.State(), dsBrowse);
    EXPECT_EQ(this->ds.RecordCount(), 3);
    EXPECT_EQ(this->Name(), "Anna");
}

TYPED_TEST_P(DataSetProtocolTest, ReadOnlyDataSetRefusesChanges)
{
    // Read-only is set before Open, as the kind applies it to the closed dataset.
    this->SetReadOnly();
    this->ds.Open();
    EXPECT_THROW(this->ds.Edit(), EDatabaseError);
    EXPECT_THROW(this->ds.Append(), EDatabaseError);
    EXPECT_EQ(this->ds.State(), dsBrowse);
}

// The last log entry is BeforePost, so the handler ran before the required check failed. The state
// stays dsInsert, so once the field is filled a second Post succeeds and the count becomes 4.
TYPED_TEST_P(DataSetProtocolTest, RequiredFieldsAreCheckedAfterBeforePost)
{
    this->Remake(People(), true);
    this->ds.Open();
    this->ds.Append();
    this->F("Id")->SetAsInteger(4);
    try {
        this->ds.Post();
        FAIL() << "posted without the required field";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'Name' must have a value");
    }
    EXPECT_EQ(this->log.last(), "BeforePost");
    EXPECT_EQ(this->ds.State(), dsInsert);
    this->F("Name")->SetAsString(QStringLiteral("Dino"));
    this->ds.Post();
    EXPECT_EQ(this->ds.RecordCount(), 4);
}

TYPED_TEST_P(DataSetProtocolTest, Bookmarks)
{
    this->ds.Open();
    this->ds.Next();
    const TBookmark bruno = this->ds.Bookmark();
    this->ds.Last();
    const TBookmark carla = this->ds.Bookmark();
    // Bookmarks compare by record position: Bruno before Carla gives -1, the reverse gives 1, and
    // equal gives 0.
    EXPECT_EQ(this->ds.CompareBookmarks(bruno, carla), -1);
    EXPECT_EQ(this->ds.CompareBookmarks(carla, bruno), 1);
    EXPECT_EQ(this->ds.CompareBookmarks(bruno, bruno), 0);
    this->log.clear();
    this->ds.GotoBookmark(bruno);
    EXPECT_EQ(this->Name(), "Bruno");
    EXPECT_EQ(this->log, (QStringList{"BeforeScroll", "AfterScroll"}));
    EXPECT_TRUE(this->ds.BookmarkValid(bruno));
    // Deleting the bookmarked record makes its bookmark invalid, and going to it then throws.
    this->ds.Delete();
    EXPECT_FALSE(this->ds.BookmarkValid(bruno));
    EXPECT_THROW(this->ds.GotoBookmark(bruno), EDatabaseError);

    this->ds.Append();
    EXPECT_FALSE(this->ds.BookmarkAvailable());  // the new record has none yet
    EXPECT_TRUE(this->ds.Bookmark().isEmpty());
    // Cancel drops the appended record and returns to browse.
    this->ds.Cancel();
}

TYPED_TEST_P(DataSetProtocolTest, DataLinksReceiveEvents)
{
    TDataSource source;
    TLogLink link;
    // The link is attached to the source before the source gets the dataset, so the link sees the
    // Open.
    link.SetDataSource(&source);
    source.SetDataSet(&this->ds);
    QStringList sourceLog;
    // The source logs the state as a number; a data change with no field logs "-".
    source.OnStateChange = [&](TDataSource* s) { sourceLog << QStringLiteral("state:%1").arg(s->State()); };
    source.OnDataChange = [&](TDataSource*, TField* f) {
        sourceLog << QStringLiteral("data:%1").arg(f ? f->FieldName() : "-");
    };

    this->ds.Open();
    EXPECT_EQ(link.log, (QStringList{"active:1"}));
    EXPECT_EQ(sourceLog, (QStringList{"state:1", "data:-"}));
    link.log.clear();
    this->ds.Next();  // one buffer: the window moves by one record
    EXPECT_EQ(link.log, (QStringList{"checkBrowse", "scrolled:1"}));
    link.log.clear();
    this->ds.Edit();
    EXPECT_EQ(link.log, (QStringList{"checkBrowse", "editing:1", "record:-"}));
    link.log.clear();
    this->F("Name")->SetAsString(QStringLiteral("Bob"));
    EXPECT_EQ(link.log, (QStringList{"record:Name"}));
    link.log.clear();
    this->ds.Post();
    // Post first asks the link to write its data back (updateData), then reports the browse check,
    // the end of editing and the change.
    EXPECT_EQ(link.log, (QStringList{"updateData", "checkBrowse", "editing:0", "changed"}));
    link.log.clear();
    this->ds.Close();
    EXPECT_EQ(link.log, (QStringList{"active:0"}));
}

// DisableControls nests: each call needs its own EnableControls. Only the final enable notifies
// links, and it sends a single change instead of one per event. Dataset events keep firing while
// controls are disabled.
TYPED_TEST_P(DataSetProtocolTest, DisableControlsHoldsEventsBack)
{
    TDataSource source;
    TLogLink link;
    link.SetDataSource(&source);
    source.SetDataSet(&this->ds);
    this->ds.Open();
    link.log.clear();
    this->log.clear();
    this->ds.DisableControls();
    EXPECT_TRUE(this->ds.ControlsDisabled());
    this->ds.Next();
    this->ds.Next();
    this->ds.Edit();
    this->F("Name")->SetAsString(QStringLiteral("Cleo"));
    this->ds.Post();
    EXPECT_TRUE(link.log.isEmpty());
    EXPECT_EQ(this->log.first(), "BeforeScroll");  // dataset events still fire
    this->ds.EnableControls();
    EXPECT_EQ(link.log, (QStringList{"changed"}));

    link.log.clear();
    this->ds.DisableControls();
    this->ds.DisableControls();
    this->ds.Edit();
    this->ds.EnableControls();
    EXPECT_TRUE(link.log.isEmpty());
    this->ds.EnableControls();  // the state changed meanwhile: state first, then the enable event
    EXPECT_EQ(link.log, (QStringList{"editing:1", "changed"}));
    this->ds.Cancel();

    link.log.clear();
    // Closing while disabled is reported on enable as the inactive state alone, with no change
    // event.
    this->ds.DisableControls();
    this->ds.Close();
    this->ds.EnableControls();
    EXPECT_EQ(link.log, (QStringList{"active:0"}));
}

// With ten rows and a grid of four buffers, the dataset keeps a four-record window. From the
// start, MoveBy(3) lands on row 3 of rows Anna to P4. Next shifts the window to P2..P5 and the
// active row stays 3. Last shows P7..P10. MoveBy(-3) reaches P7 at row 0, and Prior shifts the
// window up to P6..P9.
TYPED_TEST_P(DataSetProtocolTest, MultiRecordLinkFollowsTheWindow)
{
    std::vector<QVariantList> people = People();
    for (int i = 4; i <= 10; ++i)
        people.push_back({i, QStringLiteral("P%1").arg(i), QStringLiteral("A")});
    this->Remake(people);
    TDataSource source;
    TLogLink grid;
    // The grid asks for four buffers before it is attached, and the dataset's buffer count follows
    // it on Open.
    grid.SetBufferCount(4);
    grid.SetDataSource(&source);
    source.SetDataSet(&this->ds);
    this->ds.Open();
    EXPECT_EQ(this->ds.BufferCount(), 4);
    EXPECT_EQ(grid.RecordCount(), 4);
    EXPECT_EQ(grid.ActiveRecord(), 0);
    this->ds.MoveBy(3);
    EXPECT_EQ(grid.ActiveRecord(), 3);
    grid.log.clear();
    this->ds.Next();  // the window moves down one record
    EXPECT_EQ(grid.ActiveRecord(), 3);
    EXPECT_EQ(grid.log, (QStringList{"checkBrowse", "scrolled:1"}));
    EXPECT_EQ(this->Name(), "P5");
    this->ds.Last();
    EXPECT_EQ(grid.ActiveRecord(), 3);
    EXPECT_EQ(this->Name(), "P10");
    this->ds.MoveBy(-3);
    EXPECT_EQ(grid.ActiveRecord(), 0);
    EXPECT_EQ(this->Name(), "P7");
    this->ds.Prior();
    EXPECT_EQ(grid.ActiveRecord(), 0);
    EXPECT_EQ(this->Name(), "P6");
    // The rows the grid shows, read through the active record.
    QStringList rows;
    // Changing the active record moves which buffered row the fields read, so it is restored
    // afterwards to leave the window as it was.
    const int saved = grid.ActiveRecord();
    for (int i = 0; i < grid.RecordCount(); ++i) {
        grid.SetActiveRecord(i);
        rows << this->Name();
    }
    grid.SetActiveRecord(saved);
    EXPECT_EQ(rows, (QStringList{"P6", "P7", "P8", "P9"}));
}

// Close while editing fires only BeforeClose and AfterClose, with no cancel events, and the
// unposted Zed never reaches the records.
TYPED_TEST_P(DataSetProtocolTest, ClosingWhileEditingDropsTheEdit)
{
    this->ds.Open();
    this->ds.Next();
    this->ds.Edit();
    this->F("Name")->SetAsString(QStringLiteral("Zed"));
    this->log.clear();
    this->ds.Close();
    EXPECT_EQ(this->log, (QStringList{"BeforeClose", "AfterClose"}));
    EXPECT_EQ(this->ds.State(), dsInactive);
    this->ds.Open();
    EXPECT_EQ(this->Names(), (QStringList{"Anna", "Bruno", "Carla"}));
    this->ds.Next();
    EXPECT_EQ(this->Name(), "Bruno");
}

// The list must name every TYPED_TEST_P in the suite; gtest checks at startup that the registered
// names match the defined tests.
REGISTER_TYPED_TEST_SUITE_P(DataSetProtocolTest, OpenNavigateAndClose, EmptyDataSet, EditingEventOrder,
                            EditsReachTheRecords, AppendAndInsertRecordWithValues, BeforeInsertMayAbortSilently,
                            ReadOnlyDataSetRefusesChanges, RequiredFieldsAreCheckedAfterBeforePost, Bookmarks,
                            DataLinksReceiveEvents, DisableControlsHoldsEventsBack, MultiRecordLinkFollowsTheWindow,
                            ClosingWhileEditingDropsTheEdit);

}  // namespace corvix::test
