#include "VtUnitMaker.h"

#include <gtest/gtest.h>

using namespace corvix;

TEST(VtUnitMakerTest, InsertClassPrefix)
{
    EXPECT_EQ(InsertClassPrefix(QStringLiteral("TFunction"), QStringLiteral("Qx")), QStringLiteral("TQxFunction"));
    EXPECT_EQ(InsertClassPrefix(QStringLiteral("T"), QStringLiteral("Qx")), QStringLiteral("TQx"));
}
