/*
 * Reads Firebird's system catalogue through an open TSQLConnection and turns it into schema result
 * rows, field and index definitions, primary key lists and SQL type descriptions. Every catalogue
 * read goes through ReadCatalogue, which binds string parameters, runs one prepared command and
 * passes each fetched row to a callback. The Read* helpers shape those rows either into QVariant
 * rows laid out like the column lists that SchemaColumns returns, or into TFieldDefs and
 * TIndexDefs. FirebirdColumnType maps catalogue type codes to field types, sizes and type names,
 * turning scaled integers into BCD, and FirebirdResultType maps the client library's result codes
 * through it. IsFirebirdReservedWord does a binary search in a sorted word table.
 */
#include "FirebirdDatabase.h"

#include "SqlConnection.h"
#include "db/Fields.h"
#include "db/Params.h"

#include <ibase.h>

#include <algorithm>
#include <array>

namespace corvix {

namespace {

// Runs a catalogue query with its values bound in order, and gives each row to `read`.
template <class Read>
void ReadCatalogue(TSQLConnection* connection, const QString& sql, const QVariantList& values, Read read)
{
    // Every value is bound as an ftString input parameter, in list order, so the n-th value fills
    // the n-th "?" of the query.
    TParams params;
    for (const QVariant& value : values)
        params.CreateParam(ftString, {}, ptInput)->SetValue(value);
    const std::unique_ptr<TSQLCommand> command = connection->Prepare(sql);
    command->Execute(&params);
    // The close is registered only once Execute has returned, and it then runs on every exit,
    // including when `read` throws part way through the rows.
    const auto close = Finally([&command] { command->Close(); });
    // `read` receives an accessor rather than the row, so it fetches only the column indexes it
    // asks for, while the command is still on that row.
    while (command->Next())
        read([&command](int index) { return command->Value(index); });
}

// The column types of the catalogue (RDB$FIELD_TYPE).
enum TCatalogueType {
    fbShort = 7,
    fbLong = 8,
    fbFloat = 10,
    fbDate = 12,
    fbTime = 13,
    fbText = 14,
    fbInt64 = 16,
    fbBoolean = 23,
    fbDouble = 27,
    fbTimestamp = 35,
    fbVarying = 37,
    fbBlob = 261
};

// Catalogue scales are zero or negative, so negating gives the count of decimal places: subType 1,
// precision 9, scale -2 gives "NUMERIC(9,2)". Sub-type 2 names DECIMAL, and any other sub-type
// names NUMERIC.
QString NumericName(int subType, int precision, int scale)
{
    return QStringLiteral("%1(%2,%3)")
        .arg(subType == 2 ? QLatin1String("DECIMAL") : QLatin1String("NUMERIC"))
        .arg(precision)
        .arg(-scale);
}

// storageDigits is the digit count that the integer storage holds (4, 9 or 18, as the callers pass
// it).
TFirebirdColumnType ExactNumeric(int subType, int scale, int declaredPrecision, int storageDigits,
                                 TFieldType integerType, const char* integerName)
{
    // Only an unscaled column with sub-type 0 is a plain integer. A NUMERIC(4,0) has sub-type 1,
    // so it still becomes BCD with no decimal places.
    if (scale == 0 && subType == 0)
        return {integerType, 0, 0, QString::fromLatin1(integerName)};
    // The declared precision only changes the type name. The BCD precision is always the storage's
    // digit count, so NUMERIC(5,2) kept in an INTEGER gets precision 9 and the name
    // "NUMERIC(5,2)".
    const int precision = declaredPrecision > 0 ? declaredPrecision : storageDigits;
    return {ftFMTBcd, -scale, storageDigits, NumericName(subType, precision, scale)};
}

// Each of these lists gives, in order, the columns of one schema result. The rows that the
// matching Read* function builds must have the same count and order (4, 11, 10 and 6 values).
const std::vector<TSchemaColumn> kTableColumns{{"CATALOG_NAME", ftString, 31},
                                               {"SCHEMA_NAME", ftString, 31},
                                               {"TABLE_NAME", ftString, 31},
                                               {"TABLE_TYPE", ftInteger, 0}};
const std::vector<TSchemaColumn> kColumnColumns{
    {"CATALOG_NAME", ftString, 31},     {"SCHEMA_NAME", ftString, 31},      {"TABLE_NAME", ftString, 31},
    {"COLUMN_NAME", ftString, 31},      {"COLUMN_POSITION", ftSmallint, 0}, {"COLUMN_TYPENAME", ftString, 31},
    {"COLUMN_DATATYPE", ftSmallint, 0}, {"COLUMN_PRECISION", ftInteger, 0}, {"COLUMN_SCALE", ftSmallint, 0},
    {"COLUMN_LENGTH", ftInteger, 0},    {"COLUMN_NULLABLE", ftSmallint, 0}};
const std::vector<TSchemaColumn> kIndexColumns{{"CATALOG_NAME", ftString, 31},     {"SCHEMA_NAME", ftString, 31},
                                               {"TABLE_NAME", ftString, 31},       {"INDEX_NAME", ftString, 31},
                                               {"PKEY_NAME", ftString, 31},        {"COLUMN_NAME", ftString, 31},
                                               {"COLUMN_POSITION", ftSmallint, 0}, {"INDEX_TYPE", ftSmallint, 0},
                                               {"SORT_ORDER", ftString, 1},        {"FILTER", ftString, 255}};
const std::vector<TSchemaColumn> kProcedureColumns{{"CATALOG_NAME", ftString, 31}, {"SCHEMA_NAME", ftString, 31},
                                                   {"PROC_NAME", ftString, 31},    {"PROC_TYPE", ftInteger, 0},
                                                   {"IN_PARAMS", ftSmallint, 0},   {"OUT_PARAMS", ftSmallint, 0}};
// Returned for schema kinds that have no layout, so SchemaColumns can always return a reference.
const std::vector<TSchemaColumn> kNoColumns;

// An empty pattern adds no filter and no parameter. Otherwise the pattern is appended to `values`
// and bound as a parameter, never spliced into the SQL text.
QString PatternClause(const char* column, const QString& pattern, QVariantList& values)
{
    if (pattern.isEmpty())
        return {};
    values << pattern;
    // Catalogue names are fixed-width and padded with blanks, so the column is trimmed first.
    // Without that, a pattern such as "ORDERS" would not match the padded name.
    return QStringLiteral(" AND TRIM(%1) LIKE ?").arg(QLatin1String(column));
}

std::vector<QVector<QVariant>> ReadTables(TSQLConnection* connection, bool system, const QString& pattern)
{
    QVariantList values;
    // The numbered placeholders are filled in order: %1 is the type code given to real tables (4
    // for system tables, 1 for user tables), %2 picks system or user relations by flag, and %3 is
    // the optional pattern filter. Views always get 2, because their view BLR is not null.
    const QString sql = QStringLiteral(
                            "SELECT TRIM(RDB$RELATION_NAME), CASE WHEN RDB$VIEW_BLR IS NULL THEN %1 ELSE 2 END "
                            "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) %2 0%3 ORDER BY RDB$RELATION_NAME")
                            .arg(system ? 4 : 1)
                            .arg(system ? QLatin1String("<>") : QLatin1String("="))
                            .arg(PatternClause("RDB$RELATION_NAME", pattern, values));
    std::vector<QVector<QVariant>> rows;
    ReadCatalogue(connection, sql, values, [&rows](auto value) {
        // The catalogue and schema columns stay null. The row follows kTableColumns.
        rows.push_back({QVariant(), QVariant(), value(0).toString(), value(1).toInt()});
    });
    return rows;
}

// Scale keeps the catalogue's sign (zero or negative) and Length is the catalogue's byte length.
// Nullable is true only when neither the column nor its domain carries a NOT NULL flag.
struct TCatalogueColumn {
    QString Name;
    TFirebirdColumnType Type;
    int Scale = 0;
    int Length = 0;
    bool Nullable = true;
};

std::vector<TCatalogueColumn> ReadColumnsOf(TSQLConnection* connection, const QString& tableName)
{
    std::vector<TCatalogueColumn> columns;
    // The selected columns are read by index: 0 name, 1 type code, 2 sub-type, 3 byte length, 4
    // scale, 5 declared precision, 6 character length, 7 null flag. The column's own null flag
    // takes precedence over its domain's, and rows come in field-position order.
    ReadCatalogue(
        connection,
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
                       "F.RDB$FIELD_LENGTH, COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$FIELD_PRECISION, 0), "
                       "COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"),
        {tableName}, [&columns](auto value) {
            TCatalogueColumn column;
            column.Name = value(0).toString();
            column.Scale = value(4).toInt();
            column.Length = value(3).toInt();
            // The arguments are given in the order of FirebirdColumnType's parameters. Length and
            // Scale are passed as the catalogue stores them.
            column.Type = FirebirdColumnType(value(1).toInt(), value(2).toInt(), column.Length, column.Scale,
                                             value(5).toInt(), value(6).toInt());
            column.Nullable = value(7).toInt() == 0;
            columns.push_back(column);
        });
    return columns;
}

std::vector<QVector<QVariant>> ReadColumns(TSQLConnection* connection, const QString& tableName)
{
    std::vector<QVector<QVariant>> rows;
    int position = 0;
    // Positions are counted here from 1 in the query's field-position order, not taken from the
    // catalogue, so they stay contiguous.
    for (const TCatalogueColumn& column : ReadColumnsOf(connection, tableName)) {
        const TFirebirdColumnType& type = column.Type;
        // For character and byte types, both COLUMN_PRECISION and COLUMN_LENGTH report the size in
        // characters or bytes. For other types they report the precision and the byte length, so a
        // NUMERIC(5,2) held in an INTEGER reports 9, 2 and 4.
        const bool sized = IsStringType(type.DataType) || type.DataType == ftBytes || type.DataType == ftVarBytes;
        rows.push_back({QVariant(), QVariant(), tableName, column.Name, ++position, type.TypeName,
                        static_cast<int>(type.DataType), sized ? type.Size : type.Precision, -column.Scale,
                        sized ? type.Size : column.Length, column.Nullable ? 1 : 0});
    }
    return rows;
}

// One row per index segment, that is, one field of one index. An index over three fields yields
// three rows that share the same Name.
struct TCatalogueIndexRow {
    QString Name;
    QString Field;
    int Position = 0;
    bool Unique = false;
    bool Descending = false;
    bool Primary = false;
    QString Constraint;
};

std::vector<TCatalogueIndexRow> ReadIndexRows(TSQLConnection* connection, const QString& tableName)
{
    std::vector<TCatalogueIndexRow> rows;
    // Ordering by index name and then segment position keeps each index's segments adjacent and in
    // field order, which ReadFirebirdTableDefs and ReadFirebirdPrimaryKey rely on. The left join
    // keeps indexes that belong to no constraint.
    ReadCatalogue(
        connection,
        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME), S.RDB$FIELD_POSITION, "
                       "COALESCE(I.RDB$UNIQUE_FLAG, 0), COALESCE(I.RDB$INDEX_TYPE, 0), TRIM(RC.RDB$CONSTRAINT_TYPE), "
                       "TRIM(RC.RDB$CONSTRAINT_NAME) "
                       "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                       "LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                       "WHERE I.RDB$RELATION_NAME = ? ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"),
        {tableName}, [&rows](auto value) {
            TCatalogueIndexRow row;
            row.Name = value(0).toString();
            row.Field = value(1).toString();
            // The catalogue counts segment positions from 0, while the result counts them from 1.
            row.Position = value(2).toInt() + 1;
            row.Unique = value(3).toInt() == 1;
            row.Descending = value(4).toInt() == 1;
            // An index with no constraint reads a null constraint type, which compares unequal
            // here, so it is never primary.
            row.Primary = value(5).toString() == QLatin1String("PRIMARY KEY");
            if (row.Primary)
                row.Constraint = value(6).toString();
            rows.push_back(row);
        });
    return rows;
}

