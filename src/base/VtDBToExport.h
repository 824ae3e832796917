#pragma once

// Exporters of dataset records to CSV, fixed-width text and XML files, with rule files that
// repeat an export later. Every export builds its file whole and puts it in place of the old
// one at the end, so a failure or a stop leaves the old file as it was.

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

namespace vtexport_enums {
Q_NAMESPACE
enum TAcceptFieldType { afAll, afOnlyAccepted };
Q_ENUM_NS(TAcceptFieldType)
}  // namespace vtexport_enums
using namespace vtexport_enums;

using TExportAcceptRecordEvent = std::function<void(TDataSet* dataSet, bool& accept)>;
using TExportGetFieldValue = std::function<void(TField* field, QVariant& value)>;
using TExportGetFieldName = std::function<void(TField* field, QString& value)>;

CORVIX_EXCEPTION_CLASS(TVtDBToExportError, EDatabaseError)

class TVtDataSetToCustomExport : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(corvix::TDataSet*, Dataset)
    CORVIX_PUBLISHED(QString, OutputFileName)
    CORVIX_PUBLISHED(QString, DefaultExt)
    CORVIX_PUBLISHED_READONLY(corvix::TStringList*, AcceptedFields)
    CORVIX_PUBLISHED_DEFAULT(bool, ExportMemoFields, "False")
    CORVIX_PUBLISHED_DEFAULT(corvix::vtexport_enums::TAcceptFieldType, AcceptFieldType, "afAll")
    CORVIX_PUBLISHED_DEFAULT(bool, ReplaceOutputfile, "True")
    CORVIX_PUBLISHED(QString, SourceDataId)
    CORVIX_PUBLISHED(QString, UserName)
public:
    explicit TVtDataSetToCustomExport(TComponent* owner = nullptr);
    ~TVtDataSetToCustomExport() override;

    TDataSet* Dataset() const { return dataset_; }
    void SetDataset(TDataSet* value);
    QString OutputFileName() const { return outputFileName_; }
    void SetOutputFileName(const QString& value) { outputFileName_ = value; }
    QString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const QString& value) { defaultExt_ = value; }
    // One line per field: its name, " - " and its display label, with the field as object.
    TStringList* AcceptedFields() const { return acceptedFields_.get(); }
    bool ExportMemoFields() const { return exportMemoFields_; }
    void SetExportMemoFields(bool value) { exportMemoFields_ = value; }
    TAcceptFieldType AcceptFieldType() const { return acceptFieldType_; }
    // afAll empties AcceptedFields.
    void SetAcceptFieldType(TAcceptFieldType value);
    bool ReplaceOutputfile() const { return replaceOutputfile_; }
    void SetReplaceOutputfile(bool value) { replaceOutputfile_ = value; }
    QString SourceDataId() const { return sourceDataId_; }
    void SetSourceDataId(const QString& value) { sourceDataId_ = value; }
    QString UserName() const { return userName_; }
    void SetUserName(const QString& value) { userName_ = value; }

    TExportAcceptRecordEvent OnAcceptRecord;
    TVtDbIncludeFieldEvent OnAcceptField;
    TExportGetFieldValue OnGetFieldValue;
    TExportGetFieldName OnGetFieldName;

    // Exports every accepted record to FileName (or OutputFileName when FileName is empty).
    virtual void ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent);
    virtual bool ValidField(TField* field) const;
    virtual bool AcceptedField(TField* field) const;

    void AddAcceptedField(TField* field);
    void RemoveAcceptedField(TField* field);
    void ResetAcceptedFields();
    void AcceptAllFields();

    void SaveIniRules(const QString& fileName);
    // Needs Dataset: accepted field names are looked up in it.
    void LoadIniRules(const QString& fileName);
    // The registered exporter class the rule file names; EReadError FILE_NON_COMPATIBILE else.
    static TClass GetIniRulesClass(const QString& fileName);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void WriteRules(TCustomIniFile& ini);
    virtual void ReadRules(TCustomIniFile& ini);

    // The common start of every export: checks the dataset and the target, takes FileName as
    // OutputFileName, and opens or rewinds the dataset. Nothing is deleted here.
    void StartExport(const QString& fileName);
    // Calls the progress callback (ERR_BREAK when it answers false) and OnAcceptRecord.
    bool AcceptRecord(const TVtProgressEvent& progressEvent);
    // The field's text through OnGetFieldValue, when assigned.
    QString HookedText(TField* field, const QString& text) const;
    bool IsExportedField(TField* field) const { return ValidField(field) && AcceptedField(field); }

private:
    QPointer<TDataSet> dataset_;
    QString outputFileName_;
    QString defaultExt_;
    std::unique_ptr<TStringList> acceptedFields_;
    bool exportMemoFields_ = false;
    TAcceptFieldType acceptFieldType_ = afAll;
    bool replaceOutputfile_ = true;
    QString sourceDataId_;
    QString userName_;
};

