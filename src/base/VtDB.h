#pragma once

// The library's in-memory datasets (default rows, files saved sorted and indented, an owned
// provider), a data source that does not edit on its own, and the routines that copy records
// between datasets and write records and field headers as XML elements.

#include "StringList.h"
#include "db/DBClient.h"
#include "db/DataSource.h"

#include <functional>
#include <memory>
#include <optional>

namespace corvix {

class TVtSQLTable;

enum TFieldValueType { fvCurrent, fvOld, fvNew };

// Called for each field; Include starts true, false leaves the field out.
using TVtDbIncludeFieldEvent =
    std::function<void(TObject* sender, const QString& masterField, TField* field, bool& include)>;
// Gives the value to write for a field.
using TVtDbFieldValueEvent = std::function<void(TField* field, QVariant& value)>;

// A client dataset with the library's field classes, default rows filled into an empty
// in-memory table, and a file saved in DataPacketFormat on close and on ApplyUpdates, its XML
// packet sorted by the current index fields and indented.
class TVtClientDataSet : public TClientDataSet {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(corvix::TStringList*, DefaultRecords)
    CORVIX_PUBLISHED(QString, TableName)
    CORVIX_PUBLISHED_DEFAULT(bool, AsMemTable, "False")
    CORVIX_PUBLISHED_READONLY(QString, VtClassName)
public:
    Q_INVOKABLE explicit TVtClientDataSet(corvix::TComponent* owner = nullptr);
    ~TVtClientDataSet() override;

    // One row per line, values separated by "|" in the order of the field definitions. Writing
    // copies the lines and turns AsMemTable on when there is at least one.
    TStringList* DefaultRecords() const { return defaultRecords_.get(); }
    void SetDefaultRecords(const TStrings* value);
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& value) { tableName_ = value; }
    // Opening creates the in-memory table from the field definitions when there is no data to
    // load, and fills the default rows.
    bool AsMemTable() const { return asMemTable_; }
    void SetAsMemTable(bool value) { asMemTable_ = value; }
    TDataPacketFormat DataPacketFormat() const { return dataPacketFormat_; }
    void SetDataPacketFormat(TDataPacketFormat value) { dataPacketFormat_ = value; }
    QString VtClassName() const;

    TDataSetNotifyEvent BeforeDefaultsRecords;
    TFieldNotifyEvent OnFieldChange;
    TDataSetNotifyEvent BeforeSaveReformatXML;

    // Without a provider and with a FileName: merges the change log, saves the file and answers
    // 0; otherwise the provider applies the changes.
    int ApplyUpdates(int maxErrors) override;
    // Saves to FileName in the format, an XML packet sorted and indented.
    void SaveDataToFile(TDataPacketFormat format);
    // Closes and reads every row of the table (without FileName); a table that was closed is
    // closed again.
    void LoadFromTable(TVtSQLTable* table);
    // Writes the table's rows to the file as LoadFromTable and SaveDataToFile would, without
    // holding them when the packet needs no sort; the dataset is left closed.
    void SaveTableToFile(TVtSQLTable* table, const QString& fileName, TDataPacketFormat format);

    // The value (fvCurrent, fvOld, fvNew) of the index field, an array of them for several
    // index fields, Null without IndexFieldNames.
    QVariant GetIndexFieldValues(TFieldValueType valueType) const;
    bool IndexExists(const QString& indexName) const;
    void ResetFieldsAndIndexes();

    virtual void FillDefaultRecords();

    void DataEvent(TDataEvent event, qintptr info) override;
    TFieldClass GetFieldClass(TFieldType type) const override;

protected:
    void DoSetActive(bool value) override;
    void DoSaveOnClose() override;
    virtual void DoFieldChange(TField* field);
    // Sorts (UTF-8 packets with index field names and no change log) and indents the saved XML
    // packet; nothing for a binary packet. The file is rewritten whole or left as it was.
    void ReformatXMLFile(const QString& fileName, TDataPacketFormat format);

private:
    void FillDefaultRecord(int line, const QString& text);
    QString SortStylesheet() const;
    void ReformatPacket(const QString& fileName, TDataPacketFormat format, const QString& sortStylesheet);
    // A UTF-8 packet as written, indented as ReformatPacket leaves it unsorted.
    static QByteArray IndentedPacket(QByteArray utf8);

