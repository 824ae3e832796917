#pragma once

// Workbook members of the export and import families: a dataset written into a sheet of an
// .xlsx workbook (new, existing or copied from a template), and a sheet of an .xlsx or .xls
// workbook read into a dataset. Writing .xls is not possible here: the unit-wide version is
// ex2007, and an .xls or .xlt target is refused.

#include "VtDBFromImport.h"
#include "VtDBToExport.h"

namespace corvix {

struct TSheetOrigin;

namespace vtexcel_enums {
Q_NAMESPACE
enum TExcelVersion { ex2000, ex2007 };
Q_ENUM_NS(TExcelVersion)
}  // namespace vtexcel_enums
using namespace vtexcel_enums;

// The unit-wide version: ex2007.
TExcelVersion ExcelVersion();
// ".xlsx", or ".xltx" for a template.
QString GetExcelDefaultExt(bool isTemplate);
// The descriptive connection text of a workbook (Jet for ".xls", else ACE); informational only.
QString GetExcelConnectionString(const QString& fileName);

class TVtDatasetToExcel : public TVtDataSetToCustomExport {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_DEFAULT(bool, AddFieldNames, "True")
    CORVIX_PUBLISHED_DEFAULT(corvix::vtexcel_enums::TExcelVersion, ExcelVersion, "ex2000")
    CORVIX_PUBLISHED(QString, ExcelSheetName)
    CORVIX_PUBLISHED(QString, TemplateFileName)
    CORVIX_PUBLISHED_READONLY(corvix::TStringList*, TemplateDataSetMapping)
public:
    Q_INVOKABLE explicit TVtDatasetToExcel(corvix::TComponent* owner = nullptr);
    ~TVtDatasetToExcel() override;

    bool AddFieldNames() const { return addFieldNames_; }
    void SetAddFieldNames(bool value) { addFieldNames_ = value; }
    TExcelVersion ExcelVersion() const { return excelVersion_; }
    void SetExcelVersion(TExcelVersion value) { excelVersion_ = value; }
    QString ExcelSheetName() const { return excelSheetName_; }
    void SetExcelSheetName(const QString& value) { excelSheetName_ = value; }
    QString TemplateFileName() const { return templateFileName_; }
    // A template makes every field accepted (afAll).
    void SetTemplateFileName(const QString& value);
    // Line i names the column name of the field that fills sheet column i when no field has
    // that column's name.
    TStringList* TemplateDataSetMapping() const { return templateDataSetMapping_.get(); }
    void SetTemplateDataSetMapping(const TStrings* value);
    QString ConnectionString() const { return GetExcelConnectionString(OutputFileName()); }

    // Refuses .xls and .xlt targets and sheet names a workbook cannot hold before any file is
    // touched; writes the workbook whole and puts it in place at the end.
    void ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent) override;

protected:
    void WriteRules(TCustomIniFile& ini) override;
    void ReadRules(TCustomIniFile& ini) override;

private:
    bool addFieldNames_ = true;
    TExcelVersion excelVersion_ = ex2000;
    QString excelSheetName_ = QStringLiteral("Foglio1");
    QString templateFileName_;
    std::unique_ptr<TStringList> templateDataSetMapping_;
};

class TVtDataSetFromExcel : public TVtDataSetFromCustomImport {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED_DEFAULT(corvix::vtexcel_enums::TExcelVersion, ExcelVersion, "ex2000")
    CORVIX_PUBLISHED(QString, ExcelSheetName)
public:
    Q_INVOKABLE explicit TVtDataSetFromExcel(corvix::TComponent* owner = nullptr);
    ~TVtDataSetFromExcel() override;

    TExcelVersion ExcelVersion() const { return excelVersion_; }
    void SetExcelVersion(TExcelVersion value) { excelVersion_ = value; }
    QString ExcelSheetName() const { return excelSheetName_; }
    void SetExcelSheetName(const QString& value) { excelSheetName_ = value; }
    QString ConnectionString() const { return GetExcelConnectionString(InputFileName()); }

    // Reads the sheet of an .xlsx or .xls workbook; an unknown sheet raises an error naming the
    // sheet and the file.
    void ImportFile(const QString& fileName, const TVtProgressEvent& progressEvent) override;

protected:
    void WriteRules(TCustomIniFile& ini) override;
    void ReadRules(TCustomIniFile& ini) override;
    // The sheet's values go in without the format settings: numbers by their digits, dates as
    // ISO texts; a cell the field cannot take stops the import with an error naming the cell.
    void SetImportedValue(TField* dest, TField* source, const QVariant& value) override;

private:
    TExcelVersion excelVersion_ = ex2000;
    QString excelSheetName_ = QStringLiteral("Foglio1");
    const TSheetOrigin* origin_ = nullptr;  // the cells of the sheet being imported
};

// Registers the workbook exporter and importer by name (once).
void RegisterExcelClasses();

}  // namespace corvix
