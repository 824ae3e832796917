#pragma once

// The code editor of the program's script windows, over QScintilla: a fixed-pitch font, line
// numbers in the gutter, a right edge, automatic indentation, tabs typed as blanks, and blanks at
// the end of a line trimmed when the caret leaves it (and on request, for the whole text). Cut,
// copy, paste and undo are the editor's own.

#include <Qsci/qsciscintilla.h>

class QsciLexer;

namespace corvix {

class TCodeEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TCodeEditor(QWidget* parent = nullptr);
    ~TCodeEditor() override;

    // Courier New when the system has it, else the system's fixed font when it is of fixed pitch,
    // else a family that is.
    static QFont DefaultFont();

    // SQL highlighting in the editor's font (a lexer owned by the editor).
    void SetSqlHighlighting();

    QString Text() const { return text(); }
    // Replaces the whole text; line ends become the editor's own.
    void SetText(const QString& value);
    QString SelText() const { return selectedText(); }
    // Asks the editor itself: the flag behind hasSelectedText() waits for the editor's next
    // notice, so that text typed over a selection still reads as selected until it comes.
    bool SelAvail() const;
    // The line the caret is on (0-based).
    int CaretLine() const;

    // Removes the blanks and tabs ending each line of the text as one undo step; answers whether
    // anything was removed.
    bool TrimTrailingBlanks();

protected:
    // Keys and clicks that move the caret to another line trim the line left at once (the
    // editor's own notice of a moved caret comes with its next painting).
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void CaretMoved(int line);
    void MarkCaretLine(int line);
    // Trims one line; true when it changed.
    bool TrimLine(int line);

    int caretHandle_ = -1;
    bool trimming_ = false;
};

}  // namespace corvix
