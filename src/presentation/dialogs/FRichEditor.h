#pragma once

// The rich-text editor window: open, save and print RTF or text files, character and paragraph
// formats, indents set by dragging the ruler's markers, the caret position and the modified flag
// in the status bar, and files dropped on it.

#include <QMainWindow>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QFileDialog;
class QFontComboBox;
class QFontDialog;
class QFrame;
class QLabel;
class QMenu;
class QSpinBox;
class QStatusBar;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace corvix {

// A ruler marker: a small triangle pointing down (the first-line indent) or up.
class TRulerMarker : public QWidget {
    Q_OBJECT
public:
    TRulerMarker(bool pointsDown, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool pointsDown_;
};

// The ruler: its caption, a run of tabs and bars, shows a tick at each tab position.
class TRulerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRulerPanel(QWidget* parent);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

class TfmRichEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmRichEditor(QWidget* owner = nullptr);
    ~TfmRichEditor() override;

    // The file name and the caption "<name without folder> - <application title>".
    void SetFileName(const QString& fileName);
    QString FileName() const { return fileName_; }
    // Loads the file (RTF, else text) and takes its name; the document is not modified.
    void OpenFile(const QString& fileName);
    // When the text is modified, asks whether to save it: Yes saves, No goes on, Cancel aborts
    // silently (EAbort).
    void AskSaveChanges();
    // Brings the tool bar and the ruler in step with the selection.
    void SelectionChange();
    void ShowCaretPosition();
    bool Updating() const { return updating_; }

    // The command line the window's first showing opens a file from (its second entry), so that
    // a test gives its own.
    static std::function<QStringList()> CommandLine;

    QTextEdit* Editor;
    TRulerPanel* Ruler;
    QFrame* RulerLine;
    TRulerMarker* FirstInd;
    TRulerMarker* LeftInd;
    TRulerMarker* RightInd;
    QStatusBar* StatusBar;
    QLabel* StatusPanels[3];
    QToolBar* FileToolBar;
    QToolBar* EditToolBar;
    QToolBar* FormatToolBar;
    QFontComboBox* FontName;
    QSpinBox* FontSize;
    QToolButton* BoldButton;
    QToolButton* ItalicButton;
    QToolButton* UnderlineButton;
    QToolButton* LeftAlign;
    QToolButton* CenterAlign;
    QToolButton* RightAlign;
    QToolButton* BulletsButton;
    QAction* FileNewCmd;
    QAction* FileOpenCmd;
    QAction* FileSaveCmd;
    QAction* FileSaveAsCmd;
    QAction* FilePrintCmd;
    QAction* FileExitCmd;
    QAction* EditUndoCmd;
    QAction* EditCutCmd;
    QAction* EditCopyCmd;
    QAction* EditPasteCmd;
    QAction* EditFontCmd;
    QMenu* FileMenu;
    QMenu* EditMenu;
    QFileDialog* OpenDialog;
    QCheckBox* OpenReadOnly;
    QFileDialog* SaveDialog;
    QFontDialog* FontDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateRuler(QWidget* parent);
    void FillRuler();
    void SetEditorMargins();
    QAction* MenuItem(QMenu* menu, QAction* command, const char* name, const QString& caption, const QKeySequence& key);

    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void FilePrint();
    void EditFont();
    void UpdateCommands();
    void UpdateModified();
    void SaveTo(const QString& fileName);

    // The formats the tool bar sets: of the selection, or of the text typed next.
    void SetCurrentAttributes(const QTextCharFormat& format);
    void AlignButtonClick(QToolButton* button);
    void BulletsButtonClick();

    // Paragraph indents in points: the first line's from the margin, the other lines' from the
    // first line's, the right one from the right margin.
    double FirstIndent() const;
    double LeftIndent() const;
    double RightIndent() const;
    void SetIndents(double first, double left, double right);

    void RulerItemMouseDown(QWidget* marker, int x);
    void RulerItemMouseMove(QWidget* marker, int x);
    void RulerItemMouseUp(QWidget* marker);

    void DropFiles(const QStringList& files);

    QString fileName_;
    bool updating_ = false;
    bool dragging_ = false;
    int dragOfs_ = 0;
    bool shown_ = false;
};

// Loads the editor from the lines joined as a file would hold them: RTF when they begin with
// "{\rtf", plain text otherwise.
void LoadRichEditFromStrings(const QStringList& lines, QTextEdit* richEdit);

}  // namespace corvix
