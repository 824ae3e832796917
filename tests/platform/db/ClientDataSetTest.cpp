/*
 * Exercises TClientDataSet end to end: records held in natural order and viewed through indexes,
 * ranges and filters, a change log that can be merged, cancelled and carried in packets, clone
 * cursors that share one record store, and packets read and written as XML or binary. The fixture
 * builds a four-record People table whose natural order (Ids 3, 1, 2, 4) differs from every key
 * order, so each expected list tells natural order from index order. Most checks read a column
 * through Values, which walks from First to Eof, so the cursor ends past the last visible record
 * and any pending edit is posted first. Packet tests either round-trip through files in a
 * TempFolder or feed hand-written XML and binary bytes straight to the readers.
 */
#include "MemDataSet.h"
#include "TestUtils.h"

#include "db/DBClient.h"

#include "Bcd.h"
#include "Formats.h"

#include <gtest/gtest.h>
#include <QDataStream>
#include <QMetaEnum>
#include <QXmlStreamWriter>
#include <set>
#include <utility>

#include <cmath>

using namespace corvix;
using namespace corvix::test;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The field's texts of every record, in the dataset's order.
QStringList Values(TDataSet& dataSet, const char* field)
{
    QStringList values;
    // Starts at First and stops at Eof, so the cursor is left past the last visible record and
    // callers that need a current record must move it again. Only records that the current index,
    // range and filter let through are listed, in that view's order; an empty view gives an empty
    // list.
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        values << dataSet.FieldByName(S(field))->AsString();
    return values;
}

// People: Id (integer), Name (string 20), City (string 20).
class ClientDataSetTest : public ::testing::Test {
protected:
    // Id is declared required by the fourth argument. Records are appended as Ids 3, 1, 2, 4 so
    // natural order differs from Id order; two records share the name Anna to exercise equal and
    // duplicate keys, and two share Rome. Each append is logged, so the change log starts with
    // four inserts.
    void SetUp() override
    {
        cds.SetName(S("People"));
        cds.FieldDefs().Add(S("Id"), ftInteger, 0, true);
        cds.FieldDefs().Add(S("Name"), ftString, 20);
        cds.FieldDefs().Add(S("City"), ftString, 20);
        cds.CreateDataSet();
        Add(3, "carla", "Rome");
        Add(1, "Anna", "Milan");
        Add(2, "bruno", "Rome");
        Add(4, "Anna", "Turin");
    }
    // The values follow the field order Id, Name, City.
    void Add(int id, const char* name, const char* city) { cds.AppendRecord({id, S(name), S(city)}); }
    QStringList Column(const char* field) { return Values(cds, field); }
    TClientDataSet cds;
};

}  // namespace

TEST_F(ClientDataSetTest, NaturalOrderAndIndexOrders)
{
    EXPECT_EQ(Column("Id"), (QStringList{"3", "1", "2", "4"}));
    // With Name;Id the two Annas tie on Name and are ordered by Id, 1 before 4, then bruno (2) and
    // carla (3).
    cds.SetIndexFieldNames(S("Name;Id"));
    EXPECT_EQ(Column("Id"), (QStringList{"1", "4", "2", "3"}));  // letters before case
    // Descending on every field of City;Id: Turin 4, Rome 3, Rome 2, Milan 1.
    cds.AddIndex(S("ByCityDesc"), S("City;Id"), ixDescending);
    cds.SetIndexName(S("ByCityDesc"));
    // Choosing a named index clears IndexFieldNames; the two settings exclude each other.
    EXPECT_EQ(cds.IndexFieldNames(), QString());
    EXPECT_EQ(Column("Id"), (QStringList{"4", "3", "2", "1"}));
    // The fourth argument names the fields sorted descending inside an otherwise ascending key:
    // Milan 1, then the Rome Ids reversed as 3 and 2, then Turin 4.
    cds.AddIndex(S("Mixed"), S("City;Id"), {}, S("Id"));
    cds.SetIndexName(S("Mixed"));
    EXPECT_EQ(Column("Id"), (QStringList{"1", "3", "2", "4"}));
    // An unknown name throws and leaves the previous index in force, as the next check shows; an
    // unknown field in IndexFieldNames throws as well.
    EXPECT_THROW(cds.SetIndexName(S("Nope")), EDatabaseError);
    EXPECT_EQ(cds.IndexName(), S("Mixed"));
    EXPECT_THROW(cds.SetIndexFieldNames(S("Nope")), EDatabaseError);
    // An empty name returns to natural order.
    cds.SetIndexName({});
    EXPECT_EQ(Column("Id"), (QStringList{"3", "1", "2", "4"}));
    // Only indexes added by name are listed, in the order they were added; the ordering given
    // through IndexFieldNames is not among them.
    EXPECT_EQ(cds.GetIndexNames(), (QStringList{"ByCityDesc", "Mixed"}));
}

TEST_F(ClientDataSetTest, EditingMovesTheRecordInTheIndex)
{
    // FindKey needs a current index, so Id is chosen first.
    cds.SetIndexFieldNames(S("Id"));
    ASSERT_TRUE(cds.FindKey({2}));
    cds.Edit();
    cds.FieldByName(S("Id"))->SetAsInteger(9);
    // Posting a changed key moves the record to its new place in the index and the cursor goes
    // with it: Id 9 now sorts last, so RecNo becomes 4 while the record is still bruno.
    cds.Post();
    EXPECT_EQ(cds.FieldByName(S("Name"))->AsString(), S("bruno"));
    EXPECT_EQ(cds.RecNo(), 4);
    EXPECT_EQ(Column("Id"), (QStringList{"1", "3", "4", "9"}));
    // An inserted record is placed by its key, not at the cursor: Id 0 sorts before 1, so after
    // Post it is record 1 of the five.
    cds.Insert();
    cds.FieldByName(S("Id"))->SetAsInteger(0);
    cds.Post();
    EXPECT_EQ(cds.RecNo(), 1);
    EXPECT_EQ(cds.RecordCount(), 5);
}

TEST_F(ClientDataSetTest, FindKeyAndLocate)
{
    // A case-insensitive index lets FindKey match keys whatever their case.
    cds.AddIndex(S("PK"), S("Name"), TIndexOptions(ixCaseInsensitive));
    cds.SetIndexName(S("PK"));
    EXPECT_TRUE(cds.FindKey({S("BRUNO")}));
    EXPECT_EQ(cds.FieldByName(S("Id"))->AsInteger(), 2);
    EXPECT_TRUE(cds.FindKey({S("anna")}));
    EXPECT_EQ(cds.FieldByName(S("Id"))->AsInteger(), 1);  // the first of equal keys
    EXPECT_FALSE(cds.FindKey({S("Zeno")}));
    EXPECT_EQ(cds.FieldByName(S("Id"))->AsInteger(), 1);  // stays where it was
    // FindNearest settles on the first key at or after the value: "bz" falls between bruno and
    // carla, so carla.
    cds.FindNearest({S("bz")});
    EXPECT_EQ(cds.FieldByName(S("Name"))->AsString(), S("carla"));
    // Locate works on any fields without an index; the case option lets "rome" match Rome, and Id
    // 2 picks bruno out of the two Rome records.
    EXPECT_TRUE(cds.Locate(S("City;Id"), QVariantList{S("rome"), 2}, TLocateOptions(loCaseInsensitive)));
    EXPECT_EQ(cds.FieldByName(S("Name"))->AsString(), S("bruno"));
    cds.SetIndexName({});
    // With no current index FindKey has no key to search and throws.
    EXPECT_THROW(cds.FindKey({1}), EDatabaseError);
}

TEST_F(ClientDataSetTest, KeyViolationsAreErrors)
{
    // The unique index is not made current, yet it still checks every post.
    cds.AddIndex(S("PK"), S("Id"), TIndexOptions(ixPrimary | ixUnique));
    cds.Append();
    cds.FieldByName(S("Id"))->SetAsInteger(2);
    // Id 2 already exists; the failing Post throws without leaving insert state.
    EXPECT_THROW(cds.Post(), EDatabaseError);
    EXPECT_EQ(cds.State(), dsInsert);  // the user may correct the key
    cds.FieldByName(S("Id"))->SetAsInteger(5);
    cds.Post();
    cds.First();
    cds.Edit();
    // Record 1 in natural order is Id 3; changing it to the existing Id 1 is refused too, and
    // Cancel restores it, leaving the four fixture records plus Id 5.
    cds.FieldByName(S("Id"))->SetAsInteger(1);
    EXPECT_THROW(cds.Post(), EDatabaseError);
    cds.Cancel();
    EXPECT_EQ(cds.RecordCount(), 5);
}

TEST_F(ClientDataSetTest, UniqueIndexOnDuplicatesIsRefused)
{
    // The two Annas collide under a case-insensitive unique index, so creating it throws and no
    // index definition is left behind.
    EXPECT_THROW(cds.AddIndex(S("UName"), S("Name"), TIndexOptions(ixUnique | ixCaseInsensitive)), EDatabaseError);
    EXPECT_EQ(cds.IndexDefs().Count(), 0);
    cds.AddIndex(S("UId"), S("Id"), TIndexOptions(ixUnique));
    cds.Append();
    cds.FieldByName(S("Id"))->SetAsInteger(3);
    // Id 3 is taken, so the appended record cannot post.
    EXPECT_THROW(cds.Post(), EDatabaseError);
    cds.Cancel();
    // A deleted record frees its key.
    cds.SetIndexName(S("UId"));
    ASSERT_TRUE(cds.FindKey({3}));
    cds.Delete();
    // Once Id 3 is deleted its key can be used again, and the count is back to four.
    cds.AppendRecord({3, S("new"), S("x")});
    EXPECT_EQ(cds.RecordCount(), 4);
}

TEST_F(ClientDataSetTest, FiltersAndRanges)
{
    // Every fixture record is either in Rome or named Anna, so all four pass, in natural order.
    cds.SetFilter(S("City = 'Rome' or Name = 'Anna'"));
    cds.SetFiltered(true);
    EXPECT_EQ(Column("Id"), (QStringList{"3", "1", "2", "4"}));
    // Of the Rome records only carla is at or after 'c' (bruno starts with 'b'), and RecordCount
    // reports the filtered count of one.
    cds.SetFilter(S("(City = 'Rome') and (Name >= 'c')"));
    EXPECT_EQ(Column("Id"), (QStringList{"3"}));
    EXPECT_EQ(cds.RecordCount(), 1);
    cds.SetFiltered(false);

    // A range needs an index on the fields it bounds; City;Id orders Milan 1, Rome 2, Rome 3,
    // Turin 4.
    cds.SetIndexFieldNames(S("City;Id"));
    cds.SetRange({S("Rome")}, {S("Rome")});
    EXPECT_EQ(Column("Id"), (QStringList{"2", "3"}));
    EXPECT_EQ(cds.RecordCount(), 2);
    // The start bound gives only City, so every Milan record qualifies; the end bound (Rome, 2)
    // keeps Rome 2 but stops before Rome 3.
    cds.SetRange({S("Milan")}, {S("Rome"), 2});
    EXPECT_EQ(Column("Id"), (QStringList{"1", "2"}));
    // A record edited out of the range leaves the view.
    cds.First();
    cds.Edit();
    // First in the range is Milan 1; moving it to Zurich takes it past the end of the range.
    cds.FieldByName(S("City"))->SetAsString(S("Zurich"));
    cds.Post();
    EXPECT_EQ(Column("Id"), (QStringList{"2"}));
    // Without the range all four show in City;Id order, with Zurich 1 now last.
    cds.CancelRange();
    EXPECT_EQ(Column("Id"), (QStringList{"2", "3", "4", "1"}));
}

