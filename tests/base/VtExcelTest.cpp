/*
 * Tests the Excel exporter and importer from end to end. Each test exports the fixture dataset, or
 * one it builds itself, to a workbook in a temporary folder. It then reads the result back through
 * openpyxl in a Python child process, through TVtDataSetFromExcel, or through
 * LoadSheetIntoDataSet, and compares typed cell texts or record texts. Small Python programs
 * rewrite package entries to make damaged or odd workbooks, and shell scripts set through
 * test::Override take the place of the .xls reader program. Errors are compared as "Class:
 * message" texts, and most failing cases also check that the target file and the destination
 * dataset are left as they were.
 */
#include "VtExcel.h"

#include "Bcd.h"
#include "Currency.h"
#include "DateTime.h"
#include "ExportImportFixture.h"
#include "IniFiles.h"
#include "VtWorkbook.h"

#include <gtest/gtest.h>
#include <QDataStream>
#include <QDir>
#include <QScopeGuard>
#include <QStandardPaths>

#include <sys/resource.h>

#include <csignal>
#include <iostream>

using namespace corvix;

namespace {

// A relative path, so the fixture workbooks are found only when the tests run from a directory
// that holds data/.
const QString DataFolder = QStringLiteral("data/");

// Fields are destroyed in reverse order, so exporter_ goes before data_ and never outlives the
// dataset it was given in SetUp.
class VtExcelTest : public ::testing::Test {
protected:
    // Registration comes before the fixture dataset is built and bound. Memo fields are exported
    // too, which is why the NOTE column appears in FixtureHeader and the fixture rows.
    void SetUp() override
    {
        RegisterExportClasses();
        RegisterImportClasses();
        RegisterExcelClasses();
        data_ = test::MakeExportFixture();
        exporter_.SetDataset(data_.get());
        exporter_.SetExportMemoFields(true);
    }

    // No progress callback is given, so the export cannot be stopped. Any error it raises reaches
    // the test as an exception.
    QString Export(const QString& name)
    {
        const QString file = folder_.File(name);
        exporter_.ExportFile(file, nullptr);
        return file;
    }

    // The sheet names line, then one line per row.
    QStringList Sheet(const QString& file, const QString& sheet)
    {
        // The expected lists in the tests have no empty last element, so the helper's output must
        // not end with a newline.
        return test::OpenpyxlSheet(file, sheet).split(u'\n');
    }

    // Each test gets its own folder, so file names such as "book.xlsx" can be reused from test to
    // test.
    test::TempFolder folder_;
    // Keeps error texts in English, so the exact messages compared below match.
    test::TEnglishMessages english_;
    // Invariant settings make the typed texts of numbers and dates independent of the machine's
    // locale; single tests override them further.
    TScopedFormatSettings format_{InvariantFormatSettings()};
    std::unique_ptr<TVtClientDataSet> data_;
    // Bound in SetUp to data_. Tests that build their own dataset rebind it with SetDataset before
    // exporting.
    TVtDatasetToExcel exporter_;
};

// Typed cell texts as the openpyxl helper prints them: "s:" a string, "n:" a number, "d:" a date
// or time, "b:" a Boolean and "-" an empty cell. Every header cell is a string.
const QString FixtureHeader = QStringLiteral("s:ID|s:NAME|s:PRICE|s:RATE|s:DAY|s:AT|s:STAMP|s:OK|s:NOTE|s:QTY");
// A semicolon and a double quote in NAME, a time-only value in AT (no date part) and a memo whose
// line break is printed escaped, as backslash n.
const QString FixtureRow1 = QStringLiteral(
    "n:1|s:a;b\"|n:12.5|n:12|d:2024-03-15T00:00:00|d:13:45:30|d:2024-03-15T08:05:00|b:True|s:uno\\ndue|n:7");
// Negative numbers, a non-ASCII letter, an ampersand and angle brackets, which the XML of the
// sheet must escape and give back unchanged.
const QString FixtureRow2 = QStringLiteral(
    "n:-7|s:\u03A9mega & co|n:-3.25|n:-1.5|d:1999-12-31T00:00:00|d:00:00:01|d:2000-01-02T23:59:59|b:False|s:<memo>|"
    "n:-7");

// The start of a python program that copies the package source to target, entry by entry, its
// lines after it given the entry's name (item.filename) and bytes (data) and the mode.
const QString RewritePackage = QStringLiteral(R"(
import sys, zipfile
source, target, mode = sys.argv[1:4]
with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
)");

}  // namespace

// The first line of the helper's output lists the workbook's sheet names, so a named sheet shows
// up there before the header and the rows.
TEST_F(VtExcelTest, RealReadersOpenTheWorkbookWithTypedValues)
{
    exporter_.SetExcelSheetName(QStringLiteral("Clienti"));
    const QString file = Export(QStringLiteral("out.xlsx"));
    EXPECT_EQ(Sheet(file, QStringLiteral("Clienti")),
              QStringList({QStringLiteral("Clienti"), FixtureHeader, FixtureRow1, FixtureRow2}));

    // Where LibreOffice is installed, its reading of the same file agrees.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    // Without the converter on the path, the test ends here, having checked only the openpyxl
    // reading.
    if (office.isEmpty())
        return;
    // The converter runs in the temporary folder and writes out.csv beside out.xlsx, which the
    // lines after it read.
    QProcess process;
    process.setWorkingDirectory(folder_.Path());
    process.start(office, {"--headless", "--convert-to", "csv", "--outdir", folder_.Path(), file});
    // Two minutes at most. A hung conversion fails the assertion instead of blocking the run.
    ASSERT_TRUE(process.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(folder_.Read(QStringLiteral("out.csv"))).split(u'\n');
    // Ensures lines[1] exists. Only the header and the first record are compared.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("ID,NAME,PRICE")));
    // CSV doubles the embedded quote and quotes the whole field, so a;b" becomes "a;b""". Only the
    // first four columns are checked, which keeps the converter's date formats out of the
    // comparison.
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("1,\"a;b\"\"\",12.5,12,")));
}

// Exports under the default sheet name and imports that sheet back into a second copy of the
// fixture, then compares record texts field by field.
TEST_F(VtExcelTest, WorkbookRoundTripGivesTheSameRecords)
{
    const QString file = Export(QStringLiteral("round.xlsx"));
    auto dest = test::MakeExportFixture();
    // Without emptying it, the imported rows would be added to the copy's own two records.
    dest->EmptyDataSet();
    TVtDataSetFromExcel import;
    import.SetDataset(dest.get());
    import.SetExcelSheetName(QStringLiteral("Foglio1$"));  // the sheet's table name
    import.ImportFile(file, nullptr);
    // The field order of the source drives both record texts, so the comparison does not depend on
    // the destination's column order.
    const QStringList fields = data_->GetFieldNames();
    QStringList expected = test::RecordTexts(*data_, fields);
    expected[0].replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // memos keep LF line ends
    EXPECT_EQ(test::RecordTexts(*dest, fields), expected);
}

