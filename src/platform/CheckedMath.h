#pragma once

// 32-bit integer arithmetic that raises on overflow instead of wrapping round.

#include "Exceptions.h"

namespace corvix {

CORVIX_EXCEPTION_CLASS(EIntOverflow, EIntError)

// The product of two 32-bit integers; EIntOverflow "Integer overflow" when it does not fit.
int CheckedMultiply(int a, int b);
// The sum of two 32-bit integers; EIntOverflow when it does not fit.
int CheckedAdd(int a, int b);

}  // namespace corvix
