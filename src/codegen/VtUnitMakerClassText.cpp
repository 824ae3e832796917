// The class members that override the operations of the business-object base.

#include "VtUnitMaker.h"
#include "VtUnitMakerText.h"

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

namespace {

struct TMemberText {
    QString head;        // first line, with Q
    QString secondLine;  // of a two-line head, starting with two blanks; empty otherwise
    QStringList body;    // empty: the member is not generated
};

QString Count(int value)
{
    return QString::number(value);
}

// Joins "if ... then" branches into one text: the first led by "  ", the others by CR LF and
// `further`, then ";".
QString Branches(const QStringList& branches, const QString& further)
{
    QString text;
    for (qsizetype i = 0; i < branches.size(); ++i)
        text += (i == 0 ? QStringLiteral("  ") : CRLF + further) + branches[i];
    return text + u';';
}

// Splits CR LF-ended snippet text into body lines.
QStringList SnippetLines(const QString& snippets)
{
    QStringList lines = snippets.split(CRLF);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString CaptionMemberName(TClassMember member)
{
    switch (member) {
    case TClassMember::GetEditCaption: return QStringLiteral("GetEditCaption");
    case TClassMember::GetColumnTitle: return QStringLiteral("GetColumnTitle");
    default: return QStringLiteral("GetDisplayLabel");
    }
}

TDescPropertyType CaptionType(TClassMember member)
{
    switch (member) {
    case TClassMember::GetEditCaption: return dpEditCaption;
    case TClassMember::GetColumnTitle: return dpColumnTitle;
    default: return dpDisplayLabel;
    }
}

TMemberText Member(const TVtPOClass& poClass, TClassMember member, const QString& q)
{
    const TVtPOAttributes& list = *poClass.AttributeList();
    const QList<const TVtPOAttribute*> attributes = WrittenAttributes(poClass);
    const int details = list.AttributeDetailsCount();
    const QString contentChangeLine =
        QStringLiteral("  ChangeType: TPermaContentChangeType; Index: Integer; AObject: TPermaObject);");
    switch (member) {
    case TClassMember::BeforeCreateAttributes: {
        QStringList body;
        for (const TVtPOAttribute* attribute : attributes)
            if (const QString line = CreationLine(*attribute); !line.isEmpty())
                body << line;
        if (!body.isEmpty())
            body << QStringLiteral("  inherited;");
        return {"procedure " + q + "BeforeCreateAttributes;", {}, body};
    }
    case TClassMember::BeforeDispose:
    case TClassMember::AfterAssign: {
        const bool dispose = member == TClassMember::BeforeDispose;
        const QString snippets = list.GetMasterAttributes(dispose ? coDispose : coAssign);
        if (details == 0 || snippets.isEmpty())
            return {};
        return {"procedure " + q + (dispose ? "BeforeDispose;" : "AfterAssign;"),
                {},
                QStringList{QStringLiteral("  inherited;")} + SnippetLines(snippets)};
    }
    case TClassMember::AfterCreateAttributes: {
        QStringList body{QStringLiteral("  inherited;")};
        for (qsizetype i = 0; i < list.Count(); ++i)
            if (IsWritten(*list.Items(int(i))))
                body << SettingsLines(*list.Items(int(i)), int(i));
        return {"procedure " + q + "AfterCreateAttributes;", {}, body};
    }
    case TClassMember::CheckValues: {
        QStringList body;
        for (const TVtPOAttribute* attribute : attributes)
            if (const QString line = ValidationLine(*attribute); !line.isEmpty())
                body << line;
        if (body.isEmpty())
            return {};
        body.prepend(QStringLiteral("  inherited;"));
        return {"procedure " + q + "CheckValues( ErrorList : TStringList );", {}, body};
    }
    case TClassMember::BeforeContentChange:
    case TClassMember::AfterContentChange: {
        const bool before = member == TClassMember::BeforeContentChange;
        const QString snippets = list.GetMasterAttributes(before ? coRemove : coAdd);
        if (details == 0 || snippets.isEmpty())
            return {};
        QStringList body{
            QStringLiteral("  inherited;"),
            before ? QStringLiteral("  if ChangeType = ctRemove then") : QStringLiteral("  if ChangeType = ctAdd then"),
            QStringLiteral("  begin")};
        body << SnippetLines(snippets) << QStringLiteral("  end;");
        return {before ? "procedure " + q + "BeforeContentChange( Container: TPermaContainer;"
                       : "procedure " + q + "AfterContentChange(Container: TPermaContainer;",
                contentChangeLine, body};
    }
    case TClassMember::ReferenceToMasterCount:
        if (list.ReferenceContainerCount() == 0)
            return {};
        return {"function " + q + "ReferenceToMasterCount : integer;",
                {},
                {"  Result := " + Count(list.ReferenceContainerCount()) + u';'}};
    case TClassMember::GetReferenceToMaster: {
        if (list.ReferenceContainerCount() == 0)
            return {};
        QStringList body{QStringLiteral("  case Index of")};
        body << SnippetLines(list.GetReferencesToMaster())
             << QStringLiteral("  else begin MasterReference := nil; MasterContainerName := ''; end;")
             << QStringLiteral("  end;");
        return {"procedure " + q + "GetReferenceToMaster(Index: integer;",
                QStringLiteral("  out MasterReference : TVtPermaReference; out MasterContainerName : string);"), body};
    }
    case TClassMember::DetailReferencesCount:
        if (details == 0)
            return {};
        return {"class function " + q + "DetailReferencesCount: integer;", {}, {"  Result := " + Count(details)}};
    case TClassMember::ContainerCount:
        if (list.AttributeContainerCount() == 0)
            return {};
        return {"class function " + q + "ContainerCount: integer;",
                {},
                {"  Result := " + Count(list.AttributeContainerCount()) + u';'}};
    case TClassMember::GetDetailReference: {
        if (details == 0)
            return {};
        QStringList body{QStringLiteral("  case Index of")};
        body << SnippetLines(list.GetDetailReferences()) << QStringLiteral("  else References := nil")
             << QStringLiteral("  end;");
        return {"procedure " + q + "GetDetailReference(Index: integer;",
                QStringLiteral("  out References: TVtPermaReferences; out MasterAttribName: string);"), body};
    }
    case TClassMember::GetDetailContainer: {
        if (list.AttributeContainerCount() == 0)
            return {};
        QStringList body{QStringLiteral("  case Index of")};
        body << SnippetLines(list.GetDetailContainers()) << QStringLiteral("  else Result := nil")
             << QStringLiteral("  end;");
        return {"function " + q + "GetDetailContainer(Index: integer) : TPermaContainer;", {}, body};
    }
    case TClassMember::GetClassDescription:
        return {"class function " + q + "GetClassDescription : string;",
                {},
                {"  Result := " + ClassDescriptionText(poClass) + u';'}};
    case TClassMember::GetPropHelpContext: {
        QString last = "    Result := " + Count(poClass.HelpContext());
        for (const TVtPOAttribute* attribute : attributes)
            if (attribute->AttributeHelpContext() != 0)
                last += CRLF + "  else if SameText(PropertyName, '" + attribute->AttributeName() + "') then" + CRLF +
                        "    Result := " + Count(attribute->AttributeHelpContext());
        return {"class function " + q + "GetPropHelpContext(const PropertyName : string) : integer;",
                {},
                {QStringLiteral("  Result := inherited GetPropHelpContext(PropertyName);"),
                 QStringLiteral("  if PropertyName = '' then "), last + u';'}};
    }
    case TClassMember::GetDisplayLabel:
    case TClassMember::GetEditCaption:
    case TClassMember::GetColumnTitle: {
        const QString name = CaptionMemberName(member);
        const TDescPropertyType type = CaptionType(member);
        QStringList branches;
        for (const TVtPOAttribute* attribute : attributes)
            if (attribute->isDescAvailable(type))
                branches << "if SameText(PropertyName, '" + attribute->AttributeName() + "') then" + CRLF +
                                "    Result := " + AttributeCaptionText(*attribute, type);
        return {"class function " + q + name + "(const PropertyName: string): string;",
                {},
                {"  Result := inherited " + name + "(PropertyName);",
                 branches.isEmpty() ? QStringLiteral(";") : Branches(branches, QStringLiteral("  else "))}};
    }
    case TClassMember::GetIDSize: {
        int displaySize = -1;
        for (const TVtPOAttribute* attribute : attributes)
            if (attribute->StorageName() == u"ID") {
                displaySize = attribute->AttributeDisplaySize();
                break;
            }
        // Only an explicit size overrides: 0 (no size given) would switch the class to generated ids.
        if (displaySize <= 0 || displaySize == 32)
            return {};
        return {"class function " + q + "GetIDSize : integer;", {}, {"  Result := " + Count(displaySize) + u';'}};
    }
    case TClassMember::isDictionarySystemClass:
        if (!poClass.isSystemClass())
            return {};
        return {
            "class function " + q + "isDictionarySystemClass : boolean;", {}, {QStringLiteral("  Result := True;")}};
    case TClassMember::GetAttribute: {
        QStringList branches;
        for (const TVtPOAttribute* attribute : attributes)
            if (!attribute->AttributeInherited())
                branches << "if SameText(PropertyName, '" + attribute->AttributeName() + "') then" + CRLF +
                                "    Result := _" + attribute->AttributeName();
        if (branches.isEmpty())
            return {};
        return {"function " + q + "GetAttribute(const PropertyName : string) : TPermaAttribute;",
                {},
                {QStringLiteral("  Result := inherited GetAttribute(PropertyName);"),
                 Branches(branches, QStringLiteral(" else "))}};
    }
    case TClassMember::HasMultiLanguageAttributes:
        if (!poClass.HasMultiLangAttr())
            return {};
        return {
            "class function " + q + "HasMultiLanguageAttributes : boolean;", {}, {QStringLiteral("  Result := True;")}};
    case TClassMember::HasDescriptionLocalized:
        if (!poClass.HasDescriptionLocalized())
            return {};
        return {
            "class function " + q + "HasDescriptionLocalized : boolean;", {}, {QStringLiteral("  Result := True;")}};
    }
    return {};
}

}  // namespace

QString ClassMemberText(const TVtPOClass& poClass, TClassMember member, bool isBody)
{
    const TMemberText text = Member(poClass, member, isBody ? poClass.POClassName() + u'.' : QString());
    if (text.body.isEmpty())
        return {};
    if (!isBody) {
        QString declaration = text.head;
        if (!text.secondLine.isEmpty())
            declaration += CRLF + "    " + text.secondLine;
        return declaration + " override;";
    }
    QString implementation = text.head;
    if (!text.secondLine.isEmpty())
        implementation += CRLF + text.secondLine;
    implementation += CRLF + "begin" + CRLF;
    for (const QString& line : text.body)
        implementation += line + CRLF;
    return implementation + "end;";
}

}  // namespace corvix::unitmaker