// A filter bounds a search as it bounds a walk: Locate and Lookup pass over the records it hides,
// even where a hidden one comes first, and a failed Locate leaves the cursor where it was.
TEST_F(ClientDataSetTest, LocateAndLookupFindOnlyWhatTheFilterLetsThrough)
{
    // The same rule as the text filter "City <> 'Milan'", so each text case is repeated through
    // the event.
    const auto notMilan = [](TDataSet* dataSet, bool& accept) {
        accept = dataSet->FieldByName(S("City"))->AsString() != S("Milan");
    };
    // Each case gives a filter text or the event, the Locate fields and key, its options and the
    // Id expected.
    struct Case {
        const char* filter;  // a filter text, or none
        bool byEvent;        // the same filter through the event
        const char* fields;
        QVariant key;
        TLocateOptions options;
        int found;  // the Id found, 0 for none
    };
    const QVariant anna = S("Anna");
    // Anna Id 1 is the only Milan record, so it is hidden whenever Milan is filtered out; Id 1
    // then cannot be found at all, nor can the pair Anna, Milan.
    const Case cases[] = {
        {"City <> 'Milan'", false, "Name", anna, {}, 4},  // the first Anna is hidden
        {nullptr, true, "Name", anna, {}, 4},
        {"City <> 'Milan'", false, "Id", 1, {}, 0},
        {nullptr, true, "Id", 1, {}, 0},
        {"City <> 'Milan'", false, "Name", S("an"), TLocateOptions(loCaseInsensitive) | loPartialKey, 4},
        {nullptr, true, "Name;City", QVariantList{anna, S("Milan")}, {}, 0},
        {"City = 'Milan'", false, "Name", anna, {}, 1},
        {"City = 'Rome'", false, "City", S("Rome"), {}, 3},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.filter ? c.filter : "event") + " " + c.fields;
        cds.SetFilter(c.filter ? S(c.filter) : QString());
        cds.OnFilterRecord = c.byEvent ? TFilterRecordEvent(notMilan) : TFilterRecordEvent();
        cds.SetFiltered(true);
        // Starting on the last visible record gives a failed Locate a known place to stay, and
        // puts the hidden records ahead of any match.
        cds.Last();
        const int before = cds.FieldByName(S("Id"))->AsInteger();
        EXPECT_EQ(cds.Locate(S(c.fields), c.key, c.options), c.found != 0) << name;
        // On failure the cursor must still be on the record it held before the search.
        EXPECT_EQ(cds.FieldByName(S("Id"))->AsInteger(), c.found ? c.found : before) << name;
        // Lookup takes no options, so only the cases without them are checked against it; the
        // partial-key case is skipped.
        if (c.options == TLocateOptions()) {
            cds.Last();
            // Last again, since Locate moved the cursor; Lookup gives a null variant when nothing
            // matches, counted here as Id 0.
            const QVariant id = cds.Lookup(S(c.fields), c.key, S("Id"));
            EXPECT_EQ(id.isNull() ? 0 : id.toInt(), c.found) << name;
        }
        // Filtering is switched off before the next case sets its own filter text and event.
        cds.SetFiltered(false);
    }
    cds.OnFilterRecord = {};
}

TEST_F(ClientDataSetTest, ChangeLog)
{
    // The four appends of SetUp are the four changes.
    EXPECT_EQ(cds.ChangeCount(), 4);  // four inserts
    // Merging empties the log and makes the current values the originals that CancelUpdates
    // returns to.
    cds.MergeChangeLog();
    EXPECT_EQ(cds.ChangeCount(), 0);

    cds.First();
    cds.Edit();
    cds.FieldByName(S("Name"))->SetAsString(S("Carla"));
    // Record 1 in natural order is carla; editing it marks it modified.
    cds.Post();
    EXPECT_EQ(cds.UpdateStatus(), usModified);
    cds.Next();
    // Next is Anna Id 1, which is deleted; with the append below that makes a modification, a
    // deletion and an insertion, three changes.
    cds.Delete();
    cds.AppendRecord({7, S("Gino"), S("Pisa")});
    EXPECT_EQ(cds.UpdateStatus(), usInserted);
    EXPECT_EQ(cds.ChangeCount(), 3);
    EXPECT_EQ(Column("Name"), (QStringList{"Carla", "bruno", "Anna", "Gino"}));

    // Cancelling undoes all three: the deleted Anna comes back in her natural place and Gino goes.
    cds.CancelUpdates();
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(Column("Name"), (QStringList{"carla", "Anna", "bruno", "Anna"}));

    // With logging off, changes take effect but cannot be cancelled: carla is deleted, the cursor
    // lands on the next record, Anna Id 1, and her name becomes Ann.
    cds.SetLogChanges(false);
    cds.First();
    cds.Delete();
    cds.Edit();
    cds.FieldByName(S("Name"))->SetAsString(S("Ann"));
    cds.Post();
    EXPECT_EQ(cds.ChangeCount(), 0);
    cds.CancelUpdates();
    EXPECT_EQ(Column("Name"), (QStringList{"Ann", "bruno", "Anna"}));

    cds.SetLogChanges(true);
    // Emptying with logging on logs a deletion for each of the three records, so CancelUpdates
    // brings them all back.
    cds.EmptyDataSet();
    EXPECT_EQ(cds.RecordCount(), 0);
    EXPECT_EQ(cds.ChangeCount(), 3);
    cds.CancelUpdates();
    EXPECT_EQ(cds.RecordCount(), 3);
}

TEST_F(ClientDataSetTest, ChangeLogTravelsInThePacket)
{
    // From a merged log, the steps below make a modification, a deletion and an insertion.
    cds.MergeChangeLog();
    cds.First();
    cds.Edit();
    // Clearing the field makes it null, read back as an empty text.
    cds.FieldByName(S("City"))->Clear();
    cds.Post();
    cds.Next();
    cds.Delete();
    cds.AppendRecord({8, S("Olga"), S("Bari")});
    const QByteArray xml = cds.XMLData();
    // The log is written into the packet's PARAMS element, so a dataset loaded from this XML can
    // still cancel the changes.
    EXPECT_TRUE(xml.contains("<PARAMS CHANGE_LOG=\"")) << xml.constData();

    TClientDataSet copy;
    copy.SetData(xml);
    EXPECT_EQ(copy.ChangeCount(), 3);
    // The copy shows the current values: carla's city null, Milan's Anna gone, Bari appended.
    EXPECT_EQ(Values(copy, "City"), (QStringList{"", "Rome", "Turin", "Bari"}));
    copy.CancelUpdates();
    EXPECT_EQ(Values(copy, "City"), (QStringList{"Rome", "Milan", "Rome", "Turin"}));
}

TEST_F(ClientDataSetTest, CloneCursorSharesTheRecords)
{
    TClientDataSet clone;
    // The clone reads and writes the same records but keeps its own position, index and state.
    clone.CloneCursor(&cds, true);
    cds.First();
    // Changing the clone's index keeps its current record, Id 3, although a walk under Id would
    // start at Id 1.
    clone.SetIndexFieldNames(S("Id"));
    EXPECT_EQ(clone.FieldByName(S("Id"))->AsInteger(), 3);  // the current record stays
    clone.First();
    EXPECT_EQ(clone.FieldByName(S("Id"))->AsInteger(), 1);
    // Moving the clone does not move the original cursor.
    EXPECT_EQ(cds.FieldByName(S("Id"))->AsInteger(), 3);
    clone.Edit();
    clone.FieldByName(S("Name"))->SetAsString(S("Annie"));
    clone.Post();
    clone.Last();
    clone.Delete();
    // Refresh lets the original show what the clone did: Anna Id 1 renamed, and Id 4, last in the
    // clone's Id order, deleted.
    cds.Refresh();
    EXPECT_EQ(Column("Name"), (QStringList{"carla", "Annie", "bruno"}));
    cds.Close();
    // Closing one cursor does not take away records the clone still uses.
    EXPECT_EQ(clone.RecordCount(), 3);  // the clone keeps the records
}

// ---- packets on file ------------------------------------------------------------------------

namespace {

// One field type with its size, a non-null value to store and the fieldtype attribute expected in
// the XML.
struct TypeCase {
    TFieldType type;
    int size;
    QVariant value;    // as the field's slot holds it
    const char* code;  // the fieldtype written
};

// Covers each field type a packet can hold, with values at the edges of their types: the largest
// int and 16-bit word, a large integer past a double's exact range, the largest scaled Currency, a
// double sum that is not exactly 0.3, text with characters XML must escape and a line break, and
// binary values that include zero bytes. Dates and times are given as day numbers in doubles.
const TypeCase TypeCases[] = {
    {ftString, 10, QStringLiteral("h\u00e9 <&\">\r\nx"), "string"},
    {ftFixedChar, 3, QStringLiteral("ab "), "string"},
    {ftWideString, 8, QStringLiteral("\u4e2d\u6587"), "string.uni"},
    {ftSmallint, 0, -12, "i2"},
    {ftInteger, 0, 2147483647, "i4"},
    {ftWord, 0, 65535, "ui2"},
    {ftAutoInc, 0, 17, "i4"},
    {ftLargeint, 0, QVariant::fromValue<qint64>(-9007199254740993LL), "i8"},
    {ftBoolean, 0, true, "boolean"},
    {ftFloat, 0, 0.1 + 0.2, "r8"},
    {ftCurrency, 0, QVariant::fromValue(Currency::FromScaled(12345678)), "r8"},
    {ftCurrency, 0, QVariant::fromValue(Currency::FromScaled(std::numeric_limits<qint64>::max())), "r8"},
    {ftBCD, 4, QVariant::fromValue(Currency::FromScaled(987654321)), "fixed"},
    {ftFMTBcd, 2, QVariant::fromValue(TBcd::FromScaled(-1225, 2)), "fixedFMT"},
    {ftFMTBcd, 8, 1.23456789, "fixedFMT"},  // beyond 4 decimals: a double
    {ftDate, 0, 45000.0, "date"},
    {ftTime, 0, 0.5 + 1.0 / 86400 + 0.123 / 86400, "time"},
    {ftDateTime, 0, 45000.75, "dateTime"},
    {ftTimeStamp, 0, -700.25, "SQLdateTime"},
    {ftBytes, 4, QByteArray("\x00\x01\xfe\xff", 4), "bin.hex"},
    {ftVarBytes, 10, QByteArray("\x00zz", 3), "bin.hex"},
    {ftBlob, 0, QByteArray("\x00\x01binary\xff", 9), "bin.hex"},
    {ftMemo, 0, QStringLiteral("line 1\r\nline \u00e8 2").toUtf8(), "bin.hex"},
    {ftWideMemo, 0, QByteArray(reinterpret_cast<const char*>(u"\u4e2d memo"), 14), "bin.hex"},
    {ftGraphic, 0, QByteArray("\x89PNG", 4), "bin.hex"},
    {ftFmtMemo, 0, QByteArray("{\\rtf1}"), "bin.hex"},
};

}  // namespace

