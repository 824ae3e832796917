// One table of a real Firebird database holding every exact type, a double, a date, texts and
// NULLs, through every export; each file is read by an outside reader (python's csv, its XML
// parser, openpyxl reading numbers by their digits) and every value must come back equal.

#include "ExportImportFixture.h"
#include "TestDatabase.h"
#include "VtDBToExport.h"
#include "VtDBXpress.h"
#include "VtExcel.h"
#include "VtFields.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace corvix;

namespace {

// One column of the EXACT table: its name, its SQL type in CREATE TABLE, and a kind. The kind
// decides both the quoting in INSERT (text and date are quoted) and how the judge compares values.
struct TColumnCase {
    const char* name;
    const char* sqlType;
    const char* kind;  // how a reader compares it: int, exact, float, date or text
};

// Rows holds values in this column order, so value i of each row belongs to Columns[i]. The rows
// hit the type limits, such as SMALLINT -32768 and 32767, both BIGINT extremes, and eighteen nines
// in NUMERIC(18,0).
const TColumnCase Columns[] = {
    {"ID", "INTEGER NOT NULL PRIMARY KEY", "int"},
    {"SI", "SMALLINT", "int"},
    {"I", "INTEGER", "int"},
    {"BI", "BIGINT", "int"},
    {"N42", "NUMERIC(4,2)", "exact"},
    {"N92", "NUMERIC(9,2)", "exact"},
    {"N184", "NUMERIC(18,4)", "exact"},
    {"D188", "DECIMAL(18,8)", "exact"},
    {"N180", "NUMERIC(18,0)", "exact"},
    {"DBL", "DOUBLE PRECISION", "float"},
    {"BORN", "DATE", "date"},
    {"S", "VARCHAR(40)", "text"},
    {"C", "CHAR(5)", "text"},
    {"M", "BLOB SUB_TYPE TEXT", "text"},
};

// The rows as the table holds them; a null variant is NULL.
QList<QVariantList> Rows()
{
    // A default QVariant is null. SetUp writes it as SQL NULL, and Judged sends it as JSON null,
    // which the judge reads as None.
    const QVariant null;
    return {
        {"1", "-32768", "2147483647", "9223372036854775807", "-99.99", "9999999.99", "12345678901234.5678",
         "1234567890.12345678", "999999999999999999", "-2.5e-05", "2024-02-29", "a;b \"q\" & <x>", "ab   ",
         "one\r\ntwo"},
        {"2", null, null, null, null, null, null, null, null, null, null, null, null, null},
        {"3", "32767", "-2147483648", "-9223372036854775808", "0.01", "-0.01", "-99999999999999.9999", "-0.00000001",
         "-999999999999999999", "0.1", "1999-12-31", "", "     ", ""},
        {"4", "0", "0", "0", "0", "0", "0.0001", "0", "0", "1e300", null, "\u03A9mega", null, null},
    };
}

// Reads an export back and prints every value that differs from the table's, one line each.
const QString Judge = QStringLiteral(R"(
import sys, io, csv, json, base64, decimal, xml.etree.ElementTree as ET
import openpyxl
D = decimal.Decimal
road, path, table = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
names = [c[0] for c in table['columns']]
kinds = dict(table['columns'])

def read_csv():
    raw = open(path, 'rb').read()
    text = raw[3:].decode('utf-8') if raw.startswith(b'\xef\xbb\xbf') else raw.decode('cp1252')
    lines = list(csv.reader(io.StringIO(text, newline=''), delimiter=';', quotechar='"'))
    return [dict(zip(lines[0], line)) for line in lines[1:]]

def read_document():
    return [{e.tag: e.text or '' for e in record} for record in ET.parse(path).getroot()]

def read_packet():
    root = ET.parse(path).getroot()
    memos = {f.get('attrname') for f in root.iter('FIELD') if f.get('SUBTYPE') == 'Text'}
    dates = {f.get('attrname') for f in root.iter('FIELD') if f.get('fieldtype') == 'date'}
    rows = []
    for row in root.iter('ROW'):
        values = dict(row.attrib)
        for name in memos & values.keys():
            values[name] = base64.b64decode(values[name]).decode('cp1252')
        for name in dates & values.keys():
            v = values[name]
            values[name] = v[:4] + '-' + v[4:6] + '-' + v[6:8]
        rows.append(values)
    return rows

def read_workbook():
    lines = list(openpyxl.load_workbook(path).active.iter_rows(values_only=True))
    return [dict(zip(lines[0], line)) for line in lines[1:]]

def same(kind, got, want):
    if want is None:
        return got in ([None] if road in ('packet', 'workbook') else [''])
    if got is None:
        return road == 'workbook' and want == ''
    if kind in ('int', 'exact'):
        return D(str(got)) == D(want)
    if kind == 'float':
        return float(got) == float(want)
    if kind == 'date':
        return str(got)[:10] == want
    if road == 'workbook':
        want = want.replace('\r\n', '\n')  # a cell's line ends are LF
    return got == want

rows = {'csv': read_csv, 'document': read_document, 'packet': read_packet, 'workbook': read_workbook}[road]()
if len(rows) != len(table['rows']):
    print('%s: %d rows' % (road, len(rows)))
for number, (row, wanted) in enumerate(zip(rows, table['rows']), 1):
    for name, want in zip(names, wanted):
        got = row.get(name)
        try:
            equal = same(kinds[name], got, want)
        except (ValueError, ArithmeticError):
            equal = False
        if not equal:
            print('%s row %d %s: %r, not %r' % (road, number, name, got, want))
)");

// Creates and fills EXACT in a test database and points table_ at it, so every road exports the
// same table.
class TableExportRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The field, export and Excel classes are registered before any dataset or exporter is
        // made.
        RegisterVtFieldClasses();
        RegisterExportClasses();
        RegisterExcelClasses();
        QStringList columns;
        for (const TColumnCase& column : Columns)
            columns << QString::fromLatin1(column.name) + u' ' + QString::fromLatin1(column.sqlType);
        // For example "CREATE TABLE EXACT (ID INTEGER NOT NULL PRIMARY KEY, SI SMALLINT, ...)".
        QStringList statements{QStringLiteral("CREATE TABLE EXACT (%1)").arg(columns.join(QStringLiteral(", ")))};
        for (const QVariantList& row : Rows()) {
            QStringList values;
            for (int i = 0; i < row.size(); ++i) {
                // Numbers go into the SQL as their literal text, so no floating conversion happens
                // on the way in. For example, 9223372036854775807 is written unquoted, while "a;b
                // \"q\" & <x>" and "2024-02-29" pass through QuotedStr.
                const bool quoted =
                    QLatin1String(Columns[i].kind) == u"text" || QLatin1String(Columns[i].kind) == u"date";
                values << (row[i].isNull() ? QStringLiteral("NULL")
                           : quoted        ? QuotedStr(row[i].toString())
                                           : row[i].toString());
            }
            statements << QStringLiteral("INSERT INTO EXACT VALUES (%1)").arg(values.join(QStringLiteral(", ")));
        }
        // All statements run before table_ is given its connection and name.
        db_.Exec(statements);
        table_.SetSQLConnection(&db_.Connection());
        table_.SetTableName(QStringLiteral("EXACT"));
    }

    // What the judge finds wrong in the file written by the road.
    QString Judged(const char* road, const QString& file) const
    {
        // Columns are sent as [name, kind] pairs, which the judge turns into both its name list
        // and its kind map.
        QJsonArray columns;
        for (const TColumnCase& column : Columns)
            columns.append(QJsonArray{QString::fromLatin1(column.name), QString::fromLatin1(column.kind)});
        QJsonArray rows;
        for (const QVariantList& row : Rows()) {
            QJsonArray values;
            for (const QVariant& value : row)
                values.append(value.isNull() ? QJsonValue() : QJsonValue(value.toString()));
            rows.append(values);
        }
        const QString table =
            QString::fromUtf8(QJsonDocument(QJsonObject{{"columns", columns}, {"rows", rows}}).toJson());
        // The judge prints nothing when every value matches, so an empty answer is a pass.
        return test::RunPython(Judge, {QString::fromLatin1(road), file, table});
    }

    // Members are built in this order and destroyed in reverse, so table_ goes before the database
    // it reads and the English messages and format settings last the whole test.
    test::TempFolder folder_;
    test::TEnglishMessages english_;
    TScopedFormatSettings format_{InvariantFormatSettings()};
    test::TestDatabase db_;
    TVtSQLTable table_;
};

}  // namespace

