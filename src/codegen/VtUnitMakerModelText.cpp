// The text of a model unit and of a child unit.

#include "VtUnitMaker.h"
#include "VtUnitMakerText.h"

#include "VtStrUtils.h"

#include <QSet>

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

namespace {

const QStringList MasterInterfaceUnits = {
    "PermaPersistence", "PermaTypes", "VtPermaPersistence", "VtPermaAttributes", "VtPermaFilter",
    "VtClasses",        "Classes"};
const QStringList ImplementationUnits = {"SysUtils", "TypInfo", "VtMultiLanguage"};

constexpr TAttributeMethod ContainerGroups[] = {amAddMethod,     amClearMethod,  amDeleteMethod,
                                                amIndexOfMethod, amInsertMethod, amRemoveMethod};

constexpr TClassMember ProtectedMembers[] = {TClassMember::BeforeCreateAttributes,
                                             TClassMember::BeforeDispose,
                                             TClassMember::AfterAssign,
                                             TClassMember::AfterCreateAttributes,
                                             TClassMember::CheckValues,
                                             TClassMember::BeforeContentChange,
                                             TClassMember::AfterContentChange,
                                             TClassMember::ReferenceToMasterCount,
                                             TClassMember::GetReferenceToMaster};

constexpr TClassMember PublicMembers[] = {TClassMember::DetailReferencesCount,
                                          TClassMember::ContainerCount,
                                          TClassMember::GetDetailReference,
                                          TClassMember::GetDetailContainer,
                                          TClassMember::GetClassDescription,
                                          TClassMember::GetPropHelpContext,
                                          TClassMember::GetDisplayLabel,
                                          TClassMember::GetEditCaption,
                                          TClassMember::GetColumnTitle,
                                          TClassMember::GetIDSize,
                                          TClassMember::isDictionarySystemClass,
                                          TClassMember::GetAttribute,
                                          TClassMember::HasMultiLanguageAttributes,
                                          TClassMember::HasDescriptionLocalized};

}  // namespace

void Banner(TLineWriter& writer, bool model)
{
    const QString rule = "//" + QString(68, u'*');
    const QStringList lines =
        GetCurrentLanguage() == mlItalian
            ? QStringList{model
                              ? QStringLiteral("// Unit di Modello delle classi PermaObject generata automaticamente")
                              : QStringLiteral("// Unit di risorse delle classi PermaObject generata automaticamente"),
                          QStringLiteral("// da Corvix con l'uso del componente VtUnitMaker."), QStringLiteral("//"),
                          QStringLiteral("// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!")}
            : QStringList{model ? QStringLiteral("// Model Unit for PermaObjects classes automatically generated")
                                : QStringLiteral("// Resources Unit for PermaObjects classes automatically generated"),
                          QStringLiteral("// by Corvix with the component VtUnitMaker."), QStringLiteral("//"),
                          QStringLiteral("// NEVER MODIFY THIS UNIT BY HAND!")};
    writer.Line(rule);
    for (const QString& line : lines)
        writer.Line(PadRightChar(line, 70, u' '));
    writer.Line(rule);
}

namespace {

void UsesClause(TLineWriter& writer, const QStringList& units)
{
    if (units.isEmpty())
        return;
    writer.Line(QStringLiteral("uses"));
    writer.Line("  " + units.join(QStringLiteral(", ")) + u';');
}

void Declaration(TLineWriter& writer, const QString& text)
{
    if (!text.isEmpty())
        writer.Line("    " + text);
}

QString MetadataComment(const TVtPOClass& poClass, const QString& childPrefix)
{
    QString text = QStringLiteral("  {POMETADATA");
    bool appended = false;
    if (!poClass.StorageName().isEmpty()) {
        text += " stored '" + poClass.StorageName() + "';";
        appended = true;
    }
    for (const TVtPOAttribute* attribute : WrittenAttributes(poClass)) {
        const QString line = MetadataLine(*attribute, childPrefix);
        if (IsBlank(line))
            continue;
        text += (appended ? CRLF + "    " : QStringLiteral(" ")) + line;
        appended = true;
    }
    return text + " }";
}

void ClassDeclaration(TLineWriter& writer, const TVtPOClass& poClass, const QString& childPrefix)
{
    writer.Line("  " + poClass.POClassName() + " = class(" + poClass.BaseClass() + u')');
    writer.Line(MetadataComment(poClass, childPrefix));
    const QList<const TVtPOAttribute*> attributes = WrittenAttributes(poClass);
    if (!attributes.isEmpty()) {
        for (const TVtPOAttribute* attribute : attributes)
            writer.Line("    " + FieldDeclaration(*attribute));
        writer.Line(QStringLiteral("  private"));
        writer.Line(QStringLiteral("  protected"));
        for (const TVtPOAttribute* attribute : attributes) {
            Declaration(writer, attribute->GetMethod(amReadMethod, false));
            Declaration(writer, attribute->GetMethod(amReadCountMethod, false));
        }
        for (const TVtPOAttribute* attribute : attributes)
            Declaration(writer, attribute->GetMethod(amWriteMethod, false));
        for (TClassMember member : ProtectedMembers)
            Declaration(writer, ClassMemberText(poClass, member, false));
        writer.Line(QStringLiteral("  public"));
        for (TClassMember member : PublicMembers)
            Declaration(writer, ClassMemberText(poClass, member, false));
        for (TAttributeMethod method : ContainerGroups)
            for (const TVtPOAttribute* attribute : attributes)
                Declaration(writer, attribute->GetMethod(method, false));
        for (const TVtPOAttribute* attribute : attributes) {
            if (!attribute->isContainer())
                continue;
            Declaration(writer, PropertyDeclaration(*attribute));
            Declaration(writer, CountPropertyDeclaration(*attribute));
        }
        writer.Line(QStringLiteral("  published"));
        for (const TVtPOAttribute* attribute : attributes)
            if (!attribute->isContainer())
                Declaration(writer, PropertyDeclaration(*attribute));
    }
    writer.Line(QStringLiteral("  end;"));
}

void ClassImplementation(TLineWriter& writer, const TVtPOClass& poClass)
{
    const QList<const TVtPOAttribute*> attributes = WrittenAttributes(poClass);
    if (attributes.isEmpty())
        return;
    writer.Line("{ " + poClass.POClassName() + " }");
    for (TClassMember member : PublicMembers)
        writer.Line(ClassMemberText(poClass, member, true));
    for (TClassMember member : ProtectedMembers)
        writer.Line(ClassMemberText(poClass, member, true));
    const auto methods = [&](TAttributeMethod method) {
        for (const TVtPOAttribute* attribute : attributes) {
            writer.Line(attribute->GetMethod(method, true));
            if (method == amReadMethod)
                writer.Line(attribute->GetMethod(amReadCountMethod, true));
        }
    };
    for (TAttributeMethod method : {amAddMethod, amClearMethod, amDeleteMethod, amReadMethod, amIndexOfMethod,
                                    amInsertMethod, amRemoveMethod, amWriteMethod})
        methods(method);
}

void Registration(TLineWriter& writer, const QStringList& classNames)
{
    if (classNames.isEmpty())
        return;
    writer.Line(QStringLiteral("  PermaRegisterClasses(["));
    for (qsizetype i = 0; i < classNames.size(); ++i)
        writer.Line("    " + classNames[i] + (i + 1 < classNames.size() ? QStringLiteral(",") : QString()));
    writer.Line(QStringLiteral("  ]);"));
}

}  // namespace