// Each type is saved to an .xml and a .cds file; the extension chooses the format, and each file
// is loaded into a fresh dataset.
TEST(ClientDataSetPacketTest, EveryFieldTypeRoundTrips)
{
    TempFolder folder;
    for (const TypeCase& c : TypeCases) {
        SCOPED_TRACE(QMetaEnum::fromType<TFieldType>().valueToKey(c.type));
        for (const char* fileName : {"t.xml", "t.cds"})
            try {
                TClientDataSet source;
                TFieldDef* def = source.FieldDefs().Add(S("V"), c.type, c.size);
                // BCD fields need a precision, which must also come back from the file.
                if (c.type == ftBCD || c.type == ftFMTBcd)
                    def->Precision = 12;
                // A second field of the same type is never set, to show that a null survives each
                // format.
                source.FieldDefs().Add(S("N"), c.type, c.size);  // stays null
                source.CreateDataSet();
                source.Append();
                source.FieldByName(S("V"))->SetData(c.value);
                source.Post();
                source.SaveToFile(folder.File(S(fileName)));
                if (S(fileName).endsWith(S(".xml"))) {
                    // Only the XML form has a readable fieldtype attribute to check.
                    EXPECT_TRUE(folder.Read(S(fileName)).contains(QByteArray("fieldtype=\"") + c.code + "\""));
                }

                TClientDataSet target;
                target.LoadFromFile(folder.File(S(fileName)));
                ASSERT_EQ(target.FieldDefs().Count(), 2);
                EXPECT_EQ(target.FieldDefs()[0]->DataType, c.type);
                EXPECT_EQ(target.FieldDefs()[0]->Size, c.size);
                if (c.type == ftBCD || c.type == ftFMTBcd) {
                    EXPECT_EQ(target.FieldDefs()[0]->Precision, 12);
                }
                QVariant value;
                ASSERT_TRUE(target.FieldByName(S("V"))->GetData(value)) << fileName;
                // Doubles are compared with a tolerance of 1e-9; every other value must come back
                // equal.
                if (c.value.typeId() == QMetaType::Double)
                    EXPECT_NEAR(value.toDouble(), c.value.toDouble(), 1e-9) << fileName;
                else
                    EXPECT_EQ(value, c.value) << fileName << " " << value.toString().toStdString();
                EXPECT_TRUE(target.FieldByName(S("N"))->IsNull());
                // The appended record is logged as an insert, and the log travels with the file.
                EXPECT_EQ(target.ChangeCount(), 1);
            } catch (const Exception& e) {
                ADD_FAILURE() << fileName << ": " << e.Message().toStdString();
            }
    }
}

// Row values are escaped and encoded as the XML stream writer writes attribute values.
TEST(ClientDataSetPacketTest, RowValuesWrittenAsTheXmlWriterWritesThem)
{
    // Every character from U+0020 up to U+024F, then tab, CR, LF and a few more, among them one
    // outside the Basic Multilingual Plane, so the escaping of each is compared with
    // QXmlStreamWriter's.
    QString every;
    for (char16_t c = 0x20; c < 0x250; ++c)
        every += QChar(c);
    every += QStringLiteral("\t\r\n\u20ac\ufffd\U0001F600\u2028 end");
    TDataPacket packet;
    // A wide string of size 2000 holds all those characters; N is an integer, M and A are two
    // memos.
    packet.Fields << TPacketField{S("V"), ftWideString, 2000} << TPacketField{S("N"), ftInteger}
                  << TPacketField{S("M"), ftMemo} << TPacketField{S("A"), ftMemo};
    // Memos go in the 8-bit code page where it holds them.
    packet.Rows.push_back({{every, 1, QByteArray("x\xc3\xa9"), QByteArray("ab")}, prsUnmodified, -1});
    // A row of nulls in insert state is written with only its RowState attribute, 4, and no value
    // attributes.
    packet.Rows.push_back({{QVariant(), QVariant(), QVariant(), QVariant()}, prsInserted, -1});

    // The expected bytes come from QXmlStreamWriter itself, so the packet writer must escape and
    // encode as it does; the memo values appear as the base64 texts given.
    QByteArray expected;
    QXmlStreamWriter xml(&expected);
    xml.writeStartElement(S("ROWDATA"));
    xml.writeStartElement(S("ROW"));
    xml.writeAttribute(S("V"), every);
    xml.writeAttribute(S("N"), S("1"));
    xml.writeAttribute(S("M"), S("eOk="));
    xml.writeAttribute(S("A"), S("YWI="));
    xml.writeEndElement();
    xml.writeStartElement(S("ROW"));
    xml.writeAttribute(S("RowState"), S("4"));
    xml.writeEndElement();
    xml.writeEndElement();
    const QByteArray written = WriteXmlPacket(packet);
    // The rows must be followed directly by the closing DATAPACKET tag; what comes before them is
    // not compared.
    EXPECT_TRUE(written.endsWith(expected + "</DATAPACKET>")) << written.toStdString();
    // Reading the written text back gives the same string, the character outside the basic plane
    // included.
    EXPECT_EQ(ReadXmlPacket(written).Rows[0].Values[0], every);

    // No rows: an empty element.
    packet.Rows.clear();
    // With no rows the ROWDATA element is written empty in its short form.
    EXPECT_TRUE(WriteXmlPacket(packet).endsWith("<ROWDATA/></DATAPACKET>"));
}

TEST(ClientDataSetPacketTest, MoneyValuesStayExactThroughPackets)
{
    TClientDataSet source;
    source.FieldDefs().Add(S("Price"), ftCurrency);
    TFieldDef* bcd = source.FieldDefs().Add(S("Rate"), ftFMTBcd, 4);
    bcd->Precision = 18;
    source.CreateDataSet();
    source.Append();
    // 0.1 + 0.2 through the fields, and a value a double cannot hold.
    source.FieldByName(S("Price"))->SetAsString(S("0.1"));
    // Currency holds four decimals as a scaled integer (FromScaled(3000) is 0.3, as the check
    // below shows), so 0.1 plus FromScaled(2000) is exactly 0.3, where the double sum 0.1 + 0.2 is
    // not.
    source.FieldByName(S("Price"))
        ->SetAsCurrency(source.FieldByName(S("Price"))->AsCurrency() + Currency::FromScaled(2000));
    // Eighteen significant digits are more than a double holds exactly; with precision 18 and four
    // decimals the FMTBcd field keeps them all.
    source.FieldByName(S("Rate"))->SetAsString(S("12345678901234.5678"));
    source.Post();

    const QByteArray xml = source.XMLData();
    // The XML holds the exact decimal texts, not a double's rounded form.
    EXPECT_TRUE(xml.contains("Price=\"0.3\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("Rate=\"12345678901234.5678\"")) << xml.toStdString();

    TempFolder folder;
    for (TDataPacketFormat format : {dfXML, dfBinary}) {
        const QString file = folder.File(format == dfXML ? S("m.xml") : S("m.cds"));
        source.SaveToFile(file, format);
        TClientDataSet target;
        target.LoadFromFile(file);
        EXPECT_EQ(target.FieldByName(S("Price"))->AsCurrency(), Currency::FromScaled(3000)) << format;
        // AsCurrency of the BCD value is the same number scaled by 10000: 12345678901234.5678
        // becomes 123456789012345678.
        EXPECT_EQ(target.FieldByName(S("Rate"))->AsCurrency(), Currency::FromScaled(123456789012345678LL)) << format;
        EXPECT_EQ(target.FieldByName(S("Rate"))->AsString(), S("12345678901234.5678")) << format;
    }
}

TEST(ClientDataSetPacketTest, FirstBinaryVersionReadsMoneyAsDoubles)
{
    // A binary packet is built by hand: the magic bytes, then through QDataStream in the Qt 6.0
    // format a header whose first value is version 1, one Currency field named Price, and one
    // unmodified row with no original holding the double 0.3.
    QByteArray bytes("CXDP");
    QDataStream out(&bytes, QIODevice::Append);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint16(1) << qint32(0) << quint32(1);
    out << S("Price") << quint16(ftCurrency) << qint32(0) << qint32(0) << quint32(0);
    out << quint32(0) << quint32(1) << quint8(prsUnmodified) << qint32(-1) << quint8(1) << 0.3;
    const TDataPacket packet = ReadBinaryPacket(bytes);
    ASSERT_EQ(packet.Rows.size(), 1u);
    // For this version the money value is read as a double and turned into Currency, where 0.3
    // becomes exactly the scaled 3000.
    EXPECT_EQ(packet.Rows[0].Values[0], QVariant::fromValue(Currency::FromScaled(3000)));
}

TEST(ClientDataSetPacketTest, FixedPointOfManyDecimalsStaysExact)
{
    // A fixedFMT field 18 wide with 6 decimals and three rows: two values that differ only in the
    // sixth decimal, and a negative one with seven decimals.
    const QByteArray xml =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"Rate\" fieldtype=\"fixedFMT\" "
        "WIDTH=\"18\" DECIMALS=\"6\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW Rate=\"123456789012.123456\"/><ROW Rate=\"-0.0000015\"/><ROW Rate=\"123456789012.123455\"/>"
        "</ROWDATA></DATAPACKET>";
    TempFolder folder;
    folder.Write(S("rates.xml"), xml);
    TClientDataSet cds;
    cds.LoadFromFile(folder.File(S("rates.xml")));
    // Such a field comes up as a TFloatField, yet its value is kept as an exact decimal, as the
    // texts below show.
    auto* rate = qobject_cast<TFloatField*>(cds.FieldByName(S("Rate")));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->AsString(), S("123456789012.123456"));
    EXPECT_EQ(rate->DisplayText(), S("123456789012.123456"));
    {
        // Display text follows the format settings in force; inside this scope the decimal
        // separator is a comma.
        TScopedFormatSettings italian(ItalianFormatSettings());
        EXPECT_EQ(rate->DisplayText(), S("123456789012,123456"));
    }
    cds.Next();
    // -0.0000015 has one decimal more than the scale of 6; rounding half away from zero gives
    // -0.000002, not -0.000001.
    EXPECT_EQ(rate->AsString(), S("-0.000002"));  // rounded half away from zero to the scale

    // Sorted exactly, then written back and read again in both packet forms.
    cds.SetIndexFieldNames(S("Rate"));
    QStringList sorted;
    for (cds.First(); !cds.Eof(); cds.Next())
        sorted << rate->AsString();
    EXPECT_EQ(sorted, (QStringList{S("-0.000002"), S("123456789012.123455"), S("123456789012.123456")}));
    // Writing back keeps all six decimals.
    EXPECT_TRUE(cds.XMLData().contains("Rate=\"123456789012.123456\""));
    for (TDataPacketFormat format : {dfXML, dfBinary}) {
        const QString file = folder.File(format == dfXML ? S("back.xml") : S("back.cds"));
        cds.SaveToFile(file, format);
        TClientDataSet target;
        // Loading restores natural order, so the first record is again 123456789012.123456, and
        // its variant holds a TBcd.
        target.LoadFromFile(file);  // in the natural order
        EXPECT_EQ(target.FieldByName(S("Rate"))->AsString(), S("123456789012.123456")) << format;
        EXPECT_EQ(target.FieldByName(S("Rate"))->AsVariant().value<TBcd>().ToString(), S("123456789012.123456"))
            << format;
    }

    // Filters and Locate compare them as numbers.
    cds.SetFilter(S("Rate > 0"));
    cds.SetFiltered(true);
    EXPECT_EQ(cds.RecordCount(), 2);
    cds.SetFiltered(false);
    // The key is a TBcd built from a double at scale 6, and it matches the stored -0.000002
    // exactly.
    EXPECT_TRUE(cds.Locate(S("Rate"), QVariant::fromValue(TBcd::FromDouble(-0.000002, 6)), {}));
    EXPECT_EQ(rate->AsString(), S("-0.000002"));

    // Entered as text, the value is exact too.
    cds.Edit();
    // Text with seven decimals is rounded to the field's six: the seventh digit is 2, so it rounds
    // down to ...876543.
    rate->SetAsString(S("98765432109.8765432"));
    EXPECT_EQ(rate->AsString(), S("98765432109.876543"));
    cds.Cancel();
}

