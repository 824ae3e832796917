/*
 * Tests the parts of the database library that depend on the target SQL system: the column type
 * text for each field type, the system chosen from a driver name, identifier limits, system
 * prefixes, default sizes, captions, and SqlAdjustFieldDefs, which adjusts a dictionary's fields,
 * indexes and defaults together with the database's definitions. AdjustFixture binds one
 * connection, chosen by driver name, to a dictionary dataset, a database dataset and a default
 * list, and Adjust runs the adjustment over all of them. The last test chains the pieces: it
 * writes each dictionary type as column text, models with ReportedColumn what the driver reads
 * back, adjusts both sides and expects no difference.
 */
#include "StringList.h"
#include "TestUtils.h"
#include "VtDbLib.h"
#include "VtMultiLanguage.h"
#include "db/DBClient.h"
#include "dbx/SqlConnection.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <array>
#include <map>

using namespace corvix;

namespace {

using Row = std::array<const char*, SQLTypeCount>;

// Every field type with a column type somewhere, as GetSQLFieldType writes it for size 40 and
// precision 15; every other type has none on any system.
const std::map<TFieldType, Row>& ExpectedSqlTypes()
{
    // Columns follow TSQLType order, NexusDB, Firebird, MsSQL, Oracle, Db2, as SystemConstants
    // checks; an empty string means no column on that system. Where both appear, precision comes
    // first, so size 40 and precision 15 give "(15,40)".
    static const std::map<TFieldType, Row> rows{
        {ftString, {"VARCHAR(40)", "VARCHAR(40)", "VARCHAR(40)", "varchar2(40)", "VARCHAR(40)"}},
        {ftSmallint, {"SMALLINT", "SMALLINT", "SMALLINT", "number(5)", "SMALLINT"}},
        {ftInteger, {"INTEGER", "INTEGER", "INTEGER", "number(10)", "INTEGER"}},
        {ftWord, {"SMALLINT", "SMALLINT", "INTEGER", "number(10)", "INTEGER"}},
        {ftBoolean, {"BOOLEAN", "SMALLINT", "BIT", "number(1)", "CHARACTER(1)"}},
        {ftFloat, {"REAL", "DOUBLE PRECISION", "FLOAT", "number(28,15)", "FLOAT"}},
        {ftCurrency, {"MONEY", "NUMERIC(14,4)", "MONEY", "number(14,4)", "DECIMAL(14,4)"}},
        {ftBCD, {"MONEY(15,40)", "NUMERIC(14,4)(15,40)", "DECIMAL(15,40)", "number(15,40)", "DECIMAL(15,40)"}},
        {ftDate, {"DATE", "DATE", "DATETIME", "date", "DATE"}},
        {ftTime, {"TIME", "TIME", "DATETIME", "date", "TIME"}},
        {ftDateTime, {"DATETIME", "TIMESTAMP", "DATETIME", "date", "TIMESTAMP"}},
        {ftBytes, {"BLOB", "BLOB SUB_TYPE 0", "BINARY", "raw(16)", "CHARACTER (16) FOR BIT DATA"}},
        {ftVarBytes, {"VARCHAR", "VARCHAR", "VARCHAR", "varchar2", "VARCHAR"}},
        {ftAutoInc, {"INTEGER", "INTEGER", "INTEGER IDENTITY", "number(10)", "INTEGER"}},
        {ftBlob, {"BLOB", "BLOB SUB_TYPE 0", "IMAGE", "blob", "BLOB( 1000K )"}},
        {ftMemo, {"TEXT", "BLOB SUB_TYPE 1", "TEXT", "clob", "CLOB( 1000K )"}},
        {ftGraphic, {"BLOB", "BLOB SUB_TYPE 0", "IMAGE", "blob", "BLOB( 1000K )"}},
        {ftFmtMemo, {"TEXT", "BLOB SUB_TYPE 1", "TEXT", "clob", "CLOB( 1000K )"}},
        {ftParadoxOle, {"CHAR", "CHAR", "CHAR", "varchar2", "VARCHAR"}},
        {ftFixedChar, {"CHAR(40)", "CHAR(40)", "CHAR(40)", "char(40)", "CHAR(40)"}},
        {ftWideString, {"VARCHAR", "VARCHAR", "VARCHAR", "varchar", "VARCHAR"}},
        {ftLargeint, {"INTEGER", "INTEGER", "INTEGER", "number(10)", "INTEGER"}},
        {ftDataSet, {"BLOB", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", "", "", ""}},
        {ftTimeStamp, {"DATETIME", "TIMESTAMP", "DATETIME", "date", "TIMESTAMP"}},
        {ftFMTBcd, {"REAL(15,40)", "NUMERIC(15,40)", "BCD(15,40)", "number(15,40)", "DECIMAL(15,40)"}},
        {ftFixedWideChar, {"CHAR", "CHAR", "CHAR", "char", "CHAR"}},
        {ftWideMemo, {"TEXT", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", "TEXT", "clob", "CLOB( 1000K )"}},
        {ftOraTimeStamp, {"DATETIME", "TIMESTAMP", "DATETIME", "date", "TIMESTAMP"}},
        {ftOraInterval, {"", "", "", "", "TIMESTAMP"}},
    };
    return rows;
}

class VtDbLibTest : public ::testing::Test {
protected:
    // Sets English as the message language for the test, so captions and errors compare against
    // English texts.
    test::Override<TAppLanguage> language_{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
};

TEST_F(VtDbLibTest, SqlTypeMapCoversEveryFieldTypeOnEverySystem)
{
    // Every field type is checked against every system; a type missing from the map must give an
    // empty string everywhere.
    for (int type = 0; type < FieldTypeCount; ++type) {
        const auto found = ExpectedSqlTypes().find(TFieldType(type));
        for (int system = 0; system < SQLTypeCount; ++system) {
            const QString expected =
                found == ExpectedSqlTypes().end() ? QString() : QString::fromLatin1(found->second[system]);
            // The failure message names the type and the system in words.
            EXPECT_EQ(GetSQLFieldType(TFieldType(type), TSQLType(system), 40, 15), expected)
                << FieldTypeNames[type] << " on " << SQLTypeToStr(TSQLType(system)).toStdString();
        }
    }
}

TEST_F(VtDbLibTest, SqlTypeSuffixes)
{
    // Size 4 and precision 15 come out as NUMERIC(15,4), so size is the second number.
    EXPECT_EQ(GetSQLFieldType(ftFMTBcd, TSQLFirebird, 4, 15), "NUMERIC(15,4)");
    // Oracle strings use only the size, so precision 0 changes nothing.
    EXPECT_EQ(GetSQLFieldType(ftString, TSQLOracle, 40, 0), "varchar2(40)");
    // MONEY takes neither size nor precision.
    EXPECT_EQ(GetSQLFieldType(ftCurrency, TSQLMsSQL, 4, 15), "MONEY");
    EXPECT_EQ(GetSQLFieldType(ftGuid, TSQLFirebird, 38, 0), "");
}

TEST_F(VtDbLibTest, DriverNamesChooseTheSystemBySubstring)
{
    // Matching ignores case and looks for a system's name anywhere in the driver string, so
    // "DevartOracleDirect" and "oracle" both give Oracle and "InterBase" counts as Firebird.
    const std::pair<const char*, TSQLType> cases[] = {
        {"DevartOracleDirect", TSQLOracle},
        {"Oracle", TSQLOracle},
        {"oracle", TSQLOracle},
        {"DB2", TSQLDb2},
        {"FireBird", TSQLFirebird},
        {"InterBase", TSQLFirebird},
        {"UIB FireBird20", TSQLFirebird},
        {"SQLServer", TSQLMsSQL},
        {"MSSQL", TSQLMsSQL},
        {"Nexus", TSQLNexusDB},
    };
    for (const auto& [driver, expected] : cases)
        EXPECT_EQ(GetDriverSQLType(QString::fromLatin1(driver)), expected) << driver;

    TSQLConnection connection;
    // The connection helpers use the same lookup, so this driver is Firebird and none of the other
    // three.
    connection.SetDriverName(QStringLiteral("DevartInterBase"));
    EXPECT_TRUE(IsFirebirdConnection(&connection));
    EXPECT_FALSE(IsMsSqlConnection(&connection));
    EXPECT_FALSE(IsOracleConnection(&connection));
    EXPECT_FALSE(IsDb2Connection(&connection));
}

TEST_F(VtDbLibTest, UnknownOrEmptyDriverRaises)
{
    // An unmatched driver raises EDatabaseError quoting its name.
    EXPECT_EQ(test::ErrorOf([] { GetDriverSQLType(QStringLiteral("ODBC")); }),
              "EDatabaseError: Driver \"ODBC\" not supported");
    TSQLConnection connection;
    // A connection whose driver name was never set raises the same error with an empty name.
    EXPECT_EQ(test::ErrorOf([&] { IsFirebirdConnection(&connection); }), "EDatabaseError: Driver \"\" not supported");
}

TEST_F(VtDbLibTest, SystemConstants)
{
    const QString name40 = QString(40, QLatin1Char('X'));
    // A 40-character name is cut to each system's identifier limit: 31 on Firebird, 32 on Oracle,
    // 18 on Db2; MsSQL and NexusDB leave it at 40.
    EXPECT_EQ(TruncateIdentifier(name40, TSQLFirebird).size(), 31);
    EXPECT_EQ(TruncateIdentifier(name40, TSQLOracle).size(), 32);
    EXPECT_EQ(TruncateIdentifier(name40, TSQLDb2).size(), 18);
    EXPECT_EQ(TruncateIdentifier(name40, TSQLMsSQL).size(), 40);
    EXPECT_EQ(TruncateIdentifier(name40, TSQLNexusDB).size(), 40);

    // Prefixes match ignoring case, and the Firebird prefix includes the dollar sign, so plain
    // "RDB" does not match.
    EXPECT_TRUE(HasSystemPrefix(TSQLFirebird, QStringLiteral("rdb$primary1")));
    EXPECT_FALSE(HasSystemPrefix(TSQLFirebird, QStringLiteral("RDB")));
    EXPECT_TRUE(HasSystemPrefix(TSQLMsSQL, QStringLiteral("_WA_Sys_1")));
    EXPECT_TRUE(HasSystemPrefix(TSQLOracle, QStringLiteral("bin$x")));
    EXPECT_TRUE(HasSystemPrefix(TSQLDb2, QStringLiteral("IBM_1")));
    EXPECT_TRUE(HasCaseSensitiveIndexes(TSQLNexusDB));
    EXPECT_TRUE(HasCaseSensitiveIndexes(TSQLFirebird));
    EXPECT_FALSE(HasCaseSensitiveIndexes(TSQLMsSQL));
    EXPECT_FALSE(HasCaseSensitiveIndexes(TSQLOracle));
    EXPECT_FALSE(HasCaseSensitiveIndexes(TSQLDb2));

    // Names in TSQLType value order, checked position by position.
    const char* names[] = {"TSQLNexusDB", "TSQLFirebird", "TSQLMsSQL", "TSQLOracle", "TSQLDb2"};
    for (int i = 0; i < SQLTypeCount; ++i)
        EXPECT_EQ(SQLTypeToStr(TSQLType(i)), QLatin1String(names[i]));
}

TEST_F(VtDbLibTest, DefaultSizesAndTypeClasses)
{
    // Strings keep the size given, even 0 or -1; for other types a 0 or -1 becomes a fixed size,
    // 19 for DateTime and 12 for Currency, while FixedWideChar and Single give 0 and Memo keeps
    // -1.
    EXPECT_EQ(GetDefaultFieldSize(ftString, 0), 0);
    EXPECT_EQ(GetDefaultFieldSize(ftString, 30), 30);
    EXPECT_EQ(GetDefaultFieldSize(ftString, -1), -1);
    EXPECT_EQ(GetDefaultFieldSize(ftDateTime, -1), 19);
    EXPECT_EQ(GetDefaultFieldSize(ftCurrency, 0), 12);
    EXPECT_EQ(GetDefaultFieldSize(ftGuid, 0), 32);
    EXPECT_EQ(GetDefaultFieldSize(ftParadoxOle, 0), 20);
    EXPECT_EQ(GetDefaultFieldSize(ftFixedWideChar, -1), 0);
    EXPECT_EQ(GetDefaultFieldSize(ftSingle, -1), 0);
    EXPECT_EQ(GetDefaultFieldSize(ftMemo, -1), -1);

    EXPECT_EQ(GetDataTypeClass(ftFMTBcd), 1);
    EXPECT_EQ(GetDataTypeClass(ftAutoInc), 1);
    EXPECT_EQ(GetDataTypeClass(ftLargeint), 0);
    EXPECT_EQ(GetDataTypeClass(ftTimeStamp), 2);
    EXPECT_EQ(GetDataTypeClass(ftBoolean), 2);
    EXPECT_EQ(GetDataTypeClass(ftString), 0);
}

TEST_F(VtDbLibTest, CaptionsAndNames)
{
    EXPECT_EQ(GetFieldTypeCaption(ftString), "Character");
    EXPECT_EQ(GetFieldTypeCaption(ftLargeint), "Color");
    EXPECT_EQ(GetFieldTypeCaption(ftWord), "ftWord");
    EXPECT_EQ(GetFieldAccessText(0), "Read/write field");
    EXPECT_EQ(GetFieldAccessText(7), "Non utilizzato");
    // After the switch to Italian, captions and access texts follow the language, but
    // GetFieldTypeName still returns the type's own name.
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(GetFieldTypeCaption(ftVarBytes), "Carattere (Valori.Multipli)");
    EXPECT_EQ(GetFieldAccessText(1), "Campo readonly");
    EXPECT_EQ(GetFieldTypeName(ftSmallint), "SmallInt");
    EXPECT_EQ(GetFieldTypeName(ftFMTBcd), "FMTBcd");
    EXPECT_EQ(GetFieldTypeName(ftSingle), "Single");
}

// A dictionary definition and a database definition of one table, normalised for a driver.
struct AdjustFixture {
    // The driver name alone decides which system SqlAdjustFieldDefs adjusts for.
    explicit AdjustFixture(const char* driver) { connection.SetDriverName(QString::fromLatin1(driver)); }
    // Adjusts both definition sets and the dictionary's default list in place.
    void Adjust() { SqlAdjustFieldDefs(&connection, &dictionary, &defaults, &database); }
    // Dict and Db read field definitions by position from the dictionary and the database side.
    TFieldDef* Dict(int i) { return dictionary.FieldDefs()[i]; }
    TFieldDef* Db(int i) { return database.FieldDefs()[i]; }

    TSQLConnection connection;
    TClientDataSet dictionary;
    TClientDataSet database;
    TStringList defaults;
};

TEST_F(VtDbLibTest, AdjustMakesOracleDatesAndTimestampsEqual)
{
    AdjustFixture f("DevartOracle");
    f.dictionary.FieldDefs().Add(QStringLiteral("D"), ftDate);
    f.dictionary.FieldDefs().Add(QStringLiteral("F"), ftFloat);
    f.database.FieldDefs().Add(QStringLiteral("D"), ftTimeStamp);
    TFieldDef* money = f.database.FieldDefs().Add(QStringLiteral("M"), ftFMTBcd, 4);
    money->Precision = 14;
    TFieldDef* number = f.database.FieldDefs().Add(QStringLiteral("N"), ftBCD, 0);
    number->Precision = 10;
    f.database.FieldDefs().Add(QStringLiteral("C"), ftOraClob);
    f.Adjust();
    // On Oracle a dictionary date becomes a timestamp, and a float becomes FMTBcd with size 15 and
    // precision 28, the same pair as the "number(28,15)" the type map writes for floats.
    EXPECT_EQ(f.Dict(0)->DataType, ftTimeStamp);
    EXPECT_EQ(f.Dict(1)->DataType, ftFMTBcd);
    EXPECT_EQ(f.Dict(1)->Size, 15);
    EXPECT_EQ(f.Dict(1)->Precision, 28);
    EXPECT_EQ(f.Db(0)->DataType, ftTimeStamp);
    // Database numbers map back by precision and scale: 14 with scale 4 is currency, the
    // "number(14,4)" currency column, and 10 with no scale is the "number(10)" integer; the CLOB
    // becomes a memo.
    EXPECT_EQ(f.Db(1)->DataType, ftCurrency);
    EXPECT_EQ(f.Db(2)->DataType, ftInteger);
    EXPECT_EQ(f.Db(3)->DataType, ftMemo);
}

TEST_F(VtDbLibTest, AdjustDictionaryTypesPerSystem)
{
    struct Case {
        const char* driver;
        TFieldType in;
        int size;
        TFieldType out;
        int outSize;
        int outPrecision;
    };
    // Each case runs on a fresh fixture whose field starts with precision 7, so an expected 7
    // means the adjustment kept it and other values show it was rewritten, as Firebird currency
    // becomes FMTBcd with size 4 and precision 15.
    const Case cases[] = {
        {"Interbase", ftGraphic, 0, ftString, 100, 7},   {"Interbase", ftLargeint, 0, ftInteger, 0, 7},
        {"Interbase", ftOraClob, 80, ftString, 80, 7},   {"Interbase", ftWideMemo, 0, ftMemo, 0, 7},
        {"Interbase", ftBoolean, 0, ftSmallint, 0, 7},   {"Interbase", ftCurrency, 0, ftFMTBcd, 4, 15},
        {"Interbase", ftDateTime, 0, ftTimeStamp, 0, 7}, {"Interbase", ftFloat, 0, ftFloat, 0, 0},
        {"DB2", ftCurrency, 0, ftFMTBcd, 4, 15},         {"NexusDB1", ftSmallint, 0, ftInteger, 0, 7},
        {"NexusDB1", ftBoolean, 0, ftBoolean, 0, 7},     {"MSSQL", ftTime, 0, ftTimeStamp, 0, 7},
        {"MSSQL", ftCurrency, 0, ftCurrency, 0, 7},
    };
    for (const Case& c : cases) {
        AdjustFixture f(c.driver);
        f.dictionary.FieldDefs().Add(QStringLiteral("F"), c.in, c.size)->Precision = 7;
        f.Adjust();
        EXPECT_EQ(f.Dict(0)->DataType, c.out) << c.driver << " " << FieldTypeNames[c.in];
        EXPECT_EQ(f.Dict(0)->Size, c.outSize) << c.driver << " " << FieldTypeNames[c.in];
        EXPECT_EQ(f.Dict(0)->Precision, c.outPrecision) << c.driver << " " << FieldTypeNames[c.in];
    }
}

TEST_F(VtDbLibTest, AdjustDatabaseTypesPerSystem)
{
    AdjustFixture firebird("Interbase");
    // On Firebird wide strings become strings of the same size, blob sizes drop to 0, graphics
    // become blobs, and a precision-18 FMTBcd with scale 4 falls to 15 while scale 2 keeps 18 with
    // this driver.
    firebird.database.FieldDefs().Add(QStringLiteral("W"), ftWideString, 30);
    firebird.database.FieldDefs().Add(QStringLiteral("B"), ftBlob, 8);
    firebird.database.FieldDefs().Add(QStringLiteral("G"), ftGraphic, 8);
    firebird.database.FieldDefs().Add(QStringLiteral("M"), ftFMTBcd, 4)->Precision = 18;
    firebird.database.FieldDefs().Add(QStringLiteral("N"), ftFMTBcd, 2)->Precision = 18;
    firebird.Adjust();
    EXPECT_EQ(firebird.Db(0)->DataType, ftString);
    EXPECT_EQ(firebird.Db(0)->Size, 30);
    EXPECT_EQ(firebird.Db(1)->Size, 0);
    EXPECT_EQ(firebird.Db(2)->DataType, ftBlob);
    EXPECT_EQ(firebird.Db(3)->Precision, 15);
    EXPECT_EQ(firebird.Db(4)->Precision, 18);

    // The Devart InterBase driver also brings the scale-2 column to precision 15.
    AdjustFixture devart("DevartInterBase");
    devart.database.FieldDefs().Add(QStringLiteral("N"), ftFMTBcd, 2)->Precision = 18;
    devart.Adjust();
    EXPECT_EQ(devart.Db(0)->Precision, 15);

    AdjustFixture msSql("SQLServer");
    // On MsSQL a precision-19 scale-4 FMTBcd, what ReportedColumn models for MONEY, becomes
    // currency, and a wide memo becomes a memo of size 0.
    msSql.database.FieldDefs().Add(QStringLiteral("M"), ftFMTBcd, 4)->Precision = 19;
    msSql.database.FieldDefs().Add(QStringLiteral("W"), ftWideMemo, 10);
    msSql.Adjust();
    EXPECT_EQ(msSql.Db(0)->DataType, ftCurrency);
    EXPECT_EQ(msSql.Db(1)->DataType, ftMemo);
    EXPECT_EQ(msSql.Db(1)->Size, 0);
}

TEST_F(VtDbLibTest, AdjustIndexes)
{
    AdjustFixture firebird("Interbase");
    // Firebird drops the case-insensitive option from dictionary indexes and keeps Unique.
    firebird.dictionary.IndexDefs().Add(QStringLiteral("I"), QStringLiteral("A"),
                                        TIndexOptions(ixUnique | ixCaseInsensitive));
    firebird.Adjust();
    EXPECT_EQ(firebird.dictionary.IndexDefs()[0]->Options, TIndexOptions(ixUnique));

    AdjustFixture msSql("MSSQL");
    // Two of the four database indexes carry the MsSQL system prefix; adjustment removes them,
    // keeps the others in order, and leaves the dictionary's case-insensitive option on this
    // system.
    for (const char* name : {"_WA_Sys_1", "PK_T", "_WA_Sys_2", "IX_A"})
        msSql.database.IndexDefs().Add(QString::fromLatin1(name), QStringLiteral("A"), {});
    msSql.dictionary.IndexDefs().Add(QStringLiteral("I"), QStringLiteral("A"), TIndexOptions(ixCaseInsensitive));
    msSql.Adjust();
    ASSERT_EQ(msSql.database.IndexDefs().Count(), 2);
    EXPECT_EQ(msSql.database.IndexDefs()[0]->Name, "PK_T");
    EXPECT_EQ(msSql.database.IndexDefs()[1]->Name, "IX_A");
    EXPECT_EQ(msSql.dictionary.IndexDefs()[0]->Options, TIndexOptions(ixCaseInsensitive));
}

TEST_F(VtDbLibTest, AdjustDefaultValues)
{
    // Listed in TSQLType order, so timestamps[i] and the loop over SQLTypeCount pair each driver
    // with its expected default.
    const char* const systems[] = {"NexusDB1", "Interbase", "MSSQL", "Oracle", "DB2"};
    const char* const timestamps[] = {"CAST(CURRENT_TIMESTAMP AS TIMESTAMP)", "CURRENT_TIMESTAMP",
                                      "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)", "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)",
                                      "CURRENT TIMESTAMP"};
    for (int i = 0; i < SQLTypeCount; ++i) {
        AdjustFixture f(systems[i]);
        f.dictionary.FieldDefs().Add(QStringLiteral("S"), ftString, 10);
        f.dictionary.FieldDefs().Add(QStringLiteral("N"), ftInteger);
        f.dictionary.FieldDefs().Add(QStringLiteral("B"), ftBoolean);
        f.dictionary.FieldDefs().Add(QStringLiteral("T"), ftDateTime);
        f.dictionary.FieldDefs().Add(QStringLiteral("G"), ftGraphic);
        f.dictionary.FieldDefs().Add(QStringLiteral("E"), ftString, 10);
        // One default line per field: S and N both get Abc, B false, T a timestamp cast, G an
        // image name and E nothing.
        f.defaults.SetText(
            QStringLiteral("Abc\r\nAbc\r\nfalse\r\nCAST(CURRENT_TIMESTAMP AS TIMESTAMP)\r\nx.png\r\n\r\n"));
        f.Adjust();
        // A string field's default is quoted, an integer's is left as written, false becomes 0,
        // the timestamp takes each system's own form and an empty default stays empty.
        EXPECT_EQ(f.defaults.Strings(0), "'Abc'") << systems[i];
        EXPECT_EQ(f.defaults.Strings(1), "Abc") << systems[i];
        EXPECT_EQ(f.defaults.Strings(2), "0") << systems[i];
        EXPECT_EQ(f.defaults.Strings(3), QLatin1String(timestamps[i])) << systems[i];
        EXPECT_EQ(f.defaults.Strings(4), "'x.png'") << systems[i];  // an image link is a string now
        EXPECT_EQ(f.defaults.Strings(5), "") << systems[i];
    }
    AdjustFixture f("Interbase");
    f.dictionary.FieldDefs().Add(QStringLiteral("S"), ftString, 10);
    f.dictionary.FieldDefs().Add(QStringLiteral("Q"), ftString, 10);
    // Even on a string field TRUE becomes 1, and a quote inside the text is doubled within one
    // quoted literal.
    f.defaults.Add(QStringLiteral("TRUE"));
    f.defaults.Add(QStringLiteral("O'Brien"));
    f.Adjust();
    EXPECT_EQ(f.defaults.Strings(0), "1");
    EXPECT_EQ(f.defaults.Strings(1), "'O''Brien'");  // one literal, whatever the text holds
}

}  // namespace

namespace {

// What a system's driver reports for a column of the type text the builders write: a model of
// each driver's schema information, Firebird's as the round-trip test reads it from a database.
struct TReported {
    // Type, size and precision of a column as the model reports it; ftUnknown and zeros remain
    // when the type text is not recognised.
    TFieldType Type = ftUnknown;
    int Size = 0;
    int Precision = 0;
};

// Parses a column type text written by GetSQLFieldType, applies the system's own readings first,
// then a table shared by all systems, and fails the running test for a text neither knows.
TReported ReportedColumn(TSQLType sqlType, const QString& column)
{
    // Captures the type name and up to two numbers in parentheses, allowing a trailing K:
    // "NUMERIC(15,4)" gives NUMERIC, 15 and 4, "BLOB( 1000K )" gives BLOB and 1000, and "BLOB
    // SUB_TYPE 0" is all name.
    static const QRegularExpression pattern(
        QStringLiteral("^([^(]+?)\\s*(?:\\(\\s*(\\d+)?\\s*(?:,\\s*(\\d+))?"
                       "\\s*K?\\s*\\))?$"));
    const QRegularExpressionMatch match = pattern.match(column);
    // Upper-casing lets lower-case texts such as "varchar2(40)" share the common table; a missing
    // number reads as 0.
    const QString name = match.captured(1).toUpper();
    const int first = match.captured(2).toInt();
    const int second = match.captured(3).toInt();
    // Decimals report the second number as size and the first as precision, so "DECIMAL(14,4)" is
    // FMTBcd with size 4 and precision 14.
    const std::map<QString, TReported> common = {
        {QStringLiteral("VARCHAR"), {ftString, first}},
        {QStringLiteral("VARCHAR2"), {ftString, first}},
        {QStringLiteral("SMALLINT"), {ftSmallint}},
        {QStringLiteral("INTEGER"), {ftInteger}},
        {QStringLiteral("DATE"), {ftDate}},
        {QStringLiteral("TIME"), {ftTime}},
        {QStringLiteral("TIMESTAMP"), {ftTimeStamp}},
        {QStringLiteral("BLOB"), {ftBlob}},
        {QStringLiteral("CLOB"), {ftMemo}},
        {QStringLiteral("TEXT"), {ftMemo}},
        {QStringLiteral("DOUBLE PRECISION"), {ftFloat}},
        {QStringLiteral("FLOAT"), {ftFloat}},
        {QStringLiteral("REAL"), {ftFloat}},
        {QStringLiteral("DECIMAL"), {ftFMTBcd, second, first}},
        {QStringLiteral("BOOLEAN"), {ftBoolean}},
        {QStringLiteral("BIT"), {ftBoolean}},
        {QStringLiteral("IMAGE"), {ftBlob}},
        {QStringLiteral("BLOB SUB_TYPE 0"), {ftBlob}},
        {QStringLiteral("BLOB SUB_TYPE 1"), {ftMemo}},
    };
    // System readings come before the common table, so on Oracle DATE is a timestamp while
    // elsewhere it stays a date.
    switch (sqlType) {
    case TSQLFirebird:
        // Numerics of 10 to 18 digits are held as 64-bit integers and read back with 18.
        if (name == QLatin1String("NUMERIC"))
            return {ftFMTBcd, second, first > 9 ? 18 : first};
        break;
    case TSQLMsSQL:
        if (name == QLatin1String("MONEY"))
            return {ftFMTBcd, 4, 19};
        if (name == QLatin1String("DATETIME"))
            return {ftTimeStamp};
        break;
    case TSQLOracle:
        if (name == QLatin1String("NUMBER"))
            return {ftFMTBcd, second, first};
        if (name == QLatin1String("DATE"))
            return {ftTimeStamp};
        if (name == QLatin1String("BLOB"))
            return {ftOraBlob};
        if (name == QLatin1String("CLOB"))
            return {ftOraClob};
        break;
    case TSQLNexusDB:
        if (name == QLatin1String("MONEY"))
            return {ftCurrency};
        if (name == QLatin1String("DATETIME"))
            return {ftTimeStamp};
        break;
    case TSQLDb2: break;
    }
    const auto found = common.find(name);
    // ADD_FAILURE records a non-fatal failure, so the test goes on with the empty result.
    if (found == common.end())
        ADD_FAILURE() << "no column type " << column.toStdString();
    return found == common.end() ? TReported() : found->second;
}

}  // namespace

// Every dictionary field type, as the builders create its column and the driver reads it back,
// compares equal after adjustment on all five systems (a money column is no size change).
TEST_F(VtDbLibTest, EveryDictionaryFieldTypeReadsBackEqualOnEverySystem)
{
    // Each dictionary type with the size it is declared with.
    const std::pair<TFieldType, int> types[] = {
        {ftString, 40},  {ftSmallint, 0},  {ftInteger, 0},  {ftBoolean, 0},   {ftFloat, 0},     {ftCurrency, 0},
        {ftDate, 0},     {ftTime, 0},      {ftDateTime, 0}, {ftBlob, 0},      {ftMemo, 0},      {ftGraphic, 100},
        {ftLargeint, 0}, {ftVarBytes, 60}, {ftArray, 20},   {ftOraBlob, 120}, {ftOraClob, 120}, {ftWideMemo, 0},
    };
    const std::pair<TSQLType, const char*> systems[] = {
        {TSQLFirebird, "Interbase"}, {TSQLMsSQL, "MSSQL"}, {TSQLOracle, "DevartOracle"}, {TSQLDb2, "DB2"},
        {TSQLNexusDB, "NexusDB1"},
    };
    for (const auto& [sqlType, driver] : systems) {
        for (const auto& [type, size] : types) {
            // Names the system and the type in any failure.
            SCOPED_TRACE(std::string(driver) + " " + FieldTypeNames[type]);
            // f holds the dictionary field unadjusted; Adjust below adjusts it together with the
            // database column.
            AdjustFixture f(driver);
            f.dictionary.FieldDefs().Add(QStringLiteral("C"), type, size);
            // The column as the table builder writes it from the adjusted dictionary field.
            AdjustFixture created(driver);
            created.dictionary.FieldDefs().Add(QStringLiteral("C"), type, size);
            TClientDataSet none;
            // A separate, already adjusted copy yields the type, size and precision the table
            // builder writes; no default list and an empty database set are passed.
            SqlAdjustFieldDefs(&created.connection, &created.dictionary, nullptr, &none);
            const TFieldDef* column = created.Dict(0);
            const QString text = GetSQLFieldType(column->DataType, sqlType, column->Size, column->Precision);
            // On Firebird, for example, currency adjusts to FMTBcd size 4 precision 15, is written
            // as "NUMERIC(15,4)", reads back with precision 18, and adjustment brings that
            // database precision back to 15.
            const TReported reported = ReportedColumn(sqlType, text);
            f.database.FieldDefs().Add(QStringLiteral("C"), reported.Type, reported.Size)->Precision =
                reported.Precision;
            f.Adjust();
            // An empty comparison text means no difference; the column text is printed on failure.
            EXPECT_EQ(CompareFieldDefs(*f.Dict(0), *f.Db(0), 1, false, false, {}, {}), QString()) << text.toStdString();
        }
    }
}
