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

// Members declared before the "public" line. ClassImplementation writes the public members first
// and these after them, so the two arrays set the order in both sections.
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

// Writes the generated-unit banner between two rules of "//" and 68 asterisks, 70 characters in
// all. Each text line is padded with blanks to the same 70, so the frame lines up. The wording
// follows GetCurrentLanguage, and `model` chooses between the model and resource sentences.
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

// An empty list writes nothing, so a unit without units has no bare "uses" line. Otherwise every
// unit goes on one line; for example {"SysUtils", "TypInfo"} gives "  SysUtils, TypInfo;".
void UsesClause(TLineWriter& writer, const QStringList& units)
{
    if (units.isEmpty())
        return;
    writer.Line(QStringLiteral("uses"));
    writer.Line("  " + units.join(QStringLiteral(", ")) + u';');
}

void InterfaceHead(TLineWriter& writer, const QString& unitName, bool banner, const QStringList& units,
                   const TStringList& consts)
{
    writer.Line("unit " + unitName + u';');
    writer.Empty();
    if (banner) {
        Banner(writer, true);
        writer.Empty();
    }
    writer.Line(QStringLiteral("interface"));
    writer.Empty();
    UsesClause(writer, units);
    // This empty line follows even when UsesClause wrote nothing.
    writer.Empty();
    // A list whose text is blank writes no "const" section. Otherwise each line is written as it
    // stands, indented by two blanks.
    if (!IsBlank(consts.Text())) {
        writer.Line(QStringLiteral("const"));
        for (int i = 0; i < consts.Count(); ++i)
            writer.Line("  " + consts.Strings(i));
    }
}

namespace {

// A class member's declaration on a line of its own, when it has one.
void MemberDeclaration(TLineWriter& writer, const TVtPOClass& poClass, const TClassFacts& facts, TClassMember member)
{
    // A member that is not generated leaves no line at all, not even an empty one.
    if (!facts.Generates(poClass, member))
        return;
    writer << "    ";
    WriteClassMember(writer, poClass, facts, member, false);
    writer << "\r\n";
}

void MetadataComment(TLineWriter& writer, const TVtPOClass& poClass, const TClassFacts& facts, TNameBytes childPrefix)
{
    writer << "  {POMETADATA";
    // Passed on so that WriteMetadataLines knows whether a stored clause already follows the tag.
    bool appended = false;
    if (!poClass.StorageName().isEmpty()) {
        writer << " stored '" << poClass.StorageName() << "';";
        appended = true;
    }
    WriteMetadataLines(writer, facts, appended, childPrefix);
    writer << " }\r\n";
}

void ClassDeclaration(TLineWriter& writer, const TVtPOClass& poClass, TNameBytes childPrefix, TClassFacts& facts)
{
    writer.Line("  ", poClass.POClassName(), " = class(", poClass.BaseClass(), u')');
    // Fill comes before MetadataComment and the member writers, which read the facts. The
    // declaration fills with false, and ClassImplementation uses Fill's default argument.
    facts.Fill(poClass, false);
    MetadataComment(writer, poClass, facts, childPrefix);
    // A class without written attributes gets only its header, the metadata comment and "end;".
    if (!facts.writtenAttributes.empty()) {
        // The room is computed once and shared by the fields, accessors, operations and
        // properties, so their columns agree.
        const TDeclarationRoom room = DeclarationRoom(facts);
        WriteFieldsAndAccessors(writer, facts, room);
        for (TClassMember member : ProtectedMembers)
            MemberDeclaration(writer, poClass, facts, member);
        writer << "  public\r\n";
        for (TClassMember member : PublicMembers)
            MemberDeclaration(writer, poClass, facts, member);
        WriteOperationsAndProperties(writer, facts, room);
    }
    writer << "  end;\r\n";
}

void ClassImplementation(TLineWriter& writer, const TVtPOClass& poClass, TClassFacts& facts)
{
    // The facts are refilled here because one TClassFacts serves every class in turn, and the last
    // Fill belonged to the declarations.
    facts.Fill(poClass);
    // A class without written attributes gets nothing here, not even the "{ Name }" header.
    if (facts.writtenAttributes.empty())
        return;
    const QString& className = poClass.POClassName();
    writer.Line("{ ", className, " }");
    // A member's implementation and the line end after it, when it has one.
    const auto member = [&](TClassMember member) {
        // WriteClassMember returns whether it wrote anything; only then is a line end added.
        if (WriteClassMember(writer, poClass, facts, member, true))
            writer << "\r\n";
    };
    for (TClassMember each : PublicMembers)
        member(each);
    for (TClassMember each : ProtectedMembers)
        member(each);
    WriteMethodImplementations(writer, facts, className);
}

// Every name but the last is followed by a comma; for example {A, B} gives "    A," and "    B".
// An empty list writes no PermaRegisterClasses call.
void Registration(TLineWriter& writer, const QStringList& classNames)
{
    if (classNames.isEmpty())
        return;
    writer.Line(QStringLiteral("  PermaRegisterClasses(["));
    for (qsizetype i = 0; i < classNames.size(); ++i)
        if (i + 1 < classNames.size())
            writer.Line("    ", classNames[i], ',');
        else
            writer.Line("    ", classNames[i]);
    writer.Line(QStringLiteral("  ]);"));
}

}  // namespace

