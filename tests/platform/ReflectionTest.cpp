/*
 * Tests a reflection layer over Qt meta-objects. A registry finds and creates classes by name.
 * Property lists are built from Q_PROPERTY, with defaults, stored conditions and date typing taken
 * from Q_CLASSINFO entries. Property values are read and written with conversion from text,
 * ordinals, dates, currency and object references. TShape, TCircle and TRing form a gadget
 * hierarchy for inheritance, republishing and per-class defaults, and TPanelComp is a
 * QObject-based component with component- and gadget-typed properties. Object references travel as
 * numbers from ObjectNumber, and only live objects that were given a number are taken back.
 */
#include "Component.h"
#include "Currency.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "Reflection.h"

#include <QScopeGuard>

#include <new>

#include <gtest/gtest.h>

namespace reflecttest {

using corvix::Currency;
using corvix::TDateTime;

// A gadget with a property of each kind the layer maps. The Q_CLASSINFO keys "default:", "stored:"
// and "type:" give a property's default as text, the name of an invokable method that decides
// whether it is stored, and a type name that marks Created as a date-time.
class TShape : public corvix::TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    enum TShapeKind { skCircle, skSquare, skTriangle };
    Q_ENUM(TShapeKind)
    enum TShapeOption { shFilled = 1, shShadow = 2, shRounded = 4 };
    Q_DECLARE_FLAGS(TShapeOptions, TShapeOption)
    Q_FLAG(TShapeOptions)

private:
    // Hidden is declared STORED false, and Id has a getter only, so it shows up as read-only.
    Q_PROPERTY(QString Name MEMBER name)
    Q_PROPERTY(TShapeKind Kind MEMBER kind)
    Q_PROPERTY(TShapeOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(int Size MEMBER size)
    Q_PROPERTY(bool Visible MEMBER visible)
    Q_PROPERTY(double Ratio MEMBER ratio)
    Q_PROPERTY(TDateTime Created MEMBER created)
    Q_PROPERTY(Currency Price MEMBER price)
    Q_PROPERTY(QChar Code MEMBER code)
    Q_PROPERTY(qint64 Big MEMBER big)
    Q_PROPERTY(QString Notes MEMBER notes)
    Q_PROPERTY(int Hidden MEMBER hidden STORED false)
    Q_PROPERTY(int Id READ Id)
    Q_CLASSINFO("default:Kind", "skSquare")
    Q_CLASSINFO("default:Options", "[shFilled]")
    Q_CLASSINFO("default:Size", "10")
    Q_CLASSINFO("default:Visible", "True")
    Q_CLASSINFO("stored:Notes", "HasNotes")
    Q_CLASSINFO("type:Created", "TDateTime")

public:
    // Q_INVOKABLE, so the "stored:Notes" entry can call it by name through the meta-object; Notes
    // counts as stored only while it is not empty.
    Q_INVOKABLE bool HasNotes() const { return !notes.isEmpty(); }
    // The fixed 7 is what GetPropValue reports for the read-only Id.
    int Id() const { return 7; }
    TShapeOptions Options() const { return options; }
    void SetOptions(TShapeOptions value) { options = value; }

    QString name;
    // Starts at skSquare, the same value as the "default:Kind" entry.
    TShapeKind kind = skSquare;
    TShapeOptions options = shFilled;
    int size = 10;
    bool visible = true;
    double ratio = 0;
    TDateTime created = 0;
    Currency price;
    QChar code;
    qint64 big = 0;
    QString notes;
    int hidden = 0;
};

// Adds a float property and a TShape pointer property, and declares 20 as the Size default for
// itself and its descendants.
class TCircle : public TShape {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(double Radius MEMBER radius)
    Q_PROPERTY(reflecttest::TShape* Parent MEMBER parent)
    Q_CLASSINFO("default:Size", "20")
public:
    double radius = 0;
    TShape* parent = nullptr;
};

// Declares Size again; the property list keeps it at TShape's position but records TRing as its
// declaring class. It is never registered, so CreateInstance refuses it.
class TRing : public TCircle {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(int Inner MEMBER inner)
    Q_PROPERTY(int Size MEMBER size)  // republished
public:
    int inner = 0;
};

// A QObject-based component whose Buddy takes only TComponent objects and whose Shape takes a
// TShape gadget.
class TPanelComp : public corvix::TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    enum TAlign { alNone, alTop, alClient };
    Q_ENUM(TAlign)

private:
    Q_PROPERTY(QString Caption MEMBER caption)
    Q_PROPERTY(reflecttest::TShape* Shape MEMBER shape)
    Q_PROPERTY(corvix::TComponent* Buddy MEMBER buddy)
    Q_PROPERTY(TAlign Align MEMBER align)
    Q_PROPERTY(TDateTime Stamp MEMBER stamp)
    Q_CLASSINFO("default:Align", "alTop")
    Q_CLASSINFO("stored:Caption", "IsCaptionStored")
    Q_CLASSINFO("type:Stamp", "TDateTime")

public:
    using TComponent::TComponent;
    // Caption counts as stored only while it differs from "Panel".
    Q_INVOKABLE bool IsCaptionStored() const { return caption != QLatin1String("Panel"); }

