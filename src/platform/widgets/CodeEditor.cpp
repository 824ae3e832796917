#include "CodeEditor.h"

#include <Qsci/qscilexersql.h>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScopedValueRollback>

namespace corvix {

namespace {

constexpr int kRightEdge = 120;
constexpr int kTabWidth = 4;
// An invisible marker that follows the caret's line through edits, so that the line left is
// known even when lines above it came or went.
constexpr int kCaretMarker = 20;

// Where the blanks at the end of the text start (the line end excluded).
qsizetype TrimmedLength(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u'\n' || line[end - 1] == u'\r'))
        --end;
    qsizetype kept = end;
    while (kept > 0 && (line[kept - 1] == u' ' || line[kept - 1] == u'\t'))
        --kept;
    return kept;
}

qsizetype ContentLength(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u'\n' || line[end - 1] == u'\r'))
        --end;
    return end;
}

}  // namespace

TCodeEditor::TCodeEditor(QWidget* parent) : QsciScintilla(parent)
{
    setUtf8(true);
    setEolMode(EolUnix);
    const QFont font = DefaultFont();
    setFont(font);
    setMarginsFont(font);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
    setEdgeMode(EdgeLine);
    setEdgeColumn(kRightEdge);
    // The horizontal scroll bar follows the longest line shown, not a fixed page width.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, true);
    setAutoIndent(true);
    setIndentationsUseTabs(false);
    setTabWidth(kTabWidth);
    setIndentationWidth(kTabWidth);
    markerDefine(Invisible, kCaretMarker);
    caretHandle_ = markerAdd(0, kCaretMarker);
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this](int line, int) { CaretMoved(line); });
}

TCodeEditor::~TCodeEditor() = default;

QFont TCodeEditor::DefaultFont()
{
    static const QString courier = QStringLiteral("Courier New");
    const QStringList families = QFontDatabase::families();
    if (families.contains(courier) && QFontDatabase::isFixedPitch(courier))
        return QFont(courier, 10);
    // The system's fixed font is not always of fixed pitch (a monospace family that has glyphs of
    // other widths): then the first of the known families that is, else any that is.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(fixed).fixedPitch())
        return fixed;
    QStringList candidates = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                              QStringLiteral("Noto Mono"), QStringLiteral("Nimbus Mono PS"),
                              QStringLiteral("FreeMono")};
    candidates += families;
    for (const QString& family : std::as_const(candidates))
        if (families.contains(family) && QFontDatabase::isFixedPitch(family) &&
            !QFontDatabase::isPrivateFamily(family)) {
            fixed.setFamily(family);
            return fixed;
        }
    return fixed;
}

void TCodeEditor::SetSqlHighlighting()
{
    auto* lexer = new QsciLexerSQL(this);
    const QFont font = this->font();
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    setLexer(lexer);
    setMarginsFont(font);
}

void TCodeEditor::SetText(const QString& value)
{
    QString text = value;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    setText(text);
    MarkCaretLine(CaretLine());
}

bool TCodeEditor::SelAvail() const
{
    return SendScintilla(SCI_GETSELECTIONEMPTY) == 0;
}

int TCodeEditor::CaretLine() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return line;
}

bool TCodeEditor::TrimLine(int line)
{
    if (line < 0 || line >= lines())
        return false;
    const QString content = text(line);
    const qsizetype kept = TrimmedLength(content);
    const qsizetype end = ContentLength(content);
    if (kept == end)
        return false;
    const QScopedValueRollback<bool> busy(trimming_, true);
    // Positions are in bytes of the editor's UTF-8 text.
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long from = start + content.left(kept).toUtf8().size();
    const long to = start + content.left(end).toUtf8().size();
    SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(from));
    SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(to));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(0), "");
    return true;
}

bool TCodeEditor::TrimTrailingBlanks()
{
    bool changed = false;
    beginUndoAction();
    for (int line = 0; line < lines(); ++line)
        changed = TrimLine(line) || changed;
    endUndoAction();
    return changed;
}

void TCodeEditor::keyPressEvent(QKeyEvent* event)
{
    QsciScintilla::keyPressEvent(event);
    CaretMoved(CaretLine());
}

void TCodeEditor::mouseReleaseEvent(QMouseEvent* event)
{
    QsciScintilla::mouseReleaseEvent(event);
    CaretMoved(CaretLine());
}

void TCodeEditor::MarkCaretLine(int line)
{
    markerDeleteHandle(caretHandle_);
    caretHandle_ = markerAdd(line, kCaretMarker);
}

void TCodeEditor::CaretMoved(int line)
{
    if (trimming_)
        return;
    const int left = markerLine(caretHandle_);
    if (left == line)
        return;
    MarkCaretLine(line);
    TrimLine(left);
}

}  // namespace corvix
