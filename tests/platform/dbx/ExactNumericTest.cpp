// NUMERIC and DECIMAL columns of 18 digits through the SQL layer, with isql-fb as the reader and
// writer on the other side.

#include "Bcd.h"
#include "Files.h"
#include "TestDatabase.h"
#include "dbx/SimpleDataSet.h"
#include "dbx/SqlDataSet.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace corvix;
using test::TestDatabase;

namespace {

// Index i of every list in kRows belongs to kColumns[i], so this order must match the rows below;
// the scales 0, 2, 4, 6, 8 and 4 come back later as each field's Size.
const QStringList kColumns = {"N0", "N2", "N4", "N6", "N8", "D4"};
// EXACT and EXACT_COPY share this definition, so the copy test can move every value field by field
// under the same names.
const char* const kTable =
    "(ID INTEGER NOT NULL PRIMARY KEY, N0 NUMERIC(18,0), N2 NUMERIC(18,2), "
    "N4 NUMERIC(18,4), N6 NUMERIC(18,6), N8 NUMERIC(18,8), D4 DECIMAL(18,4))";

// The rows by id, one text per column (empty: NULL): the limits, their negatives, all digits
// used, NULL, the smallest steps. Rows 1-2 go in through a parameterised INSERT, 3-4 through a
// client dataset's apply, 5-6 through isql-fb.
const std::map<int, QStringList> kRows = {
    {1,
     {"999999999999999999", "9999999999999999.99", "99999999999999.9999", "999999999999.999999", "9999999999.99999999",
      "99999999999999.9999"}},
    {2,
     {"-999999999999999999", "-9999999999999999.99", "-99999999999999.9999", "-999999999999.999999",
      "-9999999999.99999999", "-99999999999999.9999"}},
    {3,
     {"123456789012345678", "1234567890123456.78", "12345678901234.5678", "123456789012.123456", "1234567890.12345678",
      "-0.0001"}},
    {4, {"", "", "", "", "", ""}},
    {5, {"1", "0.01", "0.0001", "0.000001", "0.00000001", "0"}},
    {6, {"-1", "-0.01", "-12345678901234.5678", "-0.000001", "-0.00000001", "-12345678901234.5678"}},
};

// The normal form of a decimal text ("1.50" -> "1.5").
QString Normal(const QString& text)
{
    // A text that does not parse is returned unchanged, so a stray output line or a "not exact: "
    // cell still compares unequal instead of becoming a number. Expected and IsqlRows both pass
    // through here, so trailing zeros from a column's scale do not count as differences.
    TBcd value;
    return TBcd::TryParse(text, value) ? value.ToString() : text;
}

// One cell as compared: NULL gives an empty QString to match the empty texts in kRows, and an
// exact field gives its BCD digits.
QString CellText(const TField* field)
{
    if (field->IsNull())
        return {};
    // A field read as anything but TFMTBCDField yields text that no expected number can equal, so
    // a column that lost its exactness fails and shows the value it got.
    const auto* exact = qobject_cast<const TFMTBCDField*>(field);
    return exact ? exact->GetAsBCD().ToString() : QStringLiteral("not exact: ") + field->AsString();
}

// The rows of an open dataset by ID, the numeric columns as normal texts.
std::map<int, QStringList> Rows(TDataSet& data)
{
    // Rows are keyed by ID, so the order of the SELECT does not matter; the query below has no
    // ORDER BY.
    std::map<int, QStringList> rows;
    // Walks from First to Eof and leaves the dataset at Eof.
    for (data.First(); !data.Eof(); data.Next()) {
        QStringList cells;
        for (const QString& column : kColumns)
            cells << CellText(data.FieldByName(column));
        // Rows with the same ID would overwrite each other, but ID is the primary key in kTable.
        rows[data.FieldByName(QStringLiteral("ID"))->AsInteger()] = cells;
    }
    return rows;
}

// kRows.at throws for an id that has no entry, so each expectation names only rows that exist.
std::map<int, QStringList> Expected(std::initializer_list<int> ids)
{
    std::map<int, QStringList> rows;
    for (int id : ids) {
        QStringList cells;
        // An empty text stays a null QString, matching what CellText and IsqlRows give for NULL.
        for (const QString& text : kRows.at(id))
            cells << (text.isEmpty() ? QString() : Normal(text));
        rows[id] = cells;
    }
    return rows;
}

class ExactNumericTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both tables are created before each test, each with the six numeric columns beside ID.
        db_.Exec({QStringLiteral("CREATE TABLE EXACT ") + QLatin1String(kTable),
                  QStringLiteral("CREATE TABLE EXACT_COPY ") + QLatin1String(kTable)});
    }

    // Runs a script through isql-fb on the closed database; its output.
    QString Isql(const QString& script)
    {
        // The test's own connection is closed before isql-fb opens the same file. As the
        // connection tests show, closing rolls back anything left open, so only committed rows are
        // seen, and later datasets open the connection again.
        db_.Connection().Close();
        const QString input = db_.Folder().File(QStringLiteral("script.sql"));
        // The script goes to a file in the test folder and is passed with -i.
        WriteFileAtomic(input, script.toUtf8());
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                               QStringLiteral("-i"), input, db_.FileName()});
        // The wait allows 60 seconds. EXPECT rather than ASSERT lets a timeout still return
        // whatever output exists, so the row comparison that follows fails and shows it.
        EXPECT_TRUE(isql.waitForFinished(60000));
        // On a failing exit code the message carries isql-fb's standard error.
        EXPECT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
        return QString::fromUtf8(isql.readAllStandardOutput());
    }

    // The rows of a table as isql-fb reads them.
    std::map<int, QStringList> IsqlRows(const QString& table)
    {
        // Each column is cast to VARCHAR(40) so isql-fb prints its digits as text. COALESCE turns
        // NULL into the word NULL, because concatenating a NULL would make the whole line NULL.
        QStringList casts;
        for (const QString& column : kColumns)
            casts << QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(40)), 'NULL')").arg(column);
        // With headings off, each row comes out as one line such as
        // "4|NULL|NULL|NULL|NULL|NULL|NULL".
        const QString output = Isql(QStringLiteral("SET HEADING OFF;\nSELECT ID || '|' || %1 FROM %2 ORDER BY ID;\n")
                                        .arg(casts.join(QStringLiteral(" || '|' || ")), table));
        std::map<int, QStringList> rows;
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            QStringList cells = line.trimmed().split(QLatin1Char('|'));
            // A line that does not split into ID plus six cells (blank lines, anything that is not
            // a row) is skipped.
            if (cells.size() != kColumns.size() + 1)
                continue;
            // Removing the ID leaves six cells aligned with kColumns.
            const int id = cells.takeFirst().toInt();
            for (QString& cell : cells)
                cell = cell == QLatin1String("NULL") ? QString() : Normal(cell);
            rows[id] = cells;
        }
        return rows;
    }

    void InsertThroughParameters(const QString& table, int id)
    {
        // Rows 1 and 2 enter as typed parameters, with no SQL literal.
        TSQLQuery insert;
        insert.SetSQLConnection(&db_.Connection());
        // Builds "INSERT INTO EXACT (ID, N0, ..., D4) VALUES (:ID, :N0, ..., :D4)". The ":" in
        // front of %3 names the first parameter, and the ", :" separator names each of the rest.
        insert.SetSQL(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (:ID, :%3)")
                          .arg(table, kColumns.join(QStringLiteral(", ")), kColumns.join(QStringLiteral(", :"))));
        insert.Params().ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
        for (int i = 0; i < kColumns.size(); ++i) {
            TParam* param = insert.Params().ParamByName(kColumns[i]);
            // The parameter is declared ftFMTBcd before its value is set, so all 18 digits are
            // bound as an exact decimal.
            param->SetDataType(ftFMTBcd);
            TBcd value;
            // A text that does not parse binds an empty QVariant, which is NULL.
            if (TBcd::TryParse(kRows.at(id)[i], value))
                param->SetValue(QVariant::fromValue(value));
            else
                param->SetValue({});
        }
        // ExecSQL returns the rows changed, one per insert.
        EXPECT_EQ(insert.ExecSQL(), 1);
    }

    // The caller owns the opened dataset. In an expression such as Rows(*Simple(...)) the
    // temporary lives until the end of the full expression, so Rows works on a live dataset.
    std::unique_ptr<TSimpleDataSet> Simple(const QString& table)
    {
        auto simple = std::make_unique<TSimpleDataSet>();
        simple->SetConnection(&db_.Connection());
        simple->SetCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        simple->Open();
        return simple;
    }

    TestDatabase db_;
};

}  // namespace