// Reads workbooks written by other programs, in both formats, and checks the inferred field types
// as well as the values.
TEST_F(VtExcelTest, FixturesOfRealWritersAreRead)
{
    TClientDataSet sheet;
    // The loader creates the fields of the empty dataset from the sheet: the names come from the
    // first row, and the types are inferred per column.
    LoadSheetIntoDataSet(DataFolder + QStringLiteral("clienti.xlsx"), QStringLiteral("clienti"), &sheet);
    EXPECT_EQ(sheet.GetFieldNames(), QStringList({"Codice", "Nome", "Nato il", "Totale", "Doppio", "Attivo"}));
    // Attivo mixes Booleans and a text: a text column.
    const QList<TFieldType> types = {ftFloat, ftWideString, ftDateTime, ftFloat, ftFloat, ftWideString};
    // The index is streamed into each failure, so a wrong type names its column.
    for (int i = 0; i < types.size(); ++i)
        EXPECT_EQ(sheet.Fields()[i]->DataType(), types[i]) << i;
    // Shared strings with rich-text runs, a built-in and a custom date format, cached formula
    // values, and a row that skips columns.
    EXPECT_EQ(test::RecordTexts(sheet, sheet.GetFieldNames()),
              QStringList({"1|Rossi|1980-05-17|12.5|25|TRUE", "2|Bianchi & figli|2001-01-02 08:30:00|-3|-6|FALSE",
                           "4|||||solo"}));

    // The older binary format goes through the separate reader program exercised by the .xls tests
    // further down.
    TClientDataSet xls;
    LoadSheetIntoDataSet(DataFolder + QStringLiteral("clienti.xls"), QStringLiteral("Foglio1"), &xls);
    EXPECT_EQ(xls.FieldByName(QStringLiteral("Data"))->DataType(), ftDateTime);
    // The second record has no date, so the field stays null and its text is empty.
    EXPECT_EQ(test::RecordTexts(xls, xls.GetFieldNames()), QStringList({"1|Verdi|1999-12-31|10.25", "2|Società||-1"}));
    // Sheet names come back in workbook order.
    EXPECT_EQ(WorkbookSheetNames(DataFolder + QStringLiteral("clienti.xls")), QStringList({"Foglio1", "Altro"}));
}

// Three exports into one file. The first creates it, the second adds a sheet, and the third
// appends rows to the first sheet.
TEST_F(VtExcelTest, SheetsAreAddedToAnExistingWorkbookAndRowsGoBelowTheirOwn)
{
    exporter_.SetExcelSheetName(QStringLiteral("Uno"));
    const QString file = Export(QStringLiteral("book.xlsx"));
    // With replacing off, the existing workbook is kept and the export goes into it instead of
    // overwriting it.
    exporter_.SetReplaceOutputfile(false);
    exporter_.SetExcelSheetName(QStringLiteral("Due"));
    Export(QStringLiteral("book.xlsx"));
    // The lowercase name finds the existing "Uno", so no third sheet is made and the sheet names
    // stay "Uno,Due".
    exporter_.SetExcelSheetName(QStringLiteral("uno"));
    // Only the second record is accepted, so the third export adds one more FixtureRow2 below the
    // rows already there, without a second header.
    exporter_.OnAcceptRecord = [](TDataSet* data, bool& accept) { accept = data->RecNo() == 2; };
    Export(QStringLiteral("book.xlsx"));
    EXPECT_EQ(Sheet(file, QStringLiteral("Uno")),
              QStringList({QStringLiteral("Uno,Due"), FixtureHeader, FixtureRow1, FixtureRow2, FixtureRow2}));
    // The names line, the header and the two records.
    EXPECT_EQ(Sheet(file, QStringLiteral("Due")).size(), 4);
}

TEST_F(VtExcelTest, TemplatesAreCopiedAndFilledBelowTheirRows)
{
    // A template (.xltx) made from the fixture of a real writer.
    exporter_.SetTemplateFileName(DataFolder + QStringLiteral("clienti.xlsx"));
    // With a template set, the export copies the template and adds the named sheet. The .xltx
    // target name makes the package a template, as the content type checked below shows.
    exporter_.SetExcelSheetName(QStringLiteral("Riepilogo"));
    const QString xltx = Export(QStringLiteral("model.xltx"));
    EXPECT_TRUE(test::RunPython(QStringLiteral("import sys, zipfile\n"
                                               "print(zipfile.ZipFile(sys.argv[1]).read('[Content_Types].xml')"
                                               ".decode())"),
                                {xltx})
                    .contains(QLatin1String("spreadsheetml.template.main+xml")));

    // Columns by name (Totale), by the mapping line of their position (ID, NAME), else empty:
    // the mapping list is shorter than the columns.
    data_->FieldByName(QStringLiteral("PRICE"))->SetFieldName(QStringLiteral("Totale"));
    // Mapping lines stand for column positions: position 0 takes ID and position 1 takes NAME.
    // Totale matches the renamed PRICE field by name. Later columns, past the end of the list,
    // stay empty, so the record with ID 1 gives "n:1|s:a;b\"|-|n:12.5|-|-".
    TStringList mapping;
    mapping.AddStrings(QStringList({"ID", "NAME"}));
    exporter_.SetTemplateDataSetMapping(&mapping);
    // The template is now the .xltx written just above, so its rows come first and the fixture's
    // records follow below them.
    exporter_.SetTemplateFileName(xltx);
    exporter_.SetExcelSheetName(QStringLiteral("Clienti"));
    const QString file = Export(QStringLiteral("filled.xlsx"));
    const QStringList rows = Sheet(file, QStringLiteral("Clienti"));
    // The names line, the header, four template rows and the two new records.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0], QStringLiteral("Riepilogo,Clienti"));
    EXPECT_EQ(rows[2], QStringLiteral("n:1|s:Rossi|d:1980-05-17T00:00:00|n:12.5|n:25|b:True"));
    EXPECT_EQ(rows[5], QStringLiteral("n:4|-|-|-|-|s:solo"));
    EXPECT_EQ(rows[6], QStringLiteral("n:1|s:a;b\"|-|n:12.5|-|-"));
    EXPECT_EQ(rows[7], QStringLiteral("n:-7|s:\u03A9mega & co|-|n:-3.25|-|-"));
    // An .xlsx target filled from a template gets the content type of an ordinary workbook, not
    // that of a template.
    EXPECT_TRUE(test::RunPython(QStringLiteral("import sys, zipfile\n"
                                               "print(zipfile.ZipFile(sys.argv[1]).read('[Content_Types].xml')"
                                               ".decode())"),
                                {file})
                    .contains(QLatin1String("spreadsheetml.sheet.main+xml")));
}

