#include "Shell.h"

#include "Files.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace corvix {

namespace {

// The special folders that have a counterpart here.
std::optional<QStandardPaths::StandardLocation> LocationOf(int folderId)
{
    switch (folderId) {
    case 0:   // desktop
    case 16:  // desktop folder
    case 25:  // common desktop
        return QStandardPaths::DesktopLocation;
    case 2:   // programs of the start menu
    case 11:  // start menu
    case 22:  // common start menu
    case 23:  // common programs
        return QStandardPaths::ApplicationsLocation;
    case 5:  // documents
        return QStandardPaths::DocumentsLocation;
    case 20: return QStandardPaths::FontsLocation;
    case 21: return QStandardPaths::TemplatesLocation;
    case 26:  // roaming application data
        return QStandardPaths::GenericConfigLocation;
    case 28:  // local application data
        return QStandardPaths::GenericDataLocation;
    case 32:  // internet cache
        return QStandardPaths::GenericCacheLocation;
    case 46:  // common documents
        return QStandardPaths::PublicShareLocation;
    default: return std::nullopt;
    }
}

// The program, its arguments and folder; without Show its output goes nowhere.
void Prepare(QProcess& process, const QString& program, const QStringList& arguments, const QString& folder, bool show)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    if (!show) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
}

// What a desktop tool answers, trimmed; empty when it failed or did not answer in time.
QString DesktopAnswer(const QString& program, const QStringList& arguments)
{
    QProcess process;
    Prepare(process, program, arguments, QString(), true);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Whether the desktop names a program for the file's type; true when there is no one to ask.
bool HasDesktopProgram(const QString& path)
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty())
        return true;
    const QString type = DesktopAnswer(mime, {QStringLiteral("query"), QStringLiteral("filetype"), path});
    return !type.isEmpty() &&
           !DesktopAnswer(mime, {QStringLiteral("query"), QStringLiteral("default"), type}).isEmpty();
}

}  // namespace

QString GetSpecialFolderPath(int folderId)
{
    const auto location = LocationOf(folderId);
    return location ? QStandardPaths::writableLocation(*location) : QString();
}

bool IsExecutableFile(const QString& fileName)
{
    static const QStringList launchers = {QStringLiteral("desktop"),  QStringLiteral("sh"),  QStringLiteral("bash"),
                                          QStringLiteral("exe"),      QStringLiteral("msi"), QStringLiteral("bat"),
                                          QStringLiteral("cmd"),      QStringLiteral("com"), QStringLiteral("jar"),
                                          QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("py"),
                                          QStringLiteral("pl")};
    const QFileInfo info(ToNativePath(fileName));
    if (info.isFile() && info.isExecutable())
        return true;
    return launchers.contains(info.suffix().toLower());
}

bool ShellOpenDocument(const QString& fileName)
{
    const QString path = ExpandFileName(fileName);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // The opener runs on its own and tells nobody when no program takes the file: the desktop's
    // choice of program is asked first.
    if (!HasDesktopProgram(path))
        return false;
    QProcess opening;
    Prepare(opening, opener, {path}, QString(), false);
    return opening.startDetached();
}

int StartProcess(const QString& commandLine, const TProcessOptions& options, std::unique_ptr<QProcess>* process)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return ProcessStartFailed;
    const QString program = arguments.takeFirst();
    const QString folder = options.Folder.isEmpty() ? QString() : ToNativePath(options.Folder);

    const bool keep = options.KeepHandle && process;
    if (!options.Wait && !keep) {
        QProcess detached;
        Prepare(detached, program, arguments, folder, options.Show);
        return detached.startDetached() ? 0 : ProcessStartFailed;
    }

    auto running = std::make_unique<QProcess>();
    Prepare(*running, program, arguments, folder, options.Show);
    running->setProcessChannelMode(options.Show ? QProcess::ForwardedChannels : QProcess::SeparateChannels);
    running->start(QIODevice::ReadOnly);
    if (!running->waitForStarted(-1))
        return ProcessStartFailed;
    if (keep) {
        *process = std::move(running);
        return 0;
    }
    running->waitForFinished(-1);
    return running->exitStatus() == QProcess::NormalExit ? running->exitCode() : ProcessCrashed;
}

}  // namespace corvix
