/*
 * Tests the persistent attribute kinds: conversions between typed accessors, error texts, defaults
 * from metadata, edit-mask display, change tracking and its report to the owning object,
 * validation, Assign and stream round trips. Attributes are built without an owner from the class
 * registered for each attribute type. They are written and read through the Set and Get helpers,
 * which map an Access value to one accessor pair, so one table covers every combination. Get turns
 * each reading into a string, so expected values and error class names share one column.
 */
#include "PermaAttributes.h"
#include "PermaStreams.h"
#include "Variants.h"

#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// Names one typed accessor pair of TPermaAttribute; Set and Get switch on it.
enum Access { Boolean, Curr, DateTime, xDate, xTime, Float, Integer, Object, String, Variant };

// Looks up the class registered for the type, creates an instance through its attribute class info
// with both arguments null, and hands it back as a TPermaAttribute.
std::unique_ptr<TPermaAttribute> MakeAttribute(TPermaAttributeType type)
{
    auto* info = dynamic_cast<const TPermaAttributeInfo*>(&PermaClassInfo(PermaAttributeClass(type)));
    std::unique_ptr<TPermaAbstractAttribute> made = info->Create(nullptr, nullptr);
    return std::unique_ptr<TPermaAttribute>(static_cast<TPermaAttribute*>(made.release()));
}

// Dates and times go in as doubles; the Object access ignores the input and always sets null.
void Set(TPermaAttribute* a, Access access, const QVariant& v)
{
    switch (access) {
    case Boolean: a->SetAsBoolean(v.toBool()); break;
    case Curr: a->SetAsCurrency(Currency::FromDouble(v.toDouble())); break;
    case DateTime: a->SetAsDateTime(v.toDouble()); break;
    case xDate: a->SetAsDate(v.toDouble()); break;
    case xTime: a->SetAsTime(v.toDouble()); break;
    case Float: a->SetAsFloat(v.toDouble()); break;
    case Integer: a->SetAsInteger(v.toInt()); break;
    case Object: a->SetAsObject(nullptr); break;
    case String: a->SetAsString(v.toString()); break;
    case Variant: a->SetAsVariant(v); break;
    }
}

// Booleans read as true/false and objects as object/nil. A variant reads as its text, a colon and
// its type name, for example 3:int.
QString Get(TPermaAttribute* a, Access access)
{
    switch (access) {
    case Boolean: return a->AsBoolean() ? "true" : "false";
    case Curr: return CurrToStr(a->AsCurrency());
    case DateTime: return QString::number(a->AsDateTime());
    case xDate: return QString::number(a->AsDate());
    case xTime: return QString::number(a->AsTime());
    case Float: return QString::number(a->AsFloat());
    case Integer: return QString::number(a->AsInteger());
    case Object: return a->AsObject() ? "object" : "nil";
    case String: return a->AsString();
    case Variant: return VarToStr(a->AsVariant()) + ":" + a->AsVariant().typeName();
    }
    // Reached only for a value outside the enum.
    return {};
}

struct ConversionCase {
    TPermaAttributeType type;
    Access setAccess;
    QVariant input;
    Access getAccess;
    QString expected;  // the value read back, or the class of the error the setter raises
};

// Registers the test model before each test, which the model classes used below need.
class PermaAttributeTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterPermaTestModel(); }
};

}  // namespace

