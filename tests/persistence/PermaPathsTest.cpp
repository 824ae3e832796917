/*
 * Checks the property-path helpers and TPermaProperties against two small reflected classes.
 * TPathSample publishes one property of each kind the helpers treat differently: an enum, a flag
 * set, a class pointer, a currency, a date-tagged double, a byte string and a raw pointer.
 * TPathPart links to itself through Next, so dotted paths can cross several objects. The tests
 * resolve paths against class metadata, read and write values through live instances, and list and
 * render published properties. They also split delimited text and compare variants and objects by
 * path under the case and prefix options.
 */
#include "PermaUtils.h"

#include "Currency.h"
#include "Exceptions.h"
#include "Formats.h"
#include "Variants.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Node whose Next pointer is class-typed, so a path like Part.Next.Next.Title resolves from the
// declared classes even when a pointer on the way is null.
class TPathPart : public TObject {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(QString Title MEMBER title)
    Q_PROPERTY(TPathPart* Next MEMBER next)
public:
    QString title;
    TPathPart* next = nullptr;
};

// The type:Born class info tags the plain double Born as a TDateTime. That is why Born reads back
// as varDate and renders as a date, while the untagged Ratio stays varDouble.
class TPathSample : public TObject {
    Q_GADGET
    CORVIX_CLASS
    Q_CLASSINFO("type:Born", "TDateTime")
    Q_PROPERTY(QString Name MEMBER name)
    Q_PROPERTY(int Size MEMBER size)
    Q_PROPERTY(TColor Color MEMBER color)
    Q_PROPERTY(TStyles Styles READ Styles WRITE SetStyles)
    Q_PROPERTY(TPathPart* Part MEMBER part)
    Q_PROPERTY(Currency Price MEMBER price)
    Q_PROPERTY(double Born MEMBER born)
    Q_PROPERTY(double Ratio MEMBER ratio)
    Q_PROPERTY(QByteArray Code MEMBER code)
    Q_PROPERTY(bool Active MEMBER active)
    Q_PROPERTY(void* Handle MEMBER handle)
public:
    // Q_ENUM registers the enumerator names, so Color reads and writes as text such as clBlue, and
    // EnumNamesToList can strip the two-letter prefix.
    enum TColor { clRed, clGreen, clBlue };
    Q_ENUM(TColor)
    enum TStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
    // Power-of-two flags registered with Q_FLAG: the property lists as tkSet, and
    // fsBold|fsUnderline (1|4 = 5) reads back as "fsBold,fsUnderline".
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)

    TStyles Styles() const { return styles; }
    // Styles goes through this getter/setter pair rather than MEMBER, and the path helpers read
    // and write it just like the member-backed properties.
    void SetStyles(TStyles value) { styles = value; }

    QString name;
    int size = 0;
    // Starts at clGreen, not the first value, so the write test can see an empty string reset
    // Color to clRed.
    TColor color = clGreen;
    TStyles styles;
    TPathPart* part = nullptr;
    Currency price;
    double born = 0;
    double ratio = 0;
    QByteArray code;
    bool active = false;
    // Published, but TPermaProperties leaves this raw pointer out, so the list holds ten of the
    // eleven published names.
    void* handle = nullptr;
};

}  // namespace

