/*
 * Exercises shared helpers: month names cached in the language current at their first lookup until
 * FinalizeMonthNames clears them, conversion between colour integers and six-digit hex text,
 * string properties read and written by name, and widening the short date format to a four-digit
 * year. The year test installs fresh settings for each case through TScopedFormatSettings, and
 * SetFourDigitYearFormat changes the settings that GetFormatSettings then reads back.
 */
#include "Component.h"
#include "Formats.h"
#include "VtCommonMessages.h"
#include "VtMultiLanguage.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace corvix::VtCommonMessages;

TEST(VtCommonMessagesTest, MonthNamesKeepTheLanguageOfTheirFirstUse)
{
    // Clears any names cached by earlier tests, so the next lookup builds them in English.
    FinalizeMonthNames();
    SetCurrentLanguage(mlEnglish);
    EXPECT_EQ(GetMonthName(9), QStringLiteral("September"));
    // Switching language does not rebuild the cached list, so the English names stay.
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(GetMonthName(1), QStringLiteral("January"));
    EXPECT_EQ(GetMonthName(12), QStringLiteral("December"));
    // Only 1 to 12 are months; 0 and 13 give an empty string.
    EXPECT_EQ(GetMonthName(0), QString());
    EXPECT_EQ(GetMonthName(13), QString());
    FinalizeMonthNames();
    // After clearing, the list is rebuilt in the language now current, Italian.
    EXPECT_EQ(GetMonthName(5), QStringLiteral("Maggio"));
}

TEST(VtCommonMessagesTest, ColorsAndHexTexts)
{
    const int orange = RGBHexToColor(QStringLiteral("FF8000"));
    // Text is read as red, green, blue but stored with red in the lowest byte: FF gives 255, 80
    // gives 128 * 256 and 00 gives 0.
    EXPECT_EQ(orange, 255 + 128 * 256);
    EXPECT_EQ(ColorToRGBHex(orange), QStringLiteral("FF8000"));
    EXPECT_EQ(RGBHexToColor(QStringLiteral("0a0B0c")), 0x0C0B0A);
    EXPECT_EQ(ColorToRGBHex(0x0C0B0A), QStringLiteral("0A0B0C"));
    EXPECT_EQ(ColorToRGBHex(int(0xFF0000FFu)), QStringLiteral("FF0000"));  // highest byte ignored
    // Surrounding spaces are trimmed before the length check, and 0000FF puts FF in the blue byte,
    // the highest of the three.
    EXPECT_EQ(RGBHexToColor(QStringLiteral(" 0000FF ")), 0xFF0000);
    // After trimming, any length other than six gives 0 without an error; "  FF80  " trims to four
    // characters.
    for (const char* wrongLength : {"", "FF80", "  FF80  ", "FF80000"})
        EXPECT_EQ(RGBHexToColor(QString::fromLatin1(wrongLength)), 0) << wrongLength;
    // Six characters that are not all hex digits throw instead of giving 0, and signs and an inner
    // space are refused as well.
    for (const char* notHex : {"GG0000", "00-100", "+10000", "F 8000"})
        EXPECT_THROW(RGBHexToColor(QString::fromLatin1(notHex)), EConvertError) << notHex;
}

TEST(VtCommonMessagesTest, PublishedStringProperties)
{
    TComponent component;
    // Property names match whatever their case.
    SetStrPropIfPublished(&component, QStringLiteral("name"), QStringLiteral("Grid1"));
    EXPECT_EQ(component.Name(), QStringLiteral("Grid1"));
    EXPECT_EQ(GetStrPropIfPublished(&component, QStringLiteral("Name")), QStringLiteral("Grid1"));
    // Properties of other kinds and missing ones are left alone.
    component.SetTag(7);
    // Tag is not a string property, so setting it by name does nothing and reading it gives an
    // empty string.
    SetStrPropIfPublished(&component, QStringLiteral("Tag"), QStringLiteral("9"));
    EXPECT_EQ(component.Tag(), 7);
    EXPECT_EQ(GetStrPropIfPublished(&component, QStringLiteral("Tag")), QString());
    SetStrPropIfPublished(&component, QStringLiteral("OrderByClause"), QStringLiteral("ID"));
    EXPECT_EQ(GetStrPropIfPublished(&component, QStringLiteral("OrderByClause")), QString());
    EXPECT_EQ(GetStrPropIfPublished(nullptr, QStringLiteral("Name")), QString());
}

TEST(VtCommonMessagesTest, FourDigitYearFormat)
{
    // The cases show the rule: y and Y are counted together, and below four a lowercase run is
    // added after the last one. YY becomes YYyy, and y/mm/dd/y gains two more after its second y.
    const std::pair<const char*, const char*> cases[] = {
        {"dd/mm/yy", "dd/mm/yyyy"},       {"d/m/y", "d/m/yyyy"},        {"yyy-mm-dd", "yyyy-mm-dd"},
        {"YY.mm.dd", "YYyy.mm.dd"},       {"yyyy-mm-dd", "yyyy-mm-dd"}, {"dd/mm", "dd/mm"},
        {"yy/mm/dd yyy", "yy/mm/dd yyy"},  // five: unchanged
        {"y/mm/dd/y", "y/mm/dd/yyy"},
    };
    for (const auto& [format, expected] : cases) {
        TFormatSettings settings = InvariantFormatSettings();
        settings.ShortDateFormat = QString::fromLatin1(format);
        TScopedFormatSettings scoped(settings);
        SetFourDigitYearFormat();
        EXPECT_EQ(GetFormatSettings().ShortDateFormat, QString::fromLatin1(expected)) << format;
    }
}
