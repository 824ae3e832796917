// The texts of one attribute: accessors, container operations, field, property and the lines
// it adds to the class members.

#include "VtUnitMaker.h"
#include "VtUnitMakerText.h"

#include "PermaPrefixes.h"

#include <functional>

namespace corvix {

using namespace corvix::vtunitmaker_enums;

using namespace unitmaker;

namespace {

const char* const LanguageEnumNames[] = {"mlItalian", "mlEnglish", "mlGerman", "mlSpanish", "mlFrench", "mlPortuguese"};

QString ClassNameOf(const TVtPOAttribute& attribute)
{
    const TVtPOClass* poClass = attribute.POClass();
    return poClass ? poClass->POClassName() : QString();
}

// Head, "begin", the body lines and "end;".
QString Implementation(const QString& head, const QStringList& body)
{
    QString text = head + CRLF + "begin" + CRLF;
    for (const QString& line : body)
        text += line + CRLF;
    return text + "end;";
}

bool IsConstParameter(TPOAttributeType type)
{
    return type == atString || type == atBlob || type == atMemo || type == atGraphic;
}

bool IsDetailDescription(const TVtPOAttribute& attribute)
{
    return attribute.AttributeName().compare("DetailDescription", Qt::CaseInsensitive) == 0;
}

bool HasGetter(const TVtPOAttribute& attribute)
{
    return !attribute.AttributeInherited() || attribute.isLocalized();
}

QStringList GetterBody(const TVtPOAttribute& attribute)
{
    const QString& n = attribute.AttributeName();
    const QString r = attribute.ReferenceClass();
    if (attribute.isContainer())
        return {"  Result := _" + n + "[Index] as " + r + u';'};
    if (attribute.isLookup())
        return {"  Result := _" + n + ".Value as " + r + u';'};
    QStringList body;
    if (attribute.isLocalized()) {
        const QString x = attribute.AttributeInherited() ? "inherited Get" + n : AttributeFieldPrefix + n + ".Value";
        body << QStringLiteral("  if POAppLanguage <> PODbLanguage then") << QStringLiteral("  begin")
             << "    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_" + n + "');";
        if (attribute.AttributeDefaultTrx())
            body << "    if Result = '' then Result := Format('[%s]',[" + x + "]);"
                 << QStringLiteral("    if Result = '[]' then Result := '';");
        body << QStringLiteral("  end") << QStringLiteral("  else begin") << "    Result := " + x + u';'
             << QStringLiteral("  end;");
    } else {
        body << "  Result := _" + n + ".Value;";
    }
    if (IsDetailDescription(attribute))
        body << QStringLiteral("  if Result = '' then") << QStringLiteral("    Result := Id;");
    return body;
}

QStringList SetterBody(const TVtPOAttribute& attribute)
{
    const QString& n = attribute.AttributeName();
    if (attribute.isContainer())
        return {"  _" + n + "[Index] := Value;"};
    if (attribute.isLocalized()) {
        const bool inherited = attribute.AttributeInherited();
        return {QStringLiteral("  if (POAppLanguage = PODbLanguage) then"),
                inherited ? QStringLiteral("    inherited") : "    _" + n + ".Value := Value",
                "  else if _" + n + ".Required and (_" + n + ".Value = '') then",
                inherited ? "    inherited Set" + n + "(Format('[%s]',[Value]));"
                          : "    _" + n + ".Value := Format('[%s]',[Value]);",
                "  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_" + n + "', Value);"};
    }
    QStringList body{"  _" + n + ".Value := Value;"};
    if (attribute.isTranslation()) {
        const QString m = TranslatedName(attribute);
        body << "  if (PODbLanguage = " + QString::fromLatin1(LanguageEnumNames[attribute.AttributeTrxLang()]) +
                    ") and (_" + m + ".Value <> Value) then"
             << "    _" + m + ".Value := Value;";
    }
    return body;
}

struct TContainerOperation {
    QString head;
    QString body;
    bool virtualDirective;
};

TContainerOperation ContainerOperation(const TVtPOAttribute& attribute, TAttributeMethod method, const QString& q)
{
    const QString& n = attribute.AttributeName();
    const QString& r = attribute.ReferenceClass();
    switch (method) {
    case amAddMethod:
        return {"function " + q + "Add" + n + u'(' + n + ": " + r + "): Integer;",
                "  Result := _" + n + ".Add(" + n + ");", true};
    case amClearMethod: return {"procedure " + q + "Clear" + n + u';', "  _" + n + ".Clear;", true};
    case amDeleteMethod:
        return {"procedure " + q + "Delete" + n + "(Index: Integer);", "  _" + n + ".Delete(Index);", true};
    case amIndexOfMethod:
        return {"function " + q + "IndexOf" + n + u'(' + n + ": " + r + "): Integer;",
                "  Result := _" + n + ".IndexOf(" + n + ");", false};
    case amInsertMethod:
        return {"procedure " + q + "Insert" + n + "(Index: Integer; " + n + ": " + r + ");",
                "  _" + n + ".Insert(Index, " + n + ");", true};
    case amRemoveMethod:
        return {"function " + q + "Remove" + n + "(Value : " + r + "): Integer;",
                "  Result := _" + n + ".Remove(Value);", true};
    default: return {};
    }
}

// The case branches of the attributes that have one, numbered from 0 (inherited ones too).
QString CaseBranches(const TVtPOAttributes& list, const std::function<QString(const TVtPOAttribute&)>& branch)
{
    QString text;
    int number = 0;
    for (int i = 0; i < list.Count(); ++i) {
        if (!IsWritten(*list.Items(i)))
            continue;
        if (const QString body = branch(*list.Items(i)); !body.isEmpty())
            text += "    " + QString::number(number++) + " : " + body + CRLF;
    }
    return text;
}

}  // namespace

namespace unitmaker {

QString TranslatedName(const TVtPOAttribute& attribute)
{
    return attribute.AttributeName().mid(4);
}

bool IsIdAttribute(const TVtPOAttribute& attribute)
{
    return attribute.AttributeName().compare("ID", Qt::CaseInsensitive) == 0;
}

bool HasDisplaySize(TPOAttributeType type)
{
    switch (type) {
    case atInteger:
    case atFloat:
    case atBoolean:
    case atString:
    case atDateTime:
    case atMemo:
    case atReference: return true;
    default: return false;
    }
}

QString ValueType(const TVtPOAttribute& attribute)
{
    if (!attribute.ReferenceClass().isEmpty())
        return attribute.ReferenceClass();
    switch (attribute.AttributeType()) {
    case atInteger: return QStringLiteral("Integer");
    case atFloat: return QStringLiteral("Double");
    case atCurrency: return QStringLiteral("Currency");
    case atBoolean: return QStringLiteral("Boolean");
    case atString:
    case atBlob:
    case atMemo:
    case atGraphic: return QStringLiteral("string");
    case atDateTime: return QStringLiteral("TDateTime");
    default: return {};
    }
}

QString FieldDeclaration(const TVtPOAttribute& attribute)
{
    if (attribute.AttributeInherited())
        return {};
    return AttributeFieldPrefix + attribute.AttributeName() + ": TVtPerma" +
           POAttributeTypeName(attribute.AttributeType()) + u';';
}

QString PropertyDeclaration(const TVtPOAttribute& attribute)
{
    if (attribute.AttributeInherited())
        return {};
    const QString& n = attribute.AttributeName();
    QString text = "property " + n;
    if (attribute.isContainer())
        text += " [Index: Integer]";
    text += ": " + ValueType(attribute) + " read Get" + n;
    if (!attribute.AttributeGetOnly())
        text += " write Set" + n;
    return text + u';';
}

QString CountPropertyDeclaration(const TVtPOAttribute& attribute)
{
    if (attribute.AttributeInherited() || !attribute.isContainer())
        return {};
    const QString& n = attribute.AttributeName();
    return "property " + n + "Count: Integer read Get" + n + "Count;";
}

QString CreationLine(const TVtPOAttribute& attribute)
{
    if (attribute.AttributeInherited())
        return {};
    return "  _" + attribute.AttributeName() + " := TVtPerma" + POAttributeTypeName(attribute.AttributeType()) +
           ".Create(self);";
}

QStringList SettingsLines(const TVtPOAttribute& attribute, int position)
{
    const QString field = "  _" + attribute.AttributeName();
    const bool isId = IsIdAttribute(attribute);
    QStringList lines;
    if (!isId)
        lines << field + ".Position := " + QString::number(position) + u';';
    if (!attribute.AttributeInherited() && attribute.AttributeRequired())
        lines << field + ".Required := True;";
    if (attribute.AttributeMinValue() != 0 || attribute.AttributeMaxValue() != 0)
        lines << field + ".MinValue := " + FormatLimit(attribute.AttributeMinValue()) + u';'
              << field + ".MaxValue := " + FormatLimit(attribute.AttributeMaxValue()) + u';';
    if (!isId && attribute.AttributeDisplaySize() != 0 && HasDisplaySize(attribute.AttributeType()))
        lines << field + ".DisplaySize := " + QString::number(attribute.AttributeDisplaySize()) + u';';
    if (!isId && attribute.AttributeHidden())
        lines << field + ".Visible := False;";
    if (attribute.AttributeCharCase() == ccUpperCase)
        lines << field + ".CharCase := ccUpperCase;";
    else if (attribute.AttributeCharCase() == ccLowerCase)
        lines << field + ".CharCase := ccLowerCase;";
    if (attribute.isLocalized())
        lines << field + ".IsMultiLanguage := True;";
    if (attribute.isTranslation()) {
        const QString m = TranslatedName(attribute);
        lines << field + ".IsTranslation := True;" << field + ".OwnerMultiLangAttr := _" + m + u';'
              << "  _" + m + ".MultiLangTrxAttributes[" +
                     QString::fromLatin1(LanguageEnumNames[attribute.AttributeTrxLang()]) + "] := _" +
                     attribute.AttributeName() + u';';
    }
    return lines;
}

QString ValidationLine(const TVtPOAttribute& attribute)
{
    if (attribute.AttributeInherited() || attribute.isTranslation())
        return {};
    const QString& n = attribute.AttributeName();
    return "  _" + n + ".CheckValid(ErrorList, GetDisplayLabel('" + n + "'));";
}

QString MetadataLine(const TVtPOAttribute& attribute, const QString& childPrefix)
{
    if (attribute.AttributeInherited() || !IsWritten(attribute))
        return {};
    const TPOAttributeType type = attribute.AttributeType();
    QString line = attribute.AttributeName() + ": " + POAttributeTypeName(type);
    const QString& reference = attribute.ReferenceClass();
    if (!reference.isEmpty()) {
        const bool frameworkBase = reference.compare("TVtPermaObject", Qt::CaseInsensitive) == 0 ||
                                   reference.compare("TVtSelectObject", Qt::CaseInsensitive) == 0;
        line += u'(' +
                (!childPrefix.isEmpty() && !frameworkBase ? InsertClassPrefix(reference, childPrefix) : reference) +
                u')';
    }
    if (attribute.AttributeSize() != 0 && (type == atString || type == atMemo))
        line += u'(' + QString::number(attribute.AttributeSize()) + u')';
    if (type == atReferences && attribute.AttributeGetOnly())
        line += " virtual '" + attribute.AttributeContainer() + u';' + attribute.AttributeMasterField() + "CLASS;" +
                attribute.AttributeMasterField() + "ID'";
    else if (!attribute.StorageName().isEmpty())
        line += " stored '" + attribute.StorageName() + u'\'';
    if (!attribute.AttributeEditMask().isEmpty())
        line += " mask '" + attribute.AttributeEditMask() + u'\'';
    if (!attribute.AttributeValidChars().isEmpty())
        line += " valid '" + attribute.AttributeValidChars() + u'\'';
    if (attribute.AttributeDisplaySize() != 0)
        line += " width " + QString::number(attribute.AttributeDisplaySize());
    if (!attribute.AttributeDefValue().isEmpty())
        line += " default \"" + attribute.AttributeDefValue() + u'"';
    if (attribute.AttributeRequired())
        line += " required";
    if (attribute.AttributeUseNull())
        line += " usenull";
    if (attribute.isLocalized())
        line += " localized";
    return line + u';';
}

}  // namespace unitmaker

// An attribute shows as its metadata line in the collection's lists.
QString TVtPOAttribute::GetDisplayName() const
{
    const QString line = MetadataLine(*this, {});
    return line.isEmpty() ? TCollectionItem::GetDisplayName() : line;
}

QString TVtPOAttribute::GetMethod(TAttributeMethod method, bool isBody) const
{
    if (!IsWritten(*this))
        return {};
    const QString q = isBody ? ClassNameOf(*this) + u'.' : QString();
    const QString& n = name_;
    switch (method) {
    case amReadMethod: {
        if (!HasGetter(*this))
            return {};
        const QString head = "function " + q + "Get" + n +
                             (isContainer() ? QStringLiteral("(Index: Integer)") : QString()) + ": " +
                             ValueType(*this) + u';';
        if (isBody)
            return Implementation(head, GetterBody(*this));
        return head + (inherited_ || IsDetailDescription(*this) ? " override;" : " virtual;");
    }
    case amReadCountMethod:
        if (inherited_ || !isContainer())
            return {};
        if (isBody)
            return Implementation("function " + q + "Get" + n + "Count: Integer;", {"  Result := _" + n + ".Count;"});
        return "function Get" + n + "Count: Integer;";
    case amWriteMethod: {
        if (!HasGetter(*this) || getOnly_)
            return {};
        const QString head =
            "procedure " + q + "Set" + n + u'(' + (IsConstParameter(type_) ? QStringLiteral("const ") : QString()) +
            (isContainer() ? QStringLiteral("Index: Integer; ") : QString()) + "Value: " + ValueType(*this) + ");";
        if (isBody)
            return Implementation(head, SetterBody(*this));
        return head + (inherited_ ? " override;" : " virtual;");
    }
    default: {
        if (inherited_ || !isContainer())
            return {};
        const TContainerOperation operation = ContainerOperation(*this, method, q);
        if (operation.head.isEmpty())
            return {};
        if (isBody)
            return Implementation(operation.head, {operation.body});
        return operation.head + (operation.virtualDirective ? " virtual;" : "");
    }
    }
}

int TVtPOAttributes::AttributeDetailsCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        count += IsWritten(*Items(i)) && !Items(i)->AttributeMasterAttr().isEmpty();
    return count;
}

