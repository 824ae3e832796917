/*
 * Exercises the multi-language engine: current, original and data languages, the translation
 * repository folder, three-letter language codes, per-product stored settings and the translator's
 * property-list lifecycle. Each test runs on a fixture that resets the engine before and after,
 * points the registry root at a temporary folder, and replaces the property-list hooks and the
 * message-cache emptier. Because of this, tests start from defaults and can count cache flushes.
 * Settings are checked through the read/write functions and also directly through TRegistry.
 */
#include "Registry.h"
#include "TestUtils.h"
#include "VtMultiLanguage.h"
#include "VtMultiLanguageMessages.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// A fresh engine, a private per-user store and counting hooks.
class MultiLanguageTest : public ::testing::Test {
protected:
    // The emptier override is already installed when SetUp runs, so any flush caused by the reset
    // is counted; zeroing the counter afterwards makes every test start from 0.
    void SetUp() override
    {
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
        cacheEmptied = 0;
    }
    // Members are destroyed after TearDown, so this reset still runs with the temporary store and
    // counting hooks in place.
    void TearDown() override
    {
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
    }

    // Declared before root because members initialise in declaration order, and root needs
    // folder.Path() to be ready.
    test::TempFolder folder;
    int cacheEmptied = 0;
    test::Override<QString> root{RegistryRootFolder, SetRegistryRootFolder, folder.Path()};
    // Empty hooks, so no property list is built unless a test installs its own hooks.
    test::Override<TTrxPropListHooks> hooks{TrxPropListHooks, SetTrxPropListHooks, TTrxPropListHooks()};
    // Captures this, which is valid because the override lives no longer than the fixture.
    test::Override<std::function<void()>> emptier{MessageCacheEmptier, SetMessageCacheEmptier,
                                                  [this] { ++cacheEmptied; }};
};

const QString kCompany = QStringLiteral("Veltrane");
const QString kProgram = QStringLiteral("/opt/corvix/bin/corvix");

}  // namespace

TEST_F(MultiLanguageTest, InitialState)
{
    EXPECT_EQ(GetOriginalLanguage(), mlItalian);
    EXPECT_EQ(GetCurrentLanguage(), mlItalian);
    EXPECT_EQ(BaseDataLanguage(), mlItalian);
    EXPECT_TRUE(RepositoryPath().isEmpty());
    EXPECT_FALSE(UpdateMode());
    EXPECT_EQ(GetTrxPropList(), nullptr);
    EXPECT_FALSE(IsTranslationActive());
    EXPECT_TRUE(IsCurrentLanguageItalian());
    EXPECT_FALSE(IsCurrentLanguageEnglish());
    EXPECT_FALSE(HasManyDataLanguages());
    // By default only Italian counts as a data language.
    for (int i = 0; i < AppLanguageCount; ++i)
        EXPECT_EQ(IsDataLanguage(TAppLanguage(i)), i == mlItalian) << i;
}

TEST_F(MultiLanguageTest, LanguageChangeEmptiesMessageCacheOnlyWhenDifferent)
{
    // Setting the language already in force does not flush, while each real change flushes once,
    // including the switch back.
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(cacheEmptied, 0);
    SetCurrentLanguage(mlGerman);
    EXPECT_EQ(cacheEmptied, 1);
    // A different language without a repository folder does not activate translation.
    EXPECT_FALSE(IsTranslationActive());
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(cacheEmptied, 2);
}

TEST_F(MultiLanguageTest, RepositoryPathGetsTrailingDelimiter)
{
    // A missing trailing delimiter is appended, and storing a new path flushes the cache.
    SetRepositoryPath(QStringLiteral("/data/TrxRepository"));
    EXPECT_EQ(RepositoryPath(), QStringLiteral("/data/TrxRepository/"));
    EXPECT_EQ(cacheEmptied, 1);
    // The stored text again changes nothing...
    SetRepositoryPath(QStringLiteral("/data/TrxRepository/"));
    EXPECT_EQ(cacheEmptied, 1);
    // ...the folder without its delimiter is stored anew.
    SetRepositoryPath(QStringLiteral("/data/TrxRepository"));
    EXPECT_EQ(RepositoryPath(), QStringLiteral("/data/TrxRepository/"));
    EXPECT_EQ(cacheEmptied, 2);

    // Backslashes become forward slashes before the delimiter is appended.
    SetRepositoryPath(QStringLiteral("..\\TrxRepository"));
    EXPECT_EQ(RepositoryPath(), QStringLiteral("../TrxRepository/"));
    SetCurrentLanguage(mlEnglish);
    // Translation is active once a repository is set and the language differs from the original.
    EXPECT_TRUE(IsTranslationActive());
    // Clearing the folder switches translation off.
    SetRepositoryPath(QString());
    EXPECT_EQ(RepositoryPath(), QString());
    EXPECT_FALSE(IsTranslationActive());
}

