/*
 * Modal window that shows the lines a long operation collected, in a read-only, unwrapped,
 * fixed-font text box. ShowLogResult stores the lines and the database, folder and action they
 * belong to, then shows the window. showEvent fills the box from the stored lines, widens the
 * window to fit the last line and keeps it on screen. Save and Print work from the box's current
 * text, so warnings hidden at that moment stay out of both. Ticking the warning box restores the
 * stored list, while Load replaces only the box's text and leaves the stored list as it was.
 */
#include "FLogResult.h"

#include "Application.h"
#include "DQxDbManager.h"
#include "Dialogs.h"
#include "FDesignerMessages.h"
#include "FileDialogs.h"
#include "Files.h"
#include "Formats.h"
#include "PrintText.h"
#include "TextCodecs.h"
#include "VtStrUtils.h"
#include "WindowKeys.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace corvix {

namespace {

// The filter is written as description and pattern pairs separated by "|". The save and load
// dialogs share it, so both offer the same two choices.
const QString kLogFilter = QStringLiteral("Solo testo (*.txt)|*.txt|Tutti i file (*.*)|*");

// With autoDefault off, a button does not become the default when it takes focus, so Enter keeps
// going to the one button marked default.
QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The folder of a path written with "/" or "\".
QString PathFolder(const QString& path)
{
    // lastIndexOf gives -1 for a missing separator, so the larger index is the last separator of
    // either kind. For example, "C:/data\shop.db" has '/' at 2 and '\' at 7, giving "C:/data".
    // "shop.db" has neither, so the result is an empty folder.
    const qsizetype at = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return at < 0 ? QString() : path.left(at);
}

}  // namespace

// Children are built before EndCreate so the translator sees all of them. The caption and the
// memo's font are read and set only after it.
TfmLogResult::TfmLogResult(QWidget* owner) : TfmTrxBase(owner, QStringLiteral("fmLogResult"))
{
    setWindowTitle(QStringLiteral("Risultati"));
    auto* layout = new QVBoxLayout(this);
    meVerifyResult = new QPlainTextEdit(this);
    meVerifyResult->setObjectName(QStringLiteral("meVerifyResult"));
    meVerifyResult->setReadOnly(true);
    // Without wrapping, each log line stays one visual line, which is what FitLastLine measures
    // against the viewport.
    meVerifyResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    meVerifyResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meVerifyResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Out of the tab order, but the keys that move through a text (Ctrl+End, Ctrl+Home, PgUp,
    // PgDn, the arrows) move through the log.
    meVerifyResult->setFocusPolicy(Qt::ClickFocus);
    meVerifyResult->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(meVerifyResult, 1);
    auto* bottom = new QHBoxLayout;
    cbWarning = new QCheckBox(QStringLiteral("Visualizza WARNING"), this);
    cbWarning->setObjectName(QStringLiteral("cbWarning"));
    cbWarning->setChecked(true);
    bottom->addWidget(cbWarning);
    bottom->addStretch();
    // Stampa is the default button, so Enter prints.
    bbStampa = Button(this, "bbStampa", "Stampa");
    bbStampa->setDefault(true);
    bbCarica = Button(this, "bbCarica", "&Carica");
    bbSave = Button(this, "bbSave", "S&alva");
    bbClose = Button(this, "bbClose", "Chiudi");
    for (QPushButton* button : {bbStampa, bbCarica, bbSave, bbClose})
        bottom->addWidget(button);
    layout->addLayout(bottom);
    sdSaveLog = new TSaveDialog(this, QStringLiteral("sdSaveLog"));
    sdSaveLog->SetTitle(QStringLiteral("Salva il Log"));
    sdSaveLog->SetDefaultExt(QStringLiteral("txt"));
    sdSaveLog->SetFilter(kLogFilter);
    // Saving onto an existing file asks first. Loading, below, accepts only a file that exists.
    sdSaveLog->SetOptions(TOpenOption::ofOverwritePrompt);
    odLoadLog = new TOpenDialog(this, QStringLiteral("odLoadLog"));
    odLoadLog->SetTitle(QStringLiteral("Carica un log salvato"));
    odLoadLog->SetDefaultExt(QStringLiteral("txt"));
    odLoadLog->SetFilter(kLogFilter);
    odLoadLog->SetOptions(TOpenOption::ofFileMustExist);

    // Chiudi ends the modal run with mrCancel.
    SetButtonModalResult(bbClose, mrCancel);
    // Each handler lets its errors out; the connections wrap it in RunGuarded so a failure stops
    // at the button's slot.
    connect(bbSave, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveLog(); }); });
    connect(bbCarica, &QPushButton::clicked, this, [this] { RunGuarded([this] { LoadLog(); }); });
    connect(bbStampa, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintLog(); }); });
    // clicked fires only on a user click: the setChecked(true) in showEvent does not run
    // WarningClicked.
    connect(cbWarning, &QCheckBox::clicked, this, [this] { RunGuarded([this] { WarningClicked(); }); });
    CloseOnEscape(this);
    resize(640, 420);
    EndCreate();
    // Read after EndCreate, so it holds the translated caption that ShowLogResult falls back on.
    formCaption_ = windowTitle();
    // Set after EndCreate, which gives the form the general system font. FitLastLine measures with
    // this font.
    meVerifyResult->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TfmLogResult::ShowLogResult(const QString& databaseName, const QString& defaultDir, const QString& action,
                                 const QStringList& lines)
{
    // An empty list shows nothing and keeps the previous values.
    if (lines.isEmpty())
        return;
    DatabaseName = databaseName;
    DefaultDir = defaultDir;
    Action = action;
    // showEvent reads LogResult, so the lines must be stored before ShowModal.
    LogResult = lines;
    // A window without a title would show the program's file name instead.
    setWindowTitle(action.isEmpty() ? formCaption_ : action);
    ShowModal();
}