// Segments are matched without regard to case, and every segment before the last must be
// class-typed. A missing name, a non-class segment, an empty path or a null class all give
// nullptr. With an instance pointer, each step also follows the live pointer.
TEST(PermaPathTest, ResolvePathPropertyFollowsClassTypedProperties)
{
    const TClass cls = &TPathSample::staticMetaObject;
    EXPECT_EQ(ResolvePathProperty(cls, "Size")->Name, "Size");
    EXPECT_EQ(ResolvePathProperty(cls, "part.next.TITLE")->Name, "Title");
    EXPECT_EQ(ResolvePathProperty(cls, "Part.Missing"), nullptr);
    EXPECT_EQ(ResolvePathProperty(cls, "Size.Title"), nullptr);  // not class-typed
    EXPECT_EQ(ResolvePathProperty(cls, ""), nullptr);
    EXPECT_EQ(ResolvePathProperty(nullptr, "Size"), nullptr);

    TPathPart second;
    TPathPart first;
    first.next = &second;
    TPathSample sample;
    sample.part = &first;
    TObject* instance = &sample;
    // Part and then Next move instance from sample to first to second, so it ends at the object
    // that owns Title.
    EXPECT_EQ(ResolvePathProperty(cls, "Part.Next.Title", &instance)->Name, "Title");
    EXPECT_EQ(instance, &second);
    instance = &sample;
    // second.next is null, so instance becomes nullptr while the property is still returned.
    EXPECT_NE(ResolvePathProperty(cls, "Part.Next.Next.Title", &instance), nullptr);
    EXPECT_EQ(instance, nullptr);  // the lookup goes on by the declared classes
}