TEST(ClientDataSetPacketTest, PacketValuesOutsideWhatTheirFieldsHoldAreRefused)
{
    struct Case {
        const char* type;
        const char* value;
    };
    // Each value lies outside the range of its type, above the largest value or below the
    // smallest, which is zero for the unsigned types.
    const Case outside[] = {{"i1", "200"}, {"i1", "-129"},       {"ui1", "256"},       {"i2", "70000"},
                            {"ui2", "-1"}, {"i4", "3000000000"}, {"ui4", "4294967296"}};
    for (const Case& c : outside) {
        const QByteArray xml = QByteArray(
                                   "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" "
                                   "fieldtype=\"") +
                               c.type +
                               "\"/></FIELDS><PARAMS/></METADATA>"
                               "<ROWDATA><ROW A=\"" +
                               c.value + "\"/></ROWDATA></DATAPACKET>";
        // The error text must begin with the exception type, then name the value and the field,
        // and go on to the allowed range.
        const QString error = ErrorOf([&] { ReadXmlPacket(xml); });
        EXPECT_TRUE(error.startsWith(S("EDatabaseError: Invalid data packet: ") + S(c.value) +
                                     S(" is not a valid value for field 'A'. The allowed range is ")))
            << c.type << " " << error.toStdString();
    }
    // The largest values of each type load; a long word keeps values past the int range.
    const QByteArray fits =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i1\"/>"
        "<FIELD attrname=\"B\" fieldtype=\"ui4\"/></FIELDS><PARAMS/></METADATA>"
        "<ROWDATA><ROW A=\"127\" B=\"4294967295\"/></ROWDATA></DATAPACKET>";
    TempFolder folder;
    folder.Write(S("fits.xml"), fits);
    TClientDataSet cds;
    cds.LoadFromFile(folder.File(S("fits.xml")));
    EXPECT_EQ(cds.FieldByName(S("A"))->AsInteger(), 127);
    EXPECT_EQ(cds.FieldByName(S("B"))->AsString(), S("4294967295"));
    cds.Edit();
    // A ui4 field keeps values past the int range as 64-bit integers, as the variant's type shows.
    cds.FieldByName(S("B"))->SetAsString(S("4000000000"));
    EXPECT_EQ(cds.FieldByName(S("B"))->AsVariant(), QVariant::fromValue<qint64>(4000000000LL));
    cds.Cancel();

    // The binary packet refuses them as well, and dates outside years 1 to 9999.
    const auto binary = [](TFieldType type, const QVariant& value) {
        TDataPacket packet;
        packet.Fields << TPacketField{S("A"), type, 0, 0, {}};
        packet.Rows.push_back(TPacketRow{{value}});
        return WriteBinaryPacket(packet);
    };
    EXPECT_THROW(ReadBinaryPacket(binary(ftShortint, 200)), EDatabaseError);
    EXPECT_THROW(ReadBinaryPacket(binary(ftSmallint, 70000)), EDatabaseError);
    // NaN, a very large and a very negative day number are refused as date-times, while day 0
    // reads back unchanged.
    for (const double date : {std::nan(""), 1.0e15, -1.0e9})
        EXPECT_THROW(ReadBinaryPacket(binary(ftDateTime, date)), EDatabaseError) << date;
    EXPECT_EQ(ReadBinaryPacket(binary(ftDateTime, 0.0)).Rows[0].Values[0], QVariant(0.0));
}

TEST(ClientDataSetPacketTest, ChangeLogNamingARowAsItsOwnOriginalIsRefused)
{
    // One integer field, two rows (the first in RowState 1, the second in 8) and a CHANGE_LOG
    // whose numbers name rows.
    const QByteArray head =
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS CHANGE_LOG=\"";
    const QByteArray rows =
        "\"/></METADATA><ROWDATA><ROW RowState=\"1\" A=\"1\"/><ROW RowState=\"8\" A=\"2\"/>"
        "</ROWDATA></DATAPACKET>";
    // Both of these logs are refused with a message about a row named as an original.
    for (const QByteArray& log : {QByteArray("2 2 8"), QByteArray("1 2 8")}) {
        const QString error = ErrorOf([&] { ReadXmlPacket(head + log + rows); });
        EXPECT_TRUE(error.contains(S("as the original of row"))) << error.toStdString();
    }
    // The log "2 1 8" is accepted and gives the second row the first as its original, index 0
    // among the rows; the binary form keeps that link.
    const TDataPacket packet = ReadXmlPacket(head + "2 1 8" + rows);
    EXPECT_EQ(packet.Rows[1].OriginalRow, 0);
    EXPECT_EQ(ReadBinaryPacket(WriteBinaryPacket(packet)).Rows[1].OriginalRow, 0);
}

// Rows may name their attributes in any order, leave some out, add unknown ones and give the
// row state anywhere: each value reaches its own field whatever the row before it held.
TEST(ClientDataSetPacketTest, RowsNameTheirAttributesInAnyOrder)
{
    // Field names are matched by case: A and a are two fields, an integer and a float.
    const TDataPacket packet = ReadXmlPacket(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"B\" fieldtype=\"string\" WIDTH=\"10\"/><FIELD attrname=\"a\" fieldtype=\"r8\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW A=\"1\" B=\"one\" a=\"1.5\"/>"
        "<ROW B=\"two\" A=\"2\" RowState=\"4\"/>"
        "<ROW rowstate=\"4\" X=\"?\" a=\"3.5\" A=\"3\"/>"
        "<ROW A=\"4\" B=\"four\" a=\"4.5\"/>"
        "</ROWDATA></DATAPACKET>");
    ASSERT_EQ(packet.Rows.size(), 4u);
    // Each text lists the row's three values, "-" for null, then its row state.
    const auto values = [&](int row) {
        QStringList texts;
        for (const QVariant& value : packet.Rows[row].Values)
            texts << (value.isNull() ? S("-") : value.toString());
        return texts.join(u' ') + u' ' + QString::number(packet.Rows[row].State);
    };
    EXPECT_EQ(values(0), S("1 one 1.5 0"));
    // The second row leaves out a: it is null, not the 1.5 of the row before.
    EXPECT_EQ(values(1), S("2 two - 4"));
    // A lowercase rowstate is still read as the state, the unknown X is ignored, and the absent B
    // is null.
    EXPECT_EQ(values(2), S("3 - 3.5 4"));
    EXPECT_EQ(values(3), S("4 four 4.5 0"));
    // " 2 " does not raise the error, so spaces around a number are accepted; x3 is refused, and
    // the message quotes it and names the field.
    const QString error = ErrorOf([&] {
        ReadXmlPacket(
            "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
            "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW A=\"1\"/><ROW A=\" 2 \"/><ROW A=\"x3\"/>"
            "</ROWDATA></DATAPACKET>");
    });
    EXPECT_TRUE(error.contains(S("\"x3\" is no value for field \"A\""))) << error.toStdString();
}

