/*
 * Tests the platform's in-memory dataset and its fields: navigation and insert buffers, size and
 * range limits, locate, lookup and filters, calculated and lookup fields, blobs, exact money
 * values, locale-dependent texts, nested datasets, data links and the order of component free
 * notifications. Most tests share one fixture dataset named People with three rows, whose events
 * go to a log. A few standalone tests cover parameter parsing, index definitions, the field type
 * table and ownership on destruction. The tests act through the public dataset calls, then check
 * both the fields of the current record and the stored rows, where a post writes its values.
 */
#include "MemDataSet.h"
#include "TestUtils.h"

#include "DateTime.h"
#include "Formats.h"
#include "Streams.h"
#include "db/Params.h"

#include <gtest/gtest.h>
#include <QPointer>
#include <QScopedValueRollback>

#include <cmath>
#include <memory>

using namespace corvix;
using namespace corvix::test;

namespace {

// Three people; the log records every dataset event by name.
class DataSetTest : public ::testing::Test {
protected:
    // The dataset name appears in its error texts, as in "People: Field 'Nope' not found". The
    // event log is attached only after the rows are added.
    void SetUp() override
    {
        ds.SetName(QStringLiteral("People"));
        ds.defs = {{QStringLiteral("Id"), ftInteger},
                   {QStringLiteral("Name"), ftString, 10},
                   {QStringLiteral("Status"), ftString, 1}};
        ds.AddRow({1, QStringLiteral("Anna"), QStringLiteral("A")});
        ds.AddRow({2, QStringLiteral("Bruno"), QStringLiteral("B")});
        ds.AddRow({3, QStringLiteral("Carla"), QStringLiteral("C")});
        LogEvents(ds, log);
    }

    // Reads the Name field of the current record, so it shows where navigation left the cursor.
    QString Name() const { return ds.FieldByName(QStringLiteral("Name"))->AsString(); }
    TField* F(const char* name) const { return ds.FieldByName(QString::fromLatin1(name)); }

    QStringList log;  // declared first: the dataset logs while it closes on destruction
    TMemDataSet ds;
};

}  // namespace

TEST_F(DataSetTest, InsertBufferCarriesBookmarkOfCurrentRecord)
{
    // Insert on the second record must keep Bruno's bookmark and flag the buffer bfInserted;
    // Append flags it bfEOF.
    ds.Open();
    ds.Next();
    const TBookmark current = ds.Bookmark();
    ds.Insert();
    EXPECT_EQ(ds.insertFlag, bfInserted);
    EXPECT_EQ(ds.insertBookmark, current);
    ds.Cancel();
    EXPECT_EQ(Name(), "Bruno");  // cancelling goes back to the record that was current

    ds.Append();
    EXPECT_EQ(ds.insertFlag, bfEOF);
    ds.Cancel();
    EXPECT_EQ(Name(), "Carla");

    // Closing, emptying the rows and reopening gives an empty dataset, where Insert has no current
    // record and flags the buffer bfBOF.
    ds.Close();
    ds.rows.clear();
    ds.Open();
    ds.Insert();
    EXPECT_EQ(ds.insertFlag, bfBOF);
}

TEST_F(DataSetTest, StringsAreCutToFieldSize)
{
    // The stored row holds 17 characters while the field size is 10, so reading cuts the value to
    // "Bruno Mari".
    ds.rows[1].values[1] = QStringLiteral("Bruno Maria Rossi");  // longer than the field
    ds.Open();
    ds.Next();
    EXPECT_EQ(Name(), "Bruno Mari");
    ds.First();
    ds.Edit();
    // The same cut applies to writes: "Maximiliana Anna" keeps its first 10 characters, and the
    // one-character Status keeps only "X" of "XYZ".
    F("Name")->SetAsString(QStringLiteral("Maximiliana Anna"));
    EXPECT_EQ(Name(), "Maximilian");
    F("Status")->SetValue(QStringLiteral("XYZ"));
    EXPECT_EQ(F("Status")->AsString(), "X");
    ds.Post();
    EXPECT_EQ(ds.rows[0].values[1].toString(), "Maximilian");
}

TEST_F(DataSetTest, ZeroDateTimesAreValuesUnlessAskedToBeNull)
{
    // The three new fields get values in row 0 only: Born 0.0, Stamp 45000.5 and At 0.5, all as
    // day numbers.
    ds.defs << MemFieldDef{QStringLiteral("Born"), ftDate} << MemFieldDef{QStringLiteral("Stamp"), ftDateTime}
            << MemFieldDef{QStringLiteral("At"), ftTime};
    ds.rows[0].values << 0.0 << 45000.5 << 0.5;
    ds.Open();
    EXPECT_FALSE(F("Born")->IsNull());
    // Day 0 is a real date, 1899-12-30, so a zero date is not null by default.
    EXPECT_EQ(F("Born")->AsString(), "1899-12-30");
    EXPECT_DOUBLE_EQ(F("Stamp")->AsDateTime(), 45000.5);
    ds.Edit();
    F("Born")->SetAsDateTime(45000.75);  // a date field keeps the day only
    EXPECT_DOUBLE_EQ(F("Born")->AsDateTime(), 45000.0);
    F("At")->SetAsString(QStringLiteral("00:00"));
    EXPECT_FALSE(F("At")->IsNull());  // midnight
    EXPECT_EQ(F("At")->Value(), QVariant(0.0));
    F("Stamp")->SetAsDateTime(0);
    EXPECT_FALSE(F("Stamp")->IsNull());
    // The flag changes how existing values read without rewriting them; it is turned off again
    // before Post so that the stored values are checked as they are.
    ds.SetZeroDateTimeIsNull(true);  // as the object exposer reads them
    EXPECT_TRUE(F("Stamp")->IsNull());
    EXPECT_TRUE(F("At")->Value().isNull());
    ds.SetZeroDateTimeIsNull(false);

    // Values outside years 1 to 9999 are refused where they enter.
    const double outside[] = {std::nan(""), HUGE_VAL, 1.0e15, -693594.0, 2958466.0};
    for (const double value : outside)
        EXPECT_THROW(F("Stamp")->SetAsDateTime(value), EConvertError) << value;
    // The accepted extremes lie half a day inside the refused values 2958466.0 and -693594.0.
    F("Stamp")->SetAsDateTime(2958465.5);  // 9999-12-31 12:00
    F("Stamp")->SetAsDateTime(-693593.5);  // 0001-01-01 12:00
    ds.Post();
    // Index 4 is Stamp, after Id, Name, Status and Born, and it holds the last value set.
    EXPECT_DOUBLE_EQ(ds.rows[0].values[4].toDouble(), -693593.5);
}

