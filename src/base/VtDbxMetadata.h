#pragma once

// TVtSQLMetadata: a read-only in-memory dataset of the schema information of one kind (the
// tables of a database, the columns or indexes of one table, the stored procedures), read through
// its owned provider from an internal schema dataset, with the column names under which the
// driver delivers it.

#include "VtDB.h"
#include "VtDbLib.h"
#include "dbx/SqlDataSet.h"

#include <QString>
#include <memory>

namespace corvix {

class TDataSource;

class TVtSQLMetadata : public TVtXCustomCachedDataSet {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, MasterFields)
    CORVIX_PUBLISHED_DEFAULT(bool, ObjectView, "False")
    CORVIX_PUBLISHED(QString, ConnectionName)
    CORVIX_PUBLISHED(QString, SchemaInfoObjectName)
    CORVIX_PUBLISHED(QString, SchemaInfoPattern)
    CORVIX_PUBLISHED(QString, SchemaName)
    CORVIX_DEFAULT(ReadOnly, "True")
public:
    Q_INVOKABLE explicit TVtSQLMetadata(corvix::TComponent* owner = nullptr);
    ~TVtSQLMetadata() override;

    // Renames the internal dataset with it (name + "VtMetaDataSet").
    void SetName(const QString& name);

    TDataSource* MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource* value) { masterSource_ = value; }
    QString MasterFields() const { return masterFields_; }
    void SetMasterFields(const QString& value) { masterFields_ = value; }
    bool ObjectView() const { return objectView_; }
    void SetObjectView(bool value) { objectView_ = value; }

    // The own connection when there is one, else the internal dataset's.
    TSQLConnection* DBConnection() const;
    // Only while closed; another connection drops the own one.
    void SetDBConnection(TSQLConnection* value);
    // The own connection's name; setting a name makes an own connection that loads its
    // parameters from the connection file on connect.
    QString ConnectionName() const;
    void SetConnectionName(const QString& value);

    // Changing a schema setting of an open dataset reopens it.
    TSchemaType SchemaInfoType() const { return type_; }
    void SetSchemaInfoType(TSchemaType value);
    QString SchemaInfoObjectName() const { return objectName_; }
    void SetSchemaInfoObjectName(const QString& value);
    QString SchemaInfoPattern() const { return pattern_; }
    void SetSchemaInfoPattern(const QString& value);
    QString SchemaName() const { return schemaName_; }
    void SetSchemaName(const QString& value);

    // The driver reports the metadata version "4.0" (false without an open connection).
    bool isMetadataVersion40() const;
    QString META_CATALOG_NAME() const;
    QString META_SCHEMA_NAME() const;
    QString META_TABLE_NAME() const;
    QString META_TABLE_TYPE() const;
    QString META_PROCEDURE_NAME() const;
    QString META_COLUMN_NAME() const;
    QString META_COLUMN_POSITION() const;
    QString META_COLUMN_TYPENAME() const;
    QString META_COLUMN_DATATYPE() const;
    QString META_COLUMN_LENGTH() const;
    QString META_COLUMN_PRECISION() const;
    QString META_COLUMN_SCALE() const;
    QString META_COLUMN_NULLABLE() const;
    QString META_INDEX_NAME() const;
    // An index order: the field names joined by ";".
    QString META_INDEX_NAME_POSITION() const;
    QString META_INDEX_TYPE() const;
    QString META_PKEY_NAME() const;
    QString META_SORT_ORDER() const;
    QString META_FILTER() const;

    // Sets the required flag of each definition named by a column row. A row that cannot be
    // read does not stop the others; the failures are raised together at the end.
    void UpdateFieldDefsRequired(TFieldDefs& fieldDefs);
    // One line per column row: the column's default value from the system's catalogue, made
    // comparable (CleanDefaultValue), or empty.
    void UpdateDefaultValues(TSQLType sqlType, TStringList& sqlDefaultValues);
    // Source must be another metadata dataset, whose schema dataset and connection are shared.
    void CloneCursor(TClientDataSet* source, bool reset, bool keepSettings = false);

protected:
    void DoSetActive(bool value) override;

private:
    QString MetaName(const char* version40, const char* other) const;
    void Reopen();
    // Stores a different value and reopens an open dataset.
    template <class T>
    void SetSchemaSetting(T& setting, const T& value);
    void CheckClosed() const;
    void DropOwnConnection();
    // Goes to the first row, opening the dataset when needed.
    void OpenAtFirst();

    std::unique_ptr<TSQLDataSet> dataSet_;
    std::unique_ptr<TSQLConnection> sqlConnection_;
    TDataSource* masterSource_ = nullptr;
    QString masterFields_;
    bool objectView_ = false;
    TSchemaType type_ = stNoSchema;
    QString objectName_;
    QString pattern_;
    QString schemaName_;
};

// A default value as the catalogue of the system holds it, made comparable with the dictionary's:
// Firebird's "DEFAULT " dropped, SQL Server's parentheses removed.
QString CleanDefaultValue(const QString& text, TSQLType sqlType);

}  // namespace corvix
