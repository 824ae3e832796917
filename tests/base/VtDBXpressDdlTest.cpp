/*
 * Tests the SQL text builders: the DDL and data statements written for each database system, the
 * filling of numbered statement texts, each system's savepoint texts, and running the builders
 * against a live test database. The first fixture holds one connection per driver that is never
 * opened, so each builder is called with execution off and its returned text is compared with an
 * expected array indexed by the system's integer value. The second fixture opens a real
 * connection, creates table T and calls the builders with execution on. These tests check that
 * errors name the statement, that a caller's transaction stays open, and that the created keys,
 * defaults, triggers and views work. The savepoint and fill tests need no connection.
 */
#include "StringList.h"
#include "TestUtils.h"
#include "VtDBXpress.h"
#include "VtDbLib.h"
#include "VtMultiLanguage.h"
#include "VtSqlTexts.h"
#include "dbx/SqlDataSet.h"

#include "VtTestConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvix;

namespace {

// Connections that are never opened: building without execution needs only the driver name.
class VtDBXpressDdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order must follow the integer values of TSQLType: On and every expected[] array
        // index by static_cast<int>(sqlType), so NexusDB is 0, Firebird 1, MsSQL 2, Oracle 3 and
        // Db2 4.
        const char* drivers[] = {"NexusDB1", "Interbase", "MSSQL", "DevartOracle", "DB2"};
        for (const char* driver : drivers) {
            // The fixture owns each connection, and it is destroyed with the fixture after every
            // test.
            connections_.push_back(std::make_unique<TVtSQLConnection>());
            // Only the driver name is set; the builders choose their dialect from it, and no
            // database parameters are needed because nothing is executed.
            connections_.back()->SetDriverName(QString::fromLatin1(driver));
        }
    }

    // Uses at(), so an enum value past the five drivers throws std::out_of_range instead of
    // reading past the vector.
    TVtSQLConnection* On(TSQLType sqlType) { return connections_.at(static_cast<int>(sqlType)).get(); }

    // Built from the language getter, the setter and mlEnglish; UnknownDriverRaises compares an
    // English message text.
    test::Override<TAppLanguage> language_{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
    std::vector<std::unique_ptr<TVtSQLConnection>> connections_;
};

// Listed in index order, so a loop over kSystems walks connections_ and each expected[] array in
// step.
constexpr TSQLType kSystems[] = {TSQLNexusDB, TSQLFirebird, TSQLMsSQL, TSQLOracle, TSQLDb2};

// Builds the expected CREATE TABLE text for table T: the header, the items joined by comma and
// CRLF, a closing parenthesis and then tail. For example, {"A","B"} gives "CREATE
// TABLE\r\nT(\r\nA,\r\nB\r\n)".
QString Create(const QStringList& items, const QString& tail = {})
{
    return QStringLiteral("CREATE TABLE\r\nT(\r\n") + items.join(QStringLiteral(",\r\n")) + QStringLiteral("\r\n)") +
           tail;
}

