/*
 * Tests TVtClientDataSet and the helpers around it. The fixture's Make builds datasets from field
 * definitions, which are then opened from default records, created empty, loaded from a file, or
 * loaded from an SQL table through TVtSQLTable. Several tests write packets to a temporary folder
 * and compare lines or bytes: XML packets are indented, sorted by the index when they hold no
 * change log, and must match whether written in memory or reformatted from a file. Other tests
 * check index values, record and header XML text, record copying, a cached dataset's own provider
 * and nested datasets.
 */
#include "VtDB.h"

#include "BaseLibrary.h"
#include "Files.h"
#include "Formats.h"
#include "MemDataSet.h"
#include "TestDatabase.h"
#include "TestUtils.h"
#include "VtCommonMessages.h"
#include "VtDBXpress.h"
#include "VtFields.h"
#include "VtStrUtils.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Exposes the reformatting step.
class TReformatting : public TVtClientDataSet {
public:
    using TVtClientDataSet::ReformatXMLFile;
};

class VtDBTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterVtFieldClasses(); }

    // A dataset over the definitions, named "cds".
    template <class T = TVtClientDataSet>
    std::unique_ptr<T> Make(QList<std::pair<const char*, TFieldType>> defs)
    {
        // The dataset is neither created nor opened here, and its name cds appears in the error
        // messages the default-row test expects.
        auto data = std::make_unique<T>();
        data->setObjectName(QStringLiteral("cds"));
        for (const auto& [name, type] : defs)
            data->FieldDefs().Add(QString::fromLatin1(name), type, type == ftString ? 20 : 0);
        return data;
    }

    QStringList Lines(const QString& fileName) const
    {
        // Written packets end their lines with CRLF, so splitting on it gives one entry per line.
        return QString::fromUtf8(ReadFileBytes(fileName)).split(QLatin1String("\r\n"));
    }

    test::TempFolder folder_;
};

QStringList Column(TDataSet& data, const char* field)
{
    QStringList values;
    // Walks from the first record and leaves the cursor at Eof.
    data.First();
    for (; !data.Eof(); data.Next())
        values << data.FieldByName(QString::fromLatin1(field))->AsString();
    return values;
}

}  // namespace

