#include "PermaMessages.h"
#include "PermaObjectClasses.h"
#include "VtMultiLanguage.h"

#include "TestUtils.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::ErrorOf;

namespace {

// The placeholders of a text in order, "%%" left out.
QStringList Placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%%|%[-.0-9]*[a-z]"));
    QStringList found;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) {
        if (m.captured() != QStringLiteral("%%"))
            found << m.captured().right(1);
    }
    return found;
}

}  // namespace

// Every message with an English text takes the same arguments in the same order in both
// languages, and each Italian text has one English text.
TEST(PermaMessagesTest, EnglishTextsTakeTheItalianArguments)
{
    const std::vector<TPermaMessagePair> pairs = PermaMessageTexts();
    ASSERT_GT(pairs.size(), 100u);
    QSet<const char16_t*> italian;
    for (const TPermaMessagePair& pair : pairs) {
        const QString it = QString::fromUtf16(pair.italian), en = QString::fromUtf16(pair.english);
        EXPECT_EQ(Placeholders(it), Placeholders(en)) << it.toStdString() << " / " << en.toStdString();
        EXPECT_NE(it, en);
        EXPECT_FALSE(italian.contains(pair.italian)) << it.toStdString();
        italian.insert(pair.italian);
    }
    EXPECT_TRUE(italian.contains(permamsg::SClassNotRegistered));
    EXPECT_TRUE(italian.contains(permamsg::SCheckingDetails));
}

// A framework error is raised in the current language; a message written in English only is the
// same in both.
TEST(PermaMessagesTest, ErrorsFollowTheLanguage)
{
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlItalian};
    EXPECT_EQ(ErrorOf([] { GetPermaObjectClass("TMsgMissing"); }), "EPermaError: Classe TMsgMissing non registrata");
    EXPECT_EQ(PermaMessage(permamsg::SUnexpectedToken, QStringLiteral("FROM"), QStringLiteral("WHERE")),
              "Token 'FROM' inatteso. Previsto token 'WHERE'");
    EXPECT_EQ(PermaMessage(permamsg::SClassNotFound, QStringLiteral("TX")), "Class TX not found");

    SetCurrentLanguage(mlEnglish);
    EXPECT_EQ(ErrorOf([] { GetPermaObjectClass("TMsgMissing"); }), "EPermaError: Class TMsgMissing not registered");
    EXPECT_EQ(PermaMessage(permamsg::SUnexpectedToken, QStringLiteral("FROM"), QStringLiteral("WHERE")),
              "Unexpected token 'FROM'. Expected token 'WHERE'");
    EXPECT_EQ(PermaMessage(permamsg::SClassNotFound, QStringLiteral("TX")), "Class TX not found");

    // Any language other than Italian reads English.
    SetCurrentLanguage(mlGerman);
    EXPECT_EQ(PermaMessage(permamsg::SDivisionByZero), "Division by zero");
}
