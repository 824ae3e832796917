/*
 * Tests conversion between double and the ten-byte extended format: a little-endian 64-bit
 * mantissa with an explicit leading one, then sign and a 15-bit exponent biased by 16383. Known
 * encodings are checked both ways. Round trips cover normal, subnormal and extreme doubles.
 * Narrowing is checked for rounding and range limits.
 */
#include "Extended80.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace corvix;

namespace {

// Puts the mantissa low byte first into bytes 0 to 7 and signExp into bytes 8 and 9, so 0xC000 is
// the sign bit plus exponent 0x4000.
Extended80 Bytes(std::uint64_t mantissa, std::uint16_t signExp)
{
    Extended80 out{};
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    out[8] = static_cast<std::uint8_t>(signExp);
    out[9] = static_cast<std::uint8_t>(signExp >> 8);
    return out;
}

}  // namespace

TEST(Extended80Test, KnownEncodings)
{
    struct Case {
        double value;
        std::uint64_t mantissa;
        std::uint16_t signExp;
    };
    // 3.0 is 1.5 times 2^1: mantissa 0xC000000000000000, exponent 16383 + 1 = 0x4000. denorm_min
    // is 2^-1074, which the wider exponent holds as a normal value with exponent 16383 - 1074.
    const Case cases[] = {
        {1.0, 0x8000000000000000ull, 0x3FFF},
        {-2.0, 0x8000000000000000ull, 0xC000},
        {0.5, 0x8000000000000000ull, 0x3FFE},
        {3.0, 0xC000000000000000ull, 0x4000},
        {0.0, 0, 0},
        {-0.0, 0, 0x8000},
        {std::numeric_limits<double>::infinity(), 0x8000000000000000ull, 0x7FFF},
        {std::numeric_limits<double>::denorm_min(), 0x8000000000000000ull, 16383 - 1074},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DoubleToExtended(c.value), Bytes(c.mantissa, c.signExp)) << c.value;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ExtendedToDouble(Bytes(c.mantissa, c.signExp))),
                  std::bit_cast<std::uint64_t>(c.value))
            << c.value;
    }
}

TEST(Extended80Test, EveryKindOfDoubleRoundTrips)
{
    const double values[] = {1.0 / 3.0,
                             -123456.789,
                             1e300,
                             -1e-300,
                             2.2250738585072014e-308,
                             4.9406564584124654e-320,
                             std::numeric_limits<double>::max(),
                             45678.5};
    for (double v : values)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ExtendedToDouble(DoubleToExtended(v))), std::bit_cast<std::uint64_t>(v))
            << v;
    EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));
}

// Narrowing drops the low 11 of the 64 mantissa bits to leave the 53 of a double, and 0x400 is
// half of the dropped unit 0x800. Exponent 0x7000 is far above the double range and 0x0100 is far
// below its smallest subnormal.
TEST(Extended80Test, NarrowingRoundsToNearestEvenAndSaturates)
{
    // 1 + 2^-53 exactly half way between 1 and the next double: ties to even gives 1.
    EXPECT_EQ(ExtendedToDouble(Bytes(0x8000000000000400ull, 0x3FFF)), 1.0);
    // Just above half way rounds up.
    EXPECT_EQ(ExtendedToDouble(Bytes(0x8000000000000401ull, 0x3FFF)), 1.0 + std::ldexp(1.0, -52));
    // All mantissa bits set rounds up to the next power of two.
    EXPECT_EQ(ExtendedToDouble(Bytes(0xFFFFFFFFFFFFFFFFull, 0x3FFF)), 2.0);
    // Beyond the double range.
    EXPECT_TRUE(std::isinf(ExtendedToDouble(Bytes(0x8000000000000000ull, 0x7000))));
    EXPECT_EQ(ExtendedToDouble(Bytes(0x8000000000000000ull, 0x0100)), 0.0);
}