TEST_F(DataSetTest, LocateAndLookup)
{
    ds.Open();
    // By default the match is exact and case-sensitive, so "carla" fails where "Carla" finds
    // record 3.
    EXPECT_TRUE(ds.Locate(QStringLiteral("Name"), QStringLiteral("Carla"), {}));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_FALSE(ds.Locate(QStringLiteral("Name"), QStringLiteral("carla"), {}));
    EXPECT_EQ(ds.RecNo(), 3);  // a failed search keeps the position
    EXPECT_TRUE(ds.Locate(QStringLiteral("Name"), QStringLiteral("anna"), loCaseInsensitive));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Locate(QStringLiteral("Name"), QStringLiteral("Bru"), loPartialKey));
    EXPECT_EQ(ds.RecNo(), 2);
    // Several fields are named with semicolons and need a list with one value per field; a single
    // value for two fields throws EVariantError.
    EXPECT_TRUE(ds.Locate(QStringLiteral("Id;Status"), QVariantList{3, QStringLiteral("C")}, {}));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_FALSE(ds.Locate(QStringLiteral("Id;Status"), QVariantList{3, QStringLiteral("A")}, {}));
    EXPECT_THROW(ds.Locate(QStringLiteral("Id;Status"), 3, {}), EVariantError);
    EXPECT_THROW(ds.Locate(QStringLiteral("Nope"), 3, {}), EDatabaseError);

    ds.First();
    // The log is cleared so the check below proves that Lookup fires no dataset events.
    log.clear();
    EXPECT_EQ(ds.Lookup(QStringLiteral("Id"), 2, QStringLiteral("Name")).toString(), "Bruno");
    // A single result field gives a plain value, several give a list in the order named, and no
    // match gives null.
    EXPECT_EQ(ds.Lookup(QStringLiteral("Id"), 3, QStringLiteral("Name;Status")).toList(),
              (QVariantList{QStringLiteral("Carla"), QStringLiteral("C")}));
    EXPECT_TRUE(ds.Lookup(QStringLiteral("Id"), 99, QStringLiteral("Name")).isNull());
    EXPECT_EQ(Name(), "Anna");  // lookup does not move
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DataSetTest, FilterTextsAndOnFilterRecord)
{
    // Dario shares status A with Anna, so a filter on A must return two records.
    ds.AddRow({4, QStringLiteral("Dario"), QStringLiteral("A")});
    ds.Open();
    // Walks from the first to the end, so each call moves the cursor and reads the records the
    // current filter lets through.
    auto names = [this] {
        QStringList list;
        for (ds.First(); !ds.Eof(); ds.Next())
            list << Name();
        return list;
    };
    struct Case {
        QString filter;
        TFilterOptions options;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Status='A' or Status='B'"), {}, {"Anna", "Bruno", "Dario"}},
        {QStringLiteral("Status = 'a'"), foCaseInsensitive, {"Anna", "Dario"}},
        {QStringLiteral("Status='A' and not (Id > 3)"), {}, {"Anna"}},
        {QStringLiteral("Name = 'Da*'"), {}, {"Dario"}},
        {QStringLiteral("Name = 'Da*'"), foNoPartialCompare, {}},
        {QStringLiteral("Id >= 2 AND Id <> 3"), {}, {"Bruno", "Dario"}},
        {QStringLiteral("[Name] = 'It''s'"), {}, {}},
        {QStringLiteral("Status is null"), {}, {}},
    };
    ds.SetFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        ds.SetFilterOptions(c.options);
        ds.SetFilter(c.filter);
        EXPECT_EQ(names(), c.expected);
    }
    ds.SetFilter(QStringLiteral("Status='A'"));
    ds.SetFilterOptions({});
    // The handler and the filter text both apply: the text keeps Anna and Dario, and Id > 1 drops
    // Anna, leaving Dario alone.
    ds.OnFilterRecord = [](TDataSet* d, bool& accept) {
        EXPECT_EQ(d->State(), dsFilter);
        accept = d->FieldByName(QStringLiteral("Id"))->AsInteger() > 1;
    };
    EXPECT_EQ(names(), (QStringList{"Dario"}));
    ds.SetFiltered(false);
    EXPECT_EQ(names().size(), 4);
    // Malformed texts are refused when they are set, not when records are read.
    EXPECT_THROW(ds.SetFilter(QStringLiteral("Status = ")), EDatabaseError);
    EXPECT_THROW(ds.SetFilter(QStringLiteral("Status = 'open")), EDatabaseError);
}