TEST_F(VtDBTest, DefaultRowsFillAnEmptyMemTable)
{
    auto data = Make({{"Id", ftInteger}, {"Name", ftString}});
    TStringList rows;
    // Default rows hold one record per line, with values separated by bars in field order.
    rows.SetText(QStringLiteral("1|One\r\n2|Two\r\n"));
    // A non-empty row list makes the dataset a mem table; the empty list set below turns that off.
    data->SetDefaultRecords(&rows);
    EXPECT_TRUE(data->AsMemTable());
    int before = 0;
    data->BeforeDefaultsRecords = [&](TDataSet*) { ++before; };
    data->Open();
    // The hook runs once on Open, before the rows are added.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(data->RecordCount(), 2);
    // After loading, the cursor is back on the first row.
    EXPECT_EQ(data->RecNo(), 1);
    EXPECT_EQ(data->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("One"));
    EXPECT_TRUE(qobject_cast<TVtStringField*>(data->FieldByName(QStringLiteral("Name"))));
    // Without a table name, VtClassName answers the object name.
    EXPECT_EQ(data->VtClassName(), QStringLiteral("cds"));
    data->SetTableName(QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(GetDataSetClassName(data.get()), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(GetDataSetClassName(nullptr), QString());

    TStringList none;
    data->SetDefaultRecords(&none);
    EXPECT_FALSE(data->AsMemTable());
}

TEST_F(VtDBTest, DefaultRowErrorsKeepTheRowsBefore)
{
    auto data = Make({{"Id", ftInteger}, {"Name", ftString}});
    // The second row has three values for two fields.
    data->DefaultRecords()->SetText(QStringLiteral("1|One\r\n2|Two|Extra\r\n"));
    data->SetAsMemTable(true);
    // Open raises an error naming row 2 and the dataset, yet the dataset stays open in browse
    // state with the row read before the error.
    EXPECT_EQ(test::ErrorOf([&] { data->Open(); }),
              QStringLiteral("EDatabaseError: ") +
                  Format(VtCommonMessages::ERRORE_NUM_CAMPI_DEFAULTRECORDS(), {2, QStringLiteral("cds")}));
    ASSERT_TRUE(data->Active());
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(Column(*data, "Name"), QStringList({QStringLiteral("One")}));

    auto wide = Make({{"Id", ftLargeint}});
    wide->DefaultRecords()->Add(QStringLiteral("1"));
    wide->SetAsMemTable(true);
    // A large-integer field cannot take default rows: the error names the field and no row is
    // stored.
    EXPECT_EQ(test::ErrorOf([&] { wide->Open(); }),
              QStringLiteral("EDatabaseError: ") +
                  Format(VtCommonMessages::TIPO_CAMPO_NON_SUPPORTATO(), {QStringLiteral("Id")}));
    EXPECT_EQ(wide->RecordCount(), 0);
}

TEST_F(VtDBTest, DefaultRowValuesReadTheSameInEveryLocale)
{
    for (const TFormatSettings& settings : {test::ItalianFormatSettings(), test::MonthFirstFormatSettings()}) {
        TScopedFormatSettings scoped(settings);
        auto data = Make({{"Born", ftDate},
                          {"At", ftTime},
                          {"Stamp", ftDateTime},
                          {"Rate", ftFloat},
                          {"Paid", ftCurrency},
                          {"Ok", ftBoolean},
                          {"No", ftSmallint}});
        // The values are written in one fixed form, with day-first dates and comma decimals, and
        // must read the same under both settings; yes counts as true.
        data->DefaultRecords()->Add(QStringLiteral("25/12/2020|13:45:30|01/02/2021 08:00:00|1,5|2,25|yes|7"));
        // Empty dates and times become null, while number fields need a written 0.
        data->DefaultRecords()->Add(QStringLiteral("|||0|0|false|0"));
        data->SetAsMemTable(true);
        data->Open();
        EXPECT_EQ(data->FieldByName(QStringLiteral("Born"))->AsDateTime(), EncodeDate(2020, 12, 25));
        EXPECT_NEAR(data->FieldByName(QStringLiteral("At"))->AsDateTime(), EncodeTime(13, 45, 30, 0), 1e-9);
        EXPECT_NEAR(data->FieldByName(QStringLiteral("Stamp"))->AsDateTime(),
                    EncodeDate(2021, 2, 1) + EncodeTime(8, 0, 0, 0), 1e-9);
        EXPECT_DOUBLE_EQ(data->FieldByName(QStringLiteral("Rate"))->AsFloat(), 1.5);
        EXPECT_DOUBLE_EQ(data->FieldByName(QStringLiteral("Paid"))->AsFloat(), 2.25);
        EXPECT_TRUE(data->FieldByName(QStringLiteral("Ok"))->AsBoolean());
        EXPECT_EQ(data->FieldByName(QStringLiteral("No"))->AsInteger(), 7);
        data->Next();
        EXPECT_TRUE(data->FieldByName(QStringLiteral("Born"))->IsNull());
        EXPECT_TRUE(data->FieldByName(QStringLiteral("At"))->IsNull());
        EXPECT_TRUE(data->FieldByName(QStringLiteral("Stamp"))->IsNull());
        EXPECT_FALSE(data->FieldByName(QStringLiteral("Ok"))->AsBoolean());
    }
    // Numbers have no empty form.
    auto data = Make({{"Rate", ftFloat}});
    data->DefaultRecords()->Add(QString());
    data->SetAsMemTable(true);
    // An empty value in a number field fails to convert and no row is stored.
    EXPECT_TRUE(test::ErrorOf([&] { data->Open(); }).startsWith(QLatin1String("EConvertError")));
    EXPECT_EQ(data->RecordCount(), 0);
}

TEST_F(VtDBTest, ClosingSavesSortedIndentedPackets)
{
    const QString fileName = folder_.File(QStringLiteral("t.XML"));
    // Closes a dataset whose rows were appended with these codes (the change log merged or
    // not) and answers the file's ROW lines.
    auto closeWithRows = [&](const char* indexFields, bool mergeChanges) {
        // Removes the previous run's file so that each run writes a new packet.
        DeleteFile(fileName);
        auto data = Make({{"Code", ftString}, {"No", ftInteger}});
        data->SetFileName(fileName);
        data->CreateDataSet();
        for (const char* code : {"c", "b", "a"})
            data->AppendRecord({QString::fromLatin1(code), 1});
        // The index is set after the rows were appended in the order c, b, a.
        data->SetIndexFieldNames(QString::fromLatin1(indexFields));
        if (mergeChanges)
            data->MergeChangeLog();
        // Closing writes the packet to the file name set above.
        data->Close();
        return Lines(fileName).filter(QStringLiteral("<ROW "));
    };
    const QStringList sorted = {QStringLiteral("    <ROW Code=\"a\" No=\"1\"/>"),
                                QStringLiteral("    <ROW Code=\"b\" No=\"1\"/>"),
                                QStringLiteral("    <ROW Code=\"c\" No=\"1\"/>")};
    EXPECT_EQ(closeWithRows("Code", true), sorted);
    // With No equal in every row, the second index field decides the order.
    EXPECT_EQ(closeWithRows("No;Code", true), sorted);
    const QStringList lines = Lines(fileName);
    ASSERT_GT(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("<?xml"))) << lines[0].toStdString();
    // Each nesting level adds two spaces: METADATA sits at two and ROW at four.
    EXPECT_EQ(lines[1], QStringLiteral("<DATAPACKET Version=\"2.0\">"));
    EXPECT_EQ(lines[2], QStringLiteral("  <METADATA>"));
    EXPECT_EQ(lines.last(), QStringLiteral("</DATAPACKET>"));

    // A packet that still holds a change log, or has no index, is only indented.
    for (const auto& [index, merge] : {std::pair{"Code", false}, std::pair{"", true}}) {
        const QStringList rows = closeWithRows(index, merge);
        ASSERT_EQ(rows.size(), 3);
        // Without sorting, the rows keep their append order, so c comes first.
        EXPECT_TRUE(rows[0].startsWith(QLatin1String("    <ROW ")) && rows[0].contains(QLatin1String("\"c\"")))
            << rows.join(QLatin1Char('\n')).toStdString();
    }
}

// An unsorted packet is indented in memory: the bytes are those of the file route (the one-line
// packet written, read back and indented).
TEST_F(VtDBTest, UnsortedPacketsSaveAsTheFileRouteLeavesThem)
{
    struct Case {
        const char* title;
        TDataPacketFormat format;
        QStringList codes;
        bool merge;
    };
    // Quotes, markup characters, a line break, a tab and a character outside Latin-1 must all
    // survive escaping, the 8-bit format included.
    const QString awkward = QStringLiteral("caf\u00e9 \"&<a>\r\nx\t\u20ac'/><");
    const Case cases[] = {
        {"rows with marks and line breaks", dfXMLUTF8, {awkward, QStringLiteral("b")}, true},
        {"a change log", dfXMLUTF8, {QStringLiteral("a")}, false},
        {"no rows", dfXMLUTF8, {}, true},
        {"8-bit format", dfXML, {awkward}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto data = Make<TReformatting>({{"Code", ftString}, {"No", ftInteger}});
        // Widened so the long code fits.
        data->FieldDefs().Items(0)->Size = 40;
        data->CreateDataSet();
        for (const QString& code : c.codes)
            data->AppendRecord({code, 1});
        // A final all-null row checks that empty values come out the same both ways, and it keeps
        // a row in the no-rows case.
        data->AppendRecord({QVariant(), QVariant()});
        if (c.merge)
            data->MergeChangeLog();
        const QString direct = folder_.File(QStringLiteral("direct.xml"));
        const QString route = folder_.File(QStringLiteral("route.xml"));
        data->SetFileName(direct);
        // Writes to the file name set just before, indenting in memory.
        data->SaveDataToFile(c.format);
        data->SaveToFile(route, c.format);
        // The file route: a one-line packet is written, then indented by ReformatXMLFile.
        data->ReformatXMLFile(route, c.format);
        EXPECT_EQ(ReadFileBytes(direct), ReadFileBytes(route));
        // In both, each row starts on its own line, indented four spaces.
        EXPECT_TRUE(ReadFileBytes(direct).contains("\r\n    <ROW"));
        data->SetFileName({});
    }
}

TEST_F(VtDBTest, BinaryPacketsAreNeverReformatted)
{
    const QString fileName = folder_.File(QStringLiteral("b.xml"));
    auto data = Make({{"Code", ftString}});
    data->SetFileName(fileName);
    data->SetDataPacketFormat(dfBinary);
    // An index is set, which would sort an XML packet, yet the binary packet is written as is.
    data->SetIndexFieldNames(QStringLiteral("Code"));
    data->CreateDataSet();
    data->AppendRecord({QStringLiteral("x")});
    data->Close();
    EXPECT_TRUE(IsBinaryPacket(ReadFileBytes(fileName)));
    data->Open();
    // Reopening reads the binary packet back.
    EXPECT_EQ(Column(*data, "Code"), QStringList({QStringLiteral("x")}));
}

TEST_F(VtDBTest, ReformattingReadsThePacketsEncodingAndKeepsAFileItCannotSort)
{
    TReformatting data;
    data.FieldDefs().Add(QStringLiteral("Code"), ftString, 10);
    data.CreateDataSet();
    data.SetIndexFieldNames(QStringLiteral("Code"));

    const QString latin = folder_.File(QStringLiteral("latin.xml"));
    // The packet declares a Latin-1 encoding and holds one 8-bit byte in the Code value.
    WriteFileAtomic(latin, QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><DATAPACKET><ROWDATA>"
                                      "<ROW Code=\"\xe8\"/></ROWDATA></DATAPACKET>"));
    // Reformatting reads the text in the declared encoding and writes it back as UTF-8.
    data.ReformatXMLFile(latin, dfXML);
    EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(latin)).contains(QStringLiteral("Code=\"\u00e8\"")));

    const QString broken = folder_.File(QStringLiteral("broken.xml"));
    // The ROW element is never closed, so the packet cannot be parsed.
    const QByteArray content("<DATAPACKET><ROWDATA><ROW Code=\"a\"></ROWDATA>");
    WriteFileAtomic(broken, content);
    // Parsing fails with EOleError and the file keeps its original bytes.
    EXPECT_TRUE(test::ErrorOf([&] { data.ReformatXMLFile(broken, dfXMLUTF8); }).startsWith(QLatin1String("EOleError")));
    EXPECT_EQ(ReadFileBytes(broken), content);
}

