// Reading the index definitions of a table from the database.

#include "VtDBXpress.h"

#include "Formats.h"
#include "VtStrUtils.h"
#include "dbx/SqlDataSet.h"

#include <QScopeGuard>

namespace corvix {

namespace {

// Answers the query already open and owned by the caller; if Open raises, the query is freed
// before anything is returned.
std::unique_ptr<TSQLQuery> OpenQuery(TSQLConnection* connection, const QString& sql)
{
    auto query = std::make_unique<TSQLQuery>();
    query->SetSQLConnection(connection);
    query->SetParamCheck(false);
    query->SetSQL(sql);
    query->Open();
    return query;
}

// The name of the table's primary-key constraint; empty when it has none.
QString InterBasePrimaryKeyName(TSQLConnection* connection, const QString& tableName)
{
    // DISTINCT because the segment join gives one row per key column, e.g. a three-column key
    // yields three equal rows.
    const auto query =
        OpenQuery(connection,
                  QStringLiteral("SELECT DISTINCT RC.RDB$CONSTRAINT_NAME AS PKNAME FROM RDB$RELATION_CONSTRAINTS RC   "
                                 "LEFT JOIN RDB$INDICES I ON     (I.RDB$INDEX_NAME = RC.RDB$INDEX_NAME)   "
                                 "LEFT JOIN RDB$INDEX_SEGMENTS S ON     (S.RDB$INDEX_NAME = I.RDB$INDEX_NAME) "
                                 "WHERE (RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY')   AND (I.RDB$RELATION_NAME = ") +
                      QuotedStr(tableName) + QLatin1Char(')'));
    // Trimmed so it compares with the index names read below.
    return query->Eof() ? QString() : query->FieldByName(QStringLiteral("PKNAME"))->AsString().trimmed();
}

TIndexOptions SchemaIndexOptions(int indexType, const QString& sortOrder, TSQLType sqlType)
{
    TIndexOptions options;
    // Bit 4 sets primary and unique, and bit 2 sets unique; e.g. type 6 gives primary and unique,
    // and type 2 gives unique only.
    if (indexType & 4)
        options |= ixPrimary | ixUnique;
    if (indexType & 2)
        options |= ixUnique;
    if (sortOrder == QStringLiteral("D"))
        options |= ixDescending;
    // Non-primary indexes are marked case-insensitive on systems that HasCaseSensitiveIndexes
    // reports as lacking case-sensitive ones.
    if (!options.testFlag(ixPrimary) && !HasCaseSensitiveIndexes(sqlType))
        options |= ixCaseInsensitive;
    return options;
}

}  // namespace

void SetIndexFieldPosition(TIndexDef& indexDef, const QString& columnName, int position)
{
    QStringList fields;
    // An empty list is not split, since splitting it would give one empty entry. E.g. empty Fields
    // with column B at position 1 gives ";B", and Fields "A" with C at position 2 gives "A;;C".
    if (!indexDef.Fields.isEmpty())
        fields = indexDef.Fields.split(QLatin1Char(';'));
    while (fields.size() <= position)
        fields << QString();
    fields[position] = columnName;
    indexDef.Fields = fields.join(QLatin1Char(';'));
}

bool IsPrimaryIndexOptions(const QString& /*name*/, TIndexOptions options)
{
    return options.testFlag(ixPrimary);
}

std::unique_ptr<TSQLDataSet> OpenSchemaDataSet(TSQLConnection* connection, TSchemaType schemaType,
                                               const QString& objectName, const QString& schemaPattern,
                                               const QString& packageName, const QString& schemaName, QString* failure)
{
    auto dataSet = std::make_unique<TSQLDataSet>();
    try {
        // Opens a closed connection first. Any library exception along the way frees the dataset,
        // so null is returned and the message goes to failure when one is given.
        if (!connection->Connected())
            connection->Open();
        dataSet->SetSQLConnection(connection);
        dataSet->SetSchemaInfo(schemaType, objectName, schemaPattern, packageName);
        dataSet->SetSchemaName(schemaName);
        dataSet->Open();
    } catch (const Exception& e) {
        if (failure)
            *failure = e.Message();
        FreeKeepingConnection(connection, dataSet);
    }
    return dataSet;
}

void FreeKeepingConnection(TSQLConnection* connection, std::unique_ptr<TSQLDataSet>& dataSet)
{
    // KeepConnection is forced on while the dataset is destroyed, so freeing it does not close the
    // connection; the guard restores the old value even if destruction raises.
    const bool keep = connection->KeepConnection();
    const auto restore = qScopeGuard([&] { connection->SetKeepConnection(keep); });
    connection->SetKeepConnection(true);
    dataSet.reset();
}

TSQLDataSet* DbxErrorIfNil(TSQLDataSet* dataSet, const QString& cause)
{
    if (!dataSet)
        throw TDBXError(11, cause.isEmpty() ? QStringLiteral("DataSet") : QStringLiteral("DataSet: ") + cause);
    return dataSet;
}

void SqlGetIndexDefs(TSQLConnection* connection, const QString& schemaName, const QString& tableName, bool allIndexes,
                     TIndexDefs& indexDefs)
{
    // A case-insensitive match on the driver library name sends InterBase connections to the
    // system-table reader.
    if (connection->Params()
            .Values(QStringLiteral("LibraryName"))
            .compare(QLatin1String("dbexpint.dll"), Qt::CaseInsensitive) == 0) {
        SqlGetInterBaseIndexDefs(connection, schemaName, tableName, allIndexes, indexDefs);
        return;
    }
    const TSQLType sqlType = GetConnectionSQLType(connection);
    QString failure;
    std::unique_ptr<TSQLDataSet> dataSet =
        OpenSchemaDataSet(connection, stIndexes, tableName, {}, {}, schemaName, &failure);
    // Set before DbxErrorIfNil so the dataset is freed, with the connection kept, on every exit,
    // including the raise for a null dataset.
    const auto free = qScopeGuard([&] { FreeKeepingConnection(connection, dataSet); });
    DbxErrorIfNil(dataSet.get(), failure);
    indexDefs.Clear();
    TField* indexName = dataSet->FieldByName(QStringLiteral("INDEX_NAME"));
    TField* indexType = dataSet->FieldByName(QStringLiteral("INDEX_TYPE"));
    TField* sortOrder = dataSet->FieldByName(QStringLiteral("SORT_ORDER"));
    TField* columnName = dataSet->FieldByName(QStringLiteral("COLUMN_NAME"));
    TField* columnPosition = dataSet->FieldByName(QStringLiteral("COLUMN_POSITION"));
    for (; !dataSet->Eof(); dataSet->Next()) {
        const QString name = indexName->AsString();
        if (name.isEmpty())
            continue;
        const TIndexOptions options = SchemaIndexOptions(indexType->AsInteger(), sortOrder->AsString(), sqlType);
        // System-named indexes are skipped, and so is every non-primary one unless allIndexes is
        // set.
        if (HasSystemPrefix(sqlType, name) || (!options.testFlag(ixPrimary) && !allIndexes))
            continue;
        // The schema gives one row per index column, so later rows of the same index find its
        // definition and add their column and options.
        TIndexDef* def = FindIndexDefByName(indexDefs, name);
        if (!def)
            def = indexDefs.Add(name, {}, {});
        def->Options |= options;
        SetIndexFieldPosition(*def, columnName->AsString(), columnPosition->AsInteger());
    }
    // Positions that start at 1 leave slot 0 empty, e.g. ";ID"; the leading separator is removed
    // to give "ID".
    for (int i = 0; i < indexDefs.Count(); ++i)
        if (indexDefs[i]->Fields.startsWith(QLatin1Char(';')))
            indexDefs[i]->Fields.remove(0, 1);
}

void SqlGetInterBaseIndexDefs(TSQLConnection* connection, const QString& /*schemaName*/, const QString& tableName,
                              bool allIndexes, TIndexDefs& indexDefs)
{
    indexDefs.Clear();
    // Ordered by index and position, so that the segments of each index come together.
    const auto query = OpenQuery(
        connection, QStringLiteral("Select I.RDB$INDEX_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, I.RDB$SEGMENT_COUNT, "
                                   "S.RDB$FIELD_NAME from RDB$INDICES I, RDB$INDEX_SEGMENTS S where I.RDB$INDEX_NAME = "
                                   "S.RDB$INDEX_NAME and I.RDB$RELATION_NAME = ") +
                        QuotedStr(tableName) + QStringLiteral(" ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
    // Read separately so that a primary key whose index lacks the RDB$PRIMARY prefix is still
    // recognized by its constraint name.
    const QString primaryKeyName = InterBasePrimaryKeyName(connection, tableName);
    TField* indexName = query->FieldByName(QStringLiteral("RDB$INDEX_NAME"));
    TField* fieldName = query->FieldByName(QStringLiteral("RDB$FIELD_NAME"));
    while (!query->Eof()) {
        const QString name = TrimRightText(indexName->AsString());
        // Each pass of the outer loop adds one definition and reads its flags from the first row
        // of that index.
        TIndexDef* def = indexDefs.Add(name, {}, {});
        if (name.startsWith(QStringLiteral("RDB$PRIMARY")) ||
            (!primaryKeyName.isEmpty() && SameTextNoCase(primaryKeyName, name)))
            def->Options |= ixPrimary;
        if (query->FieldByName(QStringLiteral("RDB$UNIQUE_FLAG"))->AsInteger() == 1)
            def->Options |= ixUnique;
        if (query->FieldByName(QStringLiteral("RDB$INDEX_TYPE"))->AsInteger() == 1)
            def->Options |= ixDescending;
        QStringList fields;
        // Consumes every row of this index and advances the query, so the outer loop needs no Next
        // of its own and stops at Eof.
        for (; !query->Eof() && TrimRightText(indexName->AsString()) == name; query->Next())
            fields << TrimRightText(fieldName->AsString());
        def->Fields = fields.join(QLatin1Char(';'));
        // A descending index lists every one of its fields as descending.
        if (def->Options.testFlag(ixDescending))
            def->DescFields = def->Fields;
        // The definition is built before this filter because its rows must be consumed either way;
        // a non-primary one is then dropped unless allIndexes is set.
        if (!def->Options.testFlag(ixPrimary) && !allIndexes)
            indexDefs.Delete(indexDefs.Count() - 1);
    }
}

}  // namespace corvix
