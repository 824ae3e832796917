/*
 * Wraps the compiler's overflow-checking builtins: each operation computes into a local and throws
 * EIntOverflow rather than return a wrapped result.
 */
#include "CheckedMath.h"

namespace corvix {

namespace {

[[noreturn]] void RaiseIntOverflow()
{
    throw EIntOverflow(QStringLiteral("Integer overflow"));
}

}  // namespace

int CheckedMultiply(int a, int b)
{
    int product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        RaiseIntOverflow();
    return product;
}

int CheckedAdd(int a, int b)
{
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        RaiseIntOverflow();
    return sum;
}

}  // namespace corvix
