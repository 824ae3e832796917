// The unit maker's data model and the texts of single attributes and class members.

#include "VtUnitMaker.h"
#include "VtUnitMakerText.h"

#include "TestUtils.h"
#include "TextCodecs.h"
#include "UnitMakerFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

using namespace corvix;
using namespace corvix::vtunitmaker_enums;
using namespace corvix::test;
using namespace corvix::unitmaker;

// The prefix goes in right after the name's first character: "TFunction" with "Qx" becomes
// "TQxFunction", and a bare "T" becomes "TQx" with nothing after the prefix.
TEST(VtUnitMakerTest, InsertClassPrefix)
{
    EXPECT_EQ(InsertClassPrefix(QStringLiteral("TFunction"), QStringLiteral("Qx")), QStringLiteral("TQxFunction"));
    EXPECT_EQ(InsertClassPrefix(QStringLiteral("T"), QStringLiteral("Qx")), QStringLiteral("TQx"));
}

// SetOutUnitName drops one trailing ".pas", in any letter case, and keeps every other ending;
// OutUnitName reads back what was kept.
TEST(VtUnitMakerTest, OutUnitNameLosesOnlyAFinalPas)
{
    // "App.Passwords" and "A.Pascal" show that only a whole ".pas" ending goes, not any ending
    // that merely starts with it; "x.pas.pas" loses just one, and "" stays "".
    const std::pair<const char*, const char*> cases[] = {
        {"Model.pas", "Model"},
        {"Model.PAS", "Model"},
        {"App.Passwords", "App.Passwords"},
        {"A.Pascal", "A.Pascal"},
        {"Model", "Model"},
        {"x.pas.pas", "x.pas"},
        {"", ""},
    };
    // One maker serves all cases, since each name is read back right after it is set.
    TVtUnitMaker maker;
    for (const auto& [given, kept] : cases) {
        maker.SetOutUnitName(QString::fromLatin1(given));
        // Streaming the given name marks which case failed.
        EXPECT_EQ(maker.OutUnitName(), QString::fromLatin1(kept)) << given;
    }
}

// Shows how the caption getters fall back on each other, and that stored values and
// isDescAvailable see none of those fall-backs.
TEST(VtUnitMakerTest, CaptionAndDescriptionFallBacks)
{
    // edit, title and desc are the stored texts; editRead and titleRead are what the getters must
    // then return.
    struct Case {
        const char* edit;
        const char* title;
        const char* desc;
        const char* editRead;
        const char* titleRead;
    };
    // Traced from the cases: an empty edit caption reads the column title, then the description
    // ("" with "T" reads "T"); an empty column title reads the edit caption, then the description
    // ("" with "E" reads "E"); with all three empty both read "".
    const Case cases[] = {
        {"E", "T", "D", "E", "T"}, {"", "T", "D", "T", "T"}, {"E", "", "D", "E", "E"},
        {"", "", "D", "D", "D"},   {"", "", "", "", ""},
    };
    // One attribute is reused; every case sets all six texts, so nothing is left over from the
    // case before.
    TVtPOClass poClass;
    TVtPOAttribute* attribute = poClass.AttributeList()->Add();
    for (const Case& c : cases) {
        attribute->SetAttributeEditCaption(QString::fromLatin1(c.edit));
        attribute->SetAttributeColumnTitle(QString::fromLatin1(c.title));
        attribute->SetAttributeDesc(QString::fromLatin1(c.desc));
        // The second language gets the same texts in lower case, so the same table checks both
        // languages' fall-backs.
        attribute->SetAttributeEditCaption2(QString::fromLatin1(c.edit).toLower());
        attribute->SetAttributeColumnTitle2(QString::fromLatin1(c.title).toLower());
        attribute->SetAttributeDesc2(QString::fromLatin1(c.desc).toLower());
        EXPECT_EQ(attribute->AttributeEditCaption(), QString::fromLatin1(c.editRead));
        EXPECT_EQ(attribute->AttributeColumnTitle(), QString::fromLatin1(c.titleRead));
        EXPECT_EQ(attribute->AttributeEditCaption2(), QString::fromLatin1(c.editRead).toLower());
        EXPECT_EQ(attribute->AttributeColumnTitle2(), QString::fromLatin1(c.titleRead).toLower());
        // Availability follows the stored text alone: in the second case the empty edit caption is
        // reported unavailable even though its getter returns "T".
        EXPECT_EQ(attribute->isDescAvailable(dpEditCaption), *c.edit != 0);
        EXPECT_EQ(attribute->isDescAvailable(dpColumnTitle), *c.title != 0);
        EXPECT_EQ(attribute->isDescAvailable(dpDisplayLabel), *c.desc != 0);
        // false reads the first language's texts and true the second's.
        for (const bool second : {false, true}) {
            // The second language's texts are the first's in lower case.
            const auto text = [&](const char* given) {
                const QString first = QString::fromLatin1(given);
                return second ? first.toLower() : first;
            };
            // The display label's caption is the description, and StoredCaption returns each
            // kind's own stored text, empty where the getters would fall back.
            EXPECT_EQ(attribute->CaptionText(dpDisplayLabel, second), text(c.desc));
            EXPECT_EQ(attribute->StoredCaption(dpDisplayLabel, second), text(c.desc));
            EXPECT_EQ(attribute->StoredCaption(dpEditCaption, second), text(c.edit));
            EXPECT_EQ(attribute->StoredCaption(dpColumnTitle, second), text(c.title));
        }
    }

    // With no description the class reads its name, "TUser", as first-language description, while
    // the second-language one stays empty until a first-language description, "Utente", is set,
    // and then reads that.
    poClass.SetPOClassName(QStringLiteral("TUser"));
    EXPECT_EQ(poClass.POClassDesc(), QStringLiteral("TUser"));
    EXPECT_EQ(poClass.POClassDesc2(), QString());
    poClass.SetPOClassDesc(QStringLiteral("Utente"));
    EXPECT_EQ(poClass.POClassDesc2(), QStringLiteral("Utente"));
    // The child unit name is the class name without its first letter, "TUser" giving "User"; a
    // child unit prefix goes in front ("MUser"), and a name set outright wins over both.
    EXPECT_EQ(poClass.ChildUnitName(), QStringLiteral("User"));
    poClass.SetChildUnitPrefix(QStringLiteral("M"));
    EXPECT_EQ(poClass.ChildUnitName(), QStringLiteral("MUser"));
    poClass.SetChildUnitName(QStringLiteral("Users"));
    EXPECT_EQ(poClass.ChildUnitName(), QStringLiteral("Users"));
    // Clearing the set name brings back the derived one; with class name "T" the stem is empty and
    // so is the result, although the prefix "M" is still set.
    poClass.SetChildUnitName(QString());
    poClass.SetPOClassName(QStringLiteral("T"));
    EXPECT_EQ(poClass.ChildUnitName(), QString());
}

// Shows when a storage name follows a renamed attribute, and that Assign copies attributes into
// the target class together with the captions they read.
TEST(VtUnitMakerTest, RenamingAndAssignment)
{
    TVtPOClass source;
    source.SetPOClassName(QStringLiteral("TUser"));
    // The attribute starts with storage name "Name", equal to its own name.
    TVtPOAttribute* attribute = AddAttribute(source, QStringLiteral("Name"), atString, QStringLiteral("Name"));
    // Renaming carries the equal storage name along: it becomes "FullName" as well.
    attribute->SetAttributeName(QStringLiteral("FullName"));
    EXPECT_EQ(attribute->StorageName(), QStringLiteral("FullName"));
    // A storage name set apart from the attribute name, "FNAME", stays put when the attribute is
    // renamed back to "Name".
    attribute->SetStorageName(QStringLiteral("FNAME"));
    attribute->SetAttributeName(QStringLiteral("Name"));
    EXPECT_EQ(attribute->StorageName(), QStringLiteral("FNAME"));
    // Only the description is set; the source's edit caption stays empty and reads the description
    // through its fall-back.
    attribute->SetAttributeDesc(QStringLiteral("Nome"));

    TVtPOClass copy;
    // The copy gets its own attribute, which points back to the copy rather than to the source.
    copy.Assign(&source);
    ASSERT_EQ(copy.AttributeList()->Count(), 1);
    const TVtPOAttribute* copied = copy.AttributeList()->Items(0);
    EXPECT_EQ(copied->AttributeName(), QStringLiteral("Name"));
    EXPECT_EQ(copied->POClass(), &copy);
    // Fall-backs become stored values.
    EXPECT_TRUE(copied->isDescAvailable(dpEditCaption));
    EXPECT_EQ(copied->AttributeEditCaption(), QStringLiteral("Nome"));
}

