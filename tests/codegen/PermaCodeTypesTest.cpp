/*
 * Round-trips Pascal declarations through the code object classes. AtInstance checks whether the
 * reader stands at an instance, Create makes one under an owner, Read consumes its text and
 * AsString writes it back. Most inputs end with " next" so each test can check that Read stops
 * right after the declaration. Bad input raises EPermaCodeError, whose Message the tests compare.
 */
#include "PermaCodeRoutines.h"
#include "PermaCodeTypes.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Reads an instance of cls from text into owner; the reader is left after it.
TPermaCodeObject* ReadAs(const TPermaCodeObjectClass& cls, TPermaCodeObject* owner, TPermaCodeReader& reader)
{
    // A failed recognition is only recorded, and the object is still created and read.
    EXPECT_TRUE(cls.AtInstance(reader)) << reader.Text().toStdString();
    TPermaCodeObject* object = cls.Create(owner);
    object->Read(reader);
    return object;
}

}  // namespace

// Each input is written back unchanged, including variant records, nested records, enum values,
// calling conventions and "type" aliases. Arrays and classes fall to TPermaCodeUnknownType, which
// keeps their text as it was read.
TEST(PermaCodeTypesTest, TypeKindsAreRecognisedReadAndWrittenBack)
{
    struct Case {
        const TPermaCodeObjectClass* cls;
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {&TPermaCodeRecord::CodeClass(), "TPoint = packed record X, Y: Integer; case Integer of 0: (Z: Int64); end;",
         "TPoint = packed record X, Y: Integer; case Integer of 0: (Z: Int64); end;"},
        {&TPermaCodeRecord::CodeClass(), "TNest = record A: record B: Byte; end; end;",
         "TNest = record A: record B: Byte; end; end;"},
        {&TPermaCodeEnum::CodeClass(), "TNames = (A, B = 3, C);", "TNames = (A, B = 3, C);"},
        {&TPermaCodeSet::CodeClass(), "TKinds = set of TKind;", "TKinds = set of TKind;"},
        {&TPermaCodeProcType::CodeClass(), "TProc = procedure(X: Integer) of object; stdcall;",
         "TProc = procedure(X: Integer) of object; stdcall;"},
        {&TPermaCodeProcType::CodeClass(), "TFunc = function: Boolean;", "TFunc = function: Boolean;"},
        {&TPermaCodeTypeDef::CodeClass(), "TName = type string;", "TName = type string;"},
        {&TPermaCodeUnknownType::CodeClass(), "TBytes = array[0..9] of Byte;", "TBytes = array[0..9] of Byte;"},
        {&TPermaCodeUnknownType::CodeClass(), "TObj = class(TObject) procedure X; end;",
         "TObj = class(TObject) procedure X; end;"},
    };
    for (const Case& c : cases) {
        TPermaCodeReader reader(QString::fromUtf8(c.text) + QStringLiteral(" next"));
        TPermaCodeObject* type = ReadAs(*c.cls, nullptr, reader);
        // Getting "next" here proves Read consumed exactly through the declaration's final
        // semicolon.
        EXPECT_EQ(reader.ReadToken(), QStringLiteral("next")) << c.text;
        EXPECT_EQ(type->AsString(), QString::fromUtf8(c.written));
        delete type;
    }
    // Not a record: another keyword after "=".
    TPermaCodeReader other(QStringLiteral("TSet = set of Byte;"));
    // The record class rejects a declaration whose keyword after "=" is not record, while the
    // unknown-type class accepts the same text.
    EXPECT_FALSE(TPermaCodeRecord::CodeClass().AtInstance(other));
    EXPECT_TRUE(TPermaCodeUnknownType::CodeClass().AtInstance(other));

    TPermaCodeReader enumText(QStringLiteral("TNames = (A, B);"));
    auto* names = static_cast<TPermaCodeEnum*>(ReadAs(TPermaCodeEnum::CodeClass(), nullptr, enumText));
    EXPECT_EQ(names->Count(), 2);
    EXPECT_EQ(names->Items(1), QStringLiteral("B"));
    delete names;
    // An enum built in code with no Read still writes the full "Name = (items);" form.
    TPermaCodeEnum made;
    made.SetName(QStringLiteral("TKind"));
    made.Items()->Add(QStringLiteral("kA"));
    made.Items()->Add(QStringLiteral("kB"));
    EXPECT_EQ(made.AsString(), QStringLiteral("TKind = (kA, kB);"));
    // A colon in place of "=" makes Read throw "Expected '='".
    TPermaCodeReader missing(QStringLiteral("TX : Integer;"));
    try {
        TPermaCodeUnknownType().Read(missing);
        ADD_FAILURE();
    } catch (const EPermaCodeError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Expected '='"));
    }
}

