/*
 * Describes the published properties of each meta-object as TPropInfo records, built once from
 * Qt's property metadata and class info and then cached. It reads and writes those properties on
 * TObjects according to each one's kind. A class registry maps folded names and aliases to
 * meta-objects, and to optional factories for CreateInstance. Every access passes CheckAccess and
 * then ReadRaw or WriteRaw, which take QMetaProperty's QObject or gadget path by the object's
 * class. The typed getters and setters convert between QVariant and ordinals, doubles, strings,
 * enumeration names, set texts and object numbers, throwing EPropertyError for anything they
 * cannot place.
 */
#include "Reflection.h"

#include "AsciiText.h"

#include "Currency.h"
#include "DateTime.h"
#include "Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace corvix {

namespace {

[[noreturn]] void InvalidValue()
{
    throw EPropertyError(QStringLiteral("Invalid property value"));
}

// The live object a number stands for; a number that stands for none is no value an object
// property can take.
TObject* ObjectOfNumber(qint64 number)
{
    // Number 0 means no object and yields null. Any other number that NumberedObject does not map,
    // such as that of an object destroyed since, throws.
    TObject* object = NumberedObject(number);
    if (number != 0 && !object)
        InvalidValue();
    return object;
}

[[noreturn]] void InvalidElement(const QString& name)
{
    throw EPropertyError(QStringLiteral("Invalid property element: %1").arg(name));
}

[[noreturn]] void InvalidType(const TPropInfo* prop)
{
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(QString::fromLatin1(prop->TypeName)));
}

[[noreturn]] void UnknownProperty(const QString& name)
{
    throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
}

// --- class registry -------------------------------------------------------------------

struct Registry {
    // Guards both hashes; every registry function takes it before touching them.
    std::mutex lock;
    QHash<QString, TClass> byName;  // folded name or alias -> class
    // Only classes registered with a factory appear here; CreateInstance throws for the rest.
    QHash<TClass, TObjectFactory> factories;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

void AddName(Registry& r, TClass cls, const QString& name)
{
    // Names are stored folded, as GetClass looks them up. A second registration of the same name
    // for the same class is accepted; for another class it throws EFilerError.
    const QString key = FoldAsciiText(name);
    const auto it = r.byName.constFind(key);
    if (it != r.byName.constEnd() && it.value() != cls)
        throw EFilerError(QStringLiteral("A class named %1 already exists").arg(name));
    r.byName.insert(key, cls);
}

// --- property lists -------------------------------------------------------------------

struct ClassProps {
    // Owns the TPropInfo records; list and byName hold raw pointers into them, which stay valid as
    // long as this ClassProps does.
    std::vector<std::unique_ptr<TPropInfo>> owned;
    TPropList list;
    QHash<QString, const TPropInfo*> byName;  // folded
};

struct PropCache {
    std::mutex lock;
    // PropsOf only adds entries, so the lists and infos it hands out stay valid after its lock is
    // released.
    std::unordered_map<TClass, std::unique_ptr<ClassProps>> classes;
};

PropCache& ThePropCache()
{
    static PropCache cache;
    return cache;
}

QByteArray BareTypeName(const QByteArray& typeName)
{
    // "const corvix::TDate" becomes "TDate".
    QByteArray name = typeName.trimmed();
    if (name.startsWith("const "))
        name = name.mid(6);
    const qsizetype colons = name.lastIndexOf("::");
    return colons < 0 ? name : name.mid(colons + 2);
}

bool IsBooleanProp(const TPropInfo* prop)
{
    // Bool properties are classified as tkEnumeration; this test tells them apart from real
    // enumerations.
    return prop->Property.metaType().id() == QMetaType::Bool;
}

bool IsUnsignedType(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return true;
    // An enumeration declared over an unsigned type counts as unsigned through its metatype flag.
    default: return (type.flags() & QMetaType::IsUnsignedEnumeration) != 0;
    }
}

bool IsDateTypeName(const QByteArray& name)
{
    return name == "TDateTime" || name == "TDate" || name == "TTime";
}

