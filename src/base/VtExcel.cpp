/*
 * Exports a dataset to one worksheet of an .xlsx workbook and imports a worksheet into a dataset,
 * storing both classes' rules in the "Excel" ini section. ExportFile checks the target extension
 * and sheet name, and picks a source workbook: a template, the existing target, or none. It builds
 * the header from the exported fields and hands WriteWorkbookSheet a fill callback, which maps the
 * sheet's columns to fields and writes each cell through WriteCell. ImportFile loads the sheet
 * into a temporary client dataset and exposes its cell origin through origin_ while
 * ImportFileFromDataSet runs. SetImportedValue then converts each value with SetFieldFromSheet and
 * reports conversion failures with the cell name.
 */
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

#include <QLocale>
#include <QMetaEnum>
#include <QScopedValueRollback>

namespace corvix {

namespace {

// The one ini section that both the exporter and the importer write their rules to.
const QString ExcelSection = QStringLiteral("Excel");

QString VersionName(TExcelVersion version)
{
    // Stores the enum key name through Qt's meta-enum, and ReadVersion maps that name back.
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
    // These four types become date cells on export and are parsed as dates on import.
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

TSheetDateKind DateKindOf(TFieldType type)
{
    // ftDateTime and ftTimeStamp both map to DateTime.
    return type == ftDate ? TSheetDateKind::Date : type == ftTime ? TSheetDateKind::Time : TSheetDateKind::DateTime;
}

// The digits of an exact number the value holds (an integer, a fixed-point or a currency value);
// empty for any other value.
QString ExactDigits(const QVariant& value)
{
    // Integer variants give their decimal digits, and TBcd and Currency use their own ToString. A
    // Double gives an empty string, so float values take the number path.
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
    // A memo "a\r\nb" is passed on as "a\nb".
    QVariant value =
        memo ? QVariant(field->AsString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"))) : field->Value();
    if (hook)
        hook(field, value);
    // Checked after the hook, so a hook that nulls the value leaves the cell blank.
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
        // An ftFMTBcd field holding a TBcd goes out through NumberText with all its digits. An
        // ftFloat holding a Double has no exact digits and falls through to the number branch.
        if (const QString digits = ExactDigits(value); !digits.isEmpty()) {
            rows.NumberText(column, digits);
            break;
        }
        [[fallthrough]];
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        // With a hook the possibly replaced value is converted, so text that does not parse as a
        // number is written as text. Without a hook the field's AsFloat is used, which for dates
        // is the date serial.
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
    // Strings, memos and every other type are written as text.
    default: rows.Text(column, value.toString()); break;
    }
}

bool IsTextType(TFieldType type)
{
    return IsStringType(type) || type == ftMemo || type == ftFmtMemo || type == ftWideMemo;
}

bool IsIntegerType(TFieldType type)
{
    switch (type) {
    case ftShortint:
    case ftByte:
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftLongWord:
    case ftAutoInc:
    case ftLargeint: return true;
    default: return false;
    }
}

// Text fields take the digits. Integer fields need a scale of 0 and a value that fits in 64 bits,
// otherwise SInvalidIntegerValue is thrown. TFloatField takes the exact BCD, and the rest take a
// double.
void SetFieldFromBcd(TField* field, const TBcd& value)
{
    const TFieldType type = field->DataType();
    qint64 integer = 0;
    if (IsTextType(type)) {
        field->SetAsString(value.ToString());
    } else if (IsIntegerType(type)) {
        if (value.Scale() != 0 || !value.ToScaled(0, integer))
            throw EConvertError(DbMessage(dbmsg::SInvalidIntegerValue, value.ToString(), field->DisplayName()));
        field->SetAsLargeInt(integer);
    } else if (auto* number = dynamic_cast<TFloatField*>(field)) {
        number->SetAsBCD(value);
    } else {
        field->SetAsFloat(value.ToDouble());
    }
}

// A text cell into a field that is not a text: the forms the workbook layer writes and reads
// (a full stop before the decimals, an exponent, ISO dates, TRUE or FALSE).
void SetFieldFromText(TField* field, const QString& value)
{
    // An all-blank cell clears the field. Error messages quote the untrimmed value.
    const QString text = value.trimmed();
    const TFieldType type = field->DataType();
    bool ok = false;
    if (text.isEmpty()) {
        field->Clear();
    } else if (type == ftBoolean) {
        // Booleans accept TRUE or FALSE in any case, or 1 or 0. Anything else throws.
        ok = SameTextNoCase(text, QStringLiteral("TRUE")) || text == u'1';
        if (!ok && !SameTextNoCase(text, QStringLiteral("FALSE")) && text != u'0')
            throw EConvertError(DbMessage(dbmsg::SInvalidBoolValue, value, field->DisplayName()));
        field->SetAsBoolean(ok);
    } else if (IsDateType(type)) {
        double date = 0;
        if (!ParseSheetDateTime(text, date))
            throw EConvertError(DbMessage(dbmsg::SInvalidDateValue, value, field->DisplayName()));
        field->SetAsDateTime(date);
    } else if (TBcd exact; TBcd::TryParse(text, exact)) {
        SetFieldFromBcd(field, exact);
    } else if (const double number = QLocale::c().toDouble(text, &ok); ok && !IsIntegerType(type)) {
        field->SetAsFloat(number);
    } else {
        throw EConvertError(DbMessage(IsIntegerType(type) ? dbmsg::SInvalidIntegerValue : dbmsg::SInvalidFloatValue,
                                      value, field->DisplayName()));
    }
}

// A value of a sheet's dataset into a field, with no format setting in between.
void SetFieldFromSheet(TField* field, const TField* source, const QVariant& value)
{
    const TFieldType type = field->DataType();
    // A null or invalid value clears the field. A Double going into a text field becomes date text
    // when the sheet column is date-typed, and number text otherwise. Every other pairing goes to
    // SetValue unchanged.
    if (value.isNull() || !value.isValid()) {
        field->Clear();
    } else if (value.userType() == qMetaTypeId<TBcd>()) {
        SetFieldFromBcd(field, value.value<TBcd>());
    } else if (value.userType() == QMetaType::QString) {
        if (IsTextType(type))
            field->SetAsString(value.toString());
        else
            SetFieldFromText(field, value.toString());
    } else if (value.userType() == QMetaType::Double && IsTextType(type)) {
        field->SetAsString(IsDateType(source->DataType()) ? SheetDateText(value.toDouble()) : SheetNumberText(value));
    } else {
        field->SetValue(value);
    }
}

}  // namespace

TExcelVersion ExcelVersion()
{
    // Always ex2007, whatever the rules hold.
    return ex2007;
}

QString GetExcelDefaultExt(bool isTemplate)
{
    return isTemplate ? QStringLiteral(".xltx") : QStringLiteral(".xlsx");
}

QString GetExcelConnectionString(const QString& fileName)
{
    // A name with no extension is treated as .xlsx. Only ".xls", in any case, gets the older
    // provider string, and every other extension gets the newer XML one.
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
    // The default extension becomes "*.xlsx".
    SetDefaultExt(u'*' + GetExcelDefaultExt(false));
}

TVtDatasetToExcel::~TVtDatasetToExcel() = default;

void TVtDatasetToExcel::SetTemplateFileName(const QString& value)
{
    templateFileName_ = value;
    // Setting a template switches the accepted field types to all. Clearing it does not switch
    // them back.
    if (!value.isEmpty())
        SetAcceptFieldType(afAll);
}

void TVtDatasetToExcel::SetTemplateDataSetMapping(const TStrings* value)
{
    // Null empties the mapping.
    if (value)
        templateDataSetMapping_->Assign(value);
    else
        templateDataSetMapping_->Clear();
}

void TVtDatasetToExcel::ExportFile(const QString& fileName, const TVtProgressEvent& progressEvent)
{
    StartExport(fileName);
    // Read after StartExport, which receives the requested name.
    const QString target = OutputFileName();
    const QString ext = ExtractFileExt(target);
    // The older formats are refused before anything is written.
    if (SameTextNoCase(ext, QStringLiteral(".xls")) || SameTextNoCase(ext, QStringLiteral(".xlt")))
        throw EInOutError(VtCommonMessages::UNSUPPORTED_FILE() + QStringLiteral(": ") + target);
    if (!IsValidSheetName(excelSheetName_))
        throw EPropertyError(Format(VtExportMessages::INVALID_SHEET_NAME(), {excelSheetName_}));
    QString source;
    // A template must exist, and unless replacing is allowed the target must not. Without a
    // template, an existing target that may not be replaced becomes the source, so the sheet is
    // written into that workbook. Otherwise the source stays empty and a new workbook is made.
    if (!templateFileName_.isEmpty()) {
        if (!FileExists(templateFileName_) || (!ReplaceOutputfile() && FileExists(target)))
            throw EInOutError(Format(VtCommonMessages::ERR_COPY_FILE(), {templateFileName_, target}));
        source = templateFileName_;
    } else if (!ReplaceOutputfile() && FileExists(target)) {
        source = target;
    }

    TDataSet* data = Dataset();
    QStringList columns;
    // Header columns follow field order, using each exported field's valid column name.
    for (TField* field : data->Fields())
        if (IsExportedField(field))
            columns << TVtDataSetFromCustomImport::ValidColumnName(field);
    // Matches column names case-insensitively and returns null when nothing matches.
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
        // Starts from the dataset's current record. A record AcceptRecord rejects gets no row.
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
    // A target ending in .xltx is written as a template.
    WriteWorkbookSheet(target, source, SameTextNoCase(ext, GetExcelDefaultExt(true)), excelSheetName_, columns, fill);
}

void TVtDatasetToExcel::WriteRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::WriteRules(ini);
    ini.WriteBool(ExcelSection, QStringLiteral("AddFieldNames"), addFieldNames_);
    ini.WriteString(ExcelSection, QStringLiteral("ExcelVersion"), VersionName(excelVersion_));
    ini.WriteString(ExcelSection, QStringLiteral("ExcelSheetName"), excelSheetName_);
    ini.WriteString(ExcelSection, QStringLiteral("TemplateFileName"), templateFileName_);
    // The mapping is stored as one joined string and read back with SplitRuleList.
    ini.WriteString(ExcelSection, QStringLiteral("TemplateDataSetMapping"),
                    JoinRuleList(templateDataSetMapping_->ToStringList()));
}

void TVtDatasetToExcel::ReadRules(TCustomIniFile& ini)
{
    TVtDataSetToCustomExport::ReadRules(ini);
    // The defaults are AddFieldNames true, version ex2000, sheet "Foglio1", and no template.
    addFieldNames_ = ini.ReadBool(ExcelSection, QStringLiteral("AddFieldNames"), true);
    excelVersion_ = ReadVersion(ini);
    excelSheetName_ = ini.ReadString(ExcelSection, QStringLiteral("ExcelSheetName"), QStringLiteral("Foglio1"));
    // Goes through the setter, so a template read from the rules also sets afAll.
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
    TSheetOrigin origin;
    // Read after the base ImportFile, which receives the requested name.
    LoadSheetIntoDataSet(InputFileName(), excelSheetName_, &sheet, &origin);
    // Restores origin_ when the function leaves, even on an exception, so origin_ never outlives
    // the local origin.
    QScopedValueRollback<const TSheetOrigin*> keep(origin_, &origin);
    ImportFileFromDataSet(&sheet, progressEvent);
}

void TVtDataSetFromExcel::SetImportedValue(TField* dest, TField* source, const QVariant& value)
{
    if (!origin_) {  // a dataset of another origin, given to ImportFileFromDataSet
        TVtDataSetFromCustomImport::SetImportedValue(dest, source, value);
        return;
    }
    auto cellError = [&](const Exception& e) {
        // RecNo is 1-based, so RecNo - 1 is the zero-based record. The origin turns it and the
        // column index into a cell name.
        const QString cell = origin_->CellName(source->DataSet()->RecNo() - 1, source->Index());
        return EConvertError(VtExportMessages::INVALID_CELL_VALUE()(cell, excelSheetName_, e.Message()));
    };
    // Only conversion and database errors are rewrapped with the cell. Other exceptions pass
    // through unchanged.
    try {
        SetFieldFromSheet(dest, source, value);
    } catch (const EConvertError& e) {
        throw cellError(e);
    } catch (const EDatabaseError& e) {
        throw cellError(e);
    }
}

void TVtDataSetFromExcel::WriteRules(TCustomIniFile& ini)
{
    TVtDataSetFromCustomImport::WriteRules(ini);
    // The importer stores only the version and the sheet name.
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
    // The static initializer runs the registrations once, however often this is called.
    static const bool registered = [] {
        RegisterClassOf<TVtDatasetToExcel>();
        RegisterClassOf<TVtDataSetFromExcel>();
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace corvix
