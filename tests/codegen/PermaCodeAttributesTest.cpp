/*
 * Tests the attribute and class metadata model behind {POMETADATA ...} comments. It covers
 * singular and derived member names, attribute settings, reading lines and writing them back,
 * errors with their positions, and moving attributes between lists. TReadInfo parses text into a
 * TPermaCodeMetadataInfo named TFoo, so error texts name that class. ReadError expects the parse
 * to throw and returns the error it raised. Most cases compare AsString with an exact text and
 * then read the written text again, so writing and reading must agree. The later tests check that
 * each attribute's metadata stays in step with the class metadata's AttributeMetadatas and
 * MemberMap through insert, remove, clone, assign and destroy.
 */
#include "PermaCodeAttributes.h"
#include "PermaCodeTailor.h"

#include <gtest/gtest.h>

#include <utility>

using namespace corvix;

namespace {

// A metadata info of class TFoo read from text.
struct TReadInfo {
    // Holds the parsed result. The name is set before Read so that messages can say TFoo.
    TPermaCodeMetadataInfo info;

    explicit TReadInfo(const QString& text)
    {
        info.SetName(QStringLiteral("TFoo"));
        TPermaCodeReader reader(text);
        // Any EPermaCodeError from Read passes out of the constructor.
        info.Read(reader);
    }
};

// Returns the error that parsing text raises. When none is raised, it records a test failure and
// returns an empty warning so the caller still gets a value.
EPermaCodeError ReadError(const QString& text)
{
    try {
        TReadInfo read(text);
    } catch (const EPermaCodeError& error) {
        return error;
    }
    ADD_FAILURE() << text.toStdString();
    return EPermaCodeError({}, {}, esWarning);
}

}  // namespace

TEST(PermaCodeAttributesTest, SingularNames)
{
    // The rules work on suffixes, not a word list. "ies" becomes "y", "es" after x, ch or sh is
    // dropped, and otherwise only the final "s" goes, which gives Hous and Ga. A word with no
    // final "s" stays as it is.
    const char* cases[][2] = {{"Categories", "Category"}, {"Boxes", "Box"},   {"Matches", "Match"}, {"Bathes", "Bathe"},
                              {"Items", "Item"},          {"Ids", "Id"},      {"Keys", "Key"},      {"Houses", "Hous"},
                              {"Name", "Name"},           {"Wishes", "Wish"}, {"Toys", "Toy"},      {"Gas", "Ga"}};
    for (const auto& [plural, singular] : cases)
        EXPECT_EQ(SingularOf(QLatin1StringView(plural)), QLatin1StringView(singular)) << plural;

    TPermaCodeAttribute attribute;
    attribute.SetName(QStringLiteral("Houses"));
    // "Hous" is exactly what SingularOf gives for "Houses".
    attribute.SetSingularName(QStringLiteral("Hous"));
    attribute.SetName(QStringLiteral("Lines"));
    // The derived value stored nothing: it follows the rename.
    EXPECT_EQ(attribute.SingularName(), QStringLiteral("Line"));
    // Add, Delete, IndexOf, Insert and Remove use the singular and Clear uses the plural. The
    // count property is the singular plus "Count", and the field is the plural after an
    // underscore.
    EXPECT_EQ(attribute.MethodName(mtAdd), QStringLiteral("AddLine"));
    EXPECT_EQ(attribute.MethodName(mtClear), QStringLiteral("ClearLines"));
    EXPECT_EQ(attribute.MethodName(mtDelete), QStringLiteral("DeleteLine"));
    EXPECT_EQ(attribute.MethodName(mtIndexOf), QStringLiteral("IndexOfLine"));
    EXPECT_EQ(attribute.MethodName(mtInsert), QStringLiteral("InsertLine"));
    EXPECT_EQ(attribute.MethodName(mtRemove), QStringLiteral("RemoveLine"));
    EXPECT_EQ(attribute.CountPropName(), QStringLiteral("LineCount"));
    EXPECT_EQ(attribute.FieldName(), QStringLiteral("_Lines"));
    attribute.SetName(QStringLiteral("Houses"));
    // An explicit singular that differs from the derived one is kept and used in the method names.
    attribute.SetSingularName(QStringLiteral("House"));
    EXPECT_EQ(attribute.MethodName(mtAdd), QStringLiteral("AddHouse"));
}

