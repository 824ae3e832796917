/*
 * Checks the variant helpers: null versus unassigned, the type code and numeric or string class
 * each kind of QVariant maps to, conversion to text and to date-time numbers, and GUID text and
 * byte forms. Conversions run under invariant format settings, so results do not depend on the
 * machine's locale.
 */
#include "Exceptions.h"
#include "Formats.h"
#include "Variants.h"

#include <gtest/gtest.h>
#include <QSize>

using namespace corvix;

TEST(VariantsTest, NullIsDistinctFromUnassigned)
{
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_FALSE(VarIsEmpty(Null()));
    EXPECT_TRUE(VarIsEmpty(Unassigned()));
    EXPECT_TRUE(VarIsClear(Unassigned()));
    EXPECT_FALSE(VarIsNull(Unassigned()));
    EXPECT_TRUE(VarIsNull(QVariant(QMetaType::fromType<int>())));  // a typed null, as from a query
    EXPECT_TRUE(VarIsNullOrEmpty(Null()));
    EXPECT_TRUE(VarIsNullOrEmpty(Unassigned()));
    // An empty string is a value, so it is neither null nor empty.
    EXPECT_FALSE(VarIsNullOrEmpty(QVariant(QString())));
    EXPECT_FALSE(VarIsNull(QVariant(0)));
}

TEST(VariantsTest, TypesClassifyEachKind)
{
    struct Case {
        QVariant v;
        int type;
        bool numeric;
        bool str;
    };
    const Case cases[] = {
        {Unassigned(), varEmpty, false, false},
        {Null(), varNull, false, false},
        {QVariant::fromValue<short>(1), varSmallint, true, false},
        {QVariant(1), varInteger, true, false},
        {QVariant::fromValue<uchar>(1), varByte, true, false},
        {QVariant(1.5f), varSingle, true, false},
        {QVariant(1.5), varDouble, true, false},
        {VarFromCurrency(Currency::FromScaled(5)), varCurrency, true, false},
        {VarFromDateTime(1.5), varDate, false, false},
        {QVariant(true), varBoolean, true, false},
        {QVariant(qint64(1)), varInt64, true, false},
        {QVariant(QStringLiteral("a")), varUString, false, true},
        {QVariant(QByteArray("a")), varString, false, true},
        {VarArrayOf({1, 2}), varArray | varVariant, false, false},
        {QVariant(QSize(1, 1)), varUnknown, false, false},
    };
    // Booleans count as numeric and dates do not; only Unicode and byte strings count as strings;
    // a type with no mapping, such as QSize, gives varUnknown.
    for (const Case& c : cases) {
        EXPECT_EQ(VarType(c.v), c.type) << c.v.typeName();
        EXPECT_EQ(VarIsNumeric(c.v), c.numeric) << c.v.typeName();
        EXPECT_EQ(VarIsStr(c.v), c.str) << c.v.typeName();
    }
    // A date is its own kind, so it differs from a double holding the same number.
    EXPECT_NE(VarFromDateTime(1.5), QVariant(1.5));
    EXPECT_EQ(VarFromDateTime(1.5), VarFromDateTime(1.5));
    EXPECT_TRUE(VarIsArray(VarArrayOf({1})));
    // The high bound is the last index: three elements give 2.
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({1, 2, 3})), 2);
}

TEST(VariantsTest, VarToStrAndVarToDateTime)
{
    TScopedFormatSettings scoped(InvariantFormatSettings());
    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(VarToStr(Unassigned()), "");
    EXPECT_EQ(VarToStr(QVariant(true)), "True");
    EXPECT_EQ(VarToStr(QVariant(2.5)), "2.5");
    EXPECT_EQ(VarToStr(QVariant(42)), "42");
    // Currency keeps four decimal places, so the scaled value 125000 reads as 12.5.
    EXPECT_EQ(VarToStr(VarFromCurrency(Currency::FromScaled(125000))), "12.5");
    EXPECT_EQ(VarToStr(VarFromDateTime(EncodeDate(2022, 10, 4))), "2022-10-04");
    EXPECT_THROW(VarToStr(VarArrayOf({1})), EVariantError);
    EXPECT_DOUBLE_EQ(VarToDateTime(VarFromDateTime(3.25)), 3.25);
    // 06:00 is a quarter of a day, so it adds 0.25 to the date number.
    EXPECT_DOUBLE_EQ(VarToDateTime(QVariant(QStringLiteral("2022-10-04 06:00"))), EncodeDate(2022, 10, 4) + 0.25);
    // Null has no date, so conversion throws instead of giving 0.
    EXPECT_THROW(VarToDateTime(Null()), EVariantError);
}

TEST(VariantsTest, GuidTextAndBytes)
{
    const TGUID g = CreateGUID();
    const QString text = GUIDToString(g);
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters, with the digits in upper case.
    EXPECT_EQ(text.size(), 38);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_EQ(StringToGUID(text), g);
    // Each call makes a new GUID.
    EXPECT_NE(CreateGUID(), g);

    const TGUID fixed = StringToGUID(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
    EXPECT_EQ(GUIDToString(fixed), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    // The first three fields are stored least significant byte first, so 00112233 becomes 33 22 11
    // 00; the last eight bytes keep their written order.
    EXPECT_EQ(GUIDToBytes(fixed).toHex(),
              "3322110055447766"
              "8899aabbccddeeff");
    EXPECT_EQ(BytesToGUID(GUIDToBytes(fixed)), fixed);
    // 15 bytes, one short of a GUID, are refused.
    EXPECT_THROW(BytesToGUID(QByteArray(15, 0)), EConvertError);

    for (const char* bad : {"00112233-4455-6677-8899-aabbccddeeff", "{00112233-4455-6677-8899-aabbccddeefg}",
                            "{00112233x4455-6677-8899-aabbccddeeff}", "", "{}"}) {
        // Refused: no braces, a non-hex digit, a wrong separator, an empty string and braces
        // alone.
        EXPECT_THROW(StringToGUID(QString::fromLatin1(bad)), EConvertError) << bad;
    }
}