TEST(ClientDataSetPacketTest, HandWrittenPacketInAnEightBitEncodingLoads)
{
    // Written by hand in Windows-1252 with CR LF line breaks and a comment before the root, with
    // required, subtype and width attributes and a PRIMARY_KEY in PARAMS.
    const QByteArray packet =
        "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>\r\n"
        "<!--stat:\r\n#=3\r\n:stat-->\r\n"
        "<DATAPACKET Version=\"2.0\">\r\n  <METADATA><FIELDS>"
        "<FIELD attrname=\"ComponentName\" fieldtype=\"string\" WIDTH=\"64\" required=\"true\"/>"
        "<FIELD attrname=\"Count\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"Price\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
        "<FIELD attrname=\"When\" fieldtype=\"dateTime\"/>"
        "<FIELD attrname=\"Ok\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"Notes\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
        "<FIELD attrname=\"Wide\" fieldtype=\"string.uni\" WIDTH=\"20\"/>"
        "</FIELDS><PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\" LCID=\"1040\"/></METADATA>"
        "<ROWDATA>"
        "<ROW ComponentName=\"Caf\xe9\" Count=\"3\" Price=\"2.5\" When=\"20240131T13:45:30000\" Ok=\"TRUE\" "
        "Notes=\"" +
        QByteArray("Perch\xe9", 6).toBase64() +
        "\" Wide=\"\x80 euro\"/>"
        "<ROW ComponentName=\"Beta\" Count=\"-1\" Ok=\"FALSE\"/>"
        "<ROW RowState=\"4\" ComponentName=\"Gamma\"/>"
        "</ROWDATA></DATAPACKET>";
    TClientDataSet cds;
    cds.SetData(packet);
    EXPECT_EQ(cds.RecordCount(), 3);
    // The WIDTH of a string field gives its size as it stands, 64.
    EXPECT_EQ(cds.FieldDefs()[0]->Size, 64);
    EXPECT_TRUE(cds.FieldDefs()[0]->Required());
    // An r8 field with SUBTYPE Money becomes Currency; bin.hex with SUBTYPE Text becomes a memo.
    EXPECT_EQ(cds.FieldDefs()[2]->DataType, ftCurrency);
    EXPECT_EQ(cds.FieldDefs()[5]->DataType, ftMemo);
    // For string.uni the size is half the WIDTH: 20 gives 10.
    EXPECT_EQ(cds.FieldDefs()[6]->DataType, ftWideString);
    EXPECT_EQ(cds.FieldDefs()[6]->Size, 10);
    // The declared encoding decodes each attribute's bytes, so the 8-bit texts come out as the
    // characters expected here.
    EXPECT_EQ(cds.FieldByName(S("ComponentName"))->AsString(), S("Caf\u00e9"));
    // The memo's base64 holds bytes in the same code page, and they are read in it too.
    EXPECT_EQ(cds.FieldByName(S("Notes"))->AsString(), S("Perch\u00e9"));
    EXPECT_EQ(cds.FieldByName(S("Wide"))->AsString(), S("\u20ac euro"));
    EXPECT_EQ(cds.FieldByName(S("Count"))->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(cds.FieldByName(S("Price"))->AsFloat(), 2.5);
    // Written out again, the date-time gives back the text it was read from.
    EXPECT_EQ(PacketDateTimeText(cds.FieldByName(S("When"))->AsDateTime()), S("20240131T13:45:30000"));
    EXPECT_TRUE(cds.FieldByName(S("Ok"))->AsBoolean());
    // RowState 4 is the inserted state, as written for prsInserted above, so that row is the one
    // logged change.
    EXPECT_EQ(cds.ChangeCount(), 1);
    // The primary key of the packet becomes a unique index.
    ASSERT_EQ(cds.IndexDefs().Count(), 1);
    // Beta already exists, so the key index refuses a second record with that ComponentName;
    // PRIMARY_KEY 1 therefore names the first field.
    cds.Append();
    cds.FieldByName(S("ComponentName"))->SetAsString(S("Beta"));
    EXPECT_THROW(cds.Post(), EDatabaseError);
    cds.Cancel();

    // Written back in UTF-8 on one line, with the key.
    const QByteArray written = cds.XMLData();
    // Written back, the packet declares UTF-8, has no line breaks and keeps the key, and the
    // accented name is stored in UTF-8 bytes.
    EXPECT_TRUE(
        written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"))
        << written.constData();
    EXPECT_FALSE(written.contains('\n'));
    EXPECT_TRUE(written.contains("PRIMARY_KEY=\"1\""));
    EXPECT_TRUE(written.contains("ComponentName=\"Caf\xc3\xa9\""));
}

// UTF-8 reads as UTF-8 whether declared or not; bytes that are no UTF-8 (overlong, a surrogate,
// past U+10FFFF, cut short) read as Windows-1252 undeclared and are refused declared.
TEST(ClientDataSetPacketTest, PacketTextReadAsUtf8OnlyWhenWellFormed)
{
    // The same one-field packet with any declaration and row value.
    const auto packet = [](const QByteArray& declaration, const QByteArray& value) {
        return declaration +
               "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" "
               "WIDTH=\"40\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW S=\"" +
               value + "\"/></ROWDATA></DATAPACKET>";
    };
    const QByteArray declared("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    const struct {
        QByteArray Value;
        // An empty Utf8 marks bytes that are not UTF-8; Ansi is then what Windows-1252 makes of
        // them.
        QString Utf8;  // empty: no UTF-8
        QString Ansi;
    } cases[] = {
        {"plain ascii text", S("plain ascii text"), {}},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", S("caf\u00e9 \u20ac \U0001F600"), {}},
        {"\xc0\xaf", {}, S("\u00c0\u00af")},
        {"\xe0\x80\xaf", {}, S("\u00e0\u20ac\u00af")},
        {"\xed\xa0\x80", {}, S("\u00ed\u00a0\u20ac")},
        {"\xf4\x90\x80\x80", {}, S("\u00f4\u0090\u20ac\u20ac")},
        {"x\xe2\x82", {}, S("x\u00e2\u201a")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value.toHex().toStdString());
        const QString undeclared = ReadXmlPacket(packet({}, c.Value)).Rows[0].Values[0].toString();
        // Undeclared, well-formed UTF-8 reads as UTF-8 and anything else falls back to
        // Windows-1252.
        EXPECT_EQ(undeclared, c.Utf8.isEmpty() ? c.Ansi : c.Utf8);
        if (c.Utf8.isEmpty())
            EXPECT_TRUE(ErrorOf([&] { ReadXmlPacket(packet(declared, c.Value)); }).contains(S("not valid UTF-8")));
        else
            EXPECT_EQ(ReadXmlPacket(packet(declared, c.Value)).Rows[0].Values[0].toString(), c.Utf8);
    }
}

TEST(ClientDataSetPacketTest, UndeclaredEightBitTextAndOddFieldNames)
{
    TClientDataSet cds;
    // The declaration names no encoding and the row holds a byte that is not UTF-8, so it is read
    // as Windows-1252.
    cds.SetData(
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA>"
        "<ROWDATA><ROW A=\"na\xefve\"/></ROWDATA></DATAPACKET>");
    EXPECT_EQ(cds.FieldByName(S("A"))->AsString(), S("na\u00efve"));

    TClientDataSet odd;
    // A name with a space and a field named RowState must both be written so that they read back
    // as fields.
    odd.FieldDefs().Add(S("Order Date"), ftString, 10);
    odd.FieldDefs().Add(S("RowState"), ftInteger);
    odd.CreateDataSet();
    odd.AppendRecord({S("x"), 4});
    TClientDataSet copy;
    copy.SetData(odd.XMLData());
    EXPECT_EQ(copy.FieldByName(S("Order Date"))->AsString(), S("x"));
    EXPECT_EQ(copy.FieldByName(S("RowState"))->AsInteger(), 4);
    // The field's value comes back as data, and the append stays the one logged change.
    EXPECT_EQ(copy.ChangeCount(), 1);
}

TEST(ClientDataSetPacketTest, BrokenPacketsLeaveTheDataSetAsItWas)
{
    // Shared metadata with one integer field A.
    const QByteArray fields = "<METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA>";
    // Each case breaks the packet in another way: no bytes, no XML, the wrong root, an unsupported
    // version, no metadata, a value that is no integer, an unfinished document, an unknown field
    // type, a field defined twice, an unknown encoding, bytes that are no number, and a binary
    // header followed by garbage.
    const QByteArray cases[] = {
        "",
        "not xml at all",
        "<?xml version=\"1.0\"?><OTHER/>",
        "<DATAPACKET Version=\"1.0\">" + fields + "<ROWDATA/></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\">" + fields + "<ROWDATA><ROW A=\"x\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\">" + fields + "<ROWDATA><ROW A=\"1\"/>",
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" "
        "fieldtype=\"weird\"/></FIELDS></METADATA></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"A\" "
        "fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
        "<?xml version=\"1.0\" encoding=\"x-unknown-9\"?><DATAPACKET Version=\"2.0\"/>",
        "<DATAPACKET Version=\"2.0\">" + fields + "<ROWDATA><ROW A=\"\xff\xfe\"/></ROWDATA></DATAPACKET>",
        "CXDP\x00\x01garbage",
    };
    TempFolder folder;
    TClientDataSet cds;
    cds.FieldDefs().Add(S("Name"), ftString, 10);
    cds.CreateDataSet();
    cds.AppendRecord({S("kept")});
    // Each load must throw EDatabaseError with a message and leave the dataset open with its one
    // record.
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(60).constData());
        folder.Write(S("bad.xml"), bytes);
        try {
            cds.LoadFromFile(folder.File(S("bad.xml")));
            ADD_FAILURE() << "loaded";
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_TRUE(cds.Active());
        EXPECT_EQ(cds.RecordCount(), 1);
        EXPECT_EQ(cds.FieldByName(S("Name"))->AsString(), S("kept"));
    }
    // A file that does not exist is an EDatabaseError too.
    EXPECT_THROW(cds.LoadFromFile(folder.File(S("missing.xml"))), EDatabaseError);
}

TEST(ClientDataSetPacketTest, FileNameIsLoadedOnOpenAndSavedOnClose)
{
    TempFolder folder;
    const QString file = folder.File(S("data.xml"));
    {
        TClientDataSet cds;
        cds.SetFileName(file);
        // With a file name set, Open loads that file; there is none yet and no field definitions
        // either, so it throws.
        EXPECT_THROW(cds.Open(), EDatabaseError);  // no file, no table
        cds.FieldDefs().Add(S("Name"), ftString, 10);
        cds.CreateDataSet();
        // Close saves to the file name; with no file there yet it writes one although nothing
        // changed.
        cds.Close();  // no file yet: written even without changes
        EXPECT_TRUE(QFile::exists(file));
        // Open now loads the empty table from the file.
        cds.Open();
        EXPECT_EQ(cds.RecordCount(), 0);
        cds.AppendRecord({S("one")});
        cds.MergeChangeLog();  // merged but still unsaved: no change left, the file is not written
        cds.Close();
        cds.Open();
        // The file is still as the first Close wrote it: the merged record was never saved.
        EXPECT_EQ(cds.RecordCount(), 0);
        cds.AppendRecord({S("two")});
    }  // destroyed open: saved as a close saves
    TClientDataSet cds;
    cds.SetFileName(file);
    // The record appended before the dataset was destroyed was saved: one record, still logged as
    // an insert.
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(S("Name"))->AsString(), S("two"));
    EXPECT_EQ(cds.ChangeCount(), 1);
    // The binary packet for other extensions.
    cds.SaveToFile(folder.File(S("data.cds")));
    EXPECT_TRUE(IsBinaryPacket(folder.Read(S("data.cds"))));
}

TEST(ClientDataSetPacketTest, DateTimeTexts)
{
    double value = 0;
    // The packet form is yyyymmddThh:mm:ss followed by three millisecond digits with no separator.
    ASSERT_TRUE(ParsePacketDateTime(S("20010315T14:30:00000"), ftDateTime, value));
    EXPECT_EQ(PacketDateTimeText(value), S("20010315T14:30:00000"));
    // Dashed dates and times without milliseconds are accepted on reading, but written in the
    // compact form.
    ASSERT_TRUE(ParsePacketDateTime(S("2001-03-15"), ftDate, value));
    EXPECT_EQ(PacketDateText(value), S("20010315"));
    ASSERT_TRUE(ParsePacketDateTime(S("08:05:07"), ftTime, value));
    EXPECT_EQ(PacketTimeText(value), S("08:05:07000"));
    // Month 13 and hour 25 are refused.
    EXPECT_FALSE(ParsePacketDateTime(S("20011315"), ftDate, value));
    EXPECT_FALSE(ParsePacketDateTime(S("25:00:00"), ftTime, value));
}

// Row dates and times are written as the date texts give them: over the years (before the first
// and after the last four-digit year too) and at the edges of the day.
TEST(ClientDataSetPacketTest, RowDatesWrittenAsTheDateTexts)
{
    TDataPacket packet;
    packet.Fields << TPacketField{S("D"), ftDate} << TPacketField{S("T"), ftTime} << TPacketField{S("DT"), ftDateTime};
    QByteArray expected;
    // Values span day 0, negative and very large day numbers, times just before midnight, one
    // millisecond after midnight and a negative fraction of a day.
    for (const double value : {0.0, 36965.604166, -693593.0, -700000.0, 2958465.999, 3000000.5, 45351.999999995, -1.25,
                               1.0 / 86400000, 45351.0 + 86399999.0 / 86400000}) {
        // The same value goes into a date, a time and a date-time field, each written by its own
        // text function.
        packet.Rows.push_back({{value, value, value}, prsUnmodified, -1});
        expected += "<ROW D=\"" + PacketDateText(value).toUtf8() + "\" T=\"" + PacketTimeText(value).toUtf8() +
                    "\" DT=\"" + PacketDateTimeText(value).toUtf8() + "\"/>";
    }
    // The expected row texts come from those text functions, so the row writer must agree with
    // them at every value, rounding included.
    EXPECT_TRUE(WriteXmlPacket(packet).endsWith(expected + "</ROWDATA></DATAPACKET>")) << expected.toStdString();
}

