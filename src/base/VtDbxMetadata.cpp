// The schema information dataset and the reading of required flags and default values.

#include "VtDbxMetadata.h"

#include "Formats.h"
#include "VtDBXpress.h"
#include "VtStrUtils.h"

#include <QHash>

namespace corvix {

namespace {

// Suffix of the internal dataset's name, kept in step by the constructor and SetName.
const QString kInternalSuffix = QStringLiteral("VtMetaDataSet");

// The catalogue query of a table's columns with FIELD_NAME, IS_REQUIRED and DEFAULT_VALUE;
// empty for the systems that have none.
QString DefaultValuesQuery(TSQLType sqlType, const QString& tableName)
{
    // Each query names its columns FIELD_NAME, IS_REQUIRED and DEFAULT_VALUE, so one reader serves
    // all systems. The table name is quoted as a literal. An empty query makes UpdateDefaultValues
    // produce only empty lines.
    switch (sqlType) {
    // System fields are excluded. A null RDB$NULL_FLAG counts as not required.
    case TSQLFirebird:
        return QStringLiteral(
                   "SELECT RDB$FIELD_NAME FIELD_NAME,\r\n"
                   "COALESCE(RDB$NULL_FLAG,0) IS_REQUIRED,\r\n"
                   "RDB$DEFAULT_SOURCE DEFAULT_VALUE\r\n"
                   "FROM RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$RELATION_NAME = ") +
               QuotedStr(tableName);
    // The left join keeps columns that have no default constraint, with a null definition.
    case TSQLMsSQL:
        return QStringLiteral(
                   "SELECT\r\n"
                   "  c.name FIELD_NAME,\r\n"
                   "  CASE c.is_nullable WHEN 1 THEN cast(0 AS INTEGER) ELSE CAST(1 AS INTEGER) "
                   "END "
                   "IS_REQUIRED,\r\n"
                   "  d.definition DEFAULT_VALUE\r\n"
                   "FROM sys.tables t\r\n"
                   "inner join sys.columns c on c.object_id = t.object_id\r\n"
                   "left outer join sys.default_constraints d on d.parent_object_id = t.object_id "
                   "AND d.parent_column_id = c.column_id\r\n"
                   "WHERE t.name = ") +
               QuotedStr(tableName);
    // USER_TAB_COLUMNS lists only the tables of the connected user.
    case TSQLOracle:
        return QStringLiteral(
                   "SELECT\r\n"
                   "  COLUMN_NAME FIELD_NAME,\r\n"
                   "  CASE WHEN NULLABLE ='N' THEN CAST(1 AS NUMBER(10)) ELSE CAST(0 AS "
                   "NUMBER(10)) "
                   "END IS_REQUIRED,\r\n"
                   "  DATA_DEFAULT DEFAULT_VALUE\r\n"
                   "FROM\r\n"
                   "  USER_TAB_COLUMNS\r\n"
                   "WHERE TABLE_NAME=") +
               QuotedStr(tableName);
    default: return {};
    }
}

}  // namespace

// The internal schema dataset is created, named after this component and set as the owned
// provider's source. The component itself is read-only.
TVtSQLMetadata::TVtSQLMetadata(TComponent* owner)
    : TVtXCustomCachedDataSet(owner), dataSet_(std::make_unique<TSQLDataSet>())
{
    dataSet_->SetName(Name() + kInternalSuffix);
    OwnedProvider()->SetDataSet(dataSet_.get());
    SetReadOnly(true);
}

TVtSQLMetadata::~TVtSQLMetadata()
{
    // Closes while the internal dataset still exists. The dataset is released before the own
    // connection it may point to.
    Close();
    dataSet_.reset();
    sqlConnection_.reset();
}

void TVtSQLMetadata::SetName(const QString& name)
{
    TVtXCustomCachedDataSet::SetName(name);
    dataSet_->SetName(name + kInternalSuffix);
}

TSQLConnection* TVtSQLMetadata::DBConnection() const
{
    // The own connection is the one attached by SetConnectionName. Without one, whatever the
    // internal dataset holds is returned, possibly null.
    return sqlConnection_ ? sqlConnection_.get() : dataSet_->SQLConnection();
}

void TVtSQLMetadata::CheckClosed() const
{
    if (Active())
        DatabaseError(DbMessage(dbmsg::SDataSetOpen), this);
}

void TVtSQLMetadata::DropOwnConnection()
{
    if (!sqlConnection_)
        return;
    // Detaches the internal dataset first, so it never keeps the released connection.
    dataSet_->SetSQLConnection(nullptr);
    sqlConnection_.reset();
}

void TVtSQLMetadata::SetDBConnection(TSQLConnection* value)
{
    // The same connection returns early, even while open.
    if (value == dataSet_->SQLConnection())
        return;
    CheckClosed();
    // A non-null connection replaces the own one. Null only detaches the dataset and keeps the own
    // connection.
    if (value)
        DropOwnConnection();
    dataSet_->SetSQLConnection(value);
}

QString TVtSQLMetadata::ConnectionName() const
{
    return sqlConnection_ ? sqlConnection_->ConnectionName() : QString();
}

void TVtSQLMetadata::SetConnectionName(const QString& value)
{
    // An empty name only drops the own connection. The closed check applies to naming one.
    if (value.isEmpty()) {
        DropOwnConnection();
        return;
    }
    CheckClosed();
    // The attached connection, shared or own, is closed and detached first.
    if (TSQLConnection* current = dataSet_->SQLConnection()) {
        current->Close();
        dataSet_->SetSQLConnection(nullptr);
    }
    if (sqlConnection_) {
        sqlConnection_->Close();
        if (sqlConnection_->ConnectionName() == value) {
            // The same connection again: attached anew rather than left detached.
            dataSet_->SetSQLConnection(sqlConnection_.get());
            return;
        }
        sqlConnection_.reset();
    }
    sqlConnection_ = std::make_unique<TSQLConnection>();
    sqlConnection_->SetLoadParamsOnConnect(true);
    sqlConnection_->SetConnectionName(value);
    dataSet_->SetSQLConnection(sqlConnection_.get());
}

void TVtSQLMetadata::Reopen()
{
    if (!Active())
        return;
    Close();
    Open();
}

template <class T>
void TVtSQLMetadata::SetSchemaSetting(T& setting, const T& value)
{
    // An equal value leaves the dataset untouched. A new one is used at the next activation, at
    // once through Reopen when the dataset is open.
    if (value == setting)
        return;
    setting = value;
    Reopen();
}

void TVtSQLMetadata::SetSchemaInfoType(TSchemaType value)
{
    SetSchemaSetting(type_, value);
}
void TVtSQLMetadata::SetSchemaInfoObjectName(const QString& value)
{
    SetSchemaSetting(objectName_, value);
}
void TVtSQLMetadata::SetSchemaInfoPattern(const QString& value)
{
    SetSchemaSetting(pattern_, value);
}
void TVtSQLMetadata::SetSchemaName(const QString& value)
{
    SetSchemaSetting(schemaName_, value);
}

void TVtSQLMetadata::DoSetActive(bool value)
{
    if (value) {
        // Schema settings reach the internal dataset only here, when opening. It is then closed
        // before the base activation runs with them in place.
        dataSet_->SetSchemaInfo(type_, objectName_, pattern_);
        dataSet_->SetSchemaName(schemaName_);
        dataSet_->Close();
    }
    TVtXCustomCachedDataSet::DoSetActive(value);
}

void TVtSQLMetadata::CloneCursor(TClientDataSet* source, bool reset, bool keepSettings)
{
    auto* metadata = qobject_cast<TVtSQLMetadata*>(source);
    if (!metadata)
        DatabaseError(QStringLiteral("CloneConnection invalid: distinct ClientDataSet descendents"), this);
    // The clone reads through the source's schema dataset and uses its connection.
    OwnedProvider()->SetDataSet(metadata->OwnedProvider()->DataSet());
    SetDBConnection(metadata->DBConnection());
    TVtXCustomCachedDataSet::CloneCursor(source, reset, keepSettings);
}

bool TVtSQLMetadata::isMetadataVersion40() const
{
    const TSQLConnection* connection = DBConnection();
    // False when no connection is set or it is not connected, so the names for other versions
    // apply before connecting.
    return connection && connection->Connected() && connection->MetaDataVersion() == QStringLiteral("4.0");
}

QString TVtSQLMetadata::MetaName(const char* version40, const char* other) const
{
    return QString::fromLatin1(isMetadataVersion40() ? version40 : other);
}

// clang-format off
QString TVtSQLMetadata::META_CATALOG_NAME() const { return MetaName("CatalogName", "CATALOG_NAME"); }
QString TVtSQLMetadata::META_SCHEMA_NAME() const { return MetaName("SchemaName", "SCHEMA_NAME"); }
QString TVtSQLMetadata::META_TABLE_NAME() const { return MetaName("TableName", "TABLE_NAME"); }
QString TVtSQLMetadata::META_TABLE_TYPE() const { return MetaName("TableType", "TABLE_TYPE"); }
QString TVtSQLMetadata::META_PROCEDURE_NAME() const { return MetaName("ProcedureName", "PROC_NAME"); }
QString TVtSQLMetadata::META_COLUMN_NAME() const { return MetaName("ColumnName", "COLUMN_NAME"); }
QString TVtSQLMetadata::META_COLUMN_POSITION() const { return MetaName("Ordinal", "COLUMN_POSITION"); }
QString TVtSQLMetadata::META_COLUMN_TYPENAME() const { return MetaName("TypeName", "COLUMN_TYPENAME"); }
QString TVtSQLMetadata::META_COLUMN_DATATYPE() const { return MetaName("DbxDataType", "COLUMN_DATATYPE"); }
QString TVtSQLMetadata::META_COLUMN_LENGTH() const { return MetaName("Precision", "COLUMN_LENGTH"); }
QString TVtSQLMetadata::META_COLUMN_PRECISION() const { return MetaName("Precision", "COLUMN_PRECISION"); }
QString TVtSQLMetadata::META_COLUMN_SCALE() const { return MetaName("Scale", "COLUMN_SCALE"); }
QString TVtSQLMetadata::META_COLUMN_NULLABLE() const { return MetaName("IsNullable", "COLUMN_NULLABLE"); }
QString TVtSQLMetadata::META_INDEX_NAME() const { return MetaName("IndexName", "INDEX_NAME"); }
QString TVtSQLMetadata::META_INDEX_NAME_POSITION() const { return MetaName("IndexName", "INDEX_NAME;COLUMN_POSITION"); }
QString TVtSQLMetadata::META_INDEX_TYPE() const { return MetaName("IsPrimary", "INDEX_TYPE"); }
QString TVtSQLMetadata::META_PKEY_NAME() const { return MetaName("ConstraintName", "PKEY_NAME"); }
// Under version 4.0 the name is an empty string.
QString TVtSQLMetadata::META_SORT_ORDER() const { return MetaName("", "SORT_ORDER"); }
QString TVtSQLMetadata::META_FILTER() const { return MetaName("", "FILTER"); }
// clang-format on

void TVtSQLMetadata::OpenAtFirst()
{
    if (Active())
        First();
    else
        Open();
}

void TVtSQLMetadata::UpdateFieldDefsRequired(TFieldDefs& fieldDefs)
{
    OpenAtFirst();
    const QString columnName = META_COLUMN_NAME();
    const QString nullable = META_COLUMN_NULLABLE();
    QStringList failures;
    for (; !Eof(); Next()) {
        try {
            const QString name = FieldByName(columnName)->AsString();
            if (TFieldDef* def = FindCollectionItemByName(fieldDefs, name))
                def->SetRequired(!FieldByName(nullable)->Value().toBool());
        } catch (const Exception& e) {
            failures << e.Message();
        }
    }
    if (!failures.isEmpty())
        DatabaseError(failures.join(QStringLiteral("\r\n")), this);
}

void TVtSQLMetadata::UpdateDefaultValues(TSQLType sqlType, TStringList& sqlDefaultValues)
{
    // Defaults by upper-cased column name, read once.
    QHash<QString, QString> defaults;
    // The object name from the schema settings is the table that is queried.
    const QString sql = DefaultValuesQuery(sqlType, objectName_);
    sqlDefaultValues.Clear();
    if (!sql.isEmpty()) {
        TCbSimpleDataSet query;
        query.SetConnection(DBConnection());
        query.SetCommandText(sql);
        query.Open();
        TField* fieldName = query.FieldByName(QStringLiteral("FIELD_NAME"));
        TField* defaultValue = query.FieldByName(QStringLiteral("DEFAULT_VALUE"));
        for (; !query.Eof(); query.Next())
            defaults.insert(fieldName->AsString().trimmed().toUpper(), defaultValue->AsString());
    }
    OpenAtFirst();
    TField* columnName = FieldByName(META_COLUMN_NAME());
    for (; !Eof(); Next()) {
        const QString text = defaults.value(columnName->AsString().trimmed().toUpper());
        // One line for each metadata row, in row order, so line i belongs to row i. Columns
        // without a default get an empty line rather than being skipped.
        sqlDefaultValues.Add(text.isEmpty() ? QString() : CleanDefaultValue(text, sqlType));
    }
}

QString CleanDefaultValue(const QString& text, TSQLType sqlType)
{
    const QString value = text.trimmed();
    if (sqlType == TSQLFirebird)
        return value.mid(8);
    if (sqlType != TSQLMsSQL)
        return value;
    const auto enclosedIn = [&value](const char* open, const char* close) {
        // At least four characters, so the inner part cut below has a non-negative length.
        return value.size() >= 4 && value.startsWith(QLatin1String(open)) && value.endsWith(QLatin1String(close));
    };
    // e.g. ((0)) gives 0, and ('abc') gives 'abc' with its quotes kept.
    if (enclosedIn("((", "))"))
        return value.mid(2, value.size() - 4);
    if (enclosedIn("('", "')"))
        return value.mid(1, value.size() - 2);
    // This getdate form, in any letter case, becomes CAST(CURRENT_TIMESTAMP AS TIMESTAMP). Every
    // other value is returned trimmed.
    if (SameTextNoCase(value, QStringLiteral("(CONVERT([timestamp],getdate(),0))")))
        return QStringLiteral("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");
    return value;
}

}  // namespace corvix
