/*
 * Exercises the dataset exporters (CSV, fixed-width text, XML and workbook) against a shared
 * fixture dataset, and reads their output back through the XML and workbook importers. Each test
 * gets a fresh fixture, registered exporter and importer classes, a temporary folder, English
 * messages and invariant format settings from the fixture class. A typical test sets options on an
 * exporter, calls ExportFile and then compares the bytes it reads back from the folder. Error
 * paths are checked by comparing the text that test::TextOrError returns for the thrown error, and
 * several tests also check that a failed export leaves the previous file untouched.
 */
#include "VtDBToExport.h"

#include "Currency.h"
#include "ExportImportFixture.h"
#include "IniFiles.h"
#include "TextCodecs.h"
#include "VtCommonMessages.h"
#include "VtDBFromImport.h"
#include "VtExcel.h"

#include <gtest/gtest.h>
#include <QDomDocument>

using namespace corvix;

namespace {

class VtDBToExportTest : public ::testing::Test {
protected:
    // Runs before each test: registers both exporter and importer class families and builds a new
    // fixture, so the edits one test makes (emptying it, renaming QTY, changing NAME) never reach
    // another test.
    void SetUp() override
    {
        RegisterExportClasses();
        RegisterImportClasses();
        data_ = test::MakeExportFixture();
    }

    // Decodes the whole file as UTF-8; a leading byte-order mark would stay in the result as a
    // character, so whole-text equality is only used on files written without one.
    QString Text(const QString& name) const { return QString::fromUtf8(folder_.Read(name)); }

    test::TempFolder folder_;
    test::TEnglishMessages english_;
    // Holds invariant format settings for the test's lifetime, so the '.' decimal separator and
    // the date and time layouts in the expected strings do not depend on the machine's locale.
    TScopedFormatSettings format_{InvariantFormatSettings()};
    std::unique_ptr<TVtClientDataSet> data_;
};

}  // namespace

TEST_F(VtDBToExportTest, CsvKeepsDelimitersQuotesAndLineBreaksInsideQuotes)
{
    // Defaults here are quoted values, ';' as delimiter, a header row of field names and CR LF
    // line ends.
    TVtDatasetToCSV csv;
    csv.SetDataset(data_.get());
    csv.SetExportMemoFields(true);
    csv.ExportFile(folder_.File(QStringLiteral("out.csv")), nullptr);
    const QByteArray bytes = folder_.Read(QStringLiteral("out.csv"));
    // A character outside Windows-1252 makes the file UTF-8 with a byte-order mark.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Embedded quotes are doubled ("a;b\"" goes out as "a;b"""), and the delimiter and the CR LF
    // inside the memo stay as they are because the value is quoted.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              QStringLiteral("\"ID\";\"NAME\";\"PRICE\";\"RATE\";\"DAY\";\"AT\";\"STAMP\";\"OK\";\"NOTE\";\"QTY\"\r\n"
                             "\"1\";\"a;b\"\"\";\"12.5\";\"12\";\"2024-03-15\";\"13:45:30\";\"2024-03-15 08:05:00\";"
                             "\"1\";\"uno\r\ndue\";\"7\"\r\n"
                             "\"-7\";\"\u03A9mega & co\";\"-3.25\";\"-1.5\";\"1999-12-31\";\"00:00:01\";"
                             "\"2000-01-02 23:59:59\";\"0\";\"<memo>\";\"-7\"\r\n"));
}