TEST(PermaCodeAttributesTest, AttributeSettings)
{
    TPermaCodeAttribute attribute;
    attribute.SetName(QStringLiteral("Orders"));
    EXPECT_EQ(attribute.Metadata()->GetName(), QStringLiteral("Orders"));
    // A new attribute is a string until it is set to another type.
    EXPECT_EQ(attribute.AttributeType(), atString);
    EXPECT_EQ(attribute.PropTypeName(), QStringLiteral("string"));
    // A Parts attribute is public by default; changing the type to Integer by name makes it
    // published.
    attribute.SetAttributeType(atParts);
    EXPECT_EQ(attribute.Visibility(), viPublic);
    attribute.SetAttributeTypeName(QStringLiteral("Integer"));
    EXPECT_EQ(attribute.Visibility(), viPublished);
    attribute.SetVisibility(viProtected);
    attribute.SetAttributeType(atReferences);
    // A visibility set by hand survives a later change of type.
    EXPECT_EQ(attribute.Visibility(), viProtected);
    attribute.SetObjectClassName(QStringLiteral("TOrder"));
    // For references the property type is the object class, and the type text puts the class in
    // parentheses.
    EXPECT_EQ(attribute.PropTypeName(), QStringLiteral("TOrder"));
    EXPECT_EQ(attribute.AttributeTypeText(), QStringLiteral("References(TOrder)"));
    attribute.SetPropTypeName(QStringLiteral("Double"));
    // Setting the property type name also picks the attribute type. An unknown name leaves the
    // previous type in place.
    EXPECT_EQ(attribute.AttributeType(), atFloat);
    attribute.SetPropTypeName(QStringLiteral("TUnknown"));
    EXPECT_EQ(attribute.AttributeType(), atFloat);
    attribute.SetStorageName(QStringLiteral("Orders"));
    // A storage name equal to the attribute name is kept as empty in the metadata, while a
    // different one is kept as given.
    EXPECT_EQ(attribute.Metadata()->StorageName(), QString());
    attribute.SetStorageName(QStringLiteral("ORD"));
    EXPECT_EQ(attribute.StorageName(), QStringLiteral("ORD"));
    // Flags are added or removed as a set: adding Add and Clear and then removing Clear leaves
    // only Add.
    attribute.IncludeMethodTypes(mtAdd | mtClear, true);
    attribute.IncludeMethodTypes(mtClear, false);
    EXPECT_EQ(attribute.MethodTypes(), mtAdd);
}