void ClassifyKind(TPropInfo& info)
{
    const QMetaProperty& p = info.Property;
    const QMetaType type = p.metaType();
    const QByteArray bare = BareTypeName(info.TypeName);
    // A flags property also counts as an enum type, so the flag test must come first.
    if (p.isFlagType()) {
        info.Kind = tkSet;
        info.EnumInfo = p.enumerator();
        return;
    }
    if (p.isEnumType()) {
        info.Kind = tkEnumeration;
        info.EnumInfo = p.enumerator();
        return;
    }
    switch (type.id()) {
    case QMetaType::Bool: info.Kind = tkEnumeration; return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: info.Kind = tkInteger; return;
    case QMetaType::Char: info.Kind = tkChar; return;
    case QMetaType::QChar:
    case QMetaType::Char16: info.Kind = tkWChar; return;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: info.Kind = tkInt64; return;
    case QMetaType::Float:
        info.Kind = tkFloat;
        info.FloatType = TFloatType::ftSingle;
        return;
    case QMetaType::Double:
        info.Kind = tkFloat;
        info.FloatType = TFloatType::ftDouble;
        // TDateTime, TDate and TTime travel as double, so only the declared name marks a date.
        info.IsDateTime = IsDateTypeName(bare);
        return;
    case QMetaType::QString: info.Kind = tkUString; return;
    case QMetaType::QByteArray: info.Kind = tkLString; return;
    case QMetaType::QVariant: info.Kind = tkVariant; return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
    case QMetaType::QByteArrayList: info.Kind = tkDynArray; return;
    case QMetaType::VoidStar: info.Kind = tkPointer; return;
    default: break;
    }
    // Currency is tested before the flag-based tests and becomes a float of kind ftCurr.
    if (type == QMetaType::fromType<Currency>()) {
        info.Kind = tkFloat;
        info.FloatType = TFloatType::ftCurr;
    } else if (type.flags() & (QMetaType::PointerToQObject | QMetaType::PointerToGadget)) {
        info.Kind = tkClass;
        info.PropClass = type.metaObject();
    } else if (type.flags() & QMetaType::IsEnumeration) {
        info.Kind = tkEnumeration;
    } else if (bare == "TClass" || bare.startsWith("QMetaObject")) {
        info.Kind = tkClassRef;
    } else if (bare.startsWith("function<")) {
        info.Kind = tkMethod;
    } else if (info.TypeName.startsWith("QList<") || info.TypeName.startsWith("std::vector<")) {
        info.Kind = tkDynArray;
    } else if (type.flags() & QMetaType::IsGadget) {
        info.Kind = tkRecord;
    } else if (info.TypeName.endsWith('*')) {
        info.Kind = tkPointer;
    }
}

QString ClassInfoValue(TClass cls, const QString& key)
{
    const int index = cls->indexOfClassInfo(key.toUtf8().constData());
    // Empty QString when the class has no such info.
    return index < 0 ? QString() : QString::fromUtf8(cls->classInfo(index).value());
}

bool HasClassInfo(TClass cls, const QString& key)
{
    return cls->indexOfClassInfo(key.toUtf8().constData()) >= 0;
}

qint64 ParseOrdinalDefault(const TPropInfo& info, const QString& text)
{
    bool ok = false;
    // A number is taken first. Otherwise the text is read by kind: "True" on a bool gives 1, a set
    // text gives its members' bits OR-ed, and "A" on a char gives 65. Anything else throws.
    const qint64 number = text.toLongLong(&ok);
    if (ok)
        return number;
    if (info.Kind == tkEnumeration) {
        if (IsBooleanProp(&info)) {
            if (SameTextAscii(text, u"True"))
                return 1;
            if (SameTextAscii(text, u"False"))
                return 0;
        } else if (info.EnumInfo.isValid()) {
            const qint64 value = GetEnumValue(info.EnumInfo, text);
            // GetEnumValue answers -1 for an unknown name, which falls through to the throw.
            if (value >= 0)
                return value;
        }
    } else if (info.Kind == tkSet && info.EnumInfo.isValid()) {
        return StringToSet(info.EnumInfo, text);
    } else if ((info.Kind == tkChar || info.Kind == tkWChar) && text.size() == 1) {
        return text[0].unicode();
    }
    throw EPropertyError(QStringLiteral("Invalid default for property %1: %2").arg(info.Name, text));
}