std::vector<QVector<QVariant>> ReadIndexes(TSQLConnection* connection, const QString& tableName)
{
    const std::vector<TCatalogueIndexRow> indexRows = ReadIndexRows(connection, tableName);
    // Every primary row carries the same constraint name, so the last one found is the table's
    // primary key name. It stays empty when the table has none.
    QString primaryKey;
    for (const TCatalogueIndexRow& row : indexRows)
        if (row.Primary)
            primaryKey = row.Constraint;
    std::vector<QVector<QVariant>> rows;
    for (const TCatalogueIndexRow& row : indexRows) {
        // A primary key index gets 6, meaning primary and unique. Another unique index gets 2, and
        // any other index gets 1.
        const int type = row.Primary ? 4 | 2 : (row.Unique ? 2 : 1);
        // PKEY_NAME is the table's primary key constraint on every row, not only on that key's
        // rows, and it is null when the table has no primary key. FILTER is always null.
        rows.push_back({QVariant(), QVariant(), tableName, row.Name,
                        primaryKey.isEmpty() ? QVariant() : QVariant(primaryKey), row.Field, row.Position, type,
                        row.Descending ? QStringLiteral("D") : QStringLiteral("A"), QVariant()});
    }
    return rows;
}

std::vector<QVector<QVariant>> ReadProcedures(TSQLConnection* connection, const QString& pattern)
{
    QVariantList values;
    // System procedures and procedures inside packages are left out. %1 is the optional name
    // filter built by PatternClause.
    const QString sql =
        QStringLiteral(
            "SELECT TRIM(RDB$PROCEDURE_NAME), COALESCE(RDB$PROCEDURE_INPUTS, 0), COALESCE(RDB$PROCEDURE_OUTPUTS, 0) "
            "FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL%1 "
            "ORDER BY RDB$PROCEDURE_NAME")
            .arg(PatternClause("RDB$PROCEDURE_NAME", pattern, values));
    std::vector<QVector<QVariant>> rows;
    ReadCatalogue(connection, sql, values, [&rows](auto value) {
        // PROC_TYPE is 1 for every procedure. The input and output counts default to 0 when the
        // catalogue leaves them null.
        rows.push_back({QVariant(), QVariant(), value(0).toString(), 1, value(1).toInt(), value(2).toInt()});
    });
    return rows;
}

}  // namespace