    bool opening_ = false;
    std::optional<QString> pendingSort_;  // the sort of a packet saved by closing
    QString tableName_;
    std::unique_ptr<TStringList> defaultRecords_;
    bool asMemTable_ = false;
    TDataPacketFormat dataPacketFormat_ = dfXMLUTF8;
};

// A client dataset that owns its provider (named after the dataset with "Provider1", commands
// allowed, updates located by all fields). A dataset with a FileName and no CommandText loads
// from the file instead.
class TVtXCustomCachedDataSet : public TClientDataSet {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtXCustomCachedDataSet(corvix::TComponent* owner = nullptr);
    ~TVtXCustomCachedDataSet() override;

    TDataSetProvider* OwnedProvider() const { return ownedProvider_.get(); }
    TProviderOptions Options() const { return ownedProvider_->Options(); }
    void SetOptions(TProviderOptions value) { ownedProvider_->SetOptions(value); }
    TUpdateMode UpdateMode() const { return ownedProvider_->UpdateMode(); }
    void SetUpdateMode(TUpdateMode value) { ownedProvider_->SetUpdateMode(value); }
    const TUpdateErrorEvent& OnUpdateError() const { return ownedProvider_->OnUpdateError; }
    void SetOnUpdateError(TUpdateErrorEvent value) { ownedProvider_->OnUpdateError = std::move(value); }

    void SetCommandText(const QString& value) override;
    // Loads the file and keeps it as FileName.
    void LoadFromFile(const QString& fileName);
    // Descendants name what they stand for; empty here.
    virtual QString GetDataSetName() const { return {}; }

protected:
    void DoSetActive(bool value) override;
    void InternalClose() override;

private:
    std::unique_ptr<TDataSetProvider> ownedProvider_;
};

// A data source that does not put its dataset into edit state on its own.
class TVtDataSource : public TDataSource {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_DEFAULT(AutoEdit, "False")
public:
    Q_INVOKABLE explicit TVtDataSource(corvix::TComponent* owner = nullptr);
};

// Target's fields from Source's fields at the same positions (strings and memos as text, NULL as NULL).
void CopyRecordValues(TDataSet* source, TClientDataSet* target);
// Appends a record to Target with Source's values; a failure cancels the append.
void AppendRecordCopy(TDataSet* source, TClientDataSet* target);
// The published ObjectClassName, else TableName, else the component's name; empty for null.
QString GetDataSetClassName(const TDataSet* dataSet);
// The field's value as XML text before escaping (dates by their display text, numbers with a
// full stop).
QString FieldXmlText(TField* field);
// The same, escaped.
QVariant FieldValueToXmlText(TField* field);
// The current record as <RecordNodeName><Field>value</Field>...</RecordNodeName>, nested datasets
// included; empty when no field is written.
QString RecordToXml(const QString& recordNodeName, const QString& masterName, TDataSet* dataSet,
                    const TVtDbIncludeFieldEvent& includeField, const TVtDbFieldValueEvent& getFieldValue);
// The current record, or every record from the first.
QString RecordsToXml(const QString& recordNodeName, const QString& masterName, TDataSet* dataSet,
                     const TVtDbIncludeFieldEvent& includeField, const TVtDbFieldValueEvent& getFieldValue,
                     bool currentOnly);
// Name, label, type, size and visibility of each field, in a RootName element.
QString FieldsHeaderToXml(const QString& rootName, const QString& fieldNodeName, const QString& childNodeName,
                          const TFields& fields, const TVtDbIncludeFieldEvent& includeField);
QString GetFieldKindName(TFieldKind kind);
QString GetDataTypeName(TFieldType dataType);

}  // namespace corvix