TEST_F(VtDBXpressDdlTest, CreateTable)
{
    // The fourth argument marks a field required; ID and NAME get it and are the only columns that
    // are NOT NULL on every system.
    TFieldDefs defs(nullptr);
    defs.Add(QStringLiteral("ID"), ftAutoInc, 0, true);
    defs.Add(QStringLiteral("NAME"), ftString, 40, true);
    defs.Add(QStringLiteral("NOTE"), ftMemo);
    defs.Add(QStringLiteral("AMOUNT"), ftCurrency);
    defs.Add(QStringLiteral("FLAG"), ftInteger);
    TStringList defaults;
    // Defaults line up with defs by position: ID none, NAME 'x', NOTE none, AMOUNT 0, FLAG "=1".
    // No expected text gives FLAG a default, so a value that starts with '=' is not written as a
    // column default.
    defaults.AddStrings(QStringList{{}, QStringLiteral("'x'"), {}, QStringLiteral("0"), QStringLiteral("=1")});
    // NexusDB and SQL Server write no defaults. Firebird puts DEFAULT before NOT NULL, and DB2
    // puts WITH DEFAULT after it. SQL Server adds IDENTITY and an explicit NULL on optional
    // columns. Oracle uses its own type names plus a TABLESPACE tail, and DB2 adds an IN tail. The
    // doubled spaces come from the builders' own fragments.
    const QString expected[] = {
        Create({"ID INTEGER NOT NULL ", "NAME VARCHAR(40) NOT NULL ", "NOTE TEXT", "AMOUNT MONEY", "FLAG INTEGER"}),
        Create({"ID INTEGER NOT NULL ", "NAME VARCHAR(40) DEFAULT 'x'  NOT NULL ", "NOTE BLOB SUB_TYPE 1",
                "AMOUNT NUMERIC(14,4) DEFAULT 0 ", "FLAG INTEGER"}),
        Create({"ID INTEGER IDENTITY NOT NULL ", "NAME VARCHAR(40) NOT NULL ", "NOTE TEXT NULL ", "AMOUNT MONEY NULL ",
                "FLAG INTEGER NULL "}),
        Create({"ID number(10) NOT NULL ", "NAME varchar2(40) DEFAULT 'x'  NOT NULL ", "NOTE clob",
                "AMOUNT number(14,4) DEFAULT 0 ", "FLAG number(10)"},
               QStringLiteral(" TABLESPACE DATA")),
        Create({"ID INTEGER NOT NULL ", "NAME VARCHAR(40) NOT NULL  WITH DEFAULT 'x' ", "NOTE CLOB( 1000K )",
                "AMOUNT DECIMAL(14,4) WITH DEFAULT 0 ", "FLAG INTEGER"},
               QStringLiteral(" IN  DATA")),
    };
    // The tablespace "DATA" is the third argument. The fifth argument, false, keeps the
    // constraints, and the last false only builds the text.
    for (TSQLType sqlType : kSystems)
        EXPECT_EQ(
            SqlCreateTable(On(sqlType), QStringLiteral("T"), QStringLiteral("DATA"), defs, false, &defaults, false),
            expected[static_cast<int>(sqlType)])
            << SQLTypeToStr(sqlType).toStdString();

    // Without constraints only the identity column of the SQL Server stays NOT NULL.
    EXPECT_EQ(
        SqlCreateTable(On(TSQLFirebird), QStringLiteral("T"), {}, defs, true, &defaults, false),
        Create({"ID INTEGER", "NAME VARCHAR(40)", "NOTE BLOB SUB_TYPE 1", "AMOUNT NUMERIC(14,4)", "FLAG INTEGER"}));
    // A null default list is accepted, and the output is the same as the constrained MSSQL text
    // above.
    EXPECT_EQ(SqlCreateTable(On(TSQLMsSQL), QStringLiteral("T"), {}, defs, true, nullptr, false),
              Create({"ID INTEGER IDENTITY NOT NULL ", "NAME VARCHAR(40) NULL ", "NOTE TEXT NULL ",
                      "AMOUNT MONEY NULL ", "FLAG INTEGER NULL "}));
    // A short default list gives no default to the fields past its end.
    defaults.Delete(4);
    // Index 4 is deleted before index 3 so that index 3 still holds AMOUNT's "0"; the other order
    // would shift "=1" into slot 3 and leave AMOUNT's default in place.
    defaults.Delete(3);
    // With three entries left, AMOUNT (position 3) and FLAG (position 4) fall past the end and get
    // no DEFAULT.
    EXPECT_TRUE(SqlCreateTable(On(TSQLFirebird), QStringLiteral("T"), {}, defs, false, &defaults, false)
                    .endsWith(QStringLiteral("AMOUNT NUMERIC(14,4),\r\nFLAG INTEGER\r\n)")));
}

TEST_F(VtDBXpressDdlTest, CopyTableData)
{
    // The source has three columns; dest narrows NAME (60 to 40), widens CODE (10 to 20) and adds
    // NOTE, QTY and KIND, which the source lacks.
    TFieldDefs source(nullptr);
    source.Add(QStringLiteral("ID"), ftInteger);
    source.Add(QStringLiteral("NAME"), ftString, 60);
    source.Add(QStringLiteral("CODE"), ftString, 10);
    TFieldDefs dest(nullptr);
    dest.Add(QStringLiteral("ID"), ftInteger);
    dest.Add(QStringLiteral("NAME"), ftString, 40);
    dest.Add(QStringLiteral("CODE"), ftString, 20);
    dest.Add(QStringLiteral("NOTE"), ftMemo);
    dest.Add(QStringLiteral("QTY"), ftInteger);
    dest.Add(QStringLiteral("KIND"), ftString, 1);
    TStringList expressions;
    // Expressions line up with dest by position; only KIND gets one, and its leading '=' is
    // dropped, so 'N' is selected.
    expressions.AddStrings(QStringList{{}, {}, {}, {}, {}, QStringLiteral("='N'")});
    // Traced for Firebird: NAME shrinks and is cast to VARCHAR(40); CODE grows and is copied as it
    // is; NOTE, a memo missing from the source, gets a bare NULL; QTY gets CAST (NULL AS INTEGER);
    // KIND gets the expression 'N'.
    EXPECT_EQ(SqlCopyTableData(On(TSQLFirebird), QStringLiteral("APP_T"), QStringLiteral("T"), source, dest,
                               &expressions, false),
              QStringLiteral("INSERT INTO T\r\n(ID,\r\nNAME,\r\nCODE,\r\nNOTE,\r\nQTY,\r\nKIND)\r\n SELECT \r\n"
                             "ID,\r\nCAST(NAME AS VARCHAR(40)),\r\nCODE,\r\nNULL,\r\nCAST (NULL AS "
                             "INTEGER),\r\n'N'\r\n"
                             " FROM APP_T"));
    // With no expression list, KIND on Oracle also gets a typed NULL, using Oracle's type names.
    EXPECT_TRUE(
        SqlCopyTableData(On(TSQLOracle), QStringLiteral("APP_T"), QStringLiteral("T"), source, dest, nullptr, false)
            .endsWith(QStringLiteral("CAST (NULL AS number(10)),\r\nCAST (NULL AS varchar2(1))\r\n FROM APP_T")));
}

