/*
 * Checks how field definitions are built from a class's metadata. The tests cover which properties
 * become fields of which type and size, and how options, a break callback and an inclusion
 * callback decide how object properties expand into dotted paths. They also cover how Unicode
 * widens text fields, how a valid-characters text is read into a character set, and how a field
 * takes its mask, width and label from the metadata along its path. The fixture's Build writes
 * each definition as "Name:type:size", with ":ro" for read-only ones. Def writes expected entries
 * in the same form, so fields are compared as plain strings.
 */
#include "PermaFieldDefs.h"

#include "ExposerTestModel.h"
#include "PermaModel.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

class PermaFieldDefsTest : public ::testing::Test {
protected:
    // The test model is registered before each test so the builder and the metadata lookups find
    // its classes.
    void SetUp() override { RegisterExposerTestModel(); }
    // "Name:type:size" of every definition, "ro" after a read-only one.
    QStringList Build(TPermaExposerFieldOptions options, std::function<bool(const QString&)> breakAt = {},
                      std::function<bool(const QString&, bool)> include = {})
    {
        // Cleared first because one test calls Build several times on the same defs.
        defs.Clear();
        TPermaFieldDefBuilder builder(&defs);
        builder.Options = options;
        // Returning true for a name, as for "Owner" further on, leaves that property and
        // everything below it out.
        builder.AddClassFieldDef = std::move(breakAt);
        builder.IncludeField = std::move(include);
        builder.Build(&TExpoThing::staticMetaObject);
        QStringList texts;
        for (int i = 0; i < defs.Count(); ++i) {
            const TFieldDef* def = defs[i];
            QString text = def->Name + QLatin1Char(':') + QString::number(def->DataType);
            // Size is written only when it is not zero, so Code gives "Code:<type>:10" and
            // Quantity gives "Quantity:<type>". Def drops a zero size the same way, so the two
            // forms match.
            if (def->Size)
                text += QLatin1Char(':') + QString::number(def->Size);
            if (def->Attributes.testFlag(faReadonly))
                text += QStringLiteral(":ro");
            texts << text;
        }
        return texts;
    }
    static bool HasField(const QStringList& fields, const QString& name)
    {
        // Only the part before the first colon is compared, so a field is found whatever its type
        // or size.
        return std::any_of(fields.begin(), fields.end(),
                           [&](const QString& field) { return field.section(QLatin1Char(':'), 0, 0) == name; });
    }
    static QString Def(const char* name, TFieldType type, int size = 0)
    {
        return QString::fromLatin1(name) + QLatin1Char(':') + QString::number(type) +
               (size ? QLatin1Char(':') + QString::number(size) : QString());
    }
    TFieldDefs defs{nullptr};
};

TEST_F(PermaFieldDefsTest, PropertiesBecomeFieldsOfTheirTypesSortedByName)
{
    // Under foThorough alone an object property is expanded into its dotted fields but is not a
    // field itself: Owner.Code is present and Owner is absent.
    const QStringList fields = Build(foThorough);
    // The kinds, the metadata's size or 255, the computed property read-only.
    for (const QString& expected :
         {Def("Active", ftBoolean), Def("At", ftTime), Def("Born", ftDate), Def("Code", ftString, 10),
          Def("Colours", ftString, 255), Def("Items", ftDataSet), Def("Kind", ftInteger), Def("Links", ftDataSet),
          Def("Note", ftString, 255), Def("Price", ftBCD, 4), Def("Quantity", ftInteger), Def("Stamp", ftDateTime),
          Def("Total", ftFloat) + QStringLiteral(":ro"), Def("Weight", ftFloat), Def("Owner.Code", ftString, 10),
          Def("Owner.Items", ftDataSet)})
        EXPECT_TRUE(fields.contains(expected)) << expected.toStdString();
    // The owner of the owner is the same class property further down the chain.
    for (const char* absent : {"Self", "Owner", "Owner.Owner", "Owner.Owner.Code"})
        EXPECT_FALSE(HasField(fields, QString::fromLatin1(absent))) << absent;
    // Each entry is cut down to its name. The order must then equal a case-insensitive sort of
    // those names, with dotted paths falling among the plain ones.
    QStringList names = fields;
    for (QString& name : names)
        name = name.section(QLatin1Char(':'), 0, 0);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    // Price is BCD with size 4 and precision 18.
    EXPECT_EQ(defs.Find(QStringLiteral("Price"))->Precision, 18);
}

TEST_F(PermaFieldDefsTest, OptionsEventsAndTheGuardDecideWhatIsExpanded)
{
    // Adding foObjects makes the object properties Self and Owner fields of type largeint. The
    // expansion still stops before Owner.Owner.
    const QStringList objects = Build(foObjects | foThorough);
    EXPECT_TRUE(objects.contains(Def("Self", ftLargeint)));
    EXPECT_TRUE(objects.contains(Def("Owner", ftLargeint)));
    EXPECT_TRUE(objects.contains(Def("Owner.Code", ftString, 10)));
    EXPECT_FALSE(objects.contains(Def("Owner.Owner", ftLargeint)));

    // With no options, no field name contains "Owner".
    const QStringList flat = Build({});
    EXPECT_FALSE(flat.filter(QStringLiteral("Owner")).size());

    // The break callback, true only for "Owner", removes Owner and every path below it. Plain
    // properties such as Code remain.
    const QStringList broken = Build(foObjects | foThorough, [](const QString& name) { return name == "Owner"; });
    EXPECT_FALSE(broken.filter(QStringLiteral("Owner")).size());
    EXPECT_TRUE(broken.contains(Def("Code", ftString, 10)));

    // An inclusion check that admits the second expansion goes on, as deep as the cap lets it.
    const QStringList deep = Build(foThorough, {}, [](const QString&, bool) { return true; });
    EXPECT_TRUE(deep.contains(Def("Owner.Owner.Code", ftString, 10)));
    // atCap is "Owner." repeated MaxFieldPathDepth times and then "Code". It is built, but one
    // more "Owner." is not, so the cap bounds the expansion even when every inclusion is admitted.
    const QString atCap = QStringLiteral("Owner.").repeated(MaxFieldPathDepth) + QStringLiteral("Code");
    EXPECT_TRUE(HasField(deep, atCap));
    EXPECT_FALSE(HasField(deep, QStringLiteral("Owner.") + atCap));
}