// The conversions of the simple kinds under invariant settings; a failing conversion leaves the
// value and the changed flag as they were.
TEST_F(PermaAttributeTest, ConversionMatrix)
{
    // Invariant settings make the full stop the decimal separator for the string cases.
    TScopedFormatSettings invariant(InvariantFormatSettings());
    // Float to integer rounds half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. A boolean
    // stores any nonzero integer as true, reads back as 1, and gives the strings Vero or False.
    // The date string 2020-01-02 reads as day 43832. A variant that does not convert raises
    // EPermaError, while a bad string raises EPermaConversionError and an unsupported accessor
    // raises EPermaAccessError.
    const ConversionCase cases[] = {
        {atInteger, Float, 2.5, Integer, "2"},
        {atInteger, Float, 3.5, Integer, "4"},
        {atInteger, Float, -2.5, Integer, "-2"},
        {atInteger, Boolean, true, Integer, "1"},
        {atInteger, Integer, 7, Boolean, "true"},
        {atInteger, Integer, 7, Curr, "7"},
        {atInteger, Curr, 2.5, Integer, "2"},
        {atInteger, Integer, 42, String, "42"},
        {atInteger, String, "-12", Integer, "-12"},
        {atInteger, String, "abc", Integer, "EPermaConversionError"},
        {atInteger, Variant, "12", Integer, "12"},
        {atInteger, Variant, 4.5, Integer, "4"},
        {atInteger, Variant, "x", Integer, "EPermaError"},
        {atInteger, Integer, 3, Variant, "3:int"},
        {atInteger, Integer, 3, DateTime, "3"},
        {atInteger, xDate, 1, Integer, "EPermaAccessError"},
        {atInteger, Object, {}, Integer, "EPermaAccessError"},
        {atEnum, Integer, 2, Variant, "2:int"},
        {atFloat, Float, 0.5, Boolean, "false"},
        {atFloat, Float, 1.5, Boolean, "true"},
        {atFloat, Float, 2.5, Integer, "2"},
        {atFloat, Boolean, true, Float, "1"},
        {atFloat, Float, 1.25, String, "1.25"},
        {atFloat, Float, 0.1 + 0.2, String, "0.3"},
        {atFloat, String, "1.5e3", Float, "1500"},
        {atFloat, String, "1,5", Float, "EPermaConversionError"},
        {atFloat, Variant, "x", Float, "EPermaError"},
        {atFloat, xTime, 0.5, Float, "EPermaAccessError"},
        {atCurrency, Float, 1.23456, Curr, "1.2346"},
        {atCurrency, Boolean, true, String, "1"},
        {atCurrency, Integer, 3, Float, "3"},
        {atCurrency, String, "12.5", Integer, "12"},
        {atCurrency, String, "x", Curr, "EPermaConversionError"},
        {atCurrency, DateTime, 1.00001, String, "1"},
        {atCurrency, xDate, 1, Curr, "EPermaAccessError"},
        {atBoolean, Integer, 256, Integer, "1"},
        {atBoolean, Integer, 128, Boolean, "true"},
        {atBoolean, Integer, 0, String, "False"},
        {atBoolean, Float, 0.4, Boolean, "false"},
        {atBoolean, Boolean, true, Curr, "1"},
        {atBoolean, String, "vero", String, "Vero"},
        {atBoolean, String, "FALSE", Boolean, "false"},
        {atBoolean, String, "maybe", Boolean, "EPermaConversionError"},
        {atBoolean, Variant, "True", Boolean, "true"},
        {atBoolean, DateTime, 1, Boolean, "EPermaAccessError"},
        {atString, Boolean, true, String, "Vero"},
        {atString, String, "False", Boolean, "false"},
        {atString, String, "x", Boolean, "EPermaConversionError"},
        {atString, Integer, 42, String, "42"},
        {atString, String, "x", Integer, "EPermaConversionError"},
        {atString, Float, 2.5, String, "2.5"},
        {atString, String, "2.5", Curr, "2.5"},
        {atString, String, "2020-01-02", DateTime, "43832"},
        {atString, Variant, 12, String, "12"},
        {atString, xTime, 0.5, String, "EPermaAccessError"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 set %2 %3 get %4")
                         .arg(c.type)
                         .arg(c.setAccess)
                         .arg(c.input.toString())
                         .arg(c.getAccess)
                         .toStdString());
        // A fresh attribute per case, so no value carries over from the one before.
        std::unique_ptr<TPermaAttribute> a = MakeAttribute(c.type);
        // Expected texts that start with EPerma are error class names, not values.
        const bool isError = c.expected.startsWith(QLatin1String("EPerma"));
        if (!isError) {
            Set(a.get(), c.setAccess, c.input);
            EXPECT_EQ(Get(a.get(), c.getAccess), c.expected);
            continue;
        }
        // Give the attribute a known value and clear its changed flag, so the checks below can
        // tell whether the failing call altered either one.
        if (c.type == atString)
            a->SetAsString(QStringLiteral("7"));
        else
            a->SetAsInteger(1);
        a->Unchanged();
        QString before = a->AsString();
        QString raised;
        try {
            Set(a.get(), c.setAccess, c.input);
            // If the setter succeeds, the error must come from the getter, so the baseline is
            // taken again and only the getter is held to leaving the value alone.
            a->Unchanged();
            before = a->AsString();
            Get(a.get(), c.getAccess);
        } catch (const Exception& e) {
            // The raised error is compared by the class name it reports.
            raised = QString::fromLatin1(e.ClassName());
        }
        EXPECT_EQ(raised, c.expected);
        EXPECT_EQ(a->AsString(), before);
        EXPECT_FALSE(a->IsChanged());
    }
}

