/*
 * Converts between IEEE doubles and the 10-byte extended format by bit manipulation.
 * DoubleToExtended rebiases the exponent and widens the 52-bit fraction into a 64-bit mantissa
 * with an explicit integer bit. ExtendedToDouble normalises the mantissa, rounds it to 53 bits
 * through ShiftRound, and falls back to infinities, subnormals or zeros when the exponent leaves
 * double range. Pack and Compose lay out the bytes and the sign for the two directions.
 */
#include "Extended80.h"

#include <bit>
#include <cmath>
#include <limits>

namespace corvix {

namespace {

// Rebiasing adds 16383 - 1023 = 15360, so 1.0, with double exponent 1023, gets extended exponent
// 16383.
constexpr int kDoubleBias = 1023;
constexpr int kExtendedBias = 16383;

Extended80 Pack(bool negative, std::uint16_t exponent, std::uint64_t mantissa)
{
    Extended80 out{};
    // Mantissa bytes go out least significant first; bytes 8 and 9 hold the 15-bit exponent with
    // the sign in the top bit.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    const std::uint16_t se = static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0));
    out[8] = static_cast<std::uint8_t>(se);
    out[9] = static_cast<std::uint8_t>(se >> 8);
    return out;
}

double Compose(bool negative, std::uint64_t bits)
{
    return std::bit_cast<double>(bits | (negative ? (std::uint64_t{1} << 63) : 0));
}

// Shifts right by `shift`, rounding to nearest with ties to even.
std::uint64_t ShiftRound(std::uint64_t value, int shift)
{
    if (shift <= 0)
        return value;
    // At 65 or more, even the half bit is gone, so the result is 0.
    if (shift >= 65)
        return 0;
    // Shift 64 is handled apart because shifting a 64-bit value by 64 is undefined in C++.
    const std::uint64_t kept = shift == 64 ? 0 : value >> shift;
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const std::uint64_t rest = shift == 64 ? value : value & ((std::uint64_t{1} << shift) - 1);
    // Example: value 0b1011, shift 2 gives kept 0b10 and rest 0b11 > half 0b10, so 0b11; with rest
    // 0b10, equal to half, the even kept 0b10 stays.
    if (rest > half || (rest == half && (kept & 1)))
        return kept + 1;
    return kept;
}

}  // namespace

Extended80 DoubleToExtended(double value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = bits >> 63;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);

    if (exponent == 0x7FF) {  // infinity or NaN
        // The integer bit is set and the fraction moves to the top of the mantissa; a zero
        // fraction stays infinity.
        const std::uint64_t mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
        return Pack(negative, 0x7FFF, mantissa);
    }
    if (exponent == 0) {
        if (fraction == 0)
            return Pack(negative, 0, 0);
        // Subnormal double: normalise, the extended range holds it.
        const int lead = std::countl_zero(fraction);  // >= 12
        const std::uint64_t mantissa = fraction << lead;
        // The double's value is fraction * 2^-1074. Example: fraction 1 gives lead 63 and e = 1 -
        // 1023 - 52 = -1074.
        const int e = 1 - kDoubleBias - (lead - 11);
        return Pack(negative, static_cast<std::uint16_t>(e + kExtendedBias), mantissa);
    }
    // The 52-bit fraction sits under the explicit integer bit, so 1.0 becomes mantissa
    // 0x8000000000000000.
    const std::uint64_t mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
    return Pack(negative, static_cast<std::uint16_t>(exponent - kDoubleBias + kExtendedBias), mantissa);
}

double ExtendedToDouble(const Extended80& bytes)
{
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    const std::uint16_t se = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    const bool negative = se & 0x8000;
    int exponent = se & 0x7FFF;

    if (exponent == 0x7FFF) {
        // Without the integer bit, a zero fraction means infinity. Bit 51 is set so that a NaN
        // whose payload lies only in the low 11 bits, dropped by the shift, never turns into
        // infinity.
        const std::uint64_t fraction = mantissa & ~(std::uint64_t{1} << 63);
        if (fraction == 0)
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return Compose(negative, (std::uint64_t{0x7FF} << 52) | (std::uint64_t{1} << 51) | (fraction >> 11));
    }
    // A zero mantissa is zero whatever the exponent, keeping the sign.
    if (mantissa == 0)
        return negative ? -0.0 : 0.0;
    if (exponent == 0)
        exponent = 1;  // denormal extended: same scale as the smallest normal

    // Normalise so that the top bit is set (also covers unnormals).
    const int lead = std::countl_zero(mantissa);
    // Example: 1.0 stored as exponent 16383 with mantissa 2^63 gives lead 0 and e = 0.
    mantissa <<= lead;
    int e = exponent - kExtendedBias - lead;  // value = mantissa * 2^(e - 63)

    if (e > kDoubleBias)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    if (e >= 1 - kDoubleBias) {
        // Dropping 11 of the 64 bits leaves the 53 a normal double holds, integer bit included.
        std::uint64_t m = ShiftRound(mantissa, 11);  // 53 bits, may carry to 54
        // All ones rounding up gives 2^53; halving it and raising e keeps the value, but may push
        // it past the largest exponent.
        if (m >> 53) {
            m >>= 1;
            ++e;
            if (e > kDoubleBias)
                return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        }
        const std::uint64_t biased = static_cast<std::uint64_t>(e + kDoubleBias);
        // Bit 52 of m is the implicit leading bit and is masked off.
        return Compose(negative, (biased << 52) | (m & ((std::uint64_t{1} << 52) - 1)));
    }
    // Subnormal result: fraction = value / 2^-1074.
    const int shift = 11 + (1 - kDoubleBias - e);
    const std::uint64_t m = ShiftRound(mantissa, shift);  // may round up into the smallest normal
    // A carry into bit 52 lands in the exponent field as 1, which is exactly the smallest normal.
    return Compose(negative, m);
}

}  // namespace corvix