// Shows that collections handed to a maker or a class are taken over and set the back-pointers of
// the items already in them, and how the lookups match names.
TEST(VtUnitMakerTest, CollectionsTakenOverAndSearched)
{
    TVtUnitMaker maker;
    // The pointer to the added class is kept before the collection is moved into the maker; moving
    // the unique_ptr hands over the same collection, so the pointer still names that class.
    auto classes = std::make_unique<TVtPOClasses>();
    TVtPOClass* user = classes->Add();
    user->SetPOClassName(QStringLiteral("TUser"));
    maker.SetClasses(std::move(classes));
    EXPECT_EQ(user->Maker(), &maker);
    // Out of a maker's classes a class has no maker.
    const TVtPOClass loose;
    EXPECT_EQ(loose.Maker(), nullptr);
    // A plain collection, built from the class's meta object and a factory, makes classes that
    // belong to no maker.
    TCollection other(&TVtPOClass::staticMetaObject, [] { return std::make_unique<TVtPOClass>(); });
    EXPECT_EQ(static_cast<TVtPOClass*>(other.Add())->Maker(), nullptr);
    // Starts at -1 so that writing the found position, 0, can be seen.
    int index = -1;
    EXPECT_TRUE(maker.Classes()->GetPOClassPos(QStringLiteral("TUser"), index));
    EXPECT_EQ(index, 0);
    // Class names match case-sensitively: "tuser" does not find "TUser".
    EXPECT_FALSE(maker.Classes()->GetPOClassPos(QStringLiteral("tuser"), index));

    // Handing over an attribute list likewise makes each attribute already in it report the
    // receiving class.
    auto attributes = std::make_unique<TVtPOAttributes>();
    TVtPOAttribute* name = attributes->Add();
    name->SetStorageName(QStringLiteral("NAME"));
    name->SetAttributeSize(30);
    name->SetAttributeDisplaySize(20);
    user->SetAttributeList(std::move(attributes));
    EXPECT_EQ(name->POClass(), user);
    int size = 0;
    // Size lookups go by storage name, "NAME", and give size 30 and display size 20.
    EXPECT_TRUE(user->AttributeList()->GetPOSize(QStringLiteral("NAME"), size));
    EXPECT_EQ(size, 30);
    EXPECT_TRUE(user->AttributeList()->GetPODisplaySize(QStringLiteral("NAME"), size));
    EXPECT_EQ(size, 20);
    // A miss is case-sensitive too and writes -1 into the output, over the 20 read before.
    EXPECT_FALSE(user->AttributeList()->GetPODisplaySize(QStringLiteral("name"), size));
    EXPECT_EQ(size, -1);

    // ClearAll removes every class and puts the default application language back to English.
    maker.ClearAll();
    EXPECT_EQ(maker.Classes()->Count(), 0);
    EXPECT_EQ(maker.AppDefaultLanguage(), mlEnglish);
}

// Shows the display names of a class and an attribute, and their fall-back to the object's meta
// class name.
TEST(VtUnitMakerTest, DisplayNames)
{
    TVtPOClasses classes;
    TVtPOClass* poClass = classes.Add();
    // A class with no name shows its meta class name.
    EXPECT_EQ(poClass->DisplayName(), poClass->ClassName());
    poClass->SetPOClassName(QStringLiteral("TUser"));
    poClass->SetBaseClass(QStringLiteral("TVtPermaObject"));
    // Class name, base class and a third, empty part, each followed by " - ".
    EXPECT_EQ(poClass->DisplayName(), QStringLiteral("TUser - TVtPermaObject - "));
    TVtPOAttribute* attribute = AddAttribute(*poClass, QStringLiteral("Owner"), atReference, QStringLiteral("OWNER"));
    attribute->SetReferenceClass(QStringLiteral("TUser"));
    // An attribute shows the same text as its metadata clause: name, type with reference class,
    // then storage name.
    EXPECT_EQ(attribute->DisplayName(), QStringLiteral("Owner: Reference(TUser) stored 'OWNER';"));
    attribute->SetAttributeInherited(true);
    // An inherited attribute shows only the meta class name.
    EXPECT_EQ(attribute->DisplayName(), attribute->ClassName());
}

// Each case builds a fresh string attribute "A" in a new class, changes it through fill and
// compares its metadata line, written with no child prefix.
TEST(VtUnitMakerTest, MetadataClauses)
{
    // name labels the case, fill changes the attribute, and line is the metadata line expected.
    struct Case {
        const char* name;
        std::function<void(TVtPOAttribute&)> fill;
        const char* line;
    };
    // Traced from the cases: a size shows in brackets for a string or memo but not for a float or
    // date; clauses come in the order stored, mask, valid, width, default, required, usenull,
    // localized; the default "x'y" is set in double quotes with its single quote as it is.
    const Case cases[] = {
        {"plain", [](TVtPOAttribute&) {}, "A: String;"},
        {"size", [](TVtPOAttribute& a) { a.SetAttributeSize(50); }, "A: String(50);"},
        {"size of a memo",
         [](TVtPOAttribute& a) {
             a.SetAttributeType(atMemo);
             a.SetAttributeSize(9);
         },
         "A: Memo(9);"},
        {"no size for a float",
         [](TVtPOAttribute& a) {
             a.SetAttributeType(atFloat);
             a.SetAttributeSize(15);
         },
         "A: Float;"},
        {"no size for a date",
         [](TVtPOAttribute& a) {
             a.SetAttributeType(atDateTime);
             a.SetAttributeSize(19);
         },
         "A: DateTime;"},
        {"stored", [](TVtPOAttribute& a) { a.SetStorageName("COL"); }, "A: String stored 'COL';"},
        {"every clause",
         [](TVtPOAttribute& a) {
             a.SetStorageName("COL");
             a.SetAttributeEditMask("!>aaa");
             a.SetAttributeValidChars("A..Z");
             a.SetAttributeDisplaySize(12);
             a.SetAttributeDefValue("x'y");
             a.SetAttributeRequired(true);
             a.SetAttributeUseNull(true);
             a.SetAttributeTranslate(atMasterField);
         },
         "A: String stored 'COL' mask '!>aaa' valid 'A..Z' width 12 default \"x'y\" required usenull localized;"},
        {"virtual container",
         [](TVtPOAttribute& a) {
             // A get-only references container with a master field writes a virtual clause of the
             // container, then the master field with "CLASS" and with "ID" appended,
             // "LINES;OWNCLASS;OWNID", and leaves out its storage name "IGNORED".
             a.SetAttributeType(atReferences);
             a.SetReferenceClass("TLine");
             a.SetStorageName("IGNORED");
             a.SetAttributeGetOnly(true);
             a.SetAttributeContainer("LINES");
             a.SetAttributeMasterField("OWN");
         },
         "A: References(TLine) virtual 'LINES;OWNCLASS;OWNID';"},
        {"inherited", [](TVtPOAttribute& a) { a.SetAttributeInherited(true); }, ""},
        {"nameless", [](TVtPOAttribute& a) { a.SetAttributeName(""); }, ""},
    };
    // The inherited and nameless cases expect an empty line: neither attribute gets a metadata
    // clause.
    for (const Case& c : cases) {
        TVtPOClass poClass;
        TVtPOAttribute* attribute = AddAttribute(poClass, QStringLiteral("A"), atString);
        c.fill(*attribute);
        EXPECT_EQ(MetadataLine(*attribute, {}), QString::fromLatin1(c.line)) << c.name;
    }
    // With child prefix "Qx", a reference to either of these two base names keeps the name as
    // written, lower case included, while "TUser" becomes "TQxUser".
    TVtPOClass poClass;
    TVtPOAttribute* reference = AddAttribute(poClass, QStringLiteral("R"), atReference);
    for (const char* base : {"TVtPermaObject", "tvtselectobject"}) {
        reference->SetReferenceClass(QString::fromLatin1(base));
        EXPECT_EQ(MetadataLine(*reference, QStringLiteral("Qx")), "R: Reference(" + QString::fromLatin1(base) + ");");
    }
    reference->SetReferenceClass(QStringLiteral("TUser"));
    EXPECT_EQ(MetadataLine(*reference, QStringLiteral("Qx")), QStringLiteral("R: Reference(TQxUser);"));
}