TEST_F(VtDBTest, ApplyUpdatesSavesAFileOrGoesToTheProvider)
{
    const QString fileName = folder_.File(QStringLiteral("a.xml"));
    auto data = Make({{"Code", ftString}});
    data->SetFileName(fileName);
    data->CreateDataSet();
    data->AppendRecord({QStringLiteral("x")});
    int before = 0;
    data->BeforeSaveReformatXML = [&](TDataSet*) { ++before; };
    // Without a provider, ApplyUpdates saves the packet to the file and answers 0 errors. The hook
    // before the XML is reformatted fires once and the change log is cleared.
    EXPECT_EQ(data->ApplyUpdates(-1), 0);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(data->ChangeCount(), 0);
    EXPECT_TRUE(Lines(fileName).size() > 3);

    const QString binary = folder_.File(QStringLiteral("a.cds"));
    // A .cds file name makes the save binary.
    data->SetFileName(binary);
    EXPECT_EQ(data->ApplyUpdates(-1), 0);
    EXPECT_TRUE(IsBinaryPacket(ReadFileBytes(binary)));

    // A named provider that cannot be found makes ApplyUpdates fail instead of saving.
    data->SetProviderName(QStringLiteral("NoSuchProvider"));
    EXPECT_TRUE(test::ErrorOf([&] { data->ApplyUpdates(-1); }).startsWith(QLatin1String("EDatabaseError")));
}