TEST_F(VtDBXpressDdlTest, IndexesAndTables)
{
    TIndexDefs indexes;
    // Field lists separated by ';' come out comma-separated, and a primary index is written as an
    // ALTER TABLE constraint rather than CREATE INDEX.
    const TIndexDef& primary = *indexes.Add(QStringLiteral("PK_T"), QStringLiteral("CLASS;ID"), ixPrimary | ixUnique);
    const TIndexDef& unique =
        *indexes.Add(QStringLiteral("IX_T1"), QStringLiteral("NAME;CODE"), ixUnique | ixDescending);
    // Empty options give a plain CREATE INDEX with no UNIQUE or DESC.
    const TIndexDef& plain = *indexes.Add(QStringLiteral("IX_T2"), QStringLiteral("CODE"), {});
    for (TSQLType sqlType : kSystems) {
        TVtSQLConnection* connection = On(sqlType);
        EXPECT_EQ(SqlCreateIndex(connection, QStringLiteral("T"), primary, false),
                  QStringLiteral("ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (CLASS,ID)"));
        EXPECT_EQ(SqlCreateIndex(connection, QStringLiteral("T"), unique, false),
                  QStringLiteral("CREATE UNIQUE DESC INDEX IX_T1 ON T(NAME,CODE)"));
        EXPECT_EQ(SqlCreateIndex(connection, QStringLiteral("T"), plain, false),
                  QStringLiteral("CREATE INDEX IX_T2 ON T(CODE)"));
        EXPECT_EQ(SqlDropIndex(connection, QStringLiteral("T"), primary, false),
                  QStringLiteral("ALTER TABLE T DROP CONSTRAINT PK_T"));
        // Only SQL Server qualifies the index with its table when dropping.
        EXPECT_EQ(SqlDropIndex(connection, QStringLiteral("T"), plain, false),
                  sqlType == TSQLMsSQL ? QStringLiteral("DROP INDEX T.IX_T2") : QStringLiteral("DROP INDEX IX_T2"));
        EXPECT_EQ(SqlDropTable(connection, QStringLiteral("T"), false), QStringLiteral("DROP TABLE T"));
        EXPECT_EQ(SqlDeleteAll(connection, QStringLiteral("T"), false), QStringLiteral("DELETE FROM T"));
        EXPECT_EQ(SqlDropTrigger(connection, QStringLiteral("TR"), false), QStringLiteral("DROP TRIGGER TR"));
        EXPECT_EQ(SqlDropProcedure(connection, QStringLiteral("SP"), false), QStringLiteral("DROP PROCEDURE SP"));
        EXPECT_EQ(SqlDropView(connection, QStringLiteral("V"), false), QStringLiteral("DROP VIEW V"));
        // The view and script builders pass their text through unchanged.
        EXPECT_EQ(SqlCreateView(connection, QStringLiteral("CREATE VIEW V AS SELECT 1"), false),
                  QStringLiteral("CREATE VIEW V AS SELECT 1"));
        EXPECT_EQ(SqlExecScript(connection, QStringLiteral("X"), false), QStringLiteral("X"));
        // The header and the body are joined with CRLF.
        EXPECT_EQ(SqlCreateProcedure(connection, QStringLiteral("SP"), QStringLiteral("AS BEGIN END"), false),
                  QStringLiteral("CREATE PROCEDURE SP\r\nAS BEGIN END"));
        // This text is the same for every system, and the " ON " argument is inserted with its
        // spaces as given.
        EXPECT_EQ(SqlSwitchIdentityInsert(connection, QStringLiteral(" ON "), QStringLiteral("T"), false),
                  QStringLiteral("SET IDENTITY_INSERT T ON "));
    }
}

