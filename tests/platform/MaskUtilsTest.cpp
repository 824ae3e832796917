/*
 * Checks how FormatMaskText lays a value into a mask. Digits fill positions left to right and the
 * blank character fills the rest. '>' and '<' shift case, and a backslash makes the next character
 * literal. '/' takes the date separator. An empty mask gives empty text. The Override installs
 * settings whose date separator is '.'.
 */
#include "MaskUtils.h"

#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;

TEST(MaskUtilsTest, FormatMaskTextLaysTheValueOut)
{
    TFormatSettings settings = InvariantFormatSettings();
    settings.DateSeparator = u'.';
    test::Override<TFormatSettings> dots(GetFormatSettings, SetFormatSettings, settings);
    const struct {
        const char* mask;
        const char* value;
        const char* expected;
    } cases[] = {
        {"000-000;0;_", "12345", "123-45_"},
        {"000-000;1;_", "123-456", "123-456"},
        {"000-000", "123-456", "123-456"},
        {">LL<ll;0; ", "abCD", "ABcd"},
        {">L<>l;0", "ab", "Ab"},
        {"\\(000\\);0", "12", "(12_)"},
        {"!99/99;0;*", "1231", "12.31"},
        {"99:99;0", "1", "1_:__"},
        {"", "abc", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMaskText(c.mask, c.value), c.expected) << c.mask;
}