int TVtPOAttributes::AttributeContainerCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        count += IsWritten(*Items(i)) && !Items(i)->AttributeContainer().isEmpty();
    return count;
}

int TVtPOAttributes::ReferenceContainerCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        count += IsWritten(*Items(i)) && !Items(i)->ReferenceContainer().isEmpty();
    return count;
}

QString TVtPOAttributes::GetMasterAttributes(TContentOperation operation) const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        const TVtPOAttribute& attribute = *Items(i);
        if (!IsWritten(attribute) || attribute.AttributeInherited() || attribute.AttributeMasterAttr().isEmpty())
            continue;
        const QString& n = attribute.AttributeName();
        const QString& p = attribute.AttributeMasterAttr();
        switch (operation) {
        case coAdd:
            text += "    if (Container = _" + n + ") and (" + n + "[Index] <> nil) and (" + n + "[Index]." + p +
                    "=nil) then" + CRLF + "    begin" + CRLF + "      " + n + "[Index]." + p + " := Self;" + CRLF +
                    "    end;" + CRLF;
            break;
        case coRemove:
            text += "    if (Container = _" + n + ") and (" + n + "[Index] <> nil) and (" + n + "[Index]." + p +
                    "=Self) then" + CRLF + "    begin" + CRLF + "      " + n + "[Index]." + p + " := nil;" + CRLF +
                    "    end;" + CRLF;
            break;
        case coDispose: text += "  DisposeReferences(_" + n + ");" + CRLF; break;
        case coAssign: text += "  _" + n + ".Clear;" + CRLF; break;
        }
    }
    return text;
}

QString TVtPOAttributes::GetReferencesToMaster() const
{
    return CaseBranches(*this, [](const TVtPOAttribute& a) {
        return a.ReferenceContainer().isEmpty() ? QString()
                                                : "begin MasterReference := _" + a.AttributeName() +
                                                      "; MasterContainerName := '" + a.ReferenceContainer() + "' end;";
    });
}

QString TVtPOAttributes::GetDetailReferences() const
{
    return CaseBranches(*this, [](const TVtPOAttribute& a) {
        return a.AttributeMasterAttr().isEmpty() ? QString()
                                                 : "begin References := _" + a.AttributeName() +
                                                       "; MasterAttribName := '" + a.AttributeMasterAttr() + "' end;";
    });
}

QString TVtPOAttributes::GetDetailContainers() const
{
    return CaseBranches(*this, [](const TVtPOAttribute& a) {
        return a.AttributeContainer().isEmpty() ? QString() : "Result := _" + a.AttributeName() + u';';
    });
}

}  // namespace corvix