// Each system writes its own trigger heading before the body it is given.
TEST_F(VtDBXpressDdlTest, TriggerHeadings)
{
    // Firebird and NexusDB write CREATE OR ALTER ... FOR table, and SQL Server writes ON table,
    // each before the whole body. Oracle and DB2 place ON table after the body's first line, the
    // event. Only that first line break becomes CRLF, and later LF breaks stay as given.
    const struct {
        TSQLType sqlType;
        QString body;
        QString statement;
    } cases[] = {
        {TSQLFirebird, QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 AS BEGIN END"),
         QStringLiteral("CREATE OR ALTER TRIGGER TR\r\nFOR T\r\nACTIVE BEFORE INSERT POSITION 0 AS BEGIN END")},
        {TSQLNexusDB, QStringLiteral("AS BEGIN END"),
         QStringLiteral("CREATE OR ALTER TRIGGER TR\r\nFOR T\r\nAS BEGIN END")},
        {TSQLMsSQL, QStringLiteral("AFTER INSERT AS SET NOCOUNT ON"),
         QStringLiteral("CREATE TRIGGER TR\r\nON T\r\nAFTER INSERT AS SET NOCOUNT ON")},
        {TSQLOracle, QStringLiteral("BEFORE INSERT OR UPDATE\nFOR EACH ROW\nBEGIN\n  NULL;\nEND;"),
         QStringLiteral("CREATE OR REPLACE TRIGGER TR\r\nBEFORE INSERT OR UPDATE\r\nON T\r\nFOR EACH ROW\nBEGIN\n  "
                        "NULL;\nEND;")},
        {TSQLDb2, QStringLiteral("NO CASCADE BEFORE INSERT\r\nREFERENCING NEW AS N\r\nFOR EACH ROW SET N.ID = 1"),
         QStringLiteral("CREATE TRIGGER TR\r\nNO CASCADE BEFORE INSERT\r\nON T\r\nREFERENCING NEW AS N\r\nFOR EACH "
                        "ROW SET N.ID = 1")},
        // A body of one line is all event.
        {TSQLDb2, QStringLiteral("AFTER DELETE"), QStringLiteral("CREATE TRIGGER TR\r\nAFTER DELETE\r\nON T\r\n")},
    };
    // The failure message streams the enum's integer, which is enough because two cases share
    // TSQLDb2.
    for (const auto& c : cases)
        EXPECT_EQ(SqlCreateTrigger(On(c.sqlType), QStringLiteral("TR"), QStringLiteral("T"), c.body, false),
                  c.statement)
            << static_cast<int>(c.sqlType);
}

// The statement texts name their values by number: a value goes where its number stands, once,
// and is not read again for numbers of its own.
TEST(SqlTextsTest, FillPutsEachValueWhereItsNumberStands)
{
    // Beyond the rule above: a number with no value, such as %3 with two values, fills in empty; a
    // '%' not followed by a digit stays as it is; values no number asks for are ignored; and a
    // null text gives a null QString.
    const struct {
        const char* text;
        QStringList values;
        QString filled;
    } cases[] = {
        {"ALTER TABLE %1 DROP %2", {QStringLiteral("T"), QStringLiteral("C")}, QStringLiteral("ALTER TABLE T DROP C")},
        {"DROP INDEX %2.%1", {QStringLiteral("I"), QStringLiteral("T")}, QStringLiteral("DROP INDEX T.I")},
        {"ADD %2 %3 ", {QStringLiteral("T"), QStringLiteral("C")}, QStringLiteral("ADD C  ")},
        {"%1 %2", {QStringLiteral("%2"), QStringLiteral("x")}, QStringLiteral("%2 x")},
        {"100% %1%", {QStringLiteral("x")}, QStringLiteral("100% x%")},
        {nullptr, {QStringLiteral("x")}, QString()},
    };
    // A null text is printed as "null" so that the failure message never streams a null char
    // pointer.
    for (const auto& c : cases)
        EXPECT_EQ(FillSqlText(c.text, c.values), c.filled) << (c.text ? c.text : "null");
}