TEST_F(VtDBTest, IndexValuesAndDefinitions)
{
    auto data = Make({{"A", ftInteger}, {"B", ftString}});
    data->CreateDataSet();
    data->AppendRecord({1, QStringLiteral("x")});
    // Without index fields there is nothing to answer, so the value is null.
    EXPECT_TRUE(data->GetIndexFieldValues(fvCurrent).isNull());
    data->SetIndexFieldNames(QStringLiteral("A"));
    // One index field gives its value directly; two or more give a list in index order.
    EXPECT_EQ(data->GetIndexFieldValues(fvCurrent), QVariant(1));
    data->SetIndexFieldNames(QStringLiteral("A;B"));
    data->Edit();
    data->FieldByName(QStringLiteral("A"))->SetAsInteger(2);
    data->FieldByName(QStringLiteral("B"))->SetAsString(QStringLiteral("y"));
    // In edit state fvOld gives the values from before the edit, and fvCurrent the edited ones.
    const QVariantList old = data->GetIndexFieldValues(fvOld).toList();
    ASSERT_EQ(old.size(), 2);
    EXPECT_EQ(old[0].toInt(), 1);
    EXPECT_EQ(old[1].toString(), QStringLiteral("x"));
    EXPECT_EQ(data->GetIndexFieldValues(fvCurrent).toList().value(1).toString(), QStringLiteral("y"));
    data->Post();

    data->AddIndex(QStringLiteral("ByB"), QStringLiteral("B"), {});
    // Index names match whatever their case.
    EXPECT_TRUE(data->IndexExists(QStringLiteral("byb")));
    EXPECT_FALSE(data->IndexExists(QStringLiteral("ByA")));
    data->Close();
    // On a closed dataset this drops the field definitions, the index definitions and the index
    // field names.
    data->ResetFieldsAndIndexes();
    EXPECT_EQ(data->FieldDefs().Count(), 0);
    EXPECT_EQ(data->IndexDefs().Count(), 0);
    EXPECT_TRUE(data->IndexFieldNames().isEmpty());
}

