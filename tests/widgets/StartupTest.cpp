/*
 * Tests what startup takes from the per-user registry and settings: the interface language, the
 * translation repository and class table it loads, the language of Qt's own dialogs, the
 * application style and version, and the check on the data-language list. The fixture points the
 * registry root at a temporary folder and overrides the translator class table and the application
 * style. Tests store values with Store and then call the setup functions that read them.
 */
#include "../base/TrxTestRepository.h"
#include "BaseLibrary.h"
#include "CorvixVersion.h"
#include "Files.h"
#include "Registry.h"
#include "TestUtils.h"
#include "VtFormTranslator.h"
#include "VtMessageTranslator.h"
#include "WexgGlobal.h"
#include "WexgGlobalWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>

#include <gtest/gtest.h>

using namespace corvix;
using namespace corvix::WexgGlobal;
using test::ErrorOf;

namespace {

// A per-user registry in a temporary folder, a fresh translation engine, and the application's
// style and the translator's class table as they were.
class StartupTest : public test::TrxRepositoryTest {
protected:
    // Stores a value under the program's key of the registry.
    void Store(const QString& product, const QString& name, const QString& value)
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        // If the key cannot be opened, the ASSERT ends this helper before anything is written.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Veltrane\\") + product, true));
        registry.WriteString(name, value);
    }
    void StoreLanguage(const QString& code)
    {
        // The language goes under the full executable path and the style under the bare file name,
        // so the two settings sit under different keys.
        Store(QCoreApplication::applicationFilePath(), QStringLiteral("Language"), code);
    }
    void StoreStyle(const QString& style)
    {
        Store(ExtractFileName(QCoreApplication::applicationFilePath()), QStringLiteral("AppStyle"), style);
    }

    // Declared before root because members are built in declaration order, so the temporary folder
    // exists when the registry root is set to its path.
    test::TempFolder registryFolder;
    test::Override<QString> root{RegistryRootFolder, SetRegistryRootFolder, registryFolder.Path()};
    test::Override<TTrxClassTable> classes{TrxClassTable, SetTrxClassTable, TTrxClassTable()};
    test::Override<QString> style{[] { return QApplication::style()->name(); },
                                  [](const QString& name) { QApplication::setStyle(name); }};
};