TEST_F(VtDBToExportTest, CsvUnquotedDropsDelimitersAndQuotesAndWritesWindows1252)
{
    TVtDatasetToCSV csv;
    csv.SetDataset(data_.get());
    csv.SetQuoted(false);
    csv.SetExportMemoFields(true);
    // Accepting every field, switching to only-accepted mode and then removing ID leaves every
    // field except ID.
    csv.AcceptAllFields();
    csv.SetAcceptFieldType(afOnlyAccepted);
    csv.RemoveAcceptedField(data_->FieldByName(QStringLiteral("ID")));
    // Only the first record passes, so the omega in record 2 never reaches the file and the output
    // fits Windows-1252 with no byte-order mark.
    csv.OnAcceptRecord = [](TDataSet* data, bool& accept) { accept = data->RecNo() == 1; };
    csv.OnGetFieldName = [](TField*, QString& name) { name = name.toLower(); };
    // include arrives already decided by the accepted-field list; AND-ing it keeps ID out while
    // also dropping STAMP.
    csv.OnAcceptField = [](TObject*, const QString&, TField* field, bool& include) {
        include = include && field->FieldName() != QLatin1String("STAMP");
    };
    csv.ExportFile(folder_.File(QStringLiteral("out.csv")), nullptr);
    // Unquoted output strips the delimiter and quote characters from values ("a;b\"" becomes "ab")
    // and turns the memo's CR LF into one blank ("uno due").
    EXPECT_EQ(folder_.Read(QStringLiteral("out.csv")),
              EncodeText(QStringLiteral("name;price;rate;day;at;ok;note;qty\r\n"
                                        "ab;12.5;12;2024-03-15;13:45:30;1;uno due;7\r\n"),
                         TEncoding::ANSI));
}