// The text is set before the base show and the fitting after it, when the viewport has its size.
// KeepOnScreen follows FitLastLine so that widening never pushes the window off the work area. The
// cursor is made visible again because the resize moved the viewport.
void TfmLogResult::showEvent(QShowEvent* event)
{
    SetMemoLines(LogResult);
    // Every showing starts with all lines, matching the stored list the box was just filled from.
    cbWarning->setChecked(true);
    TfmTrxBase::showEvent(event);
    FitLastLine();
    KeepOnScreen();
    meVerifyResult->ensureCursorVisible();
    meVerifyResult->setFocus();
}

void TfmLogResult::FitLastLine()
{
    if (LogResult.isEmpty())
        return;
    // The width is the last line's advance plus the document margin on both sides. For example, a
    // 700-pixel line with a 4-pixel margin needs 708 pixels. If the viewport has 620, 88 are
    // missing, so a 640-wide window grows to 728.
    const int text = meVerifyResult->fontMetrics().horizontalAdvance(LogResult.last()) +
                     2 * int(meVerifyResult->document()->documentMargin());
    const int missing = text - meVerifyResult->viewport()->width();
    // The window only grows: a short last line leaves it as it is.
    if (missing > 0)
        resize(width() + missing, height());
}

void TfmLogResult::KeepOnScreen()
{
    // frameGeometry includes the title bar and borders; resize takes the client size. If the frame
    // is 660×450 and the client 640×420, the decorations take 20×30. A fitted frame of 600×450
    // then becomes resize(580, 420).
    const QRect frame = frameGeometry();
    const QRect fitted = FitOnWorkArea(this, frame);
    if (fitted == frame)
        return;
    resize(fitted.size() - (frame.size() - size()));
    move(fitted.topLeft());
}

QStringList TfmLogResult::MemoLines() const
{
    const QString text = meVerifyResult->toPlainText();
    // An empty box gives no lines rather than one empty line. The split is on '\n', the separator
    // SetMemoLines joins with.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TfmLogResult::SetMemoLines(const QStringList& lines)
{
    // The cursor ends at the start of the last line, not its end, so the horizontal scroll stays
    // at the left edge.
    meVerifyResult->setPlainText(lines.join(u'\n'));
    // The log opens at its last lines, where an operation sums up what it did.
    QTextCursor cursor = meVerifyResult->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock);
    meVerifyResult->setTextCursor(cursor);
    meVerifyResult->ensureCursorVisible();
}