namespace {

// What a unit name is told by, letter case ignored: its upper case, an ASCII name's cased in place.
QString UnitKey(const QString& unit)
{
    // ASCII letters are upper-cased one by one into the preallocated string. At the first
    // character at or above 0x80, the whole name goes through QString::toUpper instead. For
    // example "VtClasses" becomes "VTCLASSES".
    QString key(unit.size(), Qt::Uninitialized);
    QChar* out = key.data();
    for (const QChar c : unit) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return unit.toUpper();
        *out++ = QChar(u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u);
    }
    return key;
}

}  // namespace

// Splits each line at commas, trims each part and drops empty parts. Parts whose key is already in
// `skip` or was seen earlier are also dropped, so the first spelling wins. For example lines
// "SysUtils, Classes" and "sysutils" with skip {"Classes"} give {"SysUtils"}.
QStringList UsesEntries(const TStrings& list, const QStringList& skip)
{
    QSet<QString> seen;
    for (const QString& unit : skip)
        seen.insert(UnitKey(unit));
    QStringList units;
    for (int i = 0; i < list.Count(); ++i)
        for (const QString& part : list.Strings(i).split(u',')) {
            const QString unit = TrimText(part);
            if (unit.isEmpty())
                continue;
            // Comparing the set's size before and after the insert tells whether the key was new,
            // in a single lookup.
            const qsizetype count = seen.size();
            seen.insert(UnitKey(unit));
            if (seen.size() != count)
                units << unit;
        }
    return units;
}

void AppendUnits(TStrings& list, const QStringList& units)
{
    // The list's present units are read once, before anything is added.
    const QStringList present = UsesEntries(list);
    for (const QString& unit : units)
        if (!present.contains(unit, Qt::CaseInsensitive))
            list.Add(unit);
}

void AppendMasterInterfaceUnits(TStrings& list)
{
    AppendUnits(list, MasterInterfaceUnits);
}

void AppendImplementationUnits(TStrings& list)
{
    AppendUnits(list, ImplementationUnits);
}

void WriteModelUnit(TLineWriter& writer, TVtUnitMaker& maker)
{
    const bool master = maker.isMasterClass();
    const TVtPOClasses& classes = *maker.Classes();
    // A master's interface list itself gains the units here, before it is read.
    if (master)
        AppendMasterInterfaceUnits(*maker.InterfaceUses());
    const QStringList interfaceUnits = UsesEntries(*maker.InterfaceUses());
    // Only a master's model unit carries the banner.
    InterfaceHead(writer, maker.OutUnitName(), master, interfaceUnits, *maker.InterfaceConsts());
    // Forward declarations let each class refer to any other, whatever their order.
    if (classes.Count() > 0) {
        writer.Line(QStringLiteral("type"));
        for (int i = 0; i < classes.Count(); ++i)
            writer.Line("  ", classes.Items(i)->POClassName(), " = class;");
    }
    writer.Empty();
    // The facts of one class at a time, their room kept from class to class.
    TClassFacts facts;
    // The child prefix's bytes, with room to be read 16 at a time.
    const QString& prefix = maker.ChildPrefix();
    // The 16 zero bytes after the prefix let readers load 16 bytes at a time past its end.
    std::string prefixBytes(size_t(prefix.size()) + 16, '\0');
    // When the prefix cannot be narrowed as ASCII, it is written as ANSI bytes instead. The view's
    // size stays prefix.size().
    if (!NarrowAscii(prefixBytes.data(), prefix))
        WriteAnsiBytes(prefixBytes.data(), prefix);
    const TNameBytes childPrefix{prefixBytes.data(), prefix.size()};
    // Declarations reuse `facts` and `childPrefix` class after class; the implementations below
    // refill the same facts.
    for (int i = 0; i < classes.Count(); ++i) {
        ClassDeclaration(writer, *classes.Items(i), childPrefix, facts);
        writer.Spill();
    }
    writer.Empty();
    writer.Line(QStringLiteral("implementation"));
    writer.Empty();
    QStringList implementationUnits = ImplementationUnits;
    if (master)
        implementationUnits << maker.OutUnitName() + "Consts";
    AppendUnits(*maker.ImplementationUses(), implementationUnits);
    // Units already in the interface clause are skipped, so no unit appears in both clauses.
    UsesClause(writer, UsesEntries(*maker.ImplementationUses(), interfaceUnits));
    writer.Empty();
    for (int i = 0; i < classes.Count(); ++i) {
        ClassImplementation(writer, *classes.Items(i), facts);
        writer.Spill();
    }
    writer.Line(QStringLiteral("initialization"));
    QStringList registered;
    // A master registers only classes with an empty ChildUnitPrefix; any other unit registers
    // every class.
    for (int i = 0; i < classes.Count(); ++i)
        if (!master || classes.Items(i)->ChildUnitPrefix().isEmpty())
            registered << classes.Items(i)->POClassName();
    if (master)
        writer.Line("  VtPermaPersistence.POClassPrefix := " + PascalString(maker.ChildPrefix()) + u';');
    Registration(writer, registered);
    writer.Line("end.");
}

}  // namespace corvix::unitmaker