TEST_F(DataSetTest, CalculatedAndLookupFields)
{
    TMemDataSet statuses;
    statuses.defs = {{QStringLiteral("Code"), ftString, 1}, {QStringLiteral("Label"), ftString, 20}};
    statuses.AddRow({QStringLiteral("A"), QStringLiteral("Active")});
    statuses.AddRow({QStringLiteral("B"), QStringLiteral("Blocked")});
    // The lookup source must be open before the main dataset reads its labels through it.
    statuses.Open();

    // Each field is created owned by the dataset and attached with SetDataSet before Open, so the
    // dataset uses these persistent fields instead of making default ones.
    auto* id = new TIntegerField(&ds);
    id->SetFieldName(QStringLiteral("Id"));
    id->SetDataSet(&ds);
    auto* name = new TStringField(&ds);
    name->SetFieldName(QStringLiteral("Name"));
    name->SetSize(10);
    name->SetDataSet(&ds);
    auto* status = new TStringField(&ds);
    status->SetFieldName(QStringLiteral("Status"));
    status->SetSize(1);
    status->SetDataSet(&ds);
    auto* twice = new TIntegerField(&ds);
    twice->SetFieldName(QStringLiteral("Twice"));
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(&ds);
    auto* label = new TStringField(&ds);
    label->SetFieldName(QStringLiteral("StatusLabel"));
    label->SetFieldKind(fkLookup);
    label->SetLookupDataSet(&statuses);
    label->SetKeyFields(QStringLiteral("Status"));
    label->SetLookupKeyFields(QStringLiteral("Code"));
    label->SetLookupResultField(QStringLiteral("Label"));
    label->SetDataSet(&ds);
    int calcs = 0;
    // Runs in the dsCalcFields state, where the calculated field can be written; with Id 1 it
    // gives 2.
    ds.OnCalcFields = [&](TDataSet* d) {
        ++calcs;
        EXPECT_EQ(d->State(), dsCalcFields);
        d->FieldByName(QStringLiteral("Twice"))->SetAsInteger(d->FieldByName(QStringLiteral("Id"))->AsInteger() * 2);
    };

    ds.Open();
    EXPECT_FALSE(ds.DefaultFields());
    EXPECT_EQ(twice->AsInteger(), 2);
    EXPECT_EQ(label->AsString(), "Active");
    ds.Next();
    EXPECT_EQ(label->AsString(), "Blocked");
    ds.Next();
    // Carla's status C has no row in statuses, so the lookup result is null rather than an error.
    EXPECT_TRUE(label->IsNull());  // no status "C"
    ds.Edit();
    // The counter is reset after Edit so only the change of Id is counted: one recalculation,
    // giving 21 * 2 = 42.
    calcs = 0;
    id->SetAsInteger(21);
    EXPECT_EQ(calcs, 1);  // a data field change recalculates
    EXPECT_EQ(twice->AsInteger(), 42);
    EXPECT_FALSE(twice->CanModify());
    ds.Cancel();
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 5);  // persistent fields stay
}

// The record's slots follow the fields: an internal calc field numbered past the definitions
// widens the records, renumbering it moves that, and freeing it narrows them again.
TEST_F(DataSetTest, RecordSizeFollowsTheFields)
{
    auto* extra = new TIntegerField(&ds);
    extra->SetFieldName(QStringLiteral("Extra"));
    extra->SetFieldKind(fkInternalCalc);
    extra->SetDataSet(&ds);
    // Opens, reads the slot count of the active record buffer and closes again, so each field
    // number change is seen by a fresh open.
    const auto recordSlots = [this] {
        ds.Open();
        const auto size = ds.ActiveBuffer()->Data.size();
        ds.Close();
        return size;
    };
    // With three definitions, number 5 gives five slots and number 6 gives six; once the field is
    // deleted only the three definitions remain.
    extra->SetFieldNo(5);
    EXPECT_EQ(recordSlots(), 5);
    extra->SetFieldNo(6);
    EXPECT_EQ(recordSlots(), 6);
    delete extra;
    EXPECT_EQ(recordSlots(), 3);
}

TEST_F(DataSetTest, FieldDataLinkEditsThroughTheControl)
{
    TDataSource source;
    source.SetDataSet(&ds);
    TFieldDataLink link;
    QString control;
    QStringList events;
    // Stands in for a control: each data change copies the field text into control, and each
    // update writes control back into the field.
    link.OnDataChange = [&] {
        events << "data";
        control = link.Field() ? link.Field()->AsString() : QString();
    };
    link.OnUpdateData = [&] {
        events << "update";
        link.Field()->SetAsString(control);
    };
    link.OnEditingChange = [&] { events << QStringLiteral("editing:%1").arg(link.Editing()); };
    link.SetDataSource(&source);
    link.SetFieldName(QStringLiteral("Name"));
    ds.Open();
    EXPECT_EQ(link.Field(), F("Name"));
    EXPECT_EQ(control, "Anna");
    ds.Next();
    EXPECT_EQ(control, "Bruno");
    events.clear();
    EXPECT_TRUE(link.Edit());  // AutoEdit puts the dataset into edit state
    EXPECT_EQ(ds.State(), dsEdit);
    control = QStringLiteral("Berta");
    // Marking the link modified is what makes Post ask for the control's value; the trace is
    // editing on, data, update, editing off and a final data after the post.
    link.SetModified();
    ds.Post();
    EXPECT_EQ(events, (QStringList{"editing:1", "data", "update", "editing:0", "data"}));
    // Column 1, row 1 is Bruno's stored name, now replaced by the control text.
    EXPECT_EQ(ds.Column(1)[1], "Berta");

    // Without AutoEdit the link cannot start editing, and a read-only field refuses editing even
    // with AutoEdit back on.
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(ds.State(), dsBrowse);
    F("Name")->SetReadOnly(true);
    source.SetAutoEdit(true);
    EXPECT_FALSE(link.CanModify());
    EXPECT_FALSE(link.Edit());
}