// Messages name the attribute class and the metadata name. A conversion failure keeps the
// underlying EConvertError as OriginalException.
TEST_F(PermaAttributeTest, ErrorTextsNameTheAttributeAndKeepTheCause)
{
    TPermaClassMetadata* person = GetModelClassMetadata("TTestPerson");
    TPermaInteger age;
    age.SetMetadata(person->AttributeMetadatas()->Find("Age"));
    EXPECT_EQ(ErrorOf([&] { age.AsDate(); }),
              "EPermaAccessError: Non è possibile accedere all'attributo TPermaInteger('Age') come "
              "tipo: Date");
    try {
        age.SetAsString("abc");
        FAIL();
    } catch (const EPermaConversionError& e) {
        EXPECT_TRUE(e.Message().startsWith("Errore nel convertire il valore per l'attributo TPermaInteger('Age'): \""));
        ASSERT_NE(e.OriginalException(), nullptr);
        EXPECT_STREQ(e.OriginalException()->ClassName(), "EConvertError");
    }
    try {
        age.SetAsVariant("x");
        FAIL();
    } catch (const EPermaError& e) {
        EXPECT_EQ(e.Message(), "Valore non valido \"x\" per l'attributo TPermaInteger('Age')");
        EXPECT_NE(e.OriginalException(), nullptr);
    }
    // Without metadata the name in messages is empty. Assigning the metadata of another kind (Age
    // is an integer) raises an error and leaves Metadata null.
    TPermaString name;
    EXPECT_EQ(ErrorOf([&] { name.CheckHasMetadata(); }),
              "EPermaError: Metadata non assegnato per l'attributo TPermaString('')");
    EXPECT_EQ(ErrorOf([&] { name.SetMetadata(person->AttributeMetadatas()->Find("Age")); }),
              "EPermaError: Disallineamento dei metadata per l'attributo TPermaString('')");
    EXPECT_EQ(name.Metadata(), nullptr);
    // Enum metadata gives the attribute its name, and the attribute type stays atEnum.
    TPermaEnum kind;
    kind.SetMetadata(person->AttributeMetadatas()->Find("Kind"));
    EXPECT_EQ(kind.Name(), "Kind");
    EXPECT_EQ(kind.AttributeType(), atEnum);
}

