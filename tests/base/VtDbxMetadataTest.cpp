#include "VtDBXpress.h"
#include "VtDbxMetadata.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

TEST(VtDbxMetadataTest, CleanDefaultValues)
{
    struct Case {
        TSQLType sqlType;
        const char* catalogue;
        const char* expected;
    };
    const Case cases[] = {
        {TSQLFirebird, "DEFAULT 0", "0"},
        {TSQLFirebird, "  DEFAULT 'x y'  ", "'x y'"},
        {TSQLFirebird, "DEFAULT CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
        {TSQLFirebird, "   ", ""},
        {TSQLMsSQL, "((0))", "0"},
        {TSQLMsSQL, "('abc')", "'abc'"},
        {TSQLMsSQL, "(convert([timestamp],GETDATE(),0))", "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)"},
        {TSQLMsSQL, " (getdate()) ", "(getdate())"},
        {TSQLOracle, " 'x' ", "'x'"},
        {TSQLDb2, "0", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanDefaultValue(QString::fromLatin1(c.catalogue), c.sqlType), QString::fromLatin1(c.expected))
            << c.catalogue;
}

TEST(VtDbxMetadataTest, IndexFieldPositions)
{
    TIndexDef def;
    // 1-based positions arriving out of order land at their places.
    SetIndexFieldPosition(def, QStringLiteral("B"), 2);
    EXPECT_EQ(def.Fields, QStringLiteral(";;B"));
    SetIndexFieldPosition(def, QStringLiteral("A"), 1);
    EXPECT_EQ(def.Fields, QStringLiteral(";A;B"));
    SetIndexFieldPosition(def, QStringLiteral("C"), 0);
    EXPECT_EQ(def.Fields, QStringLiteral("C;A;B"));
    EXPECT_TRUE(IsPrimaryIndexOptions(QStringLiteral("PK"), ixPrimary | ixUnique));
    EXPECT_FALSE(IsPrimaryIndexOptions(QStringLiteral("PK"), ixUnique));
}

}  // namespace