TEST_F(DataSetTest, FieldsByNameAndProperties)
{
    ds.Open();
    TField* name = F("Name");
    EXPECT_EQ(F("NAME"), name);  // names are case-insensitive
    EXPECT_EQ(ds.FindField(QStringLiteral("Nope")), nullptr);
    // FindField returns nullptr for an unknown name while FieldByName throws, with the dataset
    // name at the start of the message.
    try {
        ds.FieldByName(QStringLiteral("Nope"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "People: Field 'Nope' not found");
    }
    // Field properties are reachable by name through the Qt meta-object, for reading and writing.
    EXPECT_TRUE(name->setProperty("DisplayLabel", QStringLiteral("Full name")));
    EXPECT_EQ(name->DisplayName(), "Full name");
    EXPECT_EQ(name->property("Size").toInt(), 10);
    EXPECT_EQ(name->property("DataType").value<TFieldType>(), ftString);
    EXPECT_EQ(name->property("Value").toString(), "Anna");
    EXPECT_EQ(F("Id")->Alignment(), taRightJustify);
    // Semicolon-separated names give the values as a list in the order named.
    EXPECT_EQ(ds.FieldValues(QStringLiteral("Id;Name")).toList(), (QVariantList{1, QStringLiteral("Anna")}));

    QStringList changes;
    name->OnChange = [&](TField* f) { changes << f->AsString(); };
    // The display flag separates the two texts: DisplayText gets the uppercase form and Text the
    // value as it is.
    name->OnGetText = [](TField* f, QString& text, bool display) {
        text = display ? f->AsString().toUpper() : f->AsString();
    };
    name->OnSetText = [](TField* f, const QString& text) { f->SetAsString(text.trimmed()); };
    EXPECT_EQ(name->DisplayText(), "ANNA");
    EXPECT_EQ(name->Text(), "Anna");
    ds.Edit();
    // OnSetText trims the text before storing it, so OnChange sees "Ada" once.
    name->SetText(QStringLiteral("  Ada "));
    EXPECT_EQ(changes, (QStringList{"Ada"}));
    F("Id")->SetAsString(QStringLiteral("12"));
    EXPECT_EQ(F("Id")->AsInteger(), 12);
    // A text that is no integer throws EConvertError, while asking an integer field for a date
    // throws EDatabaseError.
    EXPECT_THROW(F("Id")->SetAsString(QStringLiteral("x1")), EConvertError);
    EXPECT_THROW(F("Id")->AsDateTime(), EDatabaseError);
    F("Id")->Clear();
    EXPECT_TRUE(F("Id")->IsNull());
    // Read-only is checked even in edit state, so the write throws.
    name->SetReadOnly(true);
    EXPECT_THROW(name->SetAsString(QStringLiteral("B")), EDatabaseError);
    ds.Cancel();
}

// A field the dataset owns but took out of its list goes with the dataset without reaching back
// into it (the address sanitizer sees the fault).
TEST(DataSetLifeTest, AnOwnedFieldTakenOutOfTheListGoesWithItsDataSet)
{
    auto data = std::make_unique<TMemDataSet>();
    auto* field = new TStringField(data.get());
    field->SetFieldName(QStringLiteral("Code"));
    field->SetDataSet(data.get());
    // The field leaves the list but stays owned by the dataset.
    data->Fields().Remove(field);
    // The guarded pointer becomes null once the field object is deleted.
    QPointer<TField> watch(field);
    data.reset();
    EXPECT_TRUE(watch.isNull());
}

TEST(FieldTypesTest, OrdinalsAndDefaultClasses)
{
    // The ordinals are pinned so that stored type numbers keep their meaning.
    EXPECT_EQ(FieldTypeCount, 52);
    EXPECT_EQ(int(ftFixedChar), 23);
    EXPECT_EQ(int(ftDataSet), 29);
    EXPECT_EQ(int(ftWideMemo), 39);
    EXPECT_EQ(int(ftLongWord), 42);
    EXPECT_EQ(int(ftSingle), 51);
    const std::vector<std::pair<TFieldType, const char*>> cases = {
        {ftString, "TStringField"},      {ftSmallint, "TSmallintField"},
        {ftInteger, "TIntegerField"},    {ftWord, "TWordField"},
        {ftBoolean, "TBooleanField"},    {ftFloat, "TFloatField"},
        {ftCurrency, "TCurrencyField"},  {ftBCD, "TBCDField"},
        {ftDate, "TDateField"},          {ftTime, "TTimeField"},
        {ftDateTime, "TDateTimeField"},  {ftAutoInc, "TAutoIncField"},
        {ftMemo, "TMemoField"},          {ftWideString, "TWideStringField"},
        {ftLargeint, "TLargeintField"},  {ftDataSet, "TDataSetField"},
        {ftGuid, "TGuidField"},          {ftTimeStamp, "TSQLTimeStampField"},
        {ftFMTBcd, "TFMTBCDField"},      {ftWideMemo, "TWideMemoField"},
        {ftOraInterval, "TStringField"}, {ftExtended, "TExtendedField"},
    };
    // Each definition is named F plus its type ordinal, so every name is unique; CreateField with
    // no owner gives a field the unique_ptr frees.
    TFieldDefs defs(nullptr);
    for (const auto& [type, name] : cases) {
        SCOPED_TRACE(name);
        TFieldDef* def = defs.Add(QStringLiteral("F%1").arg(int(type)), type);
        std::unique_ptr<TField> field(def->CreateField(nullptr));
        EXPECT_EQ(field->ClassName(), QString::fromLatin1(name));
        EXPECT_EQ(field->DataType(), type);
    }
    // Cursor and object types have no default class.
    EXPECT_EQ(DefaultFieldClasses[ftCursor], nullptr);
    EXPECT_EQ(DefaultFieldClasses[ftObject], nullptr);
}

TEST_F(DataSetTest, FieldClassHookAndUnknownTypes)
{
    // A dataset-wide replacement of a field class is used by CreateFields.
    {
        // The global table entry is restored at the end of the block, so later opens get the usual
        // string field class again.
        QScopedValueRollback<TFieldClass> wide(DefaultFieldClasses[ftString], &TWideStringField::staticMetaObject);
        ds.Open();
        EXPECT_EQ(F("Name")->ClassName(), "TWideStringField");
        ds.Close();
    }
    ds.defs << MemFieldDef{QStringLiteral("Conn"), ftConnection};
    try {
        ds.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        // After the failed open the dataset is inactive and has no fields; removing the bad
        // definition lets it open again with default fields.
        EXPECT_EQ(e.Message(), "People: Field 'Conn' is of an unknown type");
    }
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 0);  // no half set of default fields is left behind
    ds.defs.removeLast();
    ds.Open();
    EXPECT_TRUE(ds.DefaultFields());
}

