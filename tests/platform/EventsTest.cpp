/*
 * Checks that TEvent handlers compare equal only when bound to the same object and member
 * function, or when copied from one another, and that calling one forwards its argument.
 */
#include "Events.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Heard and Other share a signature, so only the member pointer tells apart two handlers on one
// object.
struct TListener {
    int calls = 0;
    void Heard(int n) { calls += n; }
    void Other(int n) { calls -= n; }
};

TEST(Events, HandlersAreTheSameOnlyForTheSameCodeAndObject)
{
    TListener a, b;
    using TIntEvent = TEvent<void(int)>;
    const TIntEvent heardA(&a, &TListener::Heard);
    EXPECT_EQ(heardA, TIntEvent(&a, &TListener::Heard));
    EXPECT_NE(heardA, TIntEvent(&b, &TListener::Heard));
    EXPECT_NE(heardA, TIntEvent(&a, &TListener::Other));
    heardA(3);
    EXPECT_EQ(a.calls, 3);

    // Two lambdas of the same text are two handlers; a copy is the same one.
    const TIntEvent lambda([&](int n) { b.calls += n; });
    const TIntEvent copy = lambda;
    EXPECT_EQ(lambda, copy);
    EXPECT_NE(lambda, TIntEvent([&](int n) { b.calls += n; }));
    EXPECT_NE(lambda, TIntEvent());
    EXPECT_EQ(TIntEvent(), TIntEvent(nullptr));
    EXPECT_FALSE(TIntEvent());
    copy(2);
    EXPECT_EQ(b.calls, 2);
}

}  // namespace
}  // namespace corvix