TEST_F(VtDBTest, FieldChangesAreReported)
{
    auto data = Make({{"A", ftInteger}});
    QStringList changed;
    data->OnFieldChange = [&](TField* field) { changed << field->FieldName(); };
    data->CreateDataSet();
    data->Append();
    data->FieldByName(QStringLiteral("A"))->SetAsInteger(5);
    data->Post();
    // The handler is called once for the field that was set, with that field.
    EXPECT_EQ(changed, QStringList({QStringLiteral("A")}));
}

TEST_F(VtDBTest, RecordsAsXml)
{
    // Italian settings show which values follow the locale and which do not.
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    auto data = Make({{"Name", ftString},
                      {"Born", ftDate},
                      {"At", ftTime},
                      {"Paid", ftCurrency},
                      {"Rate", ftFloat},
                      {"No", ftInteger}});
    data->CreateDataSet();
    data->AppendRecord({QStringLiteral("A&B <x>"), QVariant(), 0.0, 1.5, 0.25, 7});
    data->AppendRecord({QStringLiteral("C"), EncodeDate(2020, 1, 2), 0.5, QVariant(), QVariant(), QVariant()});
    data->First();
    // Time values are written as their display text.
    EXPECT_EQ(FieldValueToXmlText(data->FieldByName(QStringLiteral("At"))).toString(),
              data->FieldByName(QStringLiteral("At"))->DisplayText());
    EXPECT_FALSE(FieldValueToXmlText(data->FieldByName(QStringLiteral("At"))).toString().isEmpty());

    // Text is escaped and a null date gives an empty element. Currency and float keep a dot, with
    // four and eight decimals, even under Italian settings, and with no hooks every field is
    // written.
    EXPECT_EQ(RecordToXml(QStringLiteral("R"), QString(), data.get(), nullptr, nullptr),
              QStringLiteral("<R><Name>A&amp;B &lt;x&gt;</Name><Born></Born><At>%1</At><Paid>1.5000</Paid>"
                             "<Rate>0.25000000</Rate><No>7</No></R>")
                  .arg(data->FieldByName(QStringLiteral("At"))->DisplayText()));

    const TVtDbIncludeFieldEvent onlyName = [](TObject*, const QString&, TField* field, bool& include) {
        include = field->FieldName() == QLatin1String("Name");
    };
    // The value hook runs before escaping, so its < comes out as &lt;.
    const TVtDbFieldValueEvent hook = [](TField*, QVariant& value) { value = value.toString() + QStringLiteral("<"); };
    EXPECT_EQ(RecordsToXml(QStringLiteral("R"), QString(), data.get(), onlyName, hook, false),
              QStringLiteral("<R><Name>A&amp;B &lt;x&gt;&lt;</Name></R><R><Name>C&lt;</Name></R>"));
    // RecordsToXml walks every record from the first and leaves the cursor at Eof.
    EXPECT_TRUE(data->Eof());
    const TVtDbIncludeFieldEvent nothing = [](TObject*, const QString&, TField*, bool& include) { include = false; };
    // With no field included nothing is written at all, not even empty record elements.
    EXPECT_EQ(RecordsToXml(QStringLiteral("R"), QString(), data.get(), nothing, nullptr, true), QString());

    // A display label holding & is escaped, and a hidden field is still listed when it is
    // included.
    data->FieldByName(QStringLiteral("Name"))->SetDisplayLabel(QStringLiteral("N & M"));
    data->FieldByName(QStringLiteral("Born"))->SetVisible(false);
    const TVtDbIncludeFieldEvent two = [](TObject*, const QString&, TField* field, bool& include) {
        include = field->FieldName() == QLatin1String("Name") || field->FieldName() == QLatin1String("Born");
    };
    // Visible is written as -1 for true and 0 for false.
    EXPECT_EQ(FieldsHeaderToXml(QStringLiteral("Fields"), QStringLiteral("Field"), QStringLiteral("Child"),
                                data->Fields(), two),
              QStringLiteral("<Fields><Field><FieldName>Name</FieldName><DisplayLabel>N &amp; M</DisplayLabel>"
                             "<DataType>ftString</DataType><Size>20</Size><Visible>-1</Visible></Field>"
                             "<Field><FieldName>Born</FieldName><DisplayLabel>Born</DisplayLabel>"
                             "<DataType>ftDate</DataType><Size>0</Size><Visible>0</Visible></Field></Fields>"));
    // With no field included the answer is an empty string, not an empty Fields element.
    EXPECT_EQ(FieldsHeaderToXml(QStringLiteral("Fields"), QStringLiteral("Field"), QStringLiteral("Child"),
                                data->Fields(), nothing),
              QString());

    EXPECT_EQ(GetFieldKindName(fkInternalCalc), QStringLiteral("InternalCalc"));
    // Type names are not simply the enum name without its prefix: ftSmallint becomes SmallInt.
    EXPECT_EQ(GetDataTypeName(ftSmallint), QStringLiteral("SmallInt"));
    EXPECT_EQ(GetDataTypeName(ftSingle), QStringLiteral("Single"));
}

