/*
 * Tests of the exception classes, checked 32-bit arithmetic and casts, component ownership and
 * naming, and the Finally guard. Probe records each Notification as "name:ins" or "name:rem", so
 * the component test can see the notice sent to a watcher when a component is freed.
 */
#include "CheckedMath.h"
#include "Component.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace corvix;

namespace {

class Probe : public TComponent {
public:
    using TComponent::TComponent;
    QStringList seen;

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        seen << QStringLiteral("%1:%2").arg(c->Name()).arg(op == TOperation::opInsert ? "ins" : "rem");
    }
};

}  // namespace

// Outside a handler for that exception, CaptureInner keeps nothing. Inside one it keeps the inner
// exception, and the thrown copy of wrapped still reports the inner's class name and message.
TEST(ExceptionTest, InnerIsCapturedOnlyInsideItsHandler)
{
    EConvertError outside(QStringLiteral("x"));
    Exception plain(QStringLiteral("outer"));
    plain.CaptureInner(&outside);
    EXPECT_EQ(plain.InnerException(), nullptr);

    try {
        try {
            throw EReadError(QStringLiteral("short read"));
        } catch (const Exception& e) {
            Exception wrapped(QStringLiteral("wrapped"));
            wrapped.CaptureInner(&e);
            throw wrapped;
        }
    } catch (const Exception& w) {
        ASSERT_NE(w.InnerException(), nullptr);
        EXPECT_STREQ(w.InnerException()->ClassName(), "EReadError");
        EXPECT_EQ(w.InnerException()->Message(), QStringLiteral("short read"));
    }
}

// InheritsFrom matches ancestor class names. A Clone raises as the original's own class.
TEST(ExceptionTest, ClassNamesAndInheritance)
{
    EReadError e(QStringLiteral("m"), 12);
    EXPECT_STREQ(e.ClassName(), "EReadError");
    EXPECT_TRUE(e.InheritsFrom("EFilerError"));
    EXPECT_TRUE(e.InheritsFrom("Exception"));
    EXPECT_FALSE(e.InheritsFrom("EWriteError"));
    EXPECT_EQ(e.HelpContext(), 12);
    EXPECT_STREQ(e.what(), "m");
    std::unique_ptr<Exception> copy = e.Clone();
    EXPECT_THROW(copy->Raise(), EReadError);
    EXPECT_THROW(Abort(), EAbort);
}

// The checked 32-bit arithmetic: results at the range's edges pass, one step beyond raises
// EIntOverflow, an EIntError.
TEST(ExceptionTest, CheckedArithmeticRaisesIntegerOverflow)
{
    // 214748 × 10000 = 2147480000 fits under INT_MAX (2147483647), while 214749 × 10000 =
    // 2147490000 does not. 2147480000 + 3647 lands exactly on INT_MAX, while INT_MIN × -1 would be
    // 2147483648.
    EXPECT_EQ(CheckedMultiply(214748, 10000), 2147480000);
    EXPECT_EQ(CheckedMultiply(-214748, 10000), -2147480000);
    EXPECT_EQ(CheckedMultiply(INT_MIN, 1), INT_MIN);
    EXPECT_EQ(CheckedAdd(2147480000, 3647), INT_MAX);
    const std::function<int()> overflows[] = {
        [] { return CheckedMultiply(214749, 10000); }, [] { return CheckedMultiply(-214749, 10000); },
        [] { return CheckedMultiply(INT_MIN, -1); },   [] { return CheckedAdd(2147480000, 9900); },
        [] { return CheckedAdd(INT_MIN, -1); },
    };
    for (const auto& overflow : overflows) {
        try {
            overflow();
            ADD_FAILURE() << "no overflow";
        } catch (const EIntError& e) {
            EXPECT_STREQ(e.ClassName(), "EIntOverflow");
            EXPECT_EQ(e.Message(), QStringLiteral("Integer overflow"));
        }
    }
}

// A failed cast raises EInvalidCast; a null object stays null only where that is asked for.
TEST(ExceptionTest, CheckedCastRefusesOtherClasses)
{
    Probe probe;
    TComponent* component = &probe;
    // The true argument only lets a null through as null; an object of another class raises either
    // way.
    EXPECT_EQ(CheckedCast<Probe>(component), &probe);
    TComponent plain;
    EXPECT_THROW(CheckedCast<Probe>(&plain), EInvalidCast);
    EXPECT_THROW(CheckedCast<Probe>(&plain, true), EInvalidCast);
    EXPECT_THROW(CheckedCast<Probe>(static_cast<TComponent*>(nullptr)), EInvalidCast);
    EXPECT_EQ(CheckedCast<Probe>(static_cast<TComponent*>(nullptr), true), nullptr);
}

TEST(ComponentTest, OwnershipNamesAndNotifications)
{
    auto owner = std::make_unique<Probe>();
    auto* a = new TComponent(owner.get());
    a->SetName(QStringLiteral("A"));
    auto* b = new TComponent(owner.get());
    b->SetName(QStringLiteral("B"));
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(1), b);
    // The lookup of "a" finds "A", and B may not take the name "a", so names are matched and kept
    // unique among siblings regardless of case.
    EXPECT_EQ(owner->FindComponent(QStringLiteral("a")), a);
    EXPECT_THROW(b->SetName(QStringLiteral("a")), EInvalidOperation);
    EXPECT_THROW(owner->Components(2), EListError);

    Probe watcher;
    // FreeNotification lets the watcher hear of a's deletion, and deleting a also removes it from
    // its owner.
    watcher.FreeNotification(a);
    delete a;
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_TRUE(watcher.seen.contains(QStringLiteral("A:rem")));
    EXPECT_EQ(owner->ClassName(), QStringLiteral("TComponent"));
}

TEST(FinallyTest, RunsOnEveryWayOutAndTheFirstErrorWins)
{
    QStringList log;
    {
        auto cleanup = Finally([&] { log << "cleanup"; });
        log << "work";
    }
    try {
        auto cleanup = Finally([&] {
            log << "cleanup";
            throw EInvalidOperation(QStringLiteral("second"));
        });
        throw EInvalidOperation(QStringLiteral("first"));
    } catch (const Exception& e) {
        log << e.Message();
    }
    // Left normally, the cleanup's own error comes out.
    EXPECT_THROW({ auto cleanup = Finally([] { throw EInvalidOperation(QStringLiteral("cleanup")); }); },
                 EInvalidOperation);
    {
        auto undo = Finally([&] { log << "undone"; });
        undo.Dismiss();
    }
    EXPECT_EQ(log, (QStringList{"work", "cleanup", "cleanup", "first"}));
}