// Names come back in index order, so indexOf on the collected list gives the index that GetTypes
// and GetPropInfos expect.
TEST(PermaPropertiesTest, ListsPublishedPropertiesByName)
{
    TPathSample sample;
    TPermaProperties props(&sample);
    QStringList names;
    for (int i = 0; i < props.Count(); ++i)
        names << props.GetNames(i);
    // Pointers are left out; the rest sorted by name without regard to case.
    EXPECT_EQ(names,
              (QStringList{"Active", "Born", "Code", "Color", "Name", "Part", "Price", "Ratio", "Size", "Styles"}));
    EXPECT_EQ(props.GetTypes(names.indexOf("Styles")), tkSet);
    // GetPropInfos exposes the property record; for a class pointer its Kind is tkClass, and
    // GetPropInfoName reads its name back.
    EXPECT_EQ(props.GetPropInfos(names.indexOf("Part"))->Kind, tkClass);
    EXPECT_EQ(GetPropInfoName(props.GetPropInfos(names.indexOf("Part"))), "Part");

    // Returns the exception text for an index, or an empty string when GetNames does not throw, so
    // range errors can be compared as text.
    const auto message = [&](int index) {
        try {
            props.GetNames(index);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    // Valid indexes run from 0 to Count()-1; both -1 and Count() raise the same range error.
    EXPECT_EQ(message(-1), "TPermaProperties: Index out of range");
    EXPECT_EQ(message(props.Count()), "TPermaProperties: Index out of range");

    // A null class gives an empty list even with an instance given. A class with a null instance
    // still lists its properties, here Title and Next.
    EXPECT_EQ(TPermaProperties(nullptr).Count(), 0);
    EXPECT_EQ(TPermaProperties(nullptr, &sample).Count(), 0);
    EXPECT_EQ(TPermaProperties(&TPathPart::staticMetaObject, nullptr).Count(), 2);
}

TEST(PermaPropertiesTest, ValuesAndTexts)
{
    TPathPart part;
    TPathSample sample;
    sample.name = "Ann";
    sample.code = "AB";
    sample.size = 7;
    sample.color = TPathSample::clBlue;
    sample.price = Currency::FromScaled(12500);
    sample.ratio = 0.5;
    sample.born = EncodeDate(2022, 10, 4) + EncodeTime(15, 30, 0, 0);
    sample.active = true;
    sample.part = &part;
    TPermaProperties props(&sample);
    // Linear search for a property index by exact name, returning -1 when the name is absent.
    const auto at = [&](const char* name) {
        for (int i = 0; i < props.Count(); ++i)
            if (props.GetNames(i) == QLatin1String(name))
                return i;
        return -1;
    };

    // GetValues keeps the variant kind. Currency stays varCurrency, the tagged Born becomes
    // varDate and Ratio stays varDouble, while enums come back as their name and class pointers as
    // object variants.
    EXPECT_EQ(VarType(props.GetValues(at("Price"))), varCurrency);
    EXPECT_EQ(VarType(props.GetValues(at("Born"))), varDate);
    EXPECT_EQ(VarType(props.GetValues(at("Ratio"))), varDouble);
    EXPECT_EQ(props.GetValues(at("Color")), QVariant("clBlue"));
    EXPECT_EQ(VariantToObject(props.GetValues(at("Part"))), &part);

    EXPECT_EQ(props.GetTexts(at("Name")), "Ann");   // the usual string kind, bare
    EXPECT_EQ(props.GetTexts(at("Code")), "'AB'");  // single-byte strings between apostrophes
    EXPECT_EQ(props.GetTexts(at("Size")), "7");
    // Booleans render with a capital letter. Currency and date text are checked against CurrToStr
    // and DateTimeToStr of the same value, so no format is fixed here.
    EXPECT_EQ(props.GetTexts(at("Active")), "True");
    EXPECT_EQ(props.GetTexts(at("Price")), CurrToStr(sample.price));
    EXPECT_EQ(props.GetTexts(at("Born")), DateTimeToStr(sample.born));
    // A zero date renders as empty text, and a value with only a time part renders through
    // TimeToStr instead of DateTimeToStr.
    sample.born = 0;
    EXPECT_EQ(props.GetTexts(at("Born")), "");
    sample.born = EncodeTime(15, 30, 0, 0);
    EXPECT_EQ(props.GetTexts(at("Born")), TimeToStr(sample.born));

    // A class-only list can name properties but holds no values: GetValues returns an invalid
    // variant while GetTexts throws.
    TPermaProperties classOnly(&TPathSample::staticMetaObject, nullptr);
    EXPECT_FALSE(classOnly.GetValues(0).isValid());
    try {
        classOnly.GetTexts(0);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TPermaProperties: Instance unassigned");
    }
}

TEST(PermaListsTest, EnumNamesAndDelimitedText)
{
    TStringList list;
    list.Add("stale");
    // The target list is cleared first, so "stale" is gone. Then the given count of leading
    // characters, here 2, is cut from each enumerator name.
    EnumNamesToList(QMetaEnum::fromType<TPathSample::TColor>(), &list, 2);
    EXPECT_EQ(list.ToStringList(), (QStringList{"Red", "Green", "Blue"}));

    TStringList items;
    items.Add("kept");
    // Appends without clearing and trims each item. An empty inner item is kept as "", but the
    // empty piece after the trailing comma is dropped.
    DelimitedTextToList(" a , ,b,", &items, MakeCharSet(","));
    EXPECT_EQ(items.ToStringList(), (QStringList{"kept", "a", "", "b"}));
    // Empty text appends nothing, and every character of the set acts as a separator, so both ';'
    // and ' ' split "x;y z".
    DelimitedTextToList("", &items, MakeCharSet(","));
    DelimitedTextToList("x;y z", &items, MakeCharSet("; "));
    EXPECT_EQ(items.ToStringList(), (QStringList{"kept", "a", "", "b", "x", "y", "z"}));
}

TEST(PermaPathTest, ReadPathValue)
{
    TPathPart part;
    part.title = "Head";
    TPathSample sample;
    sample.size = 4;
    sample.color = TPathSample::clBlue;
    sample.styles = TPathSample::TStyles(TPathSample::fsBold) | TPathSample::fsUnderline;
    sample.part = &part;
    QVariant value;

    // The pseudo-path self yields the object itself as an object variant rather than a property
    // value.
    ReadPathValue(&sample, "self", value);
    EXPECT_EQ(VariantToObject(value), &sample);
    ReadPathValue(&sample, "Size", value);
    EXPECT_EQ(value, QVariant(4));
    ReadPathValue(&sample, "Color", value);
    EXPECT_EQ(value, QVariant("clBlue"));
    // A flag set reads back as its member names joined by commas, without brackets.
    ReadPathValue(&sample, "Styles", value);
    EXPECT_EQ(value, QVariant("fsBold,fsUnderline"));
    ReadPathValue(&sample, "Part.Title", value);
    EXPECT_EQ(value, QVariant("Head"));

    ReadPathValue(&sample, "Part.Next.Title", value);  // nil on the way: unassigned
    EXPECT_FALSE(value.isValid());
    ReadPathValue(&sample, "Sise", value);  // misspelt: null
    EXPECT_TRUE(value.isValid() && value.isNull());
    // A null root object gives an invalid variant, the same result as a nil object on the way, not
    // the null variant of an unknown path.
    ReadPathValue(nullptr, "Size", value);
    EXPECT_FALSE(value.isValid());
}

TEST(PermaPathTest, WritePathValue)
{
    TPathPart part;
    TPathPart other;
    TPathSample sample;
    sample.part = &part;
    sample.styles = TPathSample::fsItalic;

    WritePathValue(&sample, "Part.Title", "Written");
    EXPECT_EQ(part.title, "Written");
    WritePathValue(&sample, "Size", 12);
    EXPECT_EQ(sample.size, 12);
    // Enums are written by name; an empty string selects the first enumerator, as the next check
    // shows.
    WritePathValue(&sample, "Color", "clBlue");
    EXPECT_EQ(sample.color, TPathSample::clBlue);
    WritePathValue(&sample, "Color", "");  // the first value
    EXPECT_EQ(sample.color, TPathSample::clRed);
    // Sets accept a bracketed, comma-separated list of flag names, and an empty string clears
    // every flag.
    WritePathValue(&sample, "Styles", "[fsBold,fsUnderline]");
    EXPECT_EQ(sample.styles, TPathSample::TStyles(TPathSample::fsBold) | TPathSample::fsUnderline);
    WritePathValue(&sample, "Styles", "");  // the empty set
    EXPECT_EQ(sample.styles, TPathSample::TStyles());
    // A class-typed property takes an object variant. Assigning sample, which is not a TPathPart,
    // throws EPropertyError, and so does an unknown enum name.
    WritePathValue(&sample, "Part", ObjectToVariant(&other));
    EXPECT_EQ(sample.part, &other);
    EXPECT_THROW(WritePathValue(&sample, "Part", ObjectToVariant(&sample)), EPropertyError);
    EXPECT_THROW(WritePathValue(&sample, "Color", "clPurple"), EPropertyError);

    // Nothing is written for null, Self, an unresolved path or a nil object on the way.
    WritePathValue(&sample, "Size", QVariant::fromValue(nullptr));
    WritePathValue(&sample, "Self", 1);
    WritePathValue(&sample, "Sise", 1);
    WritePathValue(&sample, "Part.Next.Title", "lost");
    WritePathValue(nullptr, "Size", 1);
    // Size still holding 12 shows that none of the calls above wrote. other.title stays empty
    // because Part now points to other, whose Next is null.
    EXPECT_EQ(sample.size, 12);
    EXPECT_EQ(other.title, "");
}

TEST(PermaCompareTest, CompareVariants)
{
    const QVariant null = Null();
    const QVariant empty;
    const TPermaCompareOptions none;
    // Options combine as flags. With coPartial the first value only has to begin with the second,
    // and a first value shorter than the second compares less.
    const TPermaCompareOptions both = coCaseInsensitive | coPartial;
    struct Case {
        const char* what;
        QVariant v1, v2;
        TPermaCompareOptions options;
        int expected;
    };
    // Null and an invalid variant are equal to each other and to 0, false and empty text, but rank
    // below non-zero numbers, dates and non-empty text. Numbers, currency and dates compare by
    // value across types. Values of other mixed kinds are not converted: a number ranks below a
    // boolean and a boolean below text, so 5 against "5" gives -1.
    const Case cases[] = {
        {"null < 5", null, 5, none, -1},
        {"5 > null", 5, null, none, 1},
        {"empty < 5", empty, 5, none, -1},
        {"null = 0", null, 0, none, 0},
        {"null = null", null, null, none, 0},
        {"null = empty", null, empty, none, 0},
        {"ints", 3, 7, none, -1},
        {"int and double", 7, 2.5, none, 1},
        {"int and equal double", 2, 2.0, none, 0},
        {"currency and int", QVariant::fromValue(Currency::FromScaled(25000)), 2, none, 1},
        {"64-bit", QVariant(qlonglong(1) << 40), QVariant(qlonglong(1) << 41), none, -1},
        {"partial, no case", "Abc", "aB", both, 0},
        {"partial, longer second", "ab", "abc", both, -1},
        {"no case", "abc", "ABC", coCaseInsensitive, 0},
        {"case", "abc", "abd", none, -1},
        {"null text partial", null, "abc", both, -1},
        {"text and null", "abc", null, none, 1},
        {"text and empty text", "", null, none, 0},
        {"bytes and text", QByteArray("abc"), "abc", none, 0},
        {"booleans differ", true, false, none, 1},
        {"booleans equal", true, true, none, 0},
        {"boolean and null", false, null, none, 0},
        {"boolean and text", true, "True", none, -1},
        {"text and boolean", "True", true, none, 1},
        {"int and text", 5, "5", none, -1},
        {"int and boolean", 1, true, none, -1},
        {"dates", VarFromDateTime(44000.5), VarFromDateTime(44000.25), none, 1},
        {"date and double", VarFromDateTime(44000.5), 44000.5, none, 0},
        {"null and date", null, VarFromDateTime(2), none, -1},
        {"typed null text", QVariant(QMetaType::fromType<QString>()), "", none, 0},
    };
    // Each case checks the exact -1, 0 or 1 result, so CompareVariants must return the sign
    // itself, not just any negative or positive value.
    for (const Case& c : cases)
        EXPECT_EQ(CompareVariants(c.v1, c.v2, c.options), c.expected) << c.what;
    // The order of letters that differ in case follows the locale; they only must differ.
    EXPECT_NE(CompareVariants("Abc", "aB", coPartial), 0);
}

TEST(PermaCompareTest, ObjectsByPath)
{
    TPathSample a, b;
    a.name = "Alpha";
    b.name = "alphabet";
    a.size = 3;
    b.size = 3;
    // Without coPartial, "Alpha" is a shorter prefix of "alphabet" and compares less even when
    // case is ignored.
    EXPECT_LT(CompareObjectsByPath(&a, &b, "Name", coCaseInsensitive), 0);
    EXPECT_EQ(CompareObjectsByPath(&a, &b, "Size"), 0);
    // "alphabet" begins with "ALPHA" only when case is ignored, so the partial match needs both
    // options.
    EXPECT_TRUE(ObjectMatchesPathValue(&b, "Name", "ALPHA", coCaseInsensitive | coPartial));
    EXPECT_FALSE(ObjectMatchesPathValue(&b, "Name", "ALPHA", coPartial));

    TStringList paths;
    // An empty path list matches whatever values are passed.
    EXPECT_TRUE(ObjectMatchesPathValues(&a, &paths, QVariant()));
    paths.Add("Size");
    // With a single path, the value may be a scalar or a one-element list.
    EXPECT_TRUE(ObjectMatchesPathValues(&a, &paths, 3));
    EXPECT_TRUE(ObjectMatchesPathValues(&a, &paths, QVariantList{3}));
    paths.Add("Name");
    EXPECT_TRUE(ObjectMatchesPathValues(&a, &paths, QVariantList{3, "Alpha"}));
    EXPECT_FALSE(ObjectMatchesPathValues(&a, &paths, QVariantList{3, "Beta"}));
    EXPECT_FALSE(ObjectMatchesPathValues(&a, &paths, QVariantList{4, "Alpha"}));
    // The number of values must equal the number of paths; a shorter list or a scalar against two
    // paths throws EVariantError.
    EXPECT_THROW(ObjectMatchesPathValues(&a, &paths, QVariantList{3}), EVariantError);
    EXPECT_THROW(ObjectMatchesPathValues(&a, &paths, 3), EVariantError);
}

#include "PermaPathsTest.moc"