// Defaults are read with a full stop whatever the locale (a comma is taken too), and
// IsDefault compares the value with the default.
TEST_F(PermaAttributeTest, InitialValuesDefaultsAndResets)
{
    // Italian settings use a comma as decimal separator, so AsString shows 1,5 for the default
    // read from "1.5".
    TScopedFormatSettings italian(test::ItalianFormatSettings());
    TPermaClassMetadata cls;
    TPermaAttributeMetadata* weight = AddTestAttribute(&cls, "Weight", atFloat, "1.5");
    TPermaAttributeMetadata* price = AddTestAttribute(&cls, "Price", atCurrency, "2,25");
    TPermaAttributeMetadata* count = AddTestAttribute(&cls, "Count", atInteger, "12");
    TPermaAttributeMetadata* flag = AddTestAttribute(&cls, "Flag", atBoolean, "true");
    TPermaAttributeMetadata* text = AddTestAttribute(&cls, "Text", atString, "abc");
    TPermaAttributeMetadata* plain = AddTestAttribute(&cls, "Plain", atFloat);
    TPermaAttributeMetadata* bad = AddTestAttribute(&cls, "Bad", atInteger, "x");

    TPermaFloat w;
    w.SetMetadata(weight);
    EXPECT_EQ(w.Value(), 1.5);
    EXPECT_EQ(w.AsString(), "1,5");
    EXPECT_TRUE(w.IsDefault());
    EXPECT_FALSE(w.IsChanged());
    TPermaCurrency p;
    p.SetMetadata(price);
    // "2,25" is read as 2.25, which at four decimals is the scaled value 22500.
    EXPECT_EQ(p.Value(), Currency::FromScaled(22500));
    EXPECT_TRUE(p.IsDefault());
    TPermaInteger c;
    c.SetMetadata(count);
    EXPECT_EQ(c.Value(), 12);
    c.SetValue(0);
    EXPECT_FALSE(c.IsDefault());
    // Reset restores the default and counts as a change.
    c.Reset();
    EXPECT_EQ(c.Value(), 12);
    EXPECT_TRUE(c.IsChanged());

    TPermaBoolean b;
    EXPECT_FALSE(b.IsDefault());  // never default without metadata
    b.SetMetadata(flag);
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(b.IsDefault());
    b.SetValue(false);
    EXPECT_FALSE(b.IsDefault());

    TPermaString s;
    // A string with no metadata counts as default, unlike the boolean above.
    EXPECT_TRUE(s.IsDefault());
    s.SetMetadata(text);
    EXPECT_EQ(s.Value(), "abc");
    EXPECT_FALSE(s.IsNull());
    // An empty string counts as null only once UseNull is set.
    text->SetUseNull(true);
    s.SetValue("");
    EXPECT_TRUE(s.IsNull());

    // The value is set before the metadata, to show SetMetadata keeps an existing value when the
    // default is empty.
    TPermaFloat keep;
    keep.SetValue(4);
    keep.Unchanged();
    keep.SetMetadata(plain);
    EXPECT_EQ(keep.Value(), 4);
    keep.Reset();  // an empty default keeps the value and still marks the attribute
    EXPECT_EQ(keep.Value(), 4);
    EXPECT_TRUE(keep.IsChanged());

    TPermaInteger broken;
    // A default that does not convert raises an error at SetMetadata; only the class name before
    // the colon is compared.
    EXPECT_EQ(ErrorOf([&] { broken.SetMetadata(bad); }).section(':', 0, 0), "EPermaConversionError");
}

// DisplayText formats through the metadata's edit mask. For ">LL-000", "ab12" is upper-cased, gets
// the literal dash, and the missing third digit shows as _, giving AB-12_. "#,##0.00" groups
// thousands and shows two decimals, and no mask gives the plain text.
TEST_F(PermaAttributeTest, DisplayTextThroughTheEditMask)
{
    TScopedFormatSettings invariant(InvariantFormatSettings());
    TPermaClassMetadata cls;
    TPermaAttributeMetadata* code = AddTestAttribute(&cls, "Code", atString);
    code->SetEditMask(">LL-000;0;_");
    TPermaAttributeMetadata* amount = AddTestAttribute(&cls, "Amount", atCurrency);
    amount->SetEditMask("#,##0.00");
    TPermaAttributeMetadata* number = AddTestAttribute(&cls, "Number", atInteger);

    TPermaString s;
    s.SetMetadata(code);
    s.SetValue("ab12");
    EXPECT_EQ(s.DisplayText(), "AB-12_");
    TPermaCurrency c;
    c.SetMetadata(amount);
    c.SetAsFloat(1234.5);
    EXPECT_EQ(c.DisplayText(), "1,234.50");
    TPermaInteger n;
    n.SetMetadata(number);
    n.SetValue(5);
    EXPECT_EQ(n.DisplayText(), "5");
}