void ReadDeclarations(TClass cls, TPropInfo& info)
{
    // Qt reports an alias by the type it stands for; the declared name comes from "type:<Prop>".
    const QString typeKey = QStringLiteral("type:") + info.Name;
    // The "type:<Prop>" info replaces TypeName, and IsDateTime is recomputed from it, since Qt
    // reports a TDateTime property as plain double.
    if (HasClassInfo(cls, typeKey)) {
        info.TypeName = ClassInfoValue(cls, typeKey).toUtf8();
        info.IsDateTime = info.Kind == tkFloat && info.FloatType == TFloatType::ftDouble &&
                          IsDateTypeName(BareTypeName(info.TypeName));
    }
    const QString defaultKey = QStringLiteral("default:") + info.Name;
    if (HasClassInfo(cls, defaultKey)) {
        info.HasDefault = true;
        info.DefaultText = ClassInfoValue(cls, defaultKey);
        switch (info.Kind) {
        case tkInteger:
        case tkInt64:
        case tkChar:
        case tkWChar:
        case tkEnumeration:
        // Only ordinal kinds get a parsed Default; the other kinds keep only DefaultText.
        case tkSet: info.Default = ParseOrdinalDefault(info, info.DefaultText); break;
        default: break;
        }
    }
    // STORED false in Q_PROPERTY starts StoredConst at false. A "stored:" info can then force
    // false or name a method; the method is looked up now, so a missing one fails when the class's
    // list is first built.
    info.StoredConst = info.Property.isStored();
    const QString storedKey = QStringLiteral("stored:") + info.Name;
    if (HasClassInfo(cls, storedKey)) {
        const QString stored = ClassInfoValue(cls, storedKey);
        if (SameTextAscii(stored, u"false")) {
            info.StoredConst = false;
        } else if (!SameTextAscii(stored, u"true")) {
            info.StoredMethod = stored.toUtf8();
            if (cls->indexOfMethod(info.StoredMethod + "()") < 0)
                throw EPropertyError(
                    QStringLiteral("Stored method %1 of property %2 not found").arg(stored, info.Name));
        }
    }
}

std::unique_ptr<ClassProps> BuildClassProps(TClass cls)
{
    auto props = std::make_unique<ClassProps>();
    int first = 0;
    // QObject's own properties, such as objectName, are left out for QObject classes.
    if (ClassInheritsFrom(cls, &QObject::staticMetaObject))
        first = QObject::staticMetaObject.propertyCount();
    for (int i = first; i < cls->propertyCount(); ++i) {
        auto info = std::make_unique<TPropInfo>();
        info->Property = cls->property(i);
        info->Name = QString::fromLatin1(info->Property.name());
        info->TypeName = info->Property.typeName();
        info->Readable = info->Property.isReadable();
        info->Writable = info->Property.isWritable();
        // CheckAccess later requires the object's class to derive from this class.
        info->DeclaringClass = info->Property.enclosingMetaObject();
        ClassifyKind(*info);
        ReadDeclarations(cls, *info);
        // A property republished by a descendant keeps its ancestor's place.
        const QString key = FoldAsciiText(info->Name);
        // A base declaring A and B with a descendant redeclaring A gives the list [A', B]. byName
        // then points at A', and both records stay owned.
        if (const TPropInfo* earlier = props->byName.value(key)) {
            *std::find(props->list.begin(), props->list.end(), earlier) = info.get();
        } else {
            props->list.push_back(info.get());
        }
        props->byName.insert(key, info.get());
        props->owned.push_back(std::move(info));
    }
    return props;
}

const ClassProps* PropsOf(TClass cls)
{
    if (!cls)
        return nullptr;
    PropCache& cache = ThePropCache();
    // The lock is held while building, so two threads never build the same class's list twice.
    std::lock_guard guard(cache.lock);
    auto it = cache.classes.find(cls);
    if (it == cache.classes.end())
        it = cache.classes.emplace(cls, BuildClassProps(cls)).first;
    return it->second.get();
}

// --- raw access -----------------------------------------------------------------------

bool IsQObjectClass(TClass cls)
{
    return ClassInheritsFrom(cls, &QObject::staticMetaObject);
}

void CheckAccess(const TObject* obj, const TPropInfo* prop)
{
    if (!prop)
        throw EPropertyError(QStringLiteral("Property not assigned"));
    // An info from one class cannot be used on an object of an unrelated class; that reads as an
    // unknown property.
    if (!obj || !ClassInheritsFrom(obj->ClassType(), prop->DeclaringClass))
        UnknownProperty(prop->Name);
}

QVariant ReadRaw(TObject* obj, const TPropInfo* prop)
{
    CheckAccess(obj, prop);
    if (!prop->Readable)
        throw EPropertyError(QStringLiteral("Property %1 is write-only").arg(prop->Name));
    void* target = obj->PropertyTarget();
    // QObject classes read through the QObject that PropertyTarget gives; gadgets read at the
    // object itself.
    if (IsQObjectClass(obj->ClassType()))
        return prop->Property.read(static_cast<QObject*>(target));
    return prop->Property.readOnGadget(target);
}

void WriteRaw(TObject* obj, const TPropInfo* prop, const QVariant& value)
{
    CheckAccess(obj, prop);
    if (!prop->Writable)
        throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(prop->Name));
    void* target = obj->PropertyTarget();
    const bool written = IsQObjectClass(obj->ClassType()) ? prop->Property.write(static_cast<QObject*>(target), value)
                                                          : prop->Property.writeOnGadget(target, value);
    // A false write, for example a value that does not convert to the property's type, becomes
    // "Invalid property value".
    if (!written)
        InvalidValue();
}

