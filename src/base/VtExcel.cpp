#include "VtExcel.h"

#include "Files.h"
#include "Formats.h"
#include "IniFiles.h"
#include "Reflection.h"
#include "VtCommonMessages.h"
#include "VtStrUtils.h"
#include "VtWorkbook.h"
#include "db/DBClient.h"
#include "db/Fields.h"

#include <QMetaEnum>

namespace corvix {

namespace {

const QString ExcelSection = QStringLiteral("Excel");

QString VersionName(TExcelVersion version)
{
    return QString::fromLatin1(QMetaEnum::fromType<TExcelVersion>().valueToKey(version));
}

// An unknown name reads as ex2000, the default.
TExcelVersion ReadVersion(const TCustomIniFile& ini)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<TExcelVersion>().keyToValue(
        ini.ReadString(ExcelSection, QStringLiteral("ExcelVersion"), QStringLiteral("ex2000")).toLatin1().constData(),
        &ok);
    return ok ? TExcelVersion(value) : ex2000;
}

QString JoinLines(const TStrings& lines)
{
    QString text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines.Strings(i) + u';';
    return text;
}

void SplitLines(const QString& text, TStrings& lines)
{
    lines.Clear();
    for (const QString& line : text.split(u';', Qt::SkipEmptyParts))
        lines.Add(line);
}

TSheetDateKind DateKindOf(TFieldType type)
{
    return type == ftDate ? TSheetDateKind::Date : type == ftTime ? TSheetDateKind::Time : TSheetDateKind::DateTime;
}

}  // namespace

TExcelVersion ExcelVersion()
{
    return ex2007;
}

QString GetExcelDefaultExt(bool isTemplate)
{
    return isTemplate ? QStringLiteral(".xltx") : QStringLiteral(".xlsx");
}

QString GetExcelConnectionString(const QString& fileName)
{
    QString ext = ExtractFileExt(fileName);
    if (ext.isEmpty())
        ext = GetExcelDefaultExt(false);
    if (SameTextNoCase(ext, QStringLiteral(".xls")))
        return Format(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Extended Properties=%s"),
                      {fileName, QStringLiteral("Excel 8.0")});
    return Format(QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%s;Extended Properties='%s'"),
                  {fileName, QStringLiteral("Excel 12.0 Xml")});
}

// ---- TVtDatasetToExcel ------------------------------------------------------------------------

TVtDatasetToExcel::TVtDatasetToExcel(TComponent* owner)
    : TVtDataSetToCustomExport(owner), templateDataSetMapping_(std::make_unique<TStringList>())
{
    SetDefaultExt(u'*' + GetExcelDefaultExt(false));
}

TVtDatasetToExcel::~TVtDatasetToExcel() = default;

void TVtDatasetToExcel::SetTemplateFileName(const QString& value)
{
    templateFileName_ = value;
    if (!value.isEmpty())
        SetAcceptFieldType(afAll);
}

void TVtDatasetToExcel::SetTemplateDataSetMapping(const TStrings* value)
{
    if (value)
        templateDataSetMapping_->Assign(value);
    else
        templateDataSetMapping_->Clear();
}

