/*
 * Tests the round trip of table data through XML data packets: tables are exported by the manager
 * or by the dataset exporter, imported back under each append mode, and checked with SQL queries
 * and with isql-fb output. The TransferTest fixture builds ITEMS, with a two-column key and a
 * CHECK on QTY, a FOREIGN_T table left out of the dictionary list, and a view. Import judges
 * success only by whether the manager's error count grew. Later tests drive whole-folder export
 * and import, and read manager.calls for the order of the drop and create steps around an import.
 */
#include "DbManagerFixture.h"
#include "VtDBToExport.h"
#include "VtDBXpress.h"

#include <QDir>
#include <QXmlStreamReader>

using namespace corvix;
using test::ErrorOf;

namespace {

// A packet of CLASS, ID and QTY rows, written by hand.
QByteArray QtyPacket(const QList<int>& quantities, const char* extraField = nullptr)
{
    // IDs start at 5, so QtyPacket({5, -1, 7}) gives rows with ID 5, 6 and 7 and QTY 5, -1 and 7;
    // the -1 row breaks the table's CHECK (QTY > 0).
    QByteArray rows;
    for (int i = 0; i < quantities.size(); ++i)
        rows += QStringLiteral("<ROW CLASS=\"TA\" ID=\"%1\" QTY=\"%2\"/>").arg(5 + i).arg(quantities[i]).toUtf8();
    // The extra field is only declared in the metadata and no row carries it, so its one effect is
    // a column name that the target table may lack.
    const QByteArray extra =
        extraField ? QByteArray("<FIELD attrname=\"") + extraField + "\" fieldtype=\"i4\"/>" : QByteArray();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"CLASS\" fieldtype=\"string\" WIDTH=\"32\"/>"
           "<FIELD attrname=\"ID\" fieldtype=\"string\" WIDTH=\"32\"/><FIELD attrname=\"QTY\" fieldtype=\"i4\"/>" +
           extra + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

class TransferTest : public test::DbManagerTest {
protected:
    TransferTest()
    {
        Open();
        // FOREIGN_T gets one row so the refusal tests can prove an import left it alone; ITEMS_V
        // is a view, so the tests can check that exporting it is refused.
        Exec({QStringLiteral("CREATE TABLE ITEMS (CLASS VARCHAR(32) NOT NULL, ID VARCHAR(32) NOT NULL, NAME "
                             "VARCHAR(40), ITA_NAME VARCHAR(40), QTY INTEGER CHECK (QTY > 0), PRICE NUMERIC(15,4), "
                             "BORN DATE, NOTES BLOB SUB_TYPE TEXT, CONSTRAINT PK_ITEMS PRIMARY KEY (CLASS, ID))"),
              QStringLiteral("CREATE TABLE FOREIGN_T (ID INTEGER)"), QStringLiteral("INSERT INTO FOREIGN_T VALUES (1)"),
              QStringLiteral("CREATE VIEW ITEMS_V AS SELECT ID FROM ITEMS")});
        // FOREIGN_T is left out of the dictionary list on purpose: the tests expect imports into
        // it to be refused and the folder export to write no file for it.
        manager.dictTables = {QStringLiteral("ITEMS"), QStringLiteral("ITEMS_V")};
        // Every export and import in these tests goes through this pump folder, so it must exist
        // before the first write.
        QDir().mkpath(folder.File(QStringLiteral("pump")));
    }

    QString Pump(const QString& name) const { return folder.File(QStringLiteral("pump/") + name); }

    // Each row: ID, NAME, ITA_NAME and QTY, in ID order.
    QString Items() { return Rows(QStringLiteral("SELECT ID, NAME, ITA_NAME, QTY FROM ITEMS ORDER BY ID")); }

    // Each value list must give ID, NAME, ITA_NAME and QTY in that order, because CLASS is always
    // 'TA'; an empty list leaves ITEMS empty.
    void SetItems(const QStringList& valueLists)
    {
        Exec({QStringLiteral("DELETE FROM ITEMS")});
        for (const QString& values : valueLists)
            Exec({QStringLiteral("INSERT INTO ITEMS (CLASS, ID, NAME, ITA_NAME, QTY) VALUES ('TA', %1)").arg(values)});
    }

    // The rows 2 and 3 as an exported file.
    void ExportTwoAndThree()
    {
        SetItems({QStringLiteral("'2', 'TWO', 'DUE', 20"), QStringLiteral("'3', 'three', 'tre', 3")});
        manager.ExportToClientDataSet(QStringLiteral("ITEMS"), Pump(QStringLiteral("ITEMS.xml")));
    }

    // raiseError is false, so a failure is expected to show up as a higher Errors() count; a
    // broken packet still throws, as RefusedFilesWriteNothing shows.
    bool Import(const QString& name, TVtAppendMode mode)
    {
        const int errors = manager.Errors();
        manager.ImportFromClientDataSet(Pump(name), mode, nullptr, false);
        return manager.Errors() == errors;
    }

    // Sets the data languages to ITA;ENG; the translations cases rely on ITA_NAME being the column
    // they fill.
    test::Override<QString> languages{DataLanguages, [](const QString& s) { DataLanguages() = s; }, "ITA;ENG"};
};

TEST_F(TransferTest, AppendModes)
{
    // Exported once; every case imports the same file holding rows 2 and 3.
    ExportTwoAndThree();
    struct Case {
        const char* title;
        TVtAppendMode mode;
        QStringList before;
        const char* after;
    };
    const QString one = QStringLiteral("'1', 'one', NULL, 1");
    const QString two = QStringLiteral("'2', 'two', NULL, 2");
    const QString twoTranslated = QStringLiteral("'2', 'two', 'due', 2");
    // Items() joins fields with | and rows with ;, and a NULL shows as empty. For example, merge
    // over {1, 2} keeps row 1, overwrites row 2 with TWO/DUE/20 and inserts 3; translations over
    // the same rows only fill ITA_NAME where it is NULL, so row 2 becomes two/DUE/2 and row 3 is
    // not inserted.
    const Case cases[] = {
        {"append if empty, with rows: unchanged", amAppendIfEmpty, {one}, "1|one||1"},
        {"append if empty, empty", amAppendIfEmpty, {}, "2|TWO|DUE|20;3|three|tre|3"},
        {"append", amAppend, {one}, "1|one||1;2|TWO|DUE|20;3|three|tre|3"},
        {"replace", amReplace, {one, two}, "2|TWO|DUE|20;3|three|tre|3"},
        {"merge: updates the pair, inserts the new one", amMerge, {one, two}, "1|one||1;2|TWO|DUE|20;3|three|tre|3"},
        {"translations fill what is null, insert nothing", amTranslations, {one, two}, "1|one||1;2|two|DUE|2"},
        {"translations keep what is there", amTranslations, {twoTranslated}, "2|two|due|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SetItems(c.before);
        EXPECT_TRUE(Import(QStringLiteral("ITEMS.xml"), c.mode));
        EXPECT_EQ(Items(), QString::fromLatin1(c.after));
        // The import dataset must be closed again after each import, whatever the mode.
        EXPECT_FALSE(manager.cdsImportExport()->Active());
    }
    EXPECT_EQ(Log(), QStringList());
}

TEST_F(TransferTest, ExportedValuesComeBackExactly)
{
    // The values test the hard cases: a non-ASCII name, an 11-digit integer part at scale 4, a
    // leap day, and a text blob holding CR LF and a euro sign.
    Exec(
        {QStringLiteral("INSERT INTO ITEMS VALUES ('TA', '1', 'caf\u00e9', NULL, 7, 12345678901.2345, '2024-02-29', "
                        "'line one' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'line two \u20ac')")});
    // The casts make the server render PRICE and BORN as text, so the comparison before and after
    // does not depend on client-side formatting.
    const QString select = QStringLiteral(
        "SELECT NAME, QTY, CAST(PRICE AS VARCHAR(20)), CAST(BORN AS VARCHAR(10)), "
        "NOTES FROM ITEMS");
    const QString before = Rows(select);
    // The lower-case table name is accepted by the export.
    manager.ExportToClientDataSet(QStringLiteral("items"), Pump(QStringLiteral("ITEMS.xml")));
    Exec({QStringLiteral("DELETE FROM ITEMS")});
    EXPECT_TRUE(Import(QStringLiteral("ITEMS.xml"), amReplace));
    EXPECT_EQ(Rows(select), before);
    // Checks that the text before the export really holds the full price and date, so equality
    // after the import proves something.
    EXPECT_TRUE(before.contains(QLatin1String("12345678901.2345|2024-02-29"))) << before.toStdString();
}

// NULL texts, memos and fixed-width texts leave as NULL (no attribute in the row) and come back
// NULL, as isql-fb reads the table; an empty text stays empty and a fixed-width text keeps its blanks.
// So on both roads to a packet: the manager's table export and the dataset exporter's.
TEST_F(TransferTest, NullTextsStayNull)
{
    Exec({QStringLiteral("ALTER TABLE ITEMS ADD CODE CHAR(4)"),
          QStringLiteral("INSERT INTO ITEMS (CLASS, ID, NAME, ITA_NAME, NOTES, CODE) VALUES ('TA', '1', NULL, '', "
                         "NULL, NULL)"),
          QStringLiteral("INSERT INTO ITEMS (CLASS, ID, NAME, ITA_NAME, NOTES, CODE) VALUES ('TA', '2', 'x', NULL, "
                         "'', 'ab')")});
    // Reopened after the ALTER so the metadata sees the new CODE column.
    manager.ReopenMetadata();
    const std::pair<const char*, std::function<void(const QString&)>> roads[] = {
        {"manager", [this](const QString& file) { manager.ExportToClientDataSet(QStringLiteral("ITEMS"), file); }},
        {"exporter",
         [this](const QString& file) {
             TVtSQLTable table;
             table.SetSQLConnection(manager.SQLMetaData());
             table.SetTableName(QStringLiteral("ITEMS"));
             TVtDatasetToXML xml;
             xml.SetDataset(&table);
             xml.SetAsClientDataSet(true);
             xml.ExportFile(file, nullptr);
         }},
    };
    for (const auto& [road, exportTo] : roads) {
        SCOPED_TRACE(road);
        exportTo(Pump(QStringLiteral("ITEMS.xml")));
        // Collects the attributes of every ROW element in order; row 0 is ID 1 and row 1 is ID 2,
        // matching the insert order.
        QXmlStreamReader packet(folder.Read(QStringLiteral("pump/ITEMS.xml")));
        QList<QXmlStreamAttributes> rows;
        while (!packet.atEnd())
            if (packet.readNext() == QXmlStreamReader::StartElement && packet.name() == u"ROW")
                rows << packet.attributes();
        ASSERT_FALSE(packet.hasError()) << packet.errorString().toStdString();
        ASSERT_EQ(rows.size(), 2);
        // Row 1 has NULL in NAME, NOTES and CODE, so none of them may appear as an attribute,
        // while its empty ITA_NAME must appear with an empty value.
        for (const char* absent : {"NAME", "NOTES", "CODE"})
            EXPECT_FALSE(rows[0].hasAttribute(QLatin1String(absent))) << absent;
        EXPECT_TRUE(rows[0].hasAttribute(QStringLiteral("ITA_NAME")));
        EXPECT_EQ(rows[0].value(QStringLiteral("ITA_NAME")), u"");
        EXPECT_FALSE(rows[1].hasAttribute(QStringLiteral("ITA_NAME")));
        EXPECT_EQ(rows[1].value(QStringLiteral("NAME")), u"x");
        // CHAR(4) holding 'ab' is padded by the server, so the packet must carry the two trailing
        // blanks.
        EXPECT_EQ(rows[1].value(QStringLiteral("CODE")), u"ab  ");
        EXPECT_TRUE(rows[1].hasAttribute(QStringLiteral("NOTES")));

        Exec({QStringLiteral("DELETE FROM ITEMS")});
        EXPECT_TRUE(Import(QStringLiteral("ITEMS.xml"), amReplace));
        // The manager's connection is closed while isql-fb reads the database file and is opened
        // again at the end of each pass, so the next road can export.
        manager.SQLMetaData()->Close();
        folder.Write(QStringLiteral("read.sql"),
                     "SET HEADING OFF;\nSELECT ID || ':' || COALESCE('[' || NAME || ']', 'null') || ':' || "
                     "COALESCE('[' || ITA_NAME || ']', 'null') || ':' || COALESCE('[' || CAST(NOTES AS VARCHAR(20)) || "
                     "']', 'null') || ':' || COALESCE('[' || CODE || ']', 'null') FROM ITEMS ORDER BY ID;\n");
        const test::IsqlResult isql =
            test::RunIsql(folder.File(QStringLiteral("test.fdb")), folder.File(QStringLiteral("read.sql")));
        ASSERT_EQ(isql.ExitCode, 0) << isql.Errors.toStdString();
        QStringList lines;
        for (const QString& line : isql.Output.split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        // The [..] brackets tell an empty text ([]) apart from NULL (null); for example, ID 2
        // shows NULL ITA_NAME, empty NOTES and CODE 'ab  '.
        EXPECT_EQ(lines, QStringList({"1:null:[]:null:null", "2:[x]:null:[]:[ab  ]"}));
        manager.SQLMetaData()->Open();
    }
}

// The exact values of a table leave and come back equal, as isql-fb reads them before and after:
// BIGINT ends, 18-digit NUMERIC and DECIMAL, a small double, times with their milliseconds.
TEST_F(TransferTest, ExactValuesComeBackEqualAsIsqlReadsThem)
{
    // Row 1 and row 2 hold the extreme or most precise values of each type, and row 3 holds NULL
    // in every value column.
    Exec({QStringLiteral("CREATE TABLE EXACT (CLASS VARCHAR(8) NOT NULL, ID VARCHAR(8) NOT NULL, BIG BIGINT, "
                         "N18 NUMERIC(18,0), N184 NUMERIC(18,4), D188 DECIMAL(18,8), DBL DOUBLE PRECISION, "
                         "AT_TIME TIME, STAMP TIMESTAMP, CONSTRAINT PK_EXACT PRIMARY KEY (CLASS, ID))"),
          QStringLiteral("INSERT INTO EXACT VALUES ('TA', '1', 9223372036854775807, 999999999999999999, "
                         "12345678901234.5678, 1234567890.12345678, -2.5e-05, '13:45:30.123', "
                         "'2024-02-29 08:05:00.456')"),
          QStringLiteral("INSERT INTO EXACT VALUES ('TA', '2', -9223372036854775808, -999999999999999999, "
                         "-0.0001, -0.00000001, 1e300, '00:00:00.001', '0001-01-01 00:00:00.000')"),
          QStringLiteral("INSERT INTO EXACT VALUES ('TA', '3', NULL, NULL, NULL, NULL, NULL, NULL, NULL)")});
    // Added to the dictionary list so the import into EXACT is not refused.
    manager.dictTables << QStringLiteral("EXACT");
    folder.Write(QStringLiteral("read.sql"),
                 "SET HEADING OFF;\nSELECT ID, BIG, N18, N184, D188, DBL, AT_TIME, STAMP FROM EXACT ORDER BY ID;\n");
    const auto isql = [this] {
        manager.SQLMetaData()->Close();
        const test::IsqlResult result =
            test::RunIsql(folder.File(QStringLiteral("test.fdb")), folder.File(QStringLiteral("read.sql")));
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        manager.SQLMetaData()->Open();
        return result.Output.simplified();
    };
    const QString before = isql();
    // isql-fb prints TIME and TIMESTAMP with four fractional digits, so .123 appears as .1230.
    for (const char* digits : {"9223372036854775807", "-999999999999999999", "12345678901234.5678",
                               "1234567890.12345678", "-0.00000001", "13:45:30.1230", "08:05:00.4560"})
        EXPECT_TRUE(before.contains(QLatin1String(digits))) << digits << " in " << before.toStdString();

    // Reopened because EXACT was created after the metadata was read.
    manager.ReopenMetadata();
    manager.ExportToClientDataSet(QStringLiteral("EXACT"), Pump(QStringLiteral("EXACT.xml")));
    Exec({QStringLiteral("DELETE FROM EXACT")});
    EXPECT_TRUE(Import(QStringLiteral("EXACT.xml"), amReplace));
    EXPECT_EQ(Log(), QStringList());
    EXPECT_EQ(isql(), before);
}

TEST_F(TransferTest, FailingRowInAReplaceKeepsTheTable)
{
    SetItems({QStringLiteral("'1', 'one', NULL, 1")});
    // The row with ID 6 has QTY -1 and fails the CHECK.
    folder.Write(QStringLiteral("pump/ITEMS.xml"), QtyPacket({5, -1, 7}));
    EXPECT_FALSE(Import(QStringLiteral("ITEMS.xml"), amReplace));
    // The failed replace leaves the table as it was, including the row it would have removed.
    EXPECT_EQ(Items(), QStringLiteral("1|one||1"));
    const QStringList log = Log();
    // Three log lines: the failure header, the server's CHECK message, and the INSERT statement
    // that failed.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("ERROR: Import XML into table \"ITEMS\" failed"));
    EXPECT_TRUE(log[1].contains(QLatin1String("CHECK"), Qt::CaseInsensitive)) << log[1].toStdString();
    EXPECT_TRUE(log[2].startsWith(QLatin1String("INSERT INTO ITEMS"))) << log[2].toStdString();
    EXPECT_EQ(manager.Errors(), 1);

    // Appending keeps the rows before the failure.
    EXPECT_FALSE(Import(QStringLiteral("ITEMS.xml"), amAppend));
    // Under append the row with ID 5, inserted before the failure, stays; ID 6 failed and ID 7 was
    // never inserted.
    EXPECT_EQ(Items(), QStringLiteral("1|one||1;5|||5"));

    // With raiseError the log is raised.
    manager.ClearResults();
    // With raiseError true the log is thrown as an EDatabaseError, and a retry message is logged
    // last.
    const QString error =
        ErrorOf([&] { manager.ImportFromClientDataSet(Pump(QStringLiteral("ITEMS.xml")), amReplace, nullptr, true); });
    EXPECT_TRUE(error.startsWith(QLatin1String("EDatabaseError: ERROR: Import XML into table \"ITEMS\" failed")));
    EXPECT_EQ(Log().last(), QStringLiteral("Cannot update the table ITEMS. Try again!"));
}

TEST_F(TransferTest, RefusedFilesWriteNothing)
{
    struct Case {
        const char* file;
        QByteArray packet;
        const char* reason;
    };
    // Refusal reasons: a system table, a table outside the dictionary list, a file name with a
    // space, and a packet field the table lacks.
    const Case cases[] = {
        {"RDB$RELATIONS.xml", QtyPacket({1}), "Import Table \"RDB$RELATIONS\" not available "},
        {"FOREIGN_T.xml", QtyPacket({1}), "Import Table \"FOREIGN_T\" not available "},
        {"bad name.xml", QtyPacket({1}), "Name bad name contains invalid characters or spaces."},
        {"ITEMS.xml", QtyPacket({1}, "NOPE"), "Field NOPE not found in the table into database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        manager.ClearResults();
        folder.Write(QStringLiteral("pump/") + QString::fromLatin1(c.file), c.packet);
        EXPECT_FALSE(Import(QString::fromLatin1(c.file), amReplace));
        // Log()[1] holds the reason after the failure header in Log()[0].
        EXPECT_EQ(Log()[1], QString::fromLatin1(c.reason));
    }
    // None of the refused imports wrote a row: ITEMS stays empty and FOREIGN_T keeps its one row.
    EXPECT_EQ(Items(), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FOREIGN_T")), QStringLiteral("1"));

    // An update statement that cannot be prepared (no localized column to translate).
    manager.ClearResults();
    folder.Write(QStringLiteral("pump/ITEMS.xml"), QtyPacket({1}));
    // The packet has no ITA_NAME, so under translations the UPDATE cannot be prepared and the log
    // shows that statement.
    EXPECT_FALSE(Import(QStringLiteral("ITEMS.xml"), amTranslations));
    EXPECT_EQ(Log()[0], QStringLiteral("ERROR: Import XML into table \"ITEMS\" failed"));
    EXPECT_TRUE(Log()[2].startsWith(QLatin1String("UPDATE ITEMS"))) << Log()[2].toStdString();

    // A broken packet: the data layer's error, counted.
    manager.ClearResults();
    // A truncated packet throws even with raiseError false, and the failure is counted once.
    folder.Write(QStringLiteral("pump/ITEMS.xml"), "<DATAPACKET Version=\"2.0\"><METADATA>");
    const QString error = ErrorOf([&] { Import(QStringLiteral("ITEMS.xml"), amAppend); });
    EXPECT_TRUE(error.startsWith(QLatin1String("EDatabaseError: Invalid data packet"))) << error.toStdString();
    EXPECT_EQ(Log(), QStringList{QStringLiteral("ERROR: Cannot update the table ITEMS. Try again!")});
    EXPECT_EQ(manager.Errors(), 1);
}

TEST_F(TransferTest, ExportRefusalsAndFolderExport)
{
    // An existing file shows that a refused export leaves the target untouched.
    folder.Write(QStringLiteral("pump/ITEMS_V.xml"), "old");
    EXPECT_EQ(
        ErrorOf([&] { manager.ExportToClientDataSet(QStringLiteral("ITEMS_V"), Pump(QStringLiteral("ITEMS_V.xml"))); }),
        QStringLiteral("EDatabaseError: Error: Operation not permitted on the logic view \"ITEMS_V\""));
    const QString missing =
        ErrorOf([&] { manager.ExportToClientDataSet(QStringLiteral("NONE"), Pump(QStringLiteral("NONE.xml"))); });
    EXPECT_TRUE(missing.contains(QLatin1String("Table unknown")) && missing.contains(QLatin1String("NONE")))
        << missing.toStdString();

    // A value the packet cannot hold leaves the older file as it was.
    folder.Write(QStringLiteral("pump/ITEMS.xml"), "old");
    // ASCII_CHAR(1) is a control character that an XML packet cannot hold, so the export must
    // fail.
    Exec({QStringLiteral("INSERT INTO ITEMS (CLASS, ID, NAME) VALUES ('TA', '1', 'a' || ASCII_CHAR(1))")});
    EXPECT_NE(
        ErrorOf([&] { manager.ExportToClientDataSet(QStringLiteral("ITEMS"), Pump(QStringLiteral("ITEMS.xml"))); }),
        QStringLiteral("no error"));
    EXPECT_EQ(folder.Read(QStringLiteral("pump/ITEMS.xml")), QByteArray("old"));
    EXPECT_EQ(folder.Read(QStringLiteral("pump/ITEMS_V.xml")), QByteArray("old"));

    Exec({QStringLiteral("DELETE FROM ITEMS"), QStringLiteral("INSERT INTO ITEMS (CLASS, ID) VALUES ('TA', '1')")});
    manager.dictTables = {QStringLiteral("ITEMS")};
    QStringList progress;
    // Progress is reported for every table, in alphabetical order, including FOREIGN_T and the
    // view, but no file is written for FOREIGN_T.
    EXPECT_TRUE(manager.ExportXMLTablesFromDB(Pump({}), true, [&](const QString& operation, int) {
        progress << operation;
        return true;
    }));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Export XML table \"FOREIGN_T\" in process ..."),
                                     QStringLiteral("Export XML table \"ITEMS\" in process ..."),
                                     QStringLiteral("Export XML table \"ITEMS_V\" in process ...")}));
    EXPECT_TRUE(folder.Read(QStringLiteral("pump/ITEMS.xml")).contains("ID=\"1\""));
    EXPECT_FALSE(QFile::exists(Pump(QStringLiteral("FOREIGN_T.xml"))));

    manager.dictTables.clear();
    QFile::remove(Pump(QStringLiteral("ITEMS.xml")));
    // With an empty dictionary list the folder export still returns true but writes no ITEMS.xml.
    EXPECT_TRUE(manager.ExportXMLTablesFromDB(Pump({}), true, {}));
    EXPECT_FALSE(QFile::exists(Pump(QStringLiteral("ITEMS.xml"))));
}

TEST_F(TransferTest, FolderImports)
{
    // The order of the manager's drop and create steps that each folder import is expected to
    // record.
    const QStringList dropAndCreate = {QStringLiteral("drop relations"), QStringLiteral("drop triggers"),
                                       QStringLiteral("create relations"), QStringLiteral("create triggers")};
    // No files: dropped, created again, true.
    EXPECT_TRUE(manager.ImportXMLTablesIntoDB(true, true, true, Pump({}), amAppend, true, {}));
    EXPECT_EQ(manager.calls, dropAndCreate);

    // A failing file does not stop the others.
    manager.dictTables << QStringLiteral("FOREIGN_T");
    // ITEMS.xml fails at the QTY -1 row, while the FOREIGN_T file is valid.
    folder.Write(QStringLiteral("pump/ITEMS.xml"), QtyPacket({5, -1}));
    // FOREIGN_T is exported empty and then given a row, so a replace import leaving a count of 0
    // proves that file was imported.
    Exec({QStringLiteral("DELETE FROM FOREIGN_T")});
    manager.ExportToClientDataSet(QStringLiteral("FOREIGN_T"), Pump(QStringLiteral("FOREIGN_T.xml")));
    Exec({QStringLiteral("INSERT INTO FOREIGN_T VALUES (9)")});
    manager.calls.clear();
    QStringList progress;
    // Returns false on its third call, which is expected to cancel a folder import holding three
    // files.
    const auto recordProgress = [&](const QString& operation, int) {
        progress << operation;
        return progress.size() < 3;
    };
    EXPECT_TRUE(manager.ImportXMLTablesIntoDB(true, true, true, Pump({}), amReplace, true, recordProgress));
    // Two files report progress, FOREIGN_T first; only the ITEMS failure adds to the error count,
    // and the whole import still returns true.
    EXPECT_EQ(progress.size(), 2);
    EXPECT_EQ(progress[0], QStringLiteral("\"%1\" File Importation").arg(Pump(QStringLiteral("FOREIGN_T.xml"))));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FOREIGN_T")), QStringLiteral("0"));
    EXPECT_EQ(Items(), QString());
    EXPECT_EQ(manager.Errors(), 1);
    EXPECT_EQ(manager.calls, dropAndCreate);

    // Cancelled: what was dropped is created again, the result is false.
    manager.calls.clear();
    progress.clear();
    // ZZ.xml makes a third file, so the callback's false on its third call cancels the import.
    folder.Write(QStringLiteral("pump/ZZ.xml"), QtyPacket({1}));
    EXPECT_FALSE(manager.ImportXMLTablesIntoDB(true, true, true, Pump({}), amAppend, true, recordProgress));
    EXPECT_EQ(progress.size(), 3);
    EXPECT_EQ(manager.calls, dropAndCreate);

    // An error passed on: the same.
    manager.calls.clear();
    // A broken ITEMS.xml, with the third flag false, lets the error escape; only the relations are
    // dropped and created again.
    folder.Write(QStringLiteral("pump/ITEMS.xml"), "<broken");
    EXPECT_NE(ErrorOf([&] { manager.ImportXMLTablesIntoDB(true, true, false, Pump({}), amAppend, true, {}); }),
              QStringLiteral("no error"));
    EXPECT_EQ(manager.calls, (QStringList{QStringLiteral("drop relations"), QStringLiteral("create relations")}));

    // A failed drop ends the import, and what it may have dropped is created again.
    manager.calls.clear();
    // computeResult false makes the drop step fail, which ends the import before any file is read.
    manager.computeResult = false;
    EXPECT_FALSE(manager.ImportXMLTablesIntoDB(true, true, true, Pump({}), amAppend, true, {}));
    EXPECT_EQ(manager.calls, (QStringList{QStringLiteral("drop relations"), QStringLiteral("create relations")}));
}

}  // namespace