TFirebirdColumnType FirebirdColumnType(int fieldType, int subType, int length, int scale, int declaredPrecision,
                                       int charLength)
{
    // The character length is used when the catalogue gives one, and otherwise the byte length is
    // used. Result types pass a character count derived from the byte length.
    const int chars = charLength > 0 ? charLength : length;
    switch (fieldType) {
    // Worked example: code fbInt64, sub-type 1, scale -4 and no declared precision gives ftFMTBcd
    // with the name "NUMERIC(18,4)". With sub-type 0 and scale 0 the same code gives ftLargeint
    // "BIGINT".
    case fbShort: return ExactNumeric(subType, scale, declaredPrecision, 4, ftSmallint, "SMALLINT");
    case fbLong: return ExactNumeric(subType, scale, declaredPrecision, 9, ftInteger, "INTEGER");
    case fbInt64: return ExactNumeric(subType, scale, declaredPrecision, 18, ftLargeint, "BIGINT");
    case fbFloat: return {ftFloat, 0, 0, QStringLiteral("FLOAT")};
    case fbDouble: return {ftFloat, 0, 0, QStringLiteral("DOUBLE PRECISION")};
    case fbDate: return {ftDate, 0, 0, QStringLiteral("DATE")};
    case fbTime: return {ftTime, 0, 0, QStringLiteral("TIME")};
    case fbTimestamp: return {ftTimeStamp, 0, 0, QStringLiteral("TIMESTAMP")};
    case fbBoolean: return {ftBoolean, 0, 0, QStringLiteral("BOOLEAN")};
    case fbText: return {ftFixedChar, chars, 0, QStringLiteral("CHAR(%1)").arg(chars)};
    case fbVarying: return {ftString, chars, 0, QStringLiteral("VARCHAR(%1)").arg(chars)};
    // Sub-type 1 is text and becomes a memo. Every other sub-type becomes a binary blob, with the
    // number kept in the name.
    case fbBlob: return {subType == 1 ? ftMemo : ftBlob, 0, 0, QStringLiteral("BLOB SUB_TYPE %1").arg(subType)};
    // An unlisted code still yields a named result, ftUnknown "UNKNOWN", rather than failing.
    default: return {ftUnknown, 0, 0, QStringLiteral("UNKNOWN")};
    }
}