TEST_F(VtDBToExportTest, EmptyDatasetWritesHeaderOnlyAndEmptyDocuments)
{
    // With no records and the header row turned off, the CSV file is zero bytes long, with no
    // byte-order mark either.
    data_->EmptyDataSet();
    TVtDatasetToCSV csv;
    csv.SetDataset(data_.get());
    csv.SetAddFieldNames(false);
    csv.ExportFile(folder_.File(QStringLiteral("e.csv")), nullptr);
    EXPECT_EQ(folder_.Read(QStringLiteral("e.csv")), QByteArray());
    TVtDatasetToXML xml;
    xml.SetDataset(data_.get());
    xml.ExportFile(folder_.File(QStringLiteral("e.xml")), nullptr);
    // With no records and no header, the XML document is just the declaration, CR LF and a
    // self-closed root element.
    EXPECT_EQ(Text(QStringLiteral("e.xml")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DataSet/>"));
}

TEST_F(VtDBToExportTest, FixedWidthFormsKeepEveryValue)
{
    // Memo fields are not asked for, so NOTE does not appear in either line.
    TVtDatasetToText text;
    text.SetDataset(data_.get());
    text.ExportFile(folder_.File(QStringLiteral("out.txt")), nullptr);
    // mid(3) skips the three-byte byte-order mark that the omega forces. Example from record 1: ID
    // "00000000001" (11 wide, zero-padded, with the sign in front for -7), NAME padded to 12,
    // PRICE "000000012.5", RATE with 12 decimals, DAY "20240315", AT "13:45:30", STAMP
    // "20240315-08:05:00", OK "1", QTY "00007".
    EXPECT_EQ(QString::fromUtf8(folder_.Read(QStringLiteral("out.txt")).mid(3)),
              QStringLiteral("00000000001") + QStringLiteral("a;b\"").leftJustified(12) +
                  QStringLiteral("000000012.5") + QStringLiteral("12.000000000000") +
                  QStringLiteral("2024031513:45:3020240315-08:05:001") + QStringLiteral("00007\r\n") +
                  QStringLiteral("-0000000007") + QStringLiteral("\u03A9mega & co").leftJustified(12) +
                  QStringLiteral("-0000003.25") + QStringLiteral("-1.500000000000") +
                  QStringLiteral("1999123100:00:0120000102-23:59:590") + QStringLiteral("-0007\r\n"));
}

TEST_F(VtDBToExportTest, XmlDocumentIsWellFormedInBothEncodings)
{
    // A blank in a field name checks that element names turn blanks into "_", giving Q_TY below.
    data_->FieldByName(QStringLiteral("QTY"))->SetFieldName(QStringLiteral("Q TY"));
    TVtDatasetToXML xml;
    xml.SetDataset(data_.get());
    xml.SetIncludeHeader(true);
    xml.SetExportMemoFields(true);
    xml.SetRecordNodeName(QStringLiteral("Rec ord"));  // blanks become "_"
    // Both encodings write to the same file, so the check after the loop sees the Windows-1252
    // version.
    for (const bool utf : {true, false}) {
        xml.SetUTFEncoding(utf);
        xml.ExportFile(folder_.File(QStringLiteral("out.xml")), nullptr);
        const QByteArray bytes = folder_.Read(QStringLiteral("out.xml"));
        EXPECT_TRUE(bytes.startsWith(utf ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                         : "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"));
        QDomDocument doc;
        QString error;
        // Parsing with QDomDocument proves well-formedness; the text checks then show that escaped
        // "&", "<", the omega and the memo's CR LF all survive the parse.
        ASSERT_TRUE(doc.setContent(bytes, &error)) << error.toStdString();
        const QDomElement root = doc.documentElement();
        EXPECT_EQ(root.tagName(), QStringLiteral("DataSet"));
        // One Field element per fixture field, the memo included.
        EXPECT_EQ(root.firstChildElement(QStringLiteral("Header")).elementsByTagName(QStringLiteral("Field")).count(),
                  10);
        const QDomNodeList records = root.elementsByTagName(QStringLiteral("Rec_ord"));
        ASSERT_EQ(records.count(), 2);
        const QDomElement second = records.at(1).toElement();
        EXPECT_EQ(second.firstChildElement(QStringLiteral("NAME")).text(), QStringLiteral("\u03A9mega & co"));
        EXPECT_EQ(second.firstChildElement(QStringLiteral("NOTE")).text(), QStringLiteral("<memo>"));
        EXPECT_EQ(second.firstChildElement(QStringLiteral("Q_TY")).text(), QStringLiteral("-7"));
        EXPECT_EQ(records.at(0).toElement().firstChildElement(QStringLiteral("NOTE")).text(),
                  QStringLiteral("uno\r\ndue"));
    }
    // In the Windows-1252 file the omega is a character reference.
    EXPECT_TRUE(folder_.Read(QStringLiteral("out.xml")).contains("&#937;mega"));
}

// The output file is created with other content first, to prove that a failed export does not
// overwrite it.
TEST_F(VtDBToExportTest, XmlRefusesCharactersXmlCannotHoldAndKeepsTheOldFile)
{
    folder_.Write(QStringLiteral("out.xml"), "old");
    data_->First();
    data_->Edit();
    // U+0007 is not allowed in XML 1.0 text, so the exporter must reject the value rather than
    // write it.
    data_->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("bell\a"));
    data_->Post();
    TVtDatasetToXML xml;
    xml.SetDataset(data_.get());
    EXPECT_EQ(test::TextOrError([&] {
                  xml.ExportFile(folder_.File(QStringLiteral("out.xml")), nullptr);
                  return QString();
              }),
              QStringLiteral("EConvertError: Field \"NAME\" holds the character U+0007, which XML cannot hold"));
    // The error occurs before the target file is replaced, so the earlier content remains.
    EXPECT_EQ(folder_.Read(QStringLiteral("out.xml")), QByteArray("old"));
}

TEST_F(VtDBToExportTest, ClientDataSetXmlLoadsBackWithTheSameRecords)
{
    TVtDatasetToXML xml;
    xml.SetDataset(data_.get());
    // Client-dataset mode writes a packet that TVtClientDataSet::LoadFromFile reads directly.
    xml.SetAsClientDataSet(true);
    // The fixture has two records, so rejecting record 3 drops none; the comparison against all of
    // data_ below depends on that.
    xml.OnAcceptRecord = [](TDataSet* data, bool& accept) { accept = data->RecNo() != 3; };
    xml.ExportFile(folder_.File(QStringLiteral("cds.xml")), nullptr);
    TVtClientDataSet copy;
    copy.LoadFromFile(folder_.File(QStringLiteral("cds.xml")));
    const QStringList fields = data_->GetFieldNames();
    EXPECT_EQ(test::RecordTexts(copy, fields), test::RecordTexts(*data_, fields));

    // And the XML importer stores them in an in-memory dataset it leaves open.
    auto dest = test::MakeExportFixture();
    // The destination is emptied, closed and made an in-memory table before the import; the
    // assertion below checks that the importer reopens it and leaves it active.
    dest->EmptyDataSet();
    dest->Close();
    dest->SetAsMemTable(true);
    TVtDatasetFromXML import;
    import.SetDataset(dest.get());
    import.SetInputFileName(folder_.File(QStringLiteral("cds.xml")));
    import.ImportFile(QString(), nullptr);
    ASSERT_TRUE(dest->Active());
    EXPECT_EQ(test::RecordTexts(*dest, fields), test::RecordTexts(*data_, fields));
}

TEST_F(VtDBToExportTest, StopsAndFailuresLeaveThePreviousFile)
{
    // Each case pairs a change made after the dataset and target are set with the error text it
    // must produce.
    struct Case {
        const char* name;
        std::function<void(TVtDataSetToCustomExport&)> setup;
        QString error;
    };
    // The first case changes nothing, so only the progress callback stops the export; the other
    // two fail on a missing property.
    const QList<Case> cases = {
        {"stopped by progress", [](auto&) {}, QStringLiteral("TVtDBToExportError: Operation aborted")},
        {"no target", [](auto& e) { e.SetOutputFileName(QString()); },
         QStringLiteral("EPropertyError: Property \"OutputFileName\" required")},
        {"no dataset", [](auto& e) { e.SetDataset(nullptr); },
         QStringLiteral("TVtDBToExportError: Dataset not specified")},
    };
    const QString target = folder_.File(QStringLiteral("keep.txt"));
    for (const Case& c : cases) {
        for (auto* exporter : std::initializer_list<TVtDataSetToCustomExport*>{
                 new TVtDatasetToCSV, new TVtDatasetToText, new TVtDatasetToXML}) {
            // Takes ownership of each exporter in turn, so each one is deleted at the end of its
            // iteration.
            std::unique_ptr<TVtDataSetToCustomExport> owner(exporter);
            // Rewritten on every iteration so each exporter's check starts from the same previous
            // content.
            folder_.Write(QStringLiteral("keep.txt"), "previous");
            exporter->SetDataset(data_.get());
            exporter->SetOutputFileName(target);
            c.setup(*exporter);
            int calls = 0;
            const QString error = test::TextOrError([&] {
                // An empty file name means OutputFileName is used. The callback returns true on
                // its first call (1 < 2) and false on its second (2 < 2), which aborts the export.
                exporter->ExportFile(QString(), [&](const QString&, int) { return ++calls < 2; });
                return QString();
            });
            EXPECT_EQ(error, c.error) << c.name << " " << exporter->ClassName().toStdString();
            // Whatever the failure, the old content must still be there, so no exporter writes
            // over the target before it succeeds.
            EXPECT_EQ(folder_.Read(QStringLiteral("keep.txt")), QByteArray("previous")) << c.name;
        }
    }
    // A non-empty file name replaces OutputFileName, and an empty one then writes it.
    TVtDatasetToCSV csv;
    csv.SetDataset(data_.get());
    // Passing target here also stores it as OutputFileName, which the empty-name call below then
    // writes to.
    csv.ExportFile(target, nullptr);
    folder_.Write(QStringLiteral("keep.txt"), "previous");
    csv.ExportFile(QString(), nullptr);
    EXPECT_EQ(csv.OutputFileName(), target);
    // The fresh CSV starts with the byte-order mark and the quoted header, proving the second call
    // really replaced "previous".
    EXPECT_TRUE(folder_.Read(QStringLiteral("keep.txt")).startsWith("\xEF\xBB\xBF\"ID\""));
}

TEST_F(VtDBToExportTest, RuleFilesRoundTripAndRefuseForeignFiles)
{
    const QString rules = folder_.File(QStringLiteral("rules.ini"));
    TVtDatasetToCSV csv;
    csv.SetDataset(data_.get());
    csv.SetDelimiter(u',');
    csv.SetQuoted(false);
    csv.SetUserName(QStringLiteral("mario"));
    csv.SetSourceDataId(QStringLiteral("Orders"));
    // The accepted fields are added NAME first, and the saved list keeps that order.
    csv.SetAcceptFieldType(afOnlyAccepted);
    csv.AddAcceptedField(data_->FieldByName(QStringLiteral("NAME")));
    csv.AddAcceptedField(data_->FieldByName(QStringLiteral("ID")));
    csv.SetOutputFileName(QStringLiteral("/data/out.csv"));
    csv.SaveIniRules(rules);
    // The list is saved as names separated by ';', with a trailing ';'.
    EXPECT_EQ(TMemIniFile(rules).ReadString(QStringLiteral("ExportRules"), QStringLiteral("AcceptedFields"), {}),
              QStringLiteral("NAME;ID;"));

    TVtDatasetToCSV again;
    again.SetDataset(data_.get());
    // The source id differs only in case from the saved "Orders", and the load still succeeds, so
    // the match ignores case.
    again.SetSourceDataId(QStringLiteral("orders"));
    again.LoadIniRules(rules);
    EXPECT_EQ(again.Delimiter(), u',');
    EXPECT_FALSE(again.Quoted());
    EXPECT_EQ(again.UserName(), QStringLiteral("mario"));
    EXPECT_EQ(again.OutputFileName(), QStringLiteral("/data/out.csv"));
    EXPECT_EQ(again.AcceptFieldType(), afOnlyAccepted);
    // On load, each accepted field comes back as an entry of the form "NAME - NAME".
    EXPECT_EQ(again.AcceptedFields()->ToStringList(), QStringList({"NAME - NAME", "ID - ID"}));
    // The rule file records the class that wrote it, and lookup returns that class's meta-object.
    EXPECT_EQ(TVtDataSetToCustomExport::GetIniRulesClass(rules), &TVtDatasetToCSV::staticMetaObject);

    // The same error text is expected from three refusals: a different exporter class, a different
    // source id and an importer-side lookup.
    const QString refused = QStringLiteral("EReadError: \"%1\" file is not compatible with the requested operation");
    auto loadInto = [&](TVtDataSetToCustomExport& exporter) {
        return test::TextOrError([&] {
            exporter.LoadIniRules(rules);
            return QString();
        });
    };
    TVtDatasetToXML xml;
    EXPECT_EQ(loadInto(xml), refused.arg(rules));
    TVtDatasetToCSV otherSource;
    otherSource.SetSourceDataId(QStringLiteral("Invoices"));
    EXPECT_EQ(loadInto(otherSource), refused.arg(rules));
    EXPECT_EQ(test::TextOrError([&] {
                  TVtDataSetFromCustomImport::GetIniRulesClass(rules);
                  return QString();
              }),
              refused.arg(rules));

    // An empty delimiter is a range error; an XML rule file in client-dataset mode resets the
    // header settings.
    TMemIniFile ini(rules);
    // An empty Delimiter written into the CSV section makes the next load fail with a range error.
    ini.WriteString(QStringLiteral("CSV"), QStringLiteral("Delimiter"), QString());
    ini.UpdateFile();
    EXPECT_EQ(loadInto(again), QStringLiteral("ERangeError: Range check error"));
    xml.SetAsClientDataSet(true);
    xml.SetIncludeHeader(true);
    // Saved in client-dataset mode with a header requested.
    xml.SaveIniRules(folder_.File(QStringLiteral("xml.ini")));
    TVtDatasetToXML readBack;
    // Set before loading to show that the load resets it rather than keeping the caller's value.
    readBack.SetHeaderRootNodeName(QStringLiteral("H"));
    readBack.LoadIniRules(folder_.File(QStringLiteral("xml.ini")));
    EXPECT_TRUE(readBack.AsClientDataSet());
    // Loading a client-dataset rule file turns the header off and restores the default header root
    // name, whatever was saved or set before.
    EXPECT_FALSE(readBack.IncludeHeader());
    EXPECT_EQ(readBack.HeaderRootNodeName(), QStringLiteral("Header"));
}

TEST_F(VtDBToExportTest, NodeNamesLoseFileNameCharactersAndMayNotBeEmpty)
{
    TVtDatasetToXML xml;
    // '/', the blank and the degree sign each become "_", giving "a_b_c_".
    xml.SetRootNodeName(QStringLiteral("a/b c\u00B0"));
    EXPECT_EQ(xml.RootNodeName(), QStringLiteral("a_b_c_"));
    EXPECT_EQ(test::TextOrError([&] {
                  xml.SetRecordNodeName(QString());
                  return QString();
              }),
              QStringLiteral("EPropertyError: Property \"RecordNodeName\" required"));
    // A leading digit cannot start an XML name, so "_" is put in front; the blank still becomes
    // "_".
    EXPECT_EQ(XmlNameOf(QStringLiteral("1st name")), QStringLiteral("_1st_name"));
    // Non-ASCII letters such as "à" are valid in XML names and pass unchanged.
    EXPECT_EQ(XmlNameOf(QStringLiteral("Città")), QStringLiteral("Città"));
}

// The exact values of a table go out digit for digit: the 18-digit NUMERIC in the fixed-width
// text and the XML document, the BIGINT, the NUMERIC and the currency in the workbook's cells,
// also through a value hook; a number past BIGINT's range coming in is a range error.
TEST_F(VtDBToExportTest, ExactValuesGoOutDigitForDigit)
{
    // The workbook exporter's classes are not part of SetUp's registration, so this test registers
    // them itself.
    RegisterExcelClasses();
    TVtClientDataSet exact;
    exact.FieldDefs().Add(QStringLiteral("BIG"), ftLargeint);
    // Scale 0 with precision 18 makes N18 an 18-digit integer, which is more than a double can
    // hold exactly.
    exact.FieldDefs().Add(QStringLiteral("N18"), ftFMTBcd, 0);
    exact.FieldDefs().Items(1)->Precision = 18;
    exact.FieldDefs().Add(QStringLiteral("CUR"), ftCurrency);
    exact.CreateDataSet();
    exact.Append();
    // The largest scaled currency, with four decimals, is 922337203685477.5807, as the workbook
    // check below shows.
    exact.FieldByName(QStringLiteral("CUR"))->SetAsCurrency(Currency::FromScaled(std::numeric_limits<qint64>::max()));
    exact.FieldByName(QStringLiteral("BIG"))->SetAsLargeInt(std::numeric_limits<qint64>::max());
    TBcd n18;
    ASSERT_TRUE(TBcd::TryParse(u"999999999999999999", n18));
    static_cast<TFloatField*>(exact.FieldByName(QStringLiteral("N18")))->SetAsBCD(n18);
    exact.Post();

    TVtDatasetToText text;
    text.SetDataset(&exact);
    text.ExportFile(folder_.File(QStringLiteral("out.txt")), nullptr);
    // Fixed-width fields have no separator, so BIG's 19 digits are followed directly by N18's 18
    // nines.
    EXPECT_TRUE(Text(QStringLiteral("out.txt")).contains(QLatin1String("9223372036854775807999999999999999999")))
        << Text(QStringLiteral("out.txt")).toStdString();
    TVtDatasetToXML xml;
    xml.SetDataset(&exact);
    xml.ExportFile(folder_.File(QStringLiteral("out.xml")), nullptr);
    EXPECT_TRUE(Text(QStringLiteral("out.xml")).contains(QLatin1String(">999999999999999999<")))
        << Text(QStringLiteral("out.xml")).toStdString();
    TVtDatasetToExcel excel;
    excel.SetDataset(&exact);
    excel.ExportFile(folder_.File(QStringLiteral("out.xlsx")), nullptr);
    // A value hook that changes nothing must give the same cells as the export without a hook.
    excel.OnGetFieldValue = [](TField*, QVariant&) {};
    excel.ExportFile(folder_.File(QStringLiteral("hooked.xlsx")), nullptr);
    // Past the 15 digits of a number cell, the values are texts of their digits.
    for (const char* file : {"out.xlsx", "hooked.xlsx"})
        EXPECT_EQ(test::OpenpyxlSheet(folder_.File(QString::fromLatin1(file)), QStringLiteral("Foglio1")),
                  QStringLiteral("Foglio1\ns:BIG|s:N18|s:CUR\ns:9223372036854775807|s:999999999999999999|"
                                 "s:922337203685477.5807"))
            << file;

    exact.Edit();
    // 9223372036854775807.0 rounds to 2^63 as a double, one past the largest qint64, so it is
    // refused; NaN is refused too.
    EXPECT_THROW(exact.FieldByName(QStringLiteral("BIG"))->SetAsFloat(9223372036854775807.0), EDatabaseError);
    EXPECT_THROW(exact.FieldByName(QStringLiteral("BIG"))->SetAsFloat(std::nan("")), EDatabaseError);
    // Both refused assignments leave the stored value as it was; Cancel then drops the edit.
    EXPECT_EQ(exact.FieldByName(QStringLiteral("BIG"))->AsLargeInt(), std::numeric_limits<qint64>::max());
    exact.Cancel();
}

// What goes out comes back equal through every import: the workbook (a BIGINT, 18-digit and
// fixed-point NUMERICs read exactly, a plain double as a double) and the client-dataset packet.
TEST_F(VtDBToExportTest, ExactValuesComeBackThroughEveryImport)
{
    RegisterExcelClasses();
    // Builds the same five-field layout for the source and for each import target, so values can
    // be compared field by field.
    const auto makeTable = [] {
        auto table = std::make_unique<TVtClientDataSet>();
        table->FieldDefs().Add(QStringLiteral("BIG"), ftLargeint);
        table->FieldDefs().Add(QStringLiteral("N18"), ftFMTBcd, 0);
        table->FieldDefs().Items(1)->Precision = 18;
        table->FieldDefs().Add(QStringLiteral("N184"), ftFMTBcd, 4);
        table->FieldDefs().Items(2)->Precision = 18;
        table->FieldDefs().Add(QStringLiteral("D188"), ftFMTBcd, 8);
        table->FieldDefs().Items(3)->Precision = 18;
        table->FieldDefs().Add(QStringLiteral("DBL"), ftFloat);
        table->CreateDataSet();
        return table;
    };
    // Covers both qint64 limits, 18-digit values at scales 0, 4 and 8, and doubles that are tiny,
    // inexact in binary and huge.
    const QStringList rows = {
        "9223372036854775807|999999999999999999|12345678901234.5678|1234567890.12345678|-2.5e-05",
        "-9223372036854775808|-999999999999999999|-0.0001|-0.00000001|0.1",
        "0|1|2.5|3|1e+300",
    };
    auto source = makeTable();
    for (const QString& row : rows) {
        const QStringList values = row.split(u'|');
        source->Append();
        for (int i = 0; i < values.size(); ++i)
            source->Fields()[i]->SetAsString(values[i]);
        source->Post();
    }
    const QStringList names = source->GetFieldNames();
    // Each value as its field holds it, a double in full.
    const auto texts = [&names](TDataSet& data) {
        QStringList all;
        for (data.First(); !data.Eof(); data.Next()) {
            QStringList values;
            for (const QString& name : names) {
                TField* field = data.FieldByName(name);
                values << (field->DataType() == ftFloat
                               ? QString::number(field->AsFloat(), 'g', QLocale::FloatingPointShortest)
                               : field->AsString());
            }
            all << values.join(u'|');
        }
        return all;
    };
    // Checks that the source holds the rows exactly, so any difference after an import is the
    // import's fault.
    ASSERT_EQ(texts(*source), rows);

    TVtDatasetToExcel excel;
    excel.SetDataset(source.get());
    excel.ExportFile(folder_.File(QStringLiteral("exact.xlsx")), nullptr);
    TVtDatasetToXML packet;
    packet.SetDataset(source.get());
    packet.SetAsClientDataSet(true);
    packet.ExportFile(folder_.File(QStringLiteral("exact.xml")), nullptr);

    struct Road {
        const char* title;
        std::function<std::unique_ptr<TVtDataSetFromCustomImport>()> import;
        QString file;
    };
    // Each route builds its importer and names the file it reads; the workbook route also names
    // the sheet to read.
    const Road roads[] = {
        {"workbook",
         [] {
             auto import = std::make_unique<TVtDataSetFromExcel>();
             import->SetExcelSheetName(QStringLiteral("Foglio1"));
             return std::unique_ptr<TVtDataSetFromCustomImport>(std::move(import));
         },
         folder_.File(QStringLiteral("exact.xlsx"))},
        {"client-dataset packet", [] { return std::make_unique<TVtDatasetFromXML>(); },
         folder_.File(QStringLiteral("exact.xml"))},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.title);
        // Each import fills a fresh table, so one route's rows never reach the other's check.
        auto target = makeTable();
        auto import = road.import();
        import->SetDataset(target.get());
        import->ImportFile(road.file, nullptr);
        EXPECT_EQ(texts(*target), rows);
    }
    // openpyxl reads the values digit for digit: those past 15 digits as texts.
    EXPECT_EQ(
        test::OpenpyxlSheet(folder_.File(QStringLiteral("exact.xlsx")), QStringLiteral("Foglio1")).split(u'\n').at(2),
        QStringLiteral("s:9223372036854775807|s:999999999999999999|s:12345678901234.5678|s:1234567890.12345678|"
                       "n:-2.5e-05"));
}