void TVtDatasetToExcel::ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent)
{
    StartExport(fileName);
    const QString target = OutputFileName();
    const QString ext = ExtractFileExt(target);
    if (SameTextNoCase(ext, QStringLiteral(".xls")) || SameTextNoCase(ext, QStringLiteral(".xlt")))
        throw EInOutError(VtCommonMessages::UNSUPPORTED_FILE() + QStringLiteral(": ") + target);
    if (!IsValidSheetName(excelSheetName_))
        throw EPropertyError(Format(VtCommonMessages::INVALID_SHEET_NAME(), {excelSheetName_}));
    QString source;
    if (!templateFileName_.isEmpty()) {
        if (!FileExists(templateFileName_) || (!ReplaceOutputfile() && FileExists(target)))
            throw EInOutError(Format(VtCommonMessages::ERR_COPY_FILE(), {templateFileName_, target}));
        source = templateFileName_;
    } else if (!ReplaceOutputfile() && FileExists(target)) {
        source = target;
    }

    TDataSet* data = Dataset();
    QStringList columns;
    for (TField* field : data->Fields())
        if (IsExportedField(field))
            columns << TVtDataSetFromCustomImport::ValidColumnName(field);
    auto fieldOfColumn = [data](const QString& column) -> TField* {
        for (TField* field : data->Fields())
            if (SameTextNoCase(TVtDataSetFromCustomImport::ValidColumnName(field), column))
                return field;
        return nullptr;
    };
    const TStringList& mapping = *templateDataSetMapping_;
    auto fill = [&](const QStringList& sheetColumns, TSheetRowWriter& rows) {
        QList<TField*> fields;
        for (int i = 0; i < sheetColumns.size(); ++i) {
            TField* field = fieldOfColumn(sheetColumns[i]);
            if (!field && i < mapping.Count())
                field = fieldOfColumn(mapping.Strings(i).trimmed());
            fields << (field && IsExportedField(field) ? field : nullptr);
        }
        for (; !data->Eof(); data->Next()) {
            if (!AcceptRecord(progressEvent))
                continue;
            rows.BeginRow();
            for (int i = 0; i < fields.size(); ++i) {
                TField* field = fields[i];
                if (!field || field->IsNull())
                    continue;
                const TFieldType type = field->DataType();
                const bool memo = type == ftMemo || type == ftFmtMemo || type == ftWideMemo;
                QVariant value = memo
                                     ? QVariant(field->AsString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
                                     : field->Value();
                if (OnGetFieldValue)
                    OnGetFieldValue(field, value);
                if (value.isNull())
                    continue;
                bool isNumber = false;
                const double number = OnGetFieldValue ? value.toDouble(&isNumber) : 0;
                switch (type) {
                case ftSmallint:
                case ftWord:
                case ftInteger:
                case ftAutoInc:
                case ftLargeint:
                case ftFloat:
                case ftCurrency:
                case ftBCD:
                case ftFMTBcd:
                    if (!OnGetFieldValue)
                        rows.Number(i, field->AsFloat());
                    else if (isNumber)
                        rows.Number(i, number);
                    else
                        rows.Text(i, value.toString());
                    break;
                case ftBoolean: rows.Boolean(i, value.toBool()); break;
                case ftDate:
                case ftTime:
                case ftDateTime:
                case ftTimeStamp:
                    if (!OnGetFieldValue || isNumber)
                        rows.Date(i, OnGetFieldValue ? number : field->AsFloat(), DateKindOf(type));
                    else
                        rows.Text(i, value.toString());
                    break;
                default: rows.Text(i, value.toString()); break;
                }
            }
            rows.EndRow();
        }
    };
    WriteWorkbookSheet(target, source, SameTextNoCase(ext, GetExcelDefaultExt(true)), excelSheetName_, columns, fill);
}

void TVtDatasetToExcel::WriteRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::WriteRules(ini);
    ini.WriteBool(ExcelSection, QStringLiteral("AddFieldNames"), addFieldNames_);
    ini.WriteString(ExcelSection, QStringLiteral("ExcelVersion"), VersionName(excelVersion_));
    ini.WriteString(ExcelSection, QStringLiteral("ExcelSheetName"), excelSheetName_);
    ini.WriteString(ExcelSection, QStringLiteral("TemplateFileName"), templateFileName_);
    ini.WriteString(ExcelSection, QStringLiteral("TemplateDataSetMapping"), JoinLines(*templateDataSetMapping_));
}

void TVtDatasetToExcel::ReadRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::ReadRules(ini);
    addFieldNames_ = ini.ReadBool(ExcelSection, QStringLiteral("AddFieldNames"), true);
    excelVersion_ = ReadVersion(ini);
    excelSheetName_ = ini.ReadString(ExcelSection, QStringLiteral("ExcelSheetName"), QStringLiteral("Foglio1"));
    SetTemplateFileName(ini.ReadString(ExcelSection, QStringLiteral("TemplateFileName"), QString()));
    SplitLines(ini.ReadString(ExcelSection, QStringLiteral("TemplateDataSetMapping"), QString()),
               *templateDataSetMapping_);
}

// ---- TVtDataSetFromExcel ----------------------------------------------------------------------

TVtDataSetFromExcel::TVtDataSetFromExcel(TComponent* owner) : TVtDataSetFromCustomImport(owner)
{
    SetDefaultExt(u'*' + GetExcelDefaultExt(false));
}

TVtDataSetFromExcel::~TVtDataSetFromExcel() = default;

void TVtDataSetFromExcel::ImportFile(const QString& fileName, const TVtProgressEvent& progressEvent)
{
    TVtDataSetFromCustomImport::ImportFile(fileName, progressEvent);
    TClientDataSet sheet;
    LoadSheetIntoDataSet(InputFileName(), excelSheetName_, &sheet);
    ImportFileFromDataSet(&sheet, progressEvent);
}

void TVtDataSetFromExcel::WriteRules(TCustomIniFile& ini)
{
    TVtDataSetFromCustomImport::WriteRules(ini);
    ini.WriteString(ExcelSection, QStringLiteral("ExcelVersion"), VersionName(excelVersion_));
    ini.WriteString(ExcelSection, QStringLiteral("ExcelSheetName"), excelSheetName_);
}

void TVtDataSetFromExcel::ReadRules(TCustomIniFile& ini)
{
    TVtDataSetFromCustomImport::ReadRules(ini);
    excelVersion_ = ReadVersion(ini);
    excelSheetName_ = ini.ReadString(ExcelSection, QStringLiteral("ExcelSheetName"), QStringLiteral("Foglio1"));
}

void RegisterExcelClasses()
{
    static const bool registered = [] {
        RegisterClassOf<TVtDatasetToExcel>();
        RegisterClassOf<TVtDataSetFromExcel>();
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace corvix