// Here `scale` has the opposite sign to the catalogue's, so it is negated before being passed on.
// There is no declared precision, so type names use the storage digits: SQL_LONG with scale 2
// becomes ftFMTBcd "NUMERIC(9,2)".
TFirebirdColumnType FirebirdResultType(int sqlType, int length, int scale)
{
    // The result codes of the client library, their nullable bit cleared, as catalogue types.
    const int numericSubType = scale != 0 ? 1 : 0;
    switch (sqlType & ~1) {
    case SQL_SHORT: return FirebirdColumnType(fbShort, numericSubType, 2, -scale, 0, 0);
    case SQL_LONG: return FirebirdColumnType(fbLong, numericSubType, 4, -scale, 0, 0);
    case SQL_INT64: return FirebirdColumnType(fbInt64, numericSubType, 8, -scale, 0, 0);
    case SQL_FLOAT: return FirebirdColumnType(fbFloat, 0, 4, 0, 0, 0);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FirebirdColumnType(fbDouble, 0, 8, 0, 0, 0);
    case SQL_TYPE_DATE: return FirebirdColumnType(fbDate, 0, 4, 0, 0, 0);
    case SQL_TYPE_TIME: return FirebirdColumnType(fbTime, 0, 4, 0, 0, 0);
    case SQL_TIMESTAMP: return FirebirdColumnType(fbTimestamp, 0, 8, 0, 0, 0);
    case SQL_BOOLEAN: return FirebirdColumnType(fbBoolean, 0, 1, 0, 0, 0);
    // Texts arrive in the connection's UTF-8: up to four bytes a character.
    case SQL_TEXT: return FirebirdColumnType(fbText, 0, length, 0, 0, length % 4 == 0 ? length / 4 : length);
    // Only a byte length divisible by 4 is turned into characters: 40 bytes become VARCHAR(10),
    // while 6 bytes stay VARCHAR(6).
    case SQL_VARYING: return FirebirdColumnType(fbVarying, 0, length, 0, 0, length % 4 == 0 ? length / 4 : length);
    // A text blob carries its character set where other columns carry their scale.
    case SQL_BLOB: return FirebirdColumnType(fbBlob, scale != 0 ? 1 : 0, 8, 0, 0, 0);
    // An unknown code gives a value-initialised type rather than the catalogue's "UNKNOWN" entry.
    default: return {};
    }
}

