#pragma once

// Run-time type information: the class registry and the published properties of classes.
//
// Conventions (see docs/architecture.md):
// - published property = Q_PROPERTY; the ones QObject itself declares (objectName) are left out;
// - declared default: Q_CLASSINFO("default:<Prop>", "<value>") with a number, an enumeration
//   name, "True"/"False" or a set text "[a,b]"; a property without it has no default;
// - stored flag: Q_PROPERTY ... STORED false, or Q_CLASSINFO("stored:<Prop>", "<Method>") naming
//   a Q_INVOKABLE const method that answers bool (Qt 6 takes no function after STORED);
// - dates: a TDateTime (double) property with Q_CLASSINFO("type:<Prop>", "TDateTime"), since Qt
//   reports an alias by the type it stands for ("TDate" and "TTime" are dates as well);
// - currency: a property of type Currency;
// - class-typed: a pointer to a TObject-derived gadget or a QObject-derived class; values travel
//   as TObject pointers, and in a QVariant as the object's number (ObjectToVariant /
//   VariantToObject);
// - enumerations: Q_ENUM; sets: Q_FLAG over an enumeration whose members are the bits 1 << n.

#include "Object.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace corvix {

// The kinds of property types.
enum TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString,
    tkClassRef,
    tkPointer,
    tkProcedure
};

// The storage of a floating-point property.
enum class TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// One published property of a class.
struct TPropInfo {
    QString Name;
    TTypeKind Kind = tkUnknown;
    TFloatType FloatType = TFloatType::ftDouble;  // tkFloat only
    bool IsDateTime = false;                      // tkFloat declared as TDateTime
    QByteArray TypeName;                          // Qt's type name, or the "type:<Prop>" declaration
    bool Readable = false;
    bool Writable = false;
    bool HasDefault = false;
    qint64 Default = 0;          // ordinal default when HasDefault
    QString DefaultText;         // the declared default as written
    bool StoredConst = true;     // constant part of the stored flag
    QByteArray StoredMethod;     // Q_INVOKABLE bool method deciding it, or empty
    QMetaEnum EnumInfo;          // enumeration or set element type, when known
    TClass PropClass = nullptr;  // class of a class-typed property
    TClass DeclaringClass = nullptr;
    QMetaProperty Property;
};

using TPropList = std::vector<const TPropInfo*>;
using TObjectFactory = std::function<TObject*()>;

// --- class registry ---------------------------------------------------------------------

// Registers cls under its class name; a factory makes it creatable by CreateInstance. Registering
// another class under a name already taken raises EFilerError.
void RegisterClass(TClass cls, TObjectFactory factory = {});
void RegisterClassAlias(TClass cls, const QString& alias);
void UnRegisterClass(TClass cls);
// The registered class of that name (letters A-Z compared without case); nullptr when unknown.
TClass GetClass(const QString& name);
// As GetClass, raising EClassNotFound "Class %s not found" when unknown.
TClass FindClass(const QString& name);
// A new object of a registered class; EClassNotFound when cls has no factory.
std::unique_ptr<TObject> CreateInstance(TClass cls);

// Registers T with a factory when T can be made without arguments.
template <typename T>
void RegisterClassOf()
{
    static_assert(std::is_base_of_v<TObject, T>, "a registered class derives from TObject");
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        RegisterClass(&T::staticMetaObject, [] { return static_cast<TObject*>(new T()); });
    else
        RegisterClass(&T::staticMetaObject);
}

// --- property lists ---------------------------------------------------------------------

// Published properties in declaration order, ancestors first.
const TPropList& GetPropList(TClass cls);
// The property of that name (without case) or nullptr.
const TPropInfo* GetPropInfo(TClass cls, const QString& name);
const TPropInfo* GetPropInfo(const TObject* obj, const QString& name);
// Raises EPropertyError "Property %s does not exist" when not found.
const TPropInfo* FindPropInfo(TClass cls, const QString& name);
TTypeKind PropType(TClass cls, const QString& name);
bool IsPublishedProp(TClass cls, const QString& name);

// Whether the property's value is stored (its stored flag, asking the object when a method decides).
bool IsStoredProp(TObject* obj, const TPropInfo* prop);

// --- values -----------------------------------------------------------------------------

// The value as a variant: enumerations and sets as names when preferStrings (sets without
// brackets), Booleans as bool, dates as double, currency as Currency, objects as TObject*.
QVariant GetPropValue(TObject* obj, const TPropInfo* prop, bool preferStrings = true);
QVariant GetPropValue(TObject* obj, const QString& name, bool preferStrings = true);
// Writes a value; enumerations and sets by name or ordinal. EPropertyError for values the
// property cannot take.
void SetPropValue(TObject* obj, const TPropInfo* prop, const QVariant& value);
void SetPropValue(TObject* obj, const QString& name, const QVariant& value);

qint64 GetOrdProp(TObject* obj, const TPropInfo* prop);
void SetOrdProp(TObject* obj, const TPropInfo* prop, qint64 value);
double GetFloatProp(TObject* obj, const TPropInfo* prop);
void SetFloatProp(TObject* obj, const TPropInfo* prop, double value);
QString GetStrProp(TObject* obj, const TPropInfo* prop);
void SetStrProp(TObject* obj, const TPropInfo* prop, const QString& value);
QString GetEnumProp(TObject* obj, const TPropInfo* prop);
void SetEnumProp(TObject* obj, const TPropInfo* prop, const QString& value);
QString GetSetProp(TObject* obj, const TPropInfo* prop, bool brackets = false);
void SetSetProp(TObject* obj, const TPropInfo* prop, const QString& value);
// The object held, or nullptr; with minClass, an object not of that class gives nullptr.
TObject* GetObjectProp(TObject* obj, const TPropInfo* prop, TClass minClass = nullptr);
// Raises EPropertyError "Invalid property value" for an object not of the property's class.
void SetObjectProp(TObject* obj, const TPropInfo* prop, TObject* value);

// The object as a number (ObjectNumber in Object.h); 0 for none.
QVariant ObjectToVariant(TObject* obj);
// The object a variant holds: a QObject that is a TObject, or the number of a live object handed
// out by ObjectToVariant (0: none). EPropertyError "Invalid property value" for any other number
// (no object, or one destroyed since) or value.
TObject* VariantToObject(const QVariant& value);

// --- enumerations and sets --------------------------------------------------------------

template <typename E>
QMetaEnum EnumTypeInfo()
{
    return QMetaEnum::fromType<E>();
}
// The name of an ordinal; the empty text when it has none.
QString GetEnumName(const QMetaEnum& info, qint64 value);
// The ordinal of a name (without case), or -1.
qint64 GetEnumValue(const QMetaEnum& info, const QString& name);
// Member names in ascending order, separated by ",", optionally within "[" "]".
QString SetToString(const QMetaEnum& info, qint64 value, bool brackets = false);
QString SetToString(const TPropInfo* prop, qint64 value, bool brackets = false);
// Parses "a,b" or "[a, b]"; EPropertyError "Invalid property element: %s" for an unknown name.
qint64 StringToSet(const QMetaEnum& info, const QString& value);
qint64 StringToSet(const TPropInfo* prop, const QString& value);

}  // namespace corvix