qsizetype EstimatedSize(const TVtPOClasses& classes, qsizetype perAttribute)
{
    // Room reserved and never written costs no memory; a text that outgrows it grows as usual.
    qsizetype bytes = 4096;
    for (int i = 0; i < classes.Count(); ++i)
        bytes += 2048 + perAttribute * classes.Items(i)->AttributeList()->Count();
    return bytes;
}

QStringList UsesEntries(const TStrings& list, const QStringList& skip)
{
    QSet<QString> seen;
    for (const QString& unit : skip)
        seen.insert(unit.toUpper());
    QStringList units;
    for (int i = 0; i < list.Count(); ++i)
        for (const QString& part : list.Strings(i).split(u',')) {
            const QString unit = TrimText(part);
            if (!unit.isEmpty() && !seen.contains(unit.toUpper())) {
                seen.insert(unit.toUpper());
                units << unit;
            }
        }
    return units;
}

void AppendUnits(TStrings& list, const QStringList& units)
{
    const QStringList present = UsesEntries(list);
    for (const QString& unit : units)
        if (!present.contains(unit, Qt::CaseInsensitive))
            list.Add(unit);
}

void AppendMasterInterfaceUnits(TStrings& list)
{
    AppendUnits(list, MasterInterfaceUnits);
}

QByteArray ModelUnitText(TVtUnitMaker& maker)
{
    const bool master = maker.isMasterClass();
    const TVtPOClasses& classes = *maker.Classes();
    TLineWriter writer;
    writer.Reserve(EstimatedSize(classes, 1600));
    writer.Line("unit " + maker.OutUnitName() + u';');
    writer.Empty();
    if (master) {
        Banner(writer, true);
        writer.Empty();
    }
    writer.Line(QStringLiteral("interface"));
    writer.Empty();
    if (master)
        AppendMasterInterfaceUnits(*maker.InterfaceUses());
    const QStringList interfaceUnits = UsesEntries(*maker.InterfaceUses());
    UsesClause(writer, interfaceUnits);
    writer.Empty();
    if (!IsBlank(maker.InterfaceConsts()->Text())) {
        writer.Line(QStringLiteral("const"));
        for (int i = 0; i < maker.InterfaceConsts()->Count(); ++i)
            writer.Line("  " + maker.InterfaceConsts()->Strings(i));
    }
    if (classes.Count() > 0) {
        writer.Line(QStringLiteral("type"));
        for (int i = 0; i < classes.Count(); ++i)
            writer.Line("  " + classes.Items(i)->POClassName() + " = class;");
    }
    writer.Empty();
    for (int i = 0; i < classes.Count(); ++i)
        ClassDeclaration(writer, *classes.Items(i), maker.ChildPrefix());
    writer.Empty();
    writer.Line(QStringLiteral("implementation"));
    writer.Empty();
    QStringList implementationUnits = ImplementationUnits;
    if (master)
        implementationUnits << maker.OutUnitName() + "Consts";
    AppendUnits(*maker.ImplementationUses(), implementationUnits);
    UsesClause(writer, UsesEntries(*maker.ImplementationUses(), interfaceUnits));
    writer.Empty();
    for (int i = 0; i < classes.Count(); ++i)
        ClassImplementation(writer, *classes.Items(i));
    writer.Line(QStringLiteral("initialization"));
    QStringList registered;
    for (int i = 0; i < classes.Count(); ++i)
        if (!master || classes.Items(i)->ChildUnitPrefix().isEmpty())
            registered << classes.Items(i)->POClassName();
    if (master)
        writer.Line("  VtPermaPersistence.POClassPrefix := " + PascalString(maker.ChildPrefix()) + u';');
    Registration(writer, registered);
    writer.Line(QStringLiteral("end."));
    return writer.Take();
}

}  // namespace corvix::unitmaker