// Each system's own savepoint statements: set, gone back to and let go of (none where the
// transaction's end lets go of it; none at all where the system has no savepoints).
TEST(SqlTextsTest, EachSystemWritesItsOwnSavepoint)
{
    const struct {
        TSQLType type;
        QString set, rollbackTo, release;
    } cases[] = {
        {TSQLFirebird, "SAVEPOINT S", "ROLLBACK TO SAVEPOINT S", "RELEASE SAVEPOINT S"},
        {TSQLMsSQL, "SAVE TRANSACTION S", "ROLLBACK TRANSACTION S", ""},
        {TSQLOracle, "SAVEPOINT S", "ROLLBACK TO SAVEPOINT S", ""},
        {TSQLDb2, "SAVEPOINT S ON ROLLBACK RETAIN CURSORS", "ROLLBACK TO SAVEPOINT S", "RELEASE SAVEPOINT S"},
        {TSQLNexusDB, "", "", ""},
    };
    for (const auto& c : cases) {
        // SqlTexts returns the system's fixed set of statement texts, filled here with the one
        // value S for %1.
        const TSqlTexts& texts = SqlTexts(c.type);
        const QStringList name = {QStringLiteral("S")};
        // QString equality treats null and empty alike, so the "" expected for a system without a
        // statement passes whether FillSqlText returns null or empty.
        EXPECT_EQ(FillSqlText(texts.SetSavepoint, name), c.set) << c.type;
        EXPECT_EQ(FillSqlText(texts.RollbackToSavepoint, name), c.rollbackTo) << c.type;
        EXPECT_EQ(FillSqlText(texts.ReleaseSavepoint, name), c.release) << c.type;
    }
}

TEST_F(VtDBXpressDdlTest, ForeignKeys)
{
    // The name is longer than the Firebird (31), Oracle (32) and DB2 (18) limits, so each of those
    // systems cuts it to its own length.
    const QString name = QStringLiteral("FK_DETAIL_TABLE_TO_MASTER_TABLE_1234");  // 36 characters
    // The %1 in head receives each system's possibly shortened name.
    const QString head = QStringLiteral(
        "ALTER TABLE DETAIL\r\nADD CONSTRAINT %1\r\nFOREIGN KEY (MCLASS,MID)\r\n"
        "REFERENCES MASTER (CLASS,ID)\r\n");
    // "C" asks for update cascade and "R" for delete restrict. NexusDB writes RESTRICT, while
    // Firebird and SQL Server write NO ACTION for the delete. Oracle writes no action clauses at
    // all, and DB2 writes NO ACTION for both.
    const QString expected[] = {
        head.arg(name) + QStringLiteral("ON UPDATE CASCADE\r\nON DELETE RESTRICT\r\n"),
        head.arg(name.left(31)) + QStringLiteral("ON UPDATE CASCADE\r\nON DELETE NO ACTION\r\n"),
        head.arg(name) + QStringLiteral("ON UPDATE CASCADE\r\nON DELETE NO ACTION\r\n"),
        head.arg(name.left(32)),
        head.arg(name.left(18)) + QStringLiteral("ON UPDATE NO ACTION\r\nON DELETE NO ACTION\r\n"),
    };
    for (TSQLType sqlType : kSystems) {
        EXPECT_EQ(SqlAddForeignKey(On(sqlType), QStringLiteral("MASTER"), QStringLiteral("DETAIL"),
                                   QStringLiteral("CLASS;ID"), QStringLiteral("MCLASS;MID"), name, QStringLiteral("C"),
                                   QStringLiteral("R"), true, false),
                  expected[static_cast<int>(sqlType)])
            << SQLTypeToStr(sqlType).toStdString();
    }
    // DB2 cascades deletes but not updates; only Microsoft SQL Server can skip checking the rows.
    const auto unchecked = [this](TSQLType sqlType) {
        // Both rules are "C", and the ninth argument, false, asks for a key whose existing rows
        // are not checked.
        return SqlAddForeignKey(On(sqlType), QStringLiteral("M"), QStringLiteral("D"), QStringLiteral("ID"),
                                QStringLiteral("MID"), QStringLiteral("FK"), QStringLiteral("C"), QStringLiteral("C"),
                                false, false);
    };
    EXPECT_EQ(unchecked(TSQLDb2), QStringLiteral("ALTER TABLE D\r\nADD CONSTRAINT FK\r\nFOREIGN KEY "
                                                 "(MID)\r\nREFERENCES M (ID)\r\n"
                                                 "ON UPDATE NO ACTION\r\nON DELETE CASCADE\r\n"));
    // On SQL Server the unchecked key becomes WITH NOCHECK right after the table name.
    EXPECT_EQ(unchecked(TSQLMsSQL), QStringLiteral("ALTER TABLE D WITH NOCHECK\r\nADD CONSTRAINT FK\r\nFOREIGN KEY "
                                                   "(MID)\r\nREFERENCES M (ID)\r\n"
                                                   "ON UPDATE CASCADE\r\nON DELETE CASCADE\r\n"));
    for (TSQLType sqlType : {TSQLNexusDB, TSQLFirebird, TSQLOracle})
        EXPECT_FALSE(unchecked(sqlType).contains(QStringLiteral("NOCHECK"))) << SQLTypeToStr(sqlType).toStdString();
    // The drop cuts the name to the same 32 characters as the add, so passing the full name
    // reaches the key that was created.
    EXPECT_EQ(SqlDropForeignKey(On(TSQLOracle), QStringLiteral("M"), QStringLiteral("D"), name, false),
              QStringLiteral("ALTER TABLE D\r\nDROP CONSTRAINT ") + name.left(32));
}

