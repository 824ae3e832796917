/*
 * Checks the two name mappings of PermaCodeTypeNames: attribute type to Pascal type name and back,
 * and type keyword to its registered type processor. The processor lookups depend on the registry
 * that InitializePermaCode fills, which the global test environment calls before any test runs.
 */
#include "PermaCodeTypeNames.h"

#include <gtest/gtest.h>

using namespace corvix;

// The table is indexed by the attribute type's numeric value, and an empty entry means the type
// has no Pascal name. "string" appears at four indices, but the reverse direction maps it to
// atString only.
TEST(PermaCodeTypeNamesTest, PascalNamesOfTheSeventeenTypes)
{
    const char* pascal[] = {"",          "Integer", "Double", "Currency", "Boolean", "string",
                            "TDateTime", "string",  "string", "string",   "",        "",
                            "",          "",        "TDate",  "TTime",    ""};
    // Ties the table length to PermaAttributeTypeCount at compile time, so a type added to the
    // enum breaks the build until the table gains a row.
    static_assert(std::size(pascal) == PermaAttributeTypeCount);
    for (int type = 0; type < PermaAttributeTypeCount; ++type)
        EXPECT_EQ(AttributeTypeToPascalType(TPermaAttributeType(type)), QLatin1StringView(pascal[type])) << type;

    struct Case {
        const char* name;
        TPermaAttributeType type;
    };
    // The reverse lookup ignores case ("STRING", "double" to atFloat). An empty name, a class name
    // or "Blob" all give atUnknown.
    const Case cases[] = {{"string", atString},     {"STRING", atString}, {"TDateTime", atDateTime},
                          {"double", atFloat},      {"TTime", atTime},    {"", atUnknown},
                          {"TCustomer", atUnknown}, {"Blob", atUnknown},  {"Currency", atCurrency}};
    for (const Case& c : cases)
        EXPECT_EQ(PascalTypeToAttributeType(QString::fromLatin1(c.name)), c.type) << c.name;
}

// Each of the sixteen keywords must find a processor whose ClassType is the expected class's
// staticMetaObject. Several keywords share one processor class.
TEST(PermaCodeTypeNamesTest, SixteenKeywordsEachWithItsProcessorClass)
{
    struct Case {
        const char* keyword;
        const QMetaObject* processor;
    };
    const Case cases[] = {
        {"Boolean", &TSimpleTypeProcessor::staticMetaObject},
        {"Integer", &TSimpleTypeProcessor::staticMetaObject},
        {"Blob", &TSimpleTypeProcessor::staticMetaObject},
        {"Graphic", &TSimpleTypeProcessor::staticMetaObject},
        {"Float", &TFloatTypeProcessor::staticMetaObject},
        {"Currency", &TCurrencyTypeProcessor::staticMetaObject},
        {"String", &TStringTypeProcessor::staticMetaObject},
        {"Memo", &TStringTypeProcessor::staticMetaObject},
        {"DateTime", &TDateTimeTypeProcessor::staticMetaObject},
        {"Date", &TDateTimeTypeProcessor::staticMetaObject},
        {"Time", &TDateTimeTypeProcessor::staticMetaObject},
        {"Part", &TPartTypeProcessor::staticMetaObject},
        {"Reference", &TObjectTypeProcessor::staticMetaObject},
        {"Parts", &TContainerTypeProcessor::staticMetaObject},
        {"References", &TContainerTypeProcessor::staticMetaObject},
        {"Enum", &TEnumTypeProcessor::staticMetaObject},
    };
    for (const Case& c : cases) {
        // The keyword is upper-cased before the lookup, so an all-caps keyword must resolve as
        // well.
        const TTypeProcessor* processor = FindTypeProcessor(QString::fromLatin1(c.keyword).toUpper());
        ASSERT_NE(processor, nullptr) << c.keyword;
        EXPECT_EQ(processor->ClassType(), c.processor) << c.keyword;
    }
    // Two spellings of one keyword give the same processor object. String and Memo have the same
    // class but distinct instances, and an unregistered keyword gives null.
    EXPECT_EQ(FindTypeProcessor(QStringLiteral("string")), FindTypeProcessor(QStringLiteral("String")));
    EXPECT_NE(FindTypeProcessor(QStringLiteral("String")), FindTypeProcessor(QStringLiteral("Memo")));
    EXPECT_EQ(FindTypeProcessor(QStringLiteral("Text")), nullptr);
}