TEST_F(VtDBTest, CopiesRecords)
{
    auto source = Make({{"Name", ftString}, {"No", ftInteger}});
    source->CreateDataSet();
    source->AppendRecord({QStringLiteral("a"), 1});
    auto target = Make({{"Name", ftString}, {"No", ftInteger}});
    target->CreateDataSet();
    // Values are copied by field name into a new record appended to the target.
    AppendRecordCopy(source.get(), target.get());
    EXPECT_EQ(target->RecordCount(), 1);
    EXPECT_EQ(target->FieldByName(QStringLiteral("No"))->AsInteger(), 1);

    // A unique index on No makes a second copy of the same record a key violation.
    target->AddIndex(QStringLiteral("Key"), QStringLiteral("No"), ixUnique);
    EXPECT_TRUE(test::ErrorOf([&] {
                    AppendRecordCopy(source.get(), target.get());
                }).startsWith(QLatin1String("EDatabaseError")));
    // On failure the append is cancelled, leaving the target in browse state with its single
    // record.
    EXPECT_EQ(target->State(), dsBrowse);
    EXPECT_EQ(target->RecordCount(), 1);

    // An undo that raises while the first error unwinds: the first error reaches the caller.
    target->BeforeCancel = [](TDataSet*) { throw EDatabaseError(QStringLiteral("Cancel refused")); };
    const QString error = test::ErrorOf([&] { AppendRecordCopy(source.get(), target.get()); });
    EXPECT_TRUE(error.startsWith(QLatin1String("EDatabaseError")) && error.contains(QLatin1String("Key violation")))
        << error.toStdString();
    // The failed cancel leaves the insert pending, so it is cancelled here once the hook is
    // removed.
    EXPECT_EQ(target->State(), dsInsert);
    target->BeforeCancel = nullptr;
    target->Cancel();
    EXPECT_EQ(target->RecordCount(), 1);
}

TEST_F(VtDBTest, CachedDataSetOwnsItsProvider)
{
    auto source = Make({{"Code", ftString}});
    source->CreateDataSet();
    source->AppendRecord({QStringLiteral("p")});

    TVtXCustomCachedDataSet cached;
    // The cached dataset creates its own provider, named Provider1, and uses it by default.
    TDataSetProvider* provider = cached.OwnedProvider();
    EXPECT_EQ(provider->objectName(), QStringLiteral("Provider1"));
    EXPECT_EQ(cached.Options(), TProviderOptions(poAllowCommandText));
    EXPECT_EQ(cached.UpdateMode(), upWhereAll);
    EXPECT_EQ(cached.Provider(), provider);
    // The owned provider reads from source when the cached dataset opens.
    provider->SetDataSet(source.get());
    cached.Open();
    EXPECT_EQ(Column(cached, "Code"), QStringList({QStringLiteral("p")}));

    // A file without a command: loaded from the file, the provider attached again after closing.
    const QString fileName = folder_.File(QStringLiteral("c.xml"));
    // Saved while source still holds p.
    source->SaveToFile(fileName);
    cached.Close();
    source->Edit();
    source->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("changed"));
    source->Post();
    cached.SetFileName(fileName);
    // With a file name set, opening reads the file, so p and not the changed value; the provider
    // is detached while the dataset is open.
    cached.Open();
    EXPECT_EQ(Column(cached, "Code"), QStringList({QStringLiteral("p")}));
    EXPECT_EQ(cached.Provider(), nullptr);
    cached.Close();
    EXPECT_EQ(cached.Provider(), provider);

    TVtXCustomCachedDataSet loaded;
    // LoadFromFile also records the file name.
    loaded.LoadFromFile(fileName);
    EXPECT_EQ(loaded.FileName(), fileName);
    EXPECT_EQ(Column(loaded, "Code"), QStringList({QStringLiteral("p")}));

    TVtDataSource dataSource;
    // AutoEdit is off by default on TVtDataSource.
    EXPECT_FALSE(dataSource.AutoEdit());
}