TEST_F(VtDBXpressDdlTest, ColumnDefaults)
{
    // SQL Server keeps a default as a named constraint DF_<table>_<column>; Oracle uses MODIFY,
    // and its drop sets DEFAULT NULL.
    const QString set[] = {
        QStringLiteral("ALTER TABLE T\r\nALTER COLUMN NAME\r\nSET DEFAULT 'x'\r\n"),
        QStringLiteral("ALTER TABLE T\r\nALTER COLUMN NAME\r\nSET DEFAULT 'x'\r\n"),
        QStringLiteral("ALTER TABLE T\r\nADD CONSTRAINT DF_T_NAME\r\nDEFAULT 'x' FOR NAME\r\n"),
        QStringLiteral("ALTER TABLE T\r\nMODIFY NAME\r\nDEFAULT 'x'\r\n"),
        QStringLiteral("ALTER TABLE T\r\nALTER COLUMN NAME\r\nSET DEFAULT 'x'\r\n"),
    };
    const QString drop[] = {
        QStringLiteral("ALTER TABLE T\r\nALTER COLUMN NAME\r\nDROP DEFAULT"),
        QStringLiteral("ALTER TABLE T\r\nALTER COLUMN NAME\r\nDROP DEFAULT"),
        QStringLiteral("ALTER TABLE T\r\nDROP CONSTRAINT DF_T_NAME"),
        QStringLiteral("ALTER TABLE T\r\nMODIFY NAME\r\nDEFAULT NULL"),
        QStringLiteral("ALTER TABLE T\r\nALTER COLUMN NAME\r\nDROP DEFAULT"),
    };
    for (TSQLType sqlType : kSystems) {
        const int i = static_cast<int>(sqlType);
        EXPECT_EQ(SqlSetDefaultValue(On(sqlType), QStringLiteral("NAME"), QStringLiteral("T"), QStringLiteral("'x'"),
                                     ftString, {}, false),
                  set[i]);
        // An empty constraint name makes SQL Server derive DF_T_NAME, the same name the set call
        // used.
        EXPECT_EQ(SqlDropDefaultValue(On(sqlType), QStringLiteral("NAME"), QStringLiteral("T"), {}, false), drop[i]);
        // An empty default value gives an empty text even with execution asked for, and on these
        // unopened connections it raises nothing.
        EXPECT_EQ(SqlSetDefaultValue(On(sqlType), QStringLiteral("NAME"), QStringLiteral("T"), {}, ftString, {}, true),
                  QString());
    }
    // A given constraint name is used in place of the derived one.
    EXPECT_EQ(
        SqlDropDefaultValue(On(TSQLMsSQL), QStringLiteral("NAME"), QStringLiteral("T"), QStringLiteral("DF_X"), false),
        QStringLiteral("ALTER TABLE T\r\nDROP CONSTRAINT DF_X"));
}

TEST_F(VtDBXpressDdlTest, UnknownDriverRaises)
{
    TVtSQLConnection odbc;
    odbc.SetDriverName(QStringLiteral("ODBC"));
    // ErrorOf's text is the exception class, a colon and the message, as the expected strings here
    // show.
    EXPECT_EQ(test::ErrorOf([&] { SqlDropTable(&odbc, QStringLiteral("T"), false); }),
              QStringLiteral("EDatabaseError: Driver \"ODBC\" not supported"));
    const QString t = QStringLiteral("T");
    // Each builder is wrapped so that one loop can check that it raises; the TFieldDefs
    // temporaries live until their call ends.
    const std::function<void()> builders[] = {
        [&] { SqlCreateView(&odbc, QStringLiteral("X"), false); },
        [&] { SqlCreateTrigger(&odbc, t, t, t, false); },
        [&] { SqlSetDefaultValue(&odbc, t, t, {}, ftString, {}, false); },
        [&] { SqlExecScript(&odbc, t, false); },
        [&] { SqlCopyTableData(&odbc, t, t, TFieldDefs(nullptr), TFieldDefs(nullptr), nullptr, false); },
    };
    for (const auto& build : builders)
        EXPECT_THROW(build(), EDatabaseError);
}

}  // namespace

