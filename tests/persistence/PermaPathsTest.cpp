#include "PermaUtils.h"

#include "Currency.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

class TPathPart : public TObject {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(QString Title MEMBER title)
    Q_PROPERTY(TPathPart* Next MEMBER next)
public:
    QString title;
    TPathPart* next = nullptr;
};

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
    enum TColor { clRed, clGreen, clBlue };
    Q_ENUM(TColor)
    enum TStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)

    TStyles Styles() const { return styles; }
    void SetStyles(TStyles value) { styles = value; }

    QString name;
    int size = 0;
    TColor color = clGreen;
    TStyles styles;
    TPathPart* part = nullptr;
    Currency price;
    double born = 0;
    double ratio = 0;
    QByteArray code;
    bool active = false;
    void* handle = nullptr;
};

}  // namespace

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
    EXPECT_EQ(ResolvePathProperty(cls, "Part.Next.Title", &instance)->Name, "Title");
    EXPECT_EQ(instance, &second);
    instance = &sample;
    EXPECT_NE(ResolvePathProperty(cls, "Part.Next.Next.Title", &instance), nullptr);
    EXPECT_EQ(instance, nullptr);  // the lookup goes on by the declared classes
}

TEST(PermaPropertiesTest, ListsPublishedPropertiesByName)
{
    TPathSample sample;
    TPermaProperties props(&sample);
    QStringList names;
    for (int i = 0; i < props.Count(); ++i)
        names << props.GetNames(i);
    // Pointers are left out; the rest sorted by name without regard to case.
    EXPECT_EQ(names, (QStringList{"Active", "Born", "Code", "Color", "Name", "Part", "Price", "Ratio",
                                  "Size", "Styles"}));
    EXPECT_EQ(props.GetTypes(names.indexOf("Styles")), tkSet);
    EXPECT_EQ(props.GetPropInfos(names.indexOf("Part"))->Kind, tkClass);

    const auto message = [&](int index) {
        try {
            props.GetNames(index);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message(-1), "TPermaProperties: Index out of range");
    EXPECT_EQ(message(props.Count()), "TPermaProperties: Index out of range");

    EXPECT_EQ(TPermaProperties(nullptr).Count(), 0);
    EXPECT_EQ(TPermaProperties(nullptr, &sample).Count(), 0);
    EXPECT_EQ(TPermaProperties(&TPathPart::staticMetaObject, nullptr).Count(), 2);
}

TEST(PermaListsTest, EnumNamesAndDelimitedText)
{
    TStringList list;
    list.Add("stale");
    EnumNamesToList(QMetaEnum::fromType<TPathSample::TColor>(), &list, 2);
    EXPECT_EQ(list.ToStringList(), (QStringList{"Red", "Green", "Blue"}));

    TStringList items;
    items.Add("kept");
    DelimitedTextToList(" a , ,b,", &items, MakeCharSet(","));
    EXPECT_EQ(items.ToStringList(), (QStringList{"kept", "a", "", "b"}));
    DelimitedTextToList("", &items, MakeCharSet(","));
    DelimitedTextToList("x;y z", &items, MakeCharSet("; "));
    EXPECT_EQ(items.ToStringList(), (QStringList{"kept", "a", "", "b", "x", "y", "z"}));
}

#include "PermaPathsTest.moc"
