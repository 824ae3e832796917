#pragma once

// The database systems behind a connection, the SQL type map and the per-system rules that the
// DDL builders, the metadata reader and the database manager share.

#include "db/DB.h"

#include <QString>

namespace corvix {

class TDataSet;
class TSQLConnection;
class TStringList;

// The database system of a connection; the ordinal is stored and compared as a byte.
enum TSQLType : quint8 { TSQLNexusDB, TSQLFirebird, TSQLMsSQL, TSQLOracle, TSQLDb2 };
inline constexpr int SQLTypeCount = TSQLDb2 + 1;

// How an existing table is changed: through temporary copy tables or by ALTER TABLE.
enum TUpgradeMode { umTempTables, umAlterTable };

// The system whose driver-name list holds the driver name (a substring search, ignoring case);
// EDatabaseError ERR_DRIVER_NOT_SUPPORTED when none does.
TSQLType GetDriverSQLType(const QString& driverName);
TSQLType GetConnectionSQLType(const TSQLConnection* connection);
bool IsFirebirdConnection(const TSQLConnection* connection);
bool IsMsSqlConnection(const TSQLConnection* connection);
bool IsOracleConnection(const TSQLConnection* connection);
bool IsDb2Connection(const TSQLConnection* connection);

// The enumeration name ("TSQLFirebird", ...).
QString SQLTypeToStr(TSQLType sqlType);

// The column type of a field type on a system; empty when the system has none.
QString GetSQLFieldType(TFieldType fieldType, TSQLType sqlType, int size, int precision);
// A display size: the given size when positive, else the type's default.
int GetDefaultFieldSize(TFieldType fieldType, int size);
// 1 numeric, 2 logical or temporal, 0 other.
int GetDataTypeClass(TFieldType fieldType);
QString GetFieldTypeCaption(TFieldType fieldType);
QString GetFieldTypeName(TFieldType fieldType);
QString GetFieldAccessText(quint8 mode);

bool HasSystemPrefix(TSQLType sqlType, const QString& name);
bool HasCaseSensitiveIndexes(TSQLType sqlType);
// Cuts a constraint name to the system's identifier limit.
QString TruncateIdentifier(const QString& name, TSQLType sqlType);

// Normalises, in place, the field and index definitions of the dictionary's definition of a
// table, its default values (one per dictionary field) and the definitions read from the
// database, so that they can be compared.
void SqlAdjustFieldDefs(const TSQLConnection* connection, TDataSet* dictionaryDefinition,
                        TStringList* dictionaryDefaults, TDataSet* databaseTable);

}  // namespace corvix
