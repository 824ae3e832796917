/*
 * Turns brace macros into machine folders and back, using one table in which each entry's source
 * kind decides how MacroFolder finds the folder. ExpandPathMacros replaces the first table macro
 * found in a name. CollapsePathMacros does the reverse, matching a path's leading folders against
 * each macro folder that is known and not empty. Until SetDictionaryPathMacro stores a folder, the
 * dictionary macros are neither expanded nor collapsed.
 */
#include "VtPathMacros.h"

#include "Exceptions.h"
#include "Files.h"
#include "Formats.h"
#include "Shell.h"
#include "VtCommonMessages.h"
#include "VtStrUtils.h"

#include <QProcess>
#include <QRegularExpression>

#include <array>
#include <optional>
#include <vector>

namespace corvix {

namespace {

// Holds either nothing or a folder ending in a delimiter; MacroFolder strips the delimiter again.
QString dictionaryFolder;

enum class TMacroSource { App, Dictionary, UserTemp, Storage, Special };

struct TPathMacro {
    const char16_t* Name;
    TMacroSource Source;
    int FolderId;
};

// Order counts: expansion takes the first entry found in the name, and collapsing tries the
// entries in this order at each prefix, so "{Dictionary}" wins over "{DictionaryPath}". Special
// entries pass FolderId to GetSpecialFolderPath.
constexpr std::array<TPathMacro, 40> Macros = {{
    {u"{app}", TMacroSource::App, 0},
    {u"{Dictionary}", TMacroSource::Dictionary, 0},
    {u"{DictionaryPath}", TMacroSource::Dictionary, 0},
    {u"{UserTemp}", TMacroSource::UserTemp, 0},
    {u"{StoragePath}", TMacroSource::Storage, 0},
    {u"{userdesktop}", TMacroSource::Special, 0},
    {u"{internet}", TMacroSource::Special, 1},
    {u"{userprograms}", TMacroSource::Special, 2},
    {u"{controls}", TMacroSource::Special, 3},
    {u"{printers}", TMacroSource::Special, 4},
    {u"{userdocs}", TMacroSource::Special, 5},
    {u"{userfavorites}", TMacroSource::Special, 6},
    {u"{userstartup}", TMacroSource::Special, 7},
    {u"{userrecent}", TMacroSource::Special, 8},
    {u"{usersendto}", TMacroSource::Special, 9},
    {u"{bitbucket}", TMacroSource::Special, 10},
    {u"{userstartmenu}", TMacroSource::Special, 11},
    {u"{desktopdir}", TMacroSource::Special, 16},
    {u"{drives}", TMacroSource::Special, 17},
    {u"{network}", TMacroSource::Special, 18},
    {u"{nethood}", TMacroSource::Special, 19},
    {u"{fonts}", TMacroSource::Special, 20},
    {u"{templates}", TMacroSource::Special, 21},
    {u"{commonstartmenu}", TMacroSource::Special, 22},
    {u"{commonprograms}", TMacroSource::Special, 23},
    {u"{commonstartup}", TMacroSource::Special, 24},
    {u"{commondesktop}", TMacroSource::Special, 25},
    {u"{commondocs}", TMacroSource::Special, 46},
    {u"{userappdata}", TMacroSource::Special, 26},
    {u"{localappdata}", TMacroSource::Special, 28},
    {u"{printhood}", TMacroSource::Special, 27},
    {u"{altstartup}", TMacroSource::Special, 29},
    {u"{commonaltstartup}", TMacroSource::Special, 30},
    {u"{commonfavorites}", TMacroSource::Special, 31},
    {u"{internalcache}", TMacroSource::Special, 32},
    {u"{cookies}", TMacroSource::Special, 33},
    {u"{history}", TMacroSource::Special, 34},
    {u"{programfiles}", TMacroSource::Special, 38},
    {u"{commonprogramfiles}", TMacroSource::Special, 43},
    {u"{system}", TMacroSource::Special, 37},
}};

// The macro's folder without a trailing separator; none when the folder is not known.
std::optional<QString> MacroFolder(const TPathMacro& macro)
{
    // App, UserTemp and Special always give a value, possibly empty. Storage always gives none,
    // and Dictionary gives none while no folder is set.
    switch (macro.Source) {
    case TMacroSource::App: return ExcludeTrailingPathDelimiter(GetProgramDir());
    case TMacroSource::Dictionary:
        if (dictionaryFolder.isEmpty())
            return std::nullopt;
        return ExcludeTrailingPathDelimiter(dictionaryFolder);
    case TMacroSource::UserTemp: return ExcludeTrailingPathDelimiter(GetTempDirectory());
    case TMacroSource::Storage: return std::nullopt;
    case TMacroSource::Special: return ExcludeTrailingPathDelimiter(GetSpecialFolderPath(macro.FolderId));
    }
    return std::nullopt;
}

}  // namespace

void SetDictionaryPathMacro(const QString& folder)
{
    dictionaryFolder = folder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(folder);
}

QString DictionaryPathMacro()
{
    return dictionaryFolder;
}

QString ExpandPathMacros(const QString& fileName)
{
    for (const TPathMacro& macro : Macros) {
        const QString name = QString::fromUtf16(macro.Name);
        // The position is 1-based and 0 when the macro is absent, hence the "pos - 1" below.
        const int pos = PosTextFrom(name, fileName, false, 1);
        if (pos == 0)
            continue;
        const std::optional<QString> folder = MacroFolder(macro);
        // The loop stops at the first macro found. When that macro's folder is unknown, the name
        // comes back unchanged and later table entries are not tried.
        if (!folder)
            return fileName;
        // Only that one occurrence is replaced. With the program folder "/opt/x/", "{app}/a.ini"
        // gives "" + "/opt/x" + "/a.ini", that is "/opt/x/a.ini".
        return fileName.left(pos - 1) + *folder + fileName.mid(pos - 1 + name.size());
    }
    return fileName;
}

void CollapsePathMacros(QString& path)
{
    // Each known, non-empty macro folder in the form the prefixes are built in.
    std::vector<std::pair<QString, QString>> folders;
    for (const TPathMacro& macro : Macros) {
        const std::optional<QString> folder = MacroFolder(macro);
        if (folder && !folder->isEmpty())
            folders.emplace_back(QString::fromUtf16(macro.Name), ToNativePath(*folder) + QLatin1Char('/'));
    }

    // Both separators split the path: "/opt/x/data/" gives "", "opt", "x", "data", "", and the
    // trailing empty element is dropped. The leading empty element makes the first prefix "/".
    QStringList elements = path.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    if (!elements.isEmpty() && elements.last().isEmpty())
        elements.removeLast();
    QString prefix;
    for (int i = 0; i < elements.size(); ++i) {
        // Prefixes grow one folder at a time, so the shortest matching leading folder wins. If
        // {app}'s folder reads "/opt/x/", the prefix "/opt/x/" turns the path into "{app}/data/".
        prefix += elements.at(i) + QLatin1Char('/');
        for (const auto& [macro, folder] : folders) {
            if (prefix != folder)
                continue;
            QString result = macro + QLatin1Char('/');
            for (int k = i + 1; k < elements.size(); ++k)
                result += elements.at(k) + QLatin1Char('/');
            path = result;
            return;
        }
    }
}

void ShellOpenFile(const QString& fileName)
{
    const QString expanded = ExpandPathMacros(fileName);
    // The check runs on the expanded name, the file that would actually be opened.
    if (IsExecutableFile(expanded))
        throw Exception(Format(VtCommonMessages::FILE_NON_COMPATIBILE(), {expanded}));
    ShellOpenDocument(expanded);
}

int ExecuteProcess(const QString& commandLine, bool showWindow, bool wait, bool keepHandle,
                   std::unique_ptr<QProcess>& processHandle, const QString& folder)
{
    // The handle is emptied first, so it holds nothing from an earlier call when StartProcess
    // receives it.
    processHandle.reset();
    TProcessOptions options;
    options.Folder = folder;
    options.Show = showWindow;
    options.Wait = wait;
    options.KeepHandle = keepHandle;
    return StartProcess(commandLine, options, &processHandle);
}

}  // namespace corvix
