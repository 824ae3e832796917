#include "PermaMessages.h"
#include "PermaObjectClasses.h"
#include "VtMultiLanguage.h"

#include "TestUtils.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::ErrorOf;

namespace {

// The constants of permamsg as the header spells them, by name; the run-time library's texts,
// which are English in every language, are left out.
QMap<QString, QString> FrameworkMessages()
{
    QFile header(QStringLiteral(CORVIX_SOURCE_DIR "/src/persistence/model/PermaMessages.h"));
    if (!header.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(header.readAll());
    text.truncate(text.indexOf(QStringLiteral("// The run-time library's texts")));
    static const QRegularExpression constant(
        QStringLiteral(R"re(inline constexpr char16_t (\w+)\[\] =\s*u"((?:[^"\\]|\\.)*)";)re"));
    static const QRegularExpression escape(QStringLiteral(R"re(\\(.))re"));
    QMap<QString, QString> messages;
    for (const QRegularExpressionMatch& m : constant.globalMatch(text))
        messages.insert(m.captured(1), m.captured(2).replace(escape, QStringLiteral("\\1")));
    return messages;
}

}  // namespace

// Each Italian message of the framework has one English text, which is not the Italian one.
// (That both take the same arguments is checked when the table is compiled.)
TEST(PermaMessagesTest, EachItalianMessageHasOneEnglishText)
{
    const std::vector<TPermaMessagePair> pairs = PermaMessageTexts();
    QSet<const char16_t*> italian;
    QSet<QString> translated;
    for (const TPermaMessagePair& pair : pairs) {
        const QString it = QString::fromUtf16(pair.italian), en = QString::fromUtf16(pair.english);
        EXPECT_NE(it, en);
        EXPECT_FALSE(italian.contains(pair.italian)) << it.toStdString();
        italian.insert(pair.italian);
        translated.insert(it);
    }
    EXPECT_TRUE(italian.contains(permamsg::SClassNotRegistered));
    EXPECT_TRUE(italian.contains(permamsg::SCheckingDetails));

    // Written in English where the framework was first written, and so in every language.
    const QSet<QString> english = {QStringLiteral("SLoadMetadataFailed")};
    const QMap<QString, QString> messages = FrameworkMessages();
    ASSERT_GT(messages.size(), 100);
    for (auto it = messages.cbegin(); it != messages.cend(); ++it)
        EXPECT_NE(translated.contains(it.value()), english.contains(it.key()))
            << it.key().toStdString() << (english.contains(it.key()) ? " has an English text" : " has none");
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
