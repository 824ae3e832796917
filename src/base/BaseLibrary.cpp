#include "BaseLibrary.h"

#include "Files.h"
#include "Formats.h"
#include "VtCommonMessages.h"
#include "VtFields.h"
#include "VtTrxClientDataSet.h"
#include "db/Fields.h"

namespace corvix {

namespace {

QString FormatFieldDateTime(const QString& format, double value, TFieldType type)
{
    if (!format.isEmpty())
        return FormatDateTime(format, value);
    switch (type) {
    case ftDate: return DateToStr(value);
    case ftTime: return TimeToStr(value);
    default: return DateTimeToStr(value);
    }
}

bool ReadFieldDateTime(const QString& text, TFieldType type, double& value)
{
    TDateTime result = 0;
    bool ok = false;
    switch (type) {
    case ftDate: ok = TryStrToDate(text, result); break;
    case ftTime: ok = TryStrToTime(text, result); break;
    default: ok = TryStrToDateTime(text, result); break;
    }
    if (ok)
        value = result;
    return ok;
}

}  // namespace

void UseFormatSettingsInFields()
{
    TFieldFormatHooks& hooks = FieldFormatHooks();
    hooks.FormatFloat = [](const QString& format, double value) {
        return format.isEmpty() ? FloatToStr(value) : FormatFloat(format, value);
    };
    hooks.FormatDateTime = FormatFieldDateTime;
    hooks.StrToDateTime = ReadFieldDateTime;
}

void InitializeBaseLibrary()
{
    VtCommonMessages::SetFourDigitYearFormat();
    UseFormatSettingsInFields();
    RegisterVtFieldClasses();
    RegisterTrxDataSets();
}

QString TrxRepositoryFolder()
{
    return ToNativePath(GetProgramDir() + QStringLiteral("..\\TrxRepository\\"));
}

}  // namespace corvix
