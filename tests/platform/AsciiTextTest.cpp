#include "AsciiText.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

int Sign(int order)
{
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Texts that differ in case, in a character or in length, before, inside and after a run of four
// characters spelled alike, and within views that start in the middle of a text.
TEST(AsciiTextTest, CompareAndSameFoldOnlyAToZWhereverTheTextsPart)
{
    struct TCase {
        QStringView A;
        QStringView B;
        int Order;
    };
    const TCase cases[] = {
        {u"TC5Renamed.GetValue", u"tc5renamed.getvalue", 0},
        {u"TC5Renamed.GetValue", u"TC5Renamed.SetValue", -1},
        {u"abcdEFGHij", u"ABCDefghIJ", 0},
        {u"abcdEFGHik", u"ABCDefghIJ", 1},
        {u"abcdefgh", u"abcdefgh.", -1},
        {u"abcdefgh1", u"abcdefgh", 1},
        {u"abcd_", u"abcdA", -1},
        {u"abcd[", u"abcdZ", -1},
        {u"abcX", u"abcx", 0},
        {u"abc\u00c9", u"abc\u00e9", -1},
        {u"a", u"", 1},
        {u"", u"", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.A.toString() + QStringLiteral(" / ") + c.B.toString()).toStdString());
        EXPECT_EQ(Sign(CompareTextAscii(c.A, c.B)), c.Order);
        EXPECT_EQ(Sign(CompareTextAscii(c.B, c.A)), -c.Order);
        EXPECT_EQ(SameTextAscii(c.A, c.B), c.Order == 0);
        EXPECT_EQ(SameTextAscii(c.B, c.A), c.Order == 0);
        // The same texts seen from one character in.
        const QString a = u'x' + c.A.toString();
        const QString b = QStringLiteral("yy") + c.B.toString();
        EXPECT_EQ(Sign(CompareTextAscii(QStringView(a).sliced(1), QStringView(b).sliced(2))), c.Order);
        EXPECT_EQ(SameTextAscii(QStringView(a).sliced(1), QStringView(b).sliced(2)), c.Order == 0);
    }
}

}  // namespace