// Delimited text. With Quoted on, every item is enclosed in Quotechar and keeps its delimiters,
// quotes (doubled) and line breaks; with Quoted off, delimiters and quote characters are removed,
// CR becomes a blank and LF is dropped.
class TVtDatasetToCSV : public TVtDataSetToCustomExport {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QChar, Delimiter)
    CORVIX_PUBLISHED_DEFAULT(bool, Quoted, "True")
    CORVIX_PUBLISHED(QChar, Quotechar)
    CORVIX_PUBLISHED_DEFAULT(bool, AddFieldNames, "True")
public:
    Q_INVOKABLE explicit TVtDatasetToCSV(corvix::TComponent* owner = nullptr);

    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar value) { delimiter_ = value; }
    bool Quoted() const { return quoted_; }
    void SetQuoted(bool value) { quoted_ = value; }
    QChar Quotechar() const { return quotechar_; }
    void SetQuotechar(QChar value) { quotechar_ = value; }
    bool AddFieldNames() const { return addFieldNames_; }
    void SetAddFieldNames(bool value) { addFieldNames_ = value; }

    void ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent) override;

protected:
    void WriteRules(TCustomIniFile& ini) override;
    void ReadRules(TCustomIniFile& ini) override;

private:
    QString Item(const QString& text) const;

    QChar delimiter_ = u';';
    bool quoted_ = true;
    QChar quotechar_ = u'"';
    bool addFieldNames_ = true;
};

// Fixed-width text: one line per record, the fields' fixed-width forms without separators.
class TVtDatasetToText : public TVtDataSetToCustomExport {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_DEFAULT(bool, AddFieldNames, "True")
public:
    Q_INVOKABLE explicit TVtDatasetToText(corvix::TComponent* owner = nullptr);

    bool AddFieldNames() const { return addFieldNames_; }
    void SetAddFieldNames(bool value) { addFieldNames_ = value; }

    void ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent) override;
    // The field's fixed-width form: numbers keep their sign in front of the zero padding, and a
    // float is padded with decimals (a decimal separator added when it has none) so that its
    // value stays as it is.
    static QString FixedWidthText(TField* field);

protected:
    void WriteRules(TCustomIniFile& ini) override;
    void ReadRules(TCustomIniFile& ini) override;

private:
    bool addFieldNames_ = true;
};

// XML: the dataset's own element layout (always well-formed: element names made XML names,
// characters outside the file's encoding as character references), or a client-dataset packet.
class TVtDatasetToXML : public TVtDataSetToCustomExport, public TVtXmlNodeNames {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, RootNodeName)
    CORVIX_PUBLISHED(QString, RecordNodeName)
    CORVIX_PUBLISHED_DEFAULT(bool, UTFEncoding, "True")
    CORVIX_PUBLISHED_DEFAULT(bool, IncludeHeader, "False")
    CORVIX_PUBLISHED(QString, HeaderRootNodeName)
    CORVIX_PUBLISHED(QString, HeaderFieldNodeName)
    CORVIX_PUBLISHED(QString, HeaderChildDataSetNodeName)
    CORVIX_PUBLISHED_DEFAULT(bool, AsClientDataSet, "False")
public:
    Q_INVOKABLE explicit TVtDatasetToXML(corvix::TComponent* owner = nullptr);

    bool UTFEncoding() const { return utfEncoding_; }
    void SetUTFEncoding(bool value) { utfEncoding_ = value; }
    bool IncludeHeader() const { return includeHeader_; }
    void SetIncludeHeader(bool value) { includeHeader_ = value; }
    bool AsClientDataSet() const { return asClientDataSet_; }
    void SetAsClientDataSet(bool value) { asClientDataSet_ = value; }

    void ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent) override;

protected:
    void WriteRules(TCustomIniFile& ini) override;
    void ReadRules(TCustomIniFile& ini) override;

private:
    void ExportAsClientDataSet(const TVtProgressEvent& progressEvent);
    void ExportAsDocument(const TVtProgressEvent& progressEvent);

    bool utfEncoding_ = true;
    bool includeHeader_ = false;
    bool asClientDataSet_ = false;
};

// Writes a text file in Windows-1252 when every character fits, else in UTF-8 with a
// byte-order mark; lines end with CR LF. The file is replaced whole by Commit.
class TExportTextFile {
public:
    void AddLine(const QString& line);
    void Commit(const QString& fileName);
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    bool utf8_ = false;
};

// Registers the exporters by name (once).
void RegisterExportClasses();

// A text made an XML name: characters no name may hold become "_", and a name that cannot start
// as it does gets a leading "_". A valid name stays as it is.
QString XmlNameOf(const QString& text);
// EConvertError naming the field when the text holds a character XML 1.0 cannot hold.
void CheckXmlChars(const QString& text, const QString& fieldName);

}  // namespace corvix
