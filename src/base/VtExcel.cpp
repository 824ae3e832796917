#include "VtExcel.h"

#include "Bcd.h"
#include "Currency.h"
#include "Files.h"
#include "Formats.h"
#include "IniFiles.h"
#include "Reflection.h"
#include "VtCommonMessages.h"
#include "VtExportMessages.h"
#include "VtRuleFiles.h"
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

bool IsDateType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

TSheetDateKind DateKindOf(TFieldType type)
{
    return type == ftDate ? TSheetDateKind::Date : type == ftTime ? TSheetDateKind::Time : TSheetDateKind::DateTime;
}

// The digits of an exact number the value holds (an integer, a fixed-point or a currency value);
// empty for any other value.
QString ExactDigits(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return value.toString();
    default: break;
    }
    if (value.userType() == qMetaTypeId<TBcd>())
        return value.value<TBcd>().ToString();
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>().ToString();
    return {};
}

// A field's cell: numbers, Booleans and dates by the field's type, the rest as text (memos with
// LF line ends). Integers, fixed-point and currency values go out exactly, as their digits (as
// text past the 15 digits of a number cell); a value the hook made something else than a number
// is written as text.
void WriteCell(TSheetRowWriter& rows, int column, TField* field, const TExportGetFieldValue& hook)
{
    const TFieldType type = field->DataType();
    const bool memo = type == ftMemo || type == ftFmtMemo || type == ftWideMemo;
    QVariant value =
        memo ? QVariant(field->AsString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"))) : field->Value();
    if (hook)
        hook(field, value);
    if (value.isNull())
        return;
    bool isNumber = true;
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
        if (const QString digits = ExactDigits(value); !digits.isEmpty()) {
            rows.NumberText(column, digits);
            break;
        }
        [[fallthrough]];
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        const double number = hook ? value.toDouble(&isNumber) : field->AsFloat();
        if (!isNumber)
            rows.Text(column, value.toString());
        else if (IsDateType(type))
            rows.Date(column, number, DateKindOf(type));
        else
            rows.Number(column, number);
        break;
    }
    case ftBoolean: rows.Boolean(column, value.toBool()); break;
    default: rows.Text(column, value.toString()); break;
    }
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
        throw EPropertyError(Format(VtExportMessages::INVALID_SHEET_NAME(), {excelSheetName_}));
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
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i] && !fields[i]->IsNull())
                    WriteCell(rows, i, fields[i], OnGetFieldValue);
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
    ini.WriteString(ExcelSection, QStringLiteral("TemplateDataSetMapping"),
                    JoinRuleList(templateDataSetMapping_->ToStringList()));
}

void TVtDatasetToExcel::ReadRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::ReadRules(ini);
    addFieldNames_ = ini.ReadBool(ExcelSection, QStringLiteral("AddFieldNames"), true);
    excelVersion_ = ReadVersion(ini);
    excelSheetName_ = ini.ReadString(ExcelSection, QStringLiteral("ExcelSheetName"), QStringLiteral("Foglio1"));
    SetTemplateFileName(ini.ReadString(ExcelSection, QStringLiteral("TemplateFileName"), QString()));
    templateDataSetMapping_->Clear();
    templateDataSetMapping_->AddStrings(
        SplitRuleList(ini.ReadString(ExcelSection, QStringLiteral("TemplateDataSetMapping"), QString())));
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