// The integer held by an enumeration or flags value, read by its size.
qint64 RawOrdinal(const QVariant& value)
{
    const QMetaType type = value.metaType();
    const void* data = value.constData();
    const bool isUnsigned = IsUnsignedType(type);
    // Signed sizes sign-extend: a one-byte value 0xFF reads as -1 when signed and as 255 when
    // unsigned.
    switch (type.sizeOf()) {
    case 1: return isUnsigned ? qint64(*static_cast<const quint8*>(data)) : *static_cast<const qint8*>(data);
    case 2: return isUnsigned ? qint64(*static_cast<const quint16*>(data)) : *static_cast<const qint16*>(data);
    case 4: return isUnsigned ? qint64(*static_cast<const quint32*>(data)) : *static_cast<const qint32*>(data);
    case 8: return *static_cast<const qint64*>(data);
    default: return value.toLongLong();
    }
}

QVariant FromRawOrdinal(const QMetaType& type, qint64 ordinal)
{
    // Only the low bytes are kept: 300 into a one-byte type stores 44. Other sizes throw.
    QVariant value(type);
    void* data = value.data();
    switch (type.sizeOf()) {
    case 1: {
        const auto v = static_cast<qint8>(ordinal);
        std::memcpy(data, &v, 1);
        break;
    }
    case 2: {
        const auto v = static_cast<qint16>(ordinal);
        std::memcpy(data, &v, 2);
        break;
    }
    case 4: {
        const auto v = static_cast<qint32>(ordinal);
        std::memcpy(data, &v, 4);
        break;
    }
    case 8: std::memcpy(data, &ordinal, 8); break;
    default: InvalidValue();
    }
    return value;
}

bool FitsType(const QMetaType& type, qint64 value)
{
    // An unsigned char accepts 0 to 255 and a short -32768 to 32767; 64-bit types accept every
    // value.
    const int bits = static_cast<int>(type.sizeOf()) * 8;
    if (bits >= 64)
        return true;
    if (IsUnsignedType(type))
        return value >= 0 && value < (qint64(1) << bits);
    return value >= -(qint64(1) << (bits - 1)) && value < (qint64(1) << (bits - 1));
}

bool IsTextVariant(const QVariant& value)
{
    const int id = value.metaType().id();
    // QChar counts as text, so char properties accept it as a one-character string.
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// The number a value converts to; "Invalid property value" for null and non-numbers.
qint64 IntegerOf(const QVariant& value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // A null variant is rejected even when it would convert to a number.
    if (value.isNull() || !ok)
        InvalidValue();
    return number;
}

bool IsEnumMember(const QMetaEnum& info, qint64 value)
{
    for (int i = 0; i < info.keyCount(); ++i)
        if (info.value(i) == value)
            return true;
    return false;
}

qint64 AllSetMembers(const QMetaEnum& info)
{
    qint64 all = 0;
    for (int i = 0; i < info.keyCount(); ++i)
        all |= static_cast<quint32>(info.value(i));
    return all;
}

void* PointerHeld(const QVariant& value)
{
    // Reads the first pointer-sized word of the variant's data, which for the pointer types of
    // tkClass properties is the pointer itself.
    return value.isValid() ? *static_cast<void* const*>(value.constData()) : nullptr;
}

QString PropEnumName(const TPropInfo* prop, qint64 value)
{
    if (IsBooleanProp(prop))
        return value ? QStringLiteral("True") : QStringLiteral("False");
    return GetEnumName(prop->EnumInfo, value);
}

qint64 PropEnumValue(const TPropInfo* prop, const QString& name)
{
    if (IsBooleanProp(prop))
        return SameTextAscii(name, u"True") ? 1 : SameTextAscii(name, u"False") ? 0 : -1;
    return GetEnumValue(prop->EnumInfo, name);
}

void RequireKind(const TPropInfo* prop, std::initializer_list<TTypeKind> kinds)
{
    if (std::find(kinds.begin(), kinds.end(), prop->Kind) == kinds.end())
        InvalidType(prop);
}

}  // namespace

// --- class registry ---------------------------------------------------------------------

void RegisterClass(TClass cls, TObjectFactory factory)
{
    if (!cls)
        return;
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // The class is keyed by its unqualified name. A later registration of the same class with a
    // factory replaces the earlier factory.
    AddName(r, cls, ClassNameOf(cls));
    if (factory)
        r.factories.insert(cls, std::move(factory));
}

