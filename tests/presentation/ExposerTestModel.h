/*
 * Persistent model classes shared by the object-dataset tests, with registration functions that
 * add each class and its attribute metadata to the global class model. TExpoThing carries one
 * attribute per simple kind, plain properties and a computed one, and a Live counter that tests
 * read. TExpoRow and TExpoShelf hold attributes rewritten at every read. TProtoPerson and
 * TProtoFamily serve the dataset protocol suite. Each Register function runs its body only once
 * through a function-local static, and first registers the model it builds on. The tests call it
 * before making objects of its classes.
 */
#pragma once

// The persistent test class of the object datasets: an attribute of every simple kind, published
// through properties, a plain property without attribute, a computed read-only property, an
// Owner of its own class, and containers of parts and of references.

#include "Currency.h"
#include "DateTime.h"
#include "PermaBlobAttributes.h"
#include "PermaComplexTestModel.h"
#include "PermaContainers.h"
#include "PermaElements.h"
#include "PermaTestBroker.h"

namespace permatest {

// Most properties read and write through their attribute members; Kind converts to and from an
// int, and Owner casts back to TExpoThing. Colours and Note are plain fields. Total is computed
// and has no setter. Items and Links are attributes with no property. The Q_CLASSINFO entries mark
// the doubles Born, At and Stamp as a date, a time and a date-time.
class TExpoThing : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TExpoThing, (TPermaString, Code), (TPermaInteger, Quantity), (TPermaFloat, Weight),
                      (TPermaCurrency, Price), (TPermaBoolean, Active), (TPermaDate, Born), (TPermaTime, At),
                      (TPermaDateTime, Stamp), (TPermaEnum, Kind), (TPermaReference, Owner), (TPermaParts, Items),
                      (TPermaReferences, Links))
    Q_PROPERTY(QString Code READ Code WRITE SetCode)
    Q_PROPERTY(int Quantity READ Quantity WRITE SetQuantity)
    Q_PROPERTY(double Weight READ Weight WRITE SetWeight)
    Q_PROPERTY(corvix::Currency Price READ Price WRITE SetPrice)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(double Born READ Born WRITE SetBorn)
    Q_CLASSINFO("type:Born", "TDate")
    Q_PROPERTY(double At READ At WRITE SetAt)
    Q_CLASSINFO("type:At", "TTime")
    Q_PROPERTY(double Stamp READ Stamp WRITE SetStamp)
    Q_CLASSINFO("type:Stamp", "TDateTime")
    Q_PROPERTY(TExpoKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TExpoColours Colours READ Colours WRITE SetColours)
    Q_PROPERTY(QString Note READ Note WRITE SetNote)
    Q_PROPERTY(double Total READ Total)
    Q_PROPERTY(permatest::TExpoThing* Owner READ Owner WRITE SetOwner)
public:
    // Stored through Kind_ as its int value, 0 to 2, and cast back in Kind().
    enum TExpoKind { ekSmall, ekMedium, ekLarge };
    Q_ENUM(TExpoKind)
    enum TExpoColour { ecRed = 1, ecGreen = 2, ecBlue = 4 };
    // The colours are powers of two so that they combine as flags: ecRed|ecBlue is 5.
    Q_DECLARE_FLAGS(TExpoColours, TExpoColour)
    Q_FLAG(TExpoColours)

    QString Code() const { return Code_->Value(); }
    void SetCode(const QString& value) { Code_->SetValue(value); }
    int Quantity() const { return Quantity_->Value(); }
    void SetQuantity(int value) { Quantity_->SetValue(value); }
    double Weight() const { return Weight_->Value(); }
    void SetWeight(double value) { Weight_->SetValue(value); }
    corvix::Currency Price() const { return Price_->Value(); }
    void SetPrice(corvix::Currency value) { Price_->SetValue(value); }
    bool Active() const { return Active_->Value(); }
    void SetActive(bool value) { Active_->SetValue(value); }
    double Born() const { return Born_->Value(); }
    void SetBorn(double value) { Born_->SetValue(value); }
    double At() const { return At_->Value(); }
    void SetAt(double value) { At_->SetValue(value); }
    double Stamp() const { return Stamp_->Value(); }
    void SetStamp(double value) { Stamp_->SetValue(value); }
    TExpoKind Kind() const { return TExpoKind(Kind_->Value()); }
    void SetKind(TExpoKind value) { Kind_->SetValue(int(value)); }
    // Colours and Note are kept in the fields below, which have no entry in CORVIX_ATTRIBUTES.
    TExpoColours Colours() const { return colours; }
    void SetColours(TExpoColours value) { colours = value; }
    QString Note() const { return note; }
    void SetNote(const QString& value) { note = value; }
    // Computed on every read, for example Quantity 3 with Weight 2.5 gives 7.5.
    double Total() const { return Quantity() * Weight(); }
    // The metadata registered below declares Owner as a reference to TExpoThing, which is what the
    // static_cast assumes.
    TExpoThing* Owner() const { return static_cast<TExpoThing*>(Owner_->Value()); }
    void SetOwner(TExpoThing* value) { Owner_->SetValue(value); }

    TExpoColours colours;
    QString note;
    // The things alive, to see objects freed.
    static inline int Live = 0;
    // Live goes up here and down in the destructor. Because the destructor is protected, code
    // outside the class hierarchy cannot delete a TExpoThing directly.
    TExpoThing() { ++Live; }