namespace {

// Runs against the database behind test::VtConnectionTest. The SQL in these tests uses Firebird
// syntax (SET TERM, EXECUTE PROCEDURE).
class VtDBXpressExecuteTest : public test::VtConnectionTest {
protected:
    void SetUp() override
    {
        // The connection opens first because Exec runs straight away and every test needs table T.
        connection_.Open();
        Exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20))")});
    }

    // Runs the statements in order with nothing caught, so the first failing statement stops the
    // rest and its exception reaches the test.
    void Exec(const QStringList& statements)
    {
        for (const QString& statement : statements)
            connection_.ExecuteDirect(statement);
    }
};

TEST_F(VtDBXpressExecuteTest, FailuresNameTheStatementAndRollBack)
{
    TFieldDefs defs(nullptr);
    defs.Add(QStringLiteral("ID"), ftInteger);
    // Fails because SetUp already created T. The call asks for no defaults and for execution.
    const QString error =
        test::ErrorOf([&] { SqlCreateTable(Connection(), QStringLiteral("T"), {}, defs, false, nullptr, true); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("EDatabaseError: Error in table \"T\" creation: ")))
        << error.toStdString();
    // ID INTEGER has no NOT NULL because the single field was added without the required flag.
    EXPECT_TRUE(error.endsWith(QStringLiteral("\r\nSQL statement:\r\nCREATE TABLE\r\nT(\r\nID INTEGER\r\n)")));
    // The failure leaves no transaction open.
    EXPECT_FALSE(Connection()->InTransaction());

    EXPECT_TRUE(test::ErrorOf([&] {
                    SqlDropView(Connection(), QStringLiteral("NO_VIEW"), true);
                }).startsWith(QStringLiteral("EDatabaseError: Error \"")));
    EXPECT_TRUE(test::ErrorOf([&] {
                    SqlExecScript(Connection(), QStringLiteral("BAD STATEMENT"), true);
                }).endsWith(QStringLiteral("during execution of script \"BAD STATEMENT\"")));

    // Without execution nothing reaches the database.
    EXPECT_EQ(SqlDropTable(Connection(), QStringLiteral("NO_TABLE"), false), QStringLiteral("DROP TABLE NO_TABLE"));
}

TEST_F(VtDBXpressExecuteTest, CallersTransactionStaysOpen)
{
    Exec({QStringLiteral("INSERT INTO T (ID) VALUES (1)")});
    Connection()->StartTransaction();
    // Dropping an unnamed index fails, yet the caller's transaction is still open afterwards. The
    // ASSERT stops the test here because the steps below depend on it.
    EXPECT_THROW(SqlDropIndex(Connection(), QStringLiteral("T"), TIndexDef(), true), EDatabaseError);
    ASSERT_TRUE(Connection()->InTransaction());
    SqlDeleteAll(Connection(), QStringLiteral("T"), true);
    EXPECT_TRUE(Connection()->InTransaction());
    // The delete is visible inside the transaction; the rollback then restores the row committed
    // by Exec, so the count is 1 again.
    EXPECT_TRUE(SqlTableIsEmpty(Connection(), QStringLiteral("T")));
    Connection()->Rollback();
    EXPECT_EQ(SqlRecordCount(Connection(), QStringLiteral("T")), 1);
}