TEST_F(StartupTest, StoredLanguages)
{
    struct Case {
        const char* stored;  // nullptr: none stored
        TAppLanguage language;
        bool repository;
        const char* cause;
    };
    // An unknown code such as "XYZ" falls back to English and returns its cause, and a repository
    // is still loaded; "ITA" yields no repository path and no classes.
    const Case cases[] = {
        {nullptr, mlEnglish, true, ""},
        {"ITA", mlItalian, false, ""},
        {"DEU", mlGerman, true, ""},
        {"XYZ", mlEnglish, true, "Translator Error! Language corresponding to XYZ not allowed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        // Restarting the engine and emptying the class table keeps one case's loaded classes from
        // being counted in the next case.
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
        SetTrxClassTable({});
        StoreLanguage(c.stored ? QString::fromLatin1(c.stored) : QString());
        // Starting from German shows that SetupLanguage replaces the current language, including
        // the no-value case that must end in English.
        SetCurrentLanguage(mlGerman);
        EXPECT_EQ(SetupLanguage(), QString::fromLatin1(c.cause));
        EXPECT_EQ(GetCurrentLanguage(), c.language);
        EXPECT_EQ(RepositoryPath(), c.repository ? TrxRepositoryFolder() : QString());
        // The "tlabel" class is found only when a repository was loaded for the chosen language.
        EXPECT_EQ(GetTrxClass(QStringLiteral("tlabel")).Class != nullptr, c.repository);
    }
}

TEST_F(StartupTest, LanguageWithoutRepositoryFiles)
{
    // "DEU" and no German files: messages show their Italian texts.
    StoreLanguage(QStringLiteral("DEU"));
    // The returned cause is ignored here; only the message text is checked.
    SetupLanguage();
    EXPECT_EQ(MsgConfermaCanc(), QStringLiteral("Confermi Cancellazione?"));
    // None stored: English texts.
    StoreLanguage(QString());
    // The engine is restarted so the fallback texts from the "DEU" run do not carry over.
    FinalizeMultiLanguage();
    InitializeMultiLanguage();
    SetupLanguage();
    EXPECT_EQ(MsgConfermaCanc(), QStringLiteral("Confirm deletion? "));
}

// Qt's own dialogs speak the interface's language: the font dialog (which the rich-text window
// offers) is Italian with the Italian interface, English again with the English one.
TEST_F(StartupTest, QtsOwnDialogsSpeakTheInterfacesLanguage)
{
    // Reads the language of the installed Qt translations and sets it again through
    // InstallQtTranslations.
    test::Override<TAppLanguage> qtLanguage{QtTranslationsLanguage, InstallQtTranslations};
    const auto texts = [] {
        QFontDialog dialog;
        // A non-native dialog builds its own QLabel and QGroupBox children, so their texts can be
        // collected.
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        dialog.show();
        QStringList shown{dialog.windowTitle()};
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            shown << label->text();
        for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
            shown << box->title();
        return shown;
    };
    StoreLanguage(QStringLiteral("ITA"));
    SetupLanguage();
    const QStringList italian = texts();
    for (const char* text :
         {"Seleziona carattere", "&Carattere", "St&ile del carattere", "Effetti", "Esempio", "Sistema di scr&ittura"})
        EXPECT_TRUE(italian.contains(QString::fromUtf8(text))) << text << ": " << italian.join(u'|').toStdString();

    StoreLanguage(QStringLiteral("ENG"));
    SetupLanguage();
    const QStringList english = texts();
    for (const char* text : {"Select Font", "&Font", "Font st&yle", "Effects", "Sample", "Wr&iting System"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(text))) << text << ": " << english.join(u'|').toStdString();
}

TEST_F(StartupTest, ReadStoredLanguageKeepsTheCurrentLanguage)
{
    SetCurrentLanguage(mlFrench);
    // With nothing stored, ReadStoredLanguage gives English even though French is current.
    EXPECT_EQ(ReadStoredLanguage(), mlEnglish);
    StoreLanguage(QStringLiteral("PTG"));
    EXPECT_EQ(ReadStoredLanguage(), mlPortuguese);
    StoreLanguage(QStringLiteral("bad"));
    // An unreadable code raises EMultiLanguageException, and the next check shows the current
    // language is still French afterwards.
    EXPECT_EQ(ErrorOf([] { ReadStoredLanguage(); }),
              QStringLiteral("EMultiLanguageException: Translator Error! Language corresponding to bad not allowed."));
    EXPECT_EQ(GetCurrentLanguage(), mlFrench);
}

TEST_F(StartupTest, StyleAndVersion)
{
    StoreStyle(QStringLiteral("fusion"));
    // An empty result means the stored style was applied without error.
    EXPECT_EQ(InitApplicationGlobals(), QString());
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(AppVersionMajor(), VersionMajor);
    EXPECT_EQ(AppVersionMinor(), VersionMinor);
    EXPECT_EQ(AppVersionRelease(), VersionRelease);
    EXPECT_EQ(AppVersionBuild(), VersionBuild);
    EXPECT_EQ(AppVersionText(), QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRelease));

    // A stored style this program has not: the default style, and the cause for the caller.
    StoreStyle(QStringLiteral("Aqua Graphite"));
    EXPECT_EQ(InitApplicationGlobals(), QStringLiteral("Style 'Aqua Graphite' not found"));
    // After an unknown style name the application uses the "windows" style and the cause is
    // returned rather than raised.
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("windows"));
    // From the style menu the unknown name raises.
    EXPECT_EQ(ErrorOf([] { SetVclStyle(QStringLiteral("Aqua Graphite")); }),
              QStringLiteral("EStyleEngineException: Style 'Aqua Graphite' not found"));
}

TEST(StartupSettings, FirstDataLanguage)
{
    test::Override<QString> languages{DataLanguages, [](const QString& s) { DataLanguages() = s; }};
    const std::pair<const char*, bool> cases[] = {
        {"ita;ENG", true}, {"ITA", true}, {"ENG;ITA", false}, {"", false}, {"it", false}};
    for (const auto& [list, italian] : cases) {
        DataLanguages() = QString::fromLatin1(list);
        EXPECT_EQ(IsFirstLanguageItalian(), italian) << list;
    }
}

}  // namespace
