/*
 * Checks the metadata layer, first with pure helpers and then against a test database. The pure
 * helpers clean catalogue default text per SQL dialect, place index fields by position and test
 * primary-index options. The fixture then builds tables T and U: a composite primary key,
 * defaults, a descending two-field index, an unnamed primary key and a foreign key. Against these
 * the tests check the columns schema dataset (required flags and defaults), table names,
 * connection changes and cloning, error reporting, index definitions read through two readers, and
 * failure when the database cannot be opened.
 */
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

TEST(VtDbxMetadataTest, CleanDefaultValues)
{
    // Catalogue text as each system stores a column default, and the text expected after cleaning.
    struct Case {
        TSQLType sqlType;
        const char* catalogue;
        const char* expected;
    };
    // Firebird loses the DEFAULT keyword and surrounding blanks, and all blanks give an empty
    // string. MS SQL loses the outer parentheses, as in "((0))" to "0". The convert form becomes
    // the portable CAST, while " (getdate()) " is only trimmed. Oracle is trimmed, and Db2 text is
    // kept as it is.
    const Case cases[] = {
        {TSQLFirebird, "DEFAULT 0", "0"},
        {TSQLFirebird, "  DEFAULT 'x y'  ", "'x y'"},
        {TSQLFirebird, "DEFAULT CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
        {TSQLFirebird, "   ", ""},
        {TSQLMsSQL, "((0))", "0"},
        {TSQLMsSQL, "('abc')", "'abc'"},
        {TSQLMsSQL, "(convert([timestamp],GETDATE(),0))", "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)"},
        {TSQLMsSQL, " (getdate()) ", "(getdate())"},
        {TSQLOracle, " 'x' ", "'x'"},
        {TSQLDb2, "0", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanDefaultValue(QString::fromLatin1(c.catalogue), c.sqlType), QString::fromLatin1(c.expected))
            << c.catalogue;
}

TEST(VtDbxMetadataTest, IndexFieldPositions)
{
    // Fields is a semicolon-separated list that SetIndexFieldPosition pads with empty entries.
    TIndexDef def;
    // 1-based positions arriving out of order land at their places.
    SetIndexFieldPosition(def, QStringLiteral("B"), 2);
    // Position 2 fills the third slot, so two empty entries come before B.
    EXPECT_EQ(def.Fields, QStringLiteral(";;B"));
    SetIndexFieldPosition(def, QStringLiteral("A"), 1);
    EXPECT_EQ(def.Fields, QStringLiteral(";A;B"));
    // Position 0 fills the first slot, which is left empty until then.
    SetIndexFieldPosition(def, QStringLiteral("C"), 0);
    EXPECT_EQ(def.Fields, QStringLiteral("C;A;B"));
    // The options decide: ixPrimary is needed, and unique alone gives false.
    EXPECT_TRUE(IsPrimaryIndexOptions(QStringLiteral("PK"), ixPrimary | ixUnique));
    EXPECT_FALSE(IsPrimaryIndexOptions(QStringLiteral("PK"), ixUnique));
}

}  // namespace

namespace {

// T has a primary key on (ID, NAME), NAME defaults to 'x', QTY defaults to 0, and IX_T_QTY is
// descending over (QTY, CODE). U has an unnamed primary key and a two-field foreign key to T.
// columns_ is set up for T's columns but left closed.
class VtDbxMetadataDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_.Exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20) DEFAULT 'x' NOT NULL, "
                                 "QTY INTEGER DEFAULT 0, CODE CHAR(2), CONSTRAINT PK_T PRIMARY KEY (ID, NAME))"),
                  QStringLiteral("CREATE DESCENDING INDEX IX_T_QTY ON T (QTY, CODE)"),
                  QStringLiteral("CREATE TABLE U (ID INTEGER NOT NULL PRIMARY KEY, T_ID INTEGER, T_NAME "
                                 "VARCHAR(20), "
                                 "FOREIGN KEY (T_ID, T_NAME) REFERENCES T (ID, NAME))")});
        // Opened after the DDL, so the schema reads see all tables.
        db_.Connection().Open();
        columns_.SetDBConnection(&db_.Connection());
        columns_.SetSchemaInfoType(stColumns);
        columns_.SetSchemaInfoObjectName(QStringLiteral("T"));
    }

    test::TestDatabase db_;
    TVtSQLMetadata columns_;
};

