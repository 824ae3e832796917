#pragma once

// The result-log window: the lines a long operation collected, shown modally in a read-only
// memo, saved to a text file, loaded back from one, printed, and with the warning lines hidden
// on request.

#include "FTrxBase.h"

#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace corvix {

class TOpenDialog;
class TSaveDialog;

class TfmLogResult : public TfmTrxBase {
    Q_OBJECT
public:
    explicit TfmLogResult(QWidget* owner = nullptr);

    // Nothing for an empty list; else stores the values, takes Action as caption (the form's own
    // caption when there is none) and shows the window modally.
    void ShowLogResult(const QString& databaseName, const QString& defaultDir, const QString& action,
                       const QStringList& lines);

    // Where saving starts: a database given by a path (":" or "/" in its name) proposes
    // "<Action>_Database.txt" in the database file's folder, any other "<Action>_<Database>.txt"
    // in DefaultDir; characters no file name may hold become "_".
    struct TProposal {
        QString Folder;
        QString FileName;
    };
    static TProposal ProposedLogFile(const QString& databaseName, const QString& defaultDir, const QString& action);
    // Whether a line is a warning of the database manager in the current language.
    static bool IsWarningLine(const QString& line);

    QString DatabaseName;
    QString DefaultDir;
    QString Action;
    QStringList LogResult;

    QPlainTextEdit* meVerifyResult = nullptr;
    QPushButton* bbClose = nullptr;
    QPushButton* bbSave = nullptr;
    QPushButton* bbCarica = nullptr;
    QPushButton* bbStampa = nullptr;
    QCheckBox* cbWarning = nullptr;
    TSaveDialog* sdSaveLog = nullptr;
    TOpenDialog* odLoadLog = nullptr;

    // The memo's lines; set, the memo shows the last ones.
    QStringList MemoLines() const;
    void SetMemoLines(const QStringList& lines);

    // The buttons' handlers (errors go out to the caller; the buttons run them guarded).
    void SaveLog();
    void LoadLog();
    void PrintLog();
    void WarningClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The last line sums the run up: the window widens to show it whole.
    void FitLastLine();
    // The window, frame included, moved onto its screen's work area, and cut to it where larger.
    void KeepOnScreen();

    // The form's own caption, for a log shown without an action.
    QString formCaption_;
};

}  // namespace corvix
