#include "VtRuleFiles.h"

#include "Formats.h"
#include "IniFiles.h"
#include "Reflection.h"
#include "VtCommonMessages.h"
#include "VtStrUtils.h"

namespace corvix {

namespace {
const QString Component = QStringLiteral("Component");
const QString ClassNameKey = QStringLiteral("ClassName");
}  // namespace

void RaiseRulesNotCompatible(const QString& fileName)
{
    throw EReadError(Format(VtCommonMessages::FILE_NON_COMPATIBILE(), {fileName}));
}

void WriteRulesOwner(TCustomIniFile& ini, const QString& className, const QString& idKey, const QString& id)
{
    ini.WriteString(Component, ClassNameKey, className);
    ini.WriteString(Component, idKey, id);
}

void CheckRulesOwner(const TCustomIniFile& ini, const QString& className, const QString& idKey, const QString& id)
{
    const QString fileId = ini.ReadString(Component, idKey, QString());
    if (!SameTextNoCase(ini.ReadString(Component, ClassNameKey, QString()), className) ||
        (!fileId.isEmpty() && !SameTextNoCase(fileId, id)))
        RaiseRulesNotCompatible(ini.FileName());
}

TClass RulesClass(const QString& fileName, TClass base)
{
    const TMemIniFile ini(fileName);
    const TClass cls = GetClass(ini.ReadString(Component, ClassNameKey, QString()));
    if (!cls || !ClassInheritsFrom(cls, base))
        RaiseRulesNotCompatible(fileName);
    return cls;
}

void SaveRules(const QString& fileName, const std::function<void(TCustomIniFile&)>& write)
{
    TMemIniFile ini(fileName);
    write(ini);
    ini.UpdateFile();
}

void LoadRules(const QString& fileName, const std::function<void(TCustomIniFile&)>& read)
{
    TMemIniFile ini(fileName);
    read(ini);
}

QChar RuleChar(const QString& value)
{
    if (value.isEmpty())
        throw ERangeError(QStringLiteral("Range check error"));
    return value.at(0);
}

QString JoinRuleList(const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += item + u';';
    return text;
}

QStringList SplitRuleList(const QString& text)
{
    return text.split(u';', Qt::SkipEmptyParts);
}

void RaisePropertyRequired(const char* property)
{
    throw EPropertyError(Format(VtCommonMessages::PROPERTY_REQUIRED(), {QString::fromLatin1(property)}));
}

QString RequiredText(const QString& value, const char* property)
{
    if (value.isEmpty())
        RaisePropertyRequired(property);
    return value;
}

}  // namespace corvix