bool TfmLogResult::IsWarningLine(const QString& line)
{
    // A warning is recognised only by its leading prefix, taken from the database manager.
    return line.startsWith(DQxDbManager::MsgWarningPrefix());
}

void TfmLogResult::WarningClicked()
{
    // Ticking restores the stored list, not the box: after a Load, ticking brings back the
    // operation's lines, not the file's.
    if (cbWarning->isChecked()) {
        SetMemoLines(LogResult);
        return;
    }
    // Unticking filters what the box shows now, so a loaded log can be filtered too.
    QStringList kept;
    for (const QString& line : MemoLines())
        if (!IsWarningLine(line))
            kept << line;
    SetMemoLines(kept);
}

TfmLogResult::TProposal TfmLogResult::ProposedLogFile(const QString& databaseName, const QString& defaultDir,
                                                      const QString& action)
{
    // A ':' or '/' marks a path. A name with only backslashes counts as a plain name. For example,
    // "SHOP" with action "Check" gives "Check_SHOP.txt" in defaultDir. "C:/db/shop.fdb" gives
    // "Check_Database.txt" in "C:/db".
    const bool isPath = databaseName.contains(u':') || databaseName.contains(u'/');
    const QString name =
        isPath ? action + QStringLiteral("_Database") : Format(QStringLiteral("%s_%s"), {action, databaseName});
    return {isPath ? PathFolder(databaseName) : defaultDir,
            ReplaceInvalidFileNameChars(name, u'_', true) + QStringLiteral(".txt")};
}

void TfmLogResult::SaveLog()
{
    // The proposal is rebuilt at each save from the values the last ShowLogResult stored.
    const TProposal proposal = ProposedLogFile(DatabaseName, DefaultDir, Action);
    sdSaveLog->SetInitialDir(proposal.Folder);
    sdSaveLog->SetFileName(proposal.FileName);
    if (!sdSaveLog->Execute())
        return;
    const QString fileName = sdSaveLog->FileName();
    // Lines are written with CRLF and a final CRLF, but an empty box gives an empty file. LoadLog
    // undoes both steps.
    QString text = MemoLines().join(QStringLiteral("\r\n"));
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    try {
        // UTF-8 is written through an atomic write. Any failure is thrown again as an I/O error
        // naming the file.
        WriteFileAtomic(fileName, EncodeText(text, TEncoding::UTF8));
    } catch (const Exception& e) {
        throw EInOutError(FDesignerMessages::MsgErrScritturaLog()(fileName, e.Message()));
    }
}

void TfmLogResult::LoadLog()
{
    odLoadLog->SetInitialDir(DefaultDir);
    // The dialog opens with no file name proposed, in DefaultDir.
    odLoadLog->SetFileName(QString());
    if (!odLoadLog->Execute())
        return;
    const QString fileName = odLoadLog->FileName();
    QString text;
    try {
        // The bytes are decoded as UTF-8 when they are valid UTF-8, otherwise as ANSI. A read
        // failure is thrown again naming the file.
        text = DecodeUtf8OrAnsi(ReadFileBytes(fileName));
    } catch (const Exception& e) {
        throw EInOutError(FDesignerMessages::MsgErrLetturaLog()(fileName, e.Message()));
    }
    // Only one trailing newline is dropped, the one SaveLog adds, so a save then load gives back
    // the same lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    meVerifyResult->setPlainText(text);
}

void TfmLogResult::PrintLog()
{
    // HighResolution gives the printer's own resolution. The document is named after the window
    // title, which is the action.
    QPrinter printer(QPrinter::HighResolution);
    if (!ChoosePrinter(printer, this))
        return;
    printer.setDocName(windowTitle());
    try {
        // The lines print in the box's fixed font, so columns line up as on screen. A printer
        // error is wrapped in the designer's message.
        PrintTextLines(printer, MemoLines(), meVerifyResult->font());
    } catch (const EPrinter& e) {
        throw EPrinter(FDesignerMessages::MsgErrStampa()(e.Message()));
    }
}

}  // namespace corvix