// Each case first writes "old" to the target and expects the export to fail with its message. The
// target must keep those bytes, and no other file may be left in the folder.
TEST_F(VtExcelTest, RefusedExportsLeaveTheOldFile)
{
    // The error may hold %1, which is replaced by the full target path before the comparison.
    struct Case {
        const char* target;
        std::function<void()> setup;
        QString error;
    };
    // Read by the progress callback, which returns false once this is set, and that aborts the
    // export.
    bool stop = false;
    // Sheet names must be 1 to 31 characters long, without any of the characters listed. The cases
    // try an empty name, 32 characters and a slash.
    const QString sheetError =
        QStringLiteral("EPropertyError: Invalid sheet name \"%1\" (1 to 31 characters, none of []:*?/\\)");
    const QList<Case> cases = {
        {"old.xls", [] {}, QStringLiteral("EInOutError: Unsupported file format: %1")},
        {"old.XLT", [] {}, QStringLiteral("EInOutError: Unsupported file format: %1")},
        {"old.xlsx", [&] { exporter_.SetExcelSheetName(QString()); }, sheetError.arg(QString())},
        {"old.xlsx", [&] { exporter_.SetExcelSheetName(QString(32, u'a')); }, sheetError.arg(QString(32, u'a'))},
        {"old.xlsx", [&] { exporter_.SetExcelSheetName(QStringLiteral("a/b")); }, sheetError.arg("a/b")},
        {"old.xlsx",
         [&] {
             exporter_.SetTemplateFileName(DataFolder + QStringLiteral("clienti.xlsx"));
             exporter_.SetReplaceOutputfile(false);
         },
         QStringLiteral("EInOutError: Cannot copy file \"data/clienti.xlsx\" as \"%1\"")},
        {"old.xlsx",
         [&] {
             data_->Last();
             data_->Edit();
             data_->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("\x01"));
             data_->Post();
         },
         QStringLiteral("EConvertError: Field \"B3\" holds the character U+0001, which XML cannot hold")},
        {"old.xlsx", [&] { stop = true; }, QStringLiteral("TVtDBToExportError: Operation aborted")},
    };
    // Each case's setup may change the dataset or the exporter's settings, so both are reset to a
    // known state first.
    for (const Case& c : cases) {
        // A fresh fixture, since one case edits the last record.
        data_ = test::MakeExportFixture();
        exporter_.SetDataset(data_.get());
        exporter_.SetExcelSheetName(QStringLiteral("Foglio1"));
        exporter_.SetTemplateFileName(QString());
        exporter_.SetReplaceOutputfile(true);
        stop = false;
        // The ".xls" and ".XLT" cases change nothing: the target's extension alone is refused,
        // whatever its letter case. The template case fails because the copy meets the existing
        // file while replacing is off. The last record's NAME lands in cell B3, since the header
        // takes row 1.
        c.setup();
        const QString target = folder_.File(QString::fromLatin1(c.target));
        // Written after the setup, so the only file present is the old target with known bytes.
        folder_.Write(QString::fromLatin1(c.target), "old");
        EXPECT_EQ(test::TextOrError([&] {
                      exporter_.ExportFile(target, [&](const QString&, int) { return !stop; });
                      return QString();
                  }),
                  c.error.contains(QLatin1String("%1")) ? c.error.arg(target) : c.error)
            << c.target;
        EXPECT_EQ(folder_.Read(QString::fromLatin1(c.target)), QByteArray("old")) << c.target;
        // The folder must hold only the old target, with no temporary or half-written workbook
        // beside it.
        EXPECT_EQ(QDir(folder_.Path()).entryList(QDir::Files).size(), 1) << "no partial file";
        // Removed, so the next case starts from an empty folder.
        QFile::remove(target);
    }
}

// The error names both the sheet that was asked for and the file it was looked for in.
TEST_F(VtExcelTest, ImportingAnUnknownSheetNamesSheetAndFile)
{
    TVtDataSetFromExcel import;
    auto dest = test::MakeExportFixture();
    import.SetDataset(dest.get());
    import.SetExcelSheetName(QStringLiteral("Nope"));
    const QString file = DataFolder + QStringLiteral("clienti.xlsx");
    EXPECT_EQ(test::TextOrError([&] {
                  import.ImportFile(file, nullptr);
                  return QString();
              }),
              QStringLiteral("EDatabaseError: Sheet \"Nope\" not found in file \"%1\"").arg(file));
    // The fixture's two records are still there, so the failed import left the dataset unchanged.
    EXPECT_EQ(dest->RecordCount(), 2);
}

TEST_F(VtExcelTest, ConnectionTextsExtensionsAndRuleFiles)
{
    // The flag picks the template extension, .xltx, over the workbook one.
    EXPECT_EQ(GetExcelDefaultExt(false), QStringLiteral(".xlsx"));
    EXPECT_EQ(GetExcelDefaultExt(true), QStringLiteral(".xltx"));
    // The exporter's default is a filter pattern with a wildcard, not a bare extension.
    EXPECT_EQ(exporter_.DefaultExt(), QStringLiteral("*.xlsx"));
    const QString ace =
        QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1;Extended Properties='Excel 12.0 Xml'");
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Extended Properties=Excel 8.0");
    // An .XLS name, in any letter case, gets the jet text. An .xlsx name, or a name with no
    // extension, gets the ace text.
    for (const auto& [name, text] : {std::pair{"a.xlsx", ace}, {"a.XLS", jet}, {"a", ace}})
        EXPECT_EQ(GetExcelConnectionString(QString::fromLatin1(name)), text.arg(QString::fromLatin1(name)));

    const QString rules = folder_.File(QStringLiteral("excel.ini"));
    // These settings, and the mapping added below, are written to the "Excel" section by
    // SaveIniRules and read back by LoadIniRules on a fresh exporter.
    exporter_.SetExcelVersion(ex2007);
    exporter_.SetExcelSheetName(QStringLiteral("Dati"));
    exporter_.SetAcceptFieldType(afOnlyAccepted);
    exporter_.SetTemplateFileName(QStringLiteral("t.xltx"));  // makes every field accepted
    // The field-type setting reads back as afAll while a template is set, whatever value was
    // stored before.
    EXPECT_EQ(exporter_.AcceptFieldType(), afAll);
    // The mapping is filled through the pointer the getter returns, without
    // SetTemplateDataSetMapping.
    exporter_.TemplateDataSetMapping()->AddStrings(QStringList({"ID", "NAME"}));
    exporter_.SaveIniRules(rules);
    const TMemIniFile ini(rules);
    // The keys are written in this order, and the field-type setting is not among them.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Excel")), QStringList({"AddFieldNames", "ExcelVersion", "ExcelSheetName",
                                                                     "TemplateFileName", "TemplateDataSetMapping"}));
    // The mapping is stored as a single value, each line followed by a semicolon.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Excel"), QStringLiteral("TemplateDataSetMapping"), {}),
              QStringLiteral("ID;NAME;"));
    TVtDatasetToExcel again;
    again.LoadIniRules(rules);
    EXPECT_EQ(again.ExcelVersion(), ex2007);
    EXPECT_EQ(again.ExcelSheetName(), QStringLiteral("Dati"));
    EXPECT_EQ(again.TemplateFileName(), QStringLiteral("t.xltx"));
    EXPECT_EQ(again.TemplateDataSetMapping()->ToStringList(), QStringList({"ID", "NAME"}));
    // The class that wrote a rules file is found from the file itself, which lets a caller create
    // the matching exporter or importer.
    EXPECT_EQ(TVtDataSetToCustomExport::GetIniRulesClass(rules), &TVtDatasetToExcel::staticMetaObject);

    TVtDataSetFromExcel import;
    import.SetExcelSheetName(QStringLiteral("Dati"));
    import.SaveIniRules(folder_.File(QStringLiteral("import.ini")));
    TVtDataSetFromExcel importAgain;
    importAgain.LoadIniRules(folder_.File(QStringLiteral("import.ini")));
    EXPECT_EQ(importAgain.ExcelSheetName(), QStringLiteral("Dati"));
    EXPECT_EQ(TVtDataSetFromCustomImport::GetIniRulesClass(folder_.File(QStringLiteral("import.ini"))),
              &TVtDataSetFromExcel::staticMetaObject);
}