TEST_F(MultiLanguageTest, StrToAppLanguage)
{
    // An empty code maps to English instead of throwing.
    EXPECT_EQ(StrToAppLanguage(QString()), mlEnglish);
    // The array order matches the enum, so codes[i] pairs with TAppLanguage(i).
    const char* codes[] = {"ITA", "ENG", "DEU", "ESP", "FRA", "PTG"};
    for (int i = 0; i < AppLanguageCount; ++i) {
        EXPECT_EQ(StrToAppLanguage(QString::fromLatin1(codes[i])), TAppLanguage(i));
        EXPECT_EQ(AppLanguageToStr(TAppLanguage(i)), QString::fromLatin1(codes[i]));
    }
    // Matching is exact, so lowercase, trailing spaces and unknown codes all throw with a message
    // naming the input.
    for (const char* bad : {"eng", "ENG ", "XYZ"}) {
        try {
            StrToAppLanguage(QString::fromLatin1(bad));
            FAIL() << bad;
        } catch (const EMultiLanguageException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Translator Error! Language corresponding to %1 not allowed.")
                                       .arg(QString::fromLatin1(bad)));
        }
    }
}

TEST_F(MultiLanguageTest, LanguageNamesFollowTheCurrentLanguage)
{
    const char* italian[] = {"Italiano", "Inglese", "Tedesco", "Spagnolo", "Francese", "Portoghese"};
    const char* english[] = {"Italian", "English", "German", "Spanish", "French", "Portuguese"};
    for (int i = 0; i < AppLanguageCount; ++i)
        EXPECT_EQ(GetAppLanguageName(TAppLanguage(i)), QString::fromUtf8(italian[i]));
    SetCurrentLanguage(mlEnglish);
    for (int i = 0; i < AppLanguageCount; ++i)
        EXPECT_EQ(GetAppLanguageName(TAppLanguage(i)), QString::fromUtf8(english[i]));
    // Without a translation the other languages see the source-language text.
    SetCurrentLanguage(mlFrench);
    // French has no translation, so the message keeps its Italian source text.
    EXPECT_EQ(VtMultiLanguageMessages::STR_FRA(), QStringLiteral("Francese"));
    // Indexes outside the enum, such as 6 and -1, give an empty name.
    EXPECT_EQ(GetAppLanguageName(TAppLanguage(6)), QString());
    EXPECT_EQ(GetAppLanguageName(TAppLanguage(-1)), QString());
}

TEST_F(MultiLanguageTest, LanguageSetting)
{
    // Nothing stored: whatever the current language is.
    SetCurrentLanguage(mlEnglish);
    // With nothing stored, the read falls back to the current language.
    EXPECT_EQ(ReadLanguageSetting(kCompany, kProgram), mlEnglish);
    SetCurrentLanguage(mlSpanish);
    EXPECT_EQ(ReadLanguageSetting(kCompany, kProgram), mlSpanish);

    WriteLanguageSetting(kCompany, kProgram, mlGerman);
    EXPECT_EQ(ReadLanguageSetting(kCompany, kProgram), mlGerman);
    // Each product keeps its own value.
    EXPECT_EQ(ReadLanguageSetting(kCompany, QStringLiteral("corvix")), mlSpanish);

    TRegistry reg;
    // The key is Software, then the company, then the program string exactly as passed.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Veltrane\\%1").arg(kProgram), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Language")), QStringLiteral("DEU"));
    reg.WriteString(QStringLiteral("Language"), QStringLiteral("eng"));
    // The stored text is parsed with the same strict rules, so "eng" throws.
    EXPECT_THROW(ReadLanguageSetting(kCompany, kProgram), EMultiLanguageException);
    reg.WriteString(QStringLiteral("Language"), QStringLiteral("ENG"));
    EXPECT_EQ(ReadLanguageSetting(kCompany, kProgram), mlEnglish);
}