// ---- provider -------------------------------------------------------------------------------

TEST(ClientDataSetProviderTest, PacketFromADataSetAndChangesBack)
{
    TMemDataSet table;
    // A TMemDataSet holds the rows the provider serves; Id is made the key below.
    table.defs = {{S("Id"), ftInteger}, {S("Name"), ftString, 10}};
    table.AddRow({1, S("one")});
    table.AddRow({2, S("two")});
    table.AddRow({3, S("three")});
    TDataSetProvider provider;
    provider.SetDataSet(&table);
    // With upWhereKeyOnly an update finds its row by the key fields only.
    provider.SetUpdateMode(upWhereKeyOnly);
    table.Open();
    // Provider flags belong to the fields, which exist only while the table is open.
    table.FieldByName(S("Id"))->SetProviderFlags(TProviderFlags(pfInUpdate | pfInWhere | pfInKey));
    table.Close();

    TClientDataSet cds;
    cds.SetProvider(&provider);
    // Opening the client reads the whole table through the provider, with an empty change log.
    cds.Open();
    EXPECT_FALSE(table.Active());  // closed again after the read
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.ChangeCount(), 0);
    cds.SetIndexFieldNames(S("Id"));
    ASSERT_TRUE(cds.FindKey({2}));
    cds.Edit();
    cds.FieldByName(S("Name"))->SetAsString(S("TWO"));
    cds.Post();
    ASSERT_TRUE(cds.FindKey({1}));
    // With the edit before it and the append after it: Id 2 modified, Id 1 deleted, Id 4 inserted,
    // three logged changes.
    cds.Delete();
    cds.AppendRecord({4, S("four")});
    table.Open();
    // The flags are set again on the reopened table's fields before the updates are applied.
    table.FieldByName(S("Id"))->SetProviderFlags(TProviderFlags(pfInUpdate | pfInWhere | pfInKey));
    // The argument is the number of errors allowed; the result is the number of errors, here none,
    // and changes that were applied leave the log.
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(table.Column(0), (QStringList{"2", "3", "4"}));
    EXPECT_EQ(table.Column(1), (QStringList{"TWO", "three", "four"}));

    // A record the table no longer has fails and stays in the log.
    ASSERT_TRUE(cds.FindKey({3}));
    cds.Edit();
    cds.FieldByName(S("Name"))->SetAsString(S("x"));
    cds.Post();
    // Row index 1 of the table is Id 3, the record just edited, so its update finds nothing.
    table.rows.erase(table.rows.begin() + 1);
    table.Refresh();
    QStringList errors;
    provider.OnUpdateError = [&errors](const TDeltaRecord&, const QString& message) { errors << message; };
    // -1 lets every change be tried; one fails, the handler receives its message, and the change
    // stays in the log.
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(errors, (QStringList{"Record not found or changed by another user"}));
    EXPECT_EQ(cds.ChangeCount(), 1);
}

TEST_F(ClientDataSetTest, InsertGoesBeforeTheCurrentRecord)
{
    cds.First();
    // The cursor is now on record 2, Id 1.
    cds.Next();
    // InsertRecord places the record before the current one and makes it current.
    cds.InsertRecord({9, S("ins"), S("x")});
    EXPECT_EQ(cds.RecNo(), 2);
    EXPECT_EQ(Column("Id"), (QStringList{"3", "9", "1", "2", "4"}));
    TClientDataSet copy;
    // The XML packet keeps the inserted record where it went in natural order.
    copy.SetData(cds.XMLData());
    EXPECT_EQ(Values(copy, "Id"), (QStringList{"3", "9", "1", "2", "4"}));
}

// XML cannot hold most control characters: saving refuses rather than dropping them, and the
// file stays as it was; the binary packet holds them.
TEST_F(ClientDataSetTest, TextsXmlCannotHoldAreRefused)
{
    TempFolder folder;
    // A first save gives the file that must survive the failed one.
    cds.SaveToFile(folder.File(S("p.xml")));
    const QByteArray before = folder.Read(S("p.xml"));
    cds.First();
    cds.Edit();
    // \x01 has no place in XML text, while the tab can be written.
    cds.FieldByName(S("Name"))->SetAsString(
        S("a\x01"
          "b\tc"));
    cds.Post();
    // Saving throws, and the earlier file is left byte for byte.
    EXPECT_THROW(cds.SaveToFile(folder.File(S("p.xml"))), EDatabaseError);
    EXPECT_EQ(folder.Read(S("p.xml")), before);
    // The binary format stores the text as it is, both characters included.
    cds.SaveToFile(folder.File(S("p.cds")));
    TClientDataSet copy;
    copy.LoadFromFile(folder.File(S("p.cds")));
    EXPECT_EQ(copy.FieldByName(S("Name"))->AsString(), S("a\x01"
                                                         "b\tc"));
}

TEST(ClientDataSetPacketTest, FailingSaveOnCloseKeepsTheDataSetOpen)
{
    TempFolder folder;
    TClientDataSet cds;
    cds.FieldDefs().Add(S("Name"), ftString, 10);
    cds.CreateDataSet();
    cds.AppendRecord({S("one")});
    // No such folder exists, so the save on Close fails.
    cds.SetFileName(folder.File(S("no/such/folder/data.xml")));
    // Close throws and the dataset stays open with its record, so nothing is lost.
    EXPECT_ANY_THROW(cds.Close());
    EXPECT_TRUE(cds.Active());
    EXPECT_EQ(cds.RecordCount(), 1);
    // With a writable path the same Close succeeds and writes the file.
    cds.SetFileName(folder.File(S("data.xml")));
    cds.Close();
    EXPECT_TRUE(QFile::exists(folder.File(S("data.xml"))));
}

TEST(ClientDataSetPacketTest, PersistentFieldsMakeTheTableAndBindToTheFile)
{
    TempFolder folder;
    const QString file = folder.File(S("t.xml"));
    // Makes a string field of size 12 and an integer field before any table exists; the dataset
    // takes its field definitions from them.
    auto makeFields = [](TClientDataSet& cds) {
        auto* name = new TStringField(&cds);
        name->SetFieldName(S("Name"));
        name->SetSize(12);
        name->SetDataSet(&cds);
        auto* count = new TIntegerField(&cds);
        count->SetFieldName(S("Count"));
        count->SetDataSet(&cds);
    };
    {
        TClientDataSet cds;
        makeFields(cds);
        cds.SetFileName(file);
        // An index added before CreateDataSet is built with the table and enforced at once.
        cds.AddIndex(S("PK"), S("Name"), TIndexOptions(ixPrimary | ixUnique));  // before the table
        cds.CreateDataSet();
        cds.AppendRecord({S("b"), 2});
        cds.AppendRecord({S("a"), 1});
        // "a" exists, so the unique primary index refuses a second one.
        EXPECT_THROW(cds.AppendRecord({S("a"), 3}), EDatabaseError);
    }
    // The first dataset was destroyed open, which saved it to the file.
    TClientDataSet cds;
    makeFields(cds);
    cds.SetFileName(file);
    // The index chosen before Open applies to the loaded records, so record 1 is "a".
    cds.SetIndexFieldNames(S("Name"));
    cds.Open();
    // The fields given by the code are used, so no default fields are made, and the size 12 comes
    // from them.
    EXPECT_FALSE(cds.DefaultFields());
    EXPECT_EQ(cds.FieldByName(S("Name"))->AsString(), S("a"));
    EXPECT_EQ(cds.FieldDefs()[0]->Size, 12);
    EXPECT_EQ(cds.RecordCount(), 2);
}

// ---- views kept up to date record by record -------------------------------------------------

namespace {

QStringList Ids(TClientDataSet& dataSet)
{
    // The Ids in the dataset's current view order.
    return Values(dataSet, "Id");
}

}  // namespace

// A clone open on the records follows each change made through the other cursor: its order, its
// natural order and its current record stay right without a rebuild.
TEST_F(ClientDataSetTest, CloneFollowsEachChangeOfTheOtherCursor)
{
    TClientDataSet byName;
    // Both clones share cds's records; byName orders by Name then Id, natural keeps natural order.
    byName.CloneCursor(&cds, true);
    byName.SetIndexFieldNames(S("Name;Id"));
    TClientDataSet natural;
    natural.CloneCursor(&cds, true);
    // Under Name;Id bruno is record 3, after Anna 1 and Anna 4.
    ASSERT_TRUE(byName.Locate(S("Id"), 2, {}));  // "bruno"

    cds.First();
    // The cursor is on Id 1, second in natural order.
    cds.Next();
    cds.InsertRecord({9, S("alba"), S("x")});  // before Id 1
    // The inserted record is current, so renaming it zeno moves it to the end of byName.
    cds.Edit();
    cds.FieldByName(S("Name"))->SetAsString(S("zeno"));
    cds.Post();
    ASSERT_TRUE(cds.Locate(S("Id"), 4, {}));
    // A logged delete hides the record from every cursor.
    cds.Delete();
    cds.SetLogChanges(false);
    ASSERT_TRUE(cds.Locate(S("Id"), 3, {}));
    cds.Delete();  // an unlogged delete leaves the store

    EXPECT_EQ(byName.RecNo(), 2);  // still on "bruno", now after "Anna" only
    EXPECT_EQ(byName.FieldByName(S("Id"))->AsInteger(), 2);
    EXPECT_EQ(Ids(byName), (QStringList{"1", "2", "9"}));  // Anna, bruno, zeno
    EXPECT_EQ(Ids(natural), (QStringList{"9", "1", "2"}));
    EXPECT_EQ(natural.RecordCount(), 3);
    // The last in byName is zeno, Id 9; changing its key through the clone updates it in place, so
    // in natural order it stays first.
    byName.Last();
    byName.Edit();
    byName.FieldByName(S("Id"))->SetAsInteger(0);
    byName.Post();
    EXPECT_EQ(Ids(cds), (QStringList{"0", "1", "2"}));
}