TEST_F(TableExportRoundTripTest, EveryValueComesBackEqualThroughEveryExport)
{
    struct Road {
        const char* name;
        // Each road builds a fresh exporter, so no setting carries from one road to the next.
        std::function<std::unique_ptr<TVtDataSetToCustomExport>()> make;
        const char* file;
    };
    const Road roads[] = {
        {"csv",
         [] {
             auto csv = std::make_unique<TVtDatasetToCSV>();
             // Memo export is switched on so the M column is written and compared, as it is for
             // the workbook.
             csv->SetExportMemoFields(true);
             return csv;
         },
         "exact.csv"},
        {"document", [] { return std::make_unique<TVtDatasetToXML>(); }, "document.xml"},
        {"packet",
         [] {
             auto xml = std::make_unique<TVtDatasetToXML>();
             // This form is what read_packet parses: FIELD metadata, one ROW of attributes per
             // record, memos as base64, and dates as yyyymmdd.
             xml->SetAsClientDataSet(true);
             return xml;
         },
         "packet.xml"},
        {"workbook",
         [] {
             auto excel = std::make_unique<TVtDatasetToExcel>();
             excel->SetExportMemoFields(true);
             return excel;
         },
         "exact.xlsx"},
    };
    for (const Road& road : roads) {
        // Failures name the road that produced them.
        SCOPED_TRACE(road.name);
        // The table is closed before each road, so no export starts from the cursor the previous
        // one left.
        table_.Close();
        const auto exporter = road.make();
        exporter->SetDataset(&table_);
        const QString file = folder_.File(QString::fromLatin1(road.file));
        exporter->ExportFile(file, nullptr);
        // Any mismatch line, or a row-count line, makes the answer non-empty and fails this road
        // alone.
        EXPECT_EQ(Judged(road.name, file), QString());
    }
}