TEST(PermaCodeAttributesTest, LinesReadAndWrittenBack)
{
    // Each pair is a line as read and the canonical text written for it. Keyword case is
    // normalized, empty parentheses are dropped, and index names are trimmed. Double-quoted
    // strings become single-quoted, and a DateTime argument becomes a mask. Mask is written before
    // valid and label, extra Enum arguments are dropped, and so is the bare "stored" on the
    // Integer line.
    const char* cases[][2] = {
        {"Name: String(50) index required;", "Name: String(50) index required;"},
        {"Orders: Parts(TOrder) default;", "Orders: Parts(TOrder) default;"},
        {"Items: Parts(TItem) external 'ITEMS_TAB' default;", "Items: Parts(TItem) external 'ITEMS_TAB' default;"},
        {"Address: Part(TAddress) external 'X';", "Address: Part(TAddress) external 'X';"},
        {"Items: Parts(TItem) label 'Items' required;", "Items: Parts(TItem) label 'Items' required;"},
        {"Sub: Part(TSub) stored 'S' external;", "Sub: Part(TSub) stored 'S' external;"},
        {"Refs: References(TX) virtual 'V' default 'x';", "Refs: References(TX) virtual 'V' default 'x';"},
        {"Owner: Reference(TPerson) stored 'ID_OWNER';", "Owner: Reference(TPerson) stored 'ID_OWNER';"},
        {"Kind: Enum(TKind, TOther);", "Kind: Enum(TKind);"},
        {"Kind: Enum;", "Kind: Enum;"},
        {"Kind: Enum();", "Kind: Enum;"},
        {"Name: String();", "Name: String;"},
        {"Flag: Boolean();", "Flag: Boolean;"},
        {"Born: DateTime('dd/mm/yyyy');", "Born: DateTime mask 'dd/mm/yyyy';"},
        {"Born: DateTime();", "Born: DateTime;"},
        {"Code: String(10) stored 'CODE' index '  IDX_CODE  ' unique;",
         "Code: String(10) stored 'CODE' index 'IDX_CODE' unique;"},
        {"Note: Memo default 'Data dell''ordine' label \"Say \"\"hi\"\"\";",
         "Note: Memo default 'Data dell''ordine' label 'Say \"hi\"';"},
        {"Count: Integer width -1 REQUIRED Localized usenull Stored;",
         "Count: Integer width -1 required localized usenull;"},
        {"Price: Currency valid '0..9' mask '#,##0.00';", "Price: Currency mask '#,##0.00' valid '0..9';"},
        {"Picture: Graphic; ", "Picture: Graphic;"},
        {"Title: String label '''' mask '''a''b''';", "Title: String mask '''a''b''' label '''';"},
        {"Sub: Part(TSub) stored 'O''S' external 'E''X';", "Sub: Part(TSub) stored 'O''S' external 'E''X';"},
    };
    for (const auto& [line, written] : cases) {
        // Each line is wrapped between the opening tag and a closing brace.
        TReadInfo read(QStringLiteral("{POMETADATA ") + QString::fromUtf8(line) + QStringLiteral(" }"));
        ASSERT_EQ(read.info.AttributeCount(), 1) << line;
        EXPECT_EQ(read.info.Attributes(0)->AsString(), QString::fromUtf8(written)) << line;
        // What is written reads back the same.
        TReadInfo again(QStringLiteral("{POMETADATA ") + QString::fromUtf8(written) + QStringLiteral(" }"));
        EXPECT_EQ(again.info.Attributes(0)->AsString(), QString::fromUtf8(written)) << line;
    }
    TReadInfo read(QStringLiteral("{POMETADATA Note: Memo default 'Data dell''ordine' index '  I  '; }"));
    // Doubled quotes are undone in the stored value, and the index name is trimmed.
    EXPECT_EQ(read.info.Attributes(0)->Metadata()->DefaultValue(), QStringLiteral("Data dell'ordine"));
    EXPECT_EQ(read.info.Attributes(0)->IndexName(), QStringLiteral("I"));
    TReadInfo items(QStringLiteral("{POMETADATA Items: Parts(TItem) external 'ITEMS_TAB' default; }"));
    // An external Parts attribute marked default becomes the class's default container.
    EXPECT_EQ(items.info.Attributes(0)->StorageKind(), skExternal);
    EXPECT_EQ(items.info.Metadata()->DefaultContainerName(), QStringLiteral("Items"));
}

