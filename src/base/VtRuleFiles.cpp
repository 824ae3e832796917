/*
 * Reads and writes the ini rule files of the exporters and importers. When saving, a component
 * stamps its class name and data id into the Component section with WriteRulesOwner. When loading,
 * CheckRulesOwner or RulesClass refuse a file stamped by another kind of component. SaveRules and
 * LoadRules open the file and hand it to a callback, and only SaveRules writes it back.
 * TVtXmlNodeNames keeps the XML element names, checks them as they are set, and moves them to and
 * from the XML section.
 */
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
const QString XmlSection = QStringLiteral("XML");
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
    // The id is read first so that a file with no id under idKey is accepted for any id; only the
    // class name must always match.
    const QString fileId = ini.ReadString(Component, idKey, QString());
    if (!SameTextNoCase(ini.ReadString(Component, ClassNameKey, QString()), className) ||
        (!fileId.isEmpty() && !SameTextNoCase(fileId, id)))
        RaiseRulesNotCompatible(ini.FileName());
}

TClass RulesClass(const QString& fileName, TClass base)
{
    const TMemIniFile ini(fileName);
    // A name GetClass cannot resolve leaves cls null, as for a file without a ClassName key, and
    // ends in the same error as a class outside base.
    const TClass cls = GetClass(ini.ReadString(Component, ClassNameKey, QString()));
    if (!cls || !ClassInheritsFrom(cls, base))
        RaiseRulesNotCompatible(fileName);
    return cls;
}

void SaveRules(const QString& fileName, const std::function<void(TCustomIniFile&)>& write)
{
    TMemIniFile ini(fileName);
    write(ini);
    // UpdateFile runs only after write returns, so a write callback that throws never gets here.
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

// Each item is followed by a separator, the last one included: "a" and "b" give "a;b;".
QString JoinRuleList(const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += item + u';';
    return text;
}

QStringList SplitRuleList(const QString& text)
{
    // Empty parts are dropped, so the trailing separator of JoinRuleList leaves no empty item; an
    // empty item or one holding ';' does not survive the round trip, and "a", "", "b" come back as
    // "a", "b".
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

// ---- TVtXmlNodeNames -------------------------------------------------------------------------

QString TVtXmlNodeNames::Checked(const QString& value, const char* property) const
{
    const QString text = RequiredText(value, property);
    // The empty check runs on the value as given; blanks are replaced too, as keepBlanks is false,
    // so "My Data" becomes "My_Data".
    return fileNameSafe_ ? ReplaceInvalidFileNameChars(text, u'_', false) : text;
}

void TVtXmlNodeNames::ResetHeaderNodeNames()
{
    // A fresh object supplies the member initialisers, so the defaults are written in one place;
    // root and record names are left as they are.
    const TVtXmlNodeNames defaults(fileNameSafe_);
    headerRoot_ = defaults.headerRoot_;
    headerField_ = defaults.headerField_;
    headerChildDataSet_ = defaults.headerChildDataSet_;
}

void TVtXmlNodeNames::WriteRecordNodeNames(TCustomIniFile& ini) const
{
    ini.WriteString(XmlSection, QStringLiteral("RootNodeName"), root_);
    ini.WriteString(XmlSection, QStringLiteral("RecordNodeName"), record_);
}

void TVtXmlNodeNames::ReadRecordNodeNames(const TCustomIniFile& ini)
{
    // Values read go through the setters, so they are checked and made file-name safe the same way
    // as values set in code.
    SetRootNodeName(ini.ReadString(XmlSection, QStringLiteral("RootNodeName"), QStringLiteral("DataSet")));
    SetRecordNodeName(ini.ReadString(XmlSection, QStringLiteral("RecordNodeName"), QStringLiteral("Record")));
}

void TVtXmlNodeNames::WriteHeaderNodeNames(TCustomIniFile& ini) const
{
    ini.WriteString(XmlSection, QStringLiteral("HeaderRootNodeName"), headerRoot_);
    ini.WriteString(XmlSection, QStringLiteral("HeaderFieldNodeName"), headerField_);
    ini.WriteString(XmlSection, QStringLiteral("HeaderChildDataSetNodeName"), headerChildDataSet_);
}

void TVtXmlNodeNames::ReadHeaderNodeNames(const TCustomIniFile& ini)
{
    SetHeaderRootNodeName(ini.ReadString(XmlSection, QStringLiteral("HeaderRootNodeName"), QStringLiteral("Header")));
    SetHeaderFieldNodeName(ini.ReadString(XmlSection, QStringLiteral("HeaderFieldNodeName"), QStringLiteral("Field")));
    // Assigned directly, since this name may be empty.
    headerChildDataSet_ =
        ini.ReadString(XmlSection, QStringLiteral("HeaderChildDataSetNodeName"), QStringLiteral("ChildDataSet"));
}

}  // namespace corvix
