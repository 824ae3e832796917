/*
 * Exercises TSQLQuery, TSQLDataSet, TSQLTable, TCustomSQLDataSet and TSimpleDataSet against a
 * CUSTOMER table that SetUp builds for each test, together with a view, two extra indexes and a
 * stored procedure for the catalogue tests. Query hands the caller an unopened query on the
 * fixture's connection, and InsertCustomer writes a row through the connection's Execute with
 * typed parameters. The tests check how column and parameter types map both ways, navigation,
 * definitions read without opening, error texts, prepared statements run again, catalogue datasets
 * and TSQLTable definitions. They also check how a simple dataset's change log is applied,
 * including reconcile handling. RowsAffectedTest drives the free function RowsAffected with a stub
 * command, without a database.
 */
#include "Currency.h"
#include "DateTime.h"
#include "TestDatabase.h"
#include "dbx/SimpleDataSet.h"
#include "dbx/SqlDataSet.h"

#include <gtest/gtest.h>

using namespace corvix;
using test::TestDatabase;

namespace {

class SqlDataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fourteen columns, which the catalogue tests count. NAME is NOT NULL, ACTIVE defaults to
        // 1, IX_CUSTOMER_NAME is a unique descending index on two columns, and the procedure takes
        // one input.
        db_.Exec(
            {"CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40) NOT NULL, CODE CHAR(5), "
             "BALANCE NUMERIC(14,4), RATE DOUBLE PRECISION, BORN DATE, SEEN TIMESTAMP, AT_TIME TIME, "
             "ACTIVE SMALLINT DEFAULT 1, NOTES BLOB SUB_TYPE 1, PHOTO BLOB SUB_TYPE 0, BIG BIGINT, "
             "SMALL NUMERIC(4,2), FLAG BOOLEAN, "
             "CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID))",
             "CREATE UNIQUE DESCENDING INDEX IX_CUSTOMER_NAME ON CUSTOMER (NAME, CODE)",
             "CREATE INDEX IX_CUSTOMER_BORN ON CUSTOMER (BORN)",
             "CREATE VIEW V_CUSTOMER AS SELECT ID, NAME FROM CUSTOMER",
             "CREATE PROCEDURE P_COUNT (X INTEGER) RETURNS (N INTEGER) AS BEGIN N = X; SUSPEND; END"});
    }

    // The query is returned unopened, so the caller chooses Open or ExecSQL.
    std::unique_ptr<TSQLQuery> Query(const QString& sql)
    {
        auto query = std::make_unique<TSQLQuery>();
        query->SetSQLConnection(&db_.Connection());
        query->SetSQL(sql);
        return query;
    }

    // Only ID and NAME are set; the other columns are NULL or take their defaults. A repeated ID
    // raises EDatabaseError.
    void InsertCustomer(int id, const QString& name)
    {
        TParams params;
        params.CreateParam(ftInteger, QStringLiteral("ID"), ptInput)->SetValue(id);
        params.CreateParam(ftString, QStringLiteral("NAME"), ptInput)->SetValue(name);
        db_.Connection().Execute(QStringLiteral("INSERT INTO CUSTOMER (ID, NAME) VALUES (:ID, :NAME)"), &params);
    }

    TestDatabase db_;
};

