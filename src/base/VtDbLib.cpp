/*
 * Maps database connections to one of five SQL systems and keeps per-system tables of driver
 * names, system-object prefixes, index case rules, identifier limits and column type names.
 * GetDriverSQLType picks the system, and the other helpers index kSystems and the Texts of
 * kSqlTypes by that ordinal, so both must stay in TSQLType order. SqlAdjustFieldDefs rewrites a
 * dictionary table definition, its defaults and the definition read from the database into
 * comparable forms: dictionary fields first, then database fields, then indexes, then defaults.
 * The VtDbLib functions return the translated comparison and update messages.
 */
#include "VtDbLib.h"

#include "Formats.h"
#include "StringList.h"
#include "VtCommonMessages.h"
#include "VtMessageTranslator.h"
#include "db/DataSet.h"
#include "dbx/SqlConnection.h"

#include <QMetaEnum>
#include <array>

namespace corvix {

namespace {

// The unit through which every caption and message of this file is looked up by key, with its
// Italian and English texts.
constexpr TMessageUnit Message(u"VtDbLib");

// One row per database system, reached by TSQLType ordinal.
struct TSystemInfo {
    // Returned as the system's name by SQLTypeToStr.
    const char* Name;
    // Semicolon-separated driver names; GetDriverSQLType searches this whole string for the driver
    // name as a substring, ignoring case.
    const char* Drivers;
    // A name that starts with this text, ignoring case, counts as a system object in
    // HasSystemPrefix.
    const char* SystemPrefix;
    bool CaseSensitiveIndexes;
    int IdentifierLimit;  // 0: none
};

// Rows must follow TSQLType order (NexusDB, Firebird, MsSQL, Oracle, Db2), because every lookup
// indexes this array by the enum value.
constexpr std::array<TSystemInfo, SQLTypeCount> kSystems{{
    {"TSQLNexusDB", "NexusDB1", "RDB$", true, 0},
    {"TSQLFirebird", "UIB FireBird15;UIB FireBird20;Interbase;DevartInterBase", "RDB$", true, 31},
    {"TSQLMsSQL", "MSSQL;SQLServer;DevartSQLServer", "_WA", false, 0},
    {"TSQLOracle", "DevartOracle;DevartOracleDirect", "BIN$", false, 32},
    {"TSQLDb2", "DB2", "IBM", false, 18},
}};

// One field type's column type text on each system; GetSQLFieldType appends size and precision to
// some of them.
struct TSqlTypeRow {
    TFieldType FieldType;
    std::array<const char*, SQLTypeCount> Texts;  // in TSQLType order; null: none
};

// Field types not listed have no SQL type on any system.
constexpr TSqlTypeRow kSqlTypes[] = {
    {ftString, {"VARCHAR", "VARCHAR", "VARCHAR", "varchar2", "VARCHAR"}},
    {ftSmallint, {"SMALLINT", "SMALLINT", "SMALLINT", "number(5)", "SMALLINT"}},
    {ftInteger, {"INTEGER", "INTEGER", "INTEGER", "number(10)", "INTEGER"}},
    {ftWord, {"SMALLINT", "SMALLINT", "INTEGER", "number(10)", "INTEGER"}},
    {ftBoolean, {"BOOLEAN", "SMALLINT", "BIT", "number(1)", "CHARACTER(1)"}},
    {ftFloat, {"REAL", "DOUBLE PRECISION", "FLOAT", "number", "FLOAT"}},
    {ftCurrency, {"MONEY", "NUMERIC(14,4)", "MONEY", "number(14,4)", "DECIMAL(14,4)"}},
    {ftBCD, {"MONEY", "NUMERIC(14,4)", "DECIMAL", "number", "DECIMAL"}},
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
    {ftFixedChar, {"CHAR", "CHAR", "CHAR", "char", "CHAR"}},
    {ftWideString, {"VARCHAR", "VARCHAR", "VARCHAR", "varchar", "VARCHAR"}},
    {ftLargeint, {"INTEGER", "INTEGER", "INTEGER", "number(10)", "INTEGER"}},
    {ftDataSet, {"BLOB", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", nullptr, nullptr, nullptr}},
    {ftTimeStamp, {"DATETIME", "TIMESTAMP", "DATETIME", "date", "TIMESTAMP"}},
    {ftFMTBcd, {"REAL", "NUMERIC", "BCD", "number", "DECIMAL"}},
    {ftFixedWideChar, {"CHAR", "CHAR", "CHAR", "char", "CHAR"}},
    {ftWideMemo, {"TEXT", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", "TEXT", "clob", "CLOB( 1000K )"}},
    {ftOraTimeStamp, {"DATETIME", "TIMESTAMP", "DATETIME", "date", "TIMESTAMP"}},
    {ftOraInterval, {nullptr, nullptr, nullptr, nullptr, "TIMESTAMP"}},
};

// Linear search of kSqlTypes for the field type; a type with no row, or a null cell, gives an
// empty string, e.g. ftOraInterval on Firebird.
QString SqlTypeCell(TFieldType fieldType, TSQLType sqlType)
{
    for (const TSqlTypeRow& row : kSqlTypes)
        if (row.FieldType == fieldType)
            return QString::fromLatin1(row.Texts[sqlType]);
    return {};
}

// A field type's caption: Key, Italian and English are passed together to Message.
struct TCaption {
    TFieldType FieldType;
    const char16_t* Key;
    const char16_t* Italian;
    const char16_t* English;
};

constexpr TCaption kCaptions[] = {
    {ftUnknown, u"FLDTYPE_Unknown", u"Sconosciuto", u"Unknown"},
    {ftString, u"FLDTYPE_String", u"Carattere", u"Character"},
    {ftSmallint, u"FLDTYPE_Smallint", u"Intero piccolo", u"Small integer"},
    {ftInteger, u"FLDTYPE_Integer", u"Intero", u"Integer"},
    {ftBoolean, u"FLDTYPE_Boolean", u"Vero/Falso", u"True/False"},
    {ftFloat, u"FLDTYPE_Float", u"Virgola mobile", u"Floating point"},
    {ftCurrency, u"FLDTYPE_Currency", u"Monetario", u"Currency"},
    {ftDate, u"FLDTYPE_Date", u"Data", u"Date"},
    {ftTime, u"FLDTYPE_Time", u"Ora", u"Time"},
    {ftDateTime, u"FLDTYPE_DateTime", u"Data e Ora", u"Date and Time"},
    {ftVarBytes, u"FLDTYPE_MultiRef", u"Carattere (Valori.Multipli)", u"Character (Multi Values)"},
    {ftBlob, u"FLDTYPE_Blob", u"Blob", u"Blob"},
    {ftMemo, u"FLDTYPE_Memo", u"Memo (note)", u"Memo (notes)"},
    {ftGraphic, u"FLDTYPE_Picture", u"Immagine (link)", u"Image (link)"},
    {ftParadoxOle, u"FLDTYPE_Color", u"Colore", u"Color"},
    {ftFixedChar, u"FLDTYPE_FixedChar", u"Carattere (lung.fissa)", u"Character (fixed length)"},
    {ftLargeint, u"FLDTYPE_LargeInt", u"Colore", u"Color"},
    {ftArray, u"FLDTYPE_CharList", u"Carattere (lista)", u"Character (list)"},
    {ftReference, u"FLDTYPE_Reference", u"Riferimento", u"Reference"},
    {ftDataSet, u"FLDTYPE_Container", u"Contenitore", u"Container"},
    {ftOraBlob, u"FLDTYPE_FileName", u"Carattere (nome file)", u"Character (file name)"},
    {ftOraClob, u"FLDTYPE_Directory", u"Carattere (cartella)", u"Character (directory)"},
    {ftWideMemo, u"FLDTYPE_WideMemo", u"Memo HTML (note)", u"Memo HTML (notes)"},
};

bool IsOneOf(TFieldType type, std::initializer_list<TFieldType> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Sets type, size and precision together; size comes before precision, so Retype(def, ftFMTBcd, 4,
// 15) gives Size 4 and Precision 15.
void Retype(TFieldDef* def, TFieldType type, int size, int precision)
{
    def->DataType = type;
    def->Size = size;
    def->Precision = precision;
}

// Brings a dictionary field to the type the database reports for its column, in two steps: first
// the types stored through another column type are mapped, then the per-system switch tests the
// already changed type. So a ftLargeint becomes ftInteger and stays so on every system.
void AdjustDictionaryField(TFieldDef* def, TSQLType sqlType)
{
    const TFieldType type = def->DataType;
    // A picture field becomes a 100-character string; its precision is kept.
    if (type == ftGraphic)
        Retype(def, ftString, 100, def->Precision);
    else if (type == ftLargeint)
        def->DataType = ftInteger;
    else if (IsOneOf(type, {ftVarBytes, ftArray, ftOraBlob, ftOraClob}))
        def->DataType = ftString;
    else if (type == ftWideMemo)
        def->DataType = ftMemo;

    switch (sqlType) {
    // NexusDB reads smallints as integers, floats without precision and date-times as timestamps.
    case TSQLNexusDB:
        if (def->DataType == ftSmallint)
            def->DataType = ftInteger;
        else if (def->DataType == ftFloat)
            def->Precision = 0;
        else if (def->DataType == ftDateTime)
            def->DataType = ftTimeStamp;
        break;
    // Currency becomes ftFMTBcd with Size 4 and Precision 15, the same shape AdjustDatabaseField
    // gives a database decimal of precision 18 and size 4 on these systems.
    case TSQLFirebird:
    case TSQLDb2:
        if (def->DataType == ftBoolean)
            def->DataType = ftSmallint;
        else if (def->DataType == ftFloat)
            def->Precision = 0;
        else if (def->DataType == ftDateTime)
            def->DataType = ftTimeStamp;
        else if (def->DataType == ftCurrency)
            Retype(def, ftFMTBcd, 4, 15);
        break;
    // MsSQL stores date, time and date-time all as DATETIME, so all three read back as
    // ftTimeStamp.
    case TSQLMsSQL:
        if (def->DataType == ftFloat)
            def->Precision = 0;
        else if (IsOneOf(def->DataType, {ftDate, ftTime, ftDateTime}))
            def->DataType = ftTimeStamp;
        break;
    // Float becomes ftFMTBcd with Precision 28 and Size 15, matching the number(28,15) column
    // GetSQLFieldType writes for a float on Oracle.
    case TSQLOracle:
        if (def->DataType == ftFloat)
            Retype(def, ftFMTBcd, 15, 28);
        else if (IsOneOf(def->DataType, {ftDate, ftTime, ftDateTime}))
            def->DataType = ftTimeStamp;
        break;
    }
}

// True only for a BCD or FMTBcd field with exactly this precision and size.
bool IsBcdOf(const TFieldDef* def, int precision, int size)
{
    return IsOneOf(def->DataType, {ftBCD, ftFMTBcd}) && def->Precision == precision && def->Size == size;
}

// Oracle reports number columns as BCD; the pairs tested are those of number(14,4), number(10),
// number(5) and number(1) in kSqlTypes, so each maps back to the field type that created it, e.g.
// precision 10 with size 0 becomes ftInteger. The first matching test wins.
void AdjustOracleDatabaseField(TFieldDef* def)
{
    if (IsBcdOf(def, 14, 4))
        Retype(def, ftCurrency, 0, 0);
    else if (IsBcdOf(def, 10, 0))
        Retype(def, ftInteger, 0, 0);
    else if (IsBcdOf(def, 5, 0))
        Retype(def, ftSmallint, 0, 0);
    else if (IsBcdOf(def, 1, 0))
        Retype(def, ftBoolean, 0, 0);
    else if (def->DataType == ftOraClob)
        def->DataType = ftMemo;
    else if (def->DataType == ftOraBlob)
        def->DataType = ftBlob;
    else if (def->DataType == ftFMTBcd && def->Precision == 32 && def->Size == 8)
        def->DataType = ftFloat;
}

// Normalises a field read from the database: wide strings and wide memos become their narrow forms
// and blob and memo sizes are cleared, then the per-system rules run on the result.
void AdjustDatabaseField(TFieldDef* def, TSQLType sqlType, bool devartInterBase)
{
    if (def->DataType == ftWideString)
        def->DataType = ftString;
    else if (IsOneOf(def->DataType, {ftBlob, ftMemo}))
        def->Size = 0;
    else if (def->DataType == ftWideMemo)
        Retype(def, ftMemo, 0, def->Precision);

    switch (sqlType) {
    case TSQLFirebird:
    case TSQLDb2:
        if (def->DataType == ftGraphic)
            def->DataType = ftBlob;
        else if (def->DataType == ftFMTBcd && def->Precision == 18 && def->Size == 4)
            def->Precision = 15;
        // Runs after the chain above, not as part of it: with the DevartInterBase driver every
        // FMTBcd field on Firebird gets precision 15, whatever precision was read.
        if (sqlType == TSQLFirebird && devartInterBase && def->DataType == ftFMTBcd)
            def->Precision = 15;
        break;
    case TSQLMsSQL:
        // A precision 19, size 4 decimal reads back as ftCurrency, the type a dictionary currency
        // field keeps on MsSQL.
        if (def->DataType == ftFMTBcd && def->Precision == 19 && def->Size == 4)
            Retype(def, ftCurrency, 0, 0);
        break;
    case TSQLOracle: AdjustOracleDatabaseField(def); break;
    case TSQLNexusDB: break;
    }
}

// Rewrites one dictionary default into the form the database reports. True and False, in any case,
// become 1 and 0 before the string test, so a text field with such a default also gets the digit
// unquoted; other text defaults are quoted, e.g. it's becomes 'it''s'.
QString AdjustDefaultValue(const QString& text, TSQLType sqlType, bool isString)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    // The standard timestamp expression is spelled per system and left as is on NexusDB, MsSQL and
    // Oracle.
    if (text == QLatin1String("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)")) {
        if (sqlType == TSQLDb2)
            return QStringLiteral("CURRENT TIMESTAMP");
        if (sqlType == TSQLFirebird)
            return QStringLiteral("CURRENT_TIMESTAMP");
        return text;
    }
    // A quote inside a text default is doubled, so the value stays one SQL literal.
    return isString
               ? QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'')
               : text;
}

}  // namespace

// Upper-cases the name and returns the first system, in TSQLType order, whose driver list contains
// it; e.g. "firebird20" is found inside "UIB FIREBIRD20" and gives TSQLFirebird. A part of a name
// also matches: "oracle" gives TSQLOracle through "DEVARTORACLE".
TSQLType GetDriverSQLType(const QString& driverName)
{
    const QString driver = driverName.toUpper();
    // An empty name is a substring of every list, so it is excluded here and reaches the throw
    // instead.
    if (!driver.isEmpty())
        for (int i = 0; i < SQLTypeCount; ++i)
            if (QString::fromLatin1(kSystems[i].Drivers).toUpper().contains(driver))
                return static_cast<TSQLType>(i);
    throw EDatabaseError(Format(VtCommonMessages::ERR_DRIVER_NOT_SUPPORTED(), {driverName}));
}

// A null connection reads as an empty driver name, so it throws ERR_DRIVER_NOT_SUPPORTED rather
// than returning a system.
TSQLType GetConnectionSQLType(const TSQLConnection* connection)
{
    return GetDriverSQLType(connection ? connection->DriverName() : QString());
}

// Like each Is...Connection helper here, throws for a null or unsupported connection instead of
// returning false.
bool IsFirebirdConnection(const TSQLConnection* connection)
{
    return GetConnectionSQLType(connection) == TSQLFirebird;
}

bool IsMsSqlConnection(const TSQLConnection* connection)
{
    return GetConnectionSQLType(connection) == TSQLMsSQL;
}

bool IsOracleConnection(const TSQLConnection* connection)
{
    return GetConnectionSQLType(connection) == TSQLOracle;
}

bool IsDb2Connection(const TSQLConnection* connection)
{
    return GetConnectionSQLType(connection) == TSQLDb2;
}

// Indexes kSystems directly, so the value must be a valid TSQLType ordinal.
QString SQLTypeToStr(TSQLType sqlType)
{
    return QString::fromLatin1(kSystems[sqlType].Name);
}

// Appends (size) to string and fixed-char types and (precision,size) to BCD types: ftString of
// size 50 on Oracle gives varchar2(50), ftFMTBcd of precision 15 and size 4 on Firebird gives
// NUMERIC(15,4), and ftFloat on Oracle gives number(28,15).
QString GetSQLFieldType(TFieldType fieldType, TSQLType sqlType, int size, int precision)
{
    QString text = SqlTypeCell(fieldType, sqlType);
    if (fieldType == ftString || fieldType == ftFixedChar)
        text += QStringLiteral("(%1)").arg(size);
    else if (fieldType == ftBCD || fieldType == ftFMTBcd)
        text += QStringLiteral("(%1,%2)").arg(precision).arg(size);
    else if (fieldType == ftFloat && sqlType == TSQLOracle)
        text += QLatin1String("(28,15)");
    return text;
}

// E.g. ftDateTime with size 0 gives 19, and ftString with size 0 reaches the default branch and
// returns 0.
int GetDefaultFieldSize(TFieldType fieldType, int size)
{
    if (size > 0)
        return size;
    switch (fieldType) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 5;
    case ftInteger:
    case ftDate:
    case ftAutoInc:
    case ftLargeint: return 10;
    case ftFloat: return 15;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return 12;
    case ftTime: return 8;
    case ftDateTime:
    case ftTimeStamp: return 19;
    case ftParadoxOle: return 20;
    case ftGuid: return 32;
    case ftUnknown:
    case ftBytes:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftInterface:
    case ftIDispatch:
    case ftFixedWideChar: return 0;
    // Unlisted types at or after ftOraTimeStamp in enum order give 0; earlier unlisted ones return
    // the given non-positive size unchanged.
    default: return fieldType >= ftOraTimeStamp ? 0 : size;
    }
}

int GetDataTypeClass(TFieldType fieldType)
{
    if (IsOneOf(fieldType, {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftFMTBcd}))
        return 1;
    if (IsOneOf(fieldType, {ftBoolean, ftDate, ftTime, ftDateTime, ftTimeStamp}))
        return 2;
    return 0;
}

// Looks up kCaptions; any other type falls back to its enumerator name from Qt's meta-object data
// for TFieldType, untranslated.
QString GetFieldTypeCaption(TFieldType fieldType)
{
    for (const TCaption& caption : kCaptions)
        if (caption.FieldType == fieldType)
            return Message(caption.Key, caption.Italian, caption.English);
    return QString::fromLatin1(QMetaEnum::fromType<TFieldType>().valueToKey(fieldType));
}

QString GetFieldTypeName(TFieldType fieldType)
{
    // Guards the FieldTypeNames index; a value out of range gives an empty string.
    if (fieldType < 0 || fieldType >= FieldTypeCount)
        return {};
    return QString::fromLatin1(FieldTypeNames[fieldType]);
}

// Modes 0 and 1 are translated; any other mode gives one fixed text that does not go through
// Message.
QString GetFieldAccessText(quint8 mode)
{
    switch (mode) {
    case 0: return Message(u"STR_READ_WRITE", u"Campo read/write", u"Read/write field");
    case 1: return Message(u"STR_READ_ONLY", u"Campo readonly", u"Readonly field");
    default: return QStringLiteral("Non utilizzato");
    }
}

// E.g. on Firebird rdb$relations matches RDB$, and on MsSQL a name starting with _wa matches _WA.
bool HasSystemPrefix(TSQLType sqlType, const QString& name)
{
    return name.startsWith(QLatin1String(kSystems[sqlType].SystemPrefix), Qt::CaseInsensitive);
}

bool HasCaseSensitiveIndexes(TSQLType sqlType)
{
    return kSystems[sqlType].CaseSensitiveIndexes;
}

// E.g. a 40-character name is cut to 31 characters on Firebird, 32 on Oracle and 18 on Db2;
// NexusDB and MsSQL have limit 0 and keep it whole.
QString TruncateIdentifier(const QString& name, TSQLType sqlType)
{
    const int limit = kSystems[sqlType].IdentifierLimit;
    return limit > 0 ? name.left(limit) : name;
}

// The connection check comes first and throws for a null or unsupported connection before any
// definition changes, so the later DriverName call always has a connection. dictionaryDefinition
// and databaseTable are dereferenced unchecked; only dictionaryDefaults may be null.
void SqlAdjustFieldDefs(const TSQLConnection* connection, TDataSet* dictionaryDefinition,
                        TStringList* dictionaryDefaults, TDataSet* databaseTable)
{
    const TSQLType sqlType = GetConnectionSQLType(connection);
    TFieldDefs& dictFields = dictionaryDefinition->FieldDefs();
    for (int i = 0; i < dictFields.Count(); ++i)
        AdjustDictionaryField(dictFields[i], sqlType);

    // Only the exact DevartInterBase driver name, ignoring case, turns on the extra Firebird
    // precision rule.
    const bool devartInterBase =
        connection->DriverName().compare(QLatin1String("DevartInterBase"), Qt::CaseInsensitive) == 0;
    TFieldDefs& dbFields = databaseTable->FieldDefs();
    for (int i = 0; i < dbFields.Count(); ++i)
        AdjustDatabaseField(dbFields[i], sqlType, devartInterBase);

    // On Firebird the dictionary indexes lose the case-insensitive option, so that option does not
    // count when they are compared with the database indexes.
    if (sqlType == TSQLFirebird) {
        TIndexDefs& dictIndexes = dictionaryDefinition->IndexDefs();
        for (int i = 0; i < dictIndexes.Count(); ++i)
            dictIndexes[i]->Options &= ~TIndexOptions(ixCaseInsensitive);
    }
    if (sqlType == TSQLMsSQL) {
        TIndexDefs& dbIndexes = databaseTable->IndexDefs();
        // Runs backwards so that deleting an index does not shift the ones still to be visited;
        // this prefix test is case-sensitive, unlike HasSystemPrefix.
        for (int i = dbIndexes.Count() - 1; i >= 0; --i)
            if (dbIndexes[i]->Name.startsWith(QLatin1String("_WA")))
                dbIndexes.Delete(i);
    }

    if (!dictionaryDefaults)
        return;
    // Defaults pair with dictionary fields by position; a default past the last field counts as
    // non-string, and empty lines stay empty.
    for (int i = 0; i < dictionaryDefaults->Count(); ++i) {
        const QString text = dictionaryDefaults->Strings(i);
        if (text.isEmpty())
            continue;
        // Uses the type left by AdjustDictionaryField, so a ftGraphic, ftVarBytes or ftArray
        // field, now ftString, gets its default quoted.
        const bool isString = i < dictFields.Count() && dictFields[i]->DataType == ftString;
        dictionaryDefaults->SetStrings(i, AdjustDefaultValue(text, sqlType, isString));
    }
}

// Messages of the structure comparison and the SQL text helpers.
namespace VtDbLib {

// Each message here gives its Italian and English texts the same %d and %s placeholders in the
// same order, so one argument list fills either language.
QString ERR_NOME_CAMPO_DIVERSO()
{
    return Message(u"ERR_NOME_CAMPO_DIVERSO", u"Nome del campo n.%d diverso: dizionario:%s; Database:%s",
                   u"Field name n.%d differs: dictionary:%s; Database:%s");
}
QString ERR_DIM_CAMPO_DIVERSA()
{
    return Message(u"ERR_DIM_CAMPO_DIVERSA", u"Dimensione del campo %s diverso: dizionario:%d; Database:%d",
                   u"Size of field %s differs: dictionary:%d; Database:%d");
}
QString ERR_PREC_CAMPO_DIVERSA()
{
    return Message(u"ERR_PREC_CAMPO_DIVERSA", u"Precisione del campo %s diverso: dizionario:%d; Database:%d",
                   u"Precision of field %s differs: dictionary:%d; Database:%d");
}
QString ERR_TIPO_CAMPO_DIVERSO()
{
    return Message(u"ERR_TIPO_CAMPO_DIVERSO", u"Tipo del campo %s diverso: dizionario:%s; Database:%s",
                   u"Type of field %s differs: dictionary:%s; Database:%s");
}
QString ERR_OBBL_CAMPO_DIVERSO()
{
    return Message(u"ERR_OBBL_CAMPO_DIVERSO", u"Obbligatorietà del campo %s diverso: dizionario:%s; Database:%s",
                   u"Requirement of field %s differs: dictionary:%s; Database:%s");
}
// The two defaults are shown between single quotes, so an empty default stays visible.
QString ERR_DEFAULT_CAMPO_DIVERSO()
{
    return Message(u"ERR_DEFAULT_CAMPO_DIVERSO",
                   u"Valore di default del campo %s diverso: dizionario:'%s'; Database:'%s'",
                   u"Default value for field %s differs: dictionary:'%s'; Database:'%s'");
}
QString ERR_NUM_CAMPI_DIVERSI()
{
    return Message(u"ERR_NUM_CAMPI_DIVERSI", u"Numero dei campi diversi: dizionario:%d; Database:%d",
                   u"Number of fields differs: dictionary:%d; Database:%d");
}
// A heading without placeholders, in the same form as ERR_STRUTTURA_INDICI_DIVERSA.
QString ERR_STRUTTURA_CAMPI_DIVERSA()
{
    return Message(u"ERR_STRUTTURA_CAMPI_DIVERSA", u"Struttura dei campi diversa:", u"Fields structure differs:");
}
QString ERR_NOME_INDICE_DIVERSO()
{
    return Message(u"ERR_NOME_INDICE_DIVERSO", u"Nome dell'indice diverso: dizionario:%s; Database:%s",
                   u"Index name differs: dictionary:%s; Database:%s");
}
QString ERR_CAMPI_INDICE_DIVERSI()
{
    return Message(u"ERR_CAMPI_INDICE_DIVERSI", u"Campi dell'indice n.%d diversi: dizionario:%s; Database:%s",
                   u"Fields of index n.%d are different: dictionary:%s; Database:%s");
}
QString ERR_OPZIONI_INDICE_DIVERSE()
{
    return Message(u"ERR_OPZIONI_INDICE_DIVERSE", u"Opzioni dell'indice %s diverse: dizionario:%s; Database:%s",
                   u"Options of index %s are different: dictionary:%s; Database:%s");
}
QString ERR_NUM_INDICI_DIVERSI()
{
    return Message(u"ERR_NUM_INDICI_DIVERSI", u"Numero degli indici diversi: dizionario:%d; Database:%d",
                   u"Numer of indexes differs: dictionary:%d; Database:%d");
}
QString ERR_STRUTTURA_INDICI_DIVERSA()
{
    return Message(u"ERR_STRUTTURA_INDICI_DIVERSA", u"Struttura degli indici diversa:", u"Indexes structure differs:");
}
QString ERR_CAMPO_NON_TROVATO()
{
    return Message(u"ERR_CAMPO_NON_TROVATO", u"Campo %s non trovato nella tabella del database",
                   u"Field %s not found in the table into database");
}
QString ERR_INDICE_NON_TROVATO()
{
    return Message(u"ERR_INDICE_NON_TROVATO", u"Indice %s non trovato nel database",
                   u"Index %s not found into database");
}
QString ERR_RICERCA_FALLITA()
{
    return Message(u"ERR_RICERCA_FALLITA", u"Corrispondenza non trovata!", u"Pattern not found!");
}
// The count of records comes first and the table name second.
QString STR_RECORD_AGGIORNATI()
{
    return Message(u"STR_RECORD_AGGIORNATI", u"Aggiornati %d records della tabella \"%s\"",
                   u"Updated %d records of table \"%s\"");
}

}  // namespace VtDbLib

}  // namespace corvix
