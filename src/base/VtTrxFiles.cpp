/*
 * Builds the paths of translation files as repository folder, language, "Units" or "Forms"
 * subfolder and "<name>.xml", refusing names that are not a single plain path component; also
 * creates a file's folder on demand and maps a status to its letter.
 */
#include "VtTrxFiles.h"

#include "Files.h"

namespace corvix {

QString LanguageFolderFile(const QString& repositoryPath, TAppLanguage language, const QString& subFolder,
                           const QString& fileName)
{
    // An empty repository path leaves the result relative to the current folder; any other path is
    // made native and given a trailing delimiter.
    const QString folder =
        repositoryPath.isEmpty() ? repositoryPath : IncludeTrailingPathDelimiter(ToNativePath(repositoryPath));
    return folder + AppLanguageToStr(language) + u'/' + subFolder + u'/' + fileName;
}

namespace {

QString RepositoryFileName(const QString& repositoryPath, TAppLanguage language, const QString& folderName,
                           const QString& name)
{
    if (!IsTrxFileNamePart(name))
        throw EMultiLanguageException(QStringLiteral("Translation Error! Invalid file name %1").arg(name));
    return LanguageFolderFile(repositoryPath, language, folderName, name + QStringLiteral(".xml"));
}

}  // namespace

QString AppTrxStatusLetter(TAppTrxStatus status)
{
    // A status past the end of the letters gives an empty string, since mid clips.
    return QString::fromLatin1(AppTrxStatusLetters).mid(int(status), 1);
}

void ForceTrxFolder(const QString& fileName)
{
    const QString folder = ExtractFileDir(fileName);
    // A bare file name has no folder to create; a failed creation raises.
    if (!folder.isEmpty() && !ForceDirectories(folder))
        throw EMultiLanguageException(QStringLiteral("Translation Error! Cannot create directory %1").arg(folder));
}

bool IsTrxFileNamePart(const QString& name)
{
    // Separators, a drive colon and control characters are refused so that a name cannot leave its
    // language folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c < u' ')
            return false;
    return true;
}

QString TrxUnitFileName(const QString& repositoryPath, TAppLanguage language, const QString& unitName)
{
    return RepositoryFileName(repositoryPath, language, QStringLiteral("Units"), unitName);
}

QString TrxFormFileName(const QString& repositoryPath, TAppLanguage language, const QString& formName)
{
    return RepositoryFileName(repositoryPath, language, QStringLiteral("Forms"), formName);
}

}  // namespace corvix