// Checks how limits print, how whole numbers are written into a line, and how texts become quoted
// literals.
TEST(VtUnitMakerTest, LimitsAndLiterals)
{
    // From the table: digits are the shortest that read back (0.1 + 0.2 gives
    // 0.30000000000000004), no exponent is used (1e-7 gives 0.0000001), whole values up to 1e15
    // have no point, -0.0 keeps its sign, and 1e20 gains ".0".
    const std::pair<double, const char*> limits[] = {
        {0.001, "0.001"},
        {1.5, "1.5"},
        {100, "100"},
        {-1000, "-1000"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "0.0000001"},
        {123456.789, "123456.789"},
        {1e20, "100000000000000000000.0"},
        {-0.0, "-0"},
        {0, "0"},
        {-2147483648.0, "-2147483648"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1000000000000000"},
        {-999999999999999.5, "-999999999999999.5"},
    };
    for (const auto& [value, text] : limits)
        EXPECT_EQ(FormatLimit(value), QString::fromLatin1(text)) << text;

    // Decimals of every length around the short road's limits (six decimals, 2^30), their
    // neighbours one unit in the last place away and their negatives: the shortest digits that
    // read back, as the general conversion gives them.
    const double scales[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    // 1073741823 is 2^30 - 1 and 10737418235 lies past an int; divided by the scales they give
    // decimals such as 12345 / 1e3 = 12.345 and 1073741823 / 1e7 = 107.3741823.
    const long long numbers[] = {1, 5, 7, 25, 12345, 999999, 1000001, 123456789, 1073741823, 10737418235};
    // For each quotient the values are the quotient itself, its neighbours one step toward 0 and
    // toward 1e300, and 2^30 minus and plus one unit of the scale, each then taken with both
    // signs.
    for (const double scale : scales)
        for (const long long number : numbers)
            for (const double value :
                 {double(number) / scale, std::nextafter(double(number) / scale, 0.0),
                  std::nextafter(double(number) / scale, 1e300), 1073741824.0 - 1 / scale, 1073741824.0 + 1 / scale})
                for (const double signed_ : {value, -value}) {
                    char digits[400];
                    // to_chars in fixed format with no precision writes the shortest digits that
                    // read back, with no exponent; 400 bytes hold every value here, the largest
                    // being about 1e10.
                    const auto end = std::to_chars(digits, digits + sizeof digits, signed_, std::chars_format::fixed);
                    EXPECT_EQ(FormatLimit(signed_), QString::fromLatin1(digits, end.ptr - digits)) << digits;
                }

    // Whole numbers as pieces of a line: at every count of digits and either side of it, and
    // past the table's reach.
    std::vector<int> wholes = {0, -1, -100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // power runs 1, 10, ... 1e9 in long long, so 5 * power + 7 cannot overflow; for 1e9 that
    // value, 5000000007, is past INT_MAX and is left out.
    for (long long power = 1; power <= 1000000000; power *= 10)
        for (const long long near : {power - 1, power, power + 1, 5 * power + 7})
            if (near <= std::numeric_limits<int>::max())
                wholes.push_back(int(near));
    for (const int whole : wholes) {
        TLineWriter writer;
        // TDecimal writes the number as decimal digits between the two brackets; the expected
        // bytes come from to_chars, whose 16 bytes take even "-2147483648".
        Emit(writer, '[', TDecimal(whole), ']');
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, whole);
        EXPECT_EQ(writer.Take(), '[' + QByteArray(digits, end.ptr - digits) + ']') << whole;
    }

    // Traced from the table: an empty text gives two quotes, a quote is doubled, control
    // characters stand outside the quotes as #13, #10 and #9 with no empty quotes before a leading
    // #9, and pipes and spaces stay inside.
    const std::pair<QString, const char*> literals[] = {
        {QString(), "''"},
        {QStringLiteral("a'b"), "'a''b'"},
        {QStringLiteral("a\r\nb"), "'a'#13#10'b'"},
        {QStringLiteral("\tx"), "#9'x'"},
        {QStringLiteral("x|||y"), "'x|||y'"},
        {QStringLiteral(" pad "), "' pad '"},
    };
    for (const auto& [text, literal] : literals)
        EXPECT_EQ(PascalString(text), QString::fromLatin1(literal)) << literal;
}

// Shows the accessors and settings lines an attribute gets when it is inherited, localized, hidden
// or a container.
TEST(VtUnitMakerTest, AccessorsOfInheritedAndSpecialAttributes)
{
    TVtPOClass poClass;
    poClass.SetPOClassName(QStringLiteral("TBook"));
    TVtPOAttribute* title = AddAttribute(poClass, QStringLiteral("Title"), atString);
    title->SetAttributeInherited(true);
    title->SetAttributeTranslate(atMasterField);
    // An inherited attribute's declarations end in override.
    EXPECT_EQ(title->GetMethod(amReadMethod, false), QStringLiteral("function GetTitle: string; override;"));
    EXPECT_EQ(title->GetMethod(amWriteMethod, false),
              QStringLiteral("procedure SetTitle(const Value: string); override;"));
    // The required-and-empty branch goes to the inherited setter of the same attribute.
    EXPECT_EQ(title->GetMethod(amWriteMethod, true),
              QStringLiteral("procedure TBook.SetTitle(const Value: string);\r\nbegin\r\n"
                             "  if (POAppLanguage = PODbLanguage) then\r\n    inherited\r\n"
                             "  else if _Title.Required and (_Title.Value = '') then\r\n"
                             "    inherited SetTitle(Format('[%s]',[Value]));\r\n"
                             "  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_Title', Value);\r\nend;"));
    // An inherited attribute declares no field and no property of its own.
    EXPECT_EQ(FieldDeclaration(*title), QString());
    EXPECT_EQ(PropertyDeclaration(*title), QString());

    // An inherited date that is not localized has no read, write or add method at all.
    TVtPOAttribute* stamp = AddAttribute(poClass, QStringLiteral("Stamp"), atDateTime);
    stamp->SetAttributeInherited(true);
    stamp->SetAttributeRequired(true);
    stamp->SetAttributeMaxValue(2);
    stamp->SetAttributeDisplaySize(4);
    stamp->SetAttributeHidden(true);
    for (TAttributeMethod method : {amReadMethod, amWriteMethod, amAddMethod})
        EXPECT_EQ(stamp->GetMethod(method, true), QString());
    // At position 1 the settings come in this order; the minimum, never set here, is written as 0,
    // and the required flag adds no line.
    EXPECT_EQ(SettingsLines(*stamp, 1),
              (QStringList{"  _Stamp.Position := 1;", "  _Stamp.MinValue := 0;", "  _Stamp.MaxValue := 2;",
                           "  _Stamp.DisplaySize := 4;", "  _Stamp.Visible := False;"}));

    // An attribute named "iD", in mixed case, gets no settings lines at all, though it has a
    // display size and is hidden.
    TVtPOAttribute* id = AddAttribute(poClass, QStringLiteral("iD"), atString);
    id->SetAttributeDisplaySize(10);
    id->SetAttributeHidden(true);
    EXPECT_EQ(SettingsLines(*id, 2), QStringList());

    // A get-only references container: no setter, its insert method declared virtual, and an
    // indexed property with only a reader.
    TVtPOAttribute* lines = AddAttribute(poClass, QStringLiteral("Lines"), atReferences);
    lines->SetReferenceClass(QStringLiteral("TLine"));
    lines->SetAttributeGetOnly(true);
    lines->SetAttributeDisplaySize(30);
    EXPECT_EQ(lines->GetMethod(amWriteMethod, false), QString());
    EXPECT_EQ(lines->GetMethod(amInsertMethod, false),
              QStringLiteral("procedure InsertLines(Index: Integer; Lines: TLine); virtual;"));
    EXPECT_EQ(lines->GetMethod(amIndexOfMethod, false),
              QStringLiteral("function IndexOfLines(Lines: TLine): Integer;"));
    EXPECT_EQ(PropertyDeclaration(*lines), QStringLiteral("property Lines [Index: Integer]: TLine read GetLines;"));
    // Containers have no display size.
    EXPECT_EQ(SettingsLines(*lines, 3), QStringList{"  _Lines.Position := 3;"});
}

// Shows which class members are written for a class, each counted present when its text is not
// empty.
TEST(VtUnitMakerTest, ClassMembersPresentWhenTheyApply)
{
    TVtPOClasses classes;
    TVtPOClass& poClass = *classes.Add();
    poClass.SetPOClassName(QStringLiteral("TBook"));
    poClass.SetBaseClass(QStringLiteral("TQxBase"));
    // The only attribute so far is inherited, with storage name "ID" and display size 32.
    TVtPOAttribute* stamp = AddAttribute(poClass, QStringLiteral("Stamp"), atDateTime, QStringLiteral("ID"));
    stamp->SetAttributeInherited(true);
    stamp->SetAttributeDisplaySize(32);
    // Only the declaration text is looked at to decide presence.
    const auto present = [&](TClassMember member) { return !ClassMemberText(poClass, member, false).isEmpty(); };

    // Only inherited attributes: no creation and no attribute lookup, but the rest.
    EXPECT_FALSE(present(TClassMember::BeforeCreateAttributes));
    EXPECT_FALSE(present(TClassMember::GetAttribute));
    EXPECT_FALSE(present(TClassMember::CheckValues));
    EXPECT_FALSE(present(TClassMember::GetIDSize));
    for (TClassMember member :
         {TClassMember::AfterCreateAttributes, TClassMember::GetClassDescription, TClassMember::GetPropHelpContext,
          TClassMember::GetDisplayLabel, TClassMember::GetEditCaption, TClassMember::GetColumnTitle})
        EXPECT_TRUE(present(member));
    // With no description the class description body returns the class name, 'TBook'.
    EXPECT_EQ(
        ClassMemberText(poClass, TClassMember::GetClassDescription, true),
        QStringLiteral("class function TBook.GetClassDescription : string;\r\nbegin\r\n  Result := 'TBook';\r\nend;"));

    // A validation line brings CheckValues whatever the base class; an ID of 20 its size.
    AddAttribute(poClass, QStringLiteral("Title"), atString, QStringLiteral("ID"));
    // With display size 32 no GetIDSize was written; 20 gives one whose body returns 20.
    stamp->SetAttributeDisplaySize(20);
    EXPECT_TRUE(present(TClassMember::CheckValues));
    EXPECT_TRUE(present(TClassMember::GetIDSize));
    EXPECT_EQ(ClassMemberText(poClass, TClassMember::GetIDSize, true),
              QStringLiteral("class function TBook.GetIDSize : integer;\r\nbegin\r\n  Result := 20;\r\nend;"));

    // Case branches count from 0 in each member; inherited attributes take theirs.
    TVtPOAttribute* master = AddAttribute(poClass, QStringLiteral("Shelf"), atReference);
    master->SetReferenceClass(QStringLiteral("TShelf"));
    master->SetReferenceContainer(QStringLiteral("Books"));
    master->SetAttributeInherited(true);
    TVtPOAttribute* pages = AddAttribute(poClass, QStringLiteral("Pages"), atReferences);
    pages->SetReferenceClass(QStringLiteral("TPage"));
    pages->SetAttributeMasterAttr(QStringLiteral("Book"));
    pages->SetAttributeContainer(QStringLiteral("PAGES"));
    // Shelf takes branch 0 of the master references, and Pages branch 0 of both the detail
    // references and the detail containers.
    EXPECT_EQ(poClass.AttributeList()->GetReferencesToMaster(),
              QStringLiteral("    0 : begin MasterReference := _Shelf; MasterContainerName := 'Books' end;\r\n"));
    EXPECT_EQ(poClass.AttributeList()->GetDetailReferences(),
              QStringLiteral("    0 : begin References := _Pages; MasterAttribName := 'Book' end;\r\n"));
    EXPECT_EQ(poClass.AttributeList()->GetDetailContainers(), QStringLiteral("    0 : Result := _Pages;\r\n"));
    // One detail references attribute, Pages, gives a count of 1.
    EXPECT_EQ(ClassMemberText(poClass, TClassMember::DetailReferencesCount, true),
              QStringLiteral("class function TBook.DetailReferencesCount: integer;\r\nbegin\r\n  Result := 1\r\nend;"));
    // The declaration spans two lines and overrides the inherited one.
    EXPECT_EQ(
        ClassMemberText(poClass, TClassMember::GetReferenceToMaster, false),
        QStringLiteral("procedure GetReferenceToMaster(Index: integer;\r\n"
                       "      out MasterReference : TVtPermaReference; out MasterContainerName : string); override;"));
}

// Shows that the writer encodes text pieces to the ANSI code page and hands its bytes to the sink
// in whole blocks, with the rest at Flush.
TEST(VtUnitMakerTest, LineWriterEncodesPiecesAndHandsBlocksToItsSink)
{
    QByteArray spilled;
    std::vector<qsizetype> blocks;
    // The sink gathers every byte handed to it and records each block's size.
    TLineWriter writer([&](const char* data, qsizetype size) {
        spilled.append(data, size);
        blocks.push_back(size);
    });
    QString expected;
    // Pieces of every kind, Windows-1252 letters and one it has no byte for, a line taken back and
    // blank lines skipped, over three blocks so that several go to the sink.
    const QString text = QStringLiteral("Caf\u00E8 \u20AC \u0142");
    // Lines are written until more than three blocks and 1000 characters are expected, so three
    // full blocks spill and a shorter rest stays for Flush.
    for (int line = 0; expected.size() < 3 * TLineWriter::kBlock + 1000; ++line) {
        // Size counts every byte written so far, spilled or not, and serves as the mark to cut
        // back to.
        const qsizetype before = writer.Size();
        writer << "dropped";
        // Cutting back to the mark removes "dropped" before the line is written, so it never
        // reaches the sink.
        writer.TakeBack(before);
        // Line writes its pieces, plain strings, a QString, a UTF-16 character and a char, then
        // ends the line with CRLF.
        writer.Line("  ", text, u'=', QStringLiteral("x"), ':');
        writer << line << ' ' << (line % 2 ? "odd" : "even") << QLatin1StringView(";");
        // Between them, Empty and the blank Line add only the "\r\n" that ends the number's line;
        // no blank line appears in the expected text.
        writer.Empty();
        writer.Line("  ", QString());
        // Spill hands the sink only whole blocks, so most calls hand nothing.
        writer.Spill();
        expected += "  " + text + "=x:\r\n" + QString::number(line) + (line % 2 ? " odd;\r\n" : " even;\r\n");
    }
    writer.Flush();
    // Every spill hands whole blocks; the flush, the rest.
    ASSERT_EQ(blocks.size(), 4u);
    for (size_t block = 0; block + 1 < blocks.size(); ++block)
        EXPECT_EQ(blocks[block], TLineWriter::kBlock) << block;
    // The block handed over at Flush is the part short of a whole block.
    EXPECT_LT(blocks.back(), TLineWriter::kBlock);
    // Every byte written reached the sink, so the writer's size equals the bytes gathered.
    EXPECT_EQ(writer.Size(), spilled.size());
    EXPECT_EQ(spilled, EncodeText(expected, TEncoding::ANSI));
}

// The writer copies short pieces and narrows texts several characters at a time: every length
// around those steps, with one odd character at the start, inside or at the end, gives the bytes
// the encoder writes for the same text, and a literal the bytes of the text road's literal.
TEST(VtUnitMakerTest, TextsOfEveryLengthGiveTheEncodersBytes)
{
    // Besides a quote, a tab, letters past ASCII and one the code page lacks, the list holds the
    // characters at the edges of the ASCII letter ranges: '`' before 'a', '{' after 'z', '@'
    // before 'A', and 'Z'.
    const char16_t odd[] = {u'q',      u'\'',     u'\t', u'\u00E8', u'\u0085', u'\u007F',
                            u'\u20AC', u'\u0142', u'`',  u'{',      u'Z',      u'@'};
    // The odd character stands at the start, middle or end; for size 0 no character is placed, and
    // for size 1 all three places are 0. The other places cycle through 'a' to 'z'.
    for (int size = 0; size <= 40; ++size)
        for (const char16_t c : odd)
            for (const int at : {0, size / 2, size - 1}) {
                QString text;
                for (int i = 0; i < size; ++i)
                    text += QChar(i == at ? c : char16_t(u'a' + i % 26));
                SCOPED_TRACE(text.toStdString());
                TLineWriter writer;
                writer << text;
                EXPECT_EQ(writer.Take(), EncodeText(text, TEncoding::ANSI));

                // Several pieces in one Put must give the encoding of their joined text.
                TLineWriter pieces;
                const QByteArray ascii = QString(size, u'b').toLatin1();
                pieces.Put(text, QLatin1StringView(ascii), '|', text);
                EXPECT_EQ(pieces.Take(), EncodeText(text + QString::fromLatin1(ascii) + u'|' + text, TEncoding::ANSI));

                // A literal written straight into the writer must match the encoded text
                // PascalString returns.
                TLineWriter literal;
                WritePascalString(literal, text);
                EXPECT_EQ(literal.Take(), EncodeText(PascalString(text), TEncoding::ANSI));

                // TryAsciiUpper writes the upper-cased bytes and returns true only when every
                // character is below 0x80; otherwise it returns false and writes nothing. An empty
                // text counts as ASCII.
                TLineWriter upper;
                const bool isAscii =
                    std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
                EXPECT_EQ(upper.TryAsciiUpper(text), isAscii);
                EXPECT_EQ(upper.Take(), isAscii ? text.toUpper().toLatin1() : QByteArray());
            }
}

// A literal doubles every quote of its text, however many there are and wherever they stand.
TEST(VtUnitMakerTest, LiteralsDoubleEveryQuote)
{
    // Which places hold a quote, by the place's index.
    const std::function<bool(int, int)> patterns[] = {
        [](int, int) { return true; },
        [](int i, int) { return i % 2 == 0; },
        [](int i, int) { return i % 3 == 2; },
        [](int i, int size) { return i == 0 || i == size - 1; },
        [](int i, int size) { return i >= size - 3; },
        [](int i, int) { return i == 7 || i == 8; },
    };
    // Sizes 1 to 40 with each pattern and either letter; the last pattern gives two adjacent
    // quotes only from size 9, at places 7 and 8, and a single quote at size 8.
    for (int size = 1; size <= 40; ++size)
        for (const auto& quoted : patterns)
            for (const char16_t letter : {u'a', u'\u00E8'}) {
                QString text;
                for (int i = 0; i < size; ++i)
                    text += quoted(i, size) ? QChar(u'\'') : QChar(letter);
                SCOPED_TRACE(text.toStdString());
                TLineWriter literal;
                // The "x" before and "y" after show that the literal writes exactly its own bytes
                // and nothing past them.
                literal << "x";
                WritePascalString(literal, text);
                literal << "y";
                EXPECT_EQ(literal.Take(), "x" + EncodeText(PascalString(text), TEncoding::ANSI) + "y");
            }
}

// An attribute's captions go into its message functions as PascalString writes them, encoded:
// texts of lengths around the blocks of eight they are looked at in, with quotes in several
// places, and letters that stand as they are inside quotes or not.
TEST(VtUnitMakerTest, MessageFunctionCaptionsOfEveryLength)
{
    // Where quotes stand; the first pattern puts none.
    const std::function<bool(int, int)> patterns[] = {
        [](int, int) { return false; },
        [](int i, int) { return i % 3 == 2; },
        [](int i, int size) { return i == 0 || i == size - 1; },
        [](int i, int size) { return i >= size - 3; },
        [](int i, int) { return i == 7 || i == 8; },
    };
    // Sizes sit around multiples of eight; the chosen letter takes the middle place unless a quote
    // stands there, and 'b' fills the rest.
    for (const int size : {1, 7, 8, 9, 12, 15, 16, 17, 24})
        for (const auto& quoted : patterns)
            for (const char16_t letter : {u'a', u'\u00E8', u'\u007F', u'\u00A0', u'\u00FF', u'\u20AC', u'\r'}) {
                QString text;
                for (int i = 0; i < size; ++i)
                    text += quoted(i, size) ? QChar(u'\'') : QChar(i == size / 2 ? letter : u'b');
                SCOPED_TRACE(text.toStdString());
                // Each case writes a fresh order master unit into its own folder.
                TempFolder folder;
                TVtUnitMaker maker;
                FillOrderMaster(maker, folder.Path());
                // With a multi-language unit set, the constants unit carries a message function
                // for each caption.
                maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
                const TVtPOAttributes& list = *maker.Classes()->Items(0)->AttributeList();
                // Only the Price attribute gets the texts: the description, and "Prezzo " before
                // it in the second language.
                for (int i = 0; i < list.Count(); ++i)
                    if (list.Items(i)->AttributeName() == u"Price") {
                        list.Items(i)->SetAttributeDesc(text);
                        list.Items(i)->SetAttributeDesc2(QStringLiteral("Prezzo ") + text);
                    }
                // CreateUnit writes the unit files into the folder; the constants unit is read
                // back below.
                maker.CreateUnit(true, false);
                // The expected tail: the second-language caption, then the first-language one,
                // then the end of the function.
                const QByteArray captions =
                    EncodeText(PascalString(QStringLiteral("Prezzo ") + text), TEncoding::ANSI) + ',' +
                    EncodeText(PascalString(text), TEncoding::ANSI) + "); end;\r\n";
                const QByteArray units = FileBytes(folder.File("MModelConsts.pas"));
                // Edit caption and column title are unset, so they fall back to the description
                // and all three kinds show the same captions.
                for (const char* kind : {"DisplayLabel", "EditCaption", "ColumnTitle"})
                    EXPECT_TRUE(units.contains("'Price." + QByteArray(kind) + "'," + captions)) << kind;
            }
}

// Each kind's message function shows that kind's captions as PascalString writes them, encoded,
// and each kind's identifier is declared and registered: quotes where the groups a caption is
// narrowed in overlap, in short and long captions; a letter that does not stand as it is inside
// quotes in one kind's caption only; a translation's quoted captions; a name that is no
// identifier; long class and attribute names.
TEST(VtUnitMakerTest, MessageFunctionsShowEachKindsCaptions)
{
    // A case gives the attribute's name, its six caption texts, whether it is a translation, and
    // optionally a class name.
    struct Case {
        const char16_t* name;
        const char16_t* texts[6];  // description, edit caption and column title: first language, second
        bool translation = false;
        const char16_t* className = nullptr;  // in place of the fixture's
    };
    // Some texts are empty; the expected captions are read through CaptionText, so whatever it
    // returns for an empty text is what the unit must show.
    const Case cases[] = {
        {u"Price", {u"a'b'", u"'abc'", u"''''''", u"'", u"'x''y'", u"ab'"}},
        {u"Price",
         {u"Prezzo dell'articolo, in euro.'", u"'Price of the article, in euro'", u"Prezzo dell'articolo, in euro..'",
          u"", u"", u""}},
        {u"Price", {u"Prezzo", u"Price", u"Prezzo", u"Pri\u0085ce", u"", u""}},
        {u"Price", {u"Prezzo \u00E8", u"Price", u"", u"", u"Colonna \u0142 \u20AC", u"Column"}},
        {u"ENG_Price", {u"L'unit\u00E0", u"Unit's", u"", u"", u"", u""}, true},
        {u"Pr\u00E8zzo", {u"Prezzo", u"Price", u"Breve", u"Short", u"", u""}},
        {u"PriceOfTheArticleInEuroBeforeTheDiscount",
         {u"Prezzo", u"Price", u"Breve", u"Short", u"", u""},
         false,
         u"TOrderOfTheCustomerWithItsLinesAndTheirPrices"},
    };
    for (const Case& test : cases) {
        TVtUnitMaker maker;
        // The unit is written into a writer below, not into files.
        FillOrderMaster(maker, QStringLiteral("."));
        maker.SetAppMultiLanguageUnit(QStringLiteral("VtMultiLanguage"));
        TVtPOClass& poClass = *maker.Classes()->Items(0);
        // Only the last case swaps the fixture's class name for a long one.
        if (test.className)
            poClass.SetPOClassName(QString::fromUtf16(test.className));
        const TVtPOAttributes& list = *poClass.AttributeList();
        TVtPOAttribute* attribute = nullptr;
        // The fixture's attribute named Price is the one changed; its name may be replaced below.
        for (int i = 0; i < list.Count(); ++i)
            if (list.Items(i)->AttributeName() == u"Price")
                attribute = list.Items(i);
        ASSERT_NE(attribute, nullptr);
        const QString name = QString::fromUtf16(test.name);
        SCOPED_TRACE(name.toStdString() + ' ' + QString::fromUtf16(test.texts[0]).toStdString());
        attribute->SetAttributeName(name);
        attribute->SetAttributeDesc(QString::fromUtf16(test.texts[0]));
        attribute->SetAttributeDesc2(QString::fromUtf16(test.texts[1]));
        attribute->SetAttributeEditCaption(QString::fromUtf16(test.texts[2]));
        attribute->SetAttributeEditCaption2(QString::fromUtf16(test.texts[3]));
        attribute->SetAttributeColumnTitle(QString::fromUtf16(test.texts[4]));
        attribute->SetAttributeColumnTitle2(QString::fromUtf16(test.texts[5]));
        // A translation field in English: its captions gain the language's name in brackets, "
        // (Inglese)" on the second language and " (English)" on the first.
        if (test.translation) {
            attribute->SetAttributeTranslate(atTranslateField);
            attribute->SetAttributeTrxLang(mlEnglish);
        }
        TLineWriter writer;
        WriteResourceUnit(writer, maker);
        const QByteArray unit = writer.Take();
        const struct {
            TDescPropertyType type;
            const char* kind;
        } kinds[] = {{dpDisplayLabel, "DisplayLabel"}, {dpEditCaption, "EditCaption"}, {dpColumnTitle, "ColumnTitle"}};
        for (const auto& [type, kind] : kinds) {
            // The unit's language is English: the second language's caption comes first.
            const QString second =
                attribute->CaptionText(type, true) + (test.translation ? QStringLiteral(" (Inglese)") : QString());
            const QString first =
                attribute->CaptionText(type, false) + (test.translation ? QStringLiteral(" (English)") : QString());
            // The identifier is built from the class name, the attribute name and the caption
            // kind.
            const QString id = AttributeResourceId(poClass.POClassName(), name, type);
            // The function returns GetMsgMultiLanguage of the class name, "<name>.<kind>" and the
            // two captions, each written as a literal.
            const QString line = "  function " + id + " : string; begin Result := GetMsgMultiLanguage(" +
                                 PascalString(poClass.POClassName()) + ',' + PascalString(name + u'.' + kind) + ',' +
                                 PascalString(second) + ',' + PascalString(first) + "); end;\r\n";
            EXPECT_TRUE(unit.contains(EncodeText(line, TEncoding::ANSI))) << kind;
            // The identifier is also declared on a line of its own and listed, indented six spaces
            // and followed by a semicolon, on another.
            EXPECT_TRUE(unit.contains(EncodeText("\r\n  function " + id + " : string;\r\n", TEncoding::ANSI))) << kind;
            EXPECT_TRUE(unit.contains(EncodeText("\r\n      " + id + ";\r\n", TEncoding::ANSI))) << kind;
        }
    }
}

// Copies of the order master's first class are written both to files by CreateUnit and to
// in-memory writers, which must match byte for byte.
TEST(VtUnitMakerTest, UnitOfManyBlocksIsWrittenWhole)
{
    // Three hundred classes make a model unit and a resource unit of several blocks each: the
    // files hold what one writer that keeps everything gathers.
    TempFolder folder;
    TVtUnitMaker maker;
    FillOrderMaster(maker, folder.Path());
    const TVtPOClass& model = *maker.Classes()->Items(0);
    for (int i = 0; i < 300; ++i) {
        TVtPOClass& copy = *maker.Classes()->Add();
        copy.Assign(&model);
        // Names TCopy0 to TCopy299 and storage names COPY0 to COPY299 keep the copies apart.
        copy.SetPOClassName(QStringLiteral("TCopy%1").arg(i));
        copy.SetStorageName(QStringLiteral("COPY%1").arg(i));
        copy.SetChildUnitPrefix(QString());
    }
    maker.CreateUnit(true, false);

    TLineWriter modelUnit;
    WriteModelUnit(modelUnit, maker);
    TLineWriter resourceUnit;
    WriteResourceUnit(resourceUnit, maker);
    EXPECT_GT(modelUnit.Size(), 1000 * 1000);
    // Both files are compared whole with what a writer with no sink keeps.
    EXPECT_EQ(FileBytes(folder.File("MModel.pas")), modelUnit.Take());
    EXPECT_EQ(FileBytes(folder.File("MModelConsts.pas")), resourceUnit.Take());
}

// A class of many long names outgrows the first block of room its facts keep the names' bytes
// in: the lines still read each name where it was written, those before the block changed too.
TEST(VtUnitMakerTest, ClassOfManyLongNamesKeepsEveryName)
{
    TVtUnitMaker maker;
    maker.SetOutUnitName(QStringLiteral("Big"));
    // With child prefix "Qx", the metadata shows each reference class as "TQx" followed by its
    // name after the T.
    maker.SetChildPrefix(QStringLiteral("Qx"));
    TVtPOClass& poClass = *maker.Classes()->Add();
    poClass.SetPOClassName(QStringLiteral("TBigClass"));
    poClass.SetBaseClass(QStringLiteral("TVtPermaObject"));
    constexpr int kAttributes = 200;
    // Each attribute name is the long text followed by its index, and each reference class name is
    // long too.
    const auto name = [](int i) { return QStringLiteral("AnAttributeWithANameOfMoreThan32Characters%1").arg(i); };
    const auto reference = [](int i) { return QStringLiteral("TAReferencedClassWithALongName%1").arg(i); };
    for (int i = 0; i < kAttributes; ++i) {
        TVtPOAttribute* attribute = AddAttribute(poClass, name(i), atReference);
        attribute->SetReferenceClass(reference(i));
        attribute->SetAttributeDesc(QStringLiteral("Desc"));
    }
    TLineWriter writer;
    WriteModelUnit(writer, maker);
    const QByteArray unit = writer.Take();
    for (int i = 0; i < kAttributes; ++i) {
        const QString n = name(i);
        const QString r = reference(i);
        // Each name must appear in its creation line, its validation line, its getter body and its
        // metadata clause.
        for (const QString& line :
             {"  _" + n + " := TVtPermaReference.Create(self);\r\n",
              "  _" + n + ".CheckValid(ErrorList, GetDisplayLabel('" + n + "'));\r\n",
              "function TBigClass.Get" + n + ": " + r + ";\r\nbegin\r\n  Result := _" + n + ".Value as " + r + ";\r\n",
              ' ' + n + ": Reference(TQx" + r.mid(1) + ")"})
            EXPECT_TRUE(unit.contains(line.toLatin1())) << line.toStdString();
        // The caption's resource identifier ends its line, or the member with the last.
        const QByteArray caption =
            ("SameText(PropertyName, '" + n + "') then\r\n    Result := BIGCLASS_" + n.toUpper()).toLatin1();
        EXPECT_TRUE(unit.contains(caption + "\r\n") || (i + 1 == kAttributes && unit.contains(caption + ";\r\n")))
            << caption.toStdString();
    }
}

// The model unit writes its members from the bytes of the class's names, made once per class:
// for every shape of attribute (each kind, inherited, read-only, localized, a translation, the
// detail description, names past ASCII and past 16 characters) each accessor and container
// operation is there as the text writer gives it, encoded, and what that writer leaves out is
// not there; each field, property, creation and validation line and each class member is there
// as golden/ShapesMembers.txt holds it, and no other.
TEST(VtUnitMakerTest, ModelUnitWritesEveryMemberAsItsOwnText)
{
    // A shape gives the attribute's name, type and reference class and the flags it is set with.
    struct Shape {
        const char16_t* name;
        TPOAttributeType type;
        const char16_t* reference = u"";
        bool inherited = false;
        bool getOnly = false;
        TAttributeTranslate translate = atNone;
        bool defaultTrx = false;
    };
    // The shapes cover each type, inherited and get-only attributes, localized ones with and
    // without default translation, a translation field, names past ASCII and long names.
    const Shape shapes[] = {
        {u"Count", atInteger},
        {u"Price", atFloat},
        {u"Total", atCurrency},
        {u"Done", atBoolean},
        {u"Code", atString, u"", false, true},
        {u"Stamp", atDateTime},
        {u"Data", atBlob},
        {u"Memo", atMemo},
        {u"Photo", atGraphic},
        {u"Owner", atPart, u"TOwner"},
        {u"Shelf", atReference, u"TShelf"},
        {u"Pages", atParts, u"TPage"},
        {u"Notes", atReferences, u"TNote"},
        {u"Tags", atReferences, u"TTag", false, true},
        {u"Born", atDateTime, u"", true},
        {u"Lines", atParts, u"TLine", true},
        {u"Title", atString, u"", false, false, atMasterField},
        {u"Subtitle", atString, u"", false, false, atMasterField, true},
        {u"Caption", atString, u"", true, false, atMasterField},
        {u"ENG_Title", atString, u"", false, false, atTranslateField},
        {u"DetailDescription", atString},
        {u"Citt\u00E0", atReference, u"TCitt\u00E0"},
        {u"Regi\u00E3o", atParts, u"TRegi\u00E3o"},
        {u"Pre\u00E7o\u0142", atCurrency},
        {u"AVeryLongAttributeNameIndeed", atReferences, u"TAVeryLongReferenceClassName"},
        {u"AnotherLongAttributeName", atPart, u"TAnotherLongReferenceClass"},
        {u"Base", atReference, u"TVtPermaObject"},
        {u"Study", atPart, u"\u00C9tude"},
    };
    // The class members' texts, under "master|plain <class> <member> declaration|body", and the
    // attributes' lines, under "<kind> <i>", each after its key in a line of its own that starts
    // with "## ".
    QHash<QString, QString> members;
    // Points to the entry of the last "## " key read; text before the first key has no entry and
    // is dropped.
    QString* member = nullptr;
    // Each key line opens an entry; the non-empty lines after it join with CRLF into that entry's
    // text, and a repeated key adds to its entry.
    for (const QString& text : QString::fromUtf8(FileBytes("golden/ShapesMembers.txt")).split(u'\n')) {
        if (text.startsWith(u"## ")) {
            member = &members[text.mid(3)];
        } else if (member && !text.isEmpty()) {
            if (!member->isEmpty())
                *member += CRLF;
            *member += text;
        }
    }
    // An empty or missing golden file would leave nothing to compare, so the run stops here.
    ASSERT_FALSE(members.isEmpty());
    // A master writes resource identifiers where another unit writes quoted captions.
    for (const bool master : {false, true}) {
        TVtUnitMaker maker;
        maker.SetOutUnitName(QStringLiteral("Shapes"));
        // The master pass differs from the plain one only in its child prefix, "Qé".
        if (master)
            maker.SetChildPrefix(QStringLiteral("Q\u00E9"));
        // A class name past ASCII takes other roads for the identifiers.
        for (const QString& className : {QStringLiteral("TCat\u00E1logo"), QStringLiteral("TShelf")}) {
            // Two classes, one named past ASCII, get the same attributes in the same order, so
            // index i names the same shape in both.
            TVtPOClass& poClass = *maker.Classes()->Add();
            poClass.SetPOClassName(className);
            poClass.SetBaseClass(QStringLiteral("TVtPermaObject"));
            for (const Shape& shape : shapes) {
                TVtPOAttribute* attribute = AddAttribute(poClass, QString::fromUtf16(shape.name), shape.type);
                attribute->SetReferenceClass(QString::fromUtf16(shape.reference));
                attribute->SetAttributeInherited(shape.inherited);
                attribute->SetAttributeGetOnly(shape.getOnly);
                attribute->SetAttributeTranslate(shape.translate);
                attribute->SetAttributeDefaultTrx(shape.defaultTrx);
                attribute->SetAttributeTrxLang(mlEnglish);
                // Every attribute starts required, but the setting further down clears it where k
                // % 7 == 3.
                attribute->SetAttributeRequired(true);
                attribute->SetAttributeHelpContext(7);
                attribute->SetAttributeDesc(QStringLiteral("Desc"));
                // The metadata clauses after the type, a different set in each shape, their
                // texts short, long, with quotes or past ASCII (one the code page lacks).
                const int k = int(&shape - shapes);
                const QString texts[] = {QStringLiteral("S"), QStringLiteral("St\u00F6r'e\u0142"), QString(),
                                         QStringLiteral("AStorageNameOfMoreThanSixteenCharacters"),
                                         QStringLiteral("\u20AC\"x")};
                attribute->SetStorageName(texts[k % 5]);
                attribute->SetAttributeEditMask(texts[(k + 1) % 5]);
                attribute->SetAttributeValidChars(texts[(k + 2) % 5]);
                attribute->SetAttributeDefValue(texts[(k + 3) % 5]);
                // Size 0 for every third shape, else k * 37; display size 0 for every fourth, else
                // k * 1000 + 1.
                attribute->SetAttributeSize(k % 3 == 0 ? 0 : k * 37);
                attribute->SetAttributeDisplaySize(k % 4 == 0 ? 0 : k * 1000 + 1);
                attribute->SetAttributeUseNull(k % 2 == 1);
                attribute->SetAttributeRequired(k % 7 != 3);
                // Limits whole or not, within an int or past it, and -0.
                const std::pair<double, double> limits[] = {
                    {0, 0}, {1, 1000}, {-5, 0}, {0.5, 2}, {-0.0, 3}, {3e9, 1}, {2147483647, -2147483648.0}, {7, -0.0}};
                // The limits cycle through the eight pairs by k.
                attribute->SetAttributeMinValue(limits[k % std::size(limits)].first);
                attribute->SetAttributeMaxValue(limits[k % std::size(limits)].second);
                // Parts and references always get a container, and so does any shape with k % 6 ==
                // 5, such as Stamp at k = 5.
                if (shape.type == atParts || shape.type == atReferences || k % 6 == 5)
                    attribute->SetAttributeContainer(QStringLiteral("BOX"));
            }
            // A nameless attribute is left out of every text.
            AddAttribute(poClass, QString(), atInteger);
        }
        TLineWriter writer;
        WriteModelUnit(writer, maker);
        const QByteArray unit = writer.Take();
        // has looks for the encoded text anywhere in the unit; line looks for it as whole lines
        // with the given indent.
        const auto has = [&](const QString& text) { return unit.contains(EncodeText(text, TEncoding::ANSI)); };
        const auto line = [&](const QString& text, const QString& indent) {
            return has("\r\n" + indent + text + "\r\n");
        };

        for (int c = 0; c < maker.Classes()->Count(); ++c) {
            const TVtPOClass& poClass = *maker.Classes()->Items(c);
            const TVtPOAttributes& list = *poClass.AttributeList();
            // i + 1 < Count skips the nameless attribute added last to each class.
            for (int i = 0; i + 1 < list.Count(); ++i) {
                const TVtPOAttribute& attribute = *list.Items(i);
                const QString& n = attribute.AttributeName();
                // What marks each member in a declaration and an implementation alike.
                const std::pair<TAttributeMethod, QStringList> methods[] = {
                    {amReadMethod, {"Get" + n + ':', "Get" + n + '('}},
                    {amReadCountMethod, {"Get" + n + "Count:"}},
                    {amWriteMethod, {"Set" + n + '('}},
                    {amAddMethod, {"Add" + n + '('}},
                    {amClearMethod, {"Clear" + n + ';'}},
                    {amDeleteMethod, {"Delete" + n + '('}},
                    {amIndexOfMethod, {"IndexOf" + n + '('}},
                    {amInsertMethod, {"Insert" + n + '('}},
                    {amRemoveMethod, {"Remove" + n + '('}},
                };
                for (const auto& [method, marks] : methods) {
                    const QString declaration = attribute.GetMethod(method, false);
                    const QString body = attribute.GetMethod(method, true);
                    // Labels a failure with the name, the method's number and whether the unit is
                    // a master.
                    const std::string where =
                        n.toStdString() + ' ' + std::to_string(method) + ' ' + (master ? "master" : "");
                    // A method with no declaration must leave none of its marks anywhere in the
                    // unit.
                    if (declaration.isEmpty()) {
                        EXPECT_FALSE(std::any_of(marks.begin(), marks.end(), has)) << where;
                    } else {
                        // Declarations stand on their own lines, indented four spaces; bodies
                        // start at the margin.
                        EXPECT_TRUE(line(declaration, "    ")) << where;
                    }
                    if (!body.isEmpty()) {
                        EXPECT_TRUE(line(body, "")) << where;
                    }
                }
                // The attribute's own lines, the same in every class and unit, under "<kind> <i>".
                const std::tuple<const char*, QString, QString> lines[] = {
                    {"field", FieldDeclaration(attribute), "    _" + n + ": "},
                    {"property", PropertyDeclaration(attribute),
                     "property " + n + (attribute.isContainer() ? " [" : ":")},
                    {"count", CountPropertyDeclaration(attribute), "property " + n + "Count:"},
                    {"creation", CreationLine(attribute), "_" + n + " := TVtPerma"},
                    {"validation", ValidationLine(attribute), "_" + n + ".CheckValid("},
                };
                for (const auto& [kind, text, mark] : lines) {
                    // The key is the kind and the attribute's index, as "field 3".
                    const QString key = QStringLiteral("%1 %2").arg(QLatin1StringView(kind)).arg(i);
                    const auto expected = members.constFind(key);
                    // With no golden entry the text must be empty and its mark absent from the
                    // unit.
                    if (expected == members.constEnd()) {
                        EXPECT_TRUE(text.isEmpty()) << key.toStdString();
                        EXPECT_FALSE(has(mark)) << n.toStdString() << ' ' << mark.toStdString();
                    } else {
                        EXPECT_EQ(EncodeText(text, TEncoding::ANSI).toStdString(),
                                  EncodeText(*expected, TEncoding::ANSI).toStdString())
                            << key.toStdString();
                        // A golden text starting with a space already holds its indent; others are
                        // looked for four spaces in.
                        EXPECT_TRUE(line(*expected, expected->startsWith(u' ') ? "" : "    ")) << key.toStdString();
                    }
                }
                // The settings lines for position i stand together in the unit as one run of
                // lines.
                EXPECT_TRUE(line(SettingsLines(attribute, i).join(CRLF), "")) << n.toStdString();
                // Each metadata line follows a blank and ends the line or the comment.
                if (const QString metadata = MetadataLine(attribute, maker.ChildPrefix()); metadata.isEmpty()) {
                    // Neither the field form nor the {POMETADATA comment form of the attribute's
                    // clause may appear.
                    EXPECT_FALSE(has("\r\n    " + n + ": ") || has("{POMETADATA " + n + ": ")) << n.toStdString();
                } else {
                    EXPECT_TRUE(has(' ' + metadata + "\r\n") || has(' ' + metadata + " }")) << metadata.toStdString();
                }
            }
            // Each member from 0 to HasDescriptionLocalized, as declaration and as body, is
            // checked under its key, as "master TShelf 5 body".
            for (int member = 0; member <= int(TClassMember::HasDescriptionLocalized); ++member)
                for (const bool isBody : {false, true}) {
                    const QString key = QStringLiteral("%1 %2 %3 %4")
                                            .arg(master ? "master" : "plain", poClass.POClassName())
                                            .arg(member)
                                            .arg(isBody ? "body" : "declaration");
                    const QByteArray text =
                        EncodeText(ClassMemberText(poClass, TClassMember(member), isBody), TEncoding::ANSI);
                    const auto expected = members.constFind(key);
                    if (expected == members.constEnd()) {
                        // A member missing from the golden file must give no text.
                        EXPECT_TRUE(text.isEmpty()) << key.toStdString();
                        continue;
                    }
                    EXPECT_EQ(text.toStdString(), EncodeText(*expected, TEncoding::ANSI).toStdString())
                        << key.toStdString();
                    // Declarations are looked for four spaces in, bodies at the margin.
                    EXPECT_TRUE(line(*expected, isBody ? "" : "    ")) << key.toStdString();
                }
        }
    }
}

TEST(VtUnitMakerTest, DeclarationLinesOfNamesAroundSixteenBytes)
{
    // A class whose names are all under 16 bytes has them moved in one step each, another class
    // by their sizes: either way each declaration line is the text its member gives. The names
    // run from short to past 16 bytes, one with letters beyond ASCII and beyond the code page, one
    // long enough that the lines' room is more than the writer first makes.
    const QString names[] = {QStringLiteral("Fifteen_Letters"), QStringLiteral("Sixteen_Letters_"),
                             QStringLiteral("Seventeen_Letters"), QStringLiteral("Pre\u00E7o\u0142"),
                             QString(1000, u'N')};
    const QString references[] = {QStringLiteral("TItem"), QStringLiteral("TFifteenLetters"),
                                  QStringLiteral("TSixteen_Letters"), QStringLiteral("TSeventeenLetters"),
                                  QStringLiteral("TPre\u00E7o\u0142")};
    // Each of the five names is paired with each of the five reference classes, 25 units in all.
    for (const QString& name : names)
        for (const QString& reference : references) {
            TVtUnitMaker maker;
            maker.SetOutUnitName(QStringLiteral("Sizes"));
            TVtPOClass& poClass = *maker.Classes()->Add();
            poClass.SetPOClassName(QStringLiteral("TSizes"));
            poClass.SetBaseClass(QStringLiteral("TVtPermaObject"));
            // Three attributes: a short string, the container with the name under check, and a
            // reference to the same class.
            AddAttribute(poClass, QStringLiteral("Code"), atString);
            TVtPOAttribute* items = AddAttribute(poClass, name, atReferences);
            items->SetReferenceClass(reference);
            items->SetAttributeContainer(QStringLiteral("BOX"));
            AddAttribute(poClass, QStringLiteral("Lookup"), atReference)->SetReferenceClass(reference);
            TLineWriter writer;
            WriteModelUnit(writer, maker);
            const QByteArray unit = writer.Take();
            const std::string where = (name + u' ' + reference).toStdString();

            const TVtPOAttributes& list = *poClass.AttributeList();
            for (int i = 0; i < list.Count(); ++i) {
                const TVtPOAttribute& attribute = *list.Items(i);
                // The field, property and count property declarations, then each method
                // declaration whose kind lies from amReadMethod to amRemoveMethod by enum value.
                QStringList lines = {FieldDeclaration(attribute), PropertyDeclaration(attribute),
                                     CountPropertyDeclaration(attribute)};
                for (int method = amReadMethod; method <= amRemoveMethod; ++method)
                    lines << attribute.GetMethod(TAttributeMethod(method), false);
                // Kinds an attribute does not have give empty texts, which are dropped before
                // counting.
                lines.removeAll(QString());
                // At least four declarations must remain for each attribute.
                EXPECT_GE(lines.size(), 4) << where;
                for (const QString& line : lines)
                    EXPECT_TRUE(unit.contains(EncodeText("\r\n    " + line + "\r\n", TEncoding::ANSI)))
                        << where << ": " << line.toStdString();
            }
        }
}