// Random edits, inserts and deletes under a unique index keep the view in key order, RecNo and
// bookmarks right, and the key check knows every key as it is now; a few records and thousands
// (the view then spans many nodes, which deleting from the front empties again), ascending and
// descending.
TEST(ClientDataSetManyChangesTest, IndexOrderAndKeysHoldThroughManyChanges)
{
    // Three runs: 60 and 6000 possible keys ascending and 3000 descending, each taking five times
    // as many random steps as there are possible keys.
    for (const auto& [range, descending] : {std::pair(60, false), std::pair(6000, false), std::pair(3000, true)}) {
        SCOPED_TRACE(range);
        TClientDataSet cds;
        cds.FieldDefs().Add(S("Id"), ftInteger, 0, true);
        cds.FieldDefs().Add(S("Name"), ftString, 20);
        cds.FieldDefs().Add(S("Code"), ftString, 5);
        cds.CreateDataSet();
        cds.AddIndex(S("PK"), S("Id"), descending ? TIndexOptions(ixPrimary) | ixDescending : ixPrimary);
        cds.SetIndexName(S("PK"));
        TClientDataSet natural;  // a clone in the natural order, following each change
        natural.CloneCursor(&cds, true);
        // keys models the index view: it orders as PK does, ascending or descending.
        std::set<int, std::function<bool(int, int)>> keys(
            [descending](int a, int b) { return descending ? a > b : a < b; });
        // naturalKeys models natural order: appends go at the end, edits change a key in place,
        // deletes remove it.
        std::vector<int> naturalKeys;
        quint32 seed = 12345;
        // A linear congruential generator with a fixed seed makes every run take the same steps;
        // the bits from 16 up are taken modulo range.
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<quint32>(range));
        };
        for (int step = 0; step < range * 5; ++step) {
            const int key = next(range);
            const int action = next(4);  // append twice as often as edit or delete
            // With fewer than two keys there is little to edit or delete, so the step appends.
            if (action <= 1 || keys.size() < 2) {
                // Half the appends go through the clone, whose key check has an index of its own.
                TClientDataSet& target = action == 0 ? natural : cds;
                if (keys.count(key)) {
                    // A key already present must be refused whichever cursor appends it; Cancel
                    // drops the unposted append.
                    EXPECT_THROW(target.AppendRecord({key, S("n"), S("c")}), EDatabaseError);
                    target.Cancel();
                } else {
                    target.AppendRecord({key, S("n"), S("c")});
                    keys.insert(key);
                    naturalKeys.push_back(key);
                }
            } else {
                // Picks a record of the index view by RecNo, from 1 up to the key count.
                cds.SetRecNo(1 + next(static_cast<int>(keys.size())));
                const int old = cds.FieldByName(S("Id"))->AsInteger();
                if (action == 2) {
                    cds.Edit();
                    cds.FieldByName(S("Id"))->SetAsInteger(key);
                    // Keeping the same key is no violation; any other existing key is.
                    if (keys.count(key) && key != old) {
                        EXPECT_THROW(cds.Post(), EDatabaseError);
                        cds.Cancel();
                        continue;
                    }
                    cds.Post();
                    keys.erase(old);
                    keys.insert(key);
                    *std::find(naturalKeys.begin(), naturalKeys.end(), old) = key;
                    // After posting, the cursor follows the record, so its RecNo is the rank of
                    // the new key in the model plus one.
                    ASSERT_EQ(cds.RecNo(), static_cast<int>(std::distance(keys.begin(), keys.find(key))) + 1);
                } else {
                    cds.Delete();
                    keys.erase(old);
                    naturalKeys.erase(std::find(naturalKeys.begin(), naturalKeys.end(), old));
                }
            }
        }
        QStringList expected;
        for (int key : keys)
            expected << QString::number(key);
        EXPECT_EQ(Ids(cds), expected);
        QStringList inNaturalOrder;
        for (int key : naturalKeys)
            inNaturalOrder << QString::number(key);
        EXPECT_EQ(Ids(natural), inNaturalOrder);
        // More than ten keys are needed for the bookmark checks at record 5.
        ASSERT_GT(keys.size(), 10u);
        cds.SetRecNo(5);
        const TBookmark mark = cds.Bookmark();
        cds.Last();
        // A bookmark before the last record compares lower.
        EXPECT_LT(cds.CompareBookmarks(mark, cds.Bookmark()), 0);
        cds.GotoBookmark(mark);
        EXPECT_EQ(cds.RecNo(), 5);
        // The last key in the model's order is the last record of the view.
        EXPECT_TRUE(cds.FindKey({*std::prev(keys.end())}));
        EXPECT_EQ(cds.RecNo(), static_cast<int>(keys.size()));

        // Deleting from the front leaves the cursor on record 1 each time, until three records
        // remain: the model's last three keys.
        cds.First();
        while (cds.RecordCount() > 3)
            cds.Delete();
        EXPECT_EQ(cds.RecNo(), 1);
        EXPECT_EQ(Ids(cds), expected.mid(expected.size() - 3));
        // Every drawn key is 0 or more, so -1 sorts first ascending and last, record 4,
        // descending.
        cds.AppendRecord({-1, S("n"), S("c")});
        EXPECT_TRUE(cds.FindKey({-1}));
        EXPECT_EQ(cds.RecNo(), descending ? 4 : 1);
        EXPECT_EQ(cds.RecordCount(), 4);
    }
}

// A filter compares by the field's type: a text field as text, a number field as a number; the
// filtered count follows changes of the records and of the filter.
TEST(ClientDataSetFilterTest, ComparesByTheFieldsTypeAndCountsChanges)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(S("Code"), ftString, 10);
    cds.FieldDefs().Add(S("Amount"), ftFloat);
    cds.CreateDataSet();
    // Records: text 5 with amount 5, 05 with 12, 10 with 100, abc with 0.5.
    for (const auto& [code, amount] : {std::pair{"5", 5.0}, {"05", 12.0}, {"10", 100.0}, {"abc", 0.5}})
        cds.AppendRecord({S(code), amount});
    auto codes = [&cds] { return Values(cds, "Code"); };
    // Each filter with the codes it should let through, in natural order.
    const std::pair<const char*, QStringList> cases[] = {
        {"Code = 5", {"5"}},               // text against the literal's text
        {"Code > 1", {"5", "10", "abc"}},  // ordered as text
        {"Amount > 10", {"05", "10"}},     // as numbers
        {"Amount < '12'", {"5", "abc"}},   // a numeric text literal is a number
        {"Amount = 'x'", {}},              // any other text compares as text
        {"Code = '0*'", {"05"}},           // partial match
        {"Code <> '0*' and Amount >= 5", {"5", "10"}},
        {"Amount = null", {}},
        {"Code <> 'x' and Amount = null", {}},
        {"Amount >= 5 and (Code = 5 or Code = 10)", {"5", "10"}},
        {"Amount > 1 and Amount > 2 and Amount > 3 and Amount > 4 and Amount > 5 and Amount > 6 and "
         "Amount > 7 and Amount > 8 and Amount > 9 and Code <> '1*'",
         {"05"}},  // more comparisons than the flat form holds
    };
    cds.SetFiltered(true);
    // Read from the records, and through the fields (a filter event makes the dataset ask them).
    for (bool throughFields : {false, true}) {
        // The empty event changes no decision, only the route by which values are read, so both
        // routes must agree.
        cds.OnFilterRecord = throughFields ? TFilterRecordEvent([](TDataSet*, bool&) {}) : TFilterRecordEvent();
        for (const auto& [filter, expected] : cases) {
            cds.SetFilter(S(filter));
            EXPECT_EQ(codes(), expected) << filter << throughFields;
            // Under a filter RecordCount is the number of records the filter passes.
            EXPECT_EQ(cds.RecordCount(), expected.size()) << filter << throughFields;
        }
    }
    cds.OnFilterRecord = {};
    cds.SetFilter(S("Amount > 10"));
    EXPECT_EQ(cds.RecordCount(), 2);
    // 50 passes Amount > 10, so the count rises to three.
    cds.AppendRecord({S("new"), 50.0});
    EXPECT_EQ(cds.RecordCount(), 3);
    // First under the filter is 05 (12); setting its amount to 1 takes it out, leaving 10 and new.
    cds.First();
    cds.Edit();
    cds.FieldByName(S("Amount"))->SetAsFloat(1);
    cds.Post();
    EXPECT_EQ(cds.RecordCount(), 2);
    // Case-insensitive matching lets 'ABC' match abc.
    cds.SetFilterOptions(foCaseInsensitive);
    cds.SetFilter(S("Code = 'ABC'"));
    EXPECT_EQ(cds.RecordCount(), 1);
    // The fields made again on reopening are found again.
    const QByteArray data = cds.XMLData();
    cds.Close();
    // Loading the data makes new fields; the filter text, its options and filtering are kept and
    // apply to them.
    cds.SetData(data);
    EXPECT_EQ(codes(), QStringList{"abc"});
}

// Under a filter the count is what a walk sees, whatever changed: through the dataset, through
// another cursor on its records, or outside the dataset (what a filter event or a calculated field
// reads, a change made while a record is read).
TEST(ClientDataSetFilterTest, AFilteredCountIsWhatAWalkSeesAfterEveryChange)
{
    TClientDataSet cds;
    // Persistent fields: Code of size 5, Quantity, and Score calculated below.
    auto* code = new TStringField(&cds);
    code->SetFieldName(S("Code"));
    code->SetSize(5);
    code->SetDataSet(&cds);
    auto* quantity = new TIntegerField(&cds);
    quantity->SetFieldName(S("Quantity"));
    quantity->SetDataSet(&cds);
    auto* score = new TIntegerField(&cds);
    score->SetFieldName(S("Score"));
    score->SetFieldKind(fkCalculated);
    score->SetDataSet(&cds);
    int factor = 2;
    bool armed = false;  // the next record read changes the factor
    // Score is Quantity times factor; when armed, the next calculation first sets factor to 3, so
    // reading a record itself changes what the filter sees.
    cds.OnCalcFields = [&](TDataSet*) {
        if (std::exchange(armed, false))
            factor = 3;
        score->SetAsInteger(quantity->AsInteger() * factor);
    };
    cds.CreateDataSet();
    for (const char* c : {"A", "B", "C", "D"})
        cds.AppendRecord({S(c), c[0] - 'A' + 1});
    int divisor = 2;
    // Accepts quantities that divisor divides, reading divisor anew each time.
    const TFilterRecordEvent divisible = [&](TDataSet*, bool& accept) {
        accept = quantity->AsInteger() % divisor == 0;
    };
    cds.OnFilterRecord = divisible;
    cds.SetFiltered(true);
    TClientDataSet other;
    other.CloneCursor(&cds, true);
    // Finds the record by code and leaves it in edit with a new quantity, not posted.
    const auto edit = [&](TClientDataSet& cursor, const char* name, int value) {
        ASSERT_TRUE(cursor.Locate(S("Code"), S(name), {}));
        cursor.Edit();
        cursor.FieldByName(S("Quantity"))->SetAsInteger(value);
    };
    const struct {
        const char* change;
        std::function<void()> make;
        int count;
    } cases[] = {
        {"nothing", [] {}, 2},  // B2 D4
        {"filter text", [&] { cds.SetFilter(S("Code <> 'B'")); }, 1},
        {"filter text cleared", [&] { cds.SetFilter(QString()); }, 2},
        {"filtering off", [&] { cds.SetFiltered(false); }, 4},
        {"filtering on", [&] { cds.SetFiltered(true); }, 2},
        {"event replaced",
         [&] {
             cds.OnFilterRecord = [&](TDataSet*, bool& accept) { accept = quantity->AsInteger() == 4; };
             // First reads the records under the new event; only D4 passes it.
             cds.First();
         },
         1},
        {"event set again",
         [&] {
             cds.OnFilterRecord = divisible;
             cds.First();
         },
         2},
        {"appended",
         [&] {
             // E6 is divisible by 2, so it joins B2 and D4.
             cds.AppendRecord({S("E"), 6});
         },
         3},  // B2 D4 E6
        {"posted out of the filter",
         [&] {
             // B becomes 5, which 2 does not divide, leaving D4 and E6.
             edit(cds, "B", 5);
             cds.Post();
         },
         2},
        {"written, not posted", [&] { edit(cds, "D", 7); }, 2},  // the record keeps D4 until posted
        {"written and cancelled",
         [&] {
             // The walk after the previous case posted D as 7, so only E6 passes, and cancelling
             // keeps E at 6.
             edit(cds, "E", 7);
             cds.Cancel();
         },
         1},
        {"changed through another cursor",
         [&] {
             // A becomes 8 through the clone: A8 and E6 pass.
             edit(other, "A", 8);
             other.Post();
         },
         2},  // A8 E6
        {"deleted",
         [&] {
             ASSERT_TRUE(cds.Locate(S("Code"), S("E"), {}));
             // Only A8 is left.
             cds.Delete();
         },
         1},
        {"added through another cursor",
         [&] {
             // F10 is divisible by 2, joining A8.
             other.AppendRecord({S("F"), 10});
         },
         2},  // A8 F10
        {"what the filter event reads outside", [&] { divisor = 1; }, 5},
        {"a filter text on a calculated field",
         [&] {
             // With the event gone only the text decides; at factor 2 the scores are A16 B10 C6
             // D14 F20.
             cds.OnFilterRecord = {};
             cds.SetFilter(S("Score > 15"));
         },
         2},                                                                  // A16 F20
        {"what the calculated field reads outside", [&] { factor = 4; }, 4},  // A32 B20 D28 F40
        {"changed while a record is read",
         [&] {
             factor = 1;
             armed = true;
             // Reading the first record sets factor to 3 before its score is worked out, so B at
             // 15 fails Score > 15.
             cds.First();
         },
         3},  // factor 3: A24 D21 F30
    };
    for (const auto& c : cases) {
        c.make();
        // The count must follow the change without a walk first.
        EXPECT_EQ(cds.RecordCount(), c.count) << c.change;
        // A walk posts a pending edit first.
        const int seen = int(Values(cds, "Code").size());
        // After the walk, which posts any pending edit, the count must still match the records
        // walked.
        EXPECT_EQ(cds.RecordCount(), seen) << c.change;
    }
}