// A sheet whose cell reference is past the last column, or whose packed data is damaged, is a
// clear error of the reader: no endless read, no field for every column up to the reference.
TEST_F(VtExcelTest, BrokenSheetsAreErrorsOfTheReader)
{
    // Rewrites the first sheet's entry of the copy: its text edited, or its packed bytes damaged.
    static const QString rewrite = RewritePackage + QStringLiteral(R"(
        if item.filename == 'xl/worksheets/sheet1.xml' and mode != 'damage':
            data = data.replace(b'r="A2"', ('r="%s2"' % mode).encode(), 1)
        zout.writestr(item, data, zipfile.ZIP_DEFLATED)
if mode == 'damage':
    with zipfile.ZipFile(target) as z:
        info = z.getinfo('xl/worksheets/sheet1.xml')
    raw = bytearray(open(target, 'rb').read())
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    for i in range(start + 4, start + info.compress_size - 4):
        raw[i] ^= 0x5A
    open(target, 'wb').write(bytes(raw))
)");
    // Exported under the default sheet, which the imports below reach through its table name
    // "Foglio1$".
    const QString source = Export(QStringLiteral("source.xlsx"));
    // The first two modes replace the column letter of the first A2 reference, putting the cell
    // far past XFD, the last column (16384). The damage mode flips the compressed bytes of that
    // entry, except the first and last four, after the zip local header: a fixed 30 bytes plus the
    // entry's name and extra field. Its empty reason is contained in any error, so only the error
    // class is checked.
    const QList<std::pair<const char*, const char*>> cases = {
        {"ZZZZZ", "cell ZZZZZ2 is beyond the last column, XFD"},
        {"AAAAAAAAA", "cell AAAAAAAAA2 is beyond the last column, XFD"},
        {"damage", ""},
    };
    for (const auto& [mode, reason] : cases) {
        SCOPED_TRACE(mode);
        const QString target = folder_.File(QStringLiteral("broken.xlsx"));
        // The script prints nothing when it succeeds, so any output fails the case here, before
        // the import is tried.
        ASSERT_EQ(test::RunPython(rewrite, {source, target, QString::fromLatin1(mode)}), QString());
        TVtDataSetFromExcel import;
        auto dest = test::MakeExportFixture();
        import.SetDataset(dest.get());
        import.SetExcelSheetName(QStringLiteral("Foglio1$"));
        const QString error = test::TextOrError([&] {
            import.ImportFile(target, nullptr);
            return QString();
        });
        EXPECT_TRUE(error.startsWith(QLatin1String("EInOutError: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(reason))) << error.toStdString();
        // The failed read leaves the destination fixture with its own two records.
        EXPECT_EQ(dest->RecordCount(), 2);
    }
}

// Packages with parts a writer of ours never makes: each gives the clear error of the reader and
// the writer alike and leaves the file as it was (a workbook that does not read gets no sheet
// added), or gets its new sheet without harm to the rest.
TEST_F(VtExcelTest, OddPackagesAreRefusedOrKeptWhole)
{
    // Rewrites the package: a long entry name added, the styles entry dropped, a sheet named
    // whose part is missing, a sheet entry twice, a cell past the last column, or the styles
    // unlisted and broken.
    static const QString rewrite = RewritePackage + QStringLiteral(R"(
        if mode == 'nostyles' and item.filename == 'xl/styles.xml':
            continue
        if mode == 'twice' and item.filename == 'xl/worksheets/sheet1.xml':
            zout.writestr(item, data, zipfile.ZIP_DEFLATED)
        if mode == 'beyond' and item.filename == 'xl/worksheets/sheet1.xml':
            data = data.replace(b'r="A2"', b'r="XFE2"', 1)
        if mode == 'ghost' and item.filename == 'xl/workbook.xml':
            data = data.replace(b'</sheets>', b'<sheet name="Ghost" sheetId="9" r:id="rId9"/></sheets>')
        if mode == 'ghost' and item.filename == 'xl/_rels/workbook.xml.rels':
            data = data.replace(b'</Relationships>', b'<Relationship Id="rId9" Type="http://schemas.openxmlformats'
                                b'.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>'
                                b'</Relationships>')
        if mode == 'unlisted' and item.filename == 'xl/_rels/workbook.xml.rels':
            start = data.index(b'<Relationship ', data.index(b'relationships/styles') - 120)
            data = data[:start] + data[data.index(b'/>', start) + 2:]
        if mode == 'unlisted' and item.filename == 'xl/styles.xml':
            data = b'<styleSheet><cellXfs>'
        zout.writestr(item, data, zipfile.ZIP_DEFLATED)
    if mode == 'long':
        zout.writestr('xl/media/' + 'n' * 300 + '.bin', b'kept bytes')
)");
    // Prints the sorted entry names of a package, one per line, for counting entries below.
    static const QString entries =
        QStringLiteral("import sys, zipfile\nprint('\\n'.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))");
    // The source has one sheet, "Uno". Every later export adds the sheet "Nuovo" to an existing
    // file instead of replacing it.
    exporter_.SetExcelSheetName(QStringLiteral("Uno"));
    const QString source = Export(QStringLiteral("source.xlsx"));
    exporter_.SetReplaceOutputfile(false);
    exporter_.SetExcelSheetName(QStringLiteral("Nuovo"));
    const QString target = folder_.File(QStringLiteral("odd.xlsx"));
    // Rebuilds the odd package from the untouched source for each mode and returns its bytes, so
    // the tests can check afterwards that a refused export left them unchanged.
    auto make = [&](const char* mode) {
        QFile::remove(target);
        EXPECT_EQ(test::RunPython(rewrite, {source, target, QString::fromLatin1(mode)}), QString());
        return folder_.Read(QStringLiteral("odd.xlsx"));
    };
    // Returns the error text, or "no error" when the export succeeds, as the last block shows.
    auto exportError = [&] { return test::ErrorOf([&] { exporter_.ExportFile(target, nullptr); }); };
    auto readError = [&](const QString& sheet) {
        TClientDataSet read;
        return test::ErrorOf([&] { LoadSheetIntoDataSet(target, sheet, &read); });
    };
    // The reader and the writer share this message, with the file path and then the reason.
    const QString invalid = QStringLiteral("EInOutError: File \"%1\" is not a readable workbook: %2");

    {
        SCOPED_TRACE("an entry name the package reader cannot open");
        const QByteArray before = make("long");
        // The entry name is 300 characters long, so only the start of the reason is compared. The
        // second call, which only builds the failure message, tries the export again.
        EXPECT_TRUE(exportError().startsWith(invalid.arg(target, QStringLiteral("cannot read xl/media/nnn"))))
            << exportError().toStdString();
        EXPECT_EQ(folder_.Read(QStringLiteral("odd.xlsx")), before);
    }
    const struct {
        const char* mode;
        const char* sheet;  // the sheet the reader refuses
        const char* reason;
    } refused[] = {
        {"nostyles", "Uno", "no part xl/styles.xml"},
        {"ghost", "Ghost", "no part xl/worksheets/sheet2.xml"},
        {"twice", "Uno", "two entries named xl/worksheets/sheet1.xml"},
        {"beyond", "Uno", "cell XFE2 is beyond the last column, XFD"},
    };
    // For each mode, the same message comes from reading the refused sheet and from trying to add
    // a sheet, and the package stays byte for byte as it was.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.mode);
        const QByteArray before = make(c.mode);
        const QString error = invalid.arg(target, QString::fromLatin1(c.reason));
        EXPECT_EQ(readError(QString::fromLatin1(c.sheet)), error);
        EXPECT_EQ(exportError(), error);
        EXPECT_EQ(folder_.Read(QStringLiteral("odd.xlsx")), before);
    }
    {
        // The styles relationship is removed, and the styles part is replaced with XML that does
        // not parse. The export still succeeds, and the package ends up with exactly one styles
        // entry.
        SCOPED_TRACE("an unlisted, broken style part");
        make("unlisted");
        EXPECT_EQ(exportError(), QStringLiteral("no error"));
        const QStringList names = test::RunPython(entries, {target}).trimmed().split(u'\n');
        EXPECT_EQ(names.count(QStringLiteral("xl/styles.xml")), 1) << names.join(u' ').toStdString();
        EXPECT_EQ(Sheet(target, QStringLiteral("Nuovo")),
                  QStringList({QStringLiteral("Uno,Nuovo"), FixtureHeader, FixtureRow1, FixtureRow2}));
        // The sheet already there keeps its names line, header and two rows.
        EXPECT_EQ(Sheet(target, QStringLiteral("Uno")).size(), 4);
    }
}

// .xls sheets are read by a child process: whatever becomes of it (a crash, a failure, nonsense or
// half an answer), the program gets the reader's clear error and the dataset keeps its records.
TEST_F(VtExcelTest, XlsFilesAreReadInAProcessOfTheirOwn)
{
    // XlsReaderProgram returns a reference, which the override below assigns for each case. The
    // real path is kept here for the scripts that call it.
    const QString real = XlsReaderProgram();
    const QString xls = DataFolder + QStringLiteral("clienti.xls");
    QFile full(xls);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    // The first 1024 bytes of a real .xls file, so the real reader meets a truncated workbook.
    folder_.Write(QStringLiteral("short.xls"), full.read(1024));
    struct Case {
        const char* title;
        // The script's REAL variable holds the real reader's path. "half an answer" runs the real
        // reader and passes on only its first 20 bytes.
        const char* reader;  // a shell script in place of the reader; empty for the real one
        QString file;
    };
    const Case cases[] = {
        {"a truncated file", "", folder_.File(QStringLiteral("short.xls"))},
        {"the reader crashes", "kill -SEGV $$", xls},
        {"the reader fails", "exit 2", xls},
        {"the reader answers nonsense", "echo nonsense", xls},
        {"half an answer", "\"$REAL\" \"$@\" | head -c 20", xls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QString program = real;
        // An empty reader text keeps the real program. Any other text is written as a script and
        // made executable by its owner.
        if (*c.reader) {
            program = folder_.File(QStringLiteral("reader.sh"));
            folder_.Write(QStringLiteral("reader.sh"),
                          QByteArray("#!/bin/sh\nREAL='") + real.toUtf8() + "'\n" + c.reader + "\n");
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // From here to the end of the iteration, both WorkbookSheetNames and the import start this
        // program as the .xls reader.
        test::Override<QString> reader{XlsReaderProgram, [](const QString& s) { XlsReaderProgram() = s; }, program};
        // Every kind of failure, whether a signal, a nonzero exit, unreadable output or a cut-off
        // answer, gives this one message.
        const QString error =
            QStringLiteral("EInOutError: File \"%1\" is not a readable workbook: not a readable .xls file").arg(c.file);
        EXPECT_EQ(test::ErrorOf([&] { WorkbookSheetNames(c.file); }), error);
        TVtDataSetFromExcel import;
        auto dest = test::MakeExportFixture();
        import.SetDataset(dest.get());
        import.SetExcelSheetName(QStringLiteral("Foglio1"));
        EXPECT_EQ(test::ErrorOf([&] { import.ImportFile(c.file, nullptr); }), error);
        // The import raised its error before touching the dataset, so the fixture's two records
        // remain.
        EXPECT_EQ(dest->RecordCount(), 2);
    }
    // The real reader again, after all of that.
    EXPECT_EQ(WorkbookSheetNames(xls), QStringList({"Foglio1", "Altro"}));
}

namespace {

// The peak resident memory of the process, in KiB, after ResetPeakMemory; -1 where the system
// keeps no such figure.
qint64 PeakMemoryKiB()
{
    // Readable only on Linux. Elsewhere the measurement is reported as unavailable.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "VmHWM:   20480 kB". Cutting the six-character label, trimming and
    // taking the first token gives 20480.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    // No such line in the file.
    return -1;
}

// Starts a new peak at the present resident memory; false where the system cannot.
bool ResetPeakMemory()
{
    // Writing "5" to this file resets the kernel's peak resident size to the current one. Only
    // Linux offers this.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // The flush makes a refused write show up now instead of when the file is closed.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
}

// The answer of an .xls reader for one sheet "S" of the given column count: a header "ID" in
// column 0 and "FAR" in column far, then `rows` records of a number in column 0.
QByteArray XlsAnswer(quint16 columns, quint16 far, int rows)
{
    // A fixed stream version keeps the byte layout the same whatever Qt version builds the test.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    // The row count is rows + 1, counting the header row. The column count is what the reader
    // checks cell positions against below.
    out << QByteArray("CXLS") << quint32(1) << QStringLiteral("S") << quint32(rows + 1) << columns;
    // The header row has two cells: "ID" in column 0 and "FAR" in column far. In this answer a tag
    // of 1 comes before a text and 0 before a number.
    out << quint32(2) << quint16(0) << quint8(1) << QStringLiteral("ID") << far << quint8(1) << QStringLiteral("FAR");
    // Each record has one numeric cell in column 0. So XlsAnswer(256, 255, 2500) announces 2501
    // rows of 256 columns, with FAR in the last one.
    for (int row = 0; row < rows; ++row)
        out << quint32(1) << quint16(0) << quint8(0) << double(row);
    return bytes;
}

}  // namespace

// A few cells far apart make no dataset of every column for every row: a row holds the cells it
// has, a column nothing names or fills is no field, and a sheet whose dataset would still be mostly
// empty places is a clear error. The .xls reader's answer is held to the sheet's columns.
TEST_F(VtExcelTest, CellsFarApartKeepTheDatasetSmall)
{
    // The "far" mode fills column A for rows 2 to 2501 and sets two cells in XFD, the last column.
    // The "diagonal" mode puts each of 3000 numbers in its own row and column.
    static const QString make = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'S'
if sys.argv[2] == 'far':
    ws['A1'] = 'ID'
    ws['XFD1'] = 'FAR'
    for r in range(2, 2502):
        ws.cell(r, 1, r)
    ws['XFD2501'] = 'last'
else:
    ws['A1'] = 'ID'
    for r in range(2, 3002):
        ws.cell(r, r - 1, r)
wb.save(sys.argv[1])
)");
    const QString far = folder_.File(QStringLiteral("far.xlsx"));
    ASSERT_EQ(test::RunPython(make, {far, QStringLiteral("far")}), QString());
    // Resetting first makes the peak read below reflect only the load, not the memory used earlier
    // in the run.
    const bool measured = ResetPeakMemory();
    const qint64 before = PeakMemoryKiB();
    TClientDataSet sheet;
    LoadSheetIntoDataSet(far, QStringLiteral("S"), &sheet);
    // Growth must stay under 128 MiB, with both readings in KiB. Columns B to XFC, which are
    // empty, must never be held for every row.
    if (measured)
        EXPECT_LT(PeakMemoryKiB() - before, 128 * 1024);
    else
        std::cout << "[ NOTE     ] the peak memory cannot be reset here: not measured\n";
    // Only the columns that a header names or a cell fills become fields.
    EXPECT_EQ(sheet.GetFieldNames(), QStringList({"ID", "FAR"}));
    EXPECT_EQ(sheet.RecordCount(), 2500);
    // The record from row 2501 holds its number and the far cell's text.
    EXPECT_EQ(test::RecordTexts(sheet, sheet.GetFieldNames()).last(), QStringLiteral("2501|last"));

    const QString diagonal = folder_.File(QStringLiteral("diagonal.xlsx"));
    ASSERT_EQ(test::RunPython(make, {diagonal, QStringLiteral("diagonal")}), QString());
    // Data fills columns 1 to 3000 and rows 2 to 3001, so the sheet has 3000 × 3000 = 9,000,000
    // places for only 3000 cells, and the reader refuses it.
    EXPECT_EQ(test::ErrorOf([&] { LoadSheetIntoDataSet(diagonal, QStringLiteral("S"), &sheet); }),
              QStringLiteral("EInOutError: File \"%1\" is not a readable workbook: sheet \"S\" is too sparse to read: "
                             "3000 columns by 3000 rows hold only 3000 cells")
                  .arg(diagonal));

    // The .xls reader's answer: column IV is the last an .xls sheet has.
    const QString xls = DataFolder + QStringLiteral("clienti.xls");
    // The script prints the file named "answer" beside it, so each new answer written below
    // changes what the next load reads.
    const QString reader = folder_.File(QStringLiteral("reader.sh"));
    folder_.Write(QStringLiteral("reader.sh"), "#!/bin/sh\ncat \"$(dirname \"$0\")/answer\"\n");
    QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::Override<QString> fake{XlsReaderProgram, [](const QString& s) { XlsReaderProgram() = s; }, reader};
    // Column index 255 is IV, the last column an .xls sheet has, so this answer is accepted.
    folder_.Write(QStringLiteral("answer"), XlsAnswer(256, 255, 2500));
    TClientDataSet wide;
    LoadSheetIntoDataSet(xls, QStringLiteral("S"), &wide);
    EXPECT_EQ(wide.GetFieldNames(), QStringList({"ID", "FAR"}));
    EXPECT_EQ(wide.RecordCount(), 2500);
    const QString beyond = QStringLiteral(
        "EInOutError: File \"%1\" is not a readable workbook: cell %2 is beyond the "
        "sheet's %3 columns");
    // FAR at 16383 (XFD) is past 256 columns. FAR at 20 (U) is past the 20 columns announced. An
    // announced 65535 columns is still held to 256, so FAR at 256 (IW) is refused.
    const struct {
        quint16 columns, far;
        QString error;
    } answers[] = {
        {256, 16383, beyond.arg(xls, QStringLiteral("XFD1")).arg(256)},
        {20, 20, beyond.arg(xls, QStringLiteral("U1")).arg(20)},
        {65535, 256, beyond.arg(xls, QStringLiteral("IW1")).arg(256)},
    };
    for (const auto& answer : answers) {
        folder_.Write(QStringLiteral("answer"), XlsAnswer(answer.columns, answer.far, 2500));
        EXPECT_EQ(test::ErrorOf([&] { LoadSheetIntoDataSet(xls, QStringLiteral("S"), &wide); }), answer.error);
        // Each refused answer leaves the 2500 records of the last successful load.
        EXPECT_EQ(wide.RecordCount(), 2500);
    }
}

// A failure while the workbook is written names the workbook and the system's reason, and leaves
// the file as it was.
TEST_F(VtExcelTest, WriteFailuresNameTheWorkbookAndTheReason)
{
    // "previous" is the content the failed export must leave in place.
    const QString target = folder_.File(QStringLiteral("full.xlsx"));
    folder_.Write(QStringLiteral("full.xlsx"), "previous");
    QString error;
    {
        // Files may grow to 512 bytes only, as on a disk that fills up.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Only the soft limit changes. The hard limit stays, so the old limit can be set back.
        const rlimit small{512, old.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Puts back the limit and the signal handler when the block ends, before the file is read
        // below.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
        });
        error = test::ErrorOf([&] { exporter_.ExportFile(target, nullptr); });
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("EFCreateError: Cannot write workbook \"%1\": ").arg(target)))
        << error.toStdString();
    // "File too large" is the system's text for EFBIG.
    EXPECT_TRUE(error.endsWith(QLatin1String("File too large"))) << error.toStdString();
    EXPECT_EQ(folder_.Read(QStringLiteral("full.xlsx")), QByteArray("previous"));
}

// A number cell holds 15 significant digits: an exact value past them goes out as its text, and a
// text keeps its carriage returns (a memo's CR LF becomes LF). openpyxl and our importer both read
// back the value that was written.
TEST_F(VtExcelTest, ExactValuesAndCarriageReturnsReadBackUnchanged)
{
    // Each case fills one record. Its two last fields hold the openpyxl line and the importer's
    // record text expected for that record.
    struct Case {
        const char* n184;      // NUMERIC(18,4)
        qint64 cur;            // currency, in ten-thousandths
        const char* big;       // BIGINT
        const char* text;      // a string field
        const char* memo;      // a memo field
        const char* cells;     // what openpyxl reads
        const char* imported;  // what our importer reads
    };
    // Eighteen significant digits do not fit a number cell, so the first two cases come out as
    // text cells. The third fits exactly: the currency 1234567890123450 ten-thousandths is
    // 123456789012.345, which has 15 digits.
    const Case cases[] = {
        {"12345678901234.5678", 123456789012345678, "9223372036854775807", "a\r\nb", "uno\r\ndue",
         R"(s:"12345678901234.5678"|s:"12345678901234.5678"|s:"9223372036854775807"|s:"a\r\nb"|s:"uno\ndue")",
         "12345678901234.5678|12345678901234.5678|9223372036854775807|a\r\nb|uno\ndue"},
        {"-99999999999999.9999", -999999999999999999, "-1234567890123456", "a\rb", "a\rb\r\n",
         R"(s:"-99999999999999.9999"|s:"-99999999999999.9999"|s:"-1234567890123456"|s:"a\rb"|s:"a\rb\n")",
         "-99999999999999.9999|-99999999999999.9999|-1234567890123456|a\rb|a\rb\n"},
        // 15 significant digits fit a number cell.
        {"12345678901.2345", 1234567890123450, "-123456789012345", "_x000D_", "\r",
         R"(n:12345678901.2345|n:123456789012.345|n:-123456789012345|s:"_x000D_"|s:"\r")",
         "12345678901.2345|123456789012.345|-123456789012345|_x000D_|\r"},
        {"-0.0001", -1, "-123456789", "\r\r\n", "x", R"(n:-0.0001|n:-0.0001|n:-123456789|s:"\r\r\n"|s:"x")",
         "-0.0001|-0.0001|-123456789|\r\r\n|x"},
    };
    TVtClientDataSet data;
    // The BCD field has scale 4, with its precision of 18 set on the definition before the dataset
    // is created.
    data.FieldDefs().Add(QStringLiteral("N184"), ftFMTBcd, 4);
    data.FieldDefs().Items(0)->Precision = 18;
    data.FieldDefs().Add(QStringLiteral("CUR"), ftCurrency);
    data.FieldDefs().Add(QStringLiteral("BIG"), ftLargeint);
    data.FieldDefs().Add(QStringLiteral("TXT"), ftWideString, 40);
    data.FieldDefs().Add(QStringLiteral("MEMO"), ftWideMemo);
    data.CreateDataSet();
    // This reader prints strings through JSON, so the header and text cells are quoted and a
    // carriage return shows as \r.
    QStringList cells{QStringLiteral("Foglio1"), QStringLiteral(R"(s:"N184"|s:"CUR"|s:"BIG"|s:"TXT"|s:"MEMO")")};
    QStringList imported;
    for (const Case& c : cases) {
        data.Append();
        data.FieldByName(QStringLiteral("N184"))->SetAsString(QString::fromLatin1(c.n184));
        data.FieldByName(QStringLiteral("CUR"))->SetAsCurrency(Currency::FromScaled(c.cur));
        data.FieldByName(QStringLiteral("BIG"))->SetAsString(QString::fromLatin1(c.big));
        data.FieldByName(QStringLiteral("TXT"))->SetAsString(QString::fromLatin1(c.text));
        data.FieldByName(QStringLiteral("MEMO"))->SetAsString(QString::fromLatin1(c.memo));
        data.Post();
        cells << QString::fromLatin1(c.cells);
        imported << QString::fromLatin1(c.imported);
    }
    exporter_.SetDataset(&data);
    const QString file = Export(QStringLiteral("exact.xlsx"));

    // Loads the workbook with openpyxl and prints the sheet names, then one line per row, with
    // texts JSON-quoted and numbers by their Python repr.
    static const QString read = QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(','.join(wb.sheetnames))
def cell(v):
    return 's:' + json.dumps(v) if isinstance(v, str) else 'n:' + repr(v)
for row in wb.active.iter_rows(values_only=True):
    print('|'.join(cell(v) for v in row))
)");
    // The expected list starts with the sheet names line, then the header, then one line per case.
    EXPECT_EQ(test::RunPython(read, {file}).split(u'\n'), cells);

    TClientDataSet sheet;
    // The loaded dataset's fields come from the sheet, and the record texts are taken in the
    // source's field order.
    LoadSheetIntoDataSet(file, QStringLiteral("Foglio1"), &sheet);
    EXPECT_EQ(test::RecordTexts(sheet, data.GetFieldNames()), imported);
}

