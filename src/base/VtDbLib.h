#pragma once

// The database systems behind a connection, the SQL type map and the per-system rules that the
// DDL builders, the metadata reader and the database manager share; the comparison of table
// structures and the SQL text helpers.

#include "StringList.h"
#include "db/DB.h"
#include "db/DataSet.h"
#include "db/Params.h"

#include <QString>
#include <QStringList>

namespace corvix {

class TSQLConnection;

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

// --- Structure comparison and SQL text helpers ------------------------------------------------

// How imported rows are written into a table.
enum class TVtAppendMode { amAppendIfEmpty, amAppend, amReplace, amMerge, amTranslations };
using enum TVtAppendMode;

// The first field definition whose name equals name ignoring case; nullptr when none.
TFieldDef* FindCollectionItemByName(const TFieldDefs& collection, const QString& name);
TIndexDef* FindIndexDefByName(const TIndexDefs& indexDefs, const QString& name);
// The first index definition whose field list equals fields ignoring case.
TIndexDef* FindIndexDefByFields(const TIndexDefs& indexDefs, const QString& fields);
// The names of the options present, in bit order, joined by "; ".
QString IndexOptionsText(TIndexOptions options);

// The differences of two field definitions as messages appended one after the other; empty
// when equal. Required flags and defaults are compared only for tables.
QString CompareFieldDefs(const TFieldDef& dictDef, const TFieldDef& dbDef, int index, bool isView, bool isSP,
                         const QString& dictDefault, const QString& dbDefault);
// Two column defaults are the same when they differ only in the case of letters outside string
// literals: keywords ignore case, the text of a literal does not.
bool SameDefaultValue(const QString& a, const QString& b);
// Default lists may be null or shorter than the definitions: missing lines read as empty.
// With raiseError the differences are raised as EDatabaseError, otherwise only false returned.
bool CheckFieldDefsEqual(const TFieldDefs& dictDefs, const TFieldDefs& dbDefs, bool isView, bool isSP,
                         const TStrings* dictDefaults, const TStrings* dbDefaults, bool raiseError);
QString CompareIndexDefs(const TIndexDef& dictDef, const TIndexDef& dbDef);
// More database indexes than dictionary ones are allowed.
bool CheckIndexDefsEqual(const TIndexDefs& dictDefs, const TIndexDefs& dbDefs, bool isView, bool isSP, bool raiseError);
QString GetPrimaryKeyName(const QString& tableName);

// "INSERT INTO table (fields) VALUES (:fields)" over every field, in order.
QString BuildInsertStatement(const TFields& fields, const QString& tableName);
// "UPDATE table SET ... WHERE (key = :key) and ..."; EAssertionFailed without key fields.
QString BuildUpdateStatement(const TFields& fields, const QString& tableName, const QStringList& keyFields,
                             TVtAppendMode appendMode);
// Each parameter named after a field takes the field's type and value.
void FieldsToParams(const TFields& fields, TParams& params);
// Cuts a script into its statements at the separator: a one-character separator anywhere on a
// line, a longer one on a line of its own (upper case). Comments, blank lines and lines
// starting with "--" are dropped; string literals and quoted identifiers are never cut, and
// "SET TERM new old" switches the separator for procedure and trigger bodies.
void SplitSQLScript(const QString& script, const QString& separator, TStrings& statements);
// Assigns a value with the field's change and validation handlers off and read-only cleared.
void SetFieldValueSilently(TField* field, const QVariant& value);
// The display or edit text without the field's get-text handler.
QString GetFieldDisplayTextNoEvent(TField* field);
QString GetFieldTextNoEvent(TField* field);

// Messages of the unit, each in the current language.
namespace VtDbLib {

QString ERR_NOME_CAMPO_DIVERSO();
QString ERR_DIM_CAMPO_DIVERSA();
QString ERR_PREC_CAMPO_DIVERSA();
QString ERR_TIPO_CAMPO_DIVERSO();
QString ERR_OBBL_CAMPO_DIVERSO();
QString ERR_DEFAULT_CAMPO_DIVERSO();
QString ERR_NUM_CAMPI_DIVERSI();
QString ERR_STRUTTURA_CAMPI_DIVERSA();
QString ERR_NOME_INDICE_DIVERSO();
QString ERR_CAMPI_INDICE_DIVERSI();
QString ERR_OPZIONI_INDICE_DIVERSE();
QString ERR_NUM_INDICI_DIVERSI();
QString ERR_STRUTTURA_INDICI_DIVERSA();
QString ERR_CAMPO_NON_TROVATO();
QString ERR_INDICE_NON_TROVATO();
QString ERR_RICERCA_FALLITA();
QString STR_RECORD_AGGIORNATI();

}  // namespace VtDbLib

}  // namespace corvix