const std::vector<TSchemaColumn>& SchemaColumns(TSchemaType type)
{
    switch (type) {
    case stTables:
    // User and system tables share one layout, because ReadTables builds both kinds of row.
    case stSysTables: return kTableColumns;
    case stColumns: return kColumnColumns;
    case stIndexes: return kIndexColumns;
    case stProcedures: return kProcedureColumns;
    default: return kNoColumns;
    }
}

// objectName selects the table for the column and index kinds. pattern filters table and procedure
// names and is ignored for the other kinds.
std::vector<QVector<QVariant>> ReadFirebirdSchema(TSQLConnection* connection, TSchemaType type,
                                                  const QString& objectName, const QString& pattern)
{
    switch (type) {
    case stTables: return ReadTables(connection, false, pattern);
    case stSysTables: return ReadTables(connection, true, pattern);
    case stColumns: return ReadColumns(connection, objectName);
    case stIndexes: return ReadIndexes(connection, objectName);
    case stProcedures: return ReadProcedures(connection, pattern);
    // Any other schema kind is reported through DatabaseError.
    default: DatabaseError(QStringLiteral("Schema information of this kind is not available"));
    }
}

void ReadFirebirdTableDefs(TSQLConnection* connection, const QString& tableName, TFieldDefs& fieldDefs,
                           TIndexDefs& indexDefs)
{
    // Both collections are cleared first, so the call replaces earlier definitions rather than
    // adding to them.
    fieldDefs.Clear();
    int fieldNo = 0;
    for (const TCatalogueColumn& column : ReadColumnsOf(connection, tableName)) {
        // The last argument marks the field as required, which is the inverse of Nullable. Field
        // numbers count from 1 in field-position order.
        TFieldDef* def = fieldDefs.Add(column.Name, column.Type.DataType, column.Type.Size, !column.Nullable);
        def->Precision = column.Type.Precision;
        def->FieldNo = ++fieldNo;
    }
    indexDefs.Clear();
    TIndexDef* current = nullptr;
    for (const TCatalogueIndexRow& row : ReadIndexRows(connection, tableName)) {
        // A new definition starts whenever the index name changes. This works only because
        // ReadIndexRows returns each index's segments next to each other, and the options are
        // taken from the first segment.
        if (!current || current->Name != row.Name) {
            TIndexOptions options;
            options.setFlag(ixPrimary, row.Primary);
            // A primary key is always flagged unique too, whatever its unique flag says.
            options.setFlag(ixUnique, row.Primary || row.Unique);
            options.setFlag(ixDescending, row.Descending);
            current = indexDefs.Add(row.Name, row.Field, options);
        } else {
            // Later segments are appended with ';' as separator: segments A and then B give "A;B".
            current->Fields += QLatin1Char(';') + row.Field;
        }
        // For a descending index, DescFields is reset to all fields so far on each segment, so
        // after the last segment it lists every field of the index.
        if (row.Descending)
            current->DescFields = current->Fields;
    }
}