// A filter text on the records' own values keeps its count until they change, by whichever cursor.
TEST_F(ClientDataSetTest, AKeptFilteredCountFollowsEveryCursorOfTheRecords)
{
    // Merging first makes the CancelUpdates below undo only the changes made through the clone.
    cds.MergeChangeLog();
    // Two records are in Rome at the start: Ids 3 and 2.
    cds.SetFilter(S("City = 'Rome'"));
    cds.SetFiltered(true);
    TClientDataSet other;
    other.CloneCursor(&cds, true);
    const struct {
        const char* change;
        std::function<void()> make;
        int count;
    } cases[] = {
        {"nothing", [] {}, 2},  // 3 2
        {"changed through another cursor",
         [&] {
             // Id 1 moves from Milan to Rome.
             ASSERT_TRUE(other.Locate(S("Id"), 1, {}));
             other.Edit();
             other.FieldByName(S("City"))->SetAsString(S("Rome"));
             other.Post();
         },
         3},
        {"added through another cursor",
         [&] {
             // A new record in Rome.
             other.AppendRecord({5, S("dario"), S("Rome")});
         },
         4},
        {"deleted through another cursor",
         [&] {
             ASSERT_TRUE(other.Locate(S("Id"), 3, {}));
             // Id 3, in Rome, goes.
             other.Delete();
         },
         3},
        {"changes undone", [&] { cds.CancelUpdates(); }, 2},
        {"emptied through another cursor", [&] { other.EmptyDataSet(); }, 0},
    };
    for (const auto& c : cases) {
        c.make();
        // The count is taken before any walk, so it must already follow each change.
        const int count = cds.RecordCount();
        EXPECT_EQ(count, c.count) << c.change;
        EXPECT_EQ(int(Column("Id").size()), count) << c.change;
    }
}

// Each operator on integer, large integer, float and text slots, a null slot, and the text
// options answer from the records as through the fields.
TEST(ClientDataSetFilterTest, RecordsAnswerAsTheFieldsForEveryOperator)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(S("Code"), ftString, 10);
    cds.FieldDefs().Add(S("Qty"), ftInteger);
    cds.FieldDefs().Add(S("Big"), ftLargeint);
    cds.FieldDefs().Add(S("Amount"), ftFloat);
    cds.CreateDataSet();
    // The codes differ only in case or end in a star; Big holds a value past the int range; the
    // second record's Amount is null.
    cds.AppendRecord({S("Ab"), 1, qlonglong(10000000000), 1.5});
    cds.AppendRecord({S("aB"), 2, qlonglong(-5), QVariant()});
    cds.AppendRecord({S("b"), 3, qlonglong(7), 3.0});
    cds.AppendRecord({S("ab*"), 4, qlonglong(0), -1.0});
    auto codes = [&cds] { return Values(cds, "Code"); };
    struct Case {
        const char* filter;
        TFilterOptions options;
        QStringList expected;
    };
    // Each filter, its options and the codes expected in natural order.
    const Case cases[] = {
        {"Qty <= 2", {}, {"Ab", "aB"}},
        {"Qty <> 2", {}, {"Ab", "b", "ab*"}},
        {"Qty = '2'", {}, {"aB"}},
        {"Big > 7", {}, {"Ab"}},
        {"Big < 0", {}, {"aB"}},
        {"Amount <= 1.5", {}, {"Ab", "ab*"}},
        {"Amount <> 3", {}, {"Ab", "ab*"}},  // a null slot matches nothing
        {"Code < 'b'", {}, {"Ab", "aB", "ab*"}},
        {"Code > 'AB'", foCaseInsensitive, {"b", "ab*"}},
        {"Code = 'AB'", foCaseInsensitive, {"Ab", "aB"}},
        {"Code <> 'a*'", {}, {"Ab", "b"}},
        {"Code = 'A*'", foCaseInsensitive, {"Ab", "aB", "ab*"}},
        {"Code = 'ab*'", foNoPartialCompare, {"ab*"}},
        {"Code >= 'ab*'", {}, {"b", "ab*"}},  // a star only matches partly for = and <>
        {"Code = 1", {}, {}},
    };
    cds.SetFiltered(true);
    // Both routes again: values read from the records, then through the fields because of the
    // empty event.
    for (bool throughFields : {false, true}) {
        cds.OnFilterRecord = throughFields ? TFilterRecordEvent([](TDataSet*, bool&) {}) : TFilterRecordEvent();
        for (const Case& c : cases) {
            // Each case sets both options and text, so nothing carries over from the case before.
            cds.SetFilterOptions(c.options);
            cds.SetFilter(S(c.filter));
            EXPECT_EQ(codes(), c.expected) << c.filter << throughFields;
            EXPECT_EQ(cds.RecordCount(), c.expected.size()) << c.filter << throughFields;
        }
    }
}

// A field freed while a filter on it is held is looked for again by its name, not read freed.
TEST(ClientDataSetFilterTest, FieldFreedUnderAFilterIsNotRead)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(S("Code"), ftString, 10);
    cds.FieldDefs().Add(S("Amount"), ftFloat);
    cds.CreateDataSet();
    cds.AppendRecord({S("a"), 5.0});
    // The filter reads both fields.
    cds.SetFilter(S("Amount > 1 and Code <> 'x'"));
    cds.SetFiltered(true);
    ASSERT_EQ(cds.RecordCount(), 1);
    // Deleting the Code field object frees it while the filter still refers to it.
    delete cds.FieldByName(S("Code"));
    // Moving the cursor evaluates the filter again, which throws since Code is gone.
    EXPECT_THROW(cds.First(), EDatabaseError);
}

// Values read from the records answer as the fields do: a text longer than its field (from a
// packet) is cut to the field's size for filters and Locate alike.
TEST(ClientDataSetFilterTest, TextsLongerThanTheFieldCompareCut)
{
    TClientDataSet source;
    source.FieldDefs().Add(S("Code"), ftString, 10);
    source.CreateDataSet();
    source.AppendRecord({S("abcdef")});
    QByteArray packet = source.XMLData();
    // The writer gives WIDTH 10; lowering it to 3 makes a packet whose stored text is longer than
    // its field.
    ASSERT_TRUE(packet.contains("WIDTH=\"10\""));
    packet.replace("WIDTH=\"10\"", "WIDTH=\"3\"");
    TClientDataSet cds;
    cds.SetData(packet);
    // The field shows the first three characters.
    ASSERT_EQ(cds.FieldByName(S("Code"))->AsString(), S("abc"));
    EXPECT_TRUE(cds.Locate(S("Code"), S("abc"), {}));
    // The full stored text is not found: Locate compares the cut value.
    EXPECT_FALSE(cds.Locate(S("Code"), S("abcdef"), {}));
    cds.SetFilter(S("Code = 'abc'"));
    cds.SetFiltered(true);
    // The filter compares the cut value as well.
    EXPECT_EQ(cds.RecordCount(), 1);
}

// Readers refuse what a fuzzed binary packet may hold, and the XML writer refuses names it could
// not write, instead of writing a packet its own reader refuses.
TEST(ClientDataSetPacketTest, BrokenBinaryPacketsAndUnwritableNamesAreRefused)
{
    TDataPacket packet;
    // A one-field packet whose second row, in modified state, has row 0 as its original.
    packet.Fields << TPacketField{S("A"), ftInteger, 0, 0, {}};
    packet.Rows.push_back(TPacketRow{{1}});
    packet.Rows.push_back(TPacketRow{{2}, prsModified, 0});
    // A row that points at an earlier row reads back with that original.
    EXPECT_EQ(ReadBinaryPacket(WriteBinaryPacket(packet)).Rows[1].OriginalRow, 0);
    // -2 and -256 lie below -1, and 1 is the row itself; each is refused with a message about the
    // original row.
    for (const int original : {-256, -2, 1}) {
        packet.Rows[1].OriginalRow = original;
        const QString error = ErrorOf([&] { ReadBinaryPacket(WriteBinaryPacket(packet)); });
        EXPECT_TRUE(error.contains(S("original row"))) << original << " " << error.toStdString();
    }

    // Field sizes that are negative or far too large are refused on reading.
    for (const auto& [type, size] : {std::pair{ftWideString, -1778384886}, std::pair{ftWideString, 1100000000},
                                     std::pair{ftString, -1}, std::pair{ftBytes, -5}}) {
        TDataPacket wide;
        wide.Fields << TPacketField{S("W"), type, size, 0, {}};
        const QString error = ErrorOf([&] { ReadBinaryPacket(WriteBinaryPacket(wide)); });
        EXPECT_TRUE(error.contains(S("field size"))) << size << " " << error.toStdString();
    }

    // A lone surrogate, an embedded NUL and a control character cannot be written as XML names, so
    // the writer throws.
    for (const QString& name : {S("A") + QChar(0xD800), S("A") + QChar(0) + S("B"), S("\x01")}) {
        TDataPacket named;
        named.Fields << TPacketField{name, ftInteger, 0, 0, {}};
        EXPECT_THROW(WriteXmlPacket(named), EDatabaseError);
    }
}