TEST_F(ExactNumericTest, EighteenDigitsSurviveEveryWayInAndOut)
{
    // Rows 1 and 2 hold the largest and smallest values of every column.
    InsertThroughParameters(QStringLiteral("EXACT"), 1);
    InsertThroughParameters(QStringLiteral("EXACT"), 2);
    {
        // Rows 3 and 4 go in through the client dataset. The block frees it after ApplyUpdates,
        // before Isql closes the connection under it.
        auto simple = Simple(QStringLiteral("EXACT"));
        for (int id : {3, 4}) {
            simple->Append();
            simple->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            // Empty texts are skipped, so row 4 leaves every numeric field NULL. The others are
            // set as strings, which the field turns into BCD.
            for (int i = 0; i < kColumns.size(); ++i)
                if (!kRows.at(id)[i].isEmpty())
                    simple->FieldByName(kColumns[i])->SetAsString(kRows.at(id)[i]);
            simple->Post();
        }
        // ApplyUpdates returns the count of failed records; 0 means both appended rows were
        // written.
        EXPECT_EQ(simple->ApplyUpdates(0), 0);
    }
    QString script;
    // Rows 5 and 6 become plain SQL literals for isql-fb, with the NULL keyword for an empty text.
    for (int id : {5, 6}) {
        QStringList values;
        for (const QString& text : kRows.at(id))
            values << (text.isEmpty() ? QStringLiteral("NULL") : text);
        // Row 5 gives "INSERT INTO EXACT (ID, N0, N2, N4, N6, N8, D4) VALUES (5, 1, 0.01, 0.0001,
        // 0.000001, 0.00000001, 0);".
        script += QStringLiteral("INSERT INTO EXACT (ID, %1) VALUES (%2, %3);\n")
                      .arg(kColumns.join(QStringLiteral(", ")))
                      .arg(id)
                      .arg(values.join(QStringLiteral(", ")));
    }
    // The script ends with COMMIT, so the rows are committed before isql-fb exits and this test
    // reads them again.
    Isql(script + QStringLiteral("COMMIT;\n"));

    const auto all = Expected({1, 2, 3, 4, 5, 6});
    // isql-fb as the reader must see all six rows the same, whichever way they went in.
    EXPECT_EQ(IsqlRows(QStringLiteral("EXACT")), all);

    TSQLQuery query;
    query.SetSQLConnection(&db_.Connection());
    query.SetSQL(QStringLiteral("SELECT * FROM EXACT"));
    query.Open();
    EXPECT_EQ(Rows(query), all);
    // The query must hand out an exact BCD field, not a float or currency field.
    EXPECT_EQ(query.FieldByName(QStringLiteral("N6"))->DataType(), ftFMTBcd);

    TSQLDataSet dataSet;
    dataSet.SetSQLConnection(&db_.Connection());
    dataSet.SetCommandText(QStringLiteral("SELECT * FROM EXACT WHERE N2 = :N2 OR N0 IS NULL"));
    // Currency keeps four decimals, so FromScaled(-100) is -0.0100. It matches row 6's N2 of
    // -0.01, and N0 IS NULL adds row 4, giving ids 4 and 6.
    dataSet.Params().ParamByName(QStringLiteral("N2"))->SetValue(QVariant::fromValue(Currency::FromScaled(-100)));
    dataSet.Open();
    // The parameter is compared inside the server, so a Currency value must match an exact
    // NUMERIC(18,2).
    EXPECT_EQ(Rows(dataSet), Expected({4, 6}));

    TSQLTable table;
    table.SetSQLConnection(&db_.Connection());
    table.SetTableName(QStringLiteral("EXACT"));
    table.Open();
    EXPECT_EQ(Rows(table), all);
    // Every column of the table dataset must be TFMTBCDField, with Size equal to the column's
    // scale.
    for (int i = 0; i < kColumns.size(); ++i) {
        const TField* field = table.FieldByName(kColumns[i]);
        EXPECT_TRUE(qobject_cast<const TFMTBCDField*>(field)) << kColumns[i].toStdString();
        EXPECT_EQ(field->Size(), QList<int>({0, 2, 4, 6, 8, 4})[i]) << kColumns[i].toStdString();
    }

    // TSimpleDataSet, the last reader, must give the same digits.
    EXPECT_EQ(Rows(*Simple(QStringLiteral("EXACT"))), all);
}