namespace {

// A table of the values whose exactness the format settings put at risk.
std::unique_ptr<TVtClientDataSet> MakeExactTable()
{
    // Definitions are added before CreateDataSet. The precision is set through the index, so N184
    // must stay the second definition.
    auto data = std::make_unique<TVtClientDataSet>();
    TFieldDefs& defs = data->FieldDefs();
    defs.Add(QStringLiteral("FLT"), ftFloat);
    defs.Add(QStringLiteral("N184"), ftFMTBcd, 4);
    defs.Items(1)->Precision = 18;
    defs.Add(QStringLiteral("CUR"), ftCurrency);
    defs.Add(QStringLiteral("DAY"), ftDate);
    defs.Add(QStringLiteral("STAMP"), ftDateTime);
    data->CreateDataSet();
    return data;
}

// Every value of every record in a form no format setting touches: doubles by their 17 digits,
// exact values by theirs.
QStringList ExactTexts(TDataSet& data)
{
    QStringList lines;
    // Walks from the first record to the end, leaving the cursor at Eof.
    for (data.First(); !data.Eof(); data.Next()) {
        QStringList values;
        for (TField* field : data.Fields()) {
            // Null fields give "-", the mark the expected texts use for them.
            if (field->IsNull())
                values << QStringLiteral("-");
            else if (field->DataType() == ftFMTBcd)
                values << dynamic_cast<TFloatField*>(field)->GetAsBCD().ToString();
            else if (field->DataType() == ftCurrency)
                values << field->AsCurrency().ToString();
            else
                values << QString::number(field->Value().toDouble(), 'g', 17);
        }
        lines << values.join(u'|');
    }
    return lines;
}

}  // namespace