    QString caption;
    TShape* shape = nullptr;
    corvix::TComponent* buddy = nullptr;
    TAlign align = alTop;
    TDateTime stamp = 0;
};

}  // namespace reflecttest

using namespace corvix;
using namespace reflecttest;

namespace {

// Property names in list order, for comparing a whole list at once.
QStringList NamesOf(const TPropList& list)
{
    QStringList names;
    for (const TPropInfo* p : list)
        names << p->Name;
    return names;
}

// Requires f to throw E with exactly this message. No throw at all records a failure, and an
// exception of another type leaves this function and fails the test.
template <typename E, typename F>
void ExpectRaise(F&& f, const QString& message)
{
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << message.toStdString();
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

}  // namespace

TEST(ReflectionRegistryTest, RegistersFindsAndCreatesByName)
{
    // RegisterClassOf registers with a factory and RegisterClass without one; registering the same
    // class twice raises nothing.
    RegisterClassOf<TCircle>();
    RegisterClassOf<TPanelComp>();
    RegisterClass(&TShape::staticMetaObject);  // no factory
    RegisterClassOf<TCircle>();                // again: no error

    // Name lookups ignore ASCII case. GetClass returns null for an unknown name, while FindClass
    // raises EClassNotFound.
    EXPECT_EQ(GetClass(QStringLiteral("tCIRCLE")), &TCircle::staticMetaObject);
    EXPECT_EQ(FindClass(QStringLiteral("TPanelComp")), &TPanelComp::staticMetaObject);
    EXPECT_EQ(GetClass(QStringLiteral("TNothing")), nullptr);
    ExpectRaise<EClassNotFound>([] { FindClass(QStringLiteral("TNothing")); },
                                QStringLiteral("Class TNothing not found"));

    // The registered factory builds an object of the real class. TShape has no factory and TRing
    // was never registered, so both raise EClassNotFound.
    std::unique_ptr<TObject> circle = CreateInstance(FindClass(QStringLiteral("TCircle")));
    EXPECT_EQ(circle->ClassName(), QStringLiteral("TCircle"));
    EXPECT_NE(dynamic_cast<TCircle*>(circle.get()), nullptr);
    std::unique_ptr<TObject> panel = CreateInstance(&TPanelComp::staticMetaObject);
    EXPECT_EQ(panel->ClassName(), QStringLiteral("TPanelComp"));
    EXPECT_NE(dynamic_cast<TPanelComp*>(panel.get()), nullptr);
    EXPECT_THROW(CreateInstance(&TShape::staticMetaObject), EClassNotFound);
    EXPECT_THROW(CreateInstance(&TRing::staticMetaObject), EClassNotFound);

    // Aliases; a name taken by another class is refused; only A-Z fold.
    RegisterClassAlias(&TCircle::staticMetaObject, QStringLiteral("TRound\u00C9"));
    EXPECT_EQ(GetClass(QStringLiteral("tround\u00C9")), &TCircle::staticMetaObject);
    EXPECT_EQ(GetClass(QStringLiteral("tround\u00E9")), nullptr);
    // An alias that matches an existing class name, ignoring case, is refused with EFilerError.
    ExpectRaise<EFilerError>([] { RegisterClassAlias(&TShape::staticMetaObject, QStringLiteral("TCIRCLE")); },
                             QStringLiteral("A class named TCIRCLE already exists"));

    UnRegisterClass(&TCircle::staticMetaObject);
    UnRegisterClass(&TPanelComp::staticMetaObject);
    UnRegisterClass(&TShape::staticMetaObject);
    EXPECT_EQ(GetClass(QStringLiteral("TCircle")), nullptr);
    EXPECT_EQ(GetClass(QStringLiteral("TRound\u00C9")), nullptr);
    EXPECT_THROW(CreateInstance(&TCircle::staticMetaObject), EClassNotFound);
}

TEST(ReflectionPropListTest, DeclarationOrderAncestorsFirstWithKinds)
{
    const TPropList& ring = GetPropList(&TRing::staticMetaObject);
    // Ancestors come first, in declaration order; the republished Size appears once and not again
    // after Parent.
    EXPECT_EQ(NamesOf(ring), QStringList({"Name", "Kind", "Options", "Size", "Visible", "Ratio", "Created", "Price",
                                          "Code", "Big", "Notes", "Hidden", "Id", "Radius", "Parent", "Inner"}));
    EXPECT_TRUE(GetPropList(nullptr).empty());
    // The republished Size keeps its ancestor's place and answers for the descendant.
    EXPECT_EQ(GetPropInfo(&TRing::staticMetaObject, QStringLiteral("Size"))->DeclaringClass, &TRing::staticMetaObject);

    struct Case {
        const char* name;
        TTypeKind kind;
    };
    // bool maps to tkEnumeration, TDateTime and Currency to tkFloat, QChar to tkWChar, qint64 to
    // tkInt64 and a class pointer to tkClass.
    const Case cases[] = {{"Name", tkUString},  {"Kind", tkEnumeration},    {"Options", tkSet},
                          {"Size", tkInteger},  {"Visible", tkEnumeration}, {"Ratio", tkFloat},
                          {"Created", tkFloat}, {"Price", tkFloat},         {"Code", tkWChar},
                          {"Big", tkInt64},     {"Parent", tkClass}};
    for (const Case& c : cases)
        EXPECT_EQ(PropType(&TRing::staticMetaObject, QString::fromLatin1(c.name)), c.kind) << c.name;

    // Property lookup ignores case, as "CREATED" shows.
    const TPropInfo* created = GetPropInfo(&TRing::staticMetaObject, QStringLiteral("CREATED"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsDateTime);
    EXPECT_FALSE(GetPropInfo(&TRing::staticMetaObject, QStringLiteral("Ratio"))->IsDateTime);
    EXPECT_EQ(GetPropInfo(&TRing::staticMetaObject, QStringLiteral("Price"))->FloatType, TFloatType::ftCurr);
    // For a pointer property, PropClass is the class it points to.
    EXPECT_EQ(GetPropInfo(&TRing::staticMetaObject, QStringLiteral("Parent"))->PropClass, &TShape::staticMetaObject);
    EXPECT_EQ(GetPropInfo(&TRing::staticMetaObject, QStringLiteral("Kind"))->EnumInfo.name(), QByteArray("TShapeKind"));
    EXPECT_EQ(GetPropInfo(&TRing::staticMetaObject, QStringLiteral("Nope")), nullptr);
    ExpectRaise<EPropertyError>([] { FindPropInfo(&TRing::staticMetaObject, QStringLiteral("Nope")); },
                                QStringLiteral("Property Nope does not exist"));

    // Published properties of a component: its own, not QObject's objectName.
    const TPropList& panel = GetPropList(&TPanelComp::staticMetaObject);
    // TComponent adds Name and Tag ahead of the class's own properties.
    EXPECT_EQ(NamesOf(panel), QStringList({"Name", "Tag", "Caption", "Shape", "Buddy", "Align", "Stamp"}));
    EXPECT_EQ(GetPropInfo(&TPanelComp::staticMetaObject, QStringLiteral("buddy"))->PropClass,
              &TComponent::staticMetaObject);
    EXPECT_EQ(GetPropInfo(&TPanelComp::staticMetaObject, QStringLiteral("Shape"))->Kind, tkClass);
    EXPECT_TRUE(GetPropInfo(&TPanelComp::staticMetaObject, QStringLiteral("Stamp"))->IsDateTime);
}

TEST(ReflectionPropListTest, DefaultsStoredAndAccess)
{
    struct Case {
        const char* name;
        bool hasDefault;
        qint64 value;
    };
    // A bool default "True" is stored as 1, and the set default "[shFilled]" as its bit value 1; a
    // property without a default has HasDefault false and Default 0.
    const Case cases[] = {{"Kind", true, TShape::skSquare},
                          {"Options", true, TShape::shFilled},
                          {"Size", true, 10},
                          {"Visible", true, 1},
                          {"Name", false, 0},
                          {"Ratio", false, 0}};
    for (const Case& c : cases) {
        const TPropInfo* p = GetPropInfo(&TShape::staticMetaObject, QString::fromLatin1(c.name));
        EXPECT_EQ(p->HasDefault, c.hasDefault) << c.name;
        EXPECT_EQ(p->Default, c.value) << c.name;
    }
    // A descendant declares another default for an inherited property.
    EXPECT_EQ(GetPropInfo(&TRing::staticMetaObject, QStringLiteral("Size"))->Default, 20);
    EXPECT_EQ(GetPropInfo(&TShape::staticMetaObject, QStringLiteral("Size"))->Default, 10);
    EXPECT_EQ(GetPropInfo(&TPanelComp::staticMetaObject, QStringLiteral("Align"))->Default, TPanelComp::alTop);

    TRing ring;
    const TPropInfo* notes = GetPropInfo(&ring, QStringLiteral("Notes"));
    // Notes follows HasNotes; Hidden is never stored; Size has no condition and is reported as
    // stored.
    EXPECT_FALSE(IsStoredProp(&ring, notes));
    ring.notes = QStringLiteral("x");
    EXPECT_TRUE(IsStoredProp(&ring, notes));
    EXPECT_FALSE(IsStoredProp(&ring, GetPropInfo(&ring, QStringLiteral("Hidden"))));
    EXPECT_TRUE(IsStoredProp(&ring, GetPropInfo(&ring, QStringLiteral("Size"))));

    TPanelComp panel;
    const TPropInfo* caption = GetPropInfo(&panel, QStringLiteral("Caption"));
    panel.caption = QStringLiteral("Panel");
    EXPECT_FALSE(IsStoredProp(&panel, caption));
    panel.caption = QStringLiteral("Other");
    EXPECT_TRUE(IsStoredProp(&panel, caption));

    const TPropInfo* id = GetPropInfo(&ring, QStringLiteral("Id"));
    EXPECT_TRUE(id->Readable);
    EXPECT_FALSE(id->Writable);
    EXPECT_EQ(GetPropValue(&ring, id).toInt(), 7);
    // Writing Id raises "read-only" instead of changing anything.
    ExpectRaise<EPropertyError>([&] { SetPropValue(&ring, id, 3); }, QStringLiteral("Property Id is read-only"));
}

TEST(ReflectionValueTest, OrdinalsTextsAndErrorsOnGadget)
{
    TRing ring;
    // The name lookup ignores case, "42" is converted from text to int, and Big keeps a value
    // beyond 32 bits.
    SetPropValue(&ring, QStringLiteral("name"), QStringLiteral("Disc"));
    SetPropValue(&ring, QStringLiteral("Size"), QStringLiteral("42"));
    SetPropValue(&ring, QStringLiteral("Inner"), 5);
    SetPropValue(&ring, QStringLiteral("Big"), Q_INT64_C(5000000000));
    SetPropValue(&ring, QStringLiteral("Code"), QStringLiteral("x"));
    SetPropValue(&ring, QStringLiteral("Ratio"), 0.25);
    EXPECT_EQ(ring.name, QStringLiteral("Disc"));
    EXPECT_EQ(ring.size, 42);
    EXPECT_EQ(ring.inner, 5);
    EXPECT_EQ(ring.big, Q_INT64_C(5000000000));
    EXPECT_EQ(ring.code, QChar(u'x'));
    // A QChar property read as a variant gives its character code.
    EXPECT_EQ(GetPropValue(&ring, QStringLiteral("Code")).toInt(), 'x');
    EXPECT_EQ(GetStrProp(&ring, GetPropInfo(&ring, QStringLiteral("Name"))), QStringLiteral("Disc"));
    EXPECT_EQ(GetOrdProp(&ring, GetPropInfo(&ring, QStringLiteral("Inner"))), 5);
    EXPECT_DOUBLE_EQ(GetFloatProp(&ring, GetPropInfo(&ring, QStringLiteral("Ratio"))), 0.25);

    const TPropInfo* size = GetPropInfo(&ring, QStringLiteral("Size"));
    // Text that is not a number, a qint64 beyond int range and a null variant are each refused,
    // and Size keeps 42.
    for (const QVariant& bad : {QVariant(QStringLiteral("abc")), QVariant(Q_INT64_C(5000000000)), QVariant()})
        ExpectRaise<EPropertyError>([&] { SetPropValue(&ring, size, bad); }, QStringLiteral("Invalid property value"));
    EXPECT_EQ(ring.size, 42);
    ExpectRaise<EPropertyError>([&] { GetPropValue(&ring, QStringLiteral("Missing")); },
                                QStringLiteral("Property Missing does not exist"));
    // A property of another class is refused rather than read through the wrong object.
    TPanelComp panel;
    // The info belongs to TPanelComp, so on the ring it is refused as a property that does not
    // exist.
    ExpectRaise<EPropertyError>([&] { GetPropValue(&ring, GetPropInfo(&panel, QStringLiteral("Caption"))); },
                                QStringLiteral("Property Caption does not exist"));
    // GetStrProp on an integer property raises.
    EXPECT_THROW(GetStrProp(&ring, size), EPropertyError);
}

TEST(ReflectionValueTest, EnumerationsBooleansAndSets)
{
    TCircle circle;
    const TPropInfo* kind = GetPropInfo(&circle, QStringLiteral("Kind"));
    // Enumerations read as their name by default and as the ordinal when the third argument is
    // false; names are matched ignoring case. An unknown name or the ordinal 9 raises and leaves
    // the value as it was.
    EXPECT_EQ(GetPropValue(&circle, kind).toString(), QStringLiteral("skSquare"));
    EXPECT_EQ(GetPropValue(&circle, kind, false).toInt(), 1);
    SetPropValue(&circle, kind, QStringLiteral("SKTRIANGLE"));
    EXPECT_EQ(circle.kind, TShape::skTriangle);
    SetPropValue(&circle, kind, 0);
    EXPECT_EQ(circle.kind, TShape::skCircle);
    ExpectRaise<EPropertyError>([&] { SetPropValue(&circle, kind, QStringLiteral("skOval")); },
                                QStringLiteral("Invalid property element: skOval"));
    ExpectRaise<EPropertyError>([&] { SetPropValue(&circle, kind, 9); }, QStringLiteral("Invalid property value"));
    EXPECT_EQ(circle.kind, TShape::skCircle);
    EXPECT_EQ(GetEnumName(kind->EnumInfo, 2), QStringLiteral("skTriangle"));
    // GetEnumName gives an empty string for an ordinal with no name, and GetEnumValue gives -1 for
    // an unknown name.
    EXPECT_EQ(GetEnumName(kind->EnumInfo, 9), QString());
    EXPECT_EQ(GetEnumValue(EnumTypeInfo<TShape::TShapeKind>(), QStringLiteral("sksquare")), 1);
    EXPECT_EQ(GetEnumValue(kind->EnumInfo, QStringLiteral("nope")), -1);

    const TPropInfo* visible = GetPropInfo(&circle, QStringLiteral("Visible"));
    // The bool is read as a real Bool variant. It accepts "false" as text, GetEnumProp spells it
    // "True", and "maybe" is refused.
    EXPECT_EQ(GetPropValue(&circle, visible).metaType().id(), QMetaType::Bool);
    SetPropValue(&circle, visible, QStringLiteral("false"));
    EXPECT_FALSE(circle.visible);
    SetPropValue(&circle, visible, true);
    EXPECT_TRUE(circle.visible);
    EXPECT_EQ(GetEnumProp(&circle, visible), QStringLiteral("True"));
    EXPECT_THROW(SetPropValue(&circle, visible, QStringLiteral("maybe")), EPropertyError);

    const TPropInfo* options = GetPropInfo(&circle, QStringLiteral("Options"));
    // Set text may carry brackets, blanks, any order and any case; it reads back comma-separated
    // in flag order, and as the ordinal 1|4 = 5.
    SetPropValue(&circle, options, QStringLiteral("[shRounded, SHFILLED]"));
    EXPECT_EQ(circle.options, TShape::TShapeOptions(TShape::shFilled | TShape::shRounded));
    EXPECT_EQ(GetPropValue(&circle, options).toString(), QStringLiteral("shFilled,shRounded"));
    EXPECT_EQ(GetPropValue(&circle, options, false).toInt(), 5);
    EXPECT_EQ(GetSetProp(&circle, options, true), QStringLiteral("[shFilled,shRounded]"));
    SetPropValue(&circle, options, QStringLiteral("[]"));
    EXPECT_EQ(int(circle.options), 0);
    SetPropValue(&circle, options, 2);
    EXPECT_EQ(SetToString(options, GetOrdProp(&circle, options)), QStringLiteral("shShadow"));
    ExpectRaise<EPropertyError>([&] { SetPropValue(&circle, options, QStringLiteral("[shFilled,shDotted]")); },
                                QStringLiteral("Invalid property element: shDotted"));
    // 8 matches no flag, so it raises and options stays 2. StringToSet also takes text without
    // brackets: shShadow|shRounded gives 2+4 = 6.
    EXPECT_THROW(SetPropValue(&circle, options, 8), EPropertyError);
    EXPECT_EQ(int(circle.options), 2);
    EXPECT_EQ(StringToSet(options, QStringLiteral("shShadow,shRounded")), 6);
}

TEST(ReflectionValueTest, DatesAndCurrency)
{
    TRing ring;
    const TPropInfo* created = GetPropInfo(&ring, QStringLiteral("Created"));
    SetPropValue(&ring, created, QDateTime(QDate(2022, 10, 4), QTime(15, 30)));
    // Day zero is 1899-12-30, since 1899-12-31 gives 1.0; 2022-10-04 is day 44838, and 15:30 adds
    // 15.5/24 ≈ 0.6458.
    EXPECT_DOUBLE_EQ(ring.created, 44838.0 + 15.5 / 24);
    SetPropValue(&ring, created, QDate(1899, 12, 31));
    EXPECT_DOUBLE_EQ(GetFloatProp(&ring, created), 1.0);

    const TPropInfo* price = GetPropInfo(&ring, QStringLiteral("Price"));
    SetPropValue(&ring, price, 12.5);
    // Currency keeps the value times 10000: 12.5 becomes 125000 and -30000 reads as -3.0. 0.12345
    // scales to 1234.5 and is stored as 1235.
    EXPECT_EQ(ring.price.Value, 125000);
    const QVariant v = GetPropValue(&ring, price);
    ASSERT_EQ(v.metaType(), QMetaType::fromType<Currency>());
    EXPECT_EQ(v.value<Currency>().Value, 125000);
    SetPropValue(&ring, price, QVariant::fromValue(Currency::FromScaled(-30000)));
    EXPECT_DOUBLE_EQ(GetFloatProp(&ring, price), -3.0);
    SetFloatProp(&ring, price, 0.12345);
    EXPECT_EQ(ring.price.Value, 1235);
    EXPECT_THROW(SetPropValue(&ring, price, QStringLiteral("twelve")), EPropertyError);

    TPanelComp panel;
    // On the component, the TDateTime Stamp takes a plain double unchanged.
    SetPropValue(&panel, QStringLiteral("Stamp"), 44838.5);
    EXPECT_DOUBLE_EQ(panel.stamp, 44838.5);
}

TEST(ReflectionValueTest, ComponentsAndClassTypedProperties)
{
    TPanelComp owner;
    auto* panel = new TPanelComp(&owner);
    // Name and Tag come from TComponent, and Tag is found through the lowercase "tag".
    SetPropValue(panel, QStringLiteral("Name"), QStringLiteral("Panel1"));
    SetPropValue(panel, QStringLiteral("tag"), 3);
    SetPropValue(panel, QStringLiteral("Align"), QStringLiteral("alClient"));
    EXPECT_EQ(panel->Name(), QStringLiteral("Panel1"));
    EXPECT_EQ(panel->Tag(), 3);
    EXPECT_EQ(panel->align, TPanelComp::alClient);
    EXPECT_EQ(GetPropValue(panel, QStringLiteral("Align")).toString(), QStringLiteral("alClient"));

    // A component-typed property takes components of its class only.
    const TPropInfo* buddy = GetPropInfo(panel, QStringLiteral("Buddy"));
    // The owner is a TComponent, so Buddy accepts it. Asking for it as a TShape gives null, and a
    // TShape gadget is refused with Buddy left unchanged.
    SetObjectProp(panel, buddy, &owner);
    EXPECT_EQ(panel->buddy, &owner);
    EXPECT_EQ(GetObjectProp(panel, buddy), &owner);
    EXPECT_EQ(GetObjectProp(panel, buddy, &TShape::staticMetaObject), nullptr);
    TShape shape;
    ExpectRaise<EPropertyError>([&] { SetObjectProp(panel, buddy, &shape); }, QStringLiteral("Invalid property value"));
    EXPECT_EQ(panel->buddy, &owner);

    // A gadget-typed property, through the variant form of object references.
    const TPropInfo* shapeProp = GetPropInfo(panel, QStringLiteral("Shape"));
    TRing ring;
    // ObjectToVariant wraps a gadget pointer and VariantToObject unwraps it; null round-trips too.
    // Plain text and a component that is not a TShape are refused.
    SetPropValue(panel, shapeProp, ObjectToVariant(&ring));
    EXPECT_EQ(panel->shape, &ring);
    const QVariant held = GetPropValue(panel, shapeProp);
    EXPECT_EQ(VariantToObject(held), static_cast<TObject*>(&ring));
    EXPECT_EQ(GetObjectProp(panel, shapeProp)->ClassName(), QStringLiteral("TRing"));
    EXPECT_THROW(SetObjectProp(panel, shapeProp, panel), EPropertyError);
    SetPropValue(panel, shapeProp, ObjectToVariant(nullptr));
    EXPECT_EQ(panel->shape, nullptr);
    EXPECT_EQ(VariantToObject(GetPropValue(panel, shapeProp)), nullptr);
    EXPECT_THROW(SetPropValue(panel, shapeProp, QStringLiteral("x")), EPropertyError);

    // A number is taken back only for a live object that was handed out as one: never for a
    // plain number, an object destroyed since (even with another of its class at its address),
    // or an address that was never handed out.
    SetPropValue(panel, shapeProp, ObjectToVariant(&ring));
    // Placement new in a raw buffer lets a second TRing sit at exactly the address of the
    // destroyed one. Asking twice for the same live object's number gives the same number.
    alignas(TRing) unsigned char place[sizeof(TRing)];
    auto* gone = new (place) TRing;
    const qint64 dangling = ObjectNumber(gone);
    EXPECT_EQ(NumberedObject(dangling), static_cast<TObject*>(gone));
    EXPECT_EQ(ObjectNumber(gone), dangling);
    gone->~TRing();
    auto* successor = new (place) TRing;
    // Objects built with placement new are not destroyed on their own, so the guard ends the
    // successor's life when the test leaves.
    auto dropSuccessor = qScopeGuard([&] { successor->~TRing(); });
    // The object now at the destroyed one's address is another object, with a number of its own.
    const qint64 successorNumber = ObjectNumber(successor);
    EXPECT_NE(successorNumber, dangling);
    TRing unnumbered;
    const TRing copy(ring);
    // The numbers tried are an arbitrary number, the destroyed object's number, the raw address of
    // a ring never handed out, of a copy of ring, and of ring itself. Since ring's address is
    // refused while its number is accepted, the number is not the address.
    for (const qint64 bad : {qint64(12345), dangling, qint64(reinterpret_cast<quintptr>(&unnumbered)),
                             qint64(reinterpret_cast<quintptr>(&copy)), qint64(reinterpret_cast<quintptr>(&ring))}) {
        EXPECT_EQ(NumberedObject(bad), nullptr);
        EXPECT_THROW(SetPropValue(panel, shapeProp, QVariant(bad)), EPropertyError);
        EXPECT_THROW(SetOrdProp(panel, shapeProp, bad), EPropertyError);
        EXPECT_EQ(panel->shape, &ring);
    }
    // On a class-typed property, GetOrdProp gives the held object's number; SetOrdProp takes a
    // live number, and 0 clears the property to null.
    EXPECT_EQ(GetOrdProp(panel, shapeProp), ObjectNumber(&ring));
    SetOrdProp(panel, shapeProp, successorNumber);
    EXPECT_EQ(panel->shape, successor);
    SetOrdProp(panel, shapeProp, 0);
    EXPECT_EQ(panel->shape, nullptr);

    // Gadget to gadget.
    TCircle circle;
    SetObjectProp(&circle, GetPropInfo(&circle, QStringLiteral("Parent")), &ring);
    EXPECT_EQ(circle.parent, &ring);
    // VariantToObject also takes a QVariant that holds a QObject pointer to a TObject-derived
    // component.
    EXPECT_EQ(VariantToObject(QVariant::fromValue<QObject*>(&owner)), static_cast<TObject*>(&owner));
}

#include "ReflectionTest.moc"
