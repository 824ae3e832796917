#include "TextBytes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace corvix;

namespace {

QString PutInto(TSharedTexts& room, QStringView text)
{
    std::memcpy(room.Next(), text.data(), size_t(text.size()) * sizeof(char16_t));
    return room.Made(text.size());
}

}  // namespace

// Strings made in one room share it, each ended by a null as a string of its own is, outlive the
// room and each other, and a change to one leaves the others and the room's next string alone.
TEST(TextBytesTest, SharedTextsLiveApartInOneRoom)
{
    QString first;
    QString empty;
    QString last;
    {
        TSharedTexts room(16);
        first = PutInto(room, u"Alpha");
        empty = PutInto(room, u"");
        last = PutInto(room, u"Beta");
        EXPECT_EQ(room.Room(), 16 - 6 - 1 - 5);
        EXPECT_EQ(first.constData() + 6, empty.constData());
    }
    EXPECT_EQ(first, u"Alpha");
    EXPECT_EQ(first.utf16()[5], u'\0');
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(last, u"Beta");
    EXPECT_EQ(last.utf16()[4], u'\0');
    first.append(u"XY");
    first[0] = u'a';
    EXPECT_EQ(first, u"alphaXY");
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(last, u"Beta");
    first.clear();
    empty.clear();
    last.append(u'!');
    EXPECT_EQ(last, u"Beta!");
}
