#pragma once

#include <array>
#include <cstdint>

namespace corvix {

// The 10-byte extended floating-point format of binary streams (little-endian: 64-bit
// mantissa with explicit integer bit, then 15-bit exponent and sign), converted bit-exactly
// without relying on the compiler's long double.
using Extended80 = std::array<std::uint8_t, 10>;

// Every double is exactly representable.
Extended80 DoubleToExtended(double value);
// Rounds to nearest, ties to even; out-of-range values become infinities or (sub)normal zeros.
double ExtendedToDouble(const Extended80& bytes);

}  // namespace corvix
