/*
 * Checks the accessor registry after presentation setup: a null class finds no accessor, list and
 * component classes fall back to the base perma accessor, and the strict lookup throws EPermaError
 * on null.
 */
#include "PermaAccessors.h"
#include "PermaBase.h"
#include "PresentationLibrary.h"

#include "Component.h"
#include "Lists.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

TEST(PermaAccessorRegistry, EveryClassFindsAtLeastTheBaseAccessor)
{
    InitializePresentation();
    EXPECT_EQ(FindAccessorClass(nullptr), nullptr);
    EXPECT_EQ(FindAccessorClass(&TList::staticMetaObject), &TPermaAccessor::staticMetaObject);
    EXPECT_EQ(AccessorClassFor(&TComponent::staticMetaObject), &TPermaAccessor::staticMetaObject);
    EXPECT_THROW(AccessorClassFor(nullptr), EPermaError);
}

}  // namespace
}  // namespace corvix
