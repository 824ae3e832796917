/*
 * Holds one application-wide version value, created on first use, and reads the stored interface
 * language and data-language order at startup.
 */
#include "WexgGlobal.h"

#include "Object.h"

#include <QCoreApplication>

namespace corvix::WexgGlobal {

namespace {

TAppVersion& Version()
{
    static TAppVersion version;
    return version;
}

}  // namespace

const TAppVersion& AppVersion()
{
    return Version();
}

void SetAppVersion(const TAppVersion& version)
{
    Version() = version;
}

TAppLanguage ReadStoredLanguage()
{
    const TAppLanguage current = GetCurrentLanguage();
    // The guard puts the caller's language back when the function returns or throws, so the
    // English switch below never outlasts this call.
    auto restore = Finally([current] { SetCurrentLanguage(current); });
    SetCurrentLanguage(mlEnglish);
    return ReadLanguageSetting(QString::fromLatin1(CompanyKey), QCoreApplication::applicationFilePath());
}

bool IsFirstLanguageItalian()
{
    // left(3) gives the whole string when it is shorter, so "ita,eng" matches and "IT" does not.
    return DataLanguages().left(3).compare(QLatin1String("ITA"), Qt::CaseInsensitive) == 0;
}

}  // namespace corvix::WexgGlobal