TEST_F(VtDBTest, NestedDataSetsAsXml)
{
    test::TMemDataSet master;
    // The dataset field's name holds a dot, which becomes nested elements in the XML.
    master.defs = {{QStringLiteral("No"), ftInteger}, {QStringLiteral("Order.Lines"), ftDataSet}};
    // Nested dataset fields create test::TMemDataSet instances.
    master.SetNestedDataSetClass(&test::TMemDataSet::staticMetaObject);
    master.AddRow({1, QVariant()});
    master.Open();
    auto* lines = qobject_cast<test::TMemDataSet*>(
        qobject_cast<TDataSetField*>(master.FieldByName(QStringLiteral("Order.Lines")))->NestedDataSet());
    ASSERT_NE(lines, nullptr);
    // The nested dataset exists once the master is open, so it is closed, given its own
    // definitions and rows, and reopened.
    lines->Close();
    lines->defs = {{QStringLiteral("Qty"), ftInteger}};
    lines->AddRow({2});
    lines->AddRow({3});
    lines->Open();

    QStringList masters;
    // The hook records the master name passed with each field and leaves include as it is, so
    // every field is written.
    const TVtDbIncludeFieldEvent record = [&](TObject*, const QString& masterName, TField*, bool&) {
        masters << masterName;
    };
    // The dotted name gives one Order element holding a Lines element for each nested row.
    EXPECT_EQ(RecordToXml(QStringLiteral("R"), QStringLiteral("M"), &master, record, nullptr),
              QStringLiteral("<R><No>1</No><Order><Lines><Qty>2</Qty></Lines><Lines><Qty>3</Qty></Lines>"
                             "</Order></R>"));
    // Master fields report M, and the field of each nested row reports M followed by the dotted
    // field name.
    EXPECT_EQ(masters, QStringList({QStringLiteral("M"), QStringLiteral("M"), QStringLiteral("M.Order.Lines"),
                                    QStringLiteral("M.Order.Lines")}));

    const TVtDbIncludeFieldEvent nested = [](TObject*, const QString&, TField* field, bool& include) {
        include = field->FieldName() != QLatin1String("No");
    };
    // Only the dataset field is included, and its nested fields are written inside the Child
    // elements.
    EXPECT_EQ(FieldsHeaderToXml(QStringLiteral("Fields"), QStringLiteral("Field"), QStringLiteral("Child"),
                                master.Fields(), nested),
              QStringLiteral("<Fields><Field><FieldName>Order.Lines</FieldName>"
                             "<DisplayLabel>Order.Lines</DisplayLabel><DataType>ftDataSet</DataType>"
                             "<Size>0</Size><Visible>-1</Visible><Child><Child><Fields><FieldName>Qty"
                             "</FieldName><DisplayLabel>Qty</DisplayLabel><DataType>ftInteger</DataType>"
                             "<Size>0</Size><Visible>-1</Visible></Fields></Child></Child></Field></Fields>"));
}