TEST_F(VtExcelTest, NumbersAndDatesComeBackExactlyUnderEveryFormatSetting)
{
    struct Case {
        double flt;
        const char* n184;  // empty: null
        qint64 cur;        // ten-thousandths; 0: null
        TDateTime day;
        TDateTime stamp;
        const char* cells;  // what openpyxl reads
    };
    const Case cases[] = {
        {0.1 + 0.2, "12345678901234.5678", 123456789012345678, EncodeDate(2024, 3, 15),
         EncodeDateTime(2024, 3, 15, 8, 5, 0, 123),
         "n:0.30000000000000004|s:12345678901234.5678|s:12345678901234.5678|d:2024-03-15T00:00:00|"
         "d:2024-03-15T08:05:00.123000"},
        // Before 1900 a date has no serial number.
        {1.0 / 3, "1.5", 25000, EncodeDate(1850, 3, 4), EncodeDateTime(1850, 3, 4, 12, 34, 56, 789),
         "n:0.3333333333333333|n:1.5|n:2.5|d:1850-03-04|d:1850-03-04T12:34:56.789000"},
        {2.5, "-0.0001", -15000, EncodeDate(1, 1, 1), EncodeDateTime(1, 1, 1, 0, 0, 0, 0),
         "n:2.5|n:-0.0001|n:-1.5|d:0001-01-01|d:0001-01-01T00:00:00"},
        {6.62607015e-34, "123.4567", 1, EncodeDate(1899, 12, 30), EncodeDateTime(1899, 12, 30, 6, 0, 0, 0),
         "n:6.62607015e-34|n:123.4567|n:0.0001|d:1899-12-30|d:1899-12-30T06:00:00"},
        // Serial numbers before March 1900 count a 29 February that never was.
        {5e-324, "", 0, EncodeDate(1900, 3, 1), EncodeDateTime(1900, 2, 28, 23, 59, 59, 999),
         "n:5e-324|-|-|d:1900-03-01T00:00:00|d:1900-02-28T23:59:59.999000"},
    };
    // The expected texts come from the source itself, so every format setting is held to the same
    // values.
    auto source = MakeExactTable();
    QStringList cells{QStringLiteral("Foglio1"), QStringLiteral("s:FLT|s:N184|s:CUR|s:DAY|s:STAMP")};
    for (const Case& c : cases) {
        source->Append();
        source->FieldByName(QStringLiteral("FLT"))->SetAsFloat(c.flt);
        if (*c.n184)
            source->FieldByName(QStringLiteral("N184"))->SetAsString(QString::fromLatin1(c.n184));
        if (c.cur != 0)
            source->FieldByName(QStringLiteral("CUR"))->SetAsCurrency(Currency::FromScaled(c.cur));
        source->FieldByName(QStringLiteral("DAY"))->SetAsDateTime(c.day);
        source->FieldByName(QStringLiteral("STAMP"))->SetAsDateTime(c.stamp);
        source->Post();
        cells << QString::fromLatin1(c.cells);
    }
    exporter_.SetDataset(source.get());
    // Captured once, before any setting is overridden.
    const QStringList expected = ExactTexts(*source);

    const std::pair<const char*, TFormatSettings> settings[] = {
        {"C", InvariantFormatSettings()},
        {"Italian", test::ItalianFormatSettings()},
        {"month-first", test::MonthFirstFormatSettings()},
    };
    for (const auto& [name, format] : settings) {
        SCOPED_TRACE(name);
        // The settings are overridden only for this iteration's export and import.
        test::Override keep(GetFormatSettings, SetFormatSettings, format);
        // A file per setting, so no export meets the file of another one.
        const QString file = Export(QStringLiteral("exact-%1.xlsx").arg(QLatin1String(name)));
        EXPECT_EQ(Sheet(file, QStringLiteral("Foglio1")), cells);
        // A fresh, empty table per setting, so each import stands alone.
        auto dest = MakeExactTable();
        TVtDataSetFromExcel import;
        import.SetDataset(dest.get());
        import.ImportFile(file, nullptr);
        EXPECT_EQ(ExactTexts(*dest), expected);
    }
}