void RegisterClassAlias(TClass cls, const QString& alias)
{
    if (!cls)
        return;
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    AddName(r, cls, alias);
}

void UnRegisterClass(TClass cls)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // Removes every name and alias that maps to cls.
    for (auto it = r.byName.begin(); it != r.byName.end();)
        it = it.value() == cls ? r.byName.erase(it) : std::next(it);
    r.factories.remove(cls);
}

TClass GetClass(const QString& name)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    return r.byName.value(FoldAsciiText(name), nullptr);
}

TClass FindClass(const QString& name)
{
    TClass cls = GetClass(name);
    if (!cls)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
    return cls;
}

std::unique_ptr<TObject> CreateInstance(TClass cls)
{
    TObjectFactory factory;
    {
        Registry& r = TheRegistry();
        std::lock_guard guard(r.lock);
        // The factory is copied out and called after the lock is released, so a factory may use
        // the registry without deadlocking on the non-recursive mutex.
        factory = r.factories.value(cls);
    }
    if (!factory)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(ClassNameOf(cls)));
    // The caller owns what the factory returns.
    return std::unique_ptr<TObject>(factory());
}

// --- property lists ---------------------------------------------------------------------

const TPropList& GetPropList(TClass cls)
{
    // A null class gets one shared empty list.
    static const TPropList empty;
    const ClassProps* props = PropsOf(cls);
    return props ? props->list : empty;
}

const TPropInfo* GetPropInfo(TClass cls, const QString& name)
{
    const ClassProps* props = PropsOf(cls);
    return props ? props->byName.value(FoldAsciiText(name), nullptr) : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* obj, const QString& name)
{
    return obj ? GetPropInfo(obj->ClassType(), name) : nullptr;
}

const TPropInfo* FindPropInfo(TClass cls, const QString& name)
{
    const TPropInfo* prop = GetPropInfo(cls, name);
    if (!prop)
        UnknownProperty(name);
    return prop;
}

TTypeKind PropType(TClass cls, const QString& name)
{
    return FindPropInfo(cls, name)->Kind;
}

bool IsPublishedProp(TClass cls, const QString& name)
{
    return GetPropInfo(cls, name) != nullptr;
}

bool IsStoredProp(TObject* obj, const TPropInfo* prop)
{
    CheckAccess(obj, prop);
    // A constant false wins over any method; the method, when named, is called on each query.
    if (!prop->StoredConst)
        return false;
    if (prop->StoredMethod.isEmpty())
        return true;
    const TClass cls = obj->ClassType();
    const QMetaMethod method = cls->method(cls->indexOfMethod(prop->StoredMethod + "()"));
    bool stored = true;
    const bool called = IsQObjectClass(cls) ? method.invoke(static_cast<QObject*>(obj->PropertyTarget()),
                                                            Qt::DirectConnection, Q_RETURN_ARG(bool, stored))
                                            : method.invokeOnGadget(obj->PropertyTarget(), Q_RETURN_ARG(bool, stored));
    if (!called)
        throw EPropertyError(QStringLiteral("Stored method %1 of property %2 not found")
                                 .arg(QString::fromUtf8(prop->StoredMethod), prop->Name));
    return stored;
}

// --- values -----------------------------------------------------------------------------

QVariant GetPropValue(TObject* obj, const TPropInfo* prop, bool preferStrings)
{
    CheckAccess(obj, prop);
    switch (prop->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar: {
        const qint64 ordinal = GetOrdProp(obj, prop);
        // Values that fit int come back as int, and others as qlonglong: an unsigned 3000000000
        // comes back as qlonglong.
        if (ordinal >= std::numeric_limits<int>::min() && ordinal <= std::numeric_limits<int>::max())
            return QVariant(static_cast<int>(ordinal));
        return QVariant(static_cast<qlonglong>(ordinal));
    }
    case tkInt64: return QVariant(static_cast<qlonglong>(GetOrdProp(obj, prop)));
    case tkEnumeration:
        if (IsBooleanProp(prop))
            return QVariant(GetOrdProp(obj, prop) != 0);
        // With preferStrings an enumeration comes back as its name, or as its number when the
        // value has no name.
        if (preferStrings)
            return GetEnumProp(obj, prop);
        return QVariant(static_cast<int>(GetOrdProp(obj, prop)));
    case tkSet:
        if (preferStrings)
            return GetSetProp(obj, prop);
        return QVariant(static_cast<int>(GetOrdProp(obj, prop)));
    case tkFloat:
        // Currency is returned as read rather than through double, so its value is not rounded.
        if (prop->FloatType == TFloatType::ftCurr)
            return ReadRaw(obj, prop);
        return QVariant(GetFloatProp(obj, prop));
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return GetStrProp(obj, prop);
    // An object travels as its number, so reading the property hands the object a number if it had
    // none.
    case tkClass: return ObjectToVariant(GetObjectProp(obj, prop));
    case tkMethod: return QString::fromLatin1(prop->TypeName);
    case tkVariant:
    case tkDynArray:
    case tkRecord:
    case tkArray: return ReadRaw(obj, prop);
    default: InvalidType(prop);
    }
}

