// Reading and writing values by property path, and comparing them.
#include "PermaUtils.h"

#include "Currency.h"
#include "Exceptions.h"
#include "PermaMessages.h"
#include "Variants.h"

namespace corvix {

namespace {

// The families of values that compare with one another, in the order of different families.
enum class TValueFamily { Missing, Number, Boolean, Text, Other };

// FamilyOf tests this before the type, so a missing value never lands in the Number, Boolean or
// Text family by its stored type.
bool IsMissing(const QVariant& v)
{
    return VarIsNullOrEmpty(v);
}

bool IsDate(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<VarDate>();
}

bool IsSignedInteger(int typeId)
{
    switch (typeId) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar: return true;
    default: return false;
    }
}

bool IsUnsignedInteger(int typeId)
{
    switch (typeId) {
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

// Dates and currency share the Number family with integers and floats, so a date compares with a
// double. QChar and QByteArray compare as text. The enum's order is also the order between
// families.
TValueFamily FamilyOf(const QVariant& v)
{
    if (IsMissing(v))
        return TValueFamily::Missing;
    const int id = v.typeId();
    if (IsSignedInteger(id) || IsUnsignedInteger(id) || id == QMetaType::Float || id == QMetaType::Double ||
        v.metaType() == QMetaType::fromType<Currency>() || IsDate(v))
        return TValueFamily::Number;
    if (id == QMetaType::Bool)
        return TValueFamily::Boolean;
    if (id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar)
        return TValueFamily::Text;
    return TValueFamily::Other;
}

// Three-way result of -1, 0 or 1. When neither a > b nor a < b holds, as for a NaN double, the
// result is 0.
template <typename T>
int Sign(T a, T b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

// Numbers: exact for integers and currency, else as doubles; a missing value counts as 0.
int CompareNumbers(const QVariant& v1, const QVariant& v2)
{
    const auto isCurrency = [](const QVariant& v) { return v.metaType() == QMetaType::fromType<Currency>(); };
    const auto isInteger = [](const QVariant& v) { return IsMissing(v) || IsSignedInteger(v.typeId()); };
    const auto isUnsigned = [](const QVariant& v) { return IsMissing(v) || IsUnsignedInteger(v.typeId()); };
    // Branch order matters, because a missing value passes all three tests. Int 5 against a
    // missing value takes this branch and gives Sign(5, 0) = 1. Int -1 against UInt 1 skips the
    // exact branches and compares as doubles: -1.0 < 1.0, giving -1.
    if (isInteger(v1) && isInteger(v2))
        return Sign(IsMissing(v1) ? 0 : v1.toLongLong(), IsMissing(v2) ? 0 : v2.toLongLong());
    if (isUnsigned(v1) && isUnsigned(v2))
        return Sign(IsMissing(v1) ? 0 : v1.toULongLong(), IsMissing(v2) ? 0 : v2.toULongLong());
    if ((isCurrency(v1) || IsMissing(v1)) && (isCurrency(v2) || IsMissing(v2)))
        return Sign(IsMissing(v1) ? 0 : v1.value<Currency>().Value, IsMissing(v2) ? 0 : v2.value<Currency>().Value);
    const auto toDouble = [&](const QVariant& v) {
        if (IsMissing(v))
            return 0.0;
        // A date gives its stored Value as a double, so dates order against plain numbers by that
        // value.
        if (IsDate(v))
            return v.value<VarDate>().Value;
        return isCurrency(v) ? v.value<Currency>().ToDouble() : v.toDouble();
    };
    return Sign(toDouble(v1), toDouble(v2));
}

int CompareBooleans(const QVariant& v1, const QVariant& v2)
{
    // A missing value counts as false, and false orders before true.
    return Sign(!IsMissing(v1) && v1.toBool(), !IsMissing(v2) && v2.toBool());
}

// Texts: a missing value counts as the empty text.
int CompareTexts(const QVariant& v1, const QVariant& v2, TPermaCompareOptions options)
{
    QString s1 = VarToStr(v1);
    const QString s2 = VarToStr(v2);
    // With coPartial the first text is cut to the second's length, which makes a prefix test.
    // "Rossi" against "Ro" compares "Ro" with "Ro" and gives 0. A first text shorter than the
    // second is left whole.
    if (options.testFlag(coPartial))
        s1.truncate(s2.size());
    // The third argument is true unless coCaseInsensitive is set. Sign folds a result of any size
    // to -1, 0 or 1.
    const int result = CompareListStrings(s1, s2, !options.testFlag(coCaseInsensitive));
    return Sign(result, 0);
}

// Two values of the same family.
int CompareInFamily(TValueFamily family, const QVariant& v1, const QVariant& v2, TPermaCompareOptions options)
{
    switch (family) {
    case TValueFamily::Number: return CompareNumbers(v1, v2);
    case TValueFamily::Boolean: return CompareBooleans(v1, v2);
    case TValueFamily::Text: return CompareTexts(v1, v2, options);
    case TValueFamily::Missing: return 0;
    case TValueFamily::Other: break;
    }
    // Reached for the Other family, including when one side is missing; a missing value orders
    // first.
    if (IsMissing(v1) || IsMissing(v2))
        return IsMissing(v1) ? (IsMissing(v2) ? 0 : -1) : 1;
    // Values of different types in Other give 0, and so do same-type values that QVariant::compare
    // finds unordered.
    if (v1.metaType() == v2.metaType()) {
        const QPartialOrdering order = QVariant::compare(v1, v2);
        if (order == QPartialOrdering::Less)
            return -1;
        if (order == QPartialOrdering::Greater)
            return 1;
    }
    return 0;
}

}  // namespace

int CompareVariants(const QVariant& v1, const QVariant& v2, TPermaCompareOptions options)
{
    const TValueFamily f1 = FamilyOf(v1);
    const TValueFamily f2 = FamilyOf(v2);
    // Int 3 against the text "3" are Number against Text, so the result is Sign(1, 3) = -1,
    // although their texts agree.
    if (f1 == f2)
        return CompareInFamily(f1, v1, v2, options);
    // A missing value takes the other's family: 0, false or the empty text.
    if (f1 == TValueFamily::Missing)
        return CompareInFamily(f2, v1, v2, options);
    if (f2 == TValueFamily::Missing)
        return CompareInFamily(f1, v1, v2, options);
    // Values of different families are never equal; they order by family.
    return Sign(static_cast<int>(f1), static_cast<int>(f2));
}

void ReadPathValue(TObject* object, const QString& path, QVariant& value)
{
    if (!object) {
        value = Unassigned();
        return;
    }
    // "Self" gives the object itself as a variant, in place of one of its properties.
    if (TextsEqual(path, QStringLiteral("Self"), true)) {
        value = ObjectToVariant(object);
        return;
    }
    TObject* instance = object;
    // instance is passed for ResolvePathProperty to set. No property gives Null, while a property
    // whose holder comes back null gives Unassigned.
    const TPropInfo* prop = ResolvePathProperty(object->ClassType(), path, &instance);
    if (!prop)
        value = Null();
    else if (!instance)
        value = Unassigned();
    else
        value = GetPropValue(instance, prop, true);
}

void WritePathValue(TObject* object, const QString& path, const QVariant& value)
{
    // Writing is skipped without error for a null object, the "Self" path, an unresolved path, a
    // null holder, a read-only property or a null value.
    if (!object || TextsEqual(path, QStringLiteral("Self"), true))
        return;
    TObject* instance = object;
    const TPropInfo* prop = ResolvePathProperty(object->ClassType(), path, &instance);
    if (!prop || !instance || !prop->Writable || VarIsNull(value))
        return;
    switch (prop->Kind) {
    // An empty text sets an enumeration to ordinal 0 and a set to "[]", the empty set's text,
    // instead of passing the empty text on to SetPropValue.
    case tkEnumeration:
        if (value.toString().isEmpty())
            SetOrdProp(instance, prop, 0);
        else
            SetPropValue(instance, prop, value);
        return;
    case tkSet:
        SetPropValue(instance, prop, value.toString().isEmpty() ? QVariant(QStringLiteral("[]")) : value);
        return;
    case tkClass: SetObjectProp(instance, prop, VariantToObject(value)); return;
    default: SetPropValue(instance, prop, value);
    }
}

int CompareObjectsByPath(TObject* object1, TObject* object2, const QString& path, TPermaCompareOptions options)
{
    // Both objects go through ReadPathValue, so a null object or an unresolved path compares as a
    // missing or null value.
    QVariant v1, v2;
    ReadPathValue(object1, path, v1);
    ReadPathValue(object2, path, v2);
    return CompareVariants(v1, v2, options);
}

bool ObjectMatchesPathValue(TObject* object, const QString& path, const QVariant& value, TPermaCompareOptions options)
{
    QVariant own;
    ReadPathValue(object, path, own);
    return CompareVariants(own, value, options) == 0;
}

bool ObjectMatchesPathValues(TObject* object, const TStrings* paths, const QVariant& values,
                             TPermaCompareOptions options)
{
    const bool isArray = VarIsArray(values);
    // One path with a scalar value compares directly. One path with an array goes through the loop
    // and uses only the first element.
    if (paths->Count() == 1 && !isArray)
        return ObjectMatchesPathValue(object, paths->Strings(0), values, options);
    // With no paths every object matches, whatever values holds.
    if (paths->Count() == 0)
        return true;
    if (!isArray)
        throw EVariantError(PermaMessage(permamsg::SVariantTypeCast));
    const QVariantList list = values.toList();
    // Elements beyond the last path are ignored. An array shorter than the paths throws only when
    // the loop reaches the first path without an element, so a mismatch before that returns false
    // first.
    for (int i = 0; i < paths->Count(); ++i) {
        if (i >= list.size())
            throw EVariantError(PermaMessage(permamsg::SVariantArrayBounds));
        if (!ObjectMatchesPathValue(object, paths->Strings(i), list[i], options))
            return false;
    }
    return true;
}

}  // namespace corvix
