/*
 * Turns a file component's stored settings into a Qt file dialog on each Execute and copies the
 * chosen files back. Execute builds a QFileDialog, maps the filter text to Qt name filters, picks
 * open or save mode from IsSaveDialog, and sets the starting folder and proposed name. It then
 * runs the dialog through a replaceable runner. Only an accepted, non-empty choice overwrites
 * FileName and Files. Choosing a folder and choosing a font are plain functions, and the folder
 * choice has its own replaceable runner.
 */
#include "FileDialogs.h"

#include "Application.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QImageReader>

#include <utility>

namespace corvix {

namespace {

// Shared by every TOpenDialog in the process; when empty, Execute calls exec().
TOpenDialog::TRunner& RunnerSlot()
{
    static TOpenDialog::TRunner runner;
    return runner;
}

// The folder itself, or the nearest folder above it that exists: a dialog asked to open in a
// folder not made yet would open in the process's working folder.
QString NearestExistingFolder(const QString& folder)
{
    // Climbs one level at a time: "/data/new/sub" with only "/data" present gives "/data". If a
    // root is reached and it is not a folder, the input is returned unchanged.
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return folder;
        path = parent;
    }
    return path;
}

}  // namespace

QStringList FileDialogNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Parts are read in pairs, caption then patterns. "Text|*.txt;*.md|All|*" gives "Text (*.txt
    // *.md)" and "All (*)"; an unpaired last part is skipped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
    }
    return filters;
}

TOpenDialog::TOpenDialog(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
}

TOpenDialog::TRunner TOpenDialog::Runner()
{
    return RunnerSlot();
}

void TOpenDialog::SetRunner(TRunner runner)
{
    RunnerSlot() = std::move(runner);
}

QString TOpenDialog::WithDefaultExt(const QString& fileName) const
{
    const QString suffix = DefaultSuffix();
    // A name that already has an extension is kept as is: with "xml" as the default, "report.txt"
    // stays and "report" becomes "report.xml".
    if (suffix.isEmpty() || fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + u'.' + suffix;
}

QString TOpenDialog::DefaultSuffix() const
{
    // Written as a pattern ("*.xml") or with its dot (".xml"), the extension is what follows them.
    qsizetype start = 0;
    // Every leading '*' and '.' is stripped, so "*.xml", ".xml" and "xml" all give "xml".
    while (start < defaultExt_.size() && (defaultExt_[start] == u'*' || defaultExt_[start] == u'.'))
        ++start;
    return defaultExt_.mid(start);
}

bool TOpenDialog::Execute()
{
    QFileDialog dialog(QApplication::activeWindow(), title_);
    dialog.setObjectName(objectName());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList filters = FileDialogNameFilters(filter_);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex is 1-based and clamped into range: 0 selects the first filter, and 9 with
        // three filters selects the third.
        dialog.selectNameFilter(filters.value(std::clamp(filterIndex_, 1, int(filters.size())) - 1));
    }
    if (IsSaveDialog()) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting unless DontConfirmOverwrite is set, so this flag is the
        // inverse of ofOverwritePrompt.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options_.testFlag(TOpenOption::ofOverwritePrompt));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(options_.testFlag(TOpenOption::ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                              : QFileDialog::ExistingFile);
    }
    if (!DefaultSuffix().isEmpty())
        dialog.setDefaultSuffix(DefaultSuffix());
    QString folder = initialDir_;
    const QFileInfo proposed(fileName_);
    // An absolute proposed name replaces InitialDir with its own folder; a relative one only
    // supplies the name to select.
    if (!fileName_.isEmpty() && proposed.isAbsolute())
        folder = proposed.absolutePath();
    if (!folder.isEmpty())
        dialog.setDirectory(NearestExistingFolder(folder));
    if (!fileName_.isEmpty())
        dialog.selectFile(proposed.fileName());
    bool accepted = false;
    // The runner is copied, so the function being called stays alive even if the slot is replaced
    // while it runs.
    const TRunner runner = RunnerSlot();
    if (runner)
        accepted = runner(dialog);
    else
        accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    QStringList chosen;
    for (const QString& file : dialog.selectedFiles())
        chosen << (IsSaveDialog() ? WithDefaultExt(file) : file);
    // An accepted dialog with no selection returns false and leaves FileName and Files as they
    // were.
    if (chosen.isEmpty())
        return false;
    files_ = chosen;
    fileName_ = chosen.first();
    return true;
}

TOpenPictureDialog::TOpenPictureDialog(QObject* owner, const QString& name) : TOpenDialog(owner, name)
{
    SetFilter(PictureFilter());
    SetOptions(TOpenOption::ofFileMustExist);
}

QString TOpenPictureDialog::PictureFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    return QStringLiteral("Pictures|%1|All files|*").arg(patterns.join(u';'));
}

namespace {

TSelectDirectoryRunner& DirectoryRunner()
{
    static TSelectDirectoryRunner runner;
    return runner;
}

}  // namespace

TSelectDirectoryRunner SetSelectDirectoryRunner(TSelectDirectoryRunner runner)
{
    return std::exchange(DirectoryRunner(), std::move(runner));
}

bool SelectDirectory(const QString& caption, QString& folder)
{
    // A runner replaces the dialog entirely; its answer and any change it makes to folder are
    // passed straight through.
    if (DirectoryRunner())
        return DirectoryRunner()(caption, folder);
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
    // An empty answer means cancelled, and folder is left unchanged.
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

bool SelectFont(QFont& font, const QString& caption)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, QApplication::activeWindow(), caption);
    // The caller's font is overwritten only on OK.
    if (ok)
        font = chosen;
    return ok;
}

}  // namespace corvix
