/*
 * Tests that an attribute tailor turns one POMETADATA attribute of a class into a backing field, a
 * value property and, for containers, a count property and one method per method type. It also
 * tests that a second Apply replaces only the members it made itself that still exist. THost
 * builds a one-class unit around the attribute text and hands its first attribute to the tailor,
 * and Bodies reads the trimmed method bodies back. Each test builds the tailor, sets its options,
 * calls Apply, and only then reads Field, ValueProp, CountProp and the methods.
 */
#include "CodeModelFixtures.h"
#include "PermaCodeTailor.h"

using namespace corvix;
using namespace codemodel;

namespace {

// A class of a unit of its own, with an attribute of the comment's line.
struct THost {
    // Builds the unit text "type TFoo = class(TPermaObject) {POMETADATA <line> } <members> end;"
    // with CRLF breaks and loads it as U.pas with scImplementation. Because members goes after the
    // attribute comment and before "end", a test can put hand-written fields into the class.
    explicit THost(const char* line, const char* members = "")
    {
        module = project.LoadModule(
            Unit(QStringLiteral("type\r\n  TFoo = class(TPermaObject)\r\n  {POMETADATA ") + QString::fromLatin1(line) +
                 QStringLiteral(" }\r\n") + QString::fromLatin1(members) + QStringLiteral("  end;\r\n")),
            QStringLiteral("U.pas"), scImplementation);
        cls = project.FindClass(QStringLiteral("TFoo"));
        // The fixture relies on the comment line giving the class at least one attribute, and it
        // uses the first one.
        attribute = cls->Attributes(0);
    }
    // Collects the bodies in the tailor's method order, so a comparison also checks that order;
    // the static_cast assumes every method's Proc is a TPermaCodeProc.
    QStringList Bodies(const TPermaCodeAttributeTailor& tailor) const
    {
        QStringList bodies;
        for (int i = 0; i < tailor.MethodCount(); ++i)
            bodies.append(static_cast<TPermaCodeProc*>(tailor.Methods(i)->Proc())->Body()->Text().trimmed());
        return bodies;
    }
    // The module, class and attribute pointers are reached through project, and the fixture never
    // deletes them.
    TPermaCodeProject project;
    TPermaCodeModule* module = nullptr;
    TPermaCodeClass* cls = nullptr;
    TPermaCodeAttribute* attribute = nullptr;
};

}  // namespace

// In a Parts container named Lines, the field gets a leading underscore, the value property takes
// an Index parameter, and the count property and method names use the singular "Line". The six
// default method bodies come back in the order Add, Clear, Delete, IndexOf, Insert, Remove.
TEST(PermaCodeTailorTest, ContainerGetsFieldPropertiesAndMethods)
{
    THost host("Lines: Parts(TLine);");
    TPermaCodeAttributeTailor tailor(host.attribute);
    tailor.SetIsArray(true);
    tailor.Apply();
    EXPECT_EQ(tailor.Field()->Name(), QStringLiteral("_Lines"));
    EXPECT_EQ(tailor.ValueProp()->AsString(),
              QStringLiteral("property Lines[Index: Integer]: TLine read GetLines write SetLines;"));
    EXPECT_EQ(tailor.CountProp()->AsString(), QStringLiteral("property LineCount: Integer read GetLineCount;"));
    EXPECT_EQ(
        host.Bodies(tailor),
        QStringList({QStringLiteral("Result := _Lines.Add(Line);"), QStringLiteral("_Lines.Clear;"),
                     QStringLiteral("_Lines.Delete(Index);"), QStringLiteral("Result := _Lines.IndexOf(Line);"),
                     QStringLiteral("_Lines.Insert(Index, Line);"), QStringLiteral("Result := _Lines.Remove(Line);")}));
    EXPECT_EQ(tailor.MethodByType(mtInsert)->Prototype()->AsString(),
              QStringLiteral("procedure InsertLine(Index: Integer; Line: TLine);"));
    // The getter procedure is qualified with the class name, casts the stored item with "as
    // TLine", and is private.
    auto* getter = static_cast<TPermaCodeProc*>(tailor.ValueProp()->Getter()->Proc());
    EXPECT_EQ(getter->Name(), QStringLiteral("TFoo.GetLines"));
    EXPECT_EQ(getter->Body()->Text().trimmed(), QStringLiteral("Result := _Lines[Index] as TLine;"));
    EXPECT_EQ(tailor.ValueProp()->Getter()->Visibility(), viPrivate);
}