// The var class accepts only a statement with a colon, so after the first statement is skipped,
// "Items;" is rejected.
TEST(PermaCodeTypesTest, SymbolsOnePerNameWithTheWholeType)
{
    TPermaCodeReader test(QStringLiteral("Items: TList; Items;"));
    EXPECT_TRUE(TPermaCodeVar::CodeClass().AtInstance(test));
    test.ReadStatement();
    EXPECT_FALSE(TPermaCodeVar::CodeClass().AtInstance(test));

    TPermaCodeObject owner;
    TPermaCodeReader reader(QStringLiteral("A, B: array[0..1] of Integer = (1, 2); next"));
    // The return value is ignored: "A, B: ..." yields two TPermaCodeVar objects added to owner,
    // each with the whole array type. The "= (1, 2)" initializer does not appear in AsString.
    ReadAs(TPermaCodeVar::CodeClass(), &owner, reader);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("next"));
    ASSERT_EQ(owner.ObjectCount(), 2);
    EXPECT_EQ(owner.Objects(1)->Name(), QStringLiteral("B"));
    EXPECT_EQ(static_cast<TPermaCodeVar*>(owner.Objects(1))->TypeName(), QStringLiteral("array[0..1] of Integer"));
    EXPECT_EQ(owner.Objects(0)->AsString(), QStringLiteral("A: array[0..1] of Integer"));
    EXPECT_EQ(owner.Objects(1)->ClassType(), &TPermaCodeVar::staticMetaObject);
}

// Headings are normalised on output. Grouped parameters are split, "const var" becomes const, and
// the known directives are written capitalised ahead of the other directives (inline; overload
// becomes Overload; inline). Message, calling-convention and external clauses are kept as text.
TEST(PermaCodeTypesTest, HeadingsInAndOut)
{
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"class function TFoo.Create(const AName: string): TFoo; virtual;",
         "class function TFoo.Create(const AName: string): TFoo; Virtual;"},
        {"procedure Add(A, B: Integer; var Buf; const Args: array of const; X: Integer = -1);",
         "procedure Add(A: Integer; B: Integer; var Buf; const Args: array of const; X: Integer = -1);"},
        {"procedure P(const var X: Integer);", "procedure P(const X: Integer);"},
        {"function Max(a: Integer): Integer; inline; overload;",
         "function Max(a: Integer): Integer; Overload; inline;"},
        {"procedure P; inline; override;", "procedure P; Override; inline;"},
        {"procedure Paint; message WM_PAINT;", "procedure Paint; message WM_PAINT;"},
        {"function F: Integer; cdecl; external 'c' name 'f';", "function F: Integer; cdecl; external 'c' name 'f';"},
        {"constructor Create(AOwner: TComponent); override;", "constructor Create(AOwner: TComponent); Override;"},
        {"destructor Destroy; override; Message: string;", "destructor Destroy; Override;"},
        {"procedure Show(P: procedure(X: Integer) of object);", "procedure Show(P: procedure(X: Integer) of object);"},
    };
    for (const Case& c : cases) {
        TPermaCodeReader reader(QString::fromUtf8(c.text));
        TPermaCodePrototype prototype;
        prototype.Read(reader);
        EXPECT_EQ(prototype.AsString(), QString::fromUtf8(c.written)) << c.text;
    }

    TPermaCodeReader reader(QStringLiteral("class function TFoo.Create(const AName: string): TFoo; virtual;"));
    TPermaCodePrototype prototype;
    prototype.Read(reader);
    // The same heading read once more shows the parsed parts: class option, qualified name, one
    // const parameter, result type and the virtual flag.
    EXPECT_EQ(prototype.Options(), poClass);
    EXPECT_EQ(prototype.Name(), QStringLiteral("TFoo.Create"));
    ASSERT_EQ(prototype.Parameters()->Count(), 1);
    EXPECT_EQ(prototype.Parameters()->Items(0)->Options(), poConst);
    EXPECT_EQ(prototype.ResultTypeName(), QStringLiteral("TFoo"));
    EXPECT_EQ(prototype.Flags(), ProcFlag(pfVirtual));

    // A heading that starts with anything but a procedure keyword throws "Expected 'procedure'".
    TPermaCodeReader wrong(QStringLiteral("begin"));
    try {
        TPermaCodePrototype().Read(wrong);
        ADD_FAILURE();
    } catch (const EPermaCodeError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Expected 'procedure'"));
    }
}