QVariant GetPropValue(TObject* obj, const QString& name, bool preferStrings)
{
    if (!obj)
        UnknownProperty(name);
    return GetPropValue(obj, FindPropInfo(obj->ClassType(), name), preferStrings);
}

void SetPropValue(TObject* obj, const TPropInfo* prop, const QVariant& value)
{
    CheckAccess(obj, prop);
    switch (prop->Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar: {
        // Char kinds take one-character text as its code: "A" stores 65, while "AB" or "" throws.
        if ((prop->Kind == tkChar || prop->Kind == tkWChar) && IsTextVariant(value)) {
            const QString text = value.toString();
            if (text.size() != 1)
                InvalidValue();
            SetOrdProp(obj, prop, text[0].unicode());
            return;
        }
        SetOrdProp(obj, prop, IntegerOf(value));
        return;
    }
    case tkEnumeration: {
        qint64 ordinal = -1;
        if (IsTextVariant(value)) {
            ordinal = PropEnumValue(prop, value.toString());
            if (ordinal < 0)
                InvalidElement(value.toString());
        } else if (value.metaType().id() == QMetaType::Bool) {
            ordinal = value.toBool() ? 1 : 0;
        } else {
            ordinal = IntegerOf(value);
        }
        // A bool accepts only 0 or 1; an enumeration with metadata accepts only its members'
        // values.
        const bool valid = IsBooleanProp(prop)        ? (ordinal == 0 || ordinal == 1)
                           : prop->EnumInfo.isValid() ? IsEnumMember(prop->EnumInfo, ordinal)
                                                      : true;
        if (!valid)
            InvalidValue();
        SetOrdProp(obj, prop, ordinal);
        return;
    }
    case tkSet: {
        if (IsTextVariant(value)) {
            SetSetProp(obj, prop, value.toString());
            return;
        }
        const qint64 mask = IntegerOf(value);
        // With members 1, 2 and 4, mask 9 has bit 8 outside them and throws.
        if (prop->EnumInfo.isValid() && (mask & ~AllSetMembers(prop->EnumInfo)) != 0)
            InvalidValue();
        SetOrdProp(obj, prop, mask);
        return;
    }
    case tkFloat: {
        if (prop->FloatType == TFloatType::ftCurr && value.metaType() == QMetaType::fromType<Currency>()) {
            WriteRaw(obj, prop, value);
            return;
        }
        // Dates and date-times become the TDateTime double before the usual float path.
        if (value.metaType().id() == QMetaType::QDateTime) {
            SetFloatProp(obj, prop, QDateTimeToDateTime(value.toDateTime()));
            return;
        }
        if (value.metaType().id() == QMetaType::QDate) {
            SetFloatProp(obj, prop, QDateToDateTime(value.toDate()));
            return;
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (value.isNull() || !ok)
            InvalidValue();
        SetFloatProp(obj, prop, number);
        return;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        // A null variant is accepted and stores an empty string.
        if (!value.isNull() && !value.canConvert<QString>())
            InvalidValue();
        SetStrProp(obj, prop, value.toString());
        return;
    case tkClass: SetObjectProp(obj, prop, VariantToObject(value)); return;
    case tkVariant: WriteRaw(obj, prop, value); return;
    case tkDynArray:
    case tkRecord:
    case tkArray: {
        QVariant converted = value;
        // The value must convert to the property's exact metatype before it is written.
        if (!converted.convert(prop->Property.metaType()))
            InvalidValue();
        WriteRaw(obj, prop, converted);
        return;
    }
    default: InvalidType(prop);
    }
}

void SetPropValue(TObject* obj, const QString& name, const QVariant& value)
{
    if (!obj)
        UnknownProperty(name);
    SetPropValue(obj, FindPropInfo(obj->ClassType(), name), value);
}

qint64 GetOrdProp(TObject* obj, const TPropInfo* prop)
{
    CheckAccess(obj, prop);
    switch (prop->Kind) {
    case tkEnumeration:
    case tkSet: {
        const QVariant value = ReadRaw(obj, prop);
        return IsBooleanProp(prop) ? (value.toBool() ? 1 : 0) : RawOrdinal(value);
    }
    case tkInteger:
    case tkInt64:
    case tkChar: return ReadRaw(obj, prop).toLongLong();
    case tkWChar: {
        const QVariant value = ReadRaw(obj, prop);
        // A QChar is read as its code unit.
        if (value.metaType().id() == QMetaType::QChar)
            return value.value<QChar>().unicode();
        return value.toLongLong();
    }
    // The ordinal of an object property is the object's number, 0 for none.
    case tkClass: return ObjectNumber(GetObjectProp(obj, prop));
    default: InvalidType(prop);
    }
}

void SetOrdProp(TObject* obj, const TPropInfo* prop, qint64 value)
{
    CheckAccess(obj, prop);
    const QMetaType type = prop->Property.metaType();
    switch (prop->Kind) {
    case tkEnumeration:
    case tkSet:
        if (IsBooleanProp(prop))
            WriteRaw(obj, prop, QVariant(value != 0));
        else
            WriteRaw(obj, prop, FromRawOrdinal(type, value));
        return;
    case tkWChar:
        // Only 0 to 0xFFFF fits a UTF-16 code unit.
        if (value < 0 || value > 0xFFFF)
            InvalidValue();
        if (type.id() == QMetaType::QChar)
            WriteRaw(obj, prop, QVariant(QChar(static_cast<char16_t>(value))));
        else
            WriteRaw(obj, prop, FromRawOrdinal(type, value));
        return;
    case tkInteger:
    case tkInt64:
    case tkChar: {
        // The range is checked before converting: 70000 into a short throws.
        if (!FitsType(type, value))
            InvalidValue();
        QVariant converted(static_cast<qlonglong>(value));
        if (!converted.convert(type))
            InvalidValue();
        WriteRaw(obj, prop, converted);
        return;
    }
    // The number is turned back into its live object; 0 stores null, and an unknown number throws.
    case tkClass: SetObjectProp(obj, prop, ObjectOfNumber(value)); return;
    default: InvalidType(prop);
    }
}

double GetFloatProp(TObject* obj, const TPropInfo* prop)
{
    RequireKind(prop, {tkFloat});
    const QVariant value = ReadRaw(obj, prop);
    if (prop->FloatType == TFloatType::ftCurr)
        return value.value<Currency>().ToDouble();
    return value.toDouble();
}

void SetFloatProp(TObject* obj, const TPropInfo* prop, double value)
{
    RequireKind(prop, {tkFloat});
    // Values for date-typed properties pass CheckDateTime before they are written.
    if (prop->IsDateTime)
        CheckDateTime(value);
    switch (prop->FloatType) {
    case TFloatType::ftCurr: WriteRaw(obj, prop, QVariant::fromValue(Currency::FromDouble(value))); return;
    case TFloatType::ftSingle: WriteRaw(obj, prop, QVariant(static_cast<float>(value))); return;
    default: WriteRaw(obj, prop, QVariant(value)); return;
    }
}

QString GetStrProp(TObject* obj, const TPropInfo* prop)
{
    RequireKind(prop, {tkString, tkLString, tkWString, tkUString});
    const QVariant value = ReadRaw(obj, prop);
    // QByteArray properties hold UTF-8, decoded here and encoded again by SetStrProp.
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

void SetStrProp(TObject* obj, const TPropInfo* prop, const QString& value)
{
    RequireKind(prop, {tkString, tkLString, tkWString, tkUString});
    if (prop->Property.metaType().id() == QMetaType::QByteArray)
        WriteRaw(obj, prop, QVariant(value.toUtf8()));
    else
        WriteRaw(obj, prop, QVariant(value));
}

QString GetEnumProp(TObject* obj, const TPropInfo* prop)
{
    RequireKind(prop, {tkEnumeration});
    const qint64 ordinal = GetOrdProp(obj, prop);
    const QString name = PropEnumName(prop, ordinal);
    // A value with no name is shown as its number.
    return name.isEmpty() ? QString::number(ordinal) : name;
}

void SetEnumProp(TObject* obj, const TPropInfo* prop, const QString& value)
{
    RequireKind(prop, {tkEnumeration});
    const qint64 ordinal = PropEnumValue(prop, value);
    if (ordinal < 0)
        InvalidElement(value);
    SetOrdProp(obj, prop, ordinal);
}

QString GetSetProp(TObject* obj, const TPropInfo* prop, bool brackets)
{
    RequireKind(prop, {tkSet});
    return SetToString(prop, GetOrdProp(obj, prop), brackets);
}

void SetSetProp(TObject* obj, const TPropInfo* prop, const QString& value)
{
    RequireKind(prop, {tkSet});
    SetOrdProp(obj, prop, StringToSet(prop, value));
}

TObject* GetObjectProp(TObject* obj, const TPropInfo* prop, TClass minClass)
{
    RequireKind(prop, {tkClass});
    const QVariant value = ReadRaw(obj, prop);
    void* held = PointerHeld(value);
    TObject* result = nullptr;
    // QObject pointer properties hold a QObject*, reached back through dynamic_cast; gadget
    // pointers are the TObject itself.
    if (held && (value.metaType().flags() & QMetaType::PointerToQObject))
        result = dynamic_cast<TObject*>(static_cast<QObject*>(held));
    else
        result = static_cast<TObject*>(held);
    // An object of the wrong class yields null rather than an error.
    if (result && minClass && !result->InheritsFrom(minClass))
        return nullptr;
    return result;
}

void SetObjectProp(TObject* obj, const TPropInfo* prop, TObject* value)
{
    RequireKind(prop, {tkClass});
    // The object must derive from the property's declared class.
    if (value && !value->InheritsFrom(prop->PropClass))
        InvalidValue();
    // A QObject's address is that of its class (QObject comes first); a gadget's is the object.
    void* target = value ? value->PropertyTarget() : nullptr;
    // The variant is built from the property's metatype and the address of the pointer, so it
    // holds that pointer.
    WriteRaw(obj, prop, QVariant(prop->Property.metaType(), &target));
}

QVariant ObjectToVariant(TObject* obj)
{
    return QVariant(static_cast<qlonglong>(ObjectNumber(obj)));
}

TObject* VariantToObject(const QVariant& value)
{
    if (value.isNull())
        return nullptr;
    const QMetaType type = value.metaType();
    // A QObject pointer is taken directly, and an integer of any width is read as an object
    // number; every other type throws.
    if (type.flags() & QMetaType::PointerToQObject)
        return dynamic_cast<TObject*>(value.value<QObject*>());
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: return ObjectOfNumber(value.toLongLong());
    default: InvalidValue();
    }
}

// --- enumerations and sets --------------------------------------------------------------

QString GetEnumName(const QMetaEnum& info, qint64 value)
{
    if (!info.isValid())
        return {};
    // A value without a key gives an empty name.
    return QString::fromLatin1(info.valueToKey(static_cast<int>(value)));
}

qint64 GetEnumValue(const QMetaEnum& info, const QString& name)
{
    if (!info.isValid())
        return -1;
    // The first key that matches the trimmed name wins; -1 when none does or info is invalid.
    const QString trimmed = name.trimmed();
    for (int i = 0; i < info.keyCount(); ++i)
        if (SameTextAscii(QString::fromLatin1(info.key(i)), trimmed))
            return info.value(i);
    return -1;
}

QString SetToString(const QMetaEnum& info, qint64 value, bool brackets)
{
    // The single-bit members, in ascending order of their bits.
    std::vector<std::pair<qint64, QString>> members;
    if (info.isValid()) {
        for (int i = 0; i < info.keyCount(); ++i) {
            const qint64 bit = static_cast<quint32>(info.value(i));
            // With A=1, B=2, C=4 and AC=5, value 5 gives "A,C": AC has two bits and is skipped,
            // and a second key for a bit already listed is skipped too.
            const bool single = bit != 0 && (bit & (bit - 1)) == 0;
            const bool known =
                std::any_of(members.begin(), members.end(), [bit](const auto& m) { return m.first == bit; });
            if (single && (value & bit) && !known)
                members.emplace_back(bit, QString::fromLatin1(info.key(i)));
        }
    }
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& m : members)
        names << m.second;
    const QString text = names.join(QLatin1Char(','));
    // With brackets, value 5 reads "[A,C]", and an empty set reads "[]".
    return brackets ? QLatin1Char('[') + text + QLatin1Char(']') : text;
}

QString SetToString(const TPropInfo* prop, qint64 value, bool brackets)
{
    return SetToString(prop ? prop->EnumInfo : QMetaEnum(), value, brackets);
}

qint64 StringToSet(const QMetaEnum& info, const QString& value)
{
    // Brackets are optional and empty parts are skipped: "[A, C]" gives 5, and "[]" gives 0.
    QString text = value.trimmed();
    if (text.startsWith(QLatin1Char('[')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(']')))
        text.chop(1);
    qint64 result = 0;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const qint64 bit = GetEnumValue(info, name);
        // One unknown name fails the whole text.
        if (bit < 0)
            InvalidElement(name);
        result |= bit;
    }
    return result;
}

qint64 StringToSet(const TPropInfo* prop, const QString& value)
{
    return StringToSet(prop ? prop->EnumInfo : QMetaEnum(), value);
}

}  // namespace corvix
