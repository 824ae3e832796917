#pragma once

// Importers that copy the records of a source (a client-dataset XML file, a sheet, any dataset)
// into a destination dataset, matching fields by column name or through a mapping list, with
// rule files of the exporters' kind.

#include "Component.h"
#include "Exceptions.h"
#include "StringList.h"
#include "VtClasses.h"
#include "VtDB.h"
#include "VtRuleFiles.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace corvix {

class TCustomIniFile;

using TImportAcceptRecordEvent = std::function<void(TDataSet* dataSet, bool& accept, bool& append)>;
using TImportGetFieldValue = std::function<void(TField* field, QVariant& value)>;
using TImportDatabaseErrorEvent = std::function<void(const Exception& e, int recordNumber, bool& ignoreError)>;

CORVIX_EXCEPTION_CLASS(TVtDBFromImportError, EDatabaseError)

class TVtDataSetFromCustomImport : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(corvix::TDataSet*, Dataset)
    CORVIX_PUBLISHED(QString, InputFileName)
    CORVIX_PUBLISHED(QString, DefaultExt)
    CORVIX_PUBLISHED_READONLY(corvix::TStringList*, FieldMappings)
    CORVIX_PUBLISHED(QString, DestDataId)
public:
    explicit TVtDataSetFromCustomImport(TComponent* owner = nullptr);
    ~TVtDataSetFromCustomImport() override;

    TDataSet* Dataset() const { return dataset_; }
    void SetDataset(TDataSet* value);
    QString InputFileName() const { return inputFileName_; }
    void SetInputFileName(const QString& value) { inputFileName_ = value; }
    QString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const QString& value) { defaultExt_ = value; }
    // Lines "SourceColumn=DestinationField"; made on first use.
    TStringList* FieldMappings();
    // Copies the lines; null empties the list.
    void SetFieldMappings(const TStrings* value);
    QString DestDataId() const { return destDataId_; }
    void SetDestDataId(const QString& value) { destDataId_ = value; }
    // The source of the running ImportFileFromDataSet, else null.
    TDataSet* SourceDataSet() const { return sourceDataSet_; }

    TImportAcceptRecordEvent OnAcceptRecord;
    TVtDbIncludeFieldEvent OnAcceptField;
    TDataSetNotifyEvent AfterImportRecord;
    TImportGetFieldValue OnGetFieldValue;
    TImportDatabaseErrorEvent OnDatabaseError;

    // The checks every import makes: a destination, FileName taken as InputFileName, an existing
    // file.
    virtual void ImportFile(const QString& fileName, const TVtProgressEvent& progressEvent);
    void ImportFileFromDataSet(TDataSet* sourceDataSet, const TVtProgressEvent& progressEvent);
    virtual bool ValidField(TField* field) const;
    // The field's name as a sheet column: "." made "_", then CR, LF, "!", "(", ")", "=" and "\"
    // removed.
    static QString ValidColumnName(const TField* field);

    void SaveIniRules(const QString& fileName);
    void LoadIniRules(const QString& fileName);
    static TClass GetIniRulesClass(const QString& fileName);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void WriteRules(TCustomIniFile& ini);
    virtual void ReadRules(TCustomIniFile& ini);
    // Puts the value of the source's current record into the destination field.
    virtual void SetImportedValue(TField* dest, TField* source, const QVariant& value);

private:
    // The source field for each destination field, by column name or by the mapping list.
    QList<TField*> SourceFields(TDataSet* source) const;
    TField* SourceFieldFor(TDataSet* source, const QString& destName) const;
    void ImportRecord(TDataSet* source, const QList<TField*>& sources);

    QPointer<TDataSet> dataset_;
    QPointer<TDataSet> sourceDataSet_;
    QString inputFileName_;
    QString defaultExt_;
    std::unique_ptr<TStringList> fieldMappings_;
    QString destDataId_;
};

// Delimited text: kept for its settings; importing it is refused.
class TVtDatasetFromCSV : public TVtDataSetFromCustomImport {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QChar, Delimiter)
    CORVIX_PUBLISHED_DEFAULT(bool, Quoted, "True")
    CORVIX_PUBLISHED(QChar, Quotechar)
public:
    Q_INVOKABLE explicit TVtDatasetFromCSV(corvix::TComponent* owner = nullptr);

    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar value) { delimiter_ = value; }
    bool Quoted() const { return quoted_; }
    void SetQuoted(bool value) { quoted_ = value; }
    QChar Quotechar() const { return quotechar_; }
    void SetQuotechar(QChar value) { quotechar_ = value; }

    void ImportFile(const QString& fileName, const TVtProgressEvent& progressEvent) override;

protected:
    void WriteRules(TCustomIniFile& ini) override;
    void ReadRules(TCustomIniFile& ini) override;

private:
    QChar delimiter_ = u';';
    bool quoted_ = true;
    QChar quotechar_ = u'"';
};

// Fixed-width text: importing it is refused.
class TVtDatasetFromText : public TVtDataSetFromCustomImport {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtDatasetFromText(corvix::TComponent* owner = nullptr);

    void ImportFile(const QString& fileName, const TVtProgressEvent& progressEvent) override;
};

// Client-dataset XML files; the node names are kept for the rule file only.
class TVtDatasetFromXML : public TVtDataSetFromCustomImport, public TVtXmlNodeNames {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_DEFAULT(bool, AsClientDataSet, "True")
    CORVIX_PUBLISHED(QString, RootNodeName)
    CORVIX_PUBLISHED(QString, RecordNodeName)
    CORVIX_PUBLISHED(QString, HeaderRootNodeName)
    CORVIX_PUBLISHED(QString, HeaderFieldNodeName)
    CORVIX_PUBLISHED(QString, HeaderChildDataSetNodeName)
public:
    Q_INVOKABLE explicit TVtDatasetFromXML(corvix::TComponent* owner = nullptr);

    bool AsClientDataSet() const { return asClientDataSet_; }
    void SetAsClientDataSet(bool value) { asClientDataSet_ = value; }

    void ImportFile(const QString& fileName, const TVtProgressEvent& progressEvent) override;

protected:
    void WriteRules(TCustomIniFile& ini) override;
    void ReadRules(TCustomIniFile& ini) override;

private:
    bool asClientDataSet_ = true;
};

// Registers the importers by name (once).
void RegisterImportClasses();

}  // namespace corvix
