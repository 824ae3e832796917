// A driver that reads the dictionary into the unit maker includes the persistence model and the maker
// together; the attribute kinds of both must stay apart and agree by name.

#include "PermaModel.h"
#include "VtUnitMaker.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

using namespace corvix;

namespace {

// The maker's kind for a model kind, by name; atUnknown for the kinds the maker has no field for.
vtunitmaker_enums::TPOAttributeType MakerKindOf(TPermaAttributeType type)
{
    const QMetaEnum modelKinds = QMetaEnum::fromType<TPermaAttributeType>();
    const QMetaEnum makerKinds = QMetaEnum::fromType<vtunitmaker_enums::TPOAttributeType>();
    bool found = false;
    const int value = makerKinds.keyToValue(modelKinds.valueToKey(type), &found);
    return found ? static_cast<vtunitmaker_enums::TPOAttributeType>(value) : vtunitmaker_enums::atUnknown;
}

}  // namespace

TEST(VtUnitMakerWithModelTest, BothAttributeKindsMeetInOneUnit)
{
    // Unqualified names are the model's; the maker's are reached through their namespace.
    static_assert(std::is_same_v<decltype(atString), TPermaAttributeType>);
    static_assert(std::is_same_v<decltype(vtunitmaker_enums::atString), vtunitmaker_enums::TPOAttributeType>);

    const std::pair<TPermaAttributeType, const char*> cases[] = {
        {atInteger, "Integer"},       {atFloat, "Float"},       {atCurrency, "Currency"},   {atBoolean, "Boolean"},
        {atString, "String"},         {atDateTime, "DateTime"}, {atBlob, "Blob"},           {atMemo, "Memo"},
        {atGraphic, "Graphic"},       {atPart, "Part"},         {atReference, "Reference"}, {atParts, "Parts"},
        {atReferences, "References"}, {atDate, "Unknown"},      {atTime, "Unknown"},        {atEnum, "Unknown"}};
    for (const auto& [kind, makerName] : cases)
        EXPECT_EQ(POAttributeTypeName(MakerKindOf(kind)), QString::fromLatin1(makerName)) << makerName;
}