// Every property text, with index parameters, index, stored, default, nodefault, record-field
// readers and implements, must be written back unchanged, and the reader must stop right after the
// text.
TEST(PermaCodeTypesTest, PropertiesWriteWhatTheyRead)
{
    const char* texts[] = {
        "property Items[Index: Integer]: TItem read GetItem write SetItem; default;",
        "property Cells[ACol, ARow: Integer]: string read GetCell;",
        "property Count: Integer index 3 read GetCount stored False default 0;",
        "property Color: TColor read FColor write SetColor nodefault;",
        "property Name;",
        "property X: Integer read FRec.X;",
        "property Service: IService read FService implements IService;",
    };
    for (const char* text : texts) {
        TPermaCodeReader reader(QString::fromUtf8(text) + QStringLiteral(" next"));
        TPermaCodeProperty property;
        property.Read(reader);
        EXPECT_EQ(property.AsString(), QString::fromUtf8(text));
        EXPECT_EQ(reader.ReadToken(), QStringLiteral("next")) << text;
    }
    TPermaCodeReader reader(
        QStringLiteral("property Items[Index: Integer]: TItem read GetItem write SetItem; default;"));
    TPermaCodeProperty property;
    property.Read(reader);
    EXPECT_TRUE(property.IsArray());
    EXPECT_TRUE(property.IsDefault());
    EXPECT_EQ(property.GetterName(), QStringLiteral("GetItem"));
    EXPECT_EQ(property.SetterName(), QStringLiteral("SetItem"));
    EXPECT_EQ(property.AttributeType(), atString);
    // A property built in code with IsArray gets the "[Index: Integer]" parameter, and with no
    // accessors it writes no read or write clause.
    TPermaCodeProperty made;
    made.SetName(QStringLiteral("Lines"));
    made.SetIsArray(true);
    made.SetTypeName(QStringLiteral("string"));
    EXPECT_EQ(made.AsString(), QStringLiteral("property Lines[Index: Integer]: string;"));
}

// The members "FA, FB: Integer" split into two fields, and the "[Weak]" attribute is read as a
// member of its own, giving seven items in all. Reading stops before "end".
TEST(PermaCodeTypesTest, MembersReadOnePerNameAndSortByKind)
{
    TPermaCodeMembers members;
    TPermaCodeReader reader(
        QStringLiteral("FName: string; FA, FB: Integer;\r\n  procedure SetName(const Value: string); virtual;\r\n"
                       "  property Name: string read FName write SetName;\r\n  [Weak] FOwner: TObject;\r\nend;"));
    ASSERT_TRUE(TPermaCodeMembers::CodeClass().AtInstance(reader));
    members.Read(reader);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("end"));
    ASSERT_EQ(members.Count(), 7);
    EXPECT_EQ(members.Items(2)->Name(), QStringLiteral("FB"));
    EXPECT_EQ(static_cast<TPermaCodeField*>(members.Items(2))->TypeName(), QStringLiteral("Integer"));
    EXPECT_EQ(members.Items(5)->Name(), QStringLiteral("Weak"));
    // The written list joins the members with CRLF and leaves out the Weak item.
    EXPECT_EQ(members.AsString(), QStringLiteral("FName: string;\r\nFA: Integer;\r\nFB: Integer;\r\n"
                                                 "procedure SetName(const Value: string); Virtual;\r\n"
                                                 "property Name: string read FName write SetName;\r\n"
                                                 "FOwner: TObject;"));

    // Sort orders by kind, fields then methods then properties, whatever the names, so Z comes
    // before A.
    TPermaCodeMembers sorted;
    (new TPermaCodeProperty(&sorted))->SetName(QStringLiteral("A"));
    (new TPermaCodeMethod(&sorted))->SetName(QStringLiteral("Z"));
    (new TPermaCodeField(&sorted))->SetName(QStringLiteral("M"));
    sorted.Sort();
    EXPECT_EQ(sorted.Items(0)->Name(), QStringLiteral("M"));
    EXPECT_EQ(sorted.Items(1)->Name(), QStringLiteral("Z"));
    EXPECT_EQ(sorted.Items(2)->Name(), QStringLiteral("A"));
}

// Two properties share one getter method. Renaming through one property renames the method itself,
// so the other property sees the new name.
TEST(PermaCodeTypesTest, AccessorsSharedAndDeleted)
{
    TPermaCodeMembers members;
    auto* getter = new TPermaCodeMethod(&members);
    getter->SetName(QStringLiteral("GetValue"));
    auto* setter = new TPermaCodeMethod(&members);
    setter->SetName(QStringLiteral("SetValue"));
    auto* a = new TPermaCodeProperty(&members);
    auto* b = new TPermaCodeProperty(&members);
    a->SetGetter(getter);
    a->SetSetter(setter);
    b->SetGetter(getter);

    // Renaming through the property renames the method.
    a->SetGetterName(QStringLiteral("GetShared"));
    EXPECT_EQ(getter->Name(), QStringLiteral("GetShared"));
    EXPECT_EQ(b->GetterName(), QStringLiteral("GetShared"));

    // The getter that b still uses stays; a's own setter goes.
    members.DestroyObject(a);
    ASSERT_EQ(members.Count(), 2);
    EXPECT_EQ(b->Getter(), getter);
    members.DestroyObject(b);
    EXPECT_EQ(members.Count(), 0);

    // A property whose method is destroyed elsewhere forgets it.
    auto* method = new TPermaCodeMethod(&members);
    method->SetName(QStringLiteral("GetX"));
    auto* c = new TPermaCodeProperty(&members);
    c->SetGetter(method);
    // Destroying the accessor method directly clears the property's reference to it, so Getter
    // returns null and not a dangling pointer.
    members.DestroyObject(method);
    EXPECT_EQ(c->Getter(), nullptr);
    members.DestroyObject(c);
    EXPECT_EQ(members.Count(), 0);
}
