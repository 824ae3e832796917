/*
 * Start-up helpers for a widget process. InitApplicationGlobals applies the stored style through
 * SetVclStyle, falls back to the default style when the stored name is unknown, and copies the
 * program file's version numbers into the app version record. SetupLanguage reads the stored
 * language and sets up the translation repository only for a language other than the original one.
 * It then always installs Qt's own translator. One Qt translator at a time is kept in a
 * function-local record: each InstallQtTranslations deletes the previous translator before it may
 * install a new one.
 */
#include "WexgGlobalWidgets.h"

#include "BaseLibrary.h"
#include "Files.h"
#include "VtClasses.h"
#include "VtFormTranslator.h"
#include "VtPermaSettings.h"
#include "WexgGlobal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <array>
#include <memory>

namespace corvix::WexgGlobal {

namespace {

QString Company()
{
    return QString::fromLatin1(CompanyKey);
}

QString ProgramFile()
{
    return QCoreApplication::applicationFilePath();
}

// The style of that name (without regard to case) this program has; empty when none.
QString KnownStyle(const QString& styleName)
{
    // The factory's own spelling is returned, so a request for "fusion" gives the registered key
    // and later comparisons and setStyle use that exact key.
    const QStringList keys = QStyleFactory::keys();
    const auto found = std::find_if(
        keys.begin(), keys.end(), [&](const QString& key) { return key.compare(styleName, Qt::CaseInsensitive) == 0; });
    return found == keys.end() ? QString() : *found;
}

// The style of a process without stored choice.
constexpr const char* kDefaultStyle = "Windows";

// The names of Qt's translation files for each language, in TAppLanguage order (none for English).
constexpr std::array<const char*, AppLanguageCount> kQtLocales = {"it", "", "de", "es", "fr", "pt_BR"};

// The translator installed, owned by the application.
struct TQtTranslations {
    TAppLanguage Language = mlEnglish;
    // A QPointer turns null if the application deletes the translator it owns, so the delete below
    // never touches a freed object.
    QPointer<QTranslator> Translator;
};

TQtTranslations& QtTranslations()
{
    static TQtTranslations installed;
    return installed;
}

}  // namespace

void SetVclStyle(const QString& styleName)
{
    // Without a QApplication no widget style applies, so an unknown name is not even checked here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QString style = KnownStyle(styleName);
    if (style.isEmpty())
        throw EStyleEngineException(QStringLiteral("Style '%1' not found").arg(styleName));
    // The style is replaced only when it differs, ignoring case.
    if (QApplication::style()->name().compare(style, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(style);
}

QString InitApplicationGlobals()
{
    QString cause;
    const QString styleName = ReadAppStyleName(Company(), ExtractFileName(ProgramFile()));
    try {
        SetVclStyle(styleName);
    } catch (const EStyleEngineException& e) {
        cause = e.Message();
        // This second call is not inside the try, so an exception from it reaches the caller.
        SetVclStyle(QString::fromLatin1(kDefaultStyle));
    }
    TAppVersion version = AppVersion();
    ReadFileVersionInfo(ProgramFile(), version.Major, version.Minor, version.Release, version.Build, nullptr);
    // Text keeps only three parts: version 2.1.0 build 7 gives "2.1.0".
    version.Text = QStringLiteral("%1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Release);
    SetAppVersion(version);
    return cause;
}

QString SetupLanguage()
{
    // The current language starts as Italian whatever it was before; the code below changes only
    // POAppLanguage.
    SetCurrentLanguage(mlItalian);
    TAppLanguage language = mlEnglish;
    QString cause;
    try {
        language = ReadStoredLanguage();
    } catch (const EMultiLanguageException& e) {
        // On a bad stored value the language stays English and the message becomes the answer.
        cause = e.Message();
    }
    if (language != GetOriginalLanguage()) {
        InitTranslationRepository(language);
        POAppLanguage() = language;
    }
    // Runs for every language, so falling back to English also drops any earlier Qt translator.
    InstallQtTranslations(language);
    return cause;
}

void InitTranslationRepository(TAppLanguage language)
{
    InitTranslator(TrxRepositoryFolder(), language, false, mlItalian);
    for (const char* name :
         {"TAction", "TComponent", "TTabSheet", "TLabel", "TActionManager", "TRadioGroup", "TCheckBox", "TField"})
        RegisterTrxClassName(QString::fromLatin1(name));
}

void InstallQtTranslations(TAppLanguage language)
{
    TQtTranslations& installed = QtTranslations();
    // Deleting a QTranslator removes it from the application's translators.
    delete installed.Translator;
    // Recorded before loading, so QtTranslationsLanguage reports the requested language even when
    // no file loads.
    installed.Language = language;
    // An empty entry means Qt's built-in English texts are kept; at() throws for an index past the
    // table.
    const QString locale = QString::fromLatin1(kQtLocales.at(language));
    if (locale.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    // On a failed load the unique_ptr frees the translator and nothing is installed.
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator.get());
    // Released only after installing, so the record always points at a live, application-owned
    // translator.
    installed.Translator = translator.release();
}

TAppLanguage QtTranslationsLanguage()
{
    return QtTranslations().Language;
}

}  // namespace corvix::WexgGlobal