TEST(PermaCodeAttributesTest, CommentsAndClassClauses)
{
    // The class clause comes first. When written, each attribute line follows a CR LF and two
    // spaces, and the last line closes with " }".
    TReadInfo stored(
        QStringLiteral("{POMETADATA stored 'CUSTOMERS';\r\n  Name: String(50) index required;\r\n"
                       "  Orders: Parts(TOrder) default; }"));
    EXPECT_TRUE(stored.info.IsStored());
    EXPECT_EQ(stored.info.StorageName(), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(stored.info.AsString(), QStringLiteral("{POMETADATA stored 'CUSTOMERS';\r\n  Name: String(50) index "
                                                     "required;\r\n  Orders: Parts(TOrder) default; }"));
    EXPECT_EQ(stored.info.Metadata()->AttributeMetadatas()->Count(), 2);

    struct Case {
        const char* text;
        const char* written;
    };
    // For TFoo, stored 'Foo' is written as a bare "stored", and an empty comment is written as
    // "embedded". Class clauses placed after attributes are dropped. Without a class clause, the
    // first attribute stays on the tag line.
    const Case cases[] = {
        {"{POMETADATA stored 'Foo'; }", "{POMETADATA stored; }"},
        {"{POMETADATA }", "{POMETADATA embedded; }"},
        {"{POMETADATA A: String; stored; embedded; }", "{POMETADATA A: String; }"},
        {"{POMETADATA A: String;\r\n B: Integer;\r\n}", "{POMETADATA A: String;\r\n  B: Integer; }"},
        {"{POMETADATA stored 'X'; A: String; }", "{POMETADATA stored 'X';\r\n  A: String; }"},
        {"{POMETADATA stored 'O''K'; }", "{POMETADATA stored 'O''K'; }"},
    };
    for (const Case& c : cases) {
        TReadInfo read(QString::fromUtf8(c.text));
        EXPECT_EQ(read.info.AsString(), QString::fromUtf8(c.written)) << c.text;
    }

    // The tag must match exactly. With a space after the brace the text still counts as an
    // instance, and its read then fails with the warning tested below. Lowercase text is not an
    // instance.
    TPermaCodeReader blank(QStringLiteral("{ POMETADATA stored;"));
    EXPECT_TRUE(TPermaCodeMetadataInfo::CodeClass().AtInstance(blank));
    TPermaCodeReader lower(QStringLiteral("{pometadata stored; }"));
    EXPECT_FALSE(TPermaCodeMetadataInfo::CodeClass().AtInstance(lower));
}

// A line far longer than a usual one is written whole, and the lines after it too.
TEST(PermaCodeAttributesTest, LongLinesAreWrittenWhole)
{
    const QString label = QStringLiteral("It's ") + QString(300, u'x');
    // The quoted form doubles the apostrophe, while label holds the decoded text.
    const QString quoted = QStringLiteral("'It''s ") + QString(300, u'x') + u'\'';
    const QString table = QString(200, u'T');
    TReadInfo read(QStringLiteral("{POMETADATA stored '%1'; A: String(250) label %2; B: Integer; C: Memo label %2; }")
                       .arg(table, quoted));
    ASSERT_EQ(read.info.AttributeCount(), 3);
    EXPECT_EQ(read.info.Attributes(0)->Metadata()->DisplayLabel(), label);
    EXPECT_EQ(read.info.AsString(), QStringLiteral("{POMETADATA stored '%1';\r\n  A: String(250) label %2;\r\n"
                                                   "  B: Integer;\r\n  C: Memo label %2; }")
                                        .arg(table, quoted));
    // Written alone, the attribute has no indentation and ends with ";".
    EXPECT_EQ(read.info.Attributes(2)->AsString(), QStringLiteral("C: Memo label ") + quoted + u';');
}

TEST(PermaCodeAttributesTest, ErrorsWithTheirPositions)
{
    struct Case {
        const char* text;
        const char* message;
        TPermaCodeErrorSeverity severity;
        int line;
        int column;
    };
    // Line and column are one-based and mark where the fault was found. In "  Name String;" the
    // two spaces and "Name " put String at column 8. Only the tag case is a warning, and an
    // unknown word is reported in lowercase.
    const Case cases[] = {
        {"{ POMETADATA stored;", "Expected '{POMETADATA ' tag in TFoo", esWarning, 1, 1},
        {"{POMETADATA stored;\r\n  Name String;\r\n}", "Expected ':'", esFatal, 2, 8},
        {"{POMETADATA Name: Text; }", "Unknown type: Text", esFatal, 1, 23},
        {"{POMETADATA Name: String (20); }", "Unknown parameter: (", esFatal, 1, 27},
        {"{POMETADATA Flag: Boolean(1); }", "Too many arguments", esFatal, 1, 28},
        {"{POMETADATA Name: String(x); }", "Expected size as integer", esFatal, 1, 27},
        {"{POMETADATA Name: String(20,); }", "Too many arguments", esFatal, 1, 29},
        {"{POMETADATA Owner: Reference; }", "Expected '('", esFatal, 1, 30},
        {"{POMETADATA Owner: Reference(1); }", "Expected class name", esFatal, 1, 31},
        {"{POMETADATA Owner: Reference(); }", "Expected class name", esFatal, 1, 31},
        {"{POMETADATA Kind: Enum(1); }", "Too many arguments", esFatal, 1, 25},
        {"{POMETADATA stored 'X' Name: String; }", "Expected ';'", esFatal, 1, 24},
        {"{POMETADATA Name: String BOGUS; }", "Unknown parameter: bogus", esFatal, 1, 31},
        {"{POMETADATA Count: Integer width x; }", "Expected integer value", esFatal, 1, 35},
        {"{POMETADATA Name: String external; }", "Unknown parameter: external", esFatal, 1, 34},
        {"{POMETADATA Name: String;\r\n", "Expected '}'", esFatal, 1, 1},
        {"{POMETADATA Name: String(20 }", "Unknown parameter: }", esFatal, 1, 30},
    };
    // Every case checks the message, the severity and both parts of the position.
    for (const Case& c : cases) {
        const EPermaCodeError error = ReadError(QString::fromUtf8(c.text));
        EXPECT_EQ(error.Message(), QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(error.Severity(), c.severity) << c.text;
        EXPECT_EQ(error.Position().Line, c.line) << c.text;
        EXPECT_EQ(error.Position().Column, c.column) << c.text;
    }
}

TEST(PermaCodeAttributesTest, AFailedLineLeavesNoMetadataBehind)
{
    TPermaCodeMetadataInfo info;
    info.SetName(QStringLiteral("TFoo"));
    // The read fails on the fourth line, at C: Bogus.
    TPermaCodeReader reader(
        QStringLiteral("{POMETADATA stored;\r\n  A: String;\r\n  B: Integer;\r\n  C: Bogus;\r\n  D: Integer; }"));
    EXPECT_THROW(info.Read(reader), EPermaCodeError);
    // The attributes read before the failing line stay, each with its metadata. The failing line
    // leaves nothing in either list, and D is never read.
    ASSERT_EQ(info.AttributeCount(), 2);
    TPermaAttributeMetadatas* metadatas = info.Metadata()->AttributeMetadatas();
    ASSERT_EQ(metadatas->Count(), 2);
    EXPECT_EQ(metadatas->Items(1)->GetName(), QStringLiteral("B"));

    // Copies replace the attributes, their metadata with them.
    QList<TPermaCodeAttribute*> copies;
    // Assigning the same list twice must not duplicate attributes or metadata. The list still
    // holds its copies, which are deleted afterwards.
    info.CloneAttributes(copies);
    info.AssignAttributes(copies);
    info.AssignAttributes(copies);
    EXPECT_EQ(info.AttributeCount(), 2);
    EXPECT_EQ(metadatas->Count(), 2);
    qDeleteAll(copies);

    // The lookup ignores case, so "b" finds B.
    TPermaCodeAttribute* b = info.FindAttribute(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    // Destroying the attribute also removes its metadata from the class metadata.
    info.DestroyObject(b);
    EXPECT_EQ(info.AttributeCount(), 1);
    EXPECT_EQ(metadatas->Count(), 1);
    EXPECT_EQ(metadatas->Find(QStringLiteral("B")), nullptr);
}

TEST(PermaCodeAttributesTest, AssignedAttributesAreCopiesOfTheListInItsOrder)
{
    // Lists shorter, longer, reordered and empty, each assigned over the same three attributes.
    const char* lists[] = {
        "{POMETADATA stored 'T';\r\n  Lines: Parts(TLine);\r\n  Extra: Float width 5; }",
        "{POMETADATA stored 'T';\r\n  Code: String(20);\r\n  Amount: Integer required;\r\n  Lines: Parts(TLine) "
        "default;\r\n  Extra: Float; }",
        "{POMETADATA stored 'T';\r\n  Extra: Float;\r\n  Code: String(20);\r\n  Lines: Parts(TLine); }",
        "{POMETADATA stored 'T'; }",
    };
    // Each run reads the same three attributes afresh, marks their tailors as arrays and sorts
    // them, then assigns the attributes of another comment.
    for (const char* list : lists) {
        TReadInfo read(
            QStringLiteral("{POMETADATA stored 'T';\r\n  Code: String(20) mask '9';\r\n  Amount: "
                           "Integer;\r\n  Lines: Parts(TLine) default; }"));
        TPermaCodeMetadataInfo& info = read.info;
        TPermaClassMetadata* metadata = info.Metadata();
        ASSERT_EQ(metadata->MemberMap()->Count(), 3);
        for (int i = 0; i < info.AttributeCount(); ++i)
            info.Attributes(i)->Tailor()->SetIsArray(true);
        // Sorted by name, the attributes are no longer in their metadata's order.
        info.Sort();
        TReadInfo source(QString::fromUtf8(list));
        const QString expected = source.info.AsString();

        QList<TPermaCodeAttribute*> attributes;
        for (int i = 0; i < source.info.AttributeCount(); ++i)
            attributes.append(source.info.Attributes(i));
        // Afterwards the info must hold just the source's attributes, in the source's order. Its
        // children, metadata collection and member map must all match them, and no tailor setting
        // may be carried over.
        info.AssignAttributes(attributes);

        EXPECT_EQ(info.AsString(), expected) << list;
        ASSERT_EQ(info.AttributeCount(), attributes.size()) << list;
        ASSERT_EQ(info.ObjectCount(), attributes.size()) << list;
        TPermaAttributeMetadatas* metadatas = metadata->AttributeMetadatas();
        ASSERT_EQ(metadatas->Count(), attributes.size()) << list;
        TPermaAttributeMap* members = metadata->MemberMap();
        ASSERT_EQ(members->Count(), attributes.size()) << list;
        for (int i = 0; i < info.AttributeCount(); ++i) {
            TPermaCodeAttribute* attribute = info.Attributes(i);
            EXPECT_EQ(attribute->Name(), attributes[i]->Name()) << list;
            // A child in the list's order, its metadata in the class metadata's collection and
            // maps, and a tailor as a new attribute's.
            EXPECT_EQ(info.Objects(i), attribute) << list;
            EXPECT_EQ(metadatas->Items(i), attribute->Metadata()) << list;
            EXPECT_EQ(static_cast<TPermaAttributeMetadata*>(members->Items(i))->GetName(), attribute->Name()) << list;
            EXPECT_FALSE(attribute->Tailor()->IsArray()) << list;
        }
    }
}

TEST(PermaCodeAttributesTest, AttributesTakeTheirMetadataAlong)
{
    // The attribute is on the heap because it must outlive both infos; the test deletes it at the
    // end.
    auto* attribute = new TPermaCodeAttribute();
    attribute->SetName(QStringLiteral("Code"));
    attribute->Metadata()->SetDisplayLabel(QStringLiteral("Code label"));
    {
        TPermaCodeMetadataInfo info;
        info.InsertAttribute(attribute);
        ASSERT_EQ(info.Metadata()->AttributeMetadatas()->Count(), 1);
        EXPECT_EQ(info.Metadata()->AttributeMetadatas()->Items(0), attribute->Metadata());
        TPermaCodeMetadataInfo other;
        // Inserting into another info moves the attribute, and the first info loses both the
        // attribute and its metadata.
        other.InsertAttribute(attribute);
        EXPECT_EQ(info.AttributeCount(), 0);
        EXPECT_EQ(info.Metadata()->AttributeMetadatas()->Count(), 0);
        EXPECT_EQ(other.Metadata()->AttributeMetadatas()->Count(), 1);
        // Out of the list but still a child: it outlives the class metadata with its own.
        other.RemoveAttribute(attribute);
        EXPECT_EQ(other.Metadata()->AttributeMetadatas()->Count(), 0);
        // Taking it out of the children before the info goes out of scope leaves the deletion to
        // the test.
        other.ExtractObject(attribute);
    }
    EXPECT_EQ(attribute->Metadata()->DisplayLabel(), QStringLiteral("Code label"));
    delete attribute;
}

TEST(PermaCodeAttributesTest, ValuesThatCannotBeWrittenAreRefused)
{
    TReadInfo read(QStringLiteral("{POMETADATA A: String; B: Integer; }"));
    // A "}" would end the comment early, so writing refuses it.
    read.info.Attributes(1)->Metadata()->SetDisplayLabel(QStringLiteral("a } b"));
    TPermaCodeWriter writer;
    try {
        read.info.Write(writer);
        ADD_FAILURE();
    } catch (const EPermaCodeError& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("TFoo.B: DisplayLabel cannot be written in the metadata comment: it holds '}' or a "
                                 "control character"));
    }
    // A refused write leaves the writer empty rather than holding part of the comment.
    EXPECT_EQ(writer.DataString(), QString());
    read.info.Attributes(1)->Metadata()->SetDisplayLabel(QStringLiteral("two\nlines"));
    EXPECT_THROW(read.info.AsString(), EPermaCodeError);
    // An attribute written on its own after the comment was written whole is checked again.
    read.info.Attributes(1)->Metadata()->SetDisplayLabel(QStringLiteral("fine"));
    EXPECT_TRUE(read.info.AsString().contains(QStringLiteral("B: Integer label 'fine';")));
    read.info.Attributes(1)->Metadata()->SetDisplayLabel(QStringLiteral("a } b"));
    // Writing one attribute alone applies the same check.
    EXPECT_THROW(read.info.Attributes(1)->AsString(), EPermaCodeError);
}

TEST(PermaCodeAttributesTest, EveryTextSettingIsChecked)
{
    using TSetter = void (TPermaAttributeMetadata::*)(const QString&);
    // Each text setter of the attribute metadata is paired with the name the message must give it.
    const std::pair<TSetter, const char*> settings[] = {
        {&TPermaAttributeMetadata::SetObjectClassName, "ObjectClassName"},
        {&TPermaAttributeMetadata::SetEnumName, "EnumName"},
        {&TPermaAttributeMetadata::SetStorageName, "StorageName"},
        {&TPermaAttributeMetadata::SetExternalStorageName, "ExternalStorageName"},
        {&TPermaAttributeMetadata::SetDefaultValue, "DefaultValue"},
        {&TPermaAttributeMetadata::SetEditMask, "EditMask"},
        {&TPermaAttributeMetadata::SetValidCharsString, "ValidCharsString"},
        {&TPermaAttributeMetadata::SetDisplayLabel, "DisplayLabel"},
        {&TPermaAttributeMetadata::SetIndexName, "IndexName"},
    };
    for (const auto& [set, setting] : settings) {
        TReadInfo read(QStringLiteral("{POMETADATA A: String; B: Integer; }"));
        // A control character last, after characters that pass.
        (read.info.Attributes(1)->Metadata()->*set)(QStringLiteral("fine\x7f"));
        try {
            read.info.AsString();
            ADD_FAILURE() << setting;
        } catch (const EPermaCodeError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("TFoo.B: %1 cannot be written in the metadata comment: it holds "
                                                      "'}' or a control character")
                                           .arg(QLatin1StringView(setting)));
        }
    }
}

TEST(PermaCodeAttributesTest, AssignedAttributesAreTheDefaultContainerAsTheSourceIs)
{
    // The metadata info assigned, then the one assigned from: none, another or the same default.
    const char* cases[][2] = {
        {"{POMETADATA Lines: Parts(TLine); Items: Parts(TItem); }",
         "{POMETADATA Lines: Parts(TLine) default; Items: Parts(TItem); }"},
        {"{POMETADATA Lines: Parts(TLine) default; Items: Parts(TItem); }",
         "{POMETADATA Lines: Parts(TLine); Items: Parts(TItem) default; }"},
        {"{POMETADATA Lines: Parts(TLine) default; Items: Parts(TItem); }",
         "{POMETADATA Lines: Parts(TLine); Items: Parts(TItem); }"},
        {"{POMETADATA Items: Parts(TItem); Lines: Parts(TLine) default; }",
         "{POMETADATA Lines: Parts(TLine) default; Items: Parts(TItem); }"},
    };
    for (const auto& [target, source] : cases) {
        TReadInfo to(QString::fromUtf8(target));
        TReadInfo from(QString::fromUtf8(source));
        // After Assign, the target writes the same text and names the same default container.
        to.info.Assign(&from.info);
        EXPECT_EQ(to.info.AsString(), from.info.AsString()) << target << " <- " << source;
        EXPECT_EQ(to.info.Metadata()->DefaultContainerName(), from.info.Metadata()->DefaultContainerName()) << target;
    }
}

TEST(PermaCodeAttributesTest, ChangeInfo)
{
    TPermaCodeAttribute renamed;
    renamed.SetName(QStringLiteral("NewName"));
    TPermaCodeAttribute added;
    TPermaCodeAttribute old;
    old.SetName(QStringLiteral("OldName"));
    TPermaCodeAttribute gone;
    gone.SetName(QStringLiteral("Gone"));
    TPermaCodeClassChangeInfo change;
    // A changed attribute is recorded with its old name and the renamed object.
    change.ChangedAttributes.append({QStringLiteral("OldName"), &renamed});
    change.NewAttributes.append(&added);
    QString oldName;
    EXPECT_TRUE(change.IsChangedAttribute(&renamed, oldName));
    EXPECT_EQ(oldName, QStringLiteral("OldName"));
    EXPECT_TRUE(change.IsNewAttribute(&added));
    // OldName is not counted as deleted because a changed attribute had it. Gone is counted as
    // deleted, whether or not the added attribute is passed as the second argument.
    EXPECT_FALSE(change.IsDeletedAttribute(&old, nullptr));
    EXPECT_TRUE(change.IsDeletedAttribute(&gone, nullptr));
    EXPECT_TRUE(change.IsDeletedAttribute(&gone, &added));
}