// Under Unicode every text field is wide: strings, sets and plain enumerations alike.
TEST_F(PermaFieldDefsTest, UnicodeMakesEveryTextFieldWide)
{
    // A fresh builder with default options, where only UseUnicode is turned on.
    TPermaFieldDefBuilder builder(&defs);
    builder.UseUnicode = true;
    builder.Build(&TExpoThing::staticMetaObject);
    EXPECT_EQ(defs.Find(QStringLiteral("Code"))->DataType, ftWideString);
    EXPECT_EQ(defs.Find(QStringLiteral("Colours"))->DataType, ftWideString);
    EXPECT_EQ(defs.Find(QStringLiteral("Kind"))->DataType, ftInteger);  // an enumeration attribute
    // An enumeration of a class without attributes.
    defs.Clear();
    builder.Build(&TPermaAttributeMetadata::staticMetaObject);
    EXPECT_EQ(defs.Find(QStringLiteral("StorageKind"))->DataType, ftWideString);
}

TEST_F(PermaFieldDefsTest, ValidCharactersReadRangesBetweenTwoPoints)
{
    // Each case gives characters that must be in the set and characters that must not.
    const struct {
        const char* text;
        QString admitted;
        QString refused;
    } cases[] = {
        {"0..9", QStringLiteral("0123456789"), QStringLiteral("a.")},
        {"AZ", QStringLiteral("AZ"), QStringLiteral("BY")},
        {"a..z", QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("A")},
        {"..a", QStringLiteral(".a"), QStringLiteral("b")},
    };
    // Two dots between characters make an inclusive range, as in "0..9", which admits neither '.'
    // nor 'a'. Without dots, "AZ" admits only A and Z. In "..a" the dots stand for themselves, so
    // '.' and 'a' are admitted and 'b' is not.
    for (const auto& c : cases) {
        const TFieldChars chars = ValidCharsFromString(QString::fromLatin1(c.text));
        for (QChar ch : c.admitted)
            EXPECT_TRUE(chars.test(ch.unicode())) << c.text << " " << ch.toLatin1();
        for (QChar ch : c.refused)
            EXPECT_FALSE(chars.test(ch.unicode())) << c.text << " " << ch.toLatin1();
    }
    // "0..9" gives exactly ten members, so the dots add nothing to the set.
    EXPECT_EQ(ValidCharsFromString(QStringLiteral("0..9")).count(), 10u);
}

TEST_F(PermaFieldDefsTest, FieldsAreSetUpFromTheMetadataOfTheirPath)
{
    TDefaultTestConnector connector;
    TPermaHolder<TExpoThing> thing = NewPermaObject<TExpoThing>(connector.Get());
    TPermaHolder<TExpoThing> owner = NewPermaObject<TExpoThing>(connector.Get());
    // With an owner set, "Owner.Code" has an object along its path.
    thing->SetOwner(owner.Get());
    TStringField code, ownerCode, note;
    code.SetFieldName(QStringLiteral("Code"));
    ownerCode.SetFieldName(QStringLiteral("Owner.Code"));
    note.SetFieldName(QStringLiteral("Note"));
    for (TStringField* field : {&code, &ownerCode, &note}) {
        // Both the object-based and the class-based setup run for each field.
        SetupFieldFromMetadata(thing.Get(), field);
        InitFieldFromMetadata(&TExpoThing::staticMetaObject, field);
    }
    // Code and Owner.Code end up identical, because Owner.Code resolves to the same Code attribute
    // one step down the path.
    for (TStringField* field : {&code, &ownerCode}) {
        EXPECT_EQ(field->EditMask(), QStringLiteral(">LL"));
        EXPECT_EQ(field->ValidChars().count(), 26u);
        EXPECT_EQ(field->DisplayWidth(), 8);
        EXPECT_EQ(field->DisplayLabel(), QStringLiteral("Codice"));
    }
    // Note has its own width of 12 and no mask.
    EXPECT_EQ(note.DisplayWidth(), 12);
    EXPECT_EQ(note.EditMask(), QString());
    // A path through a non-object property (Note) or through an unknown name finds no metadata and
    // gives null.
    EXPECT_EQ(FindAttributeMetadataByPath(&TExpoThing::staticMetaObject, QStringLiteral("Note.Code")), nullptr);
    EXPECT_EQ(FindAttributeMetadataByPath(&TExpoThing::staticMetaObject, QStringLiteral("Nowhere.Code")), nullptr);
}

}  // namespace
}  // namespace corvix
