#pragma once

// The database library: SQL types of the supported systems, structure comparison and SQL text
// helpers.

#include "db/DataSet.h"
#include "db/Params.h"
#include "StringList.h"

#include <QString>
#include <QStringList>

namespace corvix {

QString GetFieldTypeName(TFieldType type);  // TEMP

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
QString CompareFieldDefs(const TFieldDef& dictDef, const TFieldDef& dbDef, int index, bool isView,
                         bool isSP, const QString& dictDefault, const QString& dbDefault);
// Default lists may be null or shorter than the definitions: missing lines read as empty.
// With raiseError the differences are raised as EDatabaseError, otherwise only false returned.
bool CheckFieldDefsEqual(const TFieldDefs& dictDefs, const TFieldDefs& dbDefs, bool isView, bool isSP,
                         const TStrings* dictDefaults, const TStrings* dbDefaults, bool raiseError);
QString CompareIndexDefs(const TIndexDef& dictDef, const TIndexDef& dbDef);
// More database indexes than dictionary ones are allowed.
bool CheckIndexDefsEqual(const TIndexDefs& dictDefs, const TIndexDefs& dbDefs, bool isView, bool isSP,
                         bool raiseError);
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

}  // namespace corvix