TEST_F(MultiLanguageTest, AppStyleSetting)
{
    // Reading with nothing stored gives "Windows".
    EXPECT_EQ(ReadAppStyleName(kCompany, QStringLiteral("corvix")), QStringLiteral("Windows"));
    WriteAppStyleName(kCompany, QStringLiteral("corvix"), QStringLiteral("Fusion"));
    EXPECT_EQ(ReadAppStyleName(kCompany, QStringLiteral("corvix")), QStringLiteral("Fusion"));
    // Writing an empty name makes the read return the default again, yet the value still exists in
    // the store.
    WriteAppStyleName(kCompany, QStringLiteral("corvix"), QString());
    EXPECT_EQ(ReadAppStyleName(kCompany, QStringLiteral("corvix")), QStringLiteral("Windows"));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Veltrane\\corvix")));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("AppStyle")));
}

TEST_F(MultiLanguageTest, InitTranslatorReplacesThePropertyList)
{
    // Create hands out &tokens[0], then &tokens[1], alternating; Free and Finalize log which one
    // they got by pointer difference.
    int tokens[2] = {};
    int created = 0;
    QStringList log;
    TTrxPropListHooks hooks;
    hooks.Create = [&](const QString& fileName) {
        // Logs the file name, the language current at creation and the update flag.
        log << QStringLiteral("create %1 %2 %3")
                   .arg(fileName, AppLanguageToStr(GetCurrentLanguage()))
                   .arg(UpdateMode());
        return reinterpret_cast<TCDSTrxPropList*>(&tokens[created++ % 2]);
    };
    hooks.Free = [&](TCDSTrxPropList* list) {
        log << QStringLiteral("free %1").arg(reinterpret_cast<int*>(list) - tokens);
    };
    hooks.Finalize = [&](TCDSTrxPropList* list) {
        log << QStringLiteral("finalize %1").arg(reinterpret_cast<int*>(list) - tokens);
    };
    SetTrxPropListHooks(hooks);

    InitTranslator(QStringLiteral("/repo"), mlGerman, false, mlEnglish);
    EXPECT_EQ(GetOriginalLanguage(), mlEnglish);
    EXPECT_EQ(GetCurrentLanguage(), mlGerman);
    EXPECT_EQ(RepositoryPath(), QStringLiteral("/repo/"));
    EXPECT_TRUE(IsTranslationActive());
    EXPECT_EQ(GetTrxPropList(), reinterpret_cast<TCDSTrxPropList*>(&tokens[0]));
    // Two flushes: one for the new repository path and one for the language change.
    EXPECT_EQ(cacheEmptied, 2);

    // The same folder with its delimiter and the same language cause no flush, but the log shows
    // the old list is freed before the new one is created.
    InitTranslator(QStringLiteral("/repo/"), mlGerman, true, mlEnglish);
    EXPECT_TRUE(UpdateMode());
    EXPECT_EQ(GetTrxPropList(), reinterpret_cast<TCDSTrxPropList*>(&tokens[1]));
    EXPECT_EQ(cacheEmptied, 2);

    // Shutdown passes the live list to Finalize rather than Free, then clears the pointer.
    FinalizeMultiLanguage();
    EXPECT_EQ(GetTrxPropList(), nullptr);
    EXPECT_EQ(log, (QStringList{QStringLiteral("create /repo/TrxDefine.xml DEU 0"), QStringLiteral("free 0"),
                                QStringLiteral("create /repo/TrxDefine.xml DEU 1"), QStringLiteral("finalize 1")}));
}

TEST_F(MultiLanguageTest, ExtraDataLanguages)
{
    // The accessor returns a writable reference to a semicolon-separated code list, and Italian
    // stays a data language alongside it.
    ExtraDataLanguages() = QStringLiteral("DEU;FRA");
    EXPECT_TRUE(HasManyDataLanguages());
    EXPECT_TRUE(IsDataLanguage(mlFrench));
    EXPECT_TRUE(IsDataLanguage(mlItalian));
    EXPECT_FALSE(IsDataLanguage(mlSpanish));
    EXPECT_FALSE(IsDataLanguageCode(QString()));
    // A code is accepted wherever it occurs in the list.
    EXPECT_TRUE(IsDataLanguageCode(QStringLiteral("U;F")));
}
