#pragma once

// Firebird specifics of the SQL layer: creating database files through the client library, the
// column types of the catalogue and the schema information read from it.

#include "db/DB.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

namespace corvix {

class TSQLConnection;
class TFieldDefs;
class TIndexDefs;

// Creates an empty database file through the client library's create-database call: embedded in
// the process when the name has no host, else on the server named by "host[/port]:path".
// EDatabaseError with the library's message when it fails (an existing file is never replaced).
void CreateFirebirdDatabase(const QString& database, const QString& userName = {}, const QString& password = {},
                            const QString& charSet = QStringLiteral("UTF8"), int pageSize = 8192);

// A column type of the catalogue (RDB$FIELDS) as a field definition. Exact numerics are
// fixed-point with the digits of their storage (4, 9 or 18) as precision and the decimals as
// size, so that a column created from a definition reads back as that definition.
struct TFirebirdColumnType {
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    QString TypeName;  // the declaration ("VARCHAR(40)", "NUMERIC(15,4)", "BLOB SUB_TYPE 1")
};
TFirebirdColumnType FirebirdColumnType(int fieldType, int subType, int length, int scale, int declaredPrecision,
                                       int charLength);
// The same for a column of a query result, from the driver's SQL type code (nullable bit
// included), its length in bytes and its scale.
TFirebirdColumnType FirebirdResultType(int sqlType, int length, int scale);

// Schema information: which rows a schema dataset holds.
enum TSchemaType { stNoSchema, stTables, stSysTables, stProcedures, stColumns, stProcedureParams, stIndexes };

// One column of a schema dataset.
struct TSchemaColumn {
    const char* Name;
    TFieldType DataType;
    int Size;
};

// The columns of a schema dataset of that type, and its rows read from the catalogue of a
// Firebird database: tables and views (TABLE_TYPE 1 and 2, system tables 4), the columns or the
// indexes of one table (INDEX_TYPE flags: 1 non-unique, 2 unique, 4 primary key; SORT_ORDER "A" or
// "D"; COLUMN_POSITION from 1), the stored procedures. Names are bound as parameters; the
// pattern is a LIKE pattern.
const std::vector<TSchemaColumn>& SchemaColumns(TSchemaType type);
std::vector<QVector<QVariant>> ReadFirebirdSchema(TSQLConnection* connection, TSchemaType type,
                                                  const QString& objectName, const QString& pattern);

// The field and index definitions of a table from the catalogue (empty for an unknown table).
void ReadFirebirdTableDefs(TSQLConnection* connection, const QString& tableName, TFieldDefs& fieldDefs,
                           TIndexDefs& indexDefs);
// The fields of the table's primary key, in key order.
QStringList ReadFirebirdPrimaryKey(TSQLConnection* connection, const QString& tableName);

// A reserved word of Firebird's SQL, without regard to case: a name that is one must be quoted.
bool IsFirebirdReservedWord(const QString& name);

}  // namespace corvix