// Read-only drops the setter, and a non-container gets neither a count property nor methods.
TEST(PermaCodeTailorTest, SettingsShapeTheMembers)
{
    // Not a container: field and value property only; read-only: no setter.
    THost plain("Name: String(20);");
    TPermaCodeAttributeTailor tailor(plain.attribute);
    tailor.SetReadOnly(true);
    tailor.Apply();
    EXPECT_NE(tailor.Field(), nullptr);
    EXPECT_EQ(tailor.ValueProp()->Setter(), nullptr);
    EXPECT_EQ(tailor.CountProp(), nullptr);
    EXPECT_EQ(tailor.MethodCount(), 0);
    // The tailor lists no methods of its own, yet the class holds exactly one method.
    EXPECT_EQ(plain.cls->Methods().size(), 1);

    // An enumeration maps the field value through its type.
    THost kind("Kind: Enum(TKind);");
    TPermaCodeAttributeTailor enumTailor(kind.attribute);
    enumTailor.Apply();
    EXPECT_EQ(static_cast<TPermaCodeProc*>(enumTailor.ValueProp()->Getter()->Proc())->Body()->Text().trimmed(),
              QStringLiteral("Result := TKind(_Kind.Value);"));
    EXPECT_EQ(static_cast<TPermaCodeProc*>(enumTailor.ValueProp()->Setter()->Proc())->Body()->Text().trimmed(),
              QStringLiteral("_Kind.Value := Ord(Value);"));

    // Two method types give two methods, in order.
    THost lines("Lines: References(TLine);");
    TPermaCodeAttributeTailor two(lines.attribute);
    two.SetIsArray(true);
    // The types are passed as mtRemove | mtAdd, but the bodies come out Add first, so the order
    // follows the method types and not the order they were named in.
    two.SetMethodTypes(mtRemove | mtAdd);
    two.Apply();
    EXPECT_EQ(lines.Bodies(two), QStringList({QStringLiteral("Result := _Lines.Add(Line);"),
                                              QStringLiteral("Result := _Lines.Remove(Line);")}));
}

// An existing _Lines field means the tailor makes no field and reuses the one it finds.
TEST(PermaCodeTailorTest, ApplyReplacesOnlyWhatItMadeAndStillExists)
{
    // A hand-written field is kept, never freed.
    THost host("Lines: Parts(TLine);", "    _Lines: TPermaParts;\r\n");
    TPermaCodeMember* handWritten = host.cls->FindField(QStringLiteral("_Lines"));
    TPermaCodeAttributeTailor tailor(host.attribute);
    tailor.SetIsArray(true);
    tailor.Apply();
    EXPECT_EQ(tailor.Field(), nullptr);
    // The member count is taken after the first Apply and before a method is destroyed, so the
    // check after the second Apply shows that exactly the destroyed Clear method was recreated and
    // nothing was duplicated.
    const int members = int(host.cls->Members().size());
    // A member made by the tailor and freed by someone else is forgotten.
    TPermaCodeMethod* clear = tailor.MethodByType(mtClear);
    clear->Owner()->DestroyObject(clear);
    // Destroying the method through its owner drops it from the tailor's list at once, from 6 to
    // 5.
    EXPECT_EQ(tailor.MethodCount(), 5);
    tailor.Apply();
    EXPECT_EQ(host.cls->FindField(QStringLiteral("_Lines")), handWritten);
    EXPECT_EQ(int(host.cls->Members().size()), members);
    EXPECT_EQ(tailor.MethodCount(), 6);
    EXPECT_EQ(host.cls->FindProperty(QStringLiteral("Lines")), tailor.ValueProp());
    // Nine procedures: the six methods plus the three accessors GetLines, SetLines and
    // GetLineCount named in the property texts above.
    EXPECT_EQ(host.module->ImplementationSection()->ProcCount(), 6 + 3);

    // Without host class the methods are free-standing and the tailor's.
    TPermaCodeAttribute loose;
    loose.SetName(QStringLiteral("Items"));
    loose.SetAttributeType(atParts);
    TPermaCodeAttributeTailor free(&loose);
    free.Apply();
    free.Apply();
    EXPECT_EQ(free.MethodCount(), 6);
    EXPECT_EQ(free.Methods(0)->Name(), QStringLiteral("AddItem"));
    EXPECT_EQ(free.Field(), nullptr);
}