protected:
    ~TExpoThing() override { --Live; }
};

// TExpoThing with its class model, once.
inline void RegisterExposerTestModel()
{
    // The static is set by a lambda called once, on the first call, and C++ makes that
    // initialisation thread-safe; later calls do nothing. The complex test model is registered
    // first.
    static const bool done = [] {
        RegisterComplexTestModel();
        PermaRegisterClassOf<TExpoThing>();
        // The metadata entry takes the name of the class just registered and is stored under
        // "Things".
        TPermaClassMetadata* thing = GetClassModel()->ClassMetadatas()->Add();
        thing->SetName(QStringLiteral("TExpoThing"));
        thing->SetPersistence(peStored);
        thing->SetStorageName(QStringLiteral("Things"));
        TPermaAttributeMetadata* code = AddTestAttribute(thing, QStringLiteral("Code"), atString);
        // Code is limited to 10 characters in the range A..Z, with edit mask ">LL", label "Codice"
        // and display width 8.
        code->SetSize(10);
        code->SetValidCharsString(QStringLiteral("A..Z"));
        code->SetEditMask(QStringLiteral(">LL"));
        code->SetDisplayLabel(QStringLiteral("Codice"));
        code->SetDisplayWidth(8);
        AddTestAttribute(thing, QStringLiteral("Quantity"), atInteger);
        AddTestAttribute(thing, QStringLiteral("Weight"), atFloat);
        AddTestAttribute(thing, QStringLiteral("Price"), atCurrency);
        AddTestAttribute(thing, QStringLiteral("Active"), atBoolean);
        AddTestAttribute(thing, QStringLiteral("Born"), atDate);
        AddTestAttribute(thing, QStringLiteral("At"), atTime);
        AddTestAttribute(thing, QStringLiteral("Stamp"), atDateTime);
        AddTestAttribute(thing, QStringLiteral("Kind"), atEnum);
        // Owner is a single reference, while Items and Links are collections of TExpoThing.
        AddObjectAttribute(thing, QStringLiteral("Owner"), atReference, QStringLiteral("TExpoThing"));
        AddObjectAttribute(thing, QStringLiteral("Items"), atParts, QStringLiteral("TExpoThing"), skExternal);
        AddObjectAttribute(thing, QStringLiteral("Links"), atReferences, QStringLiteral("TExpoThing"), skExternal);
        return true;
    }();
    (void)done;
}

// A row that derives two attributes again on every reading, as dictionary objects do: its place
// in its shelf and a label that follows the text chosen for every row (a language, say).
class TExpoRow : public TPermaObject {
    // Place and Label have no setters. GetPlace and GetLabel write their attribute each time they
    // are read and return what was stored.
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TExpoRow, (TPermaString, Name), (TPermaInteger, Place), (TPermaString, Label))
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Place READ GetPlace)
    Q_PROPERTY(QString Label READ GetLabel)
public:
    QString Name() const { return Name_->Value(); }
    void SetName(const QString& value) { Name_->SetValue(value); }
    // Defined after TExpoShelf, because it needs that complete type to reach Rows_.
    int GetPlace();
    QString GetLabel()
    {
        // Label is Name followed by Suffix; Name "Uno" with Suffix " (it)" reads "Uno (it)".
        // Suffix is static, so changing it changes the next read of every row.
        Label_->SetValue(Name() + Suffix);
        return Label_->Value();
    }

    static inline QString Suffix;
};