TEST_F(VtExcelTest, CellsAFieldCannotTakeStopTheImportNamingTheCell)
{
    // Exports and imports run under Italian settings throughout, while texts must still be read by
    // a fixed rule.
    test::Override italian(GetFormatSettings, SetFormatSettings, test::ItalianFormatSettings());
    // Texts into float and date fields: numbers with their full stop, dates in ISO form, whatever
    // the settings.
    TVtClientDataSet texts;
    texts.FieldDefs().Add(QStringLiteral("FLT"), ftWideString, 10);
    texts.FieldDefs().Add(QStringLiteral("STAMP"), ftWideString, 30);
    texts.CreateDataSet();
    // The three records become rows 2 to 4 under the header. The "abc" of the third stops the
    // import at cell A4.
    texts.AppendRecord({QStringLiteral("2.5"), QStringLiteral("1850-03-04 12:34:56.789")});
    texts.AppendRecord({QStringLiteral("1e-3"), QStringLiteral("0001-01-01T00:00:00")});
    texts.AppendRecord({QStringLiteral("abc"), QStringLiteral("2024-03-15")});
    exporter_.SetDataset(&texts);
    const QString file = Export(QStringLiteral("texts.xlsx"));
    auto dest = MakeExactTable();
    TVtDataSetFromExcel import;
    import.SetDataset(dest.get());
    EXPECT_EQ(test::ErrorOf([&] { import.ImportFile(file, nullptr); }),
              QStringLiteral("EConvertError: Cell A4 of sheet \"Foglio1\": 'abc' is not a valid floating point value "
                             "for field 'FLT'"));
    // A TDateTime printed with 17 digits, matching the way ExactTexts prints the STAMP field.
    auto stamp = [](TDateTime value) { return QString::number(value, 'g', 17); };
    // The two records before the bad cell are kept. "1e-3" reads as 0.001, and the date with no
    // time part is midnight of that day. The columns missing from the sheet stay null.
    EXPECT_EQ(ExactTexts(*dest), QStringList({"2.5|-|-|-|" + stamp(EncodeDateTime(1850, 3, 4, 12, 34, 56, 789)),
                                              "0.001|-|-|-|" + stamp(EncodeDate(1, 1, 1))}));

    // A column of exact numbers that no exact field holds: twenty digits, as another writer puts
    // them in a number cell, beside a tiny fraction.
    TVtClientDataSet numbers;
    numbers.FieldDefs().Add(QStringLiteral("N"), ftFloat);
    numbers.CreateDataSet();
    // The first value goes into the XML as 12345678901234567000, the text the rewrite below looks
    // for.
    for (const double number : {1.2345678901234567e19, 6.62607015e-34})
        numbers.AppendRecord({number});
    exporter_.SetDataset(&numbers);
    const QString written = Export(QStringLiteral("numbers.xlsx"));
    const QString wide = folder_.File(QStringLiteral("wide.xlsx"));
    // Every entry of the package is copied, with that text replaced by 20 exact digits that a
    // double cannot hold. The mode argument is not used by this script.
    test::RunPython(RewritePackage + QStringLiteral(R"(
        data = data.replace(b'>12345678901234567000<', b'>12345678901234567890<')
        zout.writestr(item, data, zipfile.ZIP_DEFLATED)
)"),
                    {written, wide, QStringLiteral("digits")});
    TClientDataSet sheet;
    // An exact column would need 20 integer digits, and 6.62607015e-34 needs 42 decimal places, 62
    // digits in all, past the limit of 32. So the loader refuses the column and names the cell
    // that goes past it.
    EXPECT_EQ(test::ErrorOf([&] { LoadSheetIntoDataSet(wide, QStringLiteral("Foglio1"), &sheet); }),
              QStringLiteral("EInOutError: File \"%1\" is not a readable workbook: cell A3 of sheet \"Foglio1\": "
                             "6.62607015e-34 and the column's other numbers need more than 32 digits")
                  .arg(wide));
}