TEST_F(VtDbxMetadataDbTest, ColumnNamesFollowTheMetadataVersion)
{
    TVtSQLMetadata unconnected;
    // Both the unconnected dataset and the connected one answer false, so the column names are the
    // 3.0 ones.
    EXPECT_FALSE(unconnected.isMetadataVersion40());
    EXPECT_EQ(unconnected.META_COLUMN_NAME(), QStringLiteral("COLUMN_NAME"));
    EXPECT_EQ(unconnected.META_INDEX_NAME_POSITION(), QStringLiteral("INDEX_NAME;COLUMN_POSITION"));
    EXPECT_EQ(unconnected.META_PROCEDURE_NAME(), QStringLiteral("PROC_NAME"));
    EXPECT_EQ(unconnected.META_SORT_ORDER(), QStringLiteral("SORT_ORDER"));
    EXPECT_FALSE(columns_.isMetadataVersion40());  // this layer reports "3.0"

    unconnected.SetName(QStringLiteral("tbCampiTabella"));
    EXPECT_EQ(unconnected.Name(), QStringLiteral("tbCampiTabella"));
}

TEST_F(VtDbxMetadataDbTest, ReadsColumnsRequiredFlagsAndDefaults)
{
    columns_.Open();
    // T has four columns, and the first row is ID, the first column declared.
    EXPECT_EQ(columns_.RecordCount(), 4);
    EXPECT_EQ(columns_.FieldByName(columns_.META_COLUMN_NAME())->AsString(), QStringLiteral("ID"));
    EXPECT_TRUE(columns_.ReadOnly());

    TFieldDefs defs(nullptr);
    defs.Add(QStringLiteral("NAME"), ftString, 20);
    defs.Add(QStringLiteral("QTY"), ftInteger, 0, true);
    // The flags are replaced, not merged: NAME becomes required (NOT NULL in T) though added
    // optional, and QTY loses the flag it was added with.
    columns_.UpdateFieldDefsRequired(defs);
    EXPECT_TRUE(defs[0]->Required());
    EXPECT_FALSE(defs[1]->Required());

    TStringList defaults;
    columns_.UpdateDefaultValues(TSQLFirebird, defaults);
    // One line per column of T, in order ID, NAME, QTY, CODE, with the DEFAULT keyword removed.
    EXPECT_EQ(defaults.ToStringList(), (QStringList{{}, QStringLiteral("'x'"), QStringLiteral("0"), {}}));
    // A name holding quotes matches no table, and the list is replaced rather than appended to, so
    // it ends empty.
    columns_.SetSchemaInfoObjectName(QStringLiteral("T' OR '1'='1"));
    columns_.UpdateDefaultValues(TSQLFirebird, defaults);
    EXPECT_EQ(defaults.Count(), 0);
    columns_.SetSchemaInfoObjectName(QStringLiteral("T"));
    // Systems without a catalogue query give one empty line per column.
    for (TSQLType sqlType : {TSQLDb2, TSQLNexusDB}) {
        columns_.UpdateDefaultValues(sqlType, defaults);
        // Four lines because T has four columns, whatever the system.
        EXPECT_EQ(defaults.ToStringList(), QStringList(4, QString()));
    }

    // Another table reopens the open dataset.
    columns_.SetSchemaInfoObjectName(QStringLiteral("U"));
    // Setting the name keeps the dataset open and reads again: U has three columns.
    EXPECT_TRUE(columns_.Active());
    EXPECT_EQ(columns_.RecordCount(), 3);
}

