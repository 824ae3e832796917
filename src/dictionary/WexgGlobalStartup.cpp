/*
 * Keeps the program's version in one process-wide record and sets up the visual style and the
 * user-interface language at start-up. InitApplicationGlobals reads the style stored under the
 * company key and the program's file name, applies it through SetVclStyle, falls back to the
 * default style on failure, and then fills the shared version from the program file. SetupLanguage
 * makes Italian current and reads the stored language through ReadStoredLanguage, which restores
 * the current language afterwards. Only a language other than the original one sets up the
 * translation repository and is recorded as the perma-object language.
 */
#include "WexgGlobal.h"

#include "BaseLibrary.h"
#include "Files.h"
#include "Object.h"
#include "VtClasses.h"
#include "VtFormTranslator.h"
#include "VtPermaPersistence.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <QStyleFactory>

namespace corvix::WexgGlobal {

namespace {

TAppVersion& Version()
{
    // Built on first use and shared by AppVersion, SetAppVersion and InitApplicationGlobals, so
    // every number is zero and the text empty until one of them fills it.
    static TAppVersion version;
    return version;
}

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
    const QStringList keys = QStyleFactory::keys();
    // Compares without regard to case and answers the factory's own spelling, so "windows" finds
    // "Windows" when the factory lists it.
    const auto found = std::find_if(
        keys.begin(), keys.end(), [&](const QString& key) { return key.compare(styleName, Qt::CaseInsensitive) == 0; });
    return found == keys.end() ? QString() : *found;
}

// The style of a process without stored choice.
constexpr const char* kDefaultStyle = "Windows";

}  // namespace

const TAppVersion& AppVersion()
{
    return Version();
}

void SetAppVersion(const TAppVersion& version)
{
    Version() = version;
}

void SetVclStyle(const QString& styleName)
{
    // With no QApplication, an unknown name returns quietly here instead of raising.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QString style = KnownStyle(styleName);
    if (style.isEmpty())
        throw EStyleEngineException(QStringLiteral("Style '%1' not found").arg(styleName));
    // Resets the style only when the current one has another name, so applying the same style
    // twice does nothing.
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
        // An unknown default style raises again from here, and that exception leaves
        // InitApplicationGlobals uncaught.
        SetVclStyle(QString::fromLatin1(kDefaultStyle));
    }
    TAppVersion& version = Version();
    ReadFileVersionInfo(ProgramFile(), version.Major, version.Minor, version.Release, version.Build, nullptr);
    // Only three of the four numbers go into the text: 3, 1, 4 and build 27 give "3.1.4".
    version.Text = QStringLiteral("%1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Release);
    return cause;
}

TAppLanguage ReadStoredLanguage()
{
    const TAppLanguage current = GetCurrentLanguage();
    // Runs on return and on a throw, so the caller's current language always comes back, even when
    // the read fails.
    auto restore = Finally([current] { SetCurrentLanguage(current); });
    SetCurrentLanguage(mlEnglish);
    return ReadLanguageSetting(Company(), ProgramFile());
}

QString SetupLanguage()
{
    // ReadStoredLanguage restores this afterwards, so Italian stays current when the read is done.
    SetCurrentLanguage(mlItalian);
    TAppLanguage language = mlEnglish;
    QString cause;
    try {
        language = ReadStoredLanguage();
    } catch (const EMultiLanguageException& e) {
        cause = e.Message();
    }
    // A language equal to the original leaves both the translator and POAppLanguage untouched.
    if (language != GetOriginalLanguage()) {
        InitTranslationRepository(language);
        POAppLanguage() = language;
    }
    return cause;
}

void InitTranslationRepository(TAppLanguage language)
{
    InitTranslator(TrxRepositoryFolder(), language, false, mlItalian);
    for (const char* name :
         {"TAction", "TComponent", "TTabSheet", "TLabel", "TActionManager", "TRadioGroup", "TCheckBox", "TField"})
        RegisterTrxClassName(QString::fromLatin1(name));
}

bool IsFirstLanguageItalian()
{
    // An empty or shorter list gives fewer than three characters, so the answer is false.
    return DataLanguages().left(3).compare(QLatin1String("ITA"), Qt::CaseInsensitive) == 0;
}

}  // namespace corvix::WexgGlobal
