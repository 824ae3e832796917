/*
 * Tests for the code model of Pascal units: reading and writing unit files in their encodings,
 * parsing uses, const, var and type paragraphs, classes with their divisions and metadata, unit
 * sections, and linking base classes across the modules of a project. Two helpers do most of the
 * setup. Unit wraps declaration text in a full unit so that error positions fall on known lines,
 * and LoadError loads text that must fail and returns the caught EPermaCodeError so its message,
 * position and severity can be checked. Most tests build a fresh TPermaCodeModule or
 * TPermaCodeProject, so no state is carried between them; the last test sets and then resets the
 * design-time project hook.
 */
#include "PermaCodeClasses.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"
#include "PermaCodeUnitFiles.h"
#include "PermaRegistry.h"
#include "PermaStringStream.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// A unit around the interface declarations and the implementation text.
QString Unit(const QString& interfaceText, const QString& implementationText = {}, const QString& tail = {})
{
    return QStringLiteral("unit U;\r\n\r\ninterface\r\n\r\n") + interfaceText +
           QStringLiteral("\r\nimplementation\r\n\r\n") + implementationText + tail + QStringLiteral("\r\nend.\r\n");
}

// The error of loading the text into a module.
EPermaCodeError LoadError(const QString& text, TPermaCodeScope scope = scImplementation)
{
    // A fresh module for each call, so nothing loaded earlier can change where or whether the
    // error is raised.
    TPermaCodeModule module;
    try {
        module.LoadFromString(text, scope);
    } catch (const EPermaCodeError& error) {
        return error;
    }
    // When loading succeeds, a non-fatal failure is recorded with the text, and a default-built
    // warning is returned so the caller's checks of message and position still run.
    ADD_FAILURE() << "no error for: " << text.toStdString();
    return EPermaCodeError({}, {}, esWarning);
}

TPermaCodeClass* ClassOf(TPermaCodeModule& module, const char* name)
{
    // The tests pass names in any case (for example "tfoo"), and the lookup still finds the class.
    TPermaCodeClass* cls = module.FindClass(QString::fromLatin1(name));
    // This check is non-fatal, so the pointer returned may still be null; callers that dereference
    // it check it first or rely on the failure already being recorded.
    EXPECT_NE(cls, nullptr) << name;
    return cls;
}

QString Span(const QString& text, const TPermaCodeObject* object)
{
    // The end offset is exclusive: the span is the text from StartPos up to, but not including,
    // EndPos.
    return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
}

}  // namespace

// --- Unit files -------------------------------------------------------------------------

TEST(PermaCodeUnitFilesTest, BytesReadAsTextAreWrittenBackUnchanged)
{
    QTemporaryDir dir;
    // Every case overwrites the same file in the temporary directory, which is removed when dir
    // goes out of scope.
    const QString path = dir.filePath(QStringLiteral("U.pas"));
    struct Case {
        QByteArray bytes;
        TEncoding encoding;
        bool bom;
        QString text;
    };
    // Each case gives the raw bytes, the encoding and BOM flag expected from reading them, and the
    // decoded text. The UTF-16 case passes an explicit length of 6 because its bytes contain NULs,
    // and a QByteArray built from a plain char pointer would stop at the first NUL.
    const Case cases[] = {
        // Windows-1252, a character per byte, its undefined bytes too; line ends of both kinds.
        {QByteArray("unit \xe8\x81;\r\nend.\n"), TEncoding::ANSI, false,
         QStringLiteral("unit \u00e8\u0081;\r\nend.\n")},
        {QByteArray("\xef\xbb\xbfunit \xc3\xa8;\nend."), TEncoding::UTF8, true, QStringLiteral("unit \u00e8;\nend.")},
        {QByteArray("\xff\xfeu\0;\0", 6), TEncoding::Unicode, true, QStringLiteral("u;")},
    };
    for (const Case& c : cases) {
        QFile file(path);
        // Truncate keeps a longer earlier case from leaving trailing bytes behind a shorter later
        // one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        // The encoding and the BOM flag come from the bytes alone. A UTF-8 or UTF-16 BOM selects
        // that encoding, and anything else reads as ANSI, one character per byte.
        const TPermaCodeUnitFile unit = ReadUnitFile(path);
        EXPECT_EQ(unit.Text, c.text);
        EXPECT_EQ(unit.Encoding, c.encoding);
        EXPECT_EQ(unit.HasBom, c.bom);
        // Writing back with the encoding and BOM flag that were read must reproduce the bytes
        // exactly. This includes the mixed CRLF and LF line ends, and the ANSI byte 0x81, which
        // reads as U+0081.
        WriteUnitFile(path, unit);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
    }
}