TEST_F(SqlDataSetTest, ParametersAndValuesRoundTripWithTheirTypes)
{
    auto insert = Query(QStringLiteral(
        "INSERT INTO CUSTOMER (ID, NAME, CODE, BALANCE, RATE, BORN, SEEN, AT_TIME, NOTES, PHOTO, BIG, SMALL, FLAG) "
        "VALUES (:ID, :NAME, :CODE, :BALANCE, :RATE, :BORN, :SEEN, :AT_TIME, :NOTES, :PHOTO, :BIG, :SMALL, :FLAG)"));
    // The 13 named parameters are found in the SQL text when it is set, before anything runs.
    ASSERT_EQ(insert->Params().Count(), 13);
    TParams& p = insert->Params();
    p.ParamByName(QStringLiteral("ID"))->SetAsInteger(7);
    p.ParamByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8("Àlfa € 'quoted'"));
    p.ParamByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("AB"));
    // At four decimals this is 12345678901.2345, within NUMERIC(14,4).
    p.ParamByName(QStringLiteral("BALANCE"))->SetValue(QVariant::fromValue(Currency::FromScaled(123456789012345)));
    p.ParamByName(QStringLiteral("RATE"))->SetAsFloat(0.125);
    p.ParamByName(QStringLiteral("BORN"))->SetAsDate(EncodeDate(1970, 5, 17));
    p.ParamByName(QStringLiteral("SEEN"))->SetAsDateTime(EncodeDateTime(2024, 2, 29, 13, 45, 10, 250));
    p.ParamByName(QStringLiteral("AT_TIME"))->SetAsTime(EncodeTime(8, 30, 0, 0));
    p.ParamByName(QStringLiteral("NOTES"))->SetAsMemo(QString::fromUtf8("first line\r\nsecond è"));
    // The length is given explicitly so the zero byte is kept in the value.
    p.ParamByName(QStringLiteral("PHOTO"))->SetAsBlob(QByteArray("\x00\x01\xff", 3));
    // 9007199254740993 is 2 to the 53rd plus one, which a double cannot hold, so an exact return
    // shows BIGINT stays an integer.
    p.ParamByName(QStringLiteral("BIG"))->SetAsLargeInt(9007199254740993LL);
    // FromScaled(-12300) is -1.2300, stored in NUMERIC(4,2) as -1.23.
    p.ParamByName(QStringLiteral("SMALL"))->SetValue(QVariant::fromValue(Currency::FromScaled(-12300)));
    p.ParamByName(QStringLiteral("FLAG"))->SetAsBoolean(true);
    EXPECT_EQ(insert->ExecSQL(), 1);
    EXPECT_EQ(insert->RowsAffected(), 1);

    auto query = Query(QStringLiteral("SELECT * FROM CUSTOMER WHERE ID = :ID"));
    query->Params().ParamByName(QStringLiteral("ID"))->SetAsInteger(7);
    query->Open();
    ASSERT_EQ(query->RecordCount(), 1);
    auto field = [&](const char* name) { return query->FieldByName(QString::fromLatin1(name)); };
    EXPECT_EQ(field("ID")->DataType(), ftInteger);
    EXPECT_EQ(field("NAME")->DataType(), ftString);
    EXPECT_EQ(field("NAME")->Size(), 40);
    // A NOT NULL column comes back as a required field.
    EXPECT_TRUE(field("NAME")->Required());
    EXPECT_EQ(field("NAME")->AsString(), QString::fromUtf8("Àlfa € 'quoted'"));
    EXPECT_EQ(field("CODE")->DataType(), ftFixedChar);
    // CHAR(5) comes back padded with spaces, so it is trimmed before comparing.
    EXPECT_EQ(field("CODE")->AsString().trimmed(), "AB");
    EXPECT_EQ(field("BALANCE")->DataType(), ftFMTBcd);
    EXPECT_EQ(field("BALANCE")->AsCurrency(), Currency::FromScaled(123456789012345));
    EXPECT_DOUBLE_EQ(field("RATE")->AsFloat(), 0.125);
    EXPECT_EQ(field("BORN")->DataType(), ftDate);
    EXPECT_EQ(field("BORN")->AsDateTime(), EncodeDate(1970, 5, 17));
    EXPECT_EQ(field("SEEN")->DataType(), ftTimeStamp);
    // Timestamps and times are compared as milliseconds between them, which must be 0.
    EXPECT_EQ(MilliSecondsBetween(field("SEEN")->AsDateTime(), EncodeDateTime(2024, 2, 29, 13, 45, 10, 250)), 0);
    EXPECT_EQ(field("AT_TIME")->DataType(), ftTime);
    EXPECT_EQ(MilliSecondsBetween(field("AT_TIME")->AsDateTime(), EncodeTime(8, 30, 0, 0)), 0);
    // ACTIVE was not inserted, so it reads its default of 1.
    EXPECT_EQ(field("ACTIVE")->AsInteger(), 1);
    EXPECT_EQ(field("NOTES")->DataType(), ftMemo);
    EXPECT_EQ(field("NOTES")->AsString(), QString::fromUtf8("first line\r\nsecond è"));
    EXPECT_EQ(field("PHOTO")->DataType(), ftBlob);
    EXPECT_EQ(field("PHOTO")->AsBytes(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(field("BIG")->DataType(), ftLargeint);
    EXPECT_EQ(field("BIG")->AsLargeInt(), 9007199254740993LL);
    EXPECT_EQ(field("SMALL")->AsCurrency(), Currency::FromScaled(-12300));
    EXPECT_EQ(field("FLAG")->DataType(), ftBoolean);
    EXPECT_TRUE(field("FLAG")->AsBoolean());
    // The query's result cannot be edited in place.
    EXPECT_FALSE(query->CanModify());
}

// Only a statement whose first word inserts, updates, deletes or merges reports the rows it
// changed; DDL and the rest report none, whatever the driver counted.
TEST(RowsAffectedTest, CountedOnlyForStatementsThatChangeRows)
{
    // The stub always reports 5 rows, so each result shows only whether RowsAffected passes the
    // driver's count on.
    class TCountingCommand : public TSQLCommand {
    public:
        void Execute(const TParams*) override {}
        QList<TSQLColumn> Columns() const override { return {}; }
        bool Next() override { return false; }
        QVariant Value(int) const override { return {}; }
        int RowsAffected() const override { return 5; }
        void Close() override {}
    } command;
    const struct {
        const char* Sql;
        int Rows;
    } cases[] = {
        {"INSERT INTO T VALUES (1)", 5},
        {" \t\r\n\v\fupdate T set A = 1", 5},
        {"Delete", 5},
        {"MERGE INTO T USING S ON 1 = 1", 5},
        {"DELETE(", 5},
        {"DELETE\u00e9", 5},
        {"DELETEX FROM T", 0},
        {"DELETE_T", 0},
        {"UPDATE1", 0},
        {"DELET", 0},
        {"", 0},
        {"   ", 0},
        {"CREATE TABLE INSERT_LOG (A INTEGER)", 0},
        {"/* x */ DELETE FROM T", 0},
        {"SELECT * FROM T", 0},
        {"EXECUTE PROCEDURE P", 0},
    };
    for (const auto& item : cases)
        EXPECT_EQ(RowsAffected(command, QString::fromUtf8(item.Sql)), item.Rows) << item.Sql;
}

TEST_F(SqlDataSetTest, NavigationOverManyRowsAndNulls)
{
    // 2000 rows: an odd ID gets BALANCE ID * 0.25, an even ID gets NULL.
    db_.Exec(
        {"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
         "INSERT INTO CUSTOMER (ID, NAME, BALANCE) VALUES (:I, 'N' || :I, IIF(MOD(:I, 2) = 0, NULL, :I * 0.25)); "
         "I = I + 1; END END"});
    auto query = Query(QStringLiteral("SELECT ID, NAME, BALANCE FROM CUSTOMER ORDER BY ID"));
    query->Open();
    EXPECT_EQ(query->RecordCount(), 2000);
    EXPECT_EQ(query->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    // Row 1's 0.25 is FromScaled(2500) at four decimals; row 2's BALANCE is NULL.
    EXPECT_EQ(query->FieldByName(QStringLiteral("BALANCE"))->AsCurrency(), Currency::FromScaled(2500));
    query->Next();
    EXPECT_TRUE(query->FieldByName(QStringLiteral("BALANCE"))->IsNull());
    query->Last();
    // RecNo counts from 1.
    EXPECT_EQ(query->RecNo(), 2000);
    const TBookmark last = query->Bookmark();
    query->Prior();
    EXPECT_EQ(query->FieldByName(QStringLiteral("NAME"))->AsString(), "N1999");
    // The rows are ordered by ID, so record 10 holds ID 10.
    query->SetRecNo(10);
    EXPECT_EQ(query->FieldByName(QStringLiteral("ID"))->AsInteger(), 10);
    query->GotoBookmark(last);
    EXPECT_EQ(query->FieldByName(QStringLiteral("ID"))->AsInteger(), 2000);
    // Locate with no options moves to the matching row, here record 1500.
    EXPECT_TRUE(query->Locate(QStringLiteral("NAME"), QStringLiteral("N1500"), {}));
    EXPECT_EQ(query->RecNo(), 1500);
}

TEST_F(SqlDataSetTest, DefinitionsWithoutOpening)
{
    auto query = Query(QStringLiteral("SELECT ID, NAME, BALANCE FROM CUSTOMER WHERE ID = :ID"));
    // Reads the three column definitions while the query stays closed, with :ID left unset.
    query->FieldDefs().Update();
    ASSERT_EQ(query->FieldDefs().Count(), 3);
    EXPECT_EQ(query->FieldDefs()[1]->DataType, ftString);
    EXPECT_EQ(query->FieldDefs()[2]->DataType, ftFMTBcd);
    EXPECT_FALSE(query->Active());
    // A single table in FROM gives its name; a join of two gives an empty name.
    EXPECT_EQ(query->PSGetTableName(), "CUSTOMER");
    EXPECT_EQ(Query(QStringLiteral("select a.ID from CUSTOMER a, CUSTOMER b"))->PSGetTableName(), "");
    // A quoted name stands as written; the catalogue knows it without its quotes.
    EXPECT_EQ(Query(QStringLiteral("SELECT * FROM \"order \"\"x\"\" lines\""))->PSGetTableName(),
              "\"order \"\"x\"\" lines\"");
    // The quotes are removed and each doubled quote becomes one; an unquoted name comes back upper
    // case.
    EXPECT_EQ(CatalogueTableName(QStringLiteral("\"order \"\"x\"\" lines\"")), "order \"x\" lines");
    EXPECT_EQ(CatalogueTableName(QStringLiteral("customer")), "CUSTOMER");
}

TEST_F(SqlDataSetTest, ExactNumericsReadExactly)
{
    auto query = Query(QStringLiteral(
        "SELECT CAST(0.0001 AS NUMERIC(9,4)) A, CAST(-1234567.89 AS NUMERIC(9,2)) B, "
        "CAST(-1234567890.1234 AS NUMERIC(14,4)) C, CAST(1.23456 AS NUMERIC(18,5)) D FROM RDB$DATABASE"));
    query->Open();
    // Currency keeps four decimals: 0.0001 is 1, -1234567.89 is -12345678900 and -1234567890.1234
    // is -12345678901234.
    EXPECT_EQ(query->Fields()[0]->AsCurrency(), Currency::FromScaled(1));
    EXPECT_EQ(query->Fields()[1]->AsCurrency(), Currency::FromScaled(-12345678900));
    EXPECT_EQ(query->Fields()[2]->AsCurrency(), Currency::FromScaled(-12345678901234LL));
    // A scale of 5 goes beyond Currency's four decimals, so this value is checked by Size and as a
    // float.
    EXPECT_EQ(query->Fields()[3]->Size(), 5);
    EXPECT_DOUBLE_EQ(query->Fields()[3]->AsFloat(), 1.23456);
}

TEST_F(SqlDataSetTest, ErrorsCarryTheDriverMessage)
{
    auto query = Query(QStringLiteral("SELECT NO_SUCH_COLUMN FROM CUSTOMER"));
    // The error text starts with the exception class name and carries the driver's message naming
    // the column.
    const QString error = test::ErrorOf([&] { query->Open(); });
    EXPECT_TRUE(error.startsWith("EDatabaseError: ")) << error.toStdString();
    EXPECT_TRUE(error.contains("NO_SUCH_COLUMN")) << error.toStdString();
    EXPECT_FALSE(query->Active());

    TCustomSQLDataSet unconnected;
    unconnected.SetCommandText(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    // A dataset without a connection raises this exact message on Open.
    EXPECT_EQ(test::ErrorOf([&] { unconnected.Open(); }),
              "EDatabaseError: SQLConnection property required for this operation");
    InsertCustomer(1, QStringLiteral("A"));
    // Inserting ID 1 twice breaks the primary key and raises EDatabaseError.
    EXPECT_THROW(InsertCustomer(1, QStringLiteral("B")), EDatabaseError);
}

TEST_F(SqlDataSetTest, PreparedQueryRunsAgainWithNewValues)
{
    auto insert = Query(QStringLiteral("INSERT INTO CUSTOMER (ID, NAME) VALUES (:ID, :NAME)"));
    // Prepared once, the insert runs three times with new parameter values.
    insert->Prepare();
    for (int id = 1; id <= 3; ++id) {
        insert->Params().ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
        insert->Params().ParamByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("C%1").arg(id));
        EXPECT_EQ(insert->ExecSQL(), 1);
    }
    auto update = Query(QStringLiteral("UPDATE CUSTOMER SET CODE = 'X' WHERE ID >= :FROM_ID"));
    update->Params().ParamByName(QStringLiteral("FROM_ID"))->SetAsInteger(2);
    // IDs 2 and 3 are at least 2, so two rows change.
    EXPECT_EQ(update->ExecSQL(), 2);
    // Changing the text keeps the values of the parameters that stay.
    update->SetSQL(QStringLiteral("DELETE FROM CUSTOMER WHERE ID >= :FROM_ID"));
    EXPECT_EQ(update->Params().ParamByName(QStringLiteral("FROM_ID"))->AsInteger(), 2);
    // The kept value 2 deletes the same two rows.
    EXPECT_EQ(update->ExecSQL(), 2);
}

// A prepared statement run again after a NULL of every kind binds the new values, not the NULL.
TEST_F(SqlDataSetTest, APreparedStatementForgetsTheNullsOfTheRunBefore)
{
    // A string, a decimal text, a double, a memo and a 64-bit integer are each set NULL on the
    // middle run only.
    auto insert =
        Query(QStringLiteral("INSERT INTO CUSTOMER (ID, NAME, CODE, BALANCE, RATE, NOTES, BIG) "
                             "VALUES (:ID, :NAME, :CODE, :BALANCE, :RATE, :NOTES, :BIG)"));
    insert->Prepare();
    const char* names[] = {"CODE", "BALANCE", "RATE", "NOTES", "BIG"};
    const QVariant values[] = {QStringLiteral("ab"), QStringLiteral("12.5"), 0.25, QStringLiteral("memo"),
                               QVariant::fromValue<qint64>(7)};
    for (int id = 1; id <= 3; ++id) {
        insert->Params().ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
        insert->Params().ParamByName(QStringLiteral("NAME"))->SetAsString(QString::number(id));
        for (int i = 0; i < 5; ++i)
            insert->Params().ParamByName(QLatin1String(names[i]))->SetValue(id == 2 ? QVariant() : values[i]);
        EXPECT_EQ(insert->ExecSQL(), 1);
    }
    auto read =
        Query(QStringLiteral("SELECT ID, CODE, BALANCE, RATE, CAST(NOTES AS VARCHAR(10)), BIG FROM CUSTOMER "
                             "ORDER BY ID"));
    read->Open();
    QStringList rows;
    for (; !read->Eof(); read->Next()) {
        QStringList values;
        for (TField* field : read->Fields())
            values << (field->IsNull() ? QStringLiteral("null") : field->AsString());
        rows << values.join(u'|');
    }
    // CODE reads back padded to its five characters, and the rows on either side of the all-NULL
    // row carry every value.
    EXPECT_EQ(rows,
              QStringList({"1|ab   |12.5|0.25|memo|7", "2|null|null|null|null|null", "3|ab   |12.5|0.25|memo|7"}));
}

TEST_F(SqlDataSetTest, SchemaDataSetsReadTheCatalogue)
{
    TSQLDataSet tables;
    tables.SetSQLConnection(&db_.Connection());
    // Empty names list every user table and view, and TABLE_TYPE tells them apart: 1 for the
    // table, 2 for the view.
    tables.SetSchemaInfo(stTables, {}, {});
    tables.Open();
    QStringList names;
    for (tables.First(); !tables.Eof(); tables.Next())
        names << tables.FieldByName(QStringLiteral("TABLE_NAME"))->AsString() + ":" +
                     tables.FieldByName(QStringLiteral("TABLE_TYPE"))->AsString();
    EXPECT_EQ(names, QStringList({"CUSTOMER:1", "V_CUSTOMER:2"}));
    tables.Close();
    // The last argument is a LIKE pattern; "V%" keeps only the view.
    tables.SetSchemaInfo(stTables, {}, QStringLiteral("V%"));
    tables.Open();
    EXPECT_EQ(tables.RecordCount(), 1);
    tables.Close();

    TSQLDataSet columns;
    columns.SetSQLConnection(&db_.Connection());
    columns.SetSchemaInfo(stColumns, QStringLiteral("CUSTOMER"), {});
    columns.Open();
    // One row per column of CUSTOMER, 14 in all.
    EXPECT_EQ(columns.RecordCount(), 14);
    ASSERT_TRUE(columns.Locate(QStringLiteral("COLUMN_NAME"), QStringLiteral("NAME"), {}));
    // COLUMN_POSITION counts from 1, and NAME, being NOT NULL, reports nullable 0.
    EXPECT_EQ(columns.FieldByName(QStringLiteral("COLUMN_POSITION"))->AsInteger(), 2);
    EXPECT_EQ(columns.FieldByName(QStringLiteral("COLUMN_TYPENAME"))->AsString(), "VARCHAR(40)");
    EXPECT_EQ(columns.FieldByName(QStringLiteral("COLUMN_DATATYPE"))->AsInteger(), int(ftString));
    EXPECT_EQ(columns.FieldByName(QStringLiteral("COLUMN_LENGTH"))->AsInteger(), 40);
    EXPECT_EQ(columns.FieldByName(QStringLiteral("COLUMN_NULLABLE"))->AsInteger(), 0);
    ASSERT_TRUE(columns.Locate(QStringLiteral("COLUMN_NAME"), QStringLiteral("BALANCE"), {}));
    EXPECT_EQ(columns.FieldByName(QStringLiteral("COLUMN_TYPENAME"))->AsString(), "NUMERIC(14,4)");
    EXPECT_EQ(columns.FieldByName(QStringLiteral("COLUMN_SCALE"))->AsInteger(), 4);
    EXPECT_EQ(columns.FieldByName(QStringLiteral("COLUMN_NULLABLE"))->AsInteger(), 1);

    TSQLDataSet indexes;
    indexes.SetSQLConnection(&db_.Connection());
    indexes.SetSchemaInfo(stIndexes, QStringLiteral("CUSTOMER"), {});
    indexes.Open();
    QStringList rows;
    for (indexes.First(); !indexes.Eof(); indexes.Next())
        rows << QStringList({indexes.FieldByName(QStringLiteral("INDEX_NAME"))->AsString(),
                             indexes.FieldByName(QStringLiteral("COLUMN_NAME"))->AsString(),
                             indexes.FieldByName(QStringLiteral("COLUMN_POSITION"))->AsString(),
                             indexes.FieldByName(QStringLiteral("INDEX_TYPE"))->AsString(),
                             indexes.FieldByName(QStringLiteral("SORT_ORDER"))->AsString(),
                             indexes.FieldByName(QStringLiteral("PKEY_NAME"))->AsString()})
                    .join(",");
    // One row per column of each index, ordered by index name. The two-column index gives
    // positions 1 and 2 with sort order D, and every row names the table's primary key.
    EXPECT_EQ(rows, QStringList({"IX_CUSTOMER_BORN,BORN,1,1,A,PK_CUSTOMER", "IX_CUSTOMER_NAME,NAME,1,2,D,PK_CUSTOMER",
                                 "IX_CUSTOMER_NAME,CODE,2,2,D,PK_CUSTOMER", "PK_CUSTOMER,ID,1,6,A,PK_CUSTOMER"}));

    TSQLDataSet procedures;
    procedures.SetSQLConnection(&db_.Connection());
    procedures.SetSchemaInfo(stProcedures, {}, {});
    procedures.Open();
    ASSERT_EQ(procedures.RecordCount(), 1);
    EXPECT_EQ(procedures.FieldByName(QStringLiteral("PROC_NAME"))->AsString(), "P_COUNT");
    // P_COUNT has one input parameter, X.
    EXPECT_EQ(procedures.FieldByName(QStringLiteral("IN_PARAMS"))->AsInteger(), 1);
}

TEST_F(SqlDataSetTest, SchemaNamesAreBoundNotPasted)
{
    TSQLDataSet columns;
    columns.SetSQLConnection(&db_.Connection());
    // The quotes are part of the name looked up; no table has that name, so no row matches.
    columns.SetSchemaInfo(stColumns, QStringLiteral("X' OR ''='"), {});
    columns.Open();
    EXPECT_EQ(columns.RecordCount(), 0);
}

TEST_F(SqlDataSetTest, SqlTableReadsFieldAndIndexDefinitions)
{
    TSQLTable table;
    table.SetSQLConnection(&db_.Connection());
    table.SetTableName(QStringLiteral("CUSTOMER"));
    // UpdateDefs reads field and index definitions without opening the table.
    table.UpdateDefs();
    TFieldDefs& defs = table.FieldDefs();
    ASSERT_EQ(defs.Count(), 14);
    auto def = [&](const char* name) { return defs.Find(QString::fromLatin1(name)); };
    EXPECT_EQ(def("ID")->DataType, ftInteger);
    EXPECT_TRUE(def("ID")->Required());
    EXPECT_EQ(def("NAME")->Size, 40);
    EXPECT_EQ(def("CODE")->DataType, ftFixedChar);
    EXPECT_EQ(def("BALANCE")->DataType, ftFMTBcd);
    EXPECT_EQ(def("BALANCE")->Size, 4);
    EXPECT_EQ(def("BALANCE")->Precision, 18);
    EXPECT_EQ(def("SMALL")->Precision, 4);
    EXPECT_EQ(def("RATE")->DataType, ftFloat);
    EXPECT_EQ(def("SEEN")->DataType, ftTimeStamp);
    EXPECT_EQ(def("NOTES")->DataType, ftMemo);
    EXPECT_EQ(def("PHOTO")->DataType, ftBlob);
    EXPECT_FALSE(def("NOTES")->Required());

    TIndexDefs& indexes = table.IndexDefs();
    ASSERT_EQ(indexes.Count(), 3);
    const TIndexDef* pk = indexes.Find(QStringLiteral("PK_CUSTOMER"));
    EXPECT_EQ(pk->Fields, "ID");
    EXPECT_EQ(pk->Options, TIndexOptions(ixPrimary | ixUnique));
    const TIndexDef* name = indexes.Find(QStringLiteral("IX_CUSTOMER_NAME"));
    // Index fields are joined with ";" in index order; a descending index sets ixDescending and
    // lists every field in DescFields.
    EXPECT_EQ(name->Fields, "NAME;CODE");
    EXPECT_EQ(name->Options, TIndexOptions(ixUnique | ixDescending));
    EXPECT_EQ(name->DescFields, "NAME;CODE");

    InsertCustomer(1, QStringLiteral("A"));
    table.Open();
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(QStringLiteral("BALANCE"))->DataType(), ftFMTBcd);

    TSQLTable missing;
    missing.SetSQLConnection(&db_.Connection());
    missing.SetTableName(QStringLiteral("NO_TABLE"));
    // A table that does not exist gives empty definitions and raises nothing.
    missing.UpdateDefs();
    EXPECT_EQ(missing.FieldDefs().Count(), 0);
    EXPECT_EQ(missing.IndexDefs().Count(), 0);
}

TEST_F(SqlDataSetTest, SimpleDataSetAppliesInsertsUpdatesAndDeletes)
{
    InsertCustomer(1, QStringLiteral("One"));
    InsertCustomer(2, QStringLiteral("Two"));
    InsertCustomer(3, QStringLiteral("Three"));
    // Every row gets a timestamp with milliseconds, a decimal and a double, so the update and
    // delete below must still find rows holding such values.
    db_.Exec({"UPDATE CUSTOMER SET SEEN = '2024-01-02 03:04:05.678', BALANCE = 10.5, RATE = 0.1"});
    TSimpleDataSet simple;
    simple.SetConnection(&db_.Connection());
    simple.SetCommandText(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY ID"));
    simple.Open();
    EXPECT_EQ(simple.RecordCount(), 3);
    // Once loaded, the client rows are held by the simple dataset and its inner dataset is closed.
    EXPECT_FALSE(simple.DataSet()->Active());

    // Edits row 1, deletes row 2 and appends row 4: three changes in the log.
    simple.Edit();
    simple.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Uno"));
    simple.FieldByName(QStringLiteral("NOTES"))->SetAsString(QStringLiteral("memo"));
    simple.Post();
    simple.Next();
    simple.Delete();
    simple.Append();
    simple.FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    simple.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Four"));
    // FromScaled(12345) is 1.2345, read back below as "1.2345".
    simple.FieldByName(QStringLiteral("BALANCE"))->SetAsCurrency(Currency::FromScaled(12345));
    simple.Post();
    EXPECT_EQ(simple.ChangeCount(), 3);
    // Applying with no errors allowed writes all three changes and empties the log.
    EXPECT_EQ(simple.ApplyUpdates(0), 0);
    EXPECT_EQ(simple.ChangeCount(), 0);
    EXPECT_FALSE(simple.DataSet()->Active());  // the statements need no reading of the rows

    // NOTES is cast to VARCHAR so it reads as text; a NULL note reads as an empty string.
    auto check =
        Query(QStringLiteral("SELECT ID, NAME, CAST(NOTES AS VARCHAR(10)) NOTES, BALANCE FROM CUSTOMER ORDER BY ID"));
    check->Open();
    QStringList rows;
    for (; !check->Eof(); check->Next())
        rows << check->Fields()[0]->AsString() + "|" + check->Fields()[1]->AsString() + "|" +
                    check->Fields()[2]->AsString() + "|" + check->Fields()[3]->AsString();
    EXPECT_EQ(rows, QStringList({"1|Uno|memo|10.5", "3|Three||10.5", "4|Four||1.2345"}));
}

TEST_F(SqlDataSetTest, FailedRecordsReachTheReconcileHandler)
{
    InsertCustomer(1, QStringLiteral("One"));
    InsertCustomer(2, QStringLiteral("Two"));
    TSimpleDataSet simple;
    simple.SetConnection(&db_.Connection());
    simple.SetCommandText(QStringLiteral("SELECT ID, NAME FROM CUSTOMER ORDER BY ID"));
    simple.Open();
    QStringList messages;
    // The handler records each failure's kind and message, then skips the record.
    simple.OnReconcileError = [&](TSimpleDataSet*, const QString& message, TUpdateKind kind) {
        messages << QString::number(kind) + ":" + message;
        return raSkip;
    };
    // Changed by another user in between: the update finds no row.
    simple.Edit();
    simple.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Mine"));
    simple.Post();
    // Row 1 is changed in the database after the local edit was posted, so applying that edit
    // finds no matching row.
    db_.Exec({"UPDATE CUSTOMER SET NAME = 'Theirs' WHERE ID = 1"});
    simple.Append();
    simple.FieldByName(QStringLiteral("ID"))->SetAsInteger(5);
    simple.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Five"));
    simple.Post();
    // The edit fails and is skipped; the insert of 5 is written. The result is the count of failed
    // records.
    EXPECT_EQ(simple.ApplyUpdates(-1), 1);
    ASSERT_EQ(messages.size(), 1);
    // The failed change was the edit of row 1, and its kind is written as 0.
    EXPECT_EQ(messages[0], "0:InternalProvider: Record not found or changed by another user");
    EXPECT_EQ(simple.ChangeCount(), 1);  // the skipped record stays in the log

    // A failure beyond maxErrors writes nothing.
    messages.clear();
    simple.Append();
    simple.FieldByName(QStringLiteral("ID"))->SetAsInteger(6);
    simple.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Six"));
    simple.Post();
    // The skipped edit fails again and zero errors are allowed, so the insert of 6 is not written
    // either; both changes stay in the log.
    EXPECT_EQ(simple.ApplyUpdates(0), 1);
    EXPECT_EQ(simple.ChangeCount(), 2);
    auto count = Query(QStringLiteral("SELECT COUNT(*) FROM CUSTOMER WHERE ID = 6"));
    count->Open();
    EXPECT_EQ(count->Fields()[0]->AsInteger(), 0);

    // Abort rolls back even within maxErrors, after every record was tried.
    messages.clear();
    // Returning raAbort from the handler stops the apply from keeping anything.
    simple.OnReconcileError = [&](TSimpleDataSet*, const QString& message, TUpdateKind) {
        messages << message;
        return raAbort;
    };
    EXPECT_EQ(simple.ApplyUpdates(-1), 1);
    // The query is closed and opened again so it reads the table afresh.
    count->Close();
    count->Open();
    EXPECT_EQ(count->Fields()[0]->AsInteger(), 0);
}

}  // namespace