TEST_F(VtDBXpressExecuteTest, TriggersProceduresViewsAndScripts)
{
    const QString script = QStringLiteral(
        "/* the script of a build */\n"
        "CREATE TABLE LOG (MSG VARCHAR(40));\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE ADD_LOG (MSG VARCHAR(40)) AS\nBEGIN\n  INSERT INTO LOG VALUES "
        "(:MSG);\nEND^\n"
        "SET TERM ; ^\n"
        "INSERT INTO LOG VALUES ('a;b');\n");
    TStringList statements;
    // Yields three statements: the table, the procedure ended by ^, and the insert. The ';' inside
    // 'a;b' does not split, and the SET TERM lines add no statement of their own.
    SplitSQLScript(script, QStringLiteral(";"), statements);
    ASSERT_EQ(statements.Count(), 3);
    for (int i = 0; i < statements.Count(); ++i)
        SqlExecScript(Connection(), statements[i], true);
    // After each insert into T, the trigger logs NAME through ADD_LOG.
    SqlCreateTrigger(Connection(), QStringLiteral("T_AI"), QStringLiteral("T"),
                     QStringLiteral("AFTER INSERT AS\nBEGIN\n  EXECUTE PROCEDURE ADD_LOG NEW.NAME;\nEND"), true);
    SqlCreateView(Connection(), QStringLiteral("CREATE VIEW V_LOG AS SELECT MSG FROM LOG"), true);
    Exec({QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'from trigger')")});
    // Two rows: 'a;b' from the script and 'from trigger'.
    EXPECT_EQ(SqlRecordCount(Connection(), QStringLiteral("V_LOG")), 2);

    // The objects are dropped before the things they depend on: the view before LOG, and the
    // trigger before the procedure it calls.
    SqlDropView(Connection(), QStringLiteral("V_LOG"), true);
    SqlDropTrigger(Connection(), QStringLiteral("T_AI"), true);
    SqlDropProcedure(Connection(), QStringLiteral("ADD_LOG"), true);
    SqlDropTable(Connection(), QStringLiteral("LOG"), true);
    // Counting a dropped table raises.
    EXPECT_THROW(SqlRecordCount(Connection(), QStringLiteral("LOG")), EDatabaseError);
}

TEST_F(VtDBXpressExecuteTest, ForeignKeysAndDefaults)
{
    // D's key refers to T(ID), so T first needs this primary key.
    Exec({QStringLiteral("ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID)"),
          QStringLiteral("CREATE TABLE D (ID INTEGER NOT NULL, T_ID INTEGER)")});
    const QString name = QStringLiteral("FK_D_T_WITH_A_NAME_LONGER_THAN_THE_LIMIT");
    // Both rules cascade, and the key checks existing rows. The long name is accepted by the add
    // and later by the drop.
    SqlAddForeignKey(Connection(), QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("ID"),
                     QStringLiteral("T_ID"), name, QStringLiteral("C"), QStringLiteral("C"), true, true);
    Exec({QStringLiteral("INSERT INTO T (ID) VALUES (1)"), QStringLiteral("INSERT INTO D (ID, T_ID) VALUES (1, 1)"),
          QStringLiteral("DELETE FROM T")});
    // Deleting T's row removed D's row, so the delete rule was applied.
    EXPECT_TRUE(SqlTableIsEmpty(Connection(), QStringLiteral("D")));  // deletes cascade
    SqlDropForeignKey(Connection(), QStringLiteral("T"), QStringLiteral("D"), name, true);
    // A key asked for without checking is an ordinary key here.
    SqlAddForeignKey(Connection(), QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("ID"),
                     QStringLiteral("T_ID"), QStringLiteral("FK_UNCHECKED"), QStringLiteral("B"), QStringLiteral("B"),
                     false, true);
    // T is empty at this point, so T_ID 99 refers to nothing and the key rejects the row.
    EXPECT_THROW(Exec({QStringLiteral("INSERT INTO D (ID, T_ID) VALUES (2, 99)")}), EDatabaseError);
    SqlDropForeignKey(Connection(), QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("FK_UNCHECKED"), true);

    SqlSetDefaultValue(Connection(), QStringLiteral("NAME"), QStringLiteral("T"), QStringLiteral("'none'"), ftString,
                       {}, true);
    // Row 2 takes the default 'none'; row 3, inserted after the drop, gets NULL.
    Exec({QStringLiteral("INSERT INTO T (ID) VALUES (2)")});
    SqlDropDefaultValue(Connection(), QStringLiteral("NAME"), QStringLiteral("T"), {}, true);
    Exec({QStringLiteral("INSERT INTO T (ID) VALUES (3)")});
    TSQLQuery query;
    query.SetSQLConnection(Connection());
    query.SetSQL(QStringLiteral("SELECT NAME FROM T ORDER BY ID"));
    query.Open();
    // T holds only rows 2 and 3 after the earlier DELETE, so ORDER BY ID reads row 2 first.
    EXPECT_EQ(query.Fields()[0]->AsString(), QStringLiteral("none"));
    query.Next();
    EXPECT_TRUE(query.Fields()[0]->IsNull());
}

}  // namespace