// Each real change sets the attribute's and the object's changed flags and calls
// OnAttributeChanged. Setting an equal value is no change, and a change made while changes are
// disabled stores the value silently.
TEST_F(PermaAttributeTest, ChangesReachTheOwnerUnlessItsChangesAreDisabled)
{
    TPermaTestConnector connector;
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    QStringList heard;
    person->OnAttributeChanged = [&](TPermaObject*, TPermaAttribute* a) { heard << a->Name(); };

    person->Age_->SetValue(3);
    EXPECT_TRUE(person->Age_->IsChanged());
    EXPECT_TRUE(person->IsChanged());
    person->Unchanged();
    EXPECT_FALSE(person->Age_->IsChanged());
    person->Age_->SetValue(3);  // the same value again
    EXPECT_FALSE(person->Age_->IsChanged());

    person->DisableChanges();
    person->Name_->SetValue("Ann");
    person->EnableChanges();
    EXPECT_EQ(person->Name_->Value(), "Ann");
    EXPECT_FALSE(person->Name_->IsChanged());
    EXPECT_FALSE(person->IsChanged());
    EXPECT_EQ(heard, QStringList({"Age"}));
}

// A value with characters outside the valid set, A..Z here, raises EPermaValidationError and
// leaves the value and the changed flag as they were.
TEST_F(PermaAttributeTest, StringValuesAreValidated)
{
    TPermaClassMetadata cls;
    TPermaAttributeMetadata* code = AddTestAttribute(&cls, "Code", atString);
    code->SetValidCharsString("A..Z");
    TPermaString s;
    s.SetMetadata(code);
    s.SetValue("ABC");
    s.Unchanged();
    EXPECT_THROW(s.SetValue("abc"), EPermaValidationError);
    EXPECT_EQ(s.Value(), "ABC");
    EXPECT_FALSE(s.IsChanged());
}

// Assign copies from an attribute of the same class or a subclass and marks a change. It ignores
// other attribute kinds and raises EConvertError for a TPermaObjectState.
TEST_F(PermaAttributeTest, AssignCopiesOnlyFromTheSameKind)
{
    TPermaInteger a;
    TPermaEnum e;
    e.SetValue(4);
    a.Assign(&e);  // a descendant
    EXPECT_EQ(a.Value(), 4);
    EXPECT_TRUE(a.IsChanged());
    TPermaString s;
    s.SetValue("9");
    a.Assign(&s);  // another kind: ignored
    EXPECT_EQ(a.Value(), 4);
    TPermaObjectState notStreamable;
    EXPECT_THROW(a.Assign(&notStreamable), EConvertError);
}

// Each kind streams its name and value and reads them back; a name longer than 255 bytes is cut
// on a character boundary.
TEST_F(PermaAttributeTest, StreamFormRoundTrips)
{
    TPermaClassMetadata cls;
    // 254 ASCII characters plus é make 256 bytes in UTF-8. A cut at 255 would split é, so it is
    // dropped and 254 n's are read back.
    const QString longName = QString(254, QLatin1Char('n')) + QStringLiteral("é");
    const std::pair<TPermaAttributeType, QVariant> values[] = {{atInteger, -70000}, {atEnum, 3},
                                                               {atFloat, 2.75},     {atCurrency, 12.3456},
                                                               {atBoolean, true},   {atString, "Città"}};
    for (const auto& [type, value] : values) {
        // Only the string case uses the long name; the others are named A.
        TPermaAttributeMetadata* metadata = AddTestAttribute(&cls, type == atString ? longName : "A", type);
        std::unique_ptr<TPermaAttribute> source = MakeAttribute(type);
        source->SetMetadata(metadata);
        source->SetAsVariant(value);
        TMemoryStream stream;
        {
            TPermaWriter writer(&stream);
            source->WriteContent(&writer);
        }
        stream.SetPosition(0);
        std::unique_ptr<TPermaAttribute> target = MakeAttribute(type);
        {
            TPermaReader reader(&stream);
            // For the string case the name is read first to check the cut, then the reader returns
            // to the start for ReadContent.
            if (type == atString) {
                EXPECT_EQ(reader.ReadStr(), QString(254, QLatin1Char('n')));
                reader.SetPosition(0);
            }
            target->ReadContent(&reader);
        }
        EXPECT_EQ(target->AsString(), source->AsString());
        // Reading content counts as a change on the target.
        EXPECT_TRUE(target->IsChanged());
    }
}
