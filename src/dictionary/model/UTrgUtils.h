#pragma once

// The bodies of the system triggers (auto-class fields, server-side audit, auto containers) of
// each database system, built from the template files of that system. The files' texts are
// cached per system until ClearTriggerTemplates; every call expands into its own copy.

#include "VtDbLib.h"

#include <QString>

namespace corvix {

class TDictField;
class TDictTable;

// The fields the system triggers handle: an optional reference (its class column filled) and a
// master-container reference (its master's count kept). An inherited field is neither: its
// columns lie in the ancestor's table, whose own triggers handle them.
bool IsAutoClassField(TDictField* field);
bool IsAutoContainerField(TDictField* field);

// Empties the cached template texts of every system, so that the files are read again.
void ClearTriggerTemplates();

// The auto-class-fields trigger of the table's nullable references; empty when there are none or
// a template is missing (raising instead when asked to).
QString BuildAutoClassFieldsTrigger(TSQLType sqlType, TDictTable* table, int position, bool raiseIfMissing);
// The audit trigger stamping the creation and the last-update time and user; a pair with an
// empty name is left out.
QString BuildServerSideAuditTrigger(TSQLType sqlType, int position, const QString& creationTimeStampField,
                                    const QString& creationUserIdField, const QString& lastUpdateTimeStampField,
                                    const QString& lastUpdateUserIdField, bool raiseIfMissing);
// The trigger keeping the masters of the table's container references up to date; empty when
// the table has none.
QString BuildAutoContainersTrigger(TSQLType sqlType, TDictTable* table, int position, bool raiseIfMissing);

QString ExpandAutoClassField(const QString& part, const QString& fieldName, const QString& referencedClass);
QString ExpandAuditPart(const QString& part, const QString& operation, const QString& timeStampField,
                        const QString& userIdField);
QString ExpandAutoContainerField(const QString& part, const QString& fieldName, const QString& ownerTable,
                                 const QString& ownerContainer);
// The part expanded for every master-container field of the table, concatenated.
QString BuildAutoContainerPart(const QString& part, TDictTable* table);

}  // namespace corvix