// A shelf holds only its Rows parts, and a row's Place is its position among them.
class TExpoShelf : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TExpoShelf, (TPermaParts, Rows))
};

inline int TExpoRow::GetPlace()
{
    // dynamic_cast gives null when the owner is missing or is not a shelf, and Place is then 0.
    // Otherwise Place is one-based: the first row, at index 0, gets 1.
    auto* shelf = dynamic_cast<TExpoShelf*>(Owner());
    Place_->SetValue(shelf ? shelf->Rows_->IndexOf(this) + 1 : 0);
    return Place_->Value();
}

inline void RegisterShelfModel()
{
    // Rows are stored under "Rows" and shelves under "Shelves". The shelf's Rows attribute holds
    // TExpoRow parts.
    static const bool done = [] {
        RegisterComplexTestModel();
        PermaRegisterClassOf<TExpoRow>();
        PermaRegisterClassOf<TExpoShelf>();
        TPermaClassMetadata* row = GetClassModel()->ClassMetadatas()->Add();
        row->SetName(QStringLiteral("TExpoRow"));
        row->SetPersistence(peStored);
        row->SetStorageName(QStringLiteral("Rows"));
        AddTestAttribute(row, QStringLiteral("Name"), atString)->SetSize(10);
        AddTestAttribute(row, QStringLiteral("Place"), atInteger);
        AddTestAttribute(row, QStringLiteral("Label"), atString)->SetSize(20);
        TPermaClassMetadata* shelf = GetClassModel()->ClassMetadatas()->Add();
        shelf->SetName(QStringLiteral("TExpoShelf"));
        shelf->SetPersistence(peStored);
        shelf->SetStorageName(QStringLiteral("Shelves"));
        AddObjectAttribute(shelf, QStringLiteral("Rows"), atParts, QStringLiteral("TExpoRow"), skExternal);
        return true;
    }();
    (void)done;
}

// A person of the protocol suite: Id is a plain property, Name and Status attributes.
class TProtoPerson : public TPermaObject {
    // Id is backed by the plain field number, with Number and SetNumber, and has no attribute.
    // Name and Status are attributes.
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TProtoPerson, (TPermaString, Name), (TPermaString, Status))
    Q_PROPERTY(int Id READ Number WRITE SetNumber)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Status READ Status WRITE SetStatus)
public:
    int Number() const { return number; }
    void SetNumber(int value) { number = value; }
    QString Name() const { return Name_->Value(); }
    void SetName(const QString& value) { Name_->SetValue(value); }
    QString Status() const { return Status_->Value(); }
    void SetStatus(const QString& value) { Status_->SetValue(value); }

    int number = 0;
};

// The people's family: they are its parts.
class TProtoFamily : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TProtoFamily, (TPermaParts, People))
};

// Also registers the base perma test model before the complex one, then the person and family
// classes.
inline void RegisterProtoModel()
{
    static const bool done = [] {
        RegisterPermaTestModel();
        RegisterComplexTestModel();
        PermaRegisterClassOf<TProtoPerson>();
        PermaRegisterClassOf<TProtoFamily>();
        TPermaClassMetadata* person = GetClassModel()->ClassMetadatas()->Add();
        person->SetName(QStringLiteral("TProtoPerson"));
        person->SetPersistence(peStored);
        person->SetStorageName(QStringLiteral("ProtoPeople"));
        AddTestAttribute(person, QStringLiteral("Name"), atString)->SetSize(10);
        // Status is limited to a single character.
        AddTestAttribute(person, QStringLiteral("Status"), atString)->SetSize(1);
        TPermaClassMetadata* family = GetClassModel()->ClassMetadatas()->Add();
        family->SetName(QStringLiteral("TProtoFamily"));
        family->SetPersistence(peStored);
        family->SetStorageName(QStringLiteral("ProtoFamilies"));
        // People holds the family's TProtoPerson parts, which the protocol suite exposes as rows.
        AddObjectAttribute(family, QStringLiteral("People"), atParts, QStringLiteral("TProtoPerson"), skExternal);
        return true;
    }();
    (void)done;
}

}  // namespace permatest
