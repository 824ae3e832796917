#pragma once

// The file, folder and font dialogs as components of a window: their settings are kept on the
// component (title, filter, default extension, initial folder and file, options) and each
// Execute shows a Qt dialog made from them. Filters are written as "Caption|patterns|Caption|
// patterns" ("Solo testo (*.txt)|*.txt|Tutti i file (*.*)|*"); patterns are separated by ";".

#include "Object.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

namespace corvix {

enum class TOpenOption {
    ofOverwritePrompt = 1 << 0,   // saving: asks before an existing file is replaced
    ofAllowMultiSelect = 1 << 1,  // opening: several files may be chosen
    ofFileMustExist = 1 << 2,     // opening: only an existing file is accepted
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

// The Qt name filters of a filter text: "Caption (patterns)" per pair; a malformed text (an odd
// number of parts) drops its last part.
QStringList FileDialogNameFilters(const QString& filter);

class TOpenDialog : public QObject {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, Title)
    CORVIX_PUBLISHED(QString, Filter)
public:
    explicit TOpenDialog(QObject* owner = nullptr, const QString& name = {});

    QString Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }
    QString Filter() const { return filter_; }
    void SetFilter(const QString& value) { filter_ = value; }
    // 1-based index of the filter pair shown first.
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int value) { filterIndex_ = value; }
    // Added (after a ".") to a chosen name that has no extension.
    QString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const QString& value) { defaultExt_ = value; }
    QString InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& value) { initialDir_ = value; }
    // The file proposed; after an OK the (first) file chosen.
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }
    // After an OK every file chosen.
    QStringList Files() const { return files_; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions value) { options_ = value; }

    // Shows the dialog modally over the active window; true on OK, with FileName and Files set.
    bool Execute();
    // The extension added to a name that has none.
    QString WithDefaultExt(const QString& fileName) const;
    // The default extension without the "*." or "." it may be written with.
    QString DefaultSuffix() const;

    // Runs a prepared Qt dialog and answers whether it was accepted: the dialog's exec() unless
    // replaced (tests answer the dialog in place of a user).
    using TRunner = std::function<bool(QFileDialog& dialog)>;
    static TRunner Runner();
    static void SetRunner(TRunner runner);

protected:
    virtual bool IsSaveDialog() const { return false; }

private:
    QString title_;
    QString filter_;
    int filterIndex_ = 1;
    QString defaultExt_;
    QString initialDir_;
    QString fileName_;
    QStringList files_;
    TOpenOptions options_;
};

class TSaveDialog : public TOpenDialog {
    Q_OBJECT
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSaveDialog() const override { return true; }
};

// The file-open dialog for pictures: its filter offers every picture format Qt reads, then all
// files.
class TOpenPictureDialog : public TOpenDialog {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QObject* owner = nullptr, const QString& name = {});
    static QString PictureFilter();
};

// Asks for a folder; true on OK with folder set to the choice.
bool SelectDirectory(const QString& caption, QString& folder);
// What SelectDirectory runs in place of the folder dialog (tests answer it in place of a user);
// an empty one restores the dialog. Answers the one installed before.
using TSelectDirectoryRunner = std::function<bool(const QString& caption, QString& folder)>;
TSelectDirectoryRunner SetSelectDirectoryRunner(TSelectDirectoryRunner runner);

// Asks for a font; true on OK with font set to the choice.
bool SelectFont(QFont& font, const QString& caption = {});

}  // namespace corvix
