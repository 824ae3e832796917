// Stand-in until the connection layer lands.
#include "VtDBXpress.h"
namespace corvix {
void SqlExecInTransaction(TSQLConnection*, const QString&) { DatabaseError(QStringLiteral("not yet")); }
void SqlExecQuery(TSQLConnection*, const QString&) { DatabaseError(QStringLiteral("not yet")); }
// Refuses an unknown driver through GetConnectionSQLType, then answers the text as given without
// running it, whatever execute says.
QString SqlExecScript(TSQLConnection* connection, const QString& text, bool) { GetConnectionSQLType(connection); return text; }
// Answers 0 without querying the table.
int SqlRecordCount(TSQLConnection*, const QString&) { return 0; }
bool SqlTableIsEmpty(TSQLConnection*, const QString&) { return true; }
}