// The structure window and the SQL console read the table names through META_TABLE_NAME (this
// layer reports metadata version 3.0); a schema name set on the open dataset reads it again.
TEST_F(VtDbxMetadataDbTest, TableNamesAndSchemaChangesOfAnOpenDataSet)
{
    TVtSQLMetadata tables;
    tables.SetDBConnection(&db_.Connection());
    tables.SetSchemaInfoType(stTables);
    // Names are trimmed and sorted so the result does not depend on padding or row order.
    const auto names = [&] {
        QStringList result;
        for (tables.First(); !tables.Eof(); tables.Next())
            result << tables.FieldByName(tables.META_TABLE_NAME())->AsString().trimmed();
        result.sort();
        return result;
    };
    tables.Open();
    EXPECT_EQ(tables.META_TABLE_NAME(), QStringLiteral("TABLE_NAME"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("T"), QStringLiteral("U")}));

    db_.Exec({QStringLiteral("CREATE TABLE V (ID INTEGER)")});
    // Setting a schema name on the open dataset reads again, so V, made after Open, is listed.
    tables.SetSchemaName(QStringLiteral("SYSDBA"));
    EXPECT_TRUE(tables.Active());
    EXPECT_EQ(tables.SchemaName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("V")}));
}

TEST_F(VtDbxMetadataDbTest, ConnectionChangesAndClones)
{
    columns_.Open();
    // The connection cannot change while the dataset is open.
    EXPECT_EQ(test::ErrorOf([&] { columns_.SetDBConnection(nullptr); }),
              QStringLiteral("EDatabaseError: Cannot perform this operation on an open dataset"));
    TClientDataSet other;
    TVtSQLMetadata clone;
    // Cloning needs a TVtSQLMetadata source; a plain client dataset is refused.
    EXPECT_EQ(test::ErrorOf([&] { clone.CloneCursor(&other, false); }),
              QStringLiteral("EDatabaseError: CloneConnection invalid: distinct ClientDataSet descendents"));
    // The clone takes the source's connection and its four rows.
    clone.CloneCursor(&columns_, false);
    EXPECT_EQ(clone.DBConnection(), &db_.Connection());
    EXPECT_EQ(clone.RecordCount(), 4);

    // A name makes an own connection that reads its parameters from the connection file.
    TVtSQLMetadata named;
    named.SetConnectionName(QStringLiteral("Sample"));
    EXPECT_EQ(named.ConnectionName(), QStringLiteral("Sample"));
    ASSERT_NE(named.DBConnection(), nullptr);
    EXPECT_TRUE(named.DBConnection()->LoadParamsOnConnect());
    // Assigning a connection drops the connection name and its own connection.
    named.SetDBConnection(&db_.Connection());
    EXPECT_EQ(named.ConnectionName(), QString());
    EXPECT_EQ(named.DBConnection(), &db_.Connection());
}

TEST_F(VtDbxMetadataDbTest, RequiredFlagFailuresAreReported)
{
    // Rows of the tables schema have no column name: each row fails, and all are reported.
    columns_.SetSchemaInfoType(stTables);
    columns_.SetSchemaInfoObjectName({});
    TFieldDefs defs(nullptr);
    defs.Add(QStringLiteral("ID"), ftInteger);
    const QString error = test::ErrorOf([&] { columns_.UpdateFieldDefsRequired(defs); });
    EXPECT_EQ(error.count(QStringLiteral("COLUMN_NAME")), 2) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QStringLiteral("EDatabaseError: "))) << error.toStdString();
}