TEST_F(DataSetTest, BlobFieldsUseTheBlobStream)
{
    ds.defs << MemFieldDef{QStringLiteral("Notes"), ftMemo};
    ds.Open();
    auto* notes = qobject_cast<TMemoField*>(F("Notes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->IsNull());
    // A null memo shows "(memo)" and one holding a value shows "(MEMO)"; writing it in browse
    // state throws.
    EXPECT_EQ(notes->DisplayText(), "(memo)");
    EXPECT_THROW(notes->SetAsString(QStringLiteral("x")), EDatabaseError);  // browse state
    ds.Edit();
    notes->SetAsString(QStringLiteral("Line one\nLine two"));
    EXPECT_TRUE(notes->Modified());
    EXPECT_EQ(notes->DisplayText(), "(MEMO)");
    ds.Post();
    EXPECT_EQ(notes->AsString(), "Line one\nLine two");
    // "Line one", the newline and "Line two" are 8 + 1 + 8 = 17 bytes.
    EXPECT_EQ(notes->BlobSize(), 17);

    // A reading stream refuses writes; a read-write stream writes back when it goes.
    std::unique_ptr<TStream> reader = ds.CreateBlobStream(notes, bmRead);
    EXPECT_EQ(reader->Size(), 17);
    EXPECT_THROW(reader->WriteBuffer(QByteArray("x")), EWriteError);
    reader.reset();
    EXPECT_THROW(ds.CreateBlobStream(notes, bmReadWrite), EDatabaseError);  // browse state
    ds.Edit();
    {
        // Destroying the stream at the end of the block writes "!" into the field.
        std::unique_ptr<TStream> stream = ds.CreateBlobStream(notes, bmReadWrite);
        stream->Seek(0, soEnd);
        stream->WriteBuffer(QByteArray("!"));
    }
    EXPECT_EQ(notes->AsString(), "Line one\nLine two!");
    TBytesStream source(QByteArray("loaded"));
    source.SetPosition(3);
    // The whole "loaded" is read in although the source stood at position 3, as the saved bytes
    // show.
    notes->LoadFromStream(&source);
    TBytesStream target;
    notes->SaveToStream(&target);
    EXPECT_EQ(target.Bytes(), QByteArray("loaded"));
    // Cancel drops the edits made through the stream and the load, bringing back the posted text.
    ds.Cancel();
    EXPECT_EQ(notes->AsString(), "Line one\nLine two");
}

TEST_F(DataSetTest, MoneyAndFixedPointValuesAreExact)
{
    ds.defs << MemFieldDef{QStringLiteral("Price"), ftCurrency} << MemFieldDef{QStringLiteral("Amount"), ftBCD, 2}
            << MemFieldDef{QStringLiteral("Rate"), ftFMTBcd, 4} << MemFieldDef{QStringLiteral("Fine"), ftFMTBcd, 8};
    // Price receives the double 0.1 from the source; the other three fields start null.
    ds.rows[0].values << 0.1 << QVariant() << QVariant() << QVariant();  // a source holding a double
    ds.Open();
    TField* price = F("Price");
    // Currency counts in units of 0.0001, so 1000 is 0.1 and 10000 is 1.
    EXPECT_EQ(price->AsCurrency(), Currency::FromScaled(1000));
    ds.Edit();
    // Ten times 0.1 is exactly 1 (in doubles 0.9999999999999999).
    price->Clear();
    for (int i = 0; i < 10; ++i)
        price->SetAsCurrency(price->AsCurrency() + Currency::FromScaled(1000));
    EXPECT_EQ(price->AsCurrency(), Currency::FromScaled(10000));
    EXPECT_EQ(price->AsFloat(), 1.0);
    EXPECT_EQ(price->AsVariant(), QVariant::fromValue(Currency::FromScaled(10000)));
    price->SetAsString(QStringLiteral("0.1"));
    // 0.1 plus 0.2 gives 3000 units, whose text is exactly "0.3".
    price->SetAsCurrency(price->AsCurrency() + Currency::FromScaled(2000));
    EXPECT_EQ(price->AsString(), "0.3");

    // Fixed-point values round half away from zero at their scale, from the decimal text.
    TField* amount = F("Amount");
    const std::vector<std::pair<const char*, qint64>> cases = {
        {"1.005", 10100}, {"-1.005", -10100}, {"2.004", 20000}, {"1234567890123.45", 12345678901234500}};
    for (const auto& [text, scaled] : cases) {
        amount->SetAsString(QString::fromLatin1(text));
        EXPECT_EQ(amount->AsCurrency(), Currency::FromScaled(scaled)) << text;
    }
    // The double 2.675 still rounds up to "2.68", as it would from its decimal text.
    amount->SetAsFloat(2.675);
    EXPECT_EQ(amount->AsString(), "2.68");
    // Rate has scale 4: 12.34565 rounds to 12.3457, that is 123457 units.
    F("Rate")->SetAsString(QStringLiteral("12.34565"));
    EXPECT_EQ(F("Rate")->AsCurrency(), Currency::FromScaled(123457));
    EXPECT_EQ(F("Rate")->AsVariant().toDouble(), 12.3457);
    // A scale beyond Currency's four decimals keeps a double rounded to the scale.
    F("Fine")->SetAsFloat(1.234567891);
    EXPECT_DOUBLE_EQ(F("Fine")->AsFloat(), 1.23456789);
    EXPECT_EQ(F("Fine")->AsCurrency(), Currency::FromScaled(12346));
    EXPECT_THROW(amount->SetAsString(QStringLiteral("1.2.3")), EConvertError);

    // Another field takes the value through its variant.
    F("Rate")->SetAsVariant(price->AsVariant());
    EXPECT_EQ(F("Rate")->AsCurrency(), Currency::FromScaled(3000));
    ds.Post();
    // A double 0.3 finds the posted currency value 0.3.
    EXPECT_TRUE(ds.Locate(QStringLiteral("Price"), 0.3, {}));
}

TEST_F(DataSetTest, TextsFollowTheProcessWideFormatSettings)
{
    // No start-up call: the fields read the settings of the moment.
    TScopedFormatSettings scoped(ItalianFormatSettings());
    ds.defs << MemFieldDef{QStringLiteral("Price"), ftFloat} << MemFieldDef{QStringLiteral("Total"), ftCurrency}
            << MemFieldDef{QStringLiteral("Born"), ftDate} << MemFieldDef{QStringLiteral("When"), ftDateTime};
    ds.Open();
    ds.Edit();
    TField* price = F("Price");
    // Under these settings the comma is the decimal separator and the full stop separates
    // thousands, as "1.234,50" shows.
    price->SetAsString(QStringLiteral("1234,5"));
    EXPECT_EQ(price->AsFloat(), 1234.5);
    EXPECT_EQ(price->DisplayText(), "1234,5");
    qobject_cast<TFloatField*>(price)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(price->DisplayText(), "1.234,50");
    EXPECT_EQ(price->Text(), "1234,5");
    // AsString writes 1234.5 with a full stop and SetAsString accepts it back, so both forms are
    // read.
    price->SetAsString(price->AsString());  // AsString keeps the full stop and reads back
    EXPECT_EQ(price->AsFloat(), 1234.5);
    EXPECT_THROW(price->SetAsString(QStringLiteral("12a")), EConvertError);

    TField* total = F("Total");
    total->SetAsString(QStringLiteral("1234,1"));
    // 1234,1 is 1234.1, that is 12341000 units; Text shows two decimals, "1234,10".
    EXPECT_EQ(total->AsCurrency(), Currency::FromScaled(12341000));
    EXPECT_EQ(total->DisplayText(), "1.234,10");
    EXPECT_EQ(total->Text(), "1234,10");

    TField* born = F("Born");
    // Dates are read day first, so "05/03/2024" is 5 March; 31 February does not exist and throws.
    born->SetAsString(QStringLiteral("05/03/2024"));
    EXPECT_EQ(born->AsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(born->DisplayText(), "05/03/2024");
    born->SetAsString(QStringLiteral("2024-03-06"));  // the ISO form as well
    EXPECT_EQ(born->AsDateTime(), EncodeDate(2024, 3, 6));
    EXPECT_THROW(born->SetAsString(QStringLiteral("31/02/2024")), EConvertError);
    TField* when = F("When");
    when->SetAsString(QStringLiteral("05/03/2024 14:30"));
    EXPECT_EQ(when->AsDateTime(), EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0));
    qobject_cast<TDateTimeField*>(when)->SetDisplayFormat(QStringLiteral("d mmm yyyy hh:nn"));
    EXPECT_EQ(when->DisplayText(), "5 Mar 2024 14:30");
    ds.Cancel();
}

TEST_F(DataSetTest, NestedDataSetFollowsItsParent)
{
    ds.defs << MemFieldDef{QStringLiteral("Children"), ftDataSet};
    // The nested dataset of a dataset field is made of the given class, so the cast to TMemDataSet
    // below holds.
    ds.SetNestedDataSetClass(&TMemDataSet::staticMetaObject);
    ds.Open();
    auto* field = qobject_cast<TDataSetField*>(F("Children"));
    ASSERT_NE(field, nullptr);
    auto* nested = qobject_cast<TMemDataSet*>(field->NestedDataSet());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->DataSetField(), field);
    EXPECT_EQ(nested->ParentDataSet(), &ds);
    EXPECT_TRUE(nested->ObjectView());
    ds.Next();
    ds.First();
    // Next and First are one scroll each of the parent, so the nested dataset counts 2.
    EXPECT_EQ(nested->parentScrolls, 2);
    ds.Close();  // the default fields, and the nested dataset with them, are freed
}

TEST(ParamsTest, ParseAndFind)
{
    TParams params;
    // With true the parameters are collected and each :Name is replaced by a question mark.
    const QString sql = params.ParseSQL(
        QStringLiteral("select * from T where A = :First and B = ':Quoted' and C::int = :Second and D = :First"), true);
    // Text in quotes and the double colon of the cast are not parameters, and the repeated :First
    // adds no second parameter, so there are 3.
    EXPECT_EQ(sql, "select * from T where A = ? and B = ':Quoted' and C::int = ? and D = ?");
    ASSERT_EQ(params.Count(), 3);
    EXPECT_EQ(params[0]->Name(), "First");
    EXPECT_EQ(params[1]->Name(), "Second");
    // Names match case-insensitively; setting an integer gives the parameter its data type and
    // marks it bound.
    params.ParamByName(QStringLiteral("second"))->SetAsInteger(5);
    EXPECT_EQ(params[1]->DataType(), ftInteger);
    EXPECT_TRUE(params[1]->Bound());
    try {
        params.ParamByName(QStringLiteral("Third"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Parameter 'Third' not found");
    }
    TParams other;
    other.CreateParam(ftUnknown, QStringLiteral("Second"), ptInput);
    // Values are copied by name, so the one parameter of other takes the 5 of Second.
    other.AssignValues(params);
    EXPECT_EQ(other[0]->AsInteger(), 5);
    TParams copy(params);
    EXPECT_TRUE(copy.IsEqual(params));
}

TEST_F(DataSetTest, DisplayAndEditTexts)
{
    ds.defs << MemFieldDef{QStringLiteral("Price"), ftFloat} << MemFieldDef{QStringLiteral("Paid"), ftBoolean}
            << MemFieldDef{QStringLiteral("Small"), ftSmallint};
    ds.rows[0].values << 1234.5 << true << 7;
    ds.Open();
    auto* price = qobject_cast<TFloatField*>(F("Price"));
    auto* paid = qobject_cast<TBooleanField*>(F("Paid"));
    ASSERT_TRUE(price && paid);
    // Without a display format the value shows as "1234.5"; with one, the thousands separator and
    // two decimals apply.
    EXPECT_EQ(price->DisplayText(), "1234.5");
    price->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(price->DisplayText(), "1,234.50");
    EXPECT_EQ(price->Text(), "1234.5");  // the edit text ignores the display format
    EXPECT_EQ(paid->AsString(), "True");
    // Display values are given as true text, then false text, separated by a semicolon.
    paid->SetDisplayValues(QStringLiteral("Yes;No"));
    EXPECT_EQ(paid->DisplayText(), "Yes");
    ds.Edit();
    // "n" is a prefix of "No", so it sets false; "maybe" matches neither text and throws.
    paid->SetAsString(QStringLiteral("n"));  // a prefix of a display value is enough
    EXPECT_FALSE(paid->AsBoolean());
    EXPECT_THROW(paid->SetAsString(QStringLiteral("maybe")), EConvertError);
    price->SetAsString(QStringLiteral("2.25"));
    EXPECT_DOUBLE_EQ(price->AsFloat(), 2.25);
    // 40000 is past the smallint range; the write throws and the field keeps 7.
    EXPECT_THROW(F("Small")->SetAsInteger(40000), EDatabaseError);  // out of the type's range
    EXPECT_EQ(F("Small")->AsInteger(), 7);
    EXPECT_TRUE(F("Small")->IsValidChar(QLatin1Char('5')));
    EXPECT_FALSE(F("Small")->IsValidChar(QLatin1Char('x')));
    EXPECT_TRUE(F("Name")->IsValidChar(QLatin1Char('x')));
    ds.Cancel();
}

TEST(IndexDefsTest, FindsIndexesForFields)
{
    TIndexDefs defs;
    defs.Add(QStringLiteral("PK"), QStringLiteral("Id"), ixPrimary | ixUnique);
    defs.Add(QStringLiteral("ByName"), QStringLiteral("Name;Id"), {});
    defs.Add(QStringLiteral("ByNameCI"), QStringLiteral("Name"), ixCaseInsensitive);
    // Field names match case-insensitively, so "id" finds the primary key on Id.
    EXPECT_EQ(defs.GetIndexForFields(QStringLiteral("id"), false)->Name, "PK");
    // "Name" matches ByName as its leading field, ahead of ByNameCI, unless a case-insensitive
    // index is asked for.
    EXPECT_EQ(defs.GetIndexForFields(QStringLiteral("Name"), false)->Name, "ByName");  // leading fields
    EXPECT_EQ(defs.GetIndexForFields(QStringLiteral("Name"), true)->Name, "ByNameCI");
    EXPECT_EQ(defs.GetIndexForFields(QStringLiteral("Status"), false), nullptr);
    EXPECT_EQ(defs.Find(QStringLiteral("byname"))->Fields, "Name;Id");
    // Find matches index names case-insensitively and throws when there is no match.
    EXPECT_THROW(defs.Find(QStringLiteral("Nope")), EDatabaseError);
    EXPECT_EQ(int(ixPrimary), 1);
    EXPECT_EQ(int(ixCaseInsensitive), 8);
}

TEST_F(DataSetTest, OldAndNewValues)
{
    ds.Open();
    // In browse state the old value is the current value.
    EXPECT_EQ(F("Name")->OldValue().toString(), "Anna");  // browsing: the current value
    ds.Edit();
    F("Name")->SetAsString(QStringLiteral("Ada"));
    // During the edit OldValue keeps the value from before the edit and NewValue shows the change.
    EXPECT_EQ(F("Name")->OldValue().toString(), "Anna");
    EXPECT_EQ(F("Name")->NewValue().toString(), "Ada");
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Post();
    // After the post the new value is the old one.
    EXPECT_EQ(F("Name")->OldValue().toString(), "Ada");
    ds.Append();
    F("Name")->SetAsString(QStringLiteral("Nina"));
    // An appended record has no old value, so it reads as null.
    EXPECT_TRUE(F("Name")->OldValue().isNull());
    ds.Cancel();
}

TEST_F(DataSetTest, MasterLinkReportsMasterChanges)
{
    TMemDataSet detail;
    detail.defs = {{QStringLiteral("PersonId"), ftInteger}};
    detail.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    TMasterDataLink link(&detail);
    QStringList events;
    // Reports the master Id seen at each notice, so the trace shows which record the notices came
    // from.
    link.OnMasterChange = [&] {
        events << QStringLiteral("change:%1").arg(ds.FieldByName(QStringLiteral("Id"))->AsInteger());
    };
    link.OnMasterDisable = [&] { events << "disable"; };
    // The link is attached while ds is still closed and before master fields are named, which
    // gives the first "disable".
    link.SetDataSource(&source);
    ds.Open();
    link.SetFieldNames(QStringLiteral("Id"));
    EXPECT_EQ(link.DetailDataSet(), &detail);
    ASSERT_EQ(link.Fields().size(), 1);
    ds.Next();
    ds.Edit();
    // A change to Name adds no notice, while the change to Id and the Cancel that follows each
    // report the master, as 20 and then as 2 again.
    F("Name")->SetAsString(QStringLiteral("Bo"));  // not a master field
    F("Id")->SetAsInteger(20);
    ds.Cancel();
    // Opened without master fields the link is disabled; naming them reports the master, and
    // so does every record change that has no field or a master field.
    EXPECT_EQ(events, (QStringList{"disable", "change:1", "change:2", "change:2", "change:20", "change:2"}));
    events.clear();
    // Closing the master disables the link again.
    ds.Close();
    EXPECT_EQ(events, (QStringList{"disable"}));
}

TEST_F(DataSetTest, FieldPropertyChangesReachTheLinks)
{
    TDataSource source;
    TLogLink link;
    link.SetDataSource(&source);
    source.SetDataSet(&ds);
    ds.Open();
    // Opening also reaches the link, so the log is cleared to keep only the three property
    // changes.
    link.log.clear();
    F("Name")->SetVisible(false);
    F("Name")->SetReadOnly(true);
    F("Status")->SetIndex(0);
    // Hiding a field and moving it change the layout, while making it read-only is a plain change;
    // SetIndex(0) moves Status to the front.
    EXPECT_EQ(link.log, (QStringList{"layout", "changed", "layout"}));
    EXPECT_EQ(ds.GetFieldNames(), (QStringList{"Status", "Id", "Name"}));
}

TEST_F(DataSetTest, OnValidateSeesTheNewValueAndMayRefuseIt)
{
    ds.Open();
    QStringList seen;
    // The handler reads the new value through the field, and throwing refuses it.
    F("Name")->OnValidate = [&](TField* f) {
        seen << f->AsString();
        if (f->AsString().isEmpty())
            throw EDatabaseError(QStringLiteral("Name is empty"));
    };
    ds.Edit();
    F("Name")->SetAsString(QStringLiteral("Alba"));
    EXPECT_THROW(F("Name")->SetAsString(QString()), EDatabaseError);
    // Both values were seen, but only "Alba" was written.
    EXPECT_EQ(seen, (QStringList{"Alba", ""}));
    EXPECT_EQ(Name(), "Alba");  // the refused value was not written
    ds.Cancel();
}

// Asks to hear of the freeing of components and records the class each one still has.
class TFreeWatcher : public TComponent {
public:
    QStringList seen;

protected:
    // Only removals are recorded; the class name is read at the moment of the notice, which shows
    // how far the component has been torn down.
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation != TOperation::opRemove)
            return;
        QString text = ClassNameOf(component->ClassType());
        // Fields add their name and data sources ":source", so entries of the same class can be
        // told apart.
        if (auto* field = qobject_cast<TField*>(component))
            text += QLatin1Char(':') + field->FieldName();
        if (qobject_cast<TDataSource*>(component))
            text += QStringLiteral(":source");
        seen << text;
    }
};

TEST(ComponentLifetime, RemoveNotificationsComeWhileTheComponentIsWhole)
{
    TFreeWatcher watcher;
    {
        TComponent owner;
        auto* owned = new TMemDataSet(&owner);
        owned->defs = {{QStringLiteral("Id"), ftInteger}, {QStringLiteral("Name"), ftString, 10}};
        owned->Open();  // fields owned by the dataset
        auto* source = new TDataSource(&owner);
        source->SetDataSet(owned);
        // Each watched component notifies the watcher when it is freed.
        watcher.FreeNotification(owned->FieldByName(QStringLiteral("Name")));
        watcher.FreeNotification(source);
        watcher.FreeNotification(owned);
    }  // the owner frees them
    // The owner frees the source first and the dataset next; the Name field, owned by the dataset,
    // is reported after it.
    EXPECT_EQ(watcher.seen, (QStringList{"TDataSource:source", "TMemDataSet", "TStringField:Name"}));

    // Freed directly, they still are at least of the class that others link to.
    watcher.seen.clear();
    TMemDataSet ds;
    // Created without an owner, so only the delete below frees it.
    auto* field = new TIntegerField();
    field->SetFieldName(QStringLiteral("Id"));
    field->SetDataSet(&ds);
    auto source = std::make_unique<TDataSource>();
    watcher.FreeNotification(field);
    watcher.FreeNotification(source.get());
    delete field;
    source.reset();
    // The field directly deleted reports the class TField rather than TIntegerField, while the
    // source still reports TDataSource.
    EXPECT_EQ(watcher.seen, (QStringList{"TField:Id", "TDataSource:source"}));
}
