// Property paths, published-property lists and enumeration names.
#include "PermaUtils.h"

#include "Exceptions.h"
#include "Formats.h"
#include "PermaMessages.h"
#include "Variants.h"

#include <algorithm>

namespace corvix {

namespace {

// These are the property kinds that TPermaProperties keeps; any other kind is dropped from its
// list.
bool Listed(TTypeKind kind)
{
    switch (kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkFloat:
    case tkString:
    case tkSet:
    case tkClass:
    case tkWChar:
    case tkLString:
    case tkWString:
    case tkVariant:
    case tkArray:
    case tkRecord:
    case tkInt64:
    case tkDynArray:
    case tkUString: return true;
    default: return false;
    }
}

int CompareNames(const QString& a, const QString& b)
{
    return CompareListStrings(a, b, false);
}

}  // namespace

// Walks a dotted path one name at a time. For "Font.Name", Font is looked up on cls and must be
// tkClass; its PropClass becomes cls, and Name's TPropInfo is returned. When instance points to a
// non-null object, it is advanced to the object that owns the last property. A missing name or a
// non-class intermediate gives null.
const TPropInfo* ResolvePathProperty(TClass cls, const QString& path, TObject** instance)
{
    if (!cls)
        return nullptr;
    const QStringList names = path.split(QLatin1Char('.'));
    const TPropInfo* prop = nullptr;
    for (qsizetype i = 0; i < names.size(); ++i) {
        prop = GetPropInfo(cls, names[i]);
        if (!prop)
            return nullptr;
        if (i == names.size() - 1)
            break;
        if (prop->Kind != tkClass)
            return nullptr;
        // If GetObjectProp yields null partway along, the later steps leave *instance null.
        if (instance && *instance)
            *instance = GetObjectProp(*instance, prop);
        cls = prop->PropClass;
    }
    return prop;
}

QString GetPropInfoName(const TPropInfo* propInfo)
{
    return propInfo->Name;
}

void EnumNamesToList(const QMetaEnum& typeInfo, TStrings* strings, int prefixLength)
{
    std::vector<std::pair<int, QString>> values;
    for (int i = 0; i < typeInfo.keyCount(); ++i)
        values.emplace_back(typeInfo.value(i), QString::fromLatin1(typeInfo.key(i)));
    // Names are ordered by numeric value, and the stable sort keeps declaration order among keys
    // with the same value.
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    WithinUpdate(*strings, [&] {
        strings->Clear();
        for (const auto& [value, name] : values)
            strings->Add(name.mid(prefixLength));
    });
}

// TPermaProperties

TPermaProperties::TPermaProperties(TObject* instance)
    : TPermaProperties(instance ? instance->ClassType() : nullptr, instance)
{}

TPermaProperties::TPermaProperties(TClass cls, TObject* instance) : instance_(instance), class_(cls)
{
    // A null class gives an empty list, and GetValues and GetTexts then only throw from
    // CheckIndex.
    if (!cls)
        return;
    for (const TPropInfo* prop : GetPropList(cls))
        if (Listed(prop->Kind))
            props_.push_back(prop);
    // The stable sort orders properties by name and keeps the GetPropList order when names compare
    // equal.
    std::stable_sort(props_.begin(), props_.end(),
                     [](const TPropInfo* a, const TPropInfo* b) { return CompareNames(a->Name, b->Name) < 0; });
}

void TPermaProperties::CheckIndex(int index) const
{
    // Every indexed getter goes through this check, so any out-of-range index throws instead of
    // reading past the list.
    if (index < 0 || index >= Count())
        throw Exception(PermaMessage(permamsg::SPropertiesIndexOutOfRange, QStringLiteral("TPermaProperties")));
}

const TPropInfo* TPermaProperties::GetPropInfos(int index) const
{
    CheckIndex(index);
    return props_[index];
}

QString TPermaProperties::GetNames(int index) const
{
    return GetPropInfos(index)->Name;
}

TTypeKind TPermaProperties::GetTypes(int index) const
{
    return GetPropInfos(index)->Kind;
}

QVariant TPermaProperties::GetValues(int index) const
{
    const TPropInfo* prop = GetPropInfos(index);
    // With no instance this returns Unassigned rather than throwing, unlike GetTexts.
    if (!instance_)
        return Unassigned();
    if (prop->Kind != tkFloat)
        return GetPropValue(instance_, prop, true);
    // Float properties are split three ways: currency values become currency variants, date-time
    // values become date variants, and the rest become plain doubles.
    if (prop->FloatType == TFloatType::ftCurr)
        return VarFromCurrency(GetPropValue(instance_, prop, true).value<Currency>());
    if (prop->IsDateTime)
        return VarFromDateTime(GetFloatProp(instance_, prop));
    return QVariant(GetFloatProp(instance_, prop));
}

QString TPermaProperties::GetTexts(int index) const
{
    const TPropInfo* prop = GetPropInfos(index);
    if (!instance_)
        throw Exception(PermaMessage(permamsg::SPropertiesInstanceUnassigned, QStringLiteral("TPermaProperties")));
    switch (prop->Kind) {
    case tkString:
    case tkLString:
    // String kinds are wrapped in single quotes, so the value abc gives 'abc'.
    case tkWString: return QLatin1Char('\'') + GetStrProp(instance_, prop) + QLatin1Char('\'');
    default: break;
    }
    const QVariant value = GetValues(index);
    if (VarType(value) != varDate)
        return VarToStr(value);
    const TDateTime date = value.value<VarDate>().Value;
    // A date of 0 gives an empty string. Values of 1 or more print as date and time, and values
    // below 1 print as time only; for example, 0.5 gives the time text for noon.
    if (date == 0)
        return {};
    return date >= 1 ? DateTimeToStr(date) : TimeToStr(date);
}

}  // namespace corvix