TEST_F(VtDbxMetadataDbTest, IndexDefinitions)
{
    TSQLConnection& connection = db_.Connection();
    TIndexDefs defs;
    SqlGetIndexDefs(&connection, {}, QStringLiteral("T"), true, defs);
    // Two indexes: IX_T_QTY before PK_T. The index on QTY alone carries ixDescending.
    ASSERT_EQ(defs.Count(), 2);
    EXPECT_EQ(defs[0]->Name, QStringLiteral("IX_T_QTY"));
    EXPECT_EQ(defs[0]->Fields, QStringLiteral("QTY;CODE"));
    EXPECT_EQ(defs[0]->Options, TIndexOptions(ixDescending));
    EXPECT_EQ(defs[1]->Name, QStringLiteral("PK_T"));
    EXPECT_EQ(defs[1]->Fields, QStringLiteral("ID;NAME"));
    EXPECT_EQ(defs[1]->Options, ixPrimary | ixUnique);

    // Indexes named by the system (an unnamed primary key, a foreign key) are never listed.
    SqlGetIndexDefs(&connection, {}, QStringLiteral("U"), true, defs);
    // U's only indexes carry system names, so reading all of them gives none.
    EXPECT_EQ(defs.Count(), 0);

    // The reader of the InterBase system tables: no case-insensitive flag, descending fields,
    // the system's primary index recognised by its name.
    connection.Params().SetValues(QStringLiteral("LibraryName"), QStringLiteral("DBEXPINT.DLL"));
    SqlGetIndexDefs(&connection, {}, QStringLiteral("T"), true, defs);
    ASSERT_EQ(defs.Count(), 2);
    EXPECT_EQ(defs[0]->Name, QStringLiteral("IX_T_QTY"));
    EXPECT_EQ(defs[0]->Fields, QStringLiteral("QTY;CODE"));
    EXPECT_EQ(defs[0]->DescFields, QStringLiteral("QTY;CODE"));
    EXPECT_EQ(defs[1]->Fields, QStringLiteral("ID;NAME"));
    EXPECT_EQ(defs[1]->Options, ixPrimary | ixUnique);
    // A name is pasted into the catalogue query as a literal, never as SQL.
    SqlGetIndexDefs(&connection, {}, QStringLiteral("T' OR '1'='1"), true, defs);
    EXPECT_EQ(defs.Count(), 0);
    // With false the primary index is read even under a system name, as RDB$PRIMARY...
    SqlGetIndexDefs(&connection, {}, QStringLiteral("U"), false, defs);
    ASSERT_EQ(defs.Count(), 1);
    EXPECT_TRUE(defs[0]->Name.startsWith(QStringLiteral("RDB$PRIMARY")));
    EXPECT_EQ(defs[0]->Fields, QStringLiteral("ID"));
}

TEST_F(VtDbxMetadataDbTest, SchemaDataSetsThatCannotOpen)
{
    // Points at a file that does not exist, so no schema dataset can open.
    TSQLConnection nowhere;
    nowhere.SetDriverName(QStringLiteral("Interbase"));
    nowhere.Params().SetValues(QStringLiteral("Database"), db_.Folder().File(QStringLiteral("missing.fdb")));
    QString failure;
    // OpenSchemaDataSet returns nullptr and leaves the reason in failure rather than raising.
    EXPECT_EQ(OpenSchemaDataSet(&nowhere, stIndexes, QStringLiteral("T"), {}, {}, {}, &failure), nullptr);
    EXPECT_FALSE(failure.isEmpty());
    TIndexDefs defs;
    // SqlGetIndexDefs raises instead, with a "DataSet: " prefix.
    const QString error = test::ErrorOf([&] { SqlGetIndexDefs(&nowhere, {}, QStringLiteral("T"), true, defs); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("TDBXError: DataSet: "))) << error.toStdString();
    try {
        // A null dataset always raises TDBXError here, with error code 11 and the message
        // "DataSet".
        DbxErrorIfNil(nullptr);
        ADD_FAILURE();
    } catch (const TDBXError& e) {
        EXPECT_EQ(e.ErrorCode(), 11);
        EXPECT_EQ(e.Message(), QStringLiteral("DataSet"));
    }
}

}  // namespace