QStringList ReadFirebirdPrimaryKey(TSQLConnection* connection, const QString& tableName)
{
    QStringList fields;
    // Fields come in segment order, because the rows are sorted by position within each index. The
    // list is empty when the table has no primary key.
    for (const TCatalogueIndexRow& row : ReadIndexRows(connection, tableName))
        if (row.Primary)
            fields << row.Field;
    return fields;
}

namespace {

// The reserved words of Firebird's SQL, sorted.
constexpr std::array kReservedWords = {"ADD",
                                       "ADMIN",
                                       "ALL",
                                       "ALTER",
                                       "AND",
                                       "ANY",
                                       "AS",
                                       "AT",
                                       "AVG",
                                       "BEGIN",
                                       "BETWEEN",
                                       "BIGINT",
                                       "BIT_LENGTH",
                                       "BLOB",
                                       "BOOLEAN",
                                       "BOTH",
                                       "BY",
                                       "CASE",
                                       "CAST",
                                       "CHAR",
                                       "CHARACTER",
                                       "CHARACTER_LENGTH",
                                       "CHAR_LENGTH",
                                       "CHECK",
                                       "CLOSE",
                                       "COLLATE",
                                       "COLUMN",
                                       "COMMIT",
                                       "CONNECT",
                                       "CONSTRAINT",
                                       "CORR",
                                       "COUNT",
                                       "COVAR_POP",
                                       "COVAR_SAMP",
                                       "CREATE",
                                       "CROSS",
                                       "CURRENT",
                                       "CURRENT_CONNECTION",
                                       "CURRENT_DATE",
                                       "CURRENT_ROLE",
                                       "CURRENT_TIME",
                                       "CURRENT_TIMESTAMP",
                                       "CURRENT_TRANSACTION",
                                       "CURRENT_USER",
                                       "CURSOR",
                                       "DATE",
                                       "DAY",
                                       "DEC",
                                       "DECIMAL",
                                       "DECLARE",
                                       "DEFAULT",
                                       "DELETE",
                                       "DELETING",
                                       "DETERMINISTIC",
                                       "DISCONNECT",
                                       "DISTINCT",
                                       "DOUBLE",
                                       "DROP",
                                       "ELSE",
                                       "END",
                                       "ESCAPE",
                                       "EXECUTE",
                                       "EXISTS",
                                       "EXTERNAL",
                                       "EXTRACT",
                                       "FALSE",
                                       "FETCH",
                                       "FILTER",
                                       "FLOAT",
                                       "FOR",
                                       "FOREIGN",
                                       "FROM",
                                       "FULL",
                                       "FUNCTION",
                                       "GDSCODE",
                                       "GLOBAL",
                                       "GRANT",
                                       "GROUP",
                                       "HAVING",
                                       "HOUR",
                                       "IN",
                                       "INDEX",
                                       "INNER",
                                       "INSENSITIVE",
                                       "INSERT",
                                       "INSERTING",
                                       "INT",
                                       "INTEGER",
                                       "INTO",
                                       "IS",
                                       "JOIN",
                                       "LEADING",
                                       "LEFT",
                                       "LIKE",
                                       "LOCALTIME",
                                       "LOCALTIMESTAMP",
                                       "LONG",
                                       "LOWER",
                                       "MAX",
                                       "MERGE",
                                       "MIN",
                                       "MINUTE",
                                       "MONTH",
                                       "NATIONAL",
                                       "NATURAL",
                                       "NCHAR",
                                       "NO",
                                       "NOT",
                                       "NULL",
                                       "NUMERIC",
                                       "OCTET_LENGTH",
                                       "OF",
                                       "OFFSET",
                                       "ON",
                                       "ONLY",
                                       "OPEN",
                                       "OR",
                                       "ORDER",
                                       "OUTER",
                                       "OVER",
                                       "PARAMETER",
                                       "PLAN",
                                       "POSITION",
                                       "POST_EVENT",
                                       "PRECISION",
                                       "PRIMARY",
                                       "PROCEDURE",
                                       "RDB$DB_KEY",
                                       "RDB$RECORD_VERSION",
                                       "REAL",
                                       "RECORD_VERSION",
                                       "RECREATE",
                                       "RECURSIVE",
                                       "REFERENCES",
                                       "REGR_AVGX",
                                       "REGR_AVGY",
                                       "REGR_COUNT",
                                       "REGR_INTERCEPT",
                                       "REGR_R2",
                                       "REGR_SLOPE",
                                       "REGR_SXX",
                                       "REGR_SXY",
                                       "REGR_SYY",
                                       "RELEASE",
                                       "RETURN",
                                       "RETURNING_VALUES",
                                       "RETURNS",
                                       "REVOKE",
                                       "RIGHT",
                                       "ROLLBACK",
                                       "ROW",
                                       "ROWS",
                                       "ROW_COUNT",
                                       "SAVEPOINT",
                                       "SCROLL",
                                       "SECOND",
                                       "SELECT",
                                       "SENSITIVE",
                                       "SET",
                                       "SIMILAR",
                                       "SMALLINT",
                                       "SOME",
                                       "SQLCODE",
                                       "SQLSTATE",
                                       "START",
                                       "STDDEV_POP",
                                       "STDDEV_SAMP",
                                       "SUM",
                                       "TABLE",
                                       "THEN",
                                       "TIME",
                                       "TIMESTAMP",
                                       "TO",
                                       "TRAILING",
                                       "TRIGGER",
                                       "TRIM",
                                       "TRUE",
                                       "UNION",
                                       "UNIQUE",
                                       "UNKNOWN",
                                       "UPDATE",
                                       "UPDATING",
                                       "UPPER",
                                       "USER",
                                       "USING",
                                       "VALUE",
                                       "VALUES",
                                       "VARCHAR",
                                       "VARIABLE",
                                       "VARYING",
                                       "VAR_POP",
                                       "VAR_SAMP",
                                       "VIEW",
                                       "WHEN",
                                       "WHERE",
                                       "WHILE",
                                       "WITH",
                                       "YEAR"};

}  // namespace

bool IsFirebirdReservedWord(const QString& name)
{
    // Matching ignores case. Characters outside Latin-1 are replaced by toLatin1, and no word in
    // the table contains the replacement, so such a name never matches.
    const QByteArray upper = name.toUpper().toLatin1();
    // The comparator orders by QByteArray's byte comparison. This works only while kReservedWords
    // stays sorted in byte order, where '_' and '$' are placed by their codes, so
    // "CHARACTER_LENGTH" comes before "CHAR_LENGTH".
    const auto it = std::lower_bound(kReservedWords.begin(), kReservedWords.end(), upper,
                                     [](const char* word, const QByteArray& key) { return key.compare(word) > 0; });
    // lower_bound gives the first word not below the key, so the name is reserved only on an exact
    // match. An empty name stops at "ADD" and is not reserved.
    return it != kReservedWords.end() && upper == *it;
}

}  // namespace corvix