TEST_F(ExactNumericTest, APacketOfATableLoadedIntoAnEmptyCopyGivesTheSameDigits)
{
    // Row 2 here differs from kRows, and row 3 sets only ID, so all six numeric columns are NULL.
    db_.Exec(
        {"INSERT INTO EXACT VALUES (1, 999999999999999999, 9999999999999999.99, 99999999999999.9999, "
         "999999999999.999999, 9999999999.99999999, 99999999999999.9999)",
         "INSERT INTO EXACT VALUES (2, -123456789012345678, -1234567890123456.78, -12345678901234.5678, "
         "-123456789012.123456, -1234567890.12345678, -0.0001)",
         "INSERT INTO EXACT (ID) VALUES (3)"});
    const QString packet = db_.Folder().File(QStringLiteral("exact.xml"));
    // The temporary dataset writes its packet and is freed at the end of this statement.
    Simple(QStringLiteral("EXACT"))->SaveToFile(packet);

    TClientDataSet loaded;
    // The client dataset is filled from the file alone, with no connection.
    loaded.LoadFromFile(packet);
    auto copy = Simple(QStringLiteral("EXACT_COPY"));
    // Each loaded field is set on the copy by name, ID included, which relies on both tables
    // sharing kTable.
    for (loaded.First(); !loaded.Eof(); loaded.Next()) {
        copy->Append();
        for (int i = 0; i < loaded.FieldCount(); ++i)
            copy->FieldByName(loaded.Fields()[i]->FieldName())->SetValue(loaded.Fields()[i]->Value());
        copy->Post();
    }
    // No record may fail when the copy's appended rows are applied.
    EXPECT_EQ(copy->ApplyUpdates(0), 0);

    const auto original = Rows(*Simple(QStringLiteral("EXACT")));
    // These spot checks pin known digits, so two empty or equally wrong readings cannot pass the
    // comparisons below.
    ASSERT_EQ(original.size(), 3u);
    EXPECT_EQ(original.at(1)[0], "999999999999999999");
    EXPECT_EQ(original.at(2)[3], "-123456789012.123456");
    EXPECT_EQ(Rows(*Simple(QStringLiteral("EXACT_COPY"))), original);
    // isql-fb must read the copy's digits as the datasets read the original.
    EXPECT_EQ(IsqlRows(QStringLiteral("EXACT_COPY")), original);
}