TEST(PermaCodeUnitFilesTest, CharacterTheEncodingLacksIsRefusedAtItsPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("U.pas"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("unit U;");
    file.close();
    // Plain ASCII without a BOM reads as ANSI, as in the first case, so the unit keeps an encoding
    // that has no Greek letters.
    TPermaCodeUnitFile unit = ReadUnitFile(path);
    unit.Text = QStringLiteral("unit U;\r\n  { \u03a9 }");
    try {
        WriteUnitFile(path, unit);
        FAIL() << "no error";
    } catch (const EPermaCodeError& error) {
        // The message names the refused character by its code point, so the user can find it.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("U+03A9"))) << error.Message().toStdString();
        EXPECT_EQ(error.Position().Line, 2);
        EXPECT_EQ(error.Position().Offset, 13);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refused write must leave the file as it was, not truncated or half written.
    EXPECT_EQ(file.readAll(), QByteArray("unit U;"));
}

// --- Paragraphs -------------------------------------------------------------------------

TEST(PermaCodeParagraphsTest, UsesClauses)
{
    TPermaCodeModule module;
    // The interface clause mixes a dotted name, a name with an "in" file path and a plain name.
    // The implementation clause "uses;" has no names at all.
    const QString text =
        Unit(QStringLiteral("uses System.SysUtils, Foo in 'Foo.pas', Bar;\r\n"), QStringLiteral("uses;\r\n"));
    module.LoadFromString(text, scImplementation);
    TPermaCodeUsesClause* uses = module.InterfaceSection()->FindUsesClause();
    ASSERT_NE(uses, nullptr);
    ASSERT_EQ(uses->Count(), 3);
    EXPECT_EQ(uses->Items(0)->Name(), QStringLiteral("System.SysUtils"));
    // The item's span covers only the unit name, not the "in 'Foo.pas'" part that follows it.
    EXPECT_EQ(Span(text, uses->Items(1)), QStringLiteral("Foo"));
    EXPECT_EQ(uses->Items(2)->Name(), QStringLiteral("Bar"));
    // Find matches the unit name ignoring case and returns the item itself, not a copy.
    EXPECT_EQ(uses->Find(QStringLiteral("foo")), uses->Items(1));
    // An empty "uses;" still makes a clause, with zero items.
    EXPECT_EQ(module.ImplementationSection()->FindUsesClause()->Count(), 0);

    const EPermaCodeError error = LoadError(Unit(QStringLiteral("uses Foo Bar;\r\n")));
    // The message lists what was expected and ends with the token that was found instead, here
    // Bar.
    EXPECT_EQ(error.Message(), QStringLiteral("Expected ', or ; Bar'"));
    EXPECT_EQ(error.Position().Line, 5);
    EXPECT_EQ(error.Position().Column, 10);
}

TEST(PermaCodeParagraphsTest, ConstantsAndVariablesAreReadToTheirRealEnd)
{
    TPermaCodeModule module;
    // Each declaration holds a semicolon that does not end it: inside a quoted string, inside a
    // parenthesized record value, and inside an inline record type ended by its own "end". The
    // reader must skip all of these to find the real end.
    module.LoadFromString(Unit(QStringLiteral("const\r\n"
                                              "  S = 'a;b';\r\n"
                                              "  Def: TPoint = (X: 0; Y: 0);\r\n"
                                              "  Arr: array[0..1] of Integer = (1, 2);\r\n"
                                              "  Rec: record A: Integer; end = (A: 1);\r\n"
                                              "var\r\n"
                                              "  A, B: Integer;\r\n"
                                              "  P: TPoint = (X: 1; Y: 2);\r\n"
                                              "type\r\n"
                                              "  TFoo = class\r\n"
                                              "  end;\r\n")),
                          scImplementation);
    const TPermaCodeSection* section = module.InterfaceSection();
    // Three paragraphs in the order written: const, var and type.
    ASSERT_EQ(section->ObjectCount(), 3);
    const auto* consts = dynamic_cast<TPermaCodeConsts*>(section->Objects(0));
    ASSERT_NE(consts, nullptr);
    // Four constants. A miscount here would mean a semicolon inside a value was taken as the end
    // of a declaration.
    ASSERT_EQ(consts->Count(), 4);
    EXPECT_EQ(consts->Items(1)->Name(), QStringLiteral("Def"));
    EXPECT_EQ(consts->Items(3)->Name(), QStringLiteral("Rec"));
    const auto* vars = dynamic_cast<TPermaCodeVars*>(section->Objects(1));
    ASSERT_NE(vars, nullptr);
    // "A, B: Integer" gives two variables and P a third, so the count is 3.
    ASSERT_EQ(vars->Count(), 3);
    EXPECT_EQ(vars->Items(1)->Name(), QStringLiteral("B"));
    EXPECT_EQ(vars->Items(1)->TypeName(), QStringLiteral("Integer"));
    // Variables declared together in one declaration share its span; B's start and end offsets are
    // the same as A's.
    EXPECT_EQ(vars->Items(1)->StartPos().Offset, vars->Items(0)->StartPos().Offset);
    EXPECT_EQ(vars->Items(1)->EndPos().Offset, vars->Items(0)->EndPos().Offset);
    // The type paragraph's class is registered in the module's class list.
    EXPECT_EQ(module.ClassCount(), 1);
}

TEST(PermaCodeParagraphsTest, TextNoDeclarationReadsIsAPositionedError)
{
    struct Case {
        const char* interfaceText;
        const char* message;
        int line;
        int column;
    };
    const Case cases[] = {
        {"type\r\n  TList<T> = class\r\n  end;\r\n", "Expected type declaration", 6, 3},
        {"type\r\n  TFoo = class\r\n  strict private\r\n    X: Integer;\r\n  end;\r\n", "Expected 'end'", 7, 3},
        {"type\r\n  TFoo = class\r\n    class var X: Integer;\r\n  end;\r\n", "Expected 'end'", 7, 5},
        {"type\r\n  TFoo = class\r\n    X: Integer;\r\n", "Expected 'end'", 9, 1},
        {"const\r\n  C 1;\r\n", "Expected constant declaration", 6, 3},
    };
    for (const Case& c : cases) {
        const EPermaCodeError error = LoadError(Unit(QString::fromLatin1(c.interfaceText)));
        EXPECT_EQ(error.Message(), QString::fromLatin1(c.message)) << c.interfaceText;
        EXPECT_EQ(error.Position().Line, c.line) << c.interfaceText;
        EXPECT_EQ(error.Position().Column, c.column) << c.interfaceText;
    }
}

// --- Classes ----------------------------------------------------------------------------

TEST(PermaCodeClassesTest, ClassKindsAreToldApart)
{
    TPermaCodeModule module;
    const QString text =
        Unit(QStringLiteral("type\r\n"
                            "  TFoo = class;\r\n"
                            "  TFooClass = class of TFoo;\r\n"
                            "  IBaz = interface;\r\n"
                            "  IQux = interface(IBaz) ['{00000000-0000-0000-0000-000000000000}']\r\n"
                            "    procedure X;\r\n"
                            "  end;\r\n"
                            "  IDisp = dispinterface\r\n"
                            "    property P: Integer dispid 1;\r\n"
                            "  end;\r\n"
                            "  TFoo = class(TBar, IBaz, IQux)\r\n"
                            "    FX: Integer;\r\n"
                            "    procedure Y;\r\n"
                            "  end;\r\n"
                            "  TEmpty = class(TFoo);\r\n"));
    module.LoadFromString(text, scImplementation);
    const TPermaCodeTypes* types = module.InterfaceSection()->FindTypes();
    ASSERT_NE(types, nullptr);
    // One expected kind per declaration, in the order the declarations appear. Both interfaces,
    // the forward one and the full one, are TPermaCodeInterface, and both TFoo and TEmpty are
    // TPermaCodeClass.
    const TPermaCodeObjectClass* kinds[] = {&TPermaCodeClassForward::CodeClass(),  &TPermaCodeClassRef::CodeClass(),
                                            &TPermaCodeInterface::CodeClass(),     &TPermaCodeInterface::CodeClass(),
                                            &TPermaCodeDispInterface::CodeClass(), &TPermaCodeClass::CodeClass(),
                                            &TPermaCodeClass::CodeClass()};
    ASSERT_EQ(types->Count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(types->Items(i)->ClassType(), kinds[i]->Class) << i;
    // The forward declaration is in no list; classes are.
    EXPECT_EQ(module.TypeCount(), 6);
    // Only TFoo and TEmpty count as classes; the forward declaration, the class reference and the
    // interfaces do not.
    ASSERT_EQ(module.ClassCount(), 2);
    TPermaCodeClass* foo = ClassOf(module, "tfoo");
    // The class found is the full declaration at index 5, not the forward one at index 0.
    EXPECT_EQ(foo, types->Items(5));
    EXPECT_EQ(foo->BaseClassName(), QStringLiteral("TBar"));
    // The span starts at the type name, not at the indentation before it, and ends with the
    // class's "end;".
    EXPECT_EQ(Span(text, foo).left(12), QStringLiteral("TFoo = class"));
    EXPECT_TRUE(Span(text, foo).endsWith(QStringLiteral("end;")));
    // Members written before any visibility keyword form one implicit division with viDefault
    // visibility.
    ASSERT_EQ(foo->DivisionCount(), 1);
    EXPECT_EQ(foo->Divisions(0)->Visibility(), viDefault);
    EXPECT_EQ(foo->Fields().size(), 1);
    EXPECT_EQ(foo->Methods().size(), 1);
    // A method's qualified name joins the class name and the method name with a dot.
    EXPECT_EQ(static_cast<TPermaCodeMethod*>(foo->Methods()[0])->QualifiedName(), QStringLiteral("TFoo.Y"));
    // Interfaces are kept; a class without metadata writes no comment; no visibility line.
    EXPECT_EQ(foo->AsString(), QStringLiteral("TFoo = class(TBar, IBaz, IQux)\r\n"
                                              "  FX: Integer;\r\n"
                                              "  procedure Y;\r\n"
                                              "end;"));
    // The short form "class(TFoo);" with no body is still a full class, and its base links to TFoo
    // within the same module.
    EXPECT_EQ(ClassOf(module, "TEmpty")->BaseClass(), foo);
    // TEmpty is TFoo's only subclass.
    EXPECT_EQ(foo->SubClassCount(), 1);
}

TEST(PermaCodeClassesTest, DivisionsAndMetadataAreReadAndWritten)
{
    TPermaCodeModule module;
    module.LoadFromString(Unit(QStringLiteral("type\r\n"
                                              "  TOrder = class(TPermaObject)\r\n"
                                              "  {POMETADATA stored 'ORDERS';\r\n"
                                              "    Code: String(10); }\r\n"
                                              "    _Code: TPermaString;\r\n"
                                              "  private\r\n"
                                              "    function GetCode: string;\r\n"
                                              "  published\r\n"
                                              "    property Code: string read GetCode;\r\n"
                                              "  end;\r\n")),
                          scImplementation);
    TPermaCodeClass* order = ClassOf(module, "TOrder");
    // Three divisions: the implicit default one holding _Code, then private, then published.
    ASSERT_EQ(order->DivisionCount(), 3);
    EXPECT_EQ(order->Divisions(1)->Name(), QStringLiteral("private"));
    EXPECT_EQ(order->Divisions(2)->Visibility(), viPublished);
    EXPECT_EQ(order->Properties()[0]->Visibility(), viPublished);
    // The "stored 'ORDERS'" clause of the metadata comment makes the class stored and gives its
    // storage name.
    EXPECT_TRUE(order->IsStored());
    EXPECT_EQ(order->StorageName(), QStringLiteral("ORDERS"));
    // The attribute is found by name ignoring case, and it is linked both to the field _Code
    // (Fields()[0]) and to the published property Code.
    TPermaCodeAttribute* code = order->FindAttribute(QStringLiteral("code"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->HostClass(), order);
    EXPECT_EQ(code->FindField(), order->Fields()[0]);
    EXPECT_EQ(code->FindValueProp(), order->Properties()[0]);
    // The property's "read GetCode" resolves to the one method declared in the private division.
    EXPECT_EQ(static_cast<TPermaCodeProperty*>(order->Properties()[0])->Getter(), order->Methods()[0]);
    // AsString keeps the metadata comment's text as written, and writes divisions and members with
    // two-space indentation.
    EXPECT_EQ(order->AsString(), QStringLiteral("TOrder = class(TPermaObject)\r\n"
                                                "{POMETADATA stored 'ORDERS';\r\n"
                                                "  Code: String(10); }\r\n"
                                                "  _Code: TPermaString;\r\n"
                                                "private\r\n"
                                                "  function GetCode: string;\r\n"
                                                "published\r\n"
                                                "  property Code: string read GetCode;\r\n"
                                                "end;"));
    // The implementation comment is the class name inside braces.
    EXPECT_EQ(order->ImplementationComment(), QStringLiteral("{ TOrder }"));
}

// A class has one method when exactly one member of any division is a method: the answer of
// counting them all, whichever division holds the methods.
TEST(PermaCodeClassesTest, OneMethodIsToldAsCountingTellsIt)
{
    // Methods sit in the implicit division, in a named one, or spread over several; the properties
    // and fields around them are not methods. The last class has no members.
    const char* classes[] = {
        "TA = class FX: Integer; property X: Integer read FX; end;",
        "TA = class FX: Integer; procedure Y; end;",
        "TA = class private FX, FZ: Integer; public property X: Integer read FX; function Y: Integer; end;",
        "TA = class procedure Y; private procedure Z; end;",
        "TA = class private FX: Integer; protected procedure Y; public procedure Z; procedure W; end;",
        "TA = class end;",
    };
    for (const char* cls : classes) {
        SCOPED_TRACE(cls);
        TPermaCodeModule module;
        module.LoadFromString(Unit(QStringLiteral("type\r\n  ") + QString::fromLatin1(cls) + QStringLiteral("\r\n")),
                              scImplementation);
        const TPermaCodeClass* found = ClassOf(module, "TA");
        ASSERT_NE(found, nullptr);
        // For each class, HasOneMethod must give the same answer as a full count of its methods.
        EXPECT_EQ(found->HasOneMethod(), found->MethodCount() == 1);
    }
}

TEST(PermaCodeClassesTest, BaseClassLinksRefuseCyclesAndSurviveTeardown)
{
    TPermaCodeModule module;
    module.LoadFromString(Unit(QStringLiteral("type\r\n"
                                              "  TA = class(TPermaObject) end;\r\n"
                                              "  TB = class(TA) end;\r\n"
                                              "  TC = class(TA) end;\r\n")),
                          scImplementation);
    TPermaCodeClass* a = ClassOf(module, "TA");
    TPermaCodeClass* b = ClassOf(module, "TB");
    TPermaCodeClass* c = ClassOf(module, "TC");
    // TB and TC both name TA as their base, so TA has two subclasses.
    EXPECT_EQ(a->SubClassCount(), 2);
    // The metadata parents follow the class base links.
    EXPECT_EQ(b->Metadata()->Parent(), a->Metadata());
    // A base class that derives from the class itself is ignored.
    a->SetBaseClass(b);
    // The refused link leaves TA's base name as it was.
    EXPECT_EQ(a->BaseClassName(), QStringLiteral("TPermaObject"));
    // TB derives from TPermaObject through TA; the name is matched ignoring case.
    EXPECT_TRUE(b->DerivesFrom(QStringLiteral("tpermaobject")));
    EXPECT_TRUE(c->DerivesFrom(a));
    // Deriving goes up the base chain only, never down to a subclass.
    EXPECT_FALSE(a->DerivesFrom(c));
    // Destroying a class leaves its subclasses with its name as their base-class name.
    delete a;
    EXPECT_EQ(b->BaseClass(), nullptr);
    EXPECT_EQ(b->BaseClassName(), QStringLiteral("TA"));
    EXPECT_EQ(c->BaseClassName(), QStringLiteral("TA"));
    EXPECT_EQ(c->Metadata()->GetParentName(), QStringLiteral("TA"));
    // The deleted class leaves the module's class list, so 3 classes become 2.
    EXPECT_EQ(module.ClassCount(), 2);
}

TEST(PermaCodeClassesTest, PropertyUsesAnAccessorAsItsGetterAndSetterAnswer)
{
    // Accessors named in another case, overloads of one name, a field read, a read-only property.
    const QString text =
        Unit(QStringLiteral("type\r\n"
                            "  TA = class\r\n"
                            "    _Z: Integer;\r\n"
                            "  private\r\n"
                            "    function GetX: Integer; overload;\r\n"
                            "    function GetX(I: Integer): Integer; overload;\r\n"
                            "    function GetY: Integer;\r\n"
                            "    procedure SetY(V: Integer);\r\n"
                            "  public\r\n"
                            "    property X: Integer read getx;\r\n"
                            "    property Y: Integer read GetY write sety;\r\n"
                            "    property Z: Integer read _Z write SetY;\r\n"
                            "    property W: Integer read GetY;\r\n"
                            "  end;\r\n"));
    // This module gives the expected answers through Getter and Setter. Every check below uses a
    // module loaded fresh from the same text, so the properties and methods match by index.
    TPermaCodeModule expected;
    expected.LoadFromString(text, scImplementation);
    const QList<TPermaCodeMember*> properties = ClassOf(expected, "TA")->Properties();
    const QList<TPermaCodeMember*> methods = ClassOf(expected, "TA")->Methods();
    ASSERT_EQ(properties.size(), 4);
    // Four methods: the two GetX overloads, GetY and SetY.
    ASSERT_EQ(methods.size(), 4);
    int uses = 0;
    for (qsizetype p = 0; p < properties.size(); ++p)
        for (qsizetype m = 0; m < methods.size(); ++m) {
            auto* property = static_cast<TPermaCodeProperty*>(properties[p]);
            const bool answer = property->Getter() == methods[m] || property->Setter() == methods[m];
            // Each property and method pair counts once when the method is the property's getter
            // or setter.
            uses += answer ? 1 : 0;
            // Asked first, with the links not resolved yet, and after they are.
            for (const bool resolved : {false, true}) {
                // A fresh module for each pair and each pass, so links resolved in one check are
                // never already there in the next.
                TPermaCodeModule module;
                module.LoadFromString(text, scImplementation);
                auto* own = static_cast<TPermaCodeProperty*>(ClassOf(module, "TA")->Properties()[p]);
                auto* method = static_cast<TPermaCodeMethod*>(ClassOf(module, "TA")->Methods()[m]);
                if (resolved) {
                    // Calling Getter and Setter resolves the property's links before UsesAccessor
                    // is asked; the other pass asks UsesAccessor with nothing resolved yet.
                    own->Getter();
                    own->Setter();
                }
                EXPECT_EQ(own->UsesAccessor(method), answer)
                    << properties[p]->Name().toStdString() << " " << m << (resolved ? " resolved" : "");
            }
        }
    // X reads the first GetX; Y and W read GetY, Y and Z write SetY.
    EXPECT_EQ(uses, 5);
}

// --- Sections and module ----------------------------------------------------------------

TEST(PermaCodeModuleTest, SectionsEndOnlyWhereTheyEnd)
{
    // Each section holds "end" keywords that do not end it: a threadvar record type, a begin
    // block, a case statement and a try..finally block. The reader must pair each with its opener
    // to find where the section really ends.
    const QString text = QStringLiteral(
        "unit U;\r\ninterface\r\nprocedure P;\r\nimplementation\r\n"
        "threadvar T: record A: Integer; end;\r\n"
        "procedure P;\r\nbegin\r\nend;\r\n"
        "initialization\r\n  if X then begin Y; end;\r\n  case Z of 1: ; end;\r\n"
        "finalization\r\n  try Q; finally R; end;\r\nend.\r\n");
    TPermaCodeModule module;
    module.LoadFromString(text, scImplementation);
    // The "unit" heading gives mtUnit, and the name after it is the Pascal unit name.
    EXPECT_EQ(module.ModuleType(), mtUnit);
    EXPECT_EQ(module.PascalUnitName(), QStringLiteral("U"));
    EXPECT_EQ(module.InterfaceSection()->ProcCount(), 1);
    // The declaration in the interface and the body in the implementation count as one routine in
    // each section.
    EXPECT_EQ(module.ImplementationSection()->ProcCount(), 1);
    const TPermaCodeSection* finalization = module.FindSection(TPermaCodeFinalizationSection::CodeClass());
    ASSERT_NE(finalization, nullptr);
    EXPECT_TRUE(Span(text, finalization).startsWith(QStringLiteral("finalization")));
    // The finalization span ends after the try block's "end;" and its line break, just before the
    // unit's closing "end.".
    EXPECT_TRUE(Span(text, finalization).endsWith(QStringLiteral("end;\r\n")));

    // An initialization part "begin ... end." and a unit with only finalization.
    module.LoadFromString(QStringLiteral("unit U; interface implementation begin X; end."), scImplementation);
    // "begin X; end." after the implementation is read as an initialization section marked as a
    // begin part.
    auto* begin = dynamic_cast<TPermaCodeInitializationSection*>(
        module.FindSection(TPermaCodeInitializationSection::CodeClass()));
    ASSERT_NE(begin, nullptr);
    EXPECT_TRUE(begin->IsBeginPart());
    // Loading into the same module again replaces what the earlier load read.
    module.LoadFromString(QStringLiteral("unit U; interface implementation finalization X; end."), scImplementation);
    EXPECT_NE(module.FindSection(TPermaCodeFinalizationSection::CodeClass()), nullptr);
    // With only a finalization part there is no initialization section.
    EXPECT_EQ(module.FindSection(TPermaCodeInitializationSection::CodeClass()), nullptr);

    // The interface scope reads no routine bodies and nothing after.
    module.LoadFromString(text, scInterface);
    // With scInterface, even the implementation section is missing from the result.
    EXPECT_EQ(module.FindSection(TPermaCodeImplementationSection::CodeClass()), nullptr);

    // An empty text is an empty unit.
    module.LoadFromString({}, scImplementation);
    // Empty text gives a module with no objects and raises no error.
    EXPECT_EQ(module.ObjectCount(), 0);
}

TEST(PermaCodeModuleTest, ReadingErrorsKeepMessagePositionAndSeverity)
{
    struct Case {
        const char* text;
        const char* message;
        int line;
        int column;
        TPermaCodeErrorSeverity severity;
    };
    const Case cases[] = {
        {"package P;", "Unknown module type: package", 1, 8, esWarning},
        {"unit U;\ninterface\nimplementation\ninitialization\n  begin X;\n", "Expected 'end'", 5, 3, esWarning},
        {"unit U;\ninterface\nimplementation\nprocedure P;\nbegin\nend;\n", "Expected 'end'", 7, 1, esWarning},
        {"unit U;\ninterface\nimplementation\nend", "Expected '.'", 4, 4, esWarning},
        {"unit U;\ninterface\ntype\n  T = class\n  {POMETADATA stored 'T';\n    X: Nothing; }\n  end;\n"
         "implementation\nend.",
         "Unknown type: Nothing", 6, 15, esFatal},
    };
    for (const Case& c : cases) {
        // LoadError loads with the default scImplementation scope.
        const EPermaCodeError error = LoadError(QString::fromLatin1(c.text));
        EXPECT_EQ(error.Message(), QString::fromLatin1(c.message)) << c.text;
        EXPECT_EQ(error.Position().Line, c.line) << c.text;
        EXPECT_EQ(error.Position().Column, c.column) << c.text;
        EXPECT_EQ(error.Severity(), c.severity) << c.text;
    }
}

TEST(PermaCodeModuleTest, ModuleReadFromTextIsNotWrittenWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("U.pas"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("unit U;\r\ninterface\r\nconst C = 1;\r\nimplementation\r\nend.\r\n");
    file.close();
    TPermaCodeModule module;
    // The module remembers the path it was loaded from.
    module.LoadFromFile(path, scImplementation);
    EXPECT_EQ(module.FileName(), path);
    // A module read from text refuses to be saved whole, both to a file and to a stream.
    EXPECT_THROW(module.SaveToFile(path), EPermaCodeError);
    TPermaStringStream stream;
    EXPECT_THROW(module.SaveToStream(&stream), EPermaCodeError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refused save leaves the file's original contents in place.
    EXPECT_TRUE(file.readAll().contains("const C = 1;"));

    // A module made in code is written.
    TPermaCodeModule made;
    // A module made in code, not read from text, can be saved.
    made.InterfaceSection()->AddClass()->SetName(QStringLiteral("TFoo"));
    made.SaveToFile(path);
    // The saved file is read back through ReadUnitFile, so the text is compared after decoding.
    EXPECT_EQ(ReadUnitFile(path).Text, QStringLiteral("unit U;\r\n\r\ninterface\r\n\r\n"
                                                      "implementation\r\n\r\nend.\r\n"));
}

// A base looked up in vain in one module is looked up again once its class stands in another,
// which has it.
TEST(PermaCodeModuleTest, ABaseMissedInOneModuleIsFoundInTheNext)
{
    TPermaCodeModule first;
    first.LoadFromString(QStringLiteral("unit B; interface type TB = class(TA) end; implementation end."),
                         scImplementation);
    TPermaCodeModule next;
    next.LoadFromString(QStringLiteral("unit C; interface type TA = class end; implementation end."), scImplementation);
    TPermaCodeClass* b = first.FindClass(QStringLiteral("TB"));
    TPermaCodeClass* a = next.FindClass(QStringLiteral("TA"));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, nullptr);
    // TA is in a different module, so TB's base is not found yet.
    EXPECT_EQ(b->BaseClass(), nullptr);
    // Inserting TB at the end of TA's owner's list moves TB into the module "next".
    a->Owner()->InsertObject(a->Owner()->ObjectCount(), b);
    ASSERT_EQ(b->Module(), &next);
    // Once TB stands in the same module as TA, the base is looked up again and found.
    EXPECT_EQ(b->BaseClass(), a);
}

// --- Project ----------------------------------------------------------------------------

TEST(PermaCodeProjectTest, ClassesResolveAcrossModulesInAnyLoadOrder)
{
    TPermaCodeProject project;
    // B loads first, so TB's base TA is not known yet.
    project.LoadModule(QStringLiteral("unit B; interface type TB = class(TA) end; implementation end."),
                       QStringLiteral("B.pas"), scImplementation);
    // Project lookups by class name ignore case.
    TPermaCodeClass* b = project.FindClass(QStringLiteral("tb"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->BaseClass(), nullptr);
    project.LoadModule(QStringLiteral("unit A; interface type TA = class(TPermaObject) end; implementation end."),
                       QStringLiteral("A.pas"), scImplementation);
    TPermaCodeClass* a = project.FindClass(QStringLiteral("TA"));
    // Loading A resolves TB's base without another call.
    EXPECT_EQ(b->BaseClass(), a);
    EXPECT_EQ(project.ClassCount(), 2);
    // FindModule ignores case and returns the module that holds TA.
    EXPECT_EQ(project.FindModule(QStringLiteral("a")), a->Module());
    EXPECT_EQ(a->PascalUnitName(), QStringLiteral("A"));
    // The project's model holds one class metadata entry for each of the two classes.
    EXPECT_EQ(project.Model()->ClassMetadatas()->Count(), 2);
    // Moving a class to another module.
    a->SetPascalUnitName(QStringLiteral("B"));
    // Setting the Pascal unit name moves the class into the module of that name; the class count
    // is unchanged.
    EXPECT_EQ(a->Module(), b->Module());
    EXPECT_EQ(project.ClassCount(), 2);
}

// A base class looked up in vain is found once a type of its module or of another module of the
// project takes its name (any case), however many other changes came between; changes that give
// other names leave it unknown.
TEST(PermaCodeProjectTest, ABaseLookedUpInVainIsFoundOnceATypeTakesItsName)
{
    struct Case {
        const char* takes;
        const char* name;
        int before;  // other changes after the look-up in vain, and after the name is taken
        int after;
    };
    const Case cases[] = {
        {"TX", "TA", 0, 0}, {"TY", "TA", 0, 0}, {"TY", "ta", 3, 0}, {"TX", "TA", 0, 12}, {"TY", "TA", 12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.takes) + " -> " + c.name);
        TPermaCodeProject project;
        project.LoadModule(
            QStringLiteral("unit B; interface type TB = class(TA) end; TX = class end; implementation end."),
            QStringLiteral("B.pas"), scImplementation);
        project.LoadModule(QStringLiteral("unit C; interface type TY = class end; TZ = (zA); implementation end."),
                           QStringLiteral("C.pas"), scImplementation);
        TPermaCodeClass* b = project.FindClass(QStringLiteral("TB"));
        TPermaCodeType* other = project.FindType(QStringLiteral("TZ"));
        // Each call renames TZ, an enumeration, to TZ0, TZ1 and so on; a count of 3 gives TZ0,
        // TZ1, TZ2. None of these names matches TB's base.
        const auto changeOthers = [&](int count) {
            for (int i = 0; i < count; ++i)
                other->SetName(QStringLiteral("TZ%1").arg(i));
        };
        ASSERT_EQ(b->BaseClass(), nullptr);
        changeOthers(c.before);
        EXPECT_EQ(b->BaseClass(), nullptr);
        // The class named in the case takes the base's name, in the case's letter case.
        project.FindClass(QString::fromLatin1(c.takes))->SetName(QString::fromLatin1(c.name));
        changeOthers(c.after);
        EXPECT_EQ(b->BaseClass(), project.FindClass(QStringLiteral("TA")));
        // Guards against both sides being null, which the check above would pass.
        EXPECT_NE(b->BaseClass(), nullptr);
    }
}

// A base class's link, asked after each step of a run of renames and loads: it finds the class
// the name has (any case) as soon as one takes it, nothing while only other names are taken or
// the name is left again, and keeps the class it found whatever that class is renamed to.
TEST(PermaCodeProjectTest, ABaseLinkFindsWhatItsNameHasAfterEachChange)
{
    struct Step {
        // "TX>TA": the type TX renamed TA; "+TA": a unit of a class TA loaded; "=TY": TB's base
        // named TY
        const char* change;
        const char* found;  // the name the base is found by now, "" for none, "?" when not asked
    };
    // Examples: in the fourth run the name is taken, left again ("TA>TX", none found) and taken
    // again in another case. In the fifth run the found class is renamed TW and is kept, even when
    // TY later takes the name TA. In the third run TE, an enumeration, takes TA, and nothing is
    // found, because the base must be a class.
    const std::vector<std::vector<Step>> runs = {
        {{"TX>TA", "TA"}},
        {{"TX>ta", "TA"}, {"TY>TA", "TA"}},
        {{"TE>TA", ""}, {"TX>TQ", ""}, {"TQ>TA", "TA"}},
        {{"TX>TA", "?"}, {"TA>TX", ""}, {"TY>tA", "TA"}},
        {{"TX>TA", "TA"}, {"TA>TW", "TW"}, {"TY>TA", "TW"}},
        {{"TX>TAA", ""}, {"TY>T", ""}, {"+TA", "TA"}},
        {{"+TQ", ""}, {"TQ>TA", "TA"}},
        {{"=TY", "TY"}, {"=TA", ""}, {"=TQ", ""}, {"TX>TQ", "TQ"}},
    };
    // This counter spans all runs, so each loaded unit gets a new name (D1, D2 and so on).
    int loaded = 0;
    for (const std::vector<Step>& run : runs) {
        TPermaCodeProject project;
        project.LoadModule(QStringLiteral("unit B; interface type TB = class(TA) end; TX = class end; TE = (eA); "
                                          "implementation end."),
                           QStringLiteral("B.pas"), scImplementation);
        project.LoadModule(QStringLiteral("unit C; interface type TY = class end; implementation end."),
                           QStringLiteral("C.pas"), scImplementation);
        TPermaCodeClass* b = project.FindClass(QStringLiteral("TB"));
        ASSERT_EQ(b->BaseClass(), nullptr);
        for (const Step& step : run) {
            SCOPED_TRACE(step.change);
            const QString change = QString::fromLatin1(step.change);
            // A step starting with "=" names TB's base anew, "+" loads a unit holding one class,
            // and anything else is "old>new", a rename of a type found by its old name.
            if (change.startsWith(u'=')) {
                b->SetBaseClassName(change.mid(1));
            } else if (change.startsWith(u'+')) {
                ++loaded;
                project.LoadModule(QStringLiteral("unit D%1; interface type %2 = class end; implementation end.")
                                       .arg(loaded)
                                       .arg(change.mid(1)),
                                   QStringLiteral("D%1.pas").arg(loaded), scImplementation);
            } else {
                const QStringList names = change.split(u'>');
                project.FindType(names[0])->SetName(names[1]);
            }
            const QString found = QString::fromLatin1(step.found);
            // "?" steps change names without asking for the link, so the later steps also test a
            // link that was never looked up at the moment the name was taken.
            if (found == u"?")
                continue;
            TPermaCodeClass* expected = found.isEmpty() ? nullptr : project.FindClass(found);
            // A name given in found must name an existing class, so a null from FindClass is not
            // taken as the expected "none".
            EXPECT_TRUE(found.isEmpty() || expected);
            EXPECT_EQ(b->BaseClass(), expected);
        }
    }
}

// Types and classes are found by name after types come and go, the first of a name first (a
// forward declaration is no type of its own).
TEST(PermaCodeProjectTest, TypesAreFoundByNameAfterChanges)
{
    TPermaCodeProject project;
    TPermaCodeModule* module =
        project.LoadModule(QStringLiteral("unit A; interface type TA = class; TB = class end; TA = class(TB) end; "
                                          "implementation end."),
                           QStringLiteral("A.pas"), scImplementation);
    TPermaCodeTypes* types = module->InterfaceSection()->FindTypes();
    // The types list includes the forward declaration, so there are 3 items, while the module's
    // lookups treat it as no type.
    ASSERT_EQ(types->Count(), 3);
    TPermaCodeType* forward = types->Items(0);
    auto* a = dynamic_cast<TPermaCodeClass*>(types->Items(2));
    ASSERT_NE(a, nullptr);
    // FindType skips the forward TA at index 0 and answers the full class at index 2.
    EXPECT_EQ(module->FindType(QStringLiteral("ta")), a);
    EXPECT_EQ(module->FindClass(QStringLiteral("ta")), a);

    delete forward;
    // Deleting the forward declaration changes nothing for either lookup.
    EXPECT_EQ(module->FindType(QStringLiteral("TA")), a);
    EXPECT_EQ(project.FindType(QStringLiteral("TA")), a);
    TPermaCodeModule* other =
        project.LoadModule(QStringLiteral("unit B; interface type TA = class end; implementation end."),
                           QStringLiteral("B.pas"), scImplementation);
    TPermaCodeClass* otherA = other->FindClass(QStringLiteral("TA"));
    ASSERT_NE(otherA, nullptr);
    // With TA in two modules, the project answers the one from the module loaded first.
    EXPECT_EQ(project.FindClass(QStringLiteral("TA")), a);
    delete a;
    // Once its own TA is deleted, the module's lookup falls back to the project and finds B's TA.
    EXPECT_EQ(module->FindClass(QStringLiteral("TA")), otherA);
    EXPECT_EQ(project.FindClass(QStringLiteral("TA")), otherA);
    EXPECT_EQ(project.FindType(QStringLiteral("TA")), otherA);
    EXPECT_NE(project.FindClass(QStringLiteral("tb")), nullptr);
}

// Each look-up by name answers the first type or class of that name (any case) in list order,
// as a scan of the lists would, while types are renamed or removed one after another.
TEST(PermaCodeProjectTest, LookupsByNameFollowRenames)
{
    TPermaCodeProject project;
    TPermaCodeModule* module = project.LoadModule(
        QStringLiteral("unit A; interface type TX = class end; TY = class end; TZ = class end; TE = (eA, eB); "
                       "implementation end."),
        QStringLiteral("A.pas"), scImplementation);
    project.LoadModule(QStringLiteral("unit B; interface type TY = class end; TW = class end; implementation end."),
                       QStringLiteral("B.pas"), scImplementation);
    // A reference scan: the first item in list order whose name matches ignoring ASCII case, or
    // null.
    const auto firstOf = [](auto count, auto item, const QString& name) -> TPermaCodeType* {
        for (int i = 0; i < count; ++i)
            if (SameTextAscii(item(i)->Name(), name))
                return item(i);
        return nullptr;
    };
    const auto expectScans = [&](const char* step) {
        // Some of these names exist at some point during the renames, and others never do, which
        // checks the "none found" answers as well.
        for (const char* each : {"tx", "TY", "tz", "TE", "TQ", "tw", "TEE", "ty2", "tv", "tu"}) {
            SCOPED_TRACE(std::string(step) + " / " + each);
            const QString name = QString::fromLatin1(each);
            TPermaCodeType* moduleClass = firstOf(
                module->ClassCount(), [&](int i) { return module->Classes(i); }, name);
            TPermaCodeType* projectClass = firstOf(
                project.ClassCount(), [&](int i) { return project.Classes(i); }, name);
            TPermaCodeType* moduleType = firstOf(
                module->TypeCount(), [&](int i) { return module->Types(i); }, name);
            TPermaCodeType* projectType = firstOf(
                project.TypeCount(), [&](int i) { return project.Types(i); }, name);
            // A module lookup answers its own first match and otherwise the project's, as the
            // earlier test showed.
            EXPECT_EQ(module->FindClass(name), moduleClass ? moduleClass : projectClass);
            EXPECT_EQ(project.FindClass(name), projectClass);
            EXPECT_EQ(module->FindType(name), moduleType ? moduleType : projectType);
            EXPECT_EQ(project.FindType(name), projectType);
        }
    };
    expectScans("read");
    struct TRename {
        const char* From;
        const char* To;
    };
    // A name given to a later type, to an earlier one, in another case, away and back, and the
    // names of a type that is no class; then (no To) types go: one of a name another unit's class
    // and a type that is no class share, one of a name of its own, and the first of a shared name.
    // A unit joins with a name of its own and one it shares, and the names are handed on.
    const TRename renames[] = {{"TZ", "TX"}, {"TX", "TQ"},    {"TQ", "tq"},  {"tq", "TY"},
                               {"TY", "TW"}, {"TE", "TEE"},   {"TEE", "TY"}, {"TX", "TY2"},
                               {"TW", "TZ"}, {"TY", nullptr}, {"TY2", "TV"}, {"TV", nullptr},
                               {"TZ", "TY"}, {"TY", nullptr}, {"TY", "TV"},  {"TV", "TE"}};
    for (const TRename& rename : renames) {
        TPermaCodeType* type = nullptr;
        // The type to change is found by exact-case name in unit A only, so unit B's TY and TW,
        // and later unit C's types, are never renamed or deleted.
        for (int i = 0; i < module->TypeCount() && !type; ++i)
            if (module->Types(i)->Name() == QLatin1StringView(rename.From))
                type = module->Types(i);
        ASSERT_NE(type, nullptr) << rename.From;
        if (rename.To)
            type->SetName(QString::fromLatin1(rename.To));
        else
            delete type;
        expectScans(rename.To ? rename.To : rename.From);
        // Unit C joins right after the TY2 rename. Its TV is then a new name, and TU is a name no
        // other type has.
        if (QLatin1StringView(rename.From) == QLatin1StringView("TY2")) {
            project.LoadModule(
                QStringLiteral("unit C; interface type TV = class end; TU = class end; implementation end."),
                QStringLiteral("C.pas"), scImplementation);
            expectScans("C");
        }
    }
}

TEST(PermaCodeProjectTest, FailedLoadLeavesTheProjectAsItWas)
{
    TPermaCodeProject project;
    project.LoadModule(QStringLiteral("unit A; interface type TA = class(TPermaObject) end; implementation end."),
                       QStringLiteral("A.pas"), scImplementation);
    const QString bad = QStringLiteral(
        "unit B;\r\ninterface\r\ntype\r\n"
        "  TB1 = class(TA)\r\n  {POMETADATA stored; X: Integer; }\r\n  end;\r\n"
        "  TB2 = class(TA)\r\n  {POMETADATA embedded; }\r\n  end;\r\n"
        "  TB3 = class(TA)\r\n  {POMETADATA stored;\r\n    Y: Integer width; }\r\n"
        "  end;\r\nimplementation\r\nend.\r\n");
    try {
        project.LoadModule(bad, QStringLiteral("B.pas"), scImplementation);
        FAIL() << "no error";
    } catch (const EPermaCodeError& error) {
        // The error carries the file name given to LoadModule.
        EXPECT_EQ(error.FileName(), QStringLiteral("B.pas"));
        EXPECT_EQ(error.Position().Line, 12);
        EXPECT_GT(error.Position().Column, 1);
    }
    // The failed unit is not added: A remains the only module and TA the only class.
    EXPECT_EQ(project.ModuleCount(), 1);
    EXPECT_EQ(project.ClassCount(), 1);
    TPermaCodeClass* a = project.FindClass(QStringLiteral("TA"));
    // No class of the failed unit stays linked to TA as a subclass.
    EXPECT_EQ(a->SubClassCount(), 0);
    // No class or attribute metadata of the failed unit stays in the model.
    ASSERT_EQ(project.Model()->ClassMetadatas()->Count(), 1);
    EXPECT_EQ(project.Model()->ClassMetadatas()->Items(0)->GetName(), QStringLiteral("TA"));
}

TEST(PermaCodeProjectTest, DesignTimeProjectAnswersClassMetadataLookups)
{
    TPermaCodeProject project;
    project.LoadModule(
        QStringLiteral("unit A; interface type TDesigned = class(TPermaObject) end; implementation end."),
        QStringLiteral("A.pas"), scImplementation);
    // With no design-time project set, the metadata lookup finds nothing, even for a class the
    // project has loaded.
    EXPECT_EQ(FindModelClassMetadata(QStringLiteral("TDesigned")), nullptr);
    SetDesignTimeCodeProject(&project);
    // With the project set, the lookup answers the metadata of the project's class of that name.
    EXPECT_EQ(FindModelClassMetadata(QStringLiteral("TDesigned")),
              project.FindClass(QStringLiteral("TDesigned"))->Metadata());
    // Resetting the hook to null makes the lookup answer null again, so later tests see no
    // design-time project.
    SetDesignTimeCodeProject(nullptr);
    EXPECT_EQ(FindModelClassMetadata(QStringLiteral("TDesigned")), nullptr);
}