TEST_F(VtDBTest, LoadsEveryRowOfATable)
{
    test::TestDatabase db;
    db.Exec({QStringLiteral("CREATE TABLE ITEMS (CODE VARCHAR(10) NOT NULL, QTY INTEGER)"),
             QStringLiteral("INSERT INTO ITEMS VALUES ('a', 1)"),
             QStringLiteral("INSERT INTO ITEMS VALUES ('b', NULL)")});
    TVtSQLTable table;
    table.SetSQLConnection(&db.Connection());
    table.SetTableName(QStringLiteral("ITEMS"));

    auto data = Make({});
    data->SetFileName(folder_.File(QStringLiteral("old.xml")));
    data->SetPacketRecords(10);
    // Loading from a table clears the file name, reads all rows at once with PacketRecords -1 and
    // detaches the provider it used; a table that was closed is closed again afterwards.
    data->LoadFromTable(&table);
    EXPECT_TRUE(data->Active());
    EXPECT_TRUE(data->FileName().isEmpty());
    EXPECT_EQ(data->PacketRecords(), -1);
    EXPECT_EQ(data->Provider(), nullptr);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(Column(*data, "CODE"), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // String columns become TVtStringField through the registered field classes.
    EXPECT_TRUE(qobject_cast<TVtStringField*>(data->FieldByName(QStringLiteral("CODE"))));
    data->Close();
    // Closing writes nothing, because the load cleared the file name.
    EXPECT_FALSE(FileExists(folder_.File(QStringLiteral("old.xml"))));

    // An open table stays open; a failing one is closed again.
    table.Open();
    data->LoadFromTable(&table);
    // A table that was open before the load is left open.
    EXPECT_TRUE(table.Active());
    table.Close();
    table.SetTableName(QStringLiteral("NO_SUCH_TABLE"));
    // A missing table makes the load fail; the table is closed again and the dataset is left
    // closed with no provider.
    EXPECT_NE(test::ErrorOf([&] { data->LoadFromTable(&table); }), QStringLiteral("no error"));
    EXPECT_FALSE(table.Active());
    EXPECT_FALSE(data->Active());
    EXPECT_EQ(data->Provider(), nullptr);
}

// Saving a table straight to a file writes what loading it and saving the dataset write, in
// each format (the rows written a line each as they go, dates and times as digits); the table is
// closed again, the dataset left closed.
TEST_F(VtDBTest, TableSavedStraightToAFileAsThroughTheDataSet)
{
    test::TestDatabase db;
    // The rows reach edge values: text that needs escaping, a large scaled number, a leap day,
    // fractional seconds, a text blob with a line break, a row null but for its key, the smallest
    // integer, a year below 100 and the last millisecond of a day.
    db.Exec({QStringLiteral("CREATE TABLE ITEMS (CLASS VARCHAR(32) NOT NULL, ID VARCHAR(32) NOT NULL, NAME "
                            "VARCHAR(40), QTY INTEGER, PRICE NUMERIC(15,4), BORN DATE, AT_TIME TIMESTAMP, NOTES "
                            "BLOB SUB_TYPE TEXT, CLOCK TIME, CONSTRAINT PK_ITEMS PRIMARY KEY (CLASS, ID))"),
             QStringLiteral("INSERT INTO ITEMS VALUES ('TA', '1', 'caf\u00e9 \"&<>', 7, 12345678901.2345, "
                            "'2024-02-29', '2024-02-29 13:45:30.5', 'one' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                            "'two \u20ac', '23:59:59.999')"),
             QStringLiteral("INSERT INTO ITEMS (CLASS, ID) VALUES ('TA', '2')"),
             QStringLiteral("INSERT INTO ITEMS VALUES ('TA', '3', 'tab' || ASCII_CHAR(9) || '/>-->]]>', -2147483648, "
                            "-0.0001, '0099-05-06', '0001-01-01 00:00:00.001', 'plain', '00:00:00')")});
    TVtSQLTable table;
    table.SetSQLConnection(&db.Connection());
    table.SetTableName(QStringLiteral("ITEMS"));
    // Each format is written both ways: through the dataset loaded from the table, and straight
    // from the table by SaveTableToFile.
    for (TDataPacketFormat format : {dfXMLUTF8, dfXML, dfBinary}) {
        SCOPED_TRACE(static_cast<int>(format));
        const QString through = folder_.File(QStringLiteral("through.xml"));
        const QString straight = folder_.File(QStringLiteral("straight.xml"));
        auto data = Make({});
        data->LoadFromTable(&table);
        data->SetFileName(through);
        data->SaveDataToFile(format);
        data->SetFileName({});
        data->SaveTableToFile(&table, straight, format);
        EXPECT_FALSE(data->Active());
        EXPECT_FALSE(table.Active());
        EXPECT_EQ(ReadFileBytes(straight), ReadFileBytes(through));
    }
}
